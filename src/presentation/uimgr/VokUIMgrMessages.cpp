// The UI manager's messages: the display-game and mouse-look switches, the debug data lines,
// console lines sent to this console, the redraw during loading, the avatar's sticks, and
// the text chat with its buffer of the last twenty lines.
#include <cstdio>
#include <cstring>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/system/IKQSystemDirectory.h"
#include "netgame/VokNetworkMgr.h"
#include "hud/IVokDisplayMgr.h"
#include "presentation/uimgr/VokUIMgr.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/VokAvatarSticks.h"

namespace {

using Handler = KQGameMessageHandler<VokUIMgr>;

// The stick messages have a list of their own because they share one handler; the registering and
// the unregistering both loop over it, so a stick added here is covered by both.
constexpr std::uint16_t kStickIDs[] = {kMsgID_AvatarTurn, kMsgID_AvatarLook, kMsgID_AvatarMove, kMsgID_AvatarStep};
// Used only for unregistering. It must name every message that RegisterMessageHandlers registers
// outside the stick loop: an ID left out would stay registered for this manager after
// UnregisterMessageHandlers.
constexpr std::uint16_t kOtherIDs[] = {kMsgID_GameStateRequest, kMsgID_GameStateChanged, kMsgID_Reset,
                                       kMsgID_LocalTextChat,    kMsgID_RemoteTextChat,   kMsgID_DisplayGame,
                                       kMsgID_MouseLook,        kMsgID_SetDebugData,     kMsgID_ConsoleCommand,
                                       kMsgID_UpdateRenderer,   kMsgID_ToggleDebugDisplays, kMsgID_UIXInput};

// Highest chat kind accepted from a message. Kinds index mChatColors, which has four entries, so
// raising this limit needs a larger colour array too.
constexpr std::uint8_t kMaxChatKind = 3;

// The clock's current time, or 0 while there is no clock, so the chat can be reset before the
// clock exists.
float Now() { return KQClockMgr::Get() ? KQClockMgr::Get()->GetCurrentTime() : 0.0f; }

}  // namespace

// Binds each message to its method and sets the flag that lets UnregisterMessageHandlers do its
// work. A message added here also needs an entry in kOtherIDs or kStickIDs.
std::int32_t VokUIMgr::RegisterMessageHandlers() {
    Handler::Register(this, kMsgID_GameStateRequest, &VokUIMgr::OnIgnored);
    Handler::Register(this, kMsgID_GameStateChanged, &VokUIMgr::OnIgnored);
    Handler::Register(this, kMsgID_Reset, &VokUIMgr::OnReset);
    // Chat comes from every console; the sender byte is checked against the connection.
    Handler::Register(this, kMsgID_LocalTextChat, &VokUIMgr::HandleTextChat, KQSenderRights::Anyone());
    Handler::Register(this, kMsgID_RemoteTextChat, &VokUIMgr::HandleTextChat, KQSenderRights::Anyone());
    // The display and mouse-look switches are registered with the host's rights, as they change
    // what this console shows and how it takes input.
    const KQSenderRights host = KQSenderRights::Host();
    Handler::Register(this, kMsgID_DisplayGame, &VokUIMgr::OnDisplayGame, host);
    Handler::Register(this, kMsgID_MouseLook, &VokUIMgr::OnMouseLook, host);
    // Debug data and console lines are this console's own: a console line from another
    // would run "Quit", "timeFactor" or "noclip" here.
    Handler::Register(this, kMsgID_SetDebugData, &VokUIMgr::OnSetDebugData, KQSenderRights::LocalOnly());
    Handler::Register(this, kMsgID_ConsoleCommand, &VokUIMgr::OnConsoleCommand, KQSenderRights::LocalOnly());
    Handler::Register(this, kMsgID_UpdateRenderer, &VokUIMgr::OnUpdateRenderer);
    Handler::Register(this, kMsgID_ToggleDebugDisplays, &VokUIMgr::OnIgnored);
    Handler::Register(this, kMsgID_UIXInput, &VokUIMgr::OnUIXInput, KQSenderRights::LocalOnly());
    for (std::uint16_t id : kStickIDs) Handler::Register(this, id, &VokUIMgr::OnAvatarStick);
    mHandlersRegistered = true;
    return 0;
}

// Undoes the registration once: the flag is cleared first, so a second call, or a call without a
// registration before it, does nothing. With no message manager only the flag changes.
void VokUIMgr::UnregisterMessageHandlers() {
    if (!mHandlersRegistered) return;
    mHandlersRegistered = false;
    if (IKQGameMessageMgr* messages = IKQGameMessageMgr::Get()) {
        for (std::uint16_t id : kOtherIDs) messages->UnregisterProcessor(id, this);
        for (std::uint16_t id : kStickIDs) messages->UnregisterProcessor(id, this);
    }
}

void VokUIMgr::OnReset(KQGameMessage*) { ResetChat(); }

void VokUIMgr::OnDisplayGame(KQGameMessage* msg) {
    // A message without a bool payload leaves the switch as it was.
    if (KQHasPayloads(msg, {kClassID_KQBool}, "VokUIMgr::OnDisplayGame")) mDisplayGame = msg->GetPayloadBool(0);
}

void VokUIMgr::OnMouseLook(KQGameMessage* msg) {
    if (msg && msg->GetPayloadChecked(0, kClassID_KQBool)) mMouseLook = msg->GetPayloadBool(0);
}

void VokUIMgr::OnAvatarStick(KQGameMessage* msg) {
    // The sticks are dropped here, not unregistered, so a later mouse-look message takes effect on
    // the next stick message.
    if (mMouseLook) VokSendAvatarStick(msg);
}

// Draws one "name: value" line through the display, and only while the game counters option is on,
// the one that ShowGameCounters flips. The option is tested before the payloads, so with the
// counters off the message is not even examined.
void VokUIMgr::OnSetDebugData(KQGameMessage* msg) {
    VokStateMgr* state = VokStateMgr::Get();
    if (!state || !state->GetPlatformOptions().mShowGameCounters) return;
    // Payload 0 must be an int but its value is not used here; the name and the value are payloads
    // 1 and 2.
    if (!KQHasPayloads(msg, {kClassID_KQInt, kClassID_KQStr, kClassID_KQStr}, "VokUIMgr::OnSetDebugData")) return;
    const char* name = msg->GetPayloadString(1);
    const char* value = msg->GetPayloadString(2);
    char line[kDebugDataSize];
    // Null strings become empty ones. snprintf cuts the line to fit the buffer: at most 127
    // characters and the terminator.
    std::snprintf(line, sizeof line, "%s: %s", name ? name : "", value ? value : "");
    if (IVokDisplayMgr* display = Display()) display->DrawDebugLine(line);
}

void VokUIMgr::OnConsoleCommand(KQGameMessage* msg) {
    if (!KQHasPayloads(msg, {kClassID_KQUIStr}, "VokUIMgr::OnConsoleCommand")) return;
    KQString line;
    line.Set(msg->GetPayloadUIStr(0));
    if (line.IsEmpty()) return;
    KQConsole* console = KQConsole::GetInstancePointer();
    if (!KQVERIFY(console != nullptr)) return;
    // The line is passed as an argument to "%s", not as the format itself, so a percent sign typed
    // in a command stays plain text.
    console->Execute(true, "%s", line.CStr());
}

// Runs a whole Update from within message handling, so a frame can be drawn while the normal loop
// is not reaching this manager, as during loading.
void VokUIMgr::OnUpdateRenderer(KQGameMessage*) { Update(); }

// --- The text chat

void VokUIMgr::HandleTextChat(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokUIMgr::HandleTextChat";
    if (!KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQChar, kClassID_KQUIStr, kClassID_KQChar}, kWho)) return;
    const KQPlayerID sender = KQPlayerID(msg->GetPayloadUChar(0));
    // The payload is a signed char; the cast turns a negative kind into a large one, -1 into 255,
    // so the single upper limit below refuses negative kinds too.
    std::uint8_t kind = static_cast<std::uint8_t>(msg->GetPayloadChar(3));
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    // A line from another console names that console's own player, and a kind of chat; the
    // host's lines may name any player (its annunciator speaks for a platoon's leader).
    const bool fromHost = msg->GetSender() == systems->GetMasterSystemID(kSystemChannel_Sim);
    // The kind is checked for every sender, this console and the host included, because it indexes
    // the colours. The name check is waived for those two; for example, a line from system 3
    // naming a player of system 5 is dropped unless system 3 is the host.
    if (kind > kMaxChatKind || (msg->GetSender() != systems->GetLocalSystemID() && !fromHost &&
                                static_cast<KQSystemIDValue>(sender.mSystemID) != msg->GetSender())) {
        KQChannelLine(0, kWho, " - dropped a chat line naming system ", static_cast<int>(sender.mSystemID),
                      " from system ", static_cast<int>(msg->GetSender()));
        return;
    }
    // Moves every line one place older, working from the end so that each is copied before it is
    // overwritten: 18 goes to 19, then 17 to 18, down to 0 to 1. The line that was at 19 is lost.
    for (std::uint32_t i = kTextChatBufferSize - 1; i > 0; --i) mTextChatBuffer[i] = mTextChatBuffer[i - 1];
    ChatEntry& entry = mTextChatBuffer[0];
    // Slot 0 still holds the previous newest line, now also at 1, so it is put back to defaults
    // before being filled.
    entry = ChatEntry();
    entry.mSender = sender.GetByte();
    entry.mSecond = static_cast<std::uint8_t>(msg->GetPayloadChar(1));
    entry.mText.Set(msg->GetPayloadUIStr(2));
    // Set even for an empty text, so such a line still counts as in use.
    entry.mHasText = true;
    entry.mKind = kind;
    const VokNetworkMgr* network = VokNetworkMgr::Get();
    KQString name;
    if (network) name = network->GetPlayerName(sender);
    // The name is stored as it is on arrival, so a later change of the player's name does not
    // alter old lines. It is empty when there is no network manager.
    entry.mSenderName.Set(name.CStr());
    mLastChatTime = Now();

    KQUnicodeString line;
    // Kind 0 is shown as bare text; the others get the sender's name in front, as in "Name:
    // hello".
    if (kind != 0) {
        line.Set(name.CStr());
        line += KQUnicodeString(u": ");
        // A kind 1 line from a player on the chat channel's master system is drawn in colour 3.
        // Only the local kind changes: the buffered entry was filled earlier and keeps kind 1.
        if (kind == 1 && static_cast<KQSystemIDValue>(sender.mSystemID) == systems->GetMasterSystemID(kSystemChannel_Chat)) kind = 3;
    }
    line += entry.mText;
    if (IVokDisplayMgr* display = Display()) display->AddChatMessage(line, mChatColors[kind]);
}

std::uint32_t VokUIMgr::CountChatEntries() const {
    std::uint32_t count = 0;
    for (const ChatEntry& entry : mTextChatBuffer) count += entry.InUse() ? 1u : 0u;
    return count;
}

// The outputs are written only on success; on false they keep the caller's values. Index 0 is the
// newest line, and a given line's index grows by one with each new arrival.
bool VokUIMgr::GetChatEntry(std::int32_t index, KQUnicodeString& name, KQUnicodeString& text, std::uint8_t& second,
                            std::uint8_t& kind) const {
    if (index < 0 || index >= static_cast<std::int32_t>(kTextChatBufferSize)) return false;
    const ChatEntry& entry = mTextChatBuffer[index];
    if (!entry.InUse()) return false;
    name = entry.mSenderName;
    text = entry.mText;
    second = entry.mSecond;
    kind = entry.mKind;
    return true;
}

// Empties all twenty slots by restoring the defaults, whose sender of 255 marks a slot as unused,
// and restarts the last-chat time at the present moment.
void VokUIMgr::ResetChat() {
    for (ChatEntry& entry : mTextChatBuffer) entry = ChatEntry();
    mLastChatTime = Now();
}
