/*
 * Gives the screens free functions for opening shared dialogs, looking up strings and driving the
 * root's button legend and text-input target. They keep no state: the root and the managers are
 * fetched when a function is called, and a missing one makes the call do nothing or return an
 * empty text. OpenDialog and ReleaseDialog both reach their box by name through FindDialog, and
 * RefuseSavedGameLoad builds on OpenDialog.
 */
#include "screens/VokScreenDialogs.h"

#include <cstring>

#include "core/debug/KQDebugger.h"
#include "core/savegame/KQXSavedGame.h"
#include "data/mission/MissionFile.h"
#include "frame/messages/KQGameMessage.h"
#include "presentation/root/VokRootContainer.h"
#include "presentation/shell/VokDialog.h"
#include "presentation/shell/VokSceneContainer.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/KQStrMgr.h"
#include "ui/widgets/TextInputCircle.h"

namespace screens {

void UnregisterHandler(const void* screen, std::uint16_t id) {
    if (IKQGameMessageMgr* mgr = IKQGameMessageMgr::Get()) mgr->UnregisterProcessor(id, screen);
}

KQUnicodeString Text(std::uint32_t id) {
    const KQStrMgr* strings = KQStrMgr::Instance();
    return strings ? strings->GetString(id) : KQUnicodeString();
}

KQUnicodeString Text(std::uint32_t id, const char16_t* a0, const char16_t* a1) {
    const KQStrMgr* strings = KQStrMgr::Instance();
    return strings ? strings->GetString(id, a0, a1) : KQUnicodeString();
}

KQUnicodeString Bracketed(const KQUnicodeString& text, const KQUnicodeString& inside) {
    KQUnicodeString out = text;
    out += Text(kBracketOpen);
    out += inside;
    out += Text(kBracketClose);
    return out;
}

KQUnicodeString MissionUIName(const MissionFile* mission) {
    KQUnicodeString name;
    if (!mission) return name;
    // The -1 is tested before the cast, which would turn it into the id 0xFFFFFFFF.
    if (mission->GetNameId() == -1) name.Set(mission->GetName().CStr());
    else name = Text(static_cast<std::uint32_t>(mission->GetNameId()));
    return name;
}

VokDialog* FindDialog(const KQContainer& screen, const char* name) {
    // The search starts at the screen's parent, so the screen must sit beside the dialogs; without
    // a container as parent the result is null.
    const auto* root = dynamic_cast<const KQContainer*>(screen.GetParent());
    auto* dialog = root ? dynamic_cast<VokDialog*>(root->FindChild(name)) : nullptr;
    if (!dialog) KQChannelLine(0, "Screens: no dialog ", name);
    return dialog;
}

VokDialog* OpenDialog(KQContainer& screen, const char* name, const KQUnicodeString& line1, DialogButton button,
                      std::uint32_t leftLabel, std::uint32_t rightLabel) {
    VokDialog* dialog = FindDialog(screen, name);
    if (!dialog) return nullptr;
    dialog->SetText(line1, KQUnicodeString(), KQUnicodeString());
    // One label alone is ignored; the box then keeps the labels it has.
    if (leftLabel && rightLabel) dialog->SetButtonLabels(leftLabel, rightLabel);
    switch (button) {
        case DialogButton::Yes: dialog->SelectYesButton(); break;
        case DialogButton::No: dialog->SelectNoButton(); break;
        case DialogButton::Ok: dialog->SelectOkButton(); break;
        case DialogButton::Cancel: dialog->SelectCancelButton(); break;
        case DialogButton::Left:
            // The left button is focused by its child name; if the box has no such child, its
            // focus stays as it was.
            if (KQComponent* left = dialog->FindChild("DLG_BTN_LEFT")) dialog->SetCurrentComponentAll(left);
            break;
        case DialogButton::None: break;
    }
    // Opened last, so the box comes up with its texts, labels and focus already set.
    screen.OpenScreen(name, true);
    return dialog;
}

VokDialog* OpenDialog(KQContainer& screen, const char* name, std::uint32_t textID, DialogButton button,
                      std::uint32_t leftLabel, std::uint32_t rightLabel) {
    return OpenDialog(screen, name, Text(textID), button, leftLabel, rightLabel);
}

void ReleaseDialog(const VokSceneContainer& screen, const char* name) {
    VokDialog* dialog = FindDialog(screen, name);
    if (!dialog) return;
    // Keep-open is cleared first, so that the box is no longer marked to stay when the close is
    // asked for.
    dialog->SetKeepOpen(false);
    dialog->CloseSelf();
}

// Y comes before X, and as all five are bool a swapped pair would compile unnoticed.
void ShowLegend(bool a, bool b, bool y, bool x, bool start) {
    VokRootContainer* root = VokRootContainer::Get();
    if (!root) return;
    root->ShowButtonLegend(true);
    root->SetLegendButtons(a, b, y, x, start);
}

void HideLegend() {
    if (VokRootContainer* root = VokRootContainer::Get()) root->ShowButtonLegend(false);
}

// Focus and text-input target are set together, but ClearTextInput undoes only the target. A null
// entry changes neither, so it cannot serve to clear them.
void FocusTextEntry(VokSceneContainer& screen, TextInputCircle* entry) {
    if (!entry) return;
    screen.SetCurrentComponentAll(entry);
    if (VokRootContainer* root = VokRootContainer::Get()) root->SetTextInputCircle(entry);
}

void ClearTextInput() {
    if (VokRootContainer* root = VokRootContainer::Get()) root->SetTextInputCircle(nullptr);
}

KQString SelectedName(KQGameMessage* msg) {
    const auto* selected =
        msg && msg->GetPayloadCount() > 0 ? dynamic_cast<const KQComponent*>(msg->GetPayload(0)) : nullptr;
    return selected ? selected->GetName() : KQString();
}

bool StartsWith(const KQString& text, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    // The length test turns away shorter texts: "BTN" has 3 characters against the 4 of "BTN_". An
    // empty prefix matches any text.
    return text.Length() >= n && std::strncmp(text.CStr(), prefix, n) == 0;
}

void RefuseSavedGameLoad(VokSceneContainer& screen, std::int32_t error, const KQUnicodeString& caption) {
    constexpr std::uint32_t kDeviceGoneText = 0xE003A0, kDeviceGoneArgument = 0xE003A1;
    constexpr std::uint32_t kLoadFailedText = 0xE00377, kLoadFailedArgument = 0xE0039E;
    if (error == kSavedGame_DeviceRemoved) {
        const KQUnicodeString argument = Text(kDeviceGoneArgument);
        // The store's caption fills %0 and the fixed argument text %1; the other branch has a
        // single argument and leaves the caption out.
        OpenDialog(screen, "DIALOG_INFO", Text(kDeviceGoneText, caption.CStr(), argument.CStr()), DialogButton::Ok);
    } else {
        const KQUnicodeString argument = Text(kLoadFailedArgument);
        OpenDialog(screen, "DIALOG_INFO", Text(kLoadFailedText, argument.CStr()), DialogButton::Ok);
    }
    // Runs for both errors, and also when no dialog was found, since the result of OpenDialog is
    // not looked at.
    if (VokStateMgr* state = VokStateMgr::Get()) state->FreePreloadedSaveGameData();
}

void SetRowColor(KQComponent* row, std::int32_t colorID) {
    if (!row) return;
    // Both are written together so that the stored entry and the drawn colour cannot drift apart.
    row->SetIndexedValue(0, static_cast<std::uint32_t>(colorID));
    row->SetColorID(colorID);
}

}  // namespace screens
