// TextInputCircle: the shell's on-screen keyboard: 26 letters on a circle round a dial. The
// stick points at a letter, A appends it, A with the stick centred accepts the text; two
// keys cycle three letter sets. While focused it is registered with the root, which feeds it
// the stick (IVokTextInputHost).
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "ui/component/KQContainer.h"

class KQTextComponent;

class TextInputCircle : public KQContainer {
public:
    static constexpr std::uint8_t kUIClassID = 27;
    static constexpr std::uint32_t kLetters = 26;
    static constexpr std::int32_t kRadius = 107;
    static constexpr std::int32_t kDeadZone = 24;
    static constexpr std::uint16_t kDefaultMaxLength = 10;
    static constexpr std::int32_t kHighlightColor = 4;
    static constexpr std::int32_t kLetterColor = 107;
    static constexpr std::int32_t kSetKeyA = 23;
    static constexpr std::int32_t kSetKeyB = 24;
    static constexpr std::int32_t kMaxDisplayWidth = 325;
    static constexpr std::uint16_t kMinDisplayTail = 12;
    static constexpr float kDialSeconds = 0.25f;
    // First string ids of the letter sets and of the two key captions.
    static constexpr std::uint32_t kSetStrings[3] = {0xE00000, 0xE0001B, 0xE00035};
    static constexpr std::uint32_t kInfo0String = 0xE00419;
    static constexpr std::uint32_t kInfo1String = 0xE0041C;

    TextInputCircle() { SetQuadCount(4); }
    ~TextInputCircle() override;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    // Registers with the root (or leaves it), then the stick is taken as centred.
    void OnFocusChanged(bool focused, std::uint32_t controller) override;
    // Binds TEXT, ACCEPT, SPCNAME, INFO0, INFO1 and the letters from LETTER0 (as many of
    // the 26 as follow it), lays the letters out on the circle and shows set 0.
    void Finish() override;
    // The four quads of the dial, turned and shrunk while a letter is highlighted.
    void UpdateGeometry() override;
    // A press appends the highlighted letter, or with none reports the circle selected
    // (193); keys 23 and 24 pressed cycle the letter sets.
    void ProcessMessage(KQGameMessage* msg) override;

    void SetText(const KQUnicodeString& text, std::uint16_t prefixLength);
    void SetMaxLength(std::uint16_t length) { mMaxLength = length; }
    std::uint16_t GetMaxLength() const { return mMaxLength; }
    // Removes the last character unless only the prefix is left.
    void DeleteLast();
    // The stick (raw values): the letter it points at is highlighted; centred, none.
    void UpdateSelection(std::int32_t x, std::int32_t y);
    void SetLetterSet(std::uint16_t set);
    void AddSelectedLetter();
    void RefreshText();
    // The text as the view shows it: "..." and as much of its tail as fits 325 pixels.
    KQUnicodeString MakeDisplayText() const;
    // Twelve blanks, shared.
    static const KQUnicodeString& GetBlankText();
    // The letter a stick outside the dead zone points at (0-25); -1 inside it.
    static std::int32_t LetterIndexOf(std::int32_t x, std::int32_t y);

    const KQUnicodeString& GetText() const { return mText; }
    std::uint16_t GetLetterSet() const { return mLetterSet; }
    std::uint16_t GetPrefixLength() const { return mPrefixLength; }
    KQTextComponent* GetHighlighted() const { return mHighlighted; }
    KQTextComponent* GetLetter(std::uint32_t i) const { return i < kLetters ? mLetters[i] : nullptr; }
    std::uint32_t GetBoundLetters() const { return mBoundLetters; }
    // The dial's turn (radians) and scale at the game time (milliseconds).
    float DialProgress(std::uint32_t nowTicks) const;

private:
    void LayoutLetters();

    std::uint16_t mLetterSet = 0;
    std::uint16_t mPrefixLength = 0;
    std::uint16_t mMaxLength = kDefaultMaxLength;
    KQTextComponent* mHighlighted = nullptr;
    KQTextComponent* mTextView = nullptr;
    KQComponent* mAccept = nullptr;
    KQTextComponent* mSpecialName = nullptr;
    KQTextComponent* mInfo0 = nullptr;
    KQTextComponent* mInfo1 = nullptr;
    KQTextComponent* mLetters[kLetters] = {};
    std::uint32_t mBoundLetters = 0;
    KQUnicodeString mText;
    bool mRegistered = false;

    static std::uint32_t sHighlightStart;
};
