// Scope guards that change one render state or one texture stage state of the renderer's
// device and put the old value back when they end. Several guards in one scope undo their
// changes in reverse order, the last change first. Without a device they do nothing.
#pragma once

#include <cstdint>

#include "platform/gfx/GfxDevice.h"

class KQSavedRenderState {
public:
    KQSavedRenderState() = default;
    KQSavedRenderState(std::uint32_t state, std::uint32_t value) { Set(state, value); }
    ~KQSavedRenderState() { Restore(); }
    KQSavedRenderState(const KQSavedRenderState&) = delete;
    KQSavedRenderState& operator=(const KQSavedRenderState&) = delete;

    // Remembers the state's current value, then sets the new one. A guard already set
    // puts its first value back before it takes the new state.
    void Set(std::uint32_t state, std::uint32_t value);
    void Restore();

private:
    std::uint32_t mState = 0;
    std::uint32_t mSaved = 0;
    bool mArmed = false;
};

class KQSavedTextureStageState {
public:
    KQSavedTextureStageState() = default;
    KQSavedTextureStageState(std::uint32_t stage, std::uint32_t state, std::uint32_t value) {
        Set(stage, state, value);
    }
    ~KQSavedTextureStageState() { Restore(); }
    KQSavedTextureStageState(const KQSavedTextureStageState&) = delete;
    KQSavedTextureStageState& operator=(const KQSavedTextureStageState&) = delete;

    void Set(std::uint32_t stage, std::uint32_t state, std::uint32_t value);
    void Restore();

private:
    std::uint32_t mStage = 0;
    std::uint32_t mState = 0;
    std::uint32_t mSaved = 0;
    bool mArmed = false;
};

// Marks a section of the frame for a GPU debugger. GL has no such marks here: nothing is sent.
class KQPixEvent {
public:
    explicit KQPixEvent(const char* name) : mName(name) {}
    const char* GetName() const { return mName; }

private:
    const char* mName;
};
