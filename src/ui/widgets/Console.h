// Console: the on-screen view of the engine console, the screen "CONSOLE": nine rows of the
// console's output above an edit field. It reads the debug keyboard every frame, sends a
// typed line to the engine console (kMsgID_ConsoleCommand), recalls earlier lines and asks
// the root to show or hide it (kMsgID_ToggleConsoleDisplay).
#pragma once

#include <cstdint>

#include "core/containers/KQArray16.h"
#include "core/text/KQString.h"
#include "ui/IKQConsoleScreen.h"
#include "ui/component/KQContainer.h"

class KQEditTextComponent;
class KQTextComponent;

class Console : public KQContainer, public IKQConsoleScreen {
public:
    static constexpr std::uint8_t kUIClassID = 31;
    static constexpr std::uint32_t kRows = 9;
    static constexpr std::int32_t kPage = 9;
    // A submit with more commands than this in the history empties it first.
    static constexpr std::uint16_t kMaxHistory = 25;

    // The debug keyboard's codes the screen reads.
    enum Key : std::int32_t {
        kKey_Tab = 9,
        kKey_LineFeed = 10,
        kKey_Return = 13,
        kKey_Escape = 27,
        kKey_PageUp = 33,
        kKey_PageDown = 34,
        kKey_Up = 38,
        kKey_Down = 40,
        kKey_Grave = 96,
        kKey_Tilde = 126,
    };

    Console() = default;
    ~Console() override = default;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    // The container's Finish, then EDIT and the nine rows from LINE0 are bound.
    void Finish() override;
    // Shown, it takes the screen's width.
    void Show(bool visible) override;
    void ProcessMessage(KQGameMessage* msg) override;
    // The next typed key of the debug keyboard, if any.
    void HandleKeyboard() override;
    // One key: while hidden only the grave accent and the tilde count, which open it.
    void HandleKeyCode(std::int32_t code);
    // The rows from the engine console's output history, newest at the bottom.
    void RefreshLines();
    // The recalled command into the edit field (0: an empty line).
    void ShowRecalled();

    KQEditTextComponent* GetEdit() const { return mEdit; }
    KQTextComponent* GetRow(std::uint32_t row) const { return row < kRows ? mRows[row] : nullptr; }
    std::int32_t GetScroll() const { return mScroll; }
    std::int32_t GetRecallIndex() const { return mRecallIndex; }
    std::uint16_t GetHistoryCount() const { return mHistory.Size(); }
    const KQUnicodeString& GetHistoryEntry(std::uint16_t index) const { return mHistory[index]; }

private:
    void Submit();
    void Toggle();

    KQEditTextComponent* mEdit = nullptr;
    KQTextComponent* mRows[kRows] = {};
    std::int32_t mScroll = 0;
    std::int32_t mRecallIndex = 0;
    KQArray16<KQUnicodeString> mHistory;
};
