// VokScreenDialogs: the steps every front-end screen shares: the shared dialog boxes of the
// root looked up, given their texts and default button and opened with the screen as owner,
// the dialog mode a screen keeps for the question it asked, the handler registration values,
// the list-row colours and the string look-up.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"

class KQComponent;
class KQContainer;
class MissionFile;
class TextInputCircle;
class VokDialog;
class VokSceneContainer;

namespace screens {

// The registration values: handlers kept for the screen's life, and while it is shown.
inline constexpr std::int32_t kHandlersForLife = 0;
inline constexpr std::int32_t kHandlersWhileShown = -100;

// The list rows of the multiplayer and online screens: even and odd backgrounds, the
// highlighted row's background and text, a normal row's text.
inline constexpr std::int32_t kRowColorEven = 14;
inline constexpr std::int32_t kRowColorOdd = 17;
inline constexpr std::int32_t kRowColorHighlight = 108;
inline constexpr std::int32_t kRowTextHighlight = 4;
inline constexpr std::int32_t kRowTextNormal = 107;
inline std::int32_t RowBackground(std::uint32_t row) { return row % 2 ? kRowColorOdd : kRowColorEven; }
// Gives a row's background component a colour: the colour id its quad draws with, and value
// entry 0, where the screens' rows keep it.
void SetRowColor(KQComponent* row, std::int32_t colorID);

// The least time a search box stays up, in clock ticks.
inline constexpr std::uint32_t kSearchDialogMinMs = 3000;

// Registers the screen's member for one id with an owned handler; a second registration of
// the same screen and id replaces the first.
// Without rights the handler takes only this console's own messages.
template <typename Screen>
void RegisterHandler(Screen* screen, std::uint16_t id, void (Screen::*method)(KQGameMessage*), std::int32_t value,
                     KQSenderRights rights = KQSenderRights::LocalOnly()) {
    if (IKQGameMessageMgr::Get()) KQGameMessageHandler<Screen>::Register(screen, id, method, rights, value);
}
void UnregisterHandler(const void* screen, std::uint16_t id);

// The text of a string id (empty without the string tables).
KQUnicodeString Text(std::uint32_t id);
// The text of a string id with its arguments %0 and %1 filled in.
KQUnicodeString Text(std::uint32_t id, const char16_t* a0, const char16_t* a1 = nullptr);
// The opening and closing texts of a bracketed part, " (" and ")".
inline constexpr std::uint32_t kBracketOpen = 0xE00052;
inline constexpr std::uint32_t kBracketClose = 0xE00054;
// A text followed by a second in brackets: the first, the opening text, the second and the
// closing text ("Wolves (WLF)").
KQUnicodeString Bracketed(const KQUnicodeString& text, const KQUnicodeString& inside);

// A mission's display name: its name id's text, or its own name text when it has no id
// (-1); empty without a mission.
KQUnicodeString MissionUIName(const MissionFile* mission);

enum class DialogButton { None, Yes, No, Ok, Cancel, Left };

// A shared dialog among the root's children (the screen's or pop-up menu's siblings), null
// (with a line) when there is none.
VokDialog* FindDialog(const KQContainer& screen, const char* name);
// Looks the dialog up, sets its three lines, optionally its two button labels (both ids
// non-zero), focuses the button and opens it with the screen as owner. Null when the root
// has no such dialog.
VokDialog* OpenDialog(KQContainer& screen, const char* name, const KQUnicodeString& line1,
                      DialogButton button, std::uint32_t leftLabel = 0, std::uint32_t rightLabel = 0);
VokDialog* OpenDialog(KQContainer& screen, const char* name, std::uint32_t textID, DialogButton button,
                      std::uint32_t leftLabel = 0, std::uint32_t rightLabel = 0);
// A progress box ("DIALOG_CONNECT", "DIALOG_SEARCH") let go: keep-open cleared, closed.
void ReleaseDialog(const VokSceneContainer& screen, const char* name);
// A saved game that cannot be continued: the device-gone box (naming the store by its
// caption) for a removed device, else the load-failed box; the store's preloaded copy is freed.
void RefuseSavedGameLoad(VokSceneContainer& screen, std::int32_t error, const KQUnicodeString& caption);

// The question a screen's open dialog asks; 0 is none.
class DialogMode {
public:
    void Set(std::int32_t mode) { mMode = mode; }
    void Clear() { mMode = 0; }
    std::int32_t Get() const { return mMode; }
    bool Is(std::int32_t mode) const { return mMode == mode; }

private:
    std::int32_t mMode = 0;
};

// The legend of a shown screen: the root's legend on, with the five buttons' flags (A, B,
// Y, X, START); HideLegend turns it off as the screen hides.
void ShowLegend(bool a, bool b, bool y, bool x, bool start);
void HideLegend();

// The text entry focused on the screen and made the root's text-input target; the target
// cleared (no entry takes the sticks).
void FocusTextEntry(VokSceneContainer& screen, TextInputCircle* entry);
void ClearTextInput();

// A request to the host's managers: sent to system set 1 (the host, system 0), from this
// console's controller, with the payloads fill(msg) adds. On the host it is delivered here.
inline constexpr KQSystemIDSet kHostSystems = 1;
template <typename Fill>
void SendToHost(std::uint16_t id, std::uint8_t controller, Fill&& fill) {
    KQSendMessage(id, KQMessageRoute::Send(), [&](KQGameMessage* out) {
        out->SetSenderPlayerNdx(controller);
        fill(out);
        out->SetDestinationByMask(kHostSystems);
    });
}

// The name of the selected component of a kMsgID_ComponentSelected, empty for none.
KQString SelectedName(KQGameMessage* msg);
bool StartsWith(const KQString& text, const char* prefix);

}  // namespace screens
