/*
 * Turns controller events into game messages, and decides what each button means by swapping sets
 * of bindings in the input layer as the game changes mode. Once a frame Update fetches the queued
 * events, moves the cursors, scales values and hands the rest to SendEventMessage, which builds
 * the payload that the event's flags ask for. Messages in the other direction, such as focus,
 * console, map and game state, arrive in HandleMessage and pick a new set. The two paths can meet
 * inside one frame, when a message sent by Update causes a rebind; the rebind guards then make
 * Update drop the events still queued.
 */
#include "main/input/VokInputMgr.h"

#include <string>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/input/KQInputImplx.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/perf/IKQPerfLabels.h"
#include "frame/system/KQPlayerID.h"
#include "hud/IVokDisplayMgr.h"
#include "state/IVokRulesMgr.h"
#include "state/IVokStateMgr.h"
#include "ui/IVokUIMgr.h"

namespace {

// The condition text of UnsupportedOperation's report.
constexpr bool FALSE = false;

// Built on first use, so the list exists for whoever asks first, the constructor that fills it or
// the code that prints it.
KQArray<KQString>& CheatDescriptions() {
    static KQArray<KQString> descriptions(1);
    return descriptions;
}
// True until FormatCheatDescriptions has run. Until then the list, and so GetCheatDescriptions,
// holds the raw texts of the table below.
bool gCheatsNeedFormatting = true;

void LogIgnored(const char* where, const char* what, std::int64_t value) {
    KQChannelLine(0, where, ": ", what, " out of range, ignored: ", value);
}

// The payload at index when the message has it and it is of the class; a sender's
// mistake then leaves the manager as it was.
bool HasPayload(const KQGameMessage* msg, std::uint32_t index, std::uint16_t classID) {
    // The order matters: the index is compared with the count before GetPayload is called, and the
    // class is compared before a caller uses a typed getter such as GetPayloadBool. A null message
    // counts as having no payload.
    if (!msg || index >= msg->GetPayloadCount()) return false;
    const KQObject* payload = msg->GetPayload(index);
    return payload && payload->GetClassID() == classID;
}

KQInputImplx& Input() { return KQInputImplx::Instance(); }

// Buttons of the four in-game layouts (columns 0-3).
using LayoutTable = std::int32_t[4];
// Step, move, turn and look take one stick axis each, and within a column the four are always
// different. Layout 0 moves on left Y, looks on right Y, turns on left X and steps on right X.
// Layout 2 puts both movement axes on the left stick, and layout 3 mirrors layout 0. Keep the axes
// distinct when changing a column.
constexpr LayoutTable kAvatarStep = {kXbAxisRightX, kXbAxisLeftX, kXbAxisLeftX, kXbAxisRightX};
constexpr LayoutTable kAvatarMove = {kXbAxisLeftY, kXbAxisRightY, kXbAxisLeftY, kXbAxisRightY};
constexpr LayoutTable kViewAction = {kXbButtonX, kXbButtonRightThumb, kXbButtonX, kXbButtonRightThumb};
constexpr LayoutTable kAvatarTurn = {kXbAxisLeftX, kXbAxisRightX, kXbAxisRightX, kXbAxisLeftX};
constexpr LayoutTable kAvatarLook = {kXbAxisRightY, kXbAxisLeftY, kXbAxisRightY, kXbAxisLeftY};
constexpr LayoutTable kZoomIn = {kXbButtonRightThumb, kXbButtonLeftThumb, kXbButtonRightThumb, kXbButtonLeftThumb};
// Columns 0 and 2 keep stance and peeking on the D-pad and the next three tables on Y, B and A.
// Columns 1 and 3 trade the two groups, so a change in one table usually needs its counterpart
// changed too.
constexpr LayoutTable kStanceUp = {kXbButtonDPadUp, kXbButtonY, kXbButtonDPadUp, kXbButtonY};
constexpr LayoutTable kStanceDown = {kXbButtonDPadDown, kXbButtonA, kXbButtonDPadDown, kXbButtonA};
constexpr LayoutTable kPeekLeft = {kXbButtonDPadLeft, kXbButtonX, kXbButtonDPadLeft, kXbButtonX};
constexpr LayoutTable kPeekRight = {kXbButtonDPadRight, kXbButtonB, kXbButtonDPadRight, kXbButtonB};
constexpr LayoutTable kFollowNextPerson = {kXbButtonY, kXbButtonDPadUp, kXbButtonY, kXbButtonDPadUp};
constexpr LayoutTable kSelectNextItem = {kXbButtonB, kXbButtonDPadRight, kXbButtonB, kXbButtonDPadRight};
constexpr LayoutTable kChangeMagazine = {kXbButtonA, kXbButtonDPadDown, kXbButtonA, kXbButtonDPadDown};
// The observer layout's tables of the same names.
constexpr LayoutTable kObserverViewAction = {kXbButtonX, kXbButtonRightThumb, kXbButtonX, kXbButtonRightThumb};
constexpr LayoutTable kObserverZoomIn = {kXbButtonRightThumb, kXbButtonLeftThumb, kXbButtonRightThumb, kXbButtonLeftThumb};
// The game layout gives the right trigger to kMsgID_UseItem in every column; a watcher has no such
// binding, so columns 0 and 2 use the trigger to go to the next team member.
constexpr LayoutTable kObserverFollowNextPerson = {kXbButtonRightTrigger, kXbButtonDPadUp, kXbButtonRightTrigger,
                                                   kXbButtonDPadUp};
constexpr LayoutTable kNextSpawnZone = {kXbButtonA, kXbButtonDPadDown, kXbButtonA, kXbButtonDPadDown};
constexpr LayoutTable kPrevSpawnZone = {kXbButtonB, kXbButtonDPadUp, kXbButtonB, kXbButtonDPadUp};

// One button sequence and the message id it is registered with. The array has five places; a
// four-button row fills the last with -1 and says 4 in length. The description repeats id and
// buttons as text, and nothing compares the two, so a changed row has to be changed in both
// places.
struct CheatSequence {
    std::int32_t msgID;
    std::int32_t length;
    std::int32_t buttons[5];
    const char* description;
};
constexpr std::int32_t A = kXbButtonA, B = kXbButtonB, X = kXbButtonX, Y = kXbButtonY;
// No row is the beginning of another. The five-button rows all start with X X X, and no
// four-button row starts with X, so a short sequence is never completed on the way to a long one.
// A new row should keep this.
constexpr CheatSequence kCheatSequences[] = {
    {kMsgID_ChickenMode, 4, {B, B, A, A, -1}, "kMsgID_ChickenMode kXbButtonB kXbButtonB kXbButtonA kXbButtonA -1"},
    {kMsgID_SlowMotionMode, 4, {B, B, A, B, -1}, "kMsgID_SlowMotionMode kXbButtonB kXbButtonB kXbButtonA kXbButtonB -1"},
    {kMsgID_MegaNogginMode, 4, {B, B, A, X, -1}, "kMsgID_MegaNogginMode kXbButtonB kXbButtonB kXbButtonA kXbButtonX -1"},
    {kMsgID_PaperMode, 4, {B, B, A, Y, -1}, "kMsgID_PaperMode kXbButtonB kXbButtonB kXbButtonA kXbButtonY -1"},
    {kMsgID_HeliumMode, 4, {B, B, B, A, -1}, "kMsgID_HeliumMode kXbButtonB kXbButtonB kXbButtonB kXbButtonA -1"},
    {kMsgID_AutoWin, 4, {A, A, B, A, -1}, "kMsgID_AutoWin kXbButtonA kXbButtonA kXbButtonB kXbButtonA -1"},
    {kMsgID_AutoLose, 4, {A, A, B, B, -1}, "kMsgID_AutoLose kXbButtonA kXbButtonA kXbButtonB kXbButtonB -1"},
    {kMsgID_ToggleSuperman, 4, {A, A, X, A, -1}, "kMsgID_ToggleSuperman kXbButtonA kXbButtonA kXbButtonX kXbButtonA -1"},
    {kMsgID_ToggleTeamSuperman, 4, {A, A, X, B, -1},
     "kMsgID_ToggleTeamSuperman kXbButtonA kXbButtonA kXbButtonX kXbButtonB -1"},
    {kMsgID_ToggleAllSuperman, 4, {A, A, X, Y, -1},
     "kMsgID_ToggleAllSuperman kXbButtonA kXbButtonA kXbButtonX kXbButtonY -1"},
    {kMsgID_ToggleShadow, 4, {A, A, Y, A, -1}, "kMsgID_ToggleShadow kXbButtonA kXbButtonA kXbButtonY kXbButtonA -1"},
    {kMsgID_ToggleTeamShadow, 4, {A, A, Y, B, -1}, "kMsgID_ToggleTeamShadow kXbButtonA kXbButtonA kXbButtonY kXbButtonB -1"},
    {kMsgID_ToggleCameraView, 5, {X, X, X, A, A},
     "kMsgID_ToggleCameraView kXbButtonX kXbButtonX kXbButtonX kXbButtonA kXbButtonA"},
    {kMsgID_ToggleActionInterface, 5, {X, X, X, A, B},
     "kMsgID_ToggleActionInterface kXbButtonX kXbButtonX kXbButtonX kXbButtonA kXbButtonB"},
    {kMsgID_DumpLeakFinder, 5, {X, X, X, A, X},
     "kMsgID_DumpLeakFinder kXbButtonX kXbButtonX kXbButtonX kXbButtonA kXbButtonX"},
    {kMsgID_DoBadTreeCheck, 5, {X, X, X, B, A},
     "kMsgID_DoBadTreeCheck kXbButtonX kXbButtonX kXbButtonX kXbButtonB kXbButtonA"},
    {kMsgID_SwitchTreeLighting, 5, {X, X, X, B, B},
     "kMsgID_SwitchTreeLighting kXbButtonX kXbButtonX kXbButtonX kXbButtonB kXbButtonB"},
    {kMsgID_SwitchGamma, 5, {X, X, X, B, X}, "kMsgID_SwitchGamma kXbButtonX kXbButtonX kXbButtonX kXbButtonB kXbButtonX"},
    {kMsgID_ToggleAllStats, 4, {Y, Y, A, A, -1}, "kMsgID_ToggleAllStats kXbButtonY kXbButtonY kXbButtonA kXbButtonA -1"},
    {kMsgID_ToggleTotalStats, 4, {Y, Y, A, B, -1}, "kMsgID_ToggleTotalStats kXbButtonY kXbButtonY kXbButtonA kXbButtonB -1"},
    {kMsgID_ToggleMemoryStats, 4, {Y, Y, A, X, -1},
     "kMsgID_ToggleMemoryStats kXbButtonY kXbButtonY kXbButtonA kXbButtonX -1"},
    {kMsgID_ClearMilliseconds, 4, {Y, Y, A, Y, -1},
     "kMsgID_ClearMilliseconds kXbButtonY kXbButtonY kXbButtonA kXbButtonY -1"},
    {kMsgID_TurnOffRendering, 5, {X, X, X, Y, Y},
     "kMsgID_TurnOffRendering kXbButtonX kXbButtonX kXbButtonX kXbButtonY kXbButtonY"},
};

// The ids that HandleMessage processes.
constexpr std::uint16_t kHandledIDs[] = {kMsgID_ToggleConsoleDisplay, kMsgID_IgnoreInput,     kMsgID_Focus,
                                         kMsgID_Activate,             kMsgID_ActivateUpdates, kMsgID_GameStateChanged,
                                         kMsgID_CommandMapInputRequest, kMsgID_FollowHuman};
// The ids that RegisterLateMessageHandlers takes. The two lists are matched by hand: an id
// registered there but absent here would keep its handler after UnregisterMessageHandlers.
constexpr std::uint16_t kLateIDs[] = {kMsgID_GamePadInserted, kMsgID_SetLetterBoxMode, kMsgID_ActivateObserverMode};

// The analogue zoom switch, off until the console turns it on.
bool gAnalogZoom = false;
// Tied to the switch by address; IsAnalogZoomOn reads the same bool, so no callback is needed
// here.
KQConsoleVariable gAnalogZoomVariable("analogzoom", &gAnalogZoom, "bool", 0);

// Both bounds are included, which is why callers pass width - 1: on a screen 640 wide, 700 becomes
// 639 and -5 becomes 0.
std::int32_t Clamp(std::int32_t value, std::int32_t low, std::int32_t high) {
    return value < low ? low : (value > high ? high : value);
}

}  // namespace

VokInputMgr* VokInputMgr::Create() {
    return Fill<VokInputMgr>([] { return new VokInputMgr(); });
}

// The sequences and their descriptions are held once for the program: a manager made
// again (after the first was deleted) finds them registered.
VokInputMgr::VokInputMgr() {
    static bool registered = false;
    if (!registered) RegisterCheatSequences();
    registered = true;
    // An avatar view that is already in place is kept; this manager's own view only fills an empty
    // slot.
    if (!IVokAvatarView::Get()) IVokAvatarView::Set(&mAvatarView);
}

// The message bus was given this object's pointer with each handler, so the handlers are taken off
// before anything else is let go.
VokInputMgr::~VokInputMgr() {
    UnregisterMessageHandlers();
    IVokAvatarView::Vacate(&mAvatarView);
    Vacate(this);
}

// Returns the base class's error unchanged, and then the input layer is not started. The display
// and UI managers must already exist, because CentreCursor uses both without a check.
std::int32_t VokInputMgr::Initialize(std::uint32_t window) {
    std::int32_t result = KQManager::Initialize();
    if (result != 0) {
        mInitialized = false;
        return result;
    }
    Input().Initialize(window);
    // The cursors get a position before UpdateCursors runs, since that call may pass the stored
    // positions on to the input layer.
    for (std::uint32_t c = 0; c < kMaxInputControllers; ++c) CentreCursor(c);
    UpdateCursors();
    SendVoiceDefaults(false, false, false);
    return 0;
}

void VokInputMgr::Shutdown() {
    // Makes a repeated call harmless: the base class is shut down once.
    if (IsShutdown()) return;
    KQManager::Shutdown();
}

void VokInputMgr::UnsupportedOperation() { KQASSERT(FALSE); }

bool VokInputMgr::IsAnalogZoomOn() const { return gAnalogZoom; }

// Tells the server about the first active local player. The id joins this system's id with that
// player's index and travels as one byte, followed by the flag. The rules and state managers must
// both be set, as neither is checked.
void VokInputMgr::NotifyVoiceOverSpeakers(bool on) {
    IVokRulesMgr* rules = IVokRulesMgr::Get();
    std::uint8_t primary = IVokStateMgr::Get()->GetFirstActivePlayerNdx();
    KQPlayerID player = KQPlayerID::Make(rules->GetLocalSystemID(), primary);
    KQSendMessage(kMsgID_NotifyServerUsingVoiceOverSpeakers, KQMessageRoute::SendScope2(kSystemChannel_Players),
                  [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned char>(player.GetByte()));
        msg->AddPayload(on);
    });
}

// Adds without looking for duplicates, which is why the constructor guards the call; a second run
// would list each cheat twice.
void VokInputMgr::RegisterCheatSequences() {
    for (const CheatSequence& cheat : kCheatSequences) {
        Input().AddButtonSequence(cheat.msgID, cheat.length, cheat.buttons[0], cheat.buttons[1], cheat.buttons[2],
                                  cheat.buttons[3], cheat.buttons[4]);
        CheatDescriptions().Add(KQString(cheat.description));
    }
}

void VokInputMgr::PrintCheats() {
    // Comes before the console check, so the stored texts are shortened even when there is no
    // console to print on.
    FormatCheatDescriptions();
    KQConsole* console = KQConsole::GetInstancePointer();
    if (!console) return;
    // One print per text, each on its own line.
    console->Print("Cheats:\n");
    for (const KQString& description : CheatDescriptions()) console->Print("%s\n", description.CStr());
}

const KQArray<KQString>& VokInputMgr::GetCheatDescriptions() { return CheatDescriptions(); }

// Works on a copy and returns the result. For the paper mode row, the cut of seven characters
// leaves "PaperMode kXbButtonB ... -1", the trailing -1 goes, the name is split off at the first
// blank, and the loop adds one letter per button: "PaperMode B B A Y".
std::string VokInputMgr::FormatCheatDescription(const std::string& description) {
    // "kMsgID_ChickenMode kXbButtonB kXbButtonA -1" becomes "ChickenMode B A". A text
    // without the message prefix, or with a button piece too short to hold a button, is
    // left as it stands rather than cut past its end.
    constexpr std::size_t kPrefix = 7;   // "kMsgID_"
    constexpr std::size_t kButton = 10;  // " kXbButton"
    if (description.size() < kPrefix) return description;
    std::string text = description.substr(kPrefix);
    while (text.size() >= 3 && text.compare(text.size() - 3, 3, " -1") == 0) text.erase(text.size() - 3);
    const std::size_t blank = text.find(' ');
    // A text with no buttons ends here: "kMsgID_AutoWin -1" gives "AutoWin".
    if (blank == std::string::npos) return text;
    std::string name = text.substr(0, blank);
    std::string buttons = text.substr(blank);
    while (!buttons.empty()) {
        // A piece such as " kXbButton" has ten characters and so nothing at index 10. The whole
        // original text is returned then, not the half-built name.
        if (buttons.size() <= kButton) return description;
        name += ' ';
        // Takes a single character, the one after " kXbButton". That is enough for A, B, X and Y,
        // the buttons the table uses; a longer name such as kXbButtonBlack would also come out as
        // B.
        name += buttons[kButton];
        // The search starts at index 10 to get past the blank that opens the current piece. The
        // blank it finds opens the next piece, so every round begins with the same shape.
        const std::size_t next = buttons.find(' ', kButton);
        buttons = next == std::string::npos ? std::string() : buttons.substr(next);
    }
    return name;
}

void VokInputMgr::FormatCheatDescriptions() {
    if (!gCheatsNeedFormatting) return;
    gCheatsNeedFormatting = false;
    for (KQString& description : CheatDescriptions()) description = FormatCheatDescription(description.CStr()).c_str();
}

// ---------------------------------------------------------------------------------------
// Binding sets

void VokInputMgr::SetRebindGuards() {
    // A raised guard makes Update stop at that controller's next event, because the queue was
    // filled under the old bindings. Raised outside Update it has no lasting effect, since Update
    // lowers all guards before it reads the queue.
    for (bool& guard : mRebindGuard) guard = true;
}

void VokInputMgr::ClearRebindGuards() {
    for (bool& guard : mRebindGuard) guard = false;
}

void VokInputMgr::BindAll(std::int32_t button, std::int32_t msgID, std::uint32_t flags) {
    for (std::uint32_t c = 0; c < kMaxInputControllers; ++c) Input().Bind(c, button, msgID, flags, kInputNoMessage);
}

// The result is used directly as an index into the four-column layout tables, so it must be 0 to
// 3. A stored layout of 7, for example, is logged and treated as layout 0.
std::uint32_t VokInputMgr::LayoutOf(std::uint32_t player) const {
    std::uint32_t layout = IVokStateMgr::Get()->GetControlLayout(player);
    if (layout < 4) return layout;
    LogIgnored("VokInputMgr", "control layout", layout);
    return 0;
}

// Binds the menu buttons for one controller or, with kInputAllControllers, for each connected one.
// Without clearFirst the bindings are laid over those already there and no guard is raised, so an
// Update in progress carries on with its queue.
void VokInputMgr::SetFrontEndControls(bool clearFirst, std::uint8_t controller) {
    if (controller != kInputAllControllers && controller >= kMaxInputControllers) {
        LogIgnored("VokInputMgr::SetFrontEndControls", "controller", controller);
        return;
    }
    if (clearFirst) {
        SetRebindGuards();
        Input().ClearAllBindings();
    }
    // Lowered again in the loop as soon as one controller is bound. If no wanted controller is
    // connected it stays up, and Update calls again every frame, for all controllers, until one is
    // bound or another set lowers the flag.
    mFrontEndRebindPending = true;
    bool connected[kMaxInputControllers];
    Input().GetConnectedControllers(connected[0], connected[1], connected[2], connected[3]);
    KQInputImplx& input = Input();
    for (std::uint32_t c = 0; c < kMaxInputControllers; ++c) {
        // Controllers that are not connected get nothing, so one plugged in later needs a further
        // call; OnGamePadInserted makes it.
        if (!connected[c] || (controller != kInputAllControllers && controller != c)) continue;
        input.Bind(c, kXbButtonA, kMsgID_Accept, 0x80, kInputNoMessage);
        input.Bind(c, kXbButtonB, kMsgID_Back, 0x80, kInputNoMessage);
        input.Bind(c, kXbButtonY, kMsgID_Delete, 0x80, kInputNoMessage);
        input.Bind(c, kXbButtonBack, kMsgID_Back, 0x80, kInputNoMessage);
        input.Bind(c, kXbButtonX, kMsgID_XBtnNew, 0x80, kInputNoMessage);
        for (std::int32_t button : {kXbButtonRightTrigger, kXbButtonLeftTrigger, kXbButtonRightThumb,
                                    kXbButtonLeftThumb, kXbButtonBlack}) {
            input.Bind(c, button, kMsgID_KeyPressed, 0x1180, kInputNoMessage);
        }
        for (std::int32_t button : {kXbButtonDPadUp, kXbButtonDPadDown, kXbButtonDPadLeft, kXbButtonDPadRight}) {
            input.Bind(c, button, kMsgID_KeyPressed, 0x1120, kInputNoMessage);
        }
        input.Bind(c, kXbAxisLeftY, kMsgID_KeyPressed, 0x150C, kInputNoMessage);
        input.Bind(c, kXbAxisLeftX, kMsgID_KeyPressed, 0x1508, kInputNoMessage);
        input.Bind(c, kXbButtonStart, kMsgID_UI_Quit, 0x120, kInputNoMessage);
        input.Bind(c, kXbButtonWhite, kMsgID_EnterChatInterface, 0x120, kInputNoMessage);
        mFrontEndRebindPending = false;
    }
}

void VokInputMgr::SetConsoleControls() {
    mFrontEndRebindPending = false;
    ResetAllAvatarActions();
    SetRebindGuards();
    // Of the sets here only this one turns sequence detection on. A, B, X and Y, the buttons the
    // cheat sequences are made of, are left without a binding below. The front-end and spawn-zone
    // sets leave the detection setting as they find it.
    Input().SetSequenceDetection(true);
    Input().ClearAllBindings();
    BindAll(kXbButtonStart, kMsgID_UI_Quit, 0x120);
    BindAll(kXbButtonBack, kMsgID_ToggleConsoleDisplay, 0x140);
    BindAll(kXbButtonWhite, kMsgID_EnterChatInterface, 0x120);
    for (std::int32_t button : {kXbButtonDPadUp, kXbButtonDPadDown, kXbButtonDPadLeft, kXbButtonDPadRight}) {
        BindAll(button, kMsgID_KeyPressed, 0x1120);
    }
    BindAll(kXbAxisLeftY, kMsgID_KeyPressed, 0x150C);
    BindAll(kXbAxisLeftX, kMsgID_KeyPressed, 0x1508);
}

void VokInputMgr::ResetAndSetConsoleControls() {
    mFrontEndRebindPending = false;
    SetRebindGuards();
    ResetAllAvatarActions();
    SetConsoleControls();
}

void VokInputMgr::SetScoreboardControls() {
    mFrontEndRebindPending = false;
    Input().SetSequenceDetection(false);
    Input().ClearAllBindings();
    ResetAllAvatarActions();
    // The same message and flags that Back has in the game layout, so the button keeps its meaning
    // while the rest of the game controls are off.
    BindAll(kXbButtonBack, kMsgID_ShowScoreBoard, 0x120);
    BindAll(kXbButtonWhite, kMsgID_EnterChatInterface, 0x120);
}

void VokInputMgr::SetCommandMapControls() {
    mFrontEndRebindPending = false;
    SetRebindGuards();
    Input().SetSequenceDetection(false);
    Input().ClearAllBindings();
    ResetAllAvatarActions();
    BindAll(kXbAxisLeftX, kMsgID_CommandMapPanHorz, 0x40C);
    BindAll(kXbAxisLeftY, kMsgID_CommandMapPanVert, 0x408);
    BindAll(kXbButtonDPadUp, kMsgID_CommandMapDPadUp, 0x120);
    BindAll(kXbButtonDPadDown, kMsgID_CommandMapDPadDown, 0x120);
    BindAll(kXbButtonDPadLeft, kMsgID_CommandMapDPadLeft, 0x120);
    BindAll(kXbButtonDPadRight, kMsgID_CommandMapDPadRight, 0x120);
    // The left trigger keeps the message and flags it has in the game layout, so the same button
    // still reaches the command interface while the map has the other controls.
    BindAll(kXbButtonLeftTrigger, kMsgID_CommandInterfaceLock, 0x120);
    BindAll(kXbButtonWhite, kMsgID_EnterChatInterface, 0x120);
    BindAll(kXbButtonA, kMsgID_CommandMapA, 0x120);
    BindAll(kXbButtonB, kMsgID_CommandMapB, 0x120);
    BindAll(kXbButtonY, kMsgID_CommandMapY, 0x120);
    BindAll(kXbButtonLeftThumb, kMsgID_CommandMapToggleZoom, 0x120);
}

void VokInputMgr::SetQuitOnlyControls() {
    // With the AutoServe launch flag the current bindings stay untouched. The action menu, command
    // menu and game sets begin with the same test.
    if (IVokStateMgr::Get()->IsLaunchFlagSet(kLaunchFlag_AutoServe)) return;
    mFrontEndRebindPending = false;
    ResetAllAvatarActions();
    SetRebindGuards();
    Input().SetSequenceDetection(false);
    Input().ClearAllBindings();
    mDoubleClickEnabled = false;
    BindAll(kXbButtonStart, kMsgID_UI_Quit, 0x120);
}

void VokInputMgr::ClearControls() {
    mFrontEndRebindPending = false;
    SetRebindGuards();
    Input().SetSequenceDetection(false);
    Input().ClearAllBindings();
}

// Rebinds one controller and leaves the bindings of the others in place. The guards still go up
// for all of them, so an Update in progress drops the rest of its queue whichever controller the
// events came from.
void VokInputMgr::SetAcceptOnlyControls(std::uint8_t controller) {
    if (controller >= kMaxInputControllers) {
        LogIgnored("VokInputMgr::SetAcceptOnlyControls", "controller", controller);
        return;
    }
    SetRebindGuards();
    Input().SetSequenceDetection(false);
    Input().ClearBindings(controller);
    mDoubleClickEnabled = true;
    // Starts the count afresh, so a press made before this set was chosen cannot serve as the
    // first half of a double click.
    mDoubleClickState = 0;
    Input().Bind(controller, kXbButtonA, kMsgID_Accept, 0x80, kInputNoMessage);
}

// The player number is also the controller number, here and in the layout methods below. Only this
// player's bindings and avatar actions are reset, so other players keep theirs; sequence detection
// and the double click are shared and go off for everyone.
void VokInputMgr::SetActionMenuControls(std::uint8_t player) {
    if (IVokStateMgr::Get()->IsLaunchFlagSet(kLaunchFlag_AutoServe)) return;
    if (player >= kMaxInputControllers) {
        LogIgnored("VokInputMgr::SetActionMenuControls", "player", player);
        return;
    }
    mFrontEndRebindPending = false;
    ResetAvatarActions(player);
    Input().SetSequenceDetection(false);
    Input().ClearBindings(player);
    mDoubleClickEnabled = false;
    for (std::int32_t button : {kXbButtonA, kXbButtonB, kXbButtonY, kXbButtonX}) {
        Input().Bind(player, button, kMsgID_CloseActionsMenus, 0x1040, kInputNoMessage);
    }
    for (std::int32_t button : {kXbButtonDPadUp, kXbButtonDPadDown, kXbButtonDPadLeft, kXbButtonDPadRight}) {
        Input().Bind(player, button, kMsgID_ActionsMenuDirection, 0x1120, kInputNoMessage);
    }
}

void VokInputMgr::SetCommandMenuControls() {
    if (IVokStateMgr::Get()->IsLaunchFlagSet(kLaunchFlag_AutoServe)) return;
    mFrontEndRebindPending = false;
    SetRebindGuards();
    ResetAllAvatarActions();
    Input().SetSequenceDetection(false);
    Input().ClearAllBindings();
    mDoubleClickEnabled = false;
    BindAll(kXbButtonLeftTrigger, kMsgID_CommandMenusOpen, 0x1320);
    BindAll(kXbButtonRightTrigger, kMsgID_CommandMenusOpen, 0x1380);
    // The right stick goes on turning and looking, whatever layout the player has chosen, while
    // the left stick, which moves the soldier in layout 2, now steers the menu.
    BindAll(kXbAxisRightX, kMsgID_AvatarTurn, 0x60C);
    BindAll(kXbAxisRightY, kMsgID_AvatarLook, 0x608);
    BindAll(kXbAxisLeftY, kMsgID_CommandMenuDirection, 0x150C);
    BindAll(kXbAxisLeftX, kMsgID_CommandMenuDirection, 0x1508);
    BindAll(kXbButtonDPadRight, kMsgID_CommandMenuDirection, 0x1100);
    BindAll(kXbButtonRightThumb, kMsgID_WeaponZoomIn, 0x2320);
}

// Adds bindings and clears none; SetGameControls clears before it gets here, while
// SetSpawnZoneControls lays this over what is bound. The column comes from the player's own
// setting, so two players can use different layouts at once.
void VokInputMgr::BindGameLayout(std::uint32_t c) {
    std::uint32_t l = LayoutOf(c);
    KQInputImplx& input = Input();
    auto bind = [&](std::int32_t button, std::int32_t msgID, std::uint32_t flags) {
        input.Bind(c, button, msgID, flags, kInputNoMessage);
    };
    bind(kAvatarStep[l], kMsgID_AvatarStep, 0x60C);
    bind(kAvatarMove[l], kMsgID_AvatarMove, 0x608);
    bind(kXbButtonLeftThumb, kMsgID_PerformAction, 0x320);
    bind(kViewAction[l], kMsgID_ViewActionMenu, 0x2320);
    bind(kAvatarTurn[l], kMsgID_AvatarTurn, 0x60C);
    bind(kAvatarLook[l], kMsgID_AvatarLook, 0x608);
    bind(kZoomIn[l], kMsgID_WeaponZoomIn, 0x2320);
    bind(kXbButtonRightTrigger, kMsgID_UseItem, 0x320);
    bind(kXbButtonLeftTrigger, kMsgID_CommandInterfaceLock, 0x120);
    bind(kXbButtonBlack, kMsgID_ToggleHoldFire, 0x320);
    bind(kStanceUp[l], kMsgID_RaiseStance, 0x320);
    bind(kStanceDown[l], kMsgID_DropStance, 0x320);
    bind(kPeekLeft[l], kMsgID_PeekLeft, 0x320);
    bind(kPeekRight[l], kMsgID_PeekRight, 0x320);
    bind(kFollowNextPerson[l], kMsgID_TeamActionMenu, 0x2320);
    bind(kSelectNextItem[l], kMsgID_InventoryActionMenu, 0x320);
    bind(kChangeMagazine[l], kMsgID_EquipmentActionMenu, 0x320);
    bind(kXbButtonStart, kMsgID_UI_Quit, 0x120);
    bind(kXbButtonBack, kMsgID_ShowScoreBoard, 0x120);
    bind(kXbButtonWhite, kMsgID_LaunchFriendsList, 0x120);
}

void VokInputMgr::BindObserverLayout(std::uint32_t c) {
    std::uint32_t l = LayoutOf(c);
    KQInputImplx& input = Input();
    // Uses the same message id as the game layout. For a player in observer mode SendEventMessage
    // can exchange it for the observer form, so this button can end up sending
    // kMsgID_ToggleNightVisionObserver.
    input.Bind(c, kObserverViewAction[l], kMsgID_ViewActionMenu, 0x2320, kInputNoMessage);
    input.Bind(c, kObserverZoomIn[l], kMsgID_WeaponZoomIn, 0x2320, kInputNoMessage);
    input.Bind(c, kObserverFollowNextPerson[l], kMsgID_FollowNextTeamMember, 0x2320, kInputNoMessage);
    input.Bind(c, kXbButtonWhite, kMsgID_LaunchFriendsList, 0x120, kInputNoMessage);
    input.Bind(c, kXbButtonStart, kMsgID_UI_Quit, 0x120, kInputNoMessage);
}

void VokInputMgr::BindSpawnZoneLayout(std::uint32_t c) {
    std::uint32_t l = LayoutOf(c);
    KQInputImplx& input = Input();
    input.Bind(c, kXbButtonRightTrigger, kMsgID_UseItem, 0x320, kInputNoMessage);
    // In layout 0 this takes A, and the next line takes B, the buttons for the equipment and
    // inventory menus in the game layout. BindGameLayout binds both again when the spawn-zone
    // controls are turned off.
    input.Bind(c, kNextSpawnZone[l], kMsgID_ObserveNextSpawnZone, 0x280, kInputNoMessage);
    input.Bind(c, kPrevSpawnZone[l], kMsgID_ObservePrevSpawnZone, 0x280, kInputNoMessage);
    input.Bind(c, kXbButtonWhite, kMsgID_LaunchFriendsList, 0x120, kInputNoMessage);
}

// The observer layout for a player who watches (or joined to watch) a multiplayer game,
// the game layout otherwise.
void VokInputMgr::BindPlayerLayout(std::uint32_t player) {
    IVokStateMgr* state = IVokStateMgr::Get();
    bool observer = state->InObserverMode(player) || state->StartedAsObserver(player);
    if (observer && state->InMultiplayerMode()) {
        BindObserverLayout(player);
    } else {
        BindGameLayout(player);
    }
}

void VokInputMgr::SetGameControls(std::uint8_t player) {
    IVokStateMgr* state = IVokStateMgr::Get();
    if (state->IsLaunchFlagSet(kLaunchFlag_AutoServe)) return;
    mFrontEndRebindPending = false;
    Input().SetSequenceDetection(false);
    mDoubleClickEnabled = false;
    // For all players every controller is cleared, also those without an active player, and only
    // active players get a layout back. Each of them is judged separately, so one may get the
    // observer layout and another the game layout.
    if (player == kInputAllPlayers) {
        SetRebindGuards();
        Input().ClearAllBindings();
        for (std::uint32_t p = 0; p < kMaxSplitScreenViews; ++p) {
            if (state->IsPlayerActive(p)) BindPlayerLayout(p);
        }
        return;
    }
    std::uint32_t playerNdx = player;
    if (!KQVERIFY(playerNdx<kMaxSplitScreenViews)) return;
    // Only this controller's guard goes up, since the others keep their bindings. Update goes on
    // with their events until it meets one from this controller.
    mRebindGuard[playerNdx] = true;
    Input().ClearBindings(playerNdx);
    BindPlayerLayout(playerNdx);
}

void VokInputMgr::SetSpawnZoneControls(std::uint8_t player, bool on) {
    if (player >= kMaxSplitScreenViews) {
        LogIgnored("VokInputMgr::SetSpawnZoneControls", "player", player);
        return;
    }
    IVokStateMgr* state = IVokStateMgr::Get();
    // An inactive player's controller is left as it is, whichever way the switch goes.
    if (!state->IsPlayerActive(player)) return;
    if (on) {
        BindSpawnZoneLayout(player);
    } else if (state->InObserverMode(player) && state->InMultiplayerMode()) {
        BindObserverLayout(player);
    } else {
        BindGameLayout(player);
    }
}

// Called as the bindings change or the program is deactivated, because the release of a button
// held at that moment may no longer arrive as a game message. Does nothing outside the action
// phase, for a player number beyond the split-screen views, or for a player without an avatar.
void VokInputMgr::ResetAvatarActions(std::uint8_t player) {
    IVokStateMgr* state = IVokStateMgr::Get();
    if (!state->InActionPhase() || player >= kMaxSplitScreenViews) return;
    std::uint32_t avatar = state->GetAvatarID(player);
    if (avatar == kInvalidGameObjectID) return;
    KQSendMessage(kMsgID_ResetAvatarActions, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(avatar));
    });
}

void VokInputMgr::ResetAllAvatarActions() {
    for (std::uint8_t p = 0; p < kMaxSplitScreenViews; ++p) ResetAvatarActions(p);
}

void VokInputMgr::NotifyMenuShown(bool shown) { (void)shown; }

void VokInputMgr::GetLastKeyPress(std::int32_t& key, std::int32_t& state) { Input().GetLastKeyPress(key, state); }

bool VokInputMgr::IsAnyButtonPressed() { return Input().IsAnyButtonPressed(); }

void VokInputMgr::StartKeyPressReporting() {
    mReportKeyPresses = true;
    // No real key is negative as far as the report is concerned, so the first key found after this
    // differs from the remembered one and is reported.
    mLastKeyPress[0] = -1;
    mLastKeyPress[1] = 0;
}

void VokInputMgr::StopKeyPressReporting() { mReportKeyPresses = false; }

void VokInputMgr::GetConnectedControllers(bool& a, bool& b, bool& c, bool& d) {
    Input().GetConnectedControllers(a, b, c, d);
}

void VokInputMgr::SetUIXEngine(ILiveEngine* engine) { Input().SetUIXEngine(engine); }

// ---------------------------------------------------------------------------------------
// Cursors

void VokInputMgr::CentreCursor(std::uint32_t controller) {
    IVokDisplayMgr* display = IVokDisplayMgr::Get();
    mCursorX[controller] = display->GetScreenWidth() / 2;
    mCursorY[controller] = display->GetScreenHeight() / 2;
    // Only the UI manager hears of the new position here. The input layer gets it from
    // UpdateCursors, which is why callers run that afterwards.
    IVokUIMgr::Get()->SetCursorPosition(mCursorX[controller], mCursorY[controller], static_cast<std::int32_t>(controller));
}

void VokInputMgr::UpdateCursors() {
    // Without focus or activation neither the pointer nor the stored cursors are touched.
    if (!mHasFocus || !mActive) return;
    IVokDisplayMgr* display = IVokDisplayMgr::Get();
    std::int32_t w = display->GetScreenWidth(), h = display->GetScreenHeight();
    bool autoServe = IVokStateMgr::Get()->IsLaunchFlagSet(kLaunchFlag_AutoServe);
    for (std::uint32_t c = 0; c < kMaxInputControllers; ++c) {
        // Decides which side leads. With AutoServe the pointer does, and every controller's cursor
        // is set to its clamped position; otherwise the stored cursors do, and the pointer is set
        // from them.
        if (autoServe) {
            std::int32_t x = 0, y = 0;
            Input().GetPointerPosition(x, y);
            mCursorX[c] = Clamp(x, 0, w - 1);
            mCursorY[c] = Clamp(y, 0, h - 1);
            IVokUIMgr::Get()->SetCursorPosition(mCursorX[c], mCursorY[c], static_cast<std::int32_t>(c));
        } else {
            Input().SetPointerPosition(mCursorX[c], mCursorY[c]);
        }
    }
}

// ---------------------------------------------------------------------------------------
// The frame

std::int32_t VokInputMgr::ScaledValue(std::int32_t value, std::uint32_t flags, std::int32_t width,
                                      std::int32_t height) const {
    // This one flag settles both direction and axis: with it the value keeps its sign and is
    // measured against the width, without it the sign is reversed and the height is used.
    bool keepSign = (flags & kInputFlag_KeepSign) != 0;
    if (flags & kInputFlag_ScreenScaled) {
        std::int32_t d = keepSign ? width : height;
        // Worked example with 400 on a 640 by 480 screen: keeping the sign gives 400 * 0.4 = 160,
        // and an absolute value adds half the width, so 480. Without the sign it is 400 * 0.3 =
        // 120, reversed to -120, plus 240, so 120. An input of 800 either way reaches the edge of
        // the screen.
        std::int32_t result = static_cast<std::int32_t>(static_cast<float>(value) * (static_cast<float>(d) / 1600.0f));
        if (!keepSign) result = -result;
        if (!(flags & kInputFlag_Relative)) result += static_cast<std::int32_t>(static_cast<float>(d) * 0.5f);
        return result;
    }
    // Whole-number division drops the remainder toward zero, so values from -8 to 8 become 0 and
    // 800 becomes 88.
    std::int32_t result = value / 9;
    return keepSign ? result : -result;
}

// Follows press and release through four states: 0 idle, 1 first press, 2 first release, 3 second
// press. Press, release and press again within the window turn the second press into
// kMsgID_DoubleClickPress and its release into kMsgID_DoubleClickRelease. Other presses and
// releases pass through under their own id. Anything but kMsgID_Mouse1Press is taken as a release,
// so the caller must pass only those two ids.
std::int32_t VokInputMgr::DoubleClick(std::int32_t msgID) {
    if (msgID == kMsgID_Mouse1Press) {
        // The times are unsigned, so the difference taken below stays right when the tick counter
        // wraps: a first press at 0xFFFFFFFB and a second at 5 are 10 ticks apart.
        std::uint32_t now = KQInputImplx::RealTicks();
        if (mDoubleClickState == 0) {
            mDoubleClickFirstPress = now;
            mDoubleClickState = 1;
        } else if (mDoubleClickState == 2 && now - mDoubleClickFirstPress < mDoubleClickWindow) {
            msgID = kMsgID_DoubleClickPress;
            mDoubleClickState = 3;
        } else {
            // A press after the window has passed, or one that follows another press with no
            // release between, goes out as an ordinary press and ends the count.
            mDoubleClickState = 0;
        }
    } else {
        if (mDoubleClickState == 1) {
            mDoubleClickState = 2;
        } else if (mDoubleClickState == 3) {
            msgID = kMsgID_DoubleClickRelease;
            mDoubleClickState = 0;
        } else if (mDoubleClickState == 2) {
            mDoubleClickState = 0;
        }
    }
    return msgID;
}

void VokInputMgr::Update() {
    static KQPerfLabel label("GameMgr_InputMgr");
    KQPerfScope scope(label);
    // Stands before the focus test, so a controller connected while the program is in the
    // background still gets its menu bindings.
    if (mFrontEndRebindPending) SetFrontEndControls(false, kInputAllControllers);
    if (!mHasFocus || !mActive || mIgnoreInput) return;

    KQInputImplx& input = Input();
    // Guards raised since the last frame concern events that are already gone. Left up, they would
    // make the loop below throw away this frame's events, which were made under the new bindings.
    ClearRebindGuards();
    input.Update();
    const KQInputEvent* events = nullptr;
    std::int32_t count = 0;
    input.GetEvents(events, count);
    // The layer has been updated and its events fetched by now, so skipping throws this frame's
    // input away instead of leaving it for the next frame.
    if (mSkipNextUpdate) {
        mSkipNextUpdate = false;
        return;
    }

    std::uint32_t uixFlags[kMaxInputControllers];
    input.GetUIXInputFlags(uixFlags);
    for (std::uint32_t c = 0; c < kMaxInputControllers; ++c) {
        if (uixFlags[c] == 0) continue;
        KQSendMessage(kMsgID_UIXInput, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
            // The controller number travels as the sender's player index; the payload carries only
            // the flags.
            msg->SetSenderPlayerNdx(static_cast<std::uint8_t>(c));
            msg->AddPayloadULong(uixFlags[c]);
        });
    }

    IVokDisplayMgr* display = IVokDisplayMgr::Get();
    std::int32_t w = display->GetScreenWidth(), h = display->GetScreenHeight();
    // Marks the controllers whose cursor moved, so that after the loop each is clamped and passed
    // to the UI manager once, however many move events it had.
    bool moved[kMaxInputControllers] = {};

    for (std::int32_t i = 0; i < count; ++i) {
        const KQInputEvent event = events[i];  // a processor may rebuild the bindings meanwhile
        std::uint32_t c = event.mController;
        if (c >= kMaxInputControllers) continue;  // the layer queues none; kept safe all the same
        // Tested again for every event, because a message sent for an earlier one may have
        // switched input off or changed the bindings. The break drops the rest of the queue,
        // including events of other controllers.
        if (mIgnoreInput || mRebindGuard[c]) break;
        if (event.mMarked && input.ShouldDropMarkedEvent()) continue;
        std::int32_t msgID = event.mMsgID;
        std::int32_t value = event.mValue;
        if (msgID == kMsgID_MouseMoveX || msgID == kMsgID_MouseMoveY) {
            std::int32_t& coordinate = msgID == kMsgID_MouseMoveX ? mCursorX[c] : mCursorY[c];
            if (event.mAnalog) {
                // Analogue moves add half their value: from 100, a value of 30 leads to 115. Other
                // moves are scaled first, and then either added, when the flags say relative, or
                // taken as the new position.
                coordinate += value / 2;
            } else {
                std::int32_t v = ScaledValue(value, event.mFlags, w, h);
                coordinate = (event.mFlags & kInputFlag_Relative) ? coordinate + v : v;
            }
            moved[c] = true;
            continue;
        }
        if (msgID == kMsgID_Mouse1Press || msgID == kMsgID_Mouse1Release) {
            if (mDoubleClickEnabled) msgID = DoubleClick(msgID);
            SendEventMessage(msgID, value, event.mButton, event.mFlags, c);
            continue;
        }
        // An event without a message of its own is sent as a plain key: typed when the value is
        // not zero, released when it is. This has to come before SendEventMessage, which refuses
        // ids of zero or less.
        if (msgID == kInputNoMessage) msgID = value != 0 ? kMsgID_KeyTyped : kMsgID_KeyReleased;
        if (event.mFlags & kInputFlag_Scale) value = ScaledValue(value, event.mFlags, w, h);
        SendEventMessage(msgID, value, event.mButton, event.mFlags, c);
    }

    for (std::uint32_t c = 0; c < kMaxInputControllers; ++c) {
        if (!moved[c]) continue;
        mCursorX[c] = Clamp(mCursorX[c], 0, w - 1);
        mCursorY[c] = Clamp(mCursorY[c], 0, h - 1);
        IVokUIMgr::Get()->SetCursorPosition(mCursorX[c], mCursorY[c], static_cast<std::int32_t>(c));
    }

    if (mReportKeyPresses) {
        std::int32_t key = -1, state = 0;
        input.GetLastKeyPress(key, state);
        // Reports changes only, so a held key is sent once. A negative key is not reported but is
        // still remembered below, so the same key pressed again after a pause is reported again.
        if (key >= 0 && (key != mLastKeyPress[0] || state != mLastKeyPress[1])) {
            KQSendMessage(kMsgID_ReportLastKeyPress, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
                msg->AddPayloadLong(key);
                msg->AddPayloadLong(state);
            });
        }
        mLastKeyPress[0] = key;
        mLastKeyPress[1] = state;
    }

    // In the action phase this undoes the frame's cursor movement when recentring is on. It must
    // run before UpdateCursors, which would otherwise pass the moved positions to the input layer.
    if (IVokStateMgr::Get()->InActionPhase() && mRecentreCursors) {
        for (std::uint32_t c = 0; c < kMaxInputControllers; ++c) CentreCursor(c);
    }
    UpdateCursors();
    ClearRebindGuards();
}

void VokInputMgr::SendEventMessage(std::int32_t msgID, std::int32_t value, std::int32_t button, std::uint32_t flags,
                                   std::uint32_t c) {
    IKQGameMessageMgr* bus = IKQGameMessageMgr::Get();
    // The id is narrowed to 16 bits when it is sent, so values outside the bus's range are stopped
    // here. Without a bus only the lower limit is tested.
    if (msgID <= 0 || (bus && msgID > bus->GetMaxMessageID())) {
        LogIgnored("VokInputMgr", "message id", msgID);
        return;
    }
    IVokStateMgr* state = IVokStateMgr::Get();
    bool wantTarget = (flags & kInputFlag_PayloadTarget) != 0;
    // A separate copy for building the message: the exchange below may take the target bit out of
    // it, while the later tests still see the event's own flags.
    std::uint32_t payloadFlags = flags;
    bool observer = state->InObserverMode(c);
    if (wantTarget && (flags & kInputFlag_Observer) && observer) {
        // Messages that become another one for a watching player. A watcher's kMsgID_WeaponZoomIn
        // goes out as kMsgID_WeaponZoomInObserver, with no target id in the payload. An id not
        // listed here keeps its target, which for a watcher is the human being followed.
        struct { std::int32_t from, to; } observerForms[] = {
            {kMsgID_WeaponZoomIn, kMsgID_WeaponZoomInObserver},   {kMsgID_WeaponZoomOut, kMsgID_WeaponZoomOutObserver},
            {kMsgID_AnalogZoomIn, kMsgID_AnalogZoomInObserver},   {kMsgID_AnalogZoomOut, kMsgID_AnalogZoomOutObserver},
            {kMsgID_ViewActionMenu, kMsgID_ToggleNightVisionObserver},
        };
        for (const auto& form : observerForms) {
            if (form.from != msgID) continue;
            msgID = form.to;
            wantTarget = false;
            payloadFlags &= ~static_cast<std::uint32_t>(kInputFlag_PayloadTarget);
            break;
        }
    }
    std::uint32_t target = kInvalidGameObjectID;
    if (wantTarget) {
        // A targeted message whose flags lack the observer bit is meant for the player's own
        // soldier, so it is dropped while that player only watches.
        if (!(flags & kInputFlag_Observer) && observer) return;
        target = ((flags & kInputFlag_Observer) && observer) ? state->GetFollowedHumanID(c) : state->GetAvatarID(c);
        // Whom a controller's game input reaches is said whenever it changes.
        if (target != mReportedTarget[c] || !mTargetReported[c]) {
            if (target == kInvalidGameObjectID) {
                KQChannelLine(0, "VokInputMgr: controller ", c, " has no soldier to steer; its game input goes nowhere");
            } else {
                KQChannelLine(0, "VokInputMgr: controller ", c, " steers object ", target);
            }
            mReportedTarget[c] = target;
            // Without this mark, a first target equal to the value mReportedTarget starts with
            // would never be reported.
            mTargetReported[c] = true;
        }
        // The message is dropped because there is nobody to receive it. The line above was written
        // when the target was lost, not for each event, so a held stick does not flood the log.
        if (target == kInvalidGameObjectID) return;
    }
    KQSendMessage(static_cast<std::uint16_t>(msgID), KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->SetSenderPlayerNdx(static_cast<std::uint8_t>(c));
        // The parts are added in a fixed order: button, target, value, pressed, cursor X, cursor
        // Y. Parts not asked for leave no gap, so the same part can have different indexes: the
        // target is payload 1 behind a button and payload 0 without one. Changing a binding's
        // flags therefore changes what its receivers must read.
        if (payloadFlags & kInputFlag_PayloadButton) msg->AddPayloadLong(button);
        if (payloadFlags & kInputFlag_PayloadTarget) msg->AddPayload(static_cast<unsigned int>(target));
        if (payloadFlags & kInputFlag_PayloadValue) msg->AddPayloadLong(value);
        if (payloadFlags & kInputFlag_PayloadPressed) msg->AddPayload(value > 0);
        if (payloadFlags & kInputFlag_PayloadCursor) {
            msg->AddPayloadLong(mCursorX[c]);
            msg->AddPayloadLong(mCursorY[c]);
        }
    });
}

// ---------------------------------------------------------------------------------------
// Messages

void VokInputMgr::SendVoiceDefaults(bool post, bool second, bool third) {
    KQSendMessage(kMsgID_VoiceDefaultSettings, post ? KQMessageRoute::PostLocal() : KQMessageRoute::SendLocal(),
                  [&](KQGameMessage* msg) {
        // The first of the three flags is always false; callers choose only the other two.
        msg->AddPayload(false);
        msg->AddPayload(second);
        msg->AddPayload(third);
    });
}

std::int32_t VokInputMgr::RegisterMessageHandlers() {
    for (std::uint16_t id : kHandledIDs) {
        // The host holds every console's input while it changes teams and wakes the updates.
        const bool fromHost = id == kMsgID_IgnoreInput || id == kMsgID_ActivateUpdates;
        KQGameMessageHandler<VokInputMgr>::Register(this, id, &VokInputMgr::HandleMessage,
                                                    fromHost ? KQSenderRights::Host() : KQSenderRights::LocalOnly(), 0);
    }
    // Either of the two registration methods raises this flag, and UnregisterMessageHandlers then
    // goes through both lists of ids.
    mHandlersRegistered = true;
    return 0;
}

std::int32_t VokInputMgr::RegisterLateMessageHandlers() {
    KQGameMessageHandler<VokInputMgr>::Register(this, kMsgID_GamePadInserted, &VokInputMgr::OnGamePadInserted, 0);
    KQGameMessageHandler<VokInputMgr>::Register(this, kMsgID_SetLetterBoxMode, &VokInputMgr::OnSetLetterBoxMode,
                                                KQSenderRights::Host(), 0);
    KQGameMessageHandler<VokInputMgr>::Register(this, kMsgID_ActivateObserverMode,
                                                &VokInputMgr::OnActivateObserverMode, 0);
    mHandlersRegistered = true;
    return 0;
}

void VokInputMgr::UnregisterMessageHandlers() {
    IKQGameMessageMgr* bus = IKQGameMessageMgr::Get();
    // Without a bus the flag stays up, so a later call can still take the handlers off.
    if (!mHandlersRegistered || !bus) return;
    for (std::uint16_t id : kHandledIDs) bus->UnregisterProcessor(id, this);
    for (std::uint16_t id : kLateIDs) bus->UnregisterProcessor(id, this);
    mHandlersRegistered = false;
}

void VokInputMgr::HandleMessage(KQGameMessage* msg) {
    if (!msg) return;
    std::uint16_t id = msg->GetMessageID();
    if (id == kMsgID_GameStateChanged) {
        // The set is chosen from the state manager's current phase, not from the payload, so the
        // bindings are renewed even when OnGameStateChanged finds the payload unusable and
        // returns.
        if (IVokStateMgr::Get()->InActionPhase()) {
            SetGameControls(kInputAllPlayers);
        } else {
            SetFrontEndControls(false, kInputAllControllers);
        }
        OnGameStateChanged(msg);
        return;
    }
    if (id == kMsgID_FollowHuman) {
        // Payload 0 is the object id that is handed on, unchanged, as the target of the reset
        // message.
        if (!HasPayload(msg, 0, kClassID_KQUInt)) return;
        const bool sent = KQSendMessage(kMsgID_ResetAvatarActions, KQMessageRoute::SendLocal(),
                                        [&](KQGameMessage* reset) {
            reset->AddPayload(msg->GetPayloadUInt(0));
        });
        if (!sent) return;
        return;
    }
    // All the ids that are left carry a single bool, so one check serves the whole switch; a
    // message without it changes nothing.
    if (!HasPayload(msg, 0, kClassID_KQBool)) return;
    bool value = msg->GetPayloadBool(0);
    switch (id) {
        case kMsgID_IgnoreInput:
            mIgnoreInput = value;
            break;
        case kMsgID_ActivateUpdates:
            // The reverse of kMsgID_IgnoreInput on the same flag, so whichever of the two messages
            // came last decides.
            mIgnoreInput = !value;
            break;
        case kMsgID_Focus:
            mHasFocus = value;
            break;
        case kMsgID_Activate:
            mActive = value;
            // Update stops reading events while inactive, so a button let go in that time would
            // not be noticed. The avatars are reset for that reason.
            if (!value) ResetAllAvatarActions();
            break;
        case kMsgID_ToggleConsoleDisplay:
            if (value) {
                SetConsoleControls();
            } else {
                // Closing the console always leads to the game controls; the set that was active
                // before it opened is not remembered.
                SetGameControls(kInputAllPlayers);
            }
            break;
        case kMsgID_CommandMapInputRequest:
            if (value) {
                SetCommandMapControls();
            } else {
                SetGameControls(kInputAllPlayers);
            }
            break;
        default:
            break;
    }
}

void VokInputMgr::OnGameStateChanged(KQGameMessage* msg) {
    // Payload 0 is the new state and payload 1 the old one; both are needed to tell a change of
    // mode from a change within it.
    if (!HasPayload(msg, 0, kClassID_KQULong) || !HasPayload(msg, 1, kClassID_KQULong)) return;
    std::uint8_t newMode = IVokStateMgr::GetGameStateMode(msg->GetPayloadULong(0));
    std::uint8_t oldMode = IVokStateMgr::GetGameStateMode(msg->GetPayloadULong(1));
    // Client and server count as separate modes. A change straight from client to server is
    // therefore both entering and leaving, and since entering is tested first the voice settings
    // are switched on, not reset.
    bool entering = (newMode == kGameStateMode_MultiplayerClient && oldMode != kGameStateMode_MultiplayerClient) ||
                    (newMode == kGameStateMode_MultiplayerServer && oldMode != kGameStateMode_MultiplayerServer);
    bool leaving = (oldMode == kGameStateMode_MultiplayerClient && newMode != kGameStateMode_MultiplayerClient) ||
                   (oldMode == kGameStateMode_MultiplayerServer && newMode != kGameStateMode_MultiplayerServer);
    if (entering) {
        IVokStateMgr* state = IVokStateMgr::Get();
        // The third setting comes from the first active player's voice flag, so one player's
        // choice applies to the whole console.
        SendVoiceDefaults(true, true, state->GetVoiceFlag(state->GetFirstActivePlayerNdx()));
    } else if (leaving) {
        SendVoiceDefaults(false, false, false);
    }
}

void VokInputMgr::OnGamePadInserted(KQGameMessage* msg) {
    (void)msg;
    // During the action phase a new pad gets no bindings from here, since the menu buttons would
    // be laid over the game controls.
    if (!IVokStateMgr::Get()->InActionPhase()) SetFrontEndControls(false, kInputAllControllers);
}

void VokInputMgr::OnSetLetterBoxMode(KQGameMessage* msg) {
    if (!HasPayload(msg, 0, kClassID_KQBool)) return;
    if (msg->GetPayloadBool(0)) {
        // Letter box mode leaves only Start bound. Turning it off brings back the layouts of all
        // active players.
        SetQuitOnlyControls();
    } else {
        SetGameControls(kInputAllPlayers);
    }
}

void VokInputMgr::OnActivateObserverMode(KQGameMessage* msg) {
    // The player number must be an unsigned char payload; it is then checked against the
    // split-screen limit, because it serves as the controller number for the bindings.
    if (!HasPayload(msg, 0, kClassID_KQUChar)) return;
    std::uint8_t player = msg->GetPayloadUChar(0);
    if (player >= kMaxSplitScreenViews) {
        LogIgnored("VokInputMgr::OnActivateObserverMode", "player", player);
        return;
    }
    BindObserverLayout(player);
}
