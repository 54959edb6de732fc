/*
 * Keeps a short scrolling list of chat lines and draws it over a black background quad.
 * AppendMessage filters a message, breaks it at spaces into lines that fit and stores them oldest
 * first; RemoveOldest drops the front line when the list overflows or its time is up. Time only
 * takes lines away through Draw, which ends by calling Expire, so lines stay while the box isn't
 * drawn. InitBackground has to run before Draw can show the quad; without it only the text
 * appears.
 */
#include "presentation/hud/ChatDisplay.h"

#include "core/debug/KQDebugger.h"
#include "frame/clock/KQClockMgr.h"
#include "presentation/hud/HUDLayout.h"
#include "render/font/KQFontMgr.h"
#include "scene/camera/KQCamera.h"
#include "state/IVokStateMgr.h"

namespace {

constexpr const char* kTexture = "hud 2.kqb";
// Positions are worked out on this reference screen and divided by it into fractions: the right
// edge 450 becomes 450 / 640, about 0.703.
constexpr float kReferenceWidth = 640.0f;
constexpr float kReferenceHeight = 480.0f;
// The background: texels (0, 254)-(256, 255) of the 256 x 256 texture, black, from (0, 40)
// to (450, 129) of the reference screen; its bottom follows the lines at each draw.
constexpr KQScreenRectF kBackgroundUV{0.0f, 254.0f / 256.0f, 1.0f, 255.0f / 256.0f};
constexpr float kBackgroundRight = 450.0f;

KQString Narrow(const KQUnicodeString& text) {
    KQString out;
    out.Set(text.CStr());
    return out;
}

// The width of text[from, from + length) in the font.
std::int32_t WidthOf(const KQFont* font, const KQUnicodeString& text, std::uint16_t from, std::uint16_t length) {
    // Without a font each text measures 0.
    return font ? font->GetStringWidth(text.CStr() + from, length) : 0;
}

// Gives 0 without a state manager, which Draw treats like a single player.
std::uint32_t ActiveLocalPlayers() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    std::uint32_t players = 0;
    for (std::uint32_t c = 0; state && c < 4; ++c) players += state->IsPlayerActive(c) ? 1u : 0u;
    return players;
}

}  // namespace

ChatDisplay::ChatDisplay() { Reset(); }

float ChatDisplay::Now() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTime() : 0.0f;
}

void ChatDisplay::InitBackground() {
    HUDCreateQuadModel(*this, 1, kTexture);
    HUDSetQuadTexCoords(*this, 0, kBackgroundUV, false, false, false, false);
    HUDSetQuadColor(*this, 0, KQColor(0, 0, 0, 255));
    HUDSetQuadRect(*this, 0,
                   KQScreenRectF{0.0f, kTopY / kReferenceHeight, kBackgroundRight / kReferenceWidth,
                                 129.0f / kReferenceHeight});
}

void ChatDisplay::AppendMessage(const KQUnicodeString& text, std::int32_t channel, const KQColor& color) {
    AppendMessage(text, channel, color, Now());
}

void ChatDisplay::AppendMessage(const KQUnicodeString& text, std::int32_t channel, const KQColor& color, float now) {
    // Every line shows in the box's own colour.
    (void)color;
    KQUnicodeString rest = text;
    // Each pass adds one line; a remainder is always shorter than what it came from.
    while (true) {
        // Mode 0 drops everything, 1 takes only the channel equal to the value, 2 takes channels
        // up to and including it; another mode lets all through.
        if (mFilterMode == 0) return;
        if (mFilterMode == 1 && channel != mFilterValue) return;
        if (mFilterMode == 2 && channel > mFilterValue) return;
        // The first line into an empty box starts the removal timer; later lines don't restart it.
        if (mLineCount == 0) {
            mLastRemovalTime = now;
            mVisible = true;
        }
        if (!mFont) {
            const KQFontMgr* fonts = KQFontMgr::Get();
            mFont = fonts ? fonts->GetFont(0) : nullptr;
        }
        mCurrent = rest;
        mRemainder.Clear();
        const std::uint16_t length = rest.Length();
        const std::int32_t width = WidthOf(mFont, rest, 0, length);
        if (width + kLeftX > kWidthLimit) {
            // The last space that leaves the part before it inside the box; the remainder
            // keeps the space.
            for (std::uint16_t d = static_cast<std::uint16_t>(length - 1); d >= 1; --d) {
                // Index 0 is never tried, so a remainder's leading space can't be picked again and
                // leave an empty line. "aaa bbb" split at 3 leaves " bbb", which stays whole even
                // if too wide, as does any text without a usable space.
                if (rest[d] != u' ') continue;
                // Total width less the tail's width is the width of the part before the space.
                if (width + kLeftX - WidthOf(mFont, rest, d, static_cast<std::uint16_t>(length - d)) >= kWidthLimit)
                    continue;
                mCurrent = KQUnicodeString(rest.CStr(), d);
                mRemainder = KQUnicodeString(rest.CStr() + d, static_cast<std::uint16_t>(length - d));
                break;
            }
        }
        KQChannelLine(0, "ChatDisplay::AppendMessage() Added msg: ", Narrow(mCurrent).CStr());
        mLines[mLineCount] = mCurrent;
        mLineColors[mLineCount] = TextColor();
        ++mLineCount;
        // The new line is stored before this check, so the arrays need one slot beyond kMaxLines.
        if (mLineCount > kMaxLines) RemoveOldest(now);
        if (mRemainder.IsEmpty()) return;
        rest = mRemainder;
    }
}

void ChatDisplay::RemoveOldest(float now) {
    if (mLineCount == 0) return;
    for (std::uint32_t i = 1; i < mLineCount; ++i) {
        mLines[i - 1] = mLines[i];
        mLineColors[i - 1] = mLineColors[i];
    }
    --mLineCount;
    mLines[mLineCount].Clear();
    if (mLineCount == 0) mVisible = false;
    // Restarting the timer here makes lines leave one by one: with a duration of 5, lines added at
    // 10 and 14 go just after 15 and 20.
    mLastRemovalTime = now;
}

void ChatDisplay::Expire(float now) {
    if (now > mLastRemovalTime + mLineDuration) RemoveOldest(now);
}

void ChatDisplay::Draw(const KQCamera* camera) {
    if (!mVisible) return;
    const float scale = ActiveLocalPlayers() < 2 ? 1.0f : 2.0f;
    const float spacing = static_cast<float>(kLineHeight) * scale;
    if (GetNumberOfVertices() >= 4) {
        const float bottom = static_cast<float>(kTopY) + static_cast<float>(mLineCount) * spacing;
        HUDSetQuadRect(*this, 0,
                       KQScreenRectF{0.0f, kTopY / kReferenceHeight, kBackgroundRight / kReferenceWidth,
                                     bottom / kReferenceHeight});
        // Drawn before the strings so that the text lies on top.
        KQScreenSpaceModel::Draw();
    }
    KQFontMgr* fonts = KQFontMgr::Get();
    if (fonts && mFont) {
        std::int32_t clip = 0;
        if (camera) {
            const KQViewportRect& viewport = camera->GetViewport();
            clip = viewport.width - static_cast<std::int32_t>(kLeftX * static_cast<float>(viewport.width) / kReferenceWidth);
            // Kept at 1 or more, so 0 is passed only when there is no camera.
            if (clip <= 0) clip = 1;
        }
        for (std::uint32_t i = 0; i < mLineCount; ++i) {
            const float y = static_cast<float>(kTopY) + static_cast<float>(i) * spacing;
            fonts->DrawString(mLines[i].CStr(), kLeftX / kReferenceWidth, y / kReferenceHeight, mLineColors[i], *mFont,
                              nullptr, nullptr, clip);
        }
    }
    if (mLineCount == 0) mVisible = false;
    Expire(Now());
}

// Leaves only channel 0 accepted; the font and the line duration are kept.
void ChatDisplay::Reset() {
    mLastRemovalTime = 0.0f;
    mVisible = false;
    mFilterMode = 1;
    mFilterValue = 0;
    for (KQUnicodeString& line : mLines) line.Clear();
    mLineCount = 0;
    mRemainder.Clear();
    mCurrent.Clear();
}
