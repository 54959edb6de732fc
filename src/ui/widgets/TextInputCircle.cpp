/*
 * Turns stick positions into a highlighted letter, and button presses into text. Finish has to run
 * first, since it looks up the child components that the other methods write to; each of them may
 * be null. UpdateSelection keeps mHighlighted in step with the stick, and ProcessMessage reads it
 * to choose between appending that letter and reporting the circle as selected. Changes to mText
 * end in RefreshText, which shortens the text to fit before the view gets it. The time the
 * highlight began drives the dial: DialProgress makes a fraction of it, and UpdateGeometry turns
 * that into rotation and scale.
 */
#include "ui/widgets/TextInputCircle.h"

#include <cmath>
#include <numbers>

#include "core/object/KQPrimitives.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "render/font/KQFont.h"
#include "render/model/KQScreenSpaceModel.h"
#include "ui/IVokTextInputHost.h"
#include "ui/component/KQUITextureTable.h"
#include "ui/text/KQTextComponent.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDialCentreX = 320.0f;
constexpr float kDialCentreY = 248.0f;

std::uint32_t NowTicks() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTicks() : 0;
}

float Sign(float value) { return value < 0.0f ? -1.0f : 1.0f; }

}  // namespace

// In clock ticks, and one value for the whole class rather than one for each circle.
// UpdateSelection sets it when a highlight begins and zeroes it when the stick returns to the
// centre.
std::uint32_t TextInputCircle::sHighlightStart = 0;

TextInputCircle::~TextInputCircle() {
    // A circle deleted while focused leaves the root without it.
    if (mRegistered)
        if (IVokTextInputHost* host = IVokTextInputHost::Get()) host->SetTextInputCircle(nullptr);
}

const KQUnicodeString& TextInputCircle::GetBlankText() {
    static const KQUnicodeString blanks(u"            ");
    return blanks;
}

void TextInputCircle::OnFocusChanged(bool focused, std::uint32_t controller) {
    KQContainer::OnFocusChanged(focused, controller);
    if (IVokTextInputHost* host = IVokTextInputHost::Get()) {
        host->SetTextInputCircle(focused ? this : nullptr);
        // Remembered so that the destructor takes back only a registration this circle made;
        // without a host the flag stays as it was.
        mRegistered = focused;
    }
    // Done on gaining focus as well as on losing it: a highlight left from before would make the
    // next press append a letter the stick no longer points at.
    UpdateSelection(0, 0);
}

void TextInputCircle::Finish() {
    KQContainer::Finish();
    mTextView = dynamic_cast<KQTextComponent*>(FindChild("TEXT"));
    if (mTextView) mTextView->SetStateBits(kState_PrefixHighlight, true);
    mAccept = FindChild("ACCEPT");
    mSpecialName = dynamic_cast<KQTextComponent*>(FindChild("SPCNAME"));
    mInfo0 = dynamic_cast<KQTextComponent*>(FindChild("INFO0"));
    mInfo1 = dynamic_cast<KQTextComponent*>(FindChild("INFO1"));
    // A layout with fewer letters than 26 after LETTER0 binds those it has.
    const std::int32_t first = FindChildIndex("LETTER0");
    mBoundLetters = 0;
    for (std::uint32_t i = 0; i < kLetters; ++i) {
        // A child that is not a text leaves null in its own slot and the later letters keep their
        // places, because the index from LetterIndexOf is used directly on this array.
        mLetters[i] = first < 0 ? nullptr : dynamic_cast<KQTextComponent*>(GetChild(static_cast<std::uint32_t>(first) + i));
        if (mLetters[i]) ++mBoundLetters;
    }
    // Both calls write through the pointers bound above, so they come after the loop.
    LayoutLetters();
    SetLetterSet(0);
}

void TextInputCircle::LayoutLetters() {
    if (!mLetters[0]) return;
    // Read before the loop, which moves letter 0 as well. Letter 0 is the top of the circle, so
    // the centre lies at (x0, y0 + 107).
    const std::int32_t x0 = mLetters[0]->GetX(), y0 = mLetters[0]->GetY();
    for (std::uint32_t i = 0; i < kLetters; ++i) {
        if (!mLetters[i]) continue;
        // The quarter turn taken off puts letter 0 at the top, where the sine is -1 and y comes
        // out as y0 again. Screen y grows downwards, so the letters run clockwise: letter 13 lands
        // at y0 + 214.
        const float a = static_cast<float>(i) * 2.0f * kPi / static_cast<float>(kLetters) - kPi / 2.0f;
        const std::int32_t x = x0 + static_cast<std::int32_t>(std::cos(a) * kRadius);
        const std::int32_t y = static_cast<std::int32_t>(std::sin(a) * kRadius) + y0 + kRadius;
        mLetters[i]->SetRelativePosition(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
        mLetters[i]->UpdatePosition();
    }
}

void TextInputCircle::SetLetterSet(std::uint16_t set) {
    // Wraps any number into 0 to 2, which keeps the index into kSetStrings in range. String ids
    // then follow from the base: letter 3 of set 1 is 0xE0001B + 3 = 0xE0001E.
    mLetterSet = static_cast<std::uint16_t>(set % 3);
    if (mInfo0) mInfo0->SetStringID(static_cast<std::int32_t>(kInfo0String + mLetterSet));
    if (mInfo1) mInfo1->SetStringID(static_cast<std::int32_t>(kInfo1String + mLetterSet));
    if (mSpecialName) mSpecialName->Show(mLetterSet == 1);
    for (std::uint32_t i = 0; i < kLetters; ++i)
        if (mLetters[i]) mLetters[i]->SetStringID(static_cast<std::int32_t>(kSetStrings[mLetterSet] + i));
}

std::int32_t TextInputCircle::LetterIndexOf(std::int32_t x, std::int32_t y) {
    // The dead zone is a square, not a circle: (24, 24) is inside it, (25, 0) is outside. It also
    // keeps (0, 0) away from the divisions below.
    if (std::abs(x) <= kDeadZone && std::abs(y) <= kDeadZone) return -1;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    float e = 0.0f, f = 0.0f;
    if (std::fabs(fy) < std::fabs(fx)) {
        e = Sign(fx);
        f = fy / std::fabs(fx);
    } else if (std::fabs(fx) < std::fabs(fy)) {
        f = Sign(fy);
        e = fx / std::fabs(fy);
    } else {
        e = Sign(fx);
        f = Sign(fy);
    }
    // Dividing by the longer side put the point on the edge of a unit square without changing its
    // direction. The angle is 0 for a stick at (0, -100), which gives letter 13, and -pi/2 for
    // (-100, 0), which gives 6.5 and so letter 6.
    const float angle = std::atan2(e, 0.0f - f);
    const std::int32_t index = static_cast<std::int32_t>(26.0f * (angle + kPi) / (2.0f * kPi));
    // An angle of exactly pi, as for (0, 100), computes to 26, one past the last letter, and is
    // taken as 25.
    return index > 25 ? 25 : (index < 0 ? 0 : index);
}

void TextInputCircle::UpdateSelection(std::int32_t x, std::int32_t y) {
    const std::int32_t index = LetterIndexOf(x, y);
    if (index < 0) {
        if (!mHighlighted) return;
        sHighlightStart = 0;
        mHighlighted->SetColorID(kLetterColor);
        mHighlighted = nullptr;
        if (mAccept) mAccept->Show(true);
        if (mSpecialName) mSpecialName->SetColorID(kLetterColor);
        return;
    }
    // The start time is taken only when nothing was highlighted before. Moving from one letter
    // straight to another keeps it, so the dial does not start its turn again.
    if (mHighlighted) mHighlighted->SetColorID(kLetterColor);
    else sHighlightStart = NowTicks();
    mHighlighted = mLetters[index];
    if (mHighlighted) {
        mHighlighted->SetColorID(kHighlightColor);
        if (mAccept) mAccept->Show(false);
    } else if (mAccept) {
        mAccept->Show(true);  // a letter the layout does not have: nothing to append
    }
    // In set 1 the special name is coloured together with letter 0.
    if (mLetterSet == 1 && mSpecialName) mSpecialName->SetColorID(index == 0 ? kHighlightColor : kLetterColor);
}

void TextInputCircle::SetText(const KQUnicodeString& text, std::uint16_t prefixLength) {
    mText = text;
    if (mText.Length() > mMaxLength) mText.Truncate(mMaxLength);
    mPrefixLength = prefixLength;
    RefreshText();
}

void TextInputCircle::DeleteLast() {
    // Also covers an empty text, where Length() - 1 would wrap round.
    if (mText.Length() <= mPrefixLength) return;
    mText.Truncate(static_cast<std::uint16_t>(mText.Length() - 1));
    RefreshText();
}

void TextInputCircle::AddSelectedLetter() {
    if (!mHighlighted || mText.Length() >= mMaxLength) return;
    const KQUnicodeString& letter = mHighlighted->GetText();
    // A letter's string may hold more than one character; it is cut off where the text reaches its
    // maximum.
    for (std::uint16_t i = 0; i < letter.Length() && mText.Length() < mMaxLength; ++i) mText.Append(letter[i]);
    RefreshText();
}

KQUnicodeString TextInputCircle::MakeDisplayText() const {
    const KQFont* font = mTextView ? mTextView->GetFont() : nullptr;
    const std::uint16_t length = mText.Length();
    if (!font || length <= kMinDisplayTail || font->GetStringWidth(mText.CStr(), length) <= kMaxDisplayWidth) return mText;
    const auto candidate = [&](std::uint16_t n) {
        KQUnicodeString shown(u"...");
        for (std::uint16_t i = static_cast<std::uint16_t>(length - n); i < length; ++i) shown.Append(mText[i]);
        return shown;
    };
    // Tries the longest tail first, so the first one that fits shows the most. A text of 20
    // characters is tried with its last 19, then 18, down to 12; those 12 are returned even when
    // they are too wide.
    for (std::uint16_t n = static_cast<std::uint16_t>(length - 1); n >= kMinDisplayTail; --n) {
        const KQUnicodeString shown = candidate(n);
        if (font->GetStringWidth(shown.CStr(), shown.Length()) < kMaxDisplayWidth + 1) return shown;
    }
    return candidate(kMinDisplayTail);
}

void TextInputCircle::RefreshText() {
    if (!mTextView) return;
    const KQUnicodeString shown = MakeDisplayText();
    // Lengths alone do not tell: dropping three characters and adding three dots gives the same
    // length. A shortened text has lost its beginning, so no prefix is marked in it.
    const bool shortened = shown.Length() != mText.Length() || !(shown == mText);
    mTextView->SetPrefixLength(shortened ? 0 : mPrefixLength);
    mTextView->SetText(shown);
}

float TextInputCircle::DialProgress(std::uint32_t nowTicks) const {
    if (!mHighlighted) return 0.0f;
    // A fraction from 0 to 1, not an angle: 100 ms after the start it is 100 / 250 = 0.4, which
    // UpdateGeometry makes a turn of 36 degrees and a scale of 0.8.
    const float p = static_cast<float>(nowTicks - sHighlightStart) / (kDialSeconds * 1000.0f);
    return p < 1.0f ? (p < 0.0f ? 0.0f : p) : 1.0f;
}

void TextInputCircle::UpdateGeometry() {
    if (!mRenderNode || HasStateBits(kState_CustomGeometry) || mRenderNode->GetNumberOfVertices() < 16) return;
    const float p = DialProgress(NowTicks());
    const float angle = kPi / 2.0f * p;
    const float scale = 1.0f - 0.5f * p;
    // The region from the first texture rectangle's corner to the texture's far corner, a
    // quarter of the dial, mirrored into the other three quarters.
    float u = 0.0f, v = 0.0f, w = 0.0f, h = 0.0f;
    if (mTextureRects.Size() > 0) {
        const KQTextureRect& r = mTextureRects[0];
        // Here right and bottom serve as the quad's width and height in pixels, while left and top
        // are the corner's position in the texture.
        w = r.right;
        h = r.bottom;
        const KQUITexture* texture = KQUITextureTable::Get().GetEntry(mTextureIndex);
        if (texture && texture->mWidth && texture->mHeight) {
            u = r.left / texture->mWidth;
            v = r.top / texture->mHeight;
        }
    }
    const KQScreenRectF uvs[4] = {{u, v, 1.0f, 1.0f}, {1.0f, v, u, 1.0f}, {u, 1.0f, 1.0f, v}, {1.0f, 1.0f, u, v}};
    const KQColor color = GetQuadColor();
    const float fx = GetUIFactorX(), fy = GetUIFactorY(), ox = GetUIOffsetX(), oy = GetUIOffsetY();
    const float cosA = std::cos(angle), sinA = std::sin(angle);
    for (std::uint32_t k = 0; k < 4; ++k) {
        const float column = static_cast<float>(k % 2), row = static_cast<float>(k / 2);
        const float left = kDialCentreX - w + column * w, right = kDialCentreX + column * w;
        const float top = kDialCentreY - h + row * h, bottom = kDialCentreY + row * h;
        const float xs[4] = {left, right, left, right};
        const float ys[4] = {top, top, bottom, bottom};
        mRenderNode->SetQuadTexCoords(k * 4, uvs[k]);
        for (std::uint32_t i = 0; i < 4; ++i) {
            const float dx = (xs[i] - kDialCentreX) * scale, dy = (ys[i] - kDialCentreY) * scale;
            // Turned about the dial's centre, then rounded to whole logical pixels before the UI
            // factors are applied.
            const float x = kDialCentreX + dx * cosA - dy * sinA;
            const float y = kDialCentreY + dx * sinA + dy * cosA;
            mRenderNode->SetVertexPosition(k * 4 + i, KQVector3(std::floor(x + 0.5f) * fx - ox,
                                                                std::floor(y + 0.5f) * fy - oy, kDepth));
            mRenderNode->SetVertexColor(k * 4 + i, color);
        }
    }
}

void TextInputCircle::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    switch (msg->GetMessageID()) {
        case kMsgID_ComponentPressed:
            if (mHighlighted) {
                AddSelectedLetter();
            } else if (mParent) {
                KQGameMessage* selected = KQGameMessage::Create(kMsgID_ComponentSelected);
                selected->SetSenderPlayerNdx(msg->GetSenderPlayerNdx());
                selected->AddPayload(static_cast<KQObject*>(this));
                selected->AddPayload(msg->GetPayloadChecked(1, kClassID_KQBool) && msg->GetPayloadBool(1));
                mParent->ProcessMessage(selected);
                // Gives up the reference from Create once the parent has handled the message.
                selected->Release();
            }
            return;
        case kMsgID_KeyPressed: {
            // A message without a number in its first payload gives -1, which matches neither key
            // and goes on to the container.
            const std::int32_t key = msg->GetPayloadChecked(0, kClassID_KQLong) ? msg->GetPayloadLong(0) : -1;
            if (key == kSetKeyA || key == kSetKeyB) {
                // The release of a set key is swallowed too, but only the press changes the set.
                if (msg->GetPayloadChecked(1, kClassID_KQBool) && msg->GetPayloadBool(1))
                    SetLetterSet(static_cast<std::uint16_t>((mLetterSet + 1) % 3));
                return;
            }
            break;
        }
        default: break;
    }
    KQContainer::ProcessMessage(msg);
}
