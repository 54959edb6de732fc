// ChatDisplay: the box of up to six chat and game message lines in the upper left of the
// screen: new text is word-wrapped to the box and added at the bottom, and the oldest line
// goes each time the line duration runs out, so the box empties itself.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "render/KQColor.h"
#include "render/model/KQScreenSpaceModel.h"

class KQCamera;
class KQFont;

class ChatDisplay : public KQScreenSpaceModel {
public:
    static constexpr std::uint32_t kMaxLines = 6;
    static constexpr std::int32_t kLineHeight = 18;
    static constexpr std::int32_t kLeftX = 50;
    static constexpr std::int32_t kTopY = 40;
    // Text is wrapped so that its width from the screen's left edge stays under this.
    static constexpr std::int32_t kWidthLimit = 450;
    static constexpr float kDefaultLineDuration = 6.2f;

    ChatDisplay();
    ChatDisplay(const ChatDisplay&) = delete;
    ChatDisplay& operator=(const ChatDisplay&) = delete;

    // The background quad on "hud 2.kqb".
    void InitBackground();
    // Adds a message of a channel (the filter decides whether it shows) at the game clock's
    // time; the form with `now` takes the time in seconds.
    void AppendMessage(const KQUnicodeString& text, std::int32_t channel, const KQColor& color);
    void AppendMessage(const KQUnicodeString& text, std::int32_t channel, const KQColor& color, float now);
    void SetLineDuration(float seconds) { mLineDuration = seconds; }
    float GetLineDuration() const { return mLineDuration; }
    // Filter mode 0 takes nothing, 1 only the channel equal to the value, 2 every channel up to
    // the value.
    void SetFilter(std::int32_t mode, std::int32_t value) {
        mFilterMode = mode;
        mFilterValue = value;
    }
    // The model's own draw of its quad, beside the box's.
    using KQScreenSpaceModel::Draw;
    // The box and its lines for the camera's view (line spacing doubled with two or more local
    // players), then the oldest line goes when its time is up.
    void Draw(const KQCamera* camera);
    // The oldest line goes when the duration has passed since the last removal (or since the
    // first line of an empty box).
    void Expire(float now);
    // Empty and hidden, the filter back on channel 0 only.
    void Reset();

    bool IsVisible() const { return mVisible; }
    std::uint32_t GetLineCount() const { return mLineCount; }
    const KQUnicodeString& GetLine(std::uint32_t index) const { return mLines[index < kMaxLines ? index : kMaxLines]; }
    static KQColor TextColor() { return KQColor(0.4375f, 0.527344f, 0.769531f, 1.0f); }

private:
    void RemoveOldest(float now);
    static float Now();

    // One past the six shown: a line is added before the oldest is pushed out.
    KQUnicodeString mLines[kMaxLines + 1];
    KQColor mLineColors[kMaxLines + 1];
    std::uint32_t mLineCount = 0;
    KQUnicodeString mRemainder;
    KQUnicodeString mCurrent;
    std::int32_t mFilterMode = 1;
    std::int32_t mFilterValue = 0;
    float mLineDuration = kDefaultLineDuration;
    float mLastRemovalTime = 0.0f;
    const KQFont* mFont = nullptr;
    bool mVisible = false;
};
