// KQEditTextComponent: a one-line text field the user types into: a blinking "_" cursor
// while editing, an optional password form (every character shown as "*"), an optional
// filter of the characters file names may not hold, a sideways scroll when the text grows
// wider than the field, and Enter reported to its parent.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "ui/text/KQTextComponent.h"

class KQEditTextComponent : public KQTextComponent {
public:
    static constexpr std::uint8_t kUIClassID = 7;
    static constexpr char16_t kBackspace = 8;
    static constexpr char16_t kEnter = 13;
    // Backspace scrolls back by this many characters; a full field keeps the last of them.
    static constexpr std::int32_t kScrollKeep = 8;
    static constexpr std::int32_t kScrollStep = 3;
    static constexpr std::int32_t kMaxScrollOffset = 65534;

    KQEditTextComponent() = default;
    ~KQEditTextComponent() override = default;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    // The text component's SetText; the scroll goes back to the start and the cursor to the
    // end.
    void SetText(const KQUnicodeString& text) override;
    void SetEditing(bool active) override;
    // The fit scroll, the text (its display form), then the cursor in the first half of
    // every second of the clock.
    void UpdateRenderNode() override;
    // A press makes the field its parent's key target (197, sub-type 4); typed keys (200)
    // go to HandleKey.
    void ProcessMessage(KQGameMessage* msg) override;
    // The text component's record, then scroll when full, password, file-name characters.
    bool Load(std::istream& in) override;
    void Save(std::ostream& out) const override;
    template <typename Fields>
    void ListEditFields(Fields& fields) {
        fields.Bool("scrollWhenFull", mScrollWhenFull);
        fields.Bool("password", mPassword);
        fields.Bool("fileNameOnly", mFileNameOnly);
    }
    // Draws the display text in place of the one given.
    std::int32_t DrawText(const KQUnicodeString& text) override;
    // Placement measures the display text.
    void ComputeTextPosition(std::uint16_t start, std::uint16_t length) override;

    // One typed character: backspace, enter (197 sub-type 5 to the parent), or a character
    // that is printable (32-126) or one of the Spanish letters and marks; the file-name
    // filter, the fit and the maximum length may refuse it. The flag is not read.
    void HandleKey(std::uint32_t ch, std::uint32_t flag = 0);
    // The scroll offset moves by delta, not below 0 nor past 65,534.
    void ScrollBy(std::int32_t delta);

    // What is shown: the password's "*"s, the text from the scroll offset, or the text.
    KQUnicodeString GetDisplayText() const;
    static bool IsAccepted(std::uint32_t ch, bool fileNameOnly);

    std::int32_t GetCursorIndex() const { return mCursorIndex; }
    std::int32_t GetCursorX() const { return mCursorX; }
    std::int32_t GetMaxLength() const { return mMaxLength; }
    void SetMaxLength(std::int32_t length) { mMaxLength = length; }
    std::int32_t GetScrollOffset() const { return mScrollOffset; }
    bool IsEditing() const { return mEditing; }
    bool IsCursorBlinkOn() const { return mCursorBlink; }
    void SetCursorBlink(bool on) { mCursorBlink = on; }
    bool IsScrollWhenFull() const { return mScrollWhenFull; }
    void SetScrollWhenFull(bool on) { mScrollWhenFull = on; }
    bool IsPassword() const { return mPassword; }
    void SetPassword(bool on) { mPassword = on; }
    bool IsFileNameOnly() const { return mFileNameOnly; }
    void SetFileNameOnly(bool on) { mFileNameOnly = on; }
    // Whether the cursor mark shows at that clock time (seconds).
    static bool CursorShownAt(float seconds);

private:
    void ComputeCursorX();
    // The space the text may take: the width less the margin, the cursor and gaps.
    std::int32_t Available(std::int32_t gaps) const;
    std::int32_t DisplayWidth() const;
    void SendToParent(std::int32_t subType);

    std::int32_t mCursorIndex = -1;
    std::int32_t mCursorX = -1;
    std::int32_t mMaxLength = -1;
    std::int32_t mScrollOffset = 0;
    bool mEditing = false;
    bool mCursorBlink = true;
    bool mScrollWhenFull = false;
    bool mPassword = false;
    bool mFileNameOnly = false;
    // The controller of the last press or key: what the field tells its parent carries it.
    std::uint8_t mSender = 0;
};
