// KQManager: the base of every manager: a runnable and reference-counted object with up to 32
// child runnables (not owned) that follow each group operation in insertion order.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/object/KQObject.h"
#include "frame/manager/KQRunnable.h"

class KQGameMessage;

// Children a manager can hold; later ones are ignored.
inline constexpr std::int32_t kMaxManagerChildren = 32;

class KQManager : public KQRunnable, public KQObject {
public:
    KQManager() = default;
    ~KQManager() override = default;
    KQManager(const KQManager&) = delete;
    KQManager& operator=(const KQManager&) = delete;

    // Updates the children in insertion order and does nothing else. A manager that
    // overrides Update calls this where its children are to run.
    void Update() override;

    // The runnable operation on the manager itself, then on each child in insertion
    // order; the children are visited even when the manager's own step did nothing.
    void Start() override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    void Suspend() override;
    void Unsuspend() override;
    void Reset() override;
    // Nothing when already shut down, so the children are reached once.
    void Shutdown() override;

    // Runs the phases AddChildManagers, RegisterMessageClasses, RegisterClasses,
    // RegisterMessageHandlers and RegisterLateMessageHandlers; the first non-zero result
    // is returned at once. 0 when all succeeded, and the manager is then initialised.
    virtual std::int32_t Initialize();
    virtual bool IsInitialized() const { return mInitialized; }
    // The manager itself, through its own class.
    virtual KQManager* GetManager() = 0;
    // Called by the game manager on itself once every manager is initialised.
    virtual void PostInitialize() {}
    // Appends a child while fewer than 32 are held; a later child is ignored.
    virtual void AddChild(KQRunnable* runnable);
    virtual void OnChildEvent(std::int32_t argument) {}

    // Initialisation phases; each answers 0 for success.
    virtual std::int32_t RegisterMessageHandlers() = 0;
    virtual std::int32_t RegisterLateMessageHandlers() { return 0; }
    virtual std::int32_t AddChildManagers() { return 0; }
    virtual std::int32_t RegisterMessageClasses() { return 0; }
    virtual std::int32_t RegisterClasses() { return 0; }

    // Processors a manager binds to kMsgID_GameStateRequest, kMsgID_GameStateChanged
    // and kMsgID_Reset when it reacts to them; empty here.
    virtual void OnGameStateRequest(KQGameMessage* msg) {}
    virtual void OnGameStateChanged(KQGameMessage* msg) {}
    virtual void OnReset(KQGameMessage* msg) {}

    // A saved game's part of the manager, taken in two steps so that a refused load changes
    // nothing: ReadSaved reads the stream form (as Write writes it) into a scratch copy the
    // manager keeps, false with nothing kept when it does not fit; ApplySaved then puts the
    // copy in place of the live state, DropSaved forgets it. A manager whose stream form is
    // empty keeps these defaults.
    virtual bool ReadSaved(std::istream& in) { return true; }
    // The stream form: empty unless the manager has one (a plain object's asserts).
    void Read(std::istream& in) override {}
    void Write(std::ostream& out) const override {}
    virtual void ApplySaved() {}
    virtual void DropSaved() {}

    std::int32_t GetChildCount() const { return mChildCount; }
    // The child at index, or null outside 0 to GetChildCount() - 1.
    KQRunnable* GetChild(std::int32_t index) const {
        return index >= 0 && index < mChildCount && index < kMaxManagerChildren ? mChildren[index] : nullptr;
    }

protected:
    bool mInitialized = false;

private:
    KQRunnable* mChildren[kMaxManagerChildren] = {};
    std::int32_t mChildCount = 0;
};
