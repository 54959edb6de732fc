/*
 * Drives the root of the screen tree: game messages come in, and child screens are opened or
 * closed, input modes switched and the game paused to match. Finish looks up the named children
 * once, RegisterHandlers connects the messages, and Update then runs the delayed equipment screen,
 * the button legend and the Live icon each frame. Phase changes pass through HandleGameStateChange
 * into ChangePhase, which sets up the screens for the shell, loading, action and after-action. A
 * handler that opens a screen over the game calls PauseIfOffline, and the one that closes it calls
 * Resume, so the two must stay paired.
 */
#include "presentation/root/VokRootContainer.h"

#include <cstring>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/memory/KQMemoryLog.h"
#include "core/memory/KQXMemTracker.h"
#include "core/object/KQPrimitives.h"
#include "data/mission/MissionFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/input/IVokInputMgr.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "hud/IVokDisplayMgr.h"
#include "main/IVokGameMgr.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "presentation/hud/HUDLayout.h"
#include "presentation/shell/MovieScreen.h"
#include "presentation/shell/StartScreen.h"
#include "presentation/shell/VokActionBox.h"
#include "presentation/shell/VokSceneContainer.h"
#include "render/IKQSurface.h"
#include "render/KQRenderer.h"
#include "render/model/KQScreenSpaceModel.h"
#include "render/resources/KQModelManager.h"
#include "scene/objects/KQBaseObject.h"
#include "sim/IVokSimulationMgr.h"
#include "state/IVokDataMgr.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokStateMgr.h"
#include "state/records/VokForce.h"
#include "state/rules/VokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/KQStrMgr.h"
#include "ui/widgets/KQButton.h"
#include "ui/widgets/TextInputCircle.h"

namespace {

using Handler = KQGameMessageHandler<VokRootContainer>;

// The pointer lives inside the function, so it is ready on first use whatever the order of static
// initialization. It is returned by reference because Create, the constructor and the destructor
// write through it.
VokRootContainer*& GameRootSlot() {
    static VokRootContainer* root = nullptr;
    return root;
}

// These values index both kBoundNames and mBound, so the two lists must keep the same order.
// Finish binds kConsole on its own and then loops from kLoading to kActionInfo; a name added after
// kActionInfo would stay unbound unless that loop is extended.
enum Bound : std::uint32_t { kConsole, kLoading, kAfterAction, kMPAfterAction, kShellMenu, kIntroMovie, kEquipSetup, kActionInfo };
constexpr const char* kBoundNames[] = {"CONSOLE",        "LOADING",     "AFTER_ACTION", "MPAFTER_ACTION",
                                       "SHELL_MENU_NEW", "INTRO_MOVIE", "EQUIP_SETUP",  "ACTION_INFO"};
// Entry i is the button whose flag is mLegendFlags[i], so the order here has to follow the kLegend
// index constants: A, B, Y, X, Start, with Y before X.
constexpr const char* kLegendNames[] = {"BTN_A", "BTN_B", "BTN_Y", "BTN_X", "BTN_START"};
// Children that keep their render node when ReleaseRenderNode clears the rest. Names are compared
// whole, so a renamed screen silently loses its exemption.
constexpr const char* kKeepRenderNodes[] = {"ACTIONS_MENU", "EQUIP_SETUP", "COMMAND_MENU", "ACTION_MENU",
                                            "SQUAD",        "MANIP_ICON",  "RADAR",        "OBSBOX"};
// Indexed by phase minus kGameStatePhase_Shell, so the words must stand in the order of the phase
// values.
constexpr const char* kPhaseWords[] = {"SHELL", "POST SHELL", "PreAction", "Action", "PostAction"};
constexpr std::uint32_t kLegendState = 0x200000;

// The frame statistics text: at the foot of the screen under the shell menus, larger at the
// top over the game.
void PlaceStatistics(bool inAction) {
    if (KQRenderer* renderer = KQRenderer::Get())
        inAction ? renderer->SetStatisticsPlacement(50, 50, 2.0f) : renderer->SetStatisticsPlacement(75, 414, 1.0f);
}

// The Live icon: its place on the 640 x 480 screen and its picture in the icon sheet.
constexpr KQScreenRectF kLiveIconRect{560.0f / 640.0f, 40.0f / 480.0f, 582.0f / 640.0f, 62.0f / 480.0f};
// In 128ths across and 64ths down, these fractions are 101 to 123 and 36 to 58: a 22 by 22 area,
// the same shape as the 22 by 22 pixel rectangle on the screen, so the picture is not stretched.
constexpr KQScreenRectF kLiveIconUV{0.7890625f, 0.5625f, 0.9609375f, 0.90625f};

// The ids this console's own systems raise; 1112 any console of the game may; 98 and 1107
// only the host.
constexpr std::uint16_t kLocalProcessIDs[] = {kMsgID_ToggleConsoleDisplay, kMsgID_ShowScoreBoard, kMsgID_ShowEquipSetup,
                                              kMsgID_Delete, kMsgID_XBtnNew, kMsgID_EnterChatInterface};
// UnregisterHandlers walks this list. An id that RegisterHandlers takes for this class must also
// stand here or in kLocalProcessIDs, or it stays registered and the assertion at the end of
// UnregisterHandlers fires.
constexpr std::uint16_t kOwnIDs[] = {
    kMsgID_SetPlayerState,    kMsgID_GameStateChanged,   kMsgID_SetupError,       kMsgID_UI_Quit,
    kMsgID_LoadGame,          kMsgID_DisplayMessageBox,  kMsgID_AnnunciatorSpam,  kMsgID_XboxConnectionStatus,
    kMsgID_GamePadRemoved,    kMsgID_GamePadInserted,    kMsgID_ExitToShell,      kMsgID_LaunchFriendsList,
    kMsgID_UIXExited};

IVokStateMgr* State() { return IVokStateMgr::Get(); }
IVokInputMgr* Input() { return IVokInputMgr::Get(); }

// Without a clock the time reads 0, which is never past an armed mEquipmentTime, so a delayed
// equipment screen simply waits.
float GameNow() { return KQClockMgr::Get() ? KQClockMgr::Get()->GetCurrentTime() : 0.0f; }
std::uint32_t RealTicks() { return KQClockMgr::Get() ? KQClockMgr::Get()->GetRealTicks() : 0; }

// A missing network manager counts as offline, so the game can then be paused.
bool IsOffline() {
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    return !network || network->IsGameLocal();
}

// Suspending is allowed only where no other console is playing along: single-player mode or a
// local game. The state manager must exist by the time this is called.
bool PausesGame() { return State()->InSinglePlayerMode() || IsOffline(); }

void SuspendGame() {
    if (IVokGameMgr* game = IVokGameMgr::Get()) game->Suspend();
}
void ResumeGame() {
    if (IVokGameMgr* game = IVokGameMgr::Get()) game->Unsuspend();
}

void MenuInputAll() {
    if (IVokInputMgr* input = Input()) input->SetFrontEndControls(true, kInputAllPlayers);
}
void GameInputAll() {
    if (IVokInputMgr* input = Input()) input->SetGameControls(kInputAllPlayers);
}

void SendLocalBool(std::uint16_t id, bool value) {
    KQSendMessage(id, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) { msg->AddPayload(value); });
}

// A case-sensitive test of the leading characters: the prefix "DIALOG" matches
// "DIALOG_INFO_ALT_TWO" as well as "DIALOG" itself.
bool StartsWith(const KQString& name, const char* prefix) {
    return std::strncmp(name.CStr(), prefix, std::strlen(prefix)) == 0;
}

void WritePhaseLine(const char* edge, std::uint8_t phase) {
    // The range test guards the table index; a phase outside Shell to PostAction is logged with an
    // empty word.
    const char* word = phase >= kGameStatePhase_Shell && phase <= kGameStatePhase_PostAction
                           ? kPhaseWords[phase - kGameStatePhase_Shell]
                           : "";
    KQChannelLine(0, "VokRootContainer::HandleGameStateChange: ", edge, " change to ", word);
    KQWriteMemoryLogLine(edge);
}

// An integer payload of any of the integer classes; false when there is none.
bool IntegerAt(const KQGameMessage* msg, std::uint32_t index, std::int64_t& value) {
    // The count is tested first, so a message with too few payloads gives false before any payload
    // is read.
    return index < msg->GetPayloadCount() && VokRulesMgr::PayloadInteger(msg, index, value);
}

}  // namespace

VokRootContainer* VokRootContainer::Get() { return GameRootSlot(); }

// Creates the container on the first call and returns the same one afterwards. The constructor
// fills the slot as well, so a container built without Create is also found by Get, though only
// Create hands it to KQRootContainer::SetRoot.
VokRootContainer* VokRootContainer::Create() {
    if (!GameRootSlot()) {
        auto* root = new VokRootContainer();
        GameRootSlot() = root;
        KQRootContainer::SetRoot(root);
    }
    return GameRootSlot();
}

// Both places are taken only when free: a second container neither replaces the first as root nor
// takes over its role as text input host.
VokRootContainer::VokRootContainer() {
    if (!GameRootSlot()) GameRootSlot() = this;
    if (!IVokTextInputHost::Get()) IVokTextInputHost::Set(this);
}

// The handlers go first, so no message is delivered to an object that is being torn down. The root
// slot is cleared only when this instance holds it, which leaves another container's claim in
// place.
VokRootContainer::~VokRootContainer() {
    UnregisterHandlers();
    delete mXBoxLiveIcon;
    IVokTextInputHost::Vacate(this);
    if (GameRootSlot() == this) GameRootSlot() = nullptr;
}

void VokRootContainer::Initialize() {
    MemoryTagScope tag(kResourceMemoryTag);
    BuildLiveIcon();
    KQRootContainer::Initialize();
}

void VokRootContainer::BuildLiveIcon() {
    // A repeated Initialize keeps the existing model; building another would lose the only pointer
    // to the first.
    if (mXBoxLiveIcon) return;
    mXBoxLiveIcon = new KQScreenSpaceModel();
    HUDCreateQuadModel(*mXBoxLiveIcon, 1, "xbox-live_icons.kqb");
    mXBoxLiveIcon->SetQuadPositions(0, kLiveIconRect, 0.01f);
    mXBoxLiveIcon->SetQuadTexCoords(0, kLiveIconUV);
    mXBoxLiveIcon->SetQuadColor(0, KQColor(62, 117, 243, 255));
}

void VokRootContainer::DrawLiveIcon() {
    KQASSERT_TEXT(mXBoxLiveIcon, "mXBoxLiveIcon");
    // The pointer is tested again after the assertion, so a build that carries on past a failed
    // assertion skips the drawing instead of using null.
    if (mXBoxLiveIcon && KQRenderer::Get()) mXBoxLiveIcon->Draw();
}

void VokRootContainer::Finish() {
    KQWriteMemoryLogLine("VokRootContainer::Finish: begin");
    // The autoexec lines are a developer's: only a development build runs them, and only
    // from the game's own data, never from a package that would bring console commands.
#if defined(KQ_DEBUG_TOOLS)
    KQString path;
    const KQModSystem* mods = KQModSystem::Get();
    if (mods && mods->FindFile(KQString("autoexecshellconsole.txt"), &path) && StartsWith(path, "d:\\")) {
        KQChannelLine(0, "*** loading ", path.CStr());
        if (KQConsole* console = KQConsole::GetInstancePointer()) console->ExecFile(path.CStr());
    } else {
        KQChannelLine(0, "*** could not find autoexecshellconsole.txt");
    }
#else
    KQChannelLine(0, "*** a release build skips autoexecshellconsole.txt");
#endif
    // The console child is looked up before KQContainer::Finish and the other bound children after
    // it. An entry is null when the layout lacks that child, so code that uses mBound tests it
    // first.
    mBound[kConsole] = FindChild(kBoundNames[kConsole]);
    KQContainer::Finish();
    KQRenderer* renderer = KQRenderer::Get();
    // The counterparts' pictures are the PDA's; their surface is kept from here on.
    if (renderer) mCounterpartTexture = renderer->GetSurface("pda_counterparts.kqb", kMemoryBlock_Interface);
    for (std::uint32_t i = kLoading; i <= kActionInfo; ++i) mBound[i] = FindChild(kBoundNames[i]);
    // The cast gives null both for a missing ACTION_INFO and for one of another class, and either
    // way the mode is left alone.
    if (auto* box = dynamic_cast<VokActionBox*>(mBound[kActionInfo])) box->SetMessageBoxMode(true);
    for (std::uint32_t i = 0; i < kLegendButtons; ++i) {
        mLegendButtons[i] = FindChild(kLegendNames[i]);
        if (mLegendButtons[i]) {
            // Hidden here as an ordinary child: DrawLegend updates the button by hand, and only
            // while its flag is set.
            mLegendButtons[i]->Show(false);
            mLegendButtons[i]->SetStateBits(kLegendState, true);
        }
        mLegendFlags[i] = false;
    }
    ShowButtonLegend(false);
    VokSceneContainer::PreloadShellMovies();
    if (renderer) renderer->GetModelManager().DisplayLoadedModels("Models after VokRootContainer Finishes");
    else KQChannelLine(0, "Models after VokRootContainer Finishes");
    KQWriteMemoryLogLine("VokRootContainer::Finish: end");
}

// Calls the KQComponent version for this object's own node and then decides child by child, so the
// screens in kKeepRenderNodes keep theirs. The legend buttons are not among them; DrawLegend makes
// their nodes again when needed.
void VokRootContainer::ReleaseRenderNode() {
    KQComponent::ReleaseRenderNode();
    for (std::uint16_t i = 0; i < GetChildCount(); ++i) {
        KQComponent* child = GetChild(i);
        bool keep = false;
        for (const char* name : kKeepRenderNodes) keep = keep || child->GetName() == name;
        if (!keep) child->ReleaseRenderNode();
    }
}

void VokRootContainer::RegisterHandlers() {
    // Without a message manager the flag stays false, so a later call can still register. Once
    // registered, further calls do nothing, which keeps each handler from being added twice.
    if (mHandlersRegistered || !IKQGameMessageMgr::Get()) return;
    KQRootContainer::RegisterHandlers();
    // The console toggle is in the list but is skipped both here and in UnregisterHandlers, so
    // this class neither adds nor removes a handler for it itself.
    for (std::uint16_t id : kLocalProcessIDs)
        if (id != kMsgID_ToggleConsoleDisplay) Handler::Register(this, id, &VokRootContainer::OnMessage, KQSenderRights::LocalOnly());
    // 98 is the host's word for one console: the host alone sends it.
    Handler::Register(this, kMsgID_SetPlayerState, &VokRootContainer::OnMessage, KQSenderRights::Host());
    Handler::Register(this, kMsgID_GameStateChanged, &VokRootContainer::HandleGameStateChange, KQSenderRights::LocalOnly());
    Handler::Register(this, kMsgID_SetupError, &VokRootContainer::OnSetupError, KQSenderRights::LocalOnly());
    Handler::Register(this, kMsgID_UI_Quit, &VokRootContainer::OnQuit, KQSenderRights::LocalOnly());
    Handler::Register(this, kMsgID_LoadGame, &VokRootContainer::OnLoadGame, KQSenderRights::Host());
    // Any console of the game may raise a message box; its payloads are checked.
    Handler::Register(this, kMsgID_DisplayMessageBox, &VokRootContainer::HandleDisplayMessageBox, KQSenderRights::Anyone());
    Handler::Register(this, kMsgID_AnnunciatorSpam, &VokRootContainer::OnAnnunciator, KQSenderRights::Host());
    Handler::Register(this, kMsgID_XboxConnectionStatus, &VokRootContainer::HandleXboxConnectionStatus,
                      KQSenderRights::LocalOnly());
    Handler::Register(this, kMsgID_GamePadRemoved, &VokRootContainer::OnGamePadRemoved, KQSenderRights::LocalOnly());
    Handler::Register(this, kMsgID_GamePadInserted, &VokRootContainer::OnGamePadInserted, KQSenderRights::LocalOnly());
    Handler::Register(this, kMsgID_ExitToShell, &VokRootContainer::OnExitToShell, KQSenderRights::LocalOnly());
    Handler::Register(this, kMsgID_LaunchFriendsList, &VokRootContainer::OnLaunchFriendsList, KQSenderRights::LocalOnly());
    Handler::Register(this, kMsgID_UIXExited, &VokRootContainer::OnUIXExited, KQSenderRights::LocalOnly());
    mHandlersRegistered = true;
}

// May be called repeatedly, as the destructor calls it whether or not handlers were ever
// registered. The base class is asked to unregister each time, even when this class holds no
// registrations.
void VokRootContainer::UnregisterHandlers() {
    KQRootContainer::UnregisterHandlers();
    if (!mHandlersRegistered) return;
    // Cleared before the manager is looked up, so if the manager is already gone the object still
    // counts as unregistered and RegisterHandlers can run again with a new one.
    mHandlersRegistered = false;
    IKQGameMessageMgr* messages = IKQGameMessageMgr::Get();
    if (!messages) return;
    for (std::uint16_t id : kLocalProcessIDs)
        if (id != kMsgID_ToggleConsoleDisplay) messages->UnregisterProcessor(id, this);
    for (std::uint16_t id : kOwnIDs) messages->UnregisterProcessor(id, this);
    // This asks about any registration of the object, those of the base class included, which is
    // why the base class has to unregister first.
    KQASSERT_TEXT(!messages->IsProcessorRegistered(this), "!IKQGameMessageMgr::Get()->IsProcessorRegistered(this)");
}

// --- The legend

void VokRootContainer::SetLegendButtons(bool a, bool b, bool y, bool x, bool start) {
    mLegendFlags[kLegendA] = a;
    mLegendFlags[kLegendB] = b;
    mLegendFlags[kLegendY] = y;
    mLegendFlags[kLegendX] = x;
    mLegendFlags[kLegendStart] = start;
}

// An index past the last button is ignored, and so is a button the layout lacks or builds from
// another class, since the cast then gives null.
void VokRootContainer::SetLegendText(std::uint32_t button, const KQUnicodeString& text) {
    if (button >= kLegendButtons) return;
    if (auto* b = dynamic_cast<KQButton*>(mLegendButtons[button])) b->SetLabel(text);
}

void VokRootContainer::SetLegendTextID(std::uint32_t button, std::uint32_t stringID) {
    if (button >= kLegendButtons) return;
    if (auto* b = dynamic_cast<KQButton*>(mLegendButtons[button])) b->SetLabelStringID(static_cast<std::int32_t>(stringID));
}

void VokRootContainer::ResetLegendTexts() {
    for (std::uint32_t i = 0; i < kLegendButtons; ++i) SetLegendTextID(i, kLegendStringIDs[i]);
}

bool VokRootContainer::IsChildVisible(const char* name) const {
    const KQComponent* child = FindChild(name);
    return child && child->IsVisible();
}

bool VokRootContainer::IsShellMenuVisible() const { return mBound[kShellMenu] && mBound[kShellMenu]->IsVisible(); }
bool VokRootContainer::IsEquipSetupVisible() const { return mBound[kEquipSetup] && mBound[kEquipSetup]->IsVisible(); }

// A mission launched straight from the command line (-mission, or joined with -client)
// starts in the action: the kit screen is opened on request only (the action menu, the
// console's openequipment).
bool VokRootContainer::KitScreenAtStart() {
    // Either launch flag is enough to keep the kit screen from opening by itself. Without a state
    // manager the answer is true.
    const IVokStateMgr* state = IVokStateMgr::Get();
    return !(state && (state->IsLaunchFlagSet(kLaunchFlag_Mission) || state->IsLaunchFlagSet(kLaunchFlag_Client)));
}

// Arms the equipment screen for a moment in game time. At time 120 with a delay of 3,
// StepEquipment acts on the first update after 123. A value of 0 in mEquipmentTime means nothing
// is armed.
void VokRootContainer::SetEquipmentDelay(float seconds) {
    if (KitScreenAtStart()) mEquipmentTime = GameNow() + seconds;
}

bool VokRootContainer::IsLegendDrawn() const {
    if (!mLegendEnabled) return false;
    const KQComponent* top = FirstVisibleChild();
    // With no visible child the legend may be drawn. Otherwise a dialog on top or a visible shell
    // menu hides it.
    return !top || (!StartsWith(top->GetName(), "DIALOG") && !IsShellMenuVisible());
}

void VokRootContainer::DrawLegend() {
    if (!IsLegendDrawn()) return;
    for (std::uint32_t i = 0; i < kLegendButtons; ++i) {
        KQComponent* button = mLegendButtons[i];
        if (!mLegendFlags[i] || !button) continue;
        // ReleaseRenderNode may have dropped the button's node when the shell was left, so it is
        // created again just before the update that needs it.
        if (!button->GetRenderNode() && button->HasStateBits(kState_HasRenderNode)) button->CreateRenderNode();
        button->Update();
    }
}

// --- The frame

void VokRootContainer::StepEquipment() {
    // A due time becomes a countdown of 1, which the decrement below uses up in the same call, so
    // the screen is asked for in the frame the delay runs out.
    if (mEquipmentTime > 0.0f && GameNow() > mEquipmentTime) {
        mEquipmentTime = 0.0f;
        mEquipmentCountdown = 1;
    }
    // The first test ends the call before the decrement, so an idle countdown stays at 0. A
    // countdown of 2 drops to 1 in the first call and returns, then reaches 0 in the second and
    // goes on.
    if (mEquipmentCountdown < 1 || --mEquipmentCountdown != 0) return;
    const IVokSimulationMgr* sim = IVokSimulationMgr::Get();
    if (!sim || !sim->IsSimulationRunning()) {
        // The simulation is not running yet, so the countdown goes back to 1 and the request is
        // tried again on each update until it is.
        mEquipmentCountdown = 1;
        return;
    }
    std::uint32_t active = 0;
    for (std::uint32_t i = 0; i < kMaxControllers; ++i) active += State()->IsPlayerActive(i) ? 1 : 0;
    // With two or more active players nothing is sent, and as the countdown is already 0 the
    // request is dropped, not tried again.
    if (active <= 1) SendLocalBool(kMsgID_ShowEquipSetup, true);
}

void VokRootContainer::Update() {
    KQRootContainer::Update();
    StepEquipment();
    DrawLegend();
    // ChangePhase sets the flag only on entering the action phase, so the phase test is what takes
    // the icon off the screen afterwards.
    if (mLiveIconShown && State()->InActionPhase()) DrawLiveIcon();
    CheckConnectionLoss();
}

// --- Game phases

void VokRootContainer::HandleGameStateChange(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokRootContainer::HandleGameStateChange";
    std::int64_t now = 0, before = 0;
    // Both words are needed to tell whether the phase changed. When one is missing or not an
    // integer, KQHasPayloads is called with the expected classes, its result is ignored and the
    // message is dropped.
    if (!IntegerAt(msg, 0, now) || !IntegerAt(msg, 1, before)) {
        KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQUInt}, kWho);
        return;
    }
    const std::uint8_t phase = IVokStateMgr::GetStatePhase(static_cast<std::uint32_t>(now));
    const std::uint8_t previous = IVokStateMgr::GetStatePhase(static_cast<std::uint32_t>(before));
    // Two state words can differ and still share a phase; such a change needs no new screens and
    // must not cancel a pending equipment screen.
    if (phase == previous) return;
    MemoryTagScope tag(kResourceMemoryTag);
    // Cancels an equipment screen left over from the previous phase. This has to come before
    // ChangePhase, because entering the action phase sets a new countdown that a later reset would
    // wipe out.
    mEquipmentCountdown = 0;
    mEquipmentTime = 0.0f;
    ChangePhase(phase, previous);
    // Pad removals still waiting are handled after the phase change, because several phases close
    // all open screens and would take a dialog opened earlier down with them.
    for (std::uint32_t i = 0; i < kMaxControllers; ++i)
        if (mPadRemovedPending[i]) HandleGamePadRemoved(i);
}

void VokRootContainer::ChangePhase(std::uint8_t phase, std::uint8_t previous) {
    if (phase < kGameStatePhase_Shell || phase > kGameStatePhase_PostAction) return;
    IVokStateMgr* state = State();
    // The after-action screen's keep-contents flag is its own class's, which the layout's
    // plain screen does not have.
    WritePhaseLine("begin", phase);
    switch (phase) {
        case kGameStatePhase_Shell:
            // A loaded game suppresses the mission movie and the kit screen only for its own
            // action phase; the flag is cleared here and after the action so that the next mission
            // has them again.
            mSavedGameLoading = false;
            SendLocalBool(kMsgID_IgnoreInput, false);
            if (IVokDataMgr* data = IVokDataMgr::Get(); data && !data->AreMissionLobbiesLoaded())
                data->LoadMissionLobbies();
            SnapshotShellModels();
            ++mShellEntries;
            CloseScreen(kConsoleScreenName);
            // Gives the container back the render node that the post-shell phase released.
            CreateRenderNode();
            VokSceneContainer::PreloadShellMovies();
            PlaceStatistics(false);
            // A mission asked for on the way back (retry, the next campaign mission) starts at
            // once: the shell is left again through the loading screen.
            if (VokSceneContainer::IsLaunchPending()) {
                // Cleared before the mission starts, so that one request starts one mission and
                // the next return to the shell stays in the shell.
                VokSceneContainer::SetLaunchPending(false);
                if (VokStateMgr* launcher = VokStateMgr::Get()) launcher->StartMission();
            }
            break;
        case kGameStatePhase_PostShell: {
            mShellReleasing = true;
            ShowButtonLegend(false);
            VokSceneContainer::RequestShellRelease();
            ReleaseRenderNode();
            CloseAllOpenScreens();
            // Opened only after ReleaseRenderNode: LOADING is not in kKeepRenderNodes, so a node
            // made before that call would be released with the others.
            OpenScreen("LOADING", false);
            state->PushGameState();
            // The phase sits in the top byte of the state word. The low 24 bits are kept and only
            // the phase is replaced: if PreAction were 3, 0x02000005 would become 0x03000005.
            const std::uint32_t word = (state->GetGameState() & 0x00FFFFFFu) |
                                       static_cast<std::uint32_t>(kGameStatePhase_PreAction) << 24;
            // Post-shell is only a passage: once the loading screen is up it asks for pre-action
            // itself, and the PreAction case recognises that route by its previous phase.
            KQSendMessage(kMsgID_ChangeGameStates, KQMessageRoute::SendLocal(),
                          [&](KQGameMessage* out) { out->AddPayloadULong(word); });
            mShellReleasing = false;
            break;
        }
        case kGameStatePhase_PreAction:
            ShowButtonLegend(false);
            if (IVokDisplayMgr* display = IVokDisplayMgr::Find()) display->SetChatLineDuration(3.1f);
            // The setup and the sync belong to a start out of the shell, so pre-action reached
            // from another phase skips them.
            if (previous == kGameStatePhase_PostShell) {
                if (state->InMultiplayerMode())
                    KQSendMessage(kMsgID_CreateMPToe, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim));
                state->SyncState(kSystemChannel_Sim, true, false, true, false);
            }
            break;
        case kGameStatePhase_Action:
            CloseAllOpenScreens();
            ShowButtonLegend(false);
            state->SyncState(kSystemChannel_Sim, true, false, true, false);
            PlaceStatistics(true);
            if (const IVokNetworkMgr* network = IVokNetworkMgr::Get()) mLiveIconShown = network->IsOnlineGame();
            KQSendMessage(kMsgID_IgnoreInput, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                          [](KQGameMessage* out) { out->AddPayload(false); });
            // The order of the tests matters, since StartMissionMovie pauses the game and opens
            // the movie when it succeeds. A loaded game gets neither movie nor kit screen, and a
            // mission whose movie starts gets no kit screen from here.
            if (!mSavedGameLoading && !StartMissionMovie()) {
                std::uint32_t active = 0;
                for (std::uint32_t i = 0; i < kMaxControllers; ++i) active += state->IsPlayerActive(i) ? 1 : 0;
                const VokStateMgr* concrete = VokStateMgr::Get();
                const bool vehicle = concrete && StartsWith(concrete->GetMissionFileName(), "sp_vehicle_");
                // Opens the kit screen on the second StepEquipment call from here, or later if the
                // simulation is not yet running. It is left out with more than one active player,
                // for missions whose file name begins with sp_vehicle_, and for command-line
                // launches.
                if (active == 1 && !vehicle && KitScreenAtStart()) mEquipmentCountdown = 2;
            }
            break;
        case kGameStatePhase_PostAction:
            mSavedGameLoading = false;
            SendLocalBool(kMsgID_IgnoreInput, false);
            CloseAllOpenScreens();
            MenuInputAll();
            OpenScreen(state->InMultiplayerMode() ? "MPAFTER_ACTION" : "AFTER_ACTION", false);
            PlaceStatistics(false);
            break;
        default: break;
    }
    WritePhaseLine("end", phase);
}

// The models loaded at each return to the shell: the first entry's are the shell's own, and
// a later entry names what a mission left loaded beside them. Two snapshots, the first and
// the latest, so a server that plays game after game keeps no growing list.
void VokRootContainer::SnapshotShellModels() {
    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer) return;
    KQModelManager& models = renderer->GetModelManager();
    // ChangePhase raises mShellEntries only after this call, so the first entry sees 0 and fills
    // snapshot 0. On the third entry the count is 2, snapshot 1 is overwritten and compared with
    // snapshot 0.
    const std::uint32_t snapshot = mShellEntries == 0 ? 0 : 1;
    models.SnapshotLoadedModels(snapshot);
    if (snapshot != 0) models.DiffLoadedModels(snapshot, 0);
}

// --- Messages

void VokRootContainer::ForwardToTop(KQGameMessage* msg) {
    // With no visible child the message is dropped.
    if (KQComponent* top = FirstVisibleChild()) top->ProcessMessage(msg);
}

void VokRootContainer::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    switch (msg->GetMessageID()) {
        case kMsgID_SetPlayerState: OnSetPlayerState(msg); return;
        case kMsgID_EnterChatInterface:
        case kMsgID_Delete:
        case kMsgID_XBtnNew:
        case kMsgID_ReportLastKeyPress: ForwardToTop(msg); return;
        case kMsgID_ComponentSelected: {
            const KQComponent* selected =
                msg->GetPayloadCount() > 0 ? dynamic_cast<const KQComponent*>(msg->GetPayload(0)) : nullptr;
            // Other dialogs may have an OK button too, so the parent's name decides. A selection
            // of anything else ends here and is not passed to the base class.
            if (selected && selected->GetName() == "OK" && selected->GetParent() &&
                selected->GetParent()->GetName() == "DIALOG_INFO_ALT_TWO") {
                // One OK serves one pad: the dialog is ended only when HandleNextPendingPad
                // reports that no other pad took its place.
                if (!HandleNextPendingPad()) EndPadDialog(msg->GetSenderPlayerNdx());
            }
            return;
        }
        case kMsgID_KeyPressed: OnKeyPressed(msg); return;
        case kMsgID_ShowScoreBoard: OnShowScoreBoard(msg); return;
        case kMsgID_ShowEquipSetup: OnShowEquipSetup(msg); return;
        default: KQRootContainer::ProcessMessage(msg); return;
    }
}

void VokRootContainer::OnSetPlayerState(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokRootContainer::ProcessMessage kMsgID_SetPlayerState";
    std::int64_t system = 0, value = 0;
    // The system byte comes as either 8-bit class, as the network manager reads it.
    if (!IntegerAt(msg, 0, system) || !IntegerAt(msg, 1, value)) {
        KQHasPayloads(msg, {kClassID_KQChar, kClassID_KQInt}, kWho);
        return;
    }
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    // Every console but the one named ignores the message. The cast brings a signed byte into
    // range: a system sent as -56 is compared as 200.
    if (!systems || static_cast<std::uint8_t>(system) != systems->GetLocalSystemID()) return;
    // Value 1 opens the lobby, but not in a local game, nor over the after-action screen. Value 2
    // opens CLIENT_JOIN without those tests, and other values do nothing.
    if (value == 1) {
        if (IsOffline()) return;
        if (State()->InPostActionPhase()) return;
        CloseAllOpenScreens();
        OpenScreen("GAME_LOBBY", false);
    } else if (value == 2) {
        CloseAllOpenScreens();
        OpenScreen("CLIENT_JOIN", false);
    }
}

// Hands one navigation step straight to the given screen, bypassing the message manager, so no
// other handler sees it. Directions 0 and 1 stand for positive and negative X, 2 and 3 for
// positive and negative Y. The message is created here, so it is released here.
void VokRootContainer::SendNavigation(KQComponent* top, std::uint8_t player, std::int32_t direction) {
    KQGameMessage* nav = KQGameMessage::Create(kMsgID_UIMessage);
    nav->SetSenderPlayerNdx(player);
    nav->AddPayload(static_cast<int>(kUIMessage_Navigate));
    nav->AddPayload(static_cast<int>(direction));
    top->ProcessMessage(nav);
    nav->Release();
}

void VokRootContainer::OnKeyPressed(KQGameMessage* msg) {
    KQComponent* top = FirstVisibleChild();
    if (!top) return;
    std::int64_t key = 0;
    if (!IntegerAt(msg, 0, key)) return;
    const std::uint8_t player = msg->GetSenderPlayerNdx();
    std::int32_t direction = -1;
    switch (key) {
        case 45: case 52: case 181: direction = 2; break;
        case 46: case 53: case 186: direction = 3; break;
        case 47: case 183: direction = 0; break;
        case 48: case 184: direction = 1; break;
        default: break;
    }
    if (direction >= 0) {
        // A direction key moves the selection only when its second payload is a true bool. In the
        // other cases the key is swallowed and not forwarded to the screen.
        if (msg->GetPayloadChecked(1, kClassID_KQBool) && msg->GetPayloadBool(1)) SendNavigation(top, player, direction);
        return;
    }
    // Keys 1 and 2 carry the X and Y stick values and go on below; any other key is the top
    // screen's own business.
    if (key != 1 && key != 2) {
        top->ProcessMessage(msg);
        return;
    }
    std::int64_t wide = 0;
    // The player number indexes the stick arrays below, so an out-of-range one has to be turned
    // away here.
    if (!IntegerAt(msg, 1, wide) || player >= kMaxControllers) return;
    const std::int32_t value = static_cast<std::int32_t>(wide);
    std::int32_t& last = key == 1 ? mLastStickX[player] : mLastStickY[player];
    if (mTextInputCircle && mTextInputCircle->IsVisible()) {
        // The text circle needs both axes as they are, small values included, so this comes before
        // the dead zone and the repeat limit.
        last = value;
        mTextInputCircle->UpdateSelection(mLastStickX[player], mLastStickY[player]);
        return;
    }
    // Nothing is sent inside the dead zone, but the value is still stored. After the stick has
    // come to rest at 0 the signs no longer match, so the next push acts at once without waiting
    // for the repeat time.
    if (value < kStickDeadZone && value > -kStickDeadZone) {
        last = value;
        return;
    }
    const std::uint32_t now = RealTicks();
    const bool sameSign = (value > 0 && last > 0) || (value < 0 && last < 0);
    // A stick held one way repeats at most once per kNavigationRepeatMs, while a flip from 20000
    // to -20000 passes immediately. The unsigned subtraction stays right when the tick count
    // wraps: 5 minus 0xFFFFFFFB is 10. The time is shared by both axes and all players.
    if (sameSign && now - mLastRepeatTime < kNavigationRepeatMs) return;
    mLastRepeatTime = now;
    last = value;
    SendNavigation(top, player, key == 1 ? (value > 0 ? 0 : 1) : (value > 0 ? 2 : 3));
}

// In a networked multiplayer game this does nothing and the screen opens over a running game.
// Otherwise the notice is sent before the suspend, so the pause is announced ahead of time.
void VokRootContainer::PauseIfOffline() {
    if (!PausesGame()) return;
    KQSendMessage(kMsgID_AboutToPauseAction, KQMessageRoute::SendScope0(kSystemChannel_Sim));
    SuspendGame();
}

// The counterpart of PauseIfOffline. The controllers are reactivated even when the game was never
// paused, so a networked game has to call this as well.
void VokRootContainer::Resume() {
    State()->ActivateControllersOfActivePlayers();
    if (!PausesGame()) return;
    KQSendMessage(kMsgID_AboutToResumeAction, KQMessageRoute::SendScope0(kSystemChannel_Sim));
    ResumeGame();
}

// Returns true only when the game has been suspended and the movie screen asked to open;
// ChangePhase relies on false to go on to the kit screen. The tests come before any side effect,
// so a mission without a movie changes nothing.
bool VokRootContainer::StartMissionMovie() {
    IVokDataMgr* data = IVokDataMgr::Get();
    const MissionFile* mission = data ? data->GetMission() : nullptr;
    auto* movies = dynamic_cast<MovieScreen*>(mBound[kIntroMovie]);
    if (!mission || mission->GetBriefingMovieName().IsEmpty() || !movies || !PausesGame()) return false;
    MenuInputAll();
    KQSendMessage(kMsgID_AboutToPauseAction, KQMessageRoute::SendScope0(kSystemChannel_Sim));
    SuspendGame();
    // The movie name has to be set before the screen opens, as the same screen serves every
    // mission.
    movies->SetMissionMovie(mission->GetBriefingMovieName().CStr());
    OpenScreen("INTRO_MOVIE", false);
    return true;
}

void VokRootContainer::OnShowScoreBoard(KQGameMessage* msg) {
    if (!msg->GetPayloadChecked(0, kClassID_KQBool) || State()->IsTrainingMode() || !FindChild("SCOREBOARD")) return;
    if (msg->GetPayloadBool(0)) {
        // A repeated request to show it ends here, so the game is not suspended a second time for
        // one resume.
        if (IsChildVisible("SCOREBOARD")) return;
        if (IVokInputMgr* input = Input()) input->SetScoreboardControls();
        PauseIfOffline();
        CloseAllOpenScreens();
        OpenScreen("SCOREBOARD", false);
    } else if (IsChildVisible("SCOREBOARD")) {
        CloseAllOpenScreens();
        GameInputAll();
        Resume();
    }
}

void VokRootContainer::OnShowEquipSetup(KQGameMessage* msg) {
    // A layout without the equipment screen has nothing to pause the game for.
    if (!msg->GetPayloadChecked(0, kClassID_KQBool) || !mBound[kEquipSetup]) return;
    const bool show = msg->GetPayloadBool(0);
    // Asking for the state it is already in does nothing, which keeps one resume to each pause.
    if (show == IsEquipSetupVisible()) return;
    if (show) {
        MenuInputAll();
        PauseIfOffline();
        CloseAllOpenScreens();
        OpenScreen("EQUIP_SETUP", false);
    } else {
        CloseAllOpenScreens();
        const IVokDisplayMgr* display = IVokDisplayMgr::Find();
        // In letterbox mode the game controls are not handed back on closing; only the quit
        // control is.
        if (display && display->IsLetterBoxMode()) {
            if (IVokInputMgr* input = Input()) input->SetQuitOnlyControls();
        } else {
            GameInputAll();
        }
        Resume();
    }
}

void VokRootContainer::OnQuit(KQGameMessage* msg) {
    if (!msg->GetPayloadChecked(0, kClassID_KQBool)) return;
    // A true payload only lifts the quit guard. A false one is the press itself and goes on below.
    if (msg->GetPayloadBool(0)) {
        mQuitGuard = false;
        return;
    }
    const std::uint8_t player = msg->GetSenderPlayerNdx();
    const KQComponent* top = FirstVisibleChild();
    if (top && (StartsWith(top->GetName(), "DIALOG") || top->GetName() == "SHELL_MENU_NEW" || top->GetName() == "ACTION_MENU")) {
        // On a dialog or one of these menus the press counts as an accept, sent in the name of the
        // player who pressed.
        KQGameMessage* accept = KQGameMessage::Create(kMsgID_Accept);
        accept->SetSenderPlayerNdx(player);
        IKQGameMessageMgr::SendLocal(accept);
        accept->Release();
        return;
    }
    const std::uint16_t open = GetOpenScreenCount();
    const KQComponent* oldest = GetOpenScreen(0);
    // Null when no screen is open. A non-null oldest screen means there is at least one, so newest
    // may be used wherever oldest has been tested.
    const KQComponent* newest = open ? GetOpenScreen(static_cast<std::uint16_t>(open - 1)) : nullptr;
    if (mStartScreenQuitPending && !mQuitGuard) {
        // The pending request is used up even when the oldest screen is not the start screen; in
        // that case the press has no further effect.
        mStartScreenQuitPending = false;
        if (auto* start = dynamic_cast<StartScreen*>(const_cast<KQComponent*>(oldest));
            start && start->GetName() == "STARTSCREEN")
            start->ShowYesNoDialog(player);
        return;
    }
    KQString target;
    IVokStateMgr* state = State();
    if (state->InActionPhase()) {
        KQSendMessage(kMsgID_DisplayMessageBox, KQMessageRoute::SendAll(kSystemChannel_Sim), [](KQGameMessage* out) {
            out->AddPayload(static_cast<unsigned int>(kNoStringID));
            out->AddPayload("");
            out->AddPayload(0.0f);
            out->AddPayload(false);
            out->AddPayload(false);
        });
        // While one of these is the oldest open screen, the press opens nothing over it.
        if (oldest && (oldest->GetName() == "SAVE_MENU" || oldest->GetName() == "OPTIONS" ||
                       oldest->GetName() == "SAVE_LOAD" || StartsWith(oldest->GetName(), "DIALOG")))
            return;
        if (oldest && oldest->GetName() == "ACTION_MENU") {
            // The newest screen is already open, so the IsScreenOpen test further down ends the
            // call: a press with the action menu at the bottom opens no second one.
            target = newest->GetName();
        } else {
            KQSendMessage(kMsgID_CloseCommandMap, KQMessageRoute::SendLocal());
            target = "ACTION_MENU";
        }
    } else if (state->InShellPhase() || state->InPostActionPhase()) {
        // Returning on an empty list also makes sure that newest is not null in the next test.
        if (open == 0 || !IsLegendStart() || IsShellMenuVisible()) return;
        if (open > 1 && StartsWith(newest->GetName(), "DIALOG")) return;
        if (!FirstVisibleChild()) return;
        target = "SHELL_MENU_NEW";
    }
    // No phase above picked a screen, so the press can only skip a visible intro movie, which is
    // given a kMsgID_Delete directly.
    if (target.Length() == 0) {
        if (mBound[kIntroMovie] && mBound[kIntroMovie]->IsVisible()) {
            KQGameMessage* skip = KQGameMessage::Create(kMsgID_Delete);
            mBound[kIntroMovie]->ProcessMessage(skip);
            skip->Release();
        }
        return;
    }
    if (IsScreenOpen(target.CStr())) return;
    // Names the player in control before the menu opens, so that word is sent ahead of the screen
    // it concerns.
    KQSendMessage(kMsgID_ControllingPlayer, KQMessageRoute::SendLocal(),
                  [&](KQGameMessage* out) { out->AddPayload(static_cast<unsigned char>(player)); });
    OpenScreen(target.CStr(), false);
    const std::uint16_t count = GetOpenScreenCount();
    // The screen underneath becomes the owner of the one just opened. The name is checked because
    // the newest entry need not be the target if the open did not take effect, and the count
    // because an owner needs a second screen.
    if (count > 1 && GetOpenScreen(static_cast<std::uint16_t>(count - 1))->GetName() == target)
        GetOpenScreen(static_cast<std::uint16_t>(count - 1))->SetOwner(GetOpenScreen(static_cast<std::uint16_t>(count - 2)));
}

void VokRootContainer::OnSetupError(KQGameMessage* msg) {
    std::int64_t code = 0;
    // Only code 0 leads back to the main screen; other codes and unreadable payloads are ignored.
    if (!IntegerAt(msg, 0, code) || code != 0) return;
    CloseAllOpenScreens();
    // The post-shell phase may have released the container's render node, so it is created again
    // before MAIN opens.
    CreateRenderNode();
    OpenScreen("MAIN", false);
}

// Read on entering the action phase, where it holds back the mission movie and the kit screen.
void VokRootContainer::OnLoadGame(KQGameMessage*) { mSavedGameLoading = true; }

void VokRootContainer::OnExitToShell(KQGameMessage*) {
    KQSendMessage(kMsgID_CloseAllScreens, KQMessageRoute::SendLocal());
    OpenScreen("MULTI_PLAYER", false);
}

void VokRootContainer::OnAnnunciator(KQGameMessage* msg) {
    std::int64_t number = 0;
    if (!IntegerAt(msg, 3, number)) {
        KQHasPayloads(msg, {kClassID_KQInt, kClassID_KQInt, kClassID_KQInt, kClassID_KQInt}, "VokRootContainer annunciator");
        return;
    }
    // The number is added to kAnnunciatorTextID, so it must lie from 0 to kMaxAnnunciator
    // inclusive or it would pick an unrelated string.
    if (number < 0 || number > kMaxAnnunciator) {
        KQASSERT_TEXT(false, "errorWithAnnunciatorMessages");
        return;
    }
    std::int64_t company = 0, platoon = 0;
    IntegerAt(msg, 0, company);
    IntegerAt(msg, 1, platoon);
    const VokRulesMgr* rules = VokRulesMgr::Get();
    // Tested on the 64-bit values before they are narrowed: 0x100000000 cast to 32 bits would
    // become 0 and pass for the first company.
    const bool inRange = company >= 0 && platoon >= 0 && company <= 0xFFFF && platoon <= 0xFFFF;
    const Platoon* group =
        rules && inRange ? rules->GetPlatoon(static_cast<std::uint32_t>(company), static_cast<std::uint32_t>(platoon))
                         : nullptr;
    if (!group) {
        KQChannelLine(0, "VokRootContainer annunciator ", static_cast<int>(number), " - no such platoon, dropped");
        return;
    }
    const KQSystemIDSet systems = rules->GetPlatoonPlayerSystems(static_cast<std::uint32_t>(company),
                                                                 static_cast<std::uint32_t>(platoon), kSystemChannel_Sim);
    // No player's console belongs to the platoon, so there is nobody to send the line to.
    if (systems == 0) return;
    KQUnicodeString text(u"Alpha: ");
    if (const KQStrMgr* strings = KQStrMgr::Instance())
        text += strings->GetString(kAnnunciatorTextID + static_cast<std::uint32_t>(number));
    // The line is the platoon's: its leader player names it. A platoon no player leads (a
    // single-player game's) speaks through the host's own first player.
    std::uint8_t sender = group->GetLeaderPlayer().GetByte();
    if (sender == kPlayerID_Undefined) {
        const IKQSystemDirectory* directory = IKQSystemDirectory::Get();
        sender = directory ? directory->GetLocalPlayerID(0).GetByte() : 0;
    }
    // The destination mask limits the line to the consoles of the platoon's players, while the
    // sender byte inside the payload says who appears to speak.
    KQSendMessage(kMsgID_RemoteTextChat, KQMessageRoute::MasterSend(kSystemChannel_Sim, false), [&](KQGameMessage* out) {
        out->AddPayload(static_cast<unsigned char>(sender));
        out->AddPayload(static_cast<char>(2));
        out->AddPayload(text);
        out->AddPayload(static_cast<char>(0));
        out->SetDestinationByMask(systems);
    });
}

void VokRootContainer::OnLaunchFriendsList(KQGameMessage* msg) {
    if (!msg->GetPayloadChecked(0, kClassID_KQBool) || !msg->GetPayloadBool(0)) return;
    IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    const std::uint8_t player = msg->GetSenderPlayerNdx();
    // The list is the signed-in account's own: a guest has none.
    if (!online || player >= kMaxControllers || !State()->IsPlayerSignedInToLive(player) ||
        State()->IsPlayerLiveGuest(player))
        return;
    KQChannelLine(0, "Launching Friends list");
    // The backdrop is already up, so a second request must not pause the game again.
    if (IsChildVisible("UIX_BKGRND")) return;
    MenuInputAll();
    PauseIfOffline();
    // Set before the backdrop opens, because opening it is what starts the chosen feature.
    online->SetUIXFeatureToStart(1, player, 0);
    if (!FindChild("UIX_BKGRND")) {
        // Without the backdrop screen in the layout the pages start at once, as its opening
        // would start them.
        mLiveListOpenedInGame = online->StartUIXFeature();
        if (!mLiveListOpenedInGame) online->ClearUIXFeatureToStart();
        return;
    }
    // Tells OnUIXExited that this handler opened the pages and that the game has to be given back
    // when they close.
    mLiveListOpenedInGame = true;
    CloseAllOpenScreens();
    OpenScreen("UIX_BKGRND", false);
}

void VokRootContainer::OnUIXExited(KQGameMessage*) {
    // Pages that were not opened through OnLaunchFriendsList leave the game's input and pause
    // state alone.
    if (!mLiveListOpenedInGame) return;
    mLiveListOpenedInGame = false;
    // The flag is already cleared by now, so if the game left the action phase while the list was
    // open, the input and screens of the new phase stay as they are.
    if (!State()->InActionPhase()) return;
    GameInputAll();
    Resume();
    CloseAllOpenScreens();
}
