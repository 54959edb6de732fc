/*
 * Typed keys and presses arrive through ProcessMessage; HandleKey edits the text and keeps the
 * cursor index and x position in step with it. Drawing never uses the stored text directly:
 * GetDisplayText derives the stars or the scrolled tail, and the overrides of DrawText and
 * ComputeTextPosition hand that form to the base class. UpdateRenderNode first scrolls an overfull
 * field, then lets the base draw, then adds the cursor at the height the base computed. The scroll
 * offset is shared by measuring, drawing and cursor placement, so it must be settled before any of
 * them runs.
 */
#include "ui/text/KQEditTextComponent.h"

#include <cmath>

#include "core/debug/KQAssertText.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "core/object/KQPrimitives.h"
#include "render/font/KQFont.h"
#include "render/font/KQFontMgr.h"
#include "ui/component/KQUIArrays.h"
#include "ui/component/KQUIRecord.h"

namespace {

constexpr char16_t kCursor[] = u"_";

// Letters and marks of Spanish beyond ASCII: ¡ ¿ Ñ á é í ñ ó ú ü.
constexpr std::uint32_t kExtraCharacters[] = {161, 191, 209, 225, 233, 237, 241, 243, 250, 252};
// What a file name may not hold: " * / : < > ? \ |.
constexpr std::uint32_t kFileNameRefused[] = {34, 42, 47, 58, 60, 62, 63, 92, 124};

template <std::size_t N>
bool In(const std::uint32_t (&set)[N], std::uint32_t ch) {
    for (std::uint32_t c : set)
        if (c == ch) return true;
    return false;
}

}  // namespace

// With fileNameOnly, "?" (63) is printable but refused, while "ñ" (241) passes both tests.
bool KQEditTextComponent::IsAccepted(std::uint32_t ch, bool fileNameOnly) {
    if (!((ch >= 32 && ch <= 126) || In(kExtraCharacters, ch))) return false;
    return !(fileNameOnly && In(kFileNameRefused, ch));
}

// fmod keeps the sign of its argument, so a negative phase is moved up by one: 2.3 gives 0.3 and
// shows the cursor, -0.25 becomes 0.75 and hides it.
bool KQEditTextComponent::CursorShownAt(float seconds) {
    const float phase = std::fmod(seconds, 1.0f);
    return (phase < 0.0f ? phase + 1.0f : phase) < 0.5f;
}

// The password form is chosen before the scroll is looked at, so a password field shows one star
// for each stored character whatever the offset.
KQUnicodeString KQEditTextComponent::GetDisplayText() const {
    if (mPassword) {
        KQUnicodeString stars;
        stars.Reserve(mText.Length());
        for (std::uint16_t i = 0; i < mText.Length(); ++i) stars.Append(u'*');
        return stars;
    }
    if (mScrollWhenFull && mScrollOffset > 0) {
        // ScrollBy does not know the text's length, so the offset can lie at or past the end;
        // nothing is shown then.
        if (mScrollOffset >= mText.Length()) return KQUnicodeString();
        return mText.SubString(static_cast<std::uint16_t>(mScrollOffset), mText.Length());
    }
    return mText;
}

std::int32_t KQEditTextComponent::DisplayWidth() const {
    if (!mFont) return 0;
    const KQUnicodeString shown = GetDisplayText();
    return mFont->GetStringWidth(shown.CStr(), shown.Length());
}

// For a width of 200, a margin of 4, a cursor 8 wide, a spacing of 1 and 2 gaps, 186 pixels are
// left. Without a font the result is 0.
std::int32_t KQEditTextComponent::Available(std::int32_t gaps) const {
    if (!mFont) return 0;
    return mWidth - mMarginX - mFont->GetStringWidth(kCursor) - gaps * mFont->GetSpacing();
}

// The cursor stands 3 pixels after the displayed text but not beyond the field's right edge. With
// left 100, margin 4 and display width 50 it is at 157; a field 40 wide holds it at 140.
void KQEditTextComponent::ComputeCursorX() {
    const std::int32_t left = mAbsoluteX;
    std::int32_t x = mMarginX + left + DisplayWidth() + 3;
    if (x > left + mWidth) x = left + mWidth;
    mCursorX = x;
}

void KQEditTextComponent::SetText(const KQUnicodeString& text) {
    KQTextComponent::SetText(text);
    // The offset is reset before ComputeCursorX, which measures the display text and would
    // otherwise use the old scroll.
    mScrollOffset = 0;
    ComputeCursorX();
    // The cursor index is that of the last character, so an empty text gives -1.
    mCursorIndex = static_cast<std::int32_t>(mText.Length()) - 1;
}

void KQEditTextComponent::SetEditing(bool active) {
    mEditing = active;
    if (active) {
        mCursorIndex = static_cast<std::int32_t>(mText.Length()) - 1;
        ComputeCursorX();
    } else {
        mCursorX = -1;
        mCursorIndex = -1;
    }
}

void KQEditTextComponent::ScrollBy(std::int32_t delta) {
    std::int32_t next = mScrollOffset + delta;
    if (next < 0) next = 0;
    // The upper limit also keeps the offset within 16 bits for the cast in GetDisplayText.
    KQASSERT_TEXT(next <= kMaxScrollOffset, "newIndex<kUInt16Max");
    if (next > kMaxScrollOffset) next = kMaxScrollOffset;
    mScrollOffset = next;
}

void KQEditTextComponent::SendToParent(std::int32_t subType) {
    if (!mParent) return;
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_UIMessage);
    msg->SetSenderPlayerNdx(mSender);
    // Payload 0 is the sub-type and payload 1 this field; the receiver depends on that order.
    msg->AddPayload(subType);
    msg->AddPayload(static_cast<KQObject*>(this));
    mParent->ProcessMessage(msg);
    msg->Release();
}

// Refused keys return early and leave the cursor as it was; an accepted character or a backspace
// goes on to the shared update at the end.
void KQEditTextComponent::HandleKey(std::uint32_t ch, std::uint32_t flag) {
    (void)flag;
    if (ch == kBackspace) {
        if (mText.IsEmpty()) return;
        --mCursorIndex;
        mText.Truncate(static_cast<std::uint16_t>(mText.Length() - 1));
        // The index is already lowered here, so equality means that one character is still in
        // view. With 21 characters and offset 19, a backspace leaves index 19 and the offset goes
        // back to 11, showing 9 characters.
        if (mScrollWhenFull && mScrollOffset == mCursorIndex) ScrollBy(-kScrollKeep);
    } else if (ch == kEnter) {
        if (mText.IsEmpty()) return;
        SendToParent(kUIMessage_EditEnter);
        return;
    } else {
        if (!IsAccepted(ch, mFileNameOnly)) return;
        const char16_t c = static_cast<char16_t>(ch);
        if (mFont && Available(2) < mFont->GetGlyphWidth(c) + DisplayWidth()) {
            if (!mScrollWhenFull) return;
            ScrollBy(kScrollStep);
        }
        // The whole text is one line; its length is held to what the 16-bit strings keep.
        const bool roomLeft = mMaxLength == -1 || mCursorIndex < mMaxLength - 1;
        // A maximum of -1 means no limit. With a maximum of 8, index 6 (seven characters) still
        // admits one more and index 7 does not.
        if (!roomLeft || mText.Length() >= 0xFFFE) return;
        ++mCursorIndex;
        mText.Append(c);
    }
    ComputeCursorX();
    // Typing does not wrap the text. With a single entry in the line starts, GetTextHeight returns
    // the font's height and the field is placed as one line.
    mLineStarts.SetSize(0);
    KQAppend(mLineStarts, std::uint16_t{0});
}

void KQEditTextComponent::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    switch (msg->GetMessageID()) {
        case kMsgID_ComponentPressed:
            // Sender numbers of 4 and above become 0. The value is stored first because
            // SendToParent reads it.
            mSender = msg->GetSenderPlayerNdx() < 4 ? msg->GetSenderPlayerNdx() : 0;
            if (HasStateBits(kState_Enabled)) SendToParent(kUIMessage_SetKeyTarget);
            return;
        case kMsgID_KeyTyped:
            mSender = msg->GetSenderPlayerNdx() < 4 ? msg->GetSenderPlayerNdx() : 0;
            if (msg->GetPayloadChecked(0, kClassID_KQLong))
                HandleKey(static_cast<std::uint32_t>(msg->GetPayloadLong(0)),
                          msg->GetPayloadChecked(1, kClassID_KQBool) && msg->GetPayloadBool(1) ? 1u : 0u);
            return;
        default: KQTextComponent::ProcessMessage(msg); return;
    }
}

std::int32_t KQEditTextComponent::DrawText(const KQUnicodeString& text) {
    (void)text;
    const KQUnicodeString shown = GetDisplayText();
    // The base compares addresses to recognise its own text; this local copy never matches, so it
    // is drawn as one line.
    return KQTextComponent::DrawText(shown);
}

void KQEditTextComponent::ComputeTextPosition(std::uint16_t start, std::uint16_t length) {
    // The base measures its own text: the display text stands in for it.
    const KQUnicodeString saved = mText;
    // Assigning the member directly avoids SetText, which would wrap again and reset the scroll
    // and the cursor.
    mText = GetDisplayText();
    KQTextComponent::ComputeTextPosition(start, length);
    mText = saved;
}

void KQEditTextComponent::UpdateRenderNode() {
    if (mFont && mScrollWhenFull && DisplayWidth() > Available(1)) {
        const KQUnicodeString shown = GetDisplayText();
        // The offset advances so that 8 characters stay: with 30 shown, it grows by 22. This comes
        // before the base draws, so the frame already shows the shortened text.
        ScrollBy(static_cast<std::int32_t>(shown.Length()) - kScrollKeep);
    }
    KQTextComponent::UpdateRenderNode();
    // The -1 that SetEditing(false) stores also fails the position test when the field lies at 0
    // or further right.
    if (!mEditing || !mCursorBlink || mCursorX < mAbsoluteX || !mFont) return;
    const KQClockMgr* clock = KQClockMgr::Get();
    if (!CursorShownAt(clock ? clock->GetCurrentTime() : 0.0f)) return;
    KQFontMgr* fonts = KQFontMgr::Get();
    if (!fonts) return;
    const std::int32_t viewportWidth = GetUIViewportWidth();
    const std::int32_t viewportHeight = GetUIViewportHeight();
    const KQColor& color = HasStateBits(kState_Highlighted) ? mHighlightColor : mTextColor;
    const std::int32_t clip = mAbsoluteX + mWidth - mDrawX;
    fonts->DrawText(kCursor, mCursorX, mDrawY, color, *mFont, &viewportWidth, &viewportHeight, clip > 0 ? clip : 1,
                    HasStateBits(kState_FixedPitch));
}

bool KQEditTextComponent::Load(std::istream& in) {
    if (!KQTextComponent::Load(in)) return false;
    KQUIRecordReader fields(in);
    ListEditFields(fields);
    return fields.Ok();
}

void KQEditTextComponent::Save(std::ostream& out) const {
    KQTextComponent::Save(out);
    KQUIRecordWriter fields(out);
    // One non-const field list serves both reader and writer, which keeps their order the same;
    // hence the const_cast.
    const_cast<KQEditTextComponent*>(this)->ListEditFields(fields);
}
