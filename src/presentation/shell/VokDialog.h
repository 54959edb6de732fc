// VokDialog: the modal dialog box of the interface (every root child named "DIALOG..."): it
// draws its framed box, pops up with a sound, hands the chosen button to its owner and
// closes, can close itself on the game clock and animates its searching icon.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "ui/component/KQContainer.h"

class VokDialog : public KQContainer {
public:
    static constexpr std::uint8_t kUIClassID = 17;
    static constexpr std::uint16_t kQuads = 5;
    static constexpr std::int16_t kEdge = 4;
    static constexpr std::uint32_t kPopUpSound = 7;
    static constexpr std::uint32_t kPieStepMs = 500;

    VokDialog();
    ~VokDialog() override = default;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void OnFocusChanged(bool focused, std::uint32_t controller) override;
    void Finish() override;
    void UpdateRenderNode() override;
    void UpdateGeometry() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void Show(bool visible) override;
    // The container's record; every dialog starts hidden.
    bool Load(std::istream& in) override;

    void SetText(const KQUnicodeString& a, const KQUnicodeString& b, const KQUnicodeString& c);
    void SetText4(const KQUnicodeString& a, const KQUnicodeString& b, const KQUnicodeString& c, const KQUnicodeString& d);
    // The two-button boxes' captions; the right button takes the focus.
    void SetButtonLabels(std::uint32_t left, std::uint32_t right);
    bool SelectYesButton() { return Select("YES"); }
    bool SelectNoButton() { return Select("NO"); }
    bool SelectOkButton() { return Select("OK"); }
    bool SelectCancelButton() { return Select("CANCEL"); }
    // Closes itself once the game clock passes now + milliseconds.
    void SetAutoClose(std::uint32_t milliseconds);
    std::uint32_t GetAutoCloseTime() const { return mAutoCloseTime; }
    void SetKeepOpen(bool on) { mKeepOpen = on; }
    bool IsKeptOpen() const { return mKeepOpen; }
    void SetBackToOwner(bool on) { mBackToOwner = on; }
    void CloseUnlessKeptOpen() {
        if (!mKeepOpen) CloseSelf();
    }
    void SetEditFileNameOnly(bool on);
    void PressEdit() { ClickComponent("EDIT"); }
    void ClearEdit();
    void SetEditMaxLength(std::int32_t length);
    // The code-entry dialogs: CODE0..3, BOX1..4, IMG0..3.
    void ResetCodeEntry();
    void AdvanceCodeEntry();
    void ShowCodeImage(std::int32_t n, std::uint32_t value);
    bool IsCodeEntry() const { return mCodeEntry; }
    bool IsKickList() const { return mKickList; }
    std::int32_t GetPieStep() const { return mPieStep; }

private:
    bool Select(const char* name);
    void UpdateSearchPie();
    void Pair(const char* a, const char* b);

    std::uint32_t mAutoCloseTime = 0;
    bool mKeepOpen = false;
    bool mCodeEntry = false;
    bool mKickList = false;
    bool mBackToOwner = false;
    bool mPulse = false;
    KQComponent* mSearchPie = nullptr;
    std::int32_t mPieStep = 0;
    std::uint32_t mLastStepTime = 0;
};
