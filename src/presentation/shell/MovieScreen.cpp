/*
 * Plays one full-screen movie at a time and runs the step that belongs after it. A caller picks a
 * mode through one of the setters and then opens the screen; Show resolves and opens the movie,
 * and UpdateRenderNode decodes and draws it until it ends or a button is pressed. Both endings go
 * through MovieFinished into AfterMovie, which reads the mode flags to choose between returning to
 * the opener, resuming the mission, closing, or moving along the start-up chain. A movie missing
 * from the game's files takes the same path at once, so its follow-up still happens.
 */
#include "presentation/shell/MovieScreen.h"

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "core/memory/KQMemoryLog.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/input/IVokInputMgr.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "main/IVokGameMgr.h"
#include "presentation/root/VokRootContainer.h"
#include "render/KQRenderer.h"
#include "state/IVokDataMgr.h"
#include "state/IVokSoundMgr.h"
#include "state/IVokStateMgr.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

using Handler = KQGameMessageHandler<MovieScreen>;

// The real clock's: the game clock stands still in the front end.
std::uint32_t NowTicks() { return KQClockMgr::Get() ? KQClockMgr::Get()->GetRealTicks() : 0; }

void ServiceSound() {
    if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->ServiceAudio();
}

// A movie's path on the game's drives through the content file system, by its file name.
bool ResolveMovie(const KQString& name, KQString& path) {
    // The directory and the letter case of the name do not matter: "D:\Video\Intro.XMV" is looked
    // up as "intro.xmv". Without a file system the lookup fails, and PlayCurrent treats the movie
    // as finished.
    const KQModSystem* mods = KQModSystem::Get();
    KQString file = KQGetFileName(name);
    file.ToLower();
    return mods && mods->FindFile(file, &path);
}

}  // namespace

MovieScreen::MovieScreen() : mMovieName(kFirstLogo) {}

// The handlers are registered with this object's pointer, so they have to go before the object
// does.
MovieScreen::~MovieScreen() { UnregisterHandlers(); }

void MovieScreen::RegisterHandlers() {
    VokSceneContainer::RegisterHandlers();
    // Registering twice is harmless to this class's own handlers because of the flag. Without a
    // message manager the flag stays false, so a later call can still register.
    if (mHandlersRegistered || !IKQGameMessageMgr::Get()) return;
    Handler::Register(this, kMsgID_GamePadRemoved, &MovieScreen::OnGamePadChange);
    Handler::Register(this, kMsgID_GamePadInserted, &MovieScreen::OnGamePadChange);
    // After the simulation's own handler, which lets the game clock go.
    Handler::Register(this, kMsgID_GameStarting, &MovieScreen::OnGameStarting, KQSenderRights::Host(), -1);
    mHandlersRegistered = true;
}

void MovieScreen::UnregisterHandlers() {
    VokSceneContainer::UnregisterHandlers();
    IKQGameMessageMgr* messages = IKQGameMessageMgr::Get();
    // Cleared even when the message manager is already gone, so that RegisterHandlers can start
    // afresh.
    mHandlersRegistered = false;
    if (!messages) return;
    for (std::uint16_t id : {kMsgID_StorageDevicesChanged, kMsgID_GamePadRemoved, kMsgID_GamePadInserted, kMsgID_GameStarting})
        messages->UnregisterProcessor(id, this);
    KQASSERT_TEXT(!messages->IsProcessorRegistered(this), "!IKQGameMessageMgr::Get()->IsProcessorRegistered(this)");
}

void MovieScreen::OnGamePadChange(KQGameMessage*) {
    // A pad pulled or plugged in ends the attract movie as a button press would; other movies play
    // on.
    if (mAttract && IsVisible()) MovieFinished();
}

void MovieScreen::OnGameStarting(KQGameMessage*) {
    // The mission's own movie holds the game it opened on: its clock stays paused until the
    // movie's end resumes the game.
    if (!mMissionMovie || mFinished || !IsVisible()) return;
    // A movie that is finished or was skipped must not get here: MissionMovieDone has then resumed
    // the game, and suspending the clock again would leave nothing on this screen to release it.
    if (KQClockMgr* clock = KQClockMgr::Get()) clock->Suspend();
}

void MovieScreen::Finish() {
    VokSceneContainer::Finish();
    SetCurrentComponentAll(FindChild("CHILD"));
}

void MovieScreen::SetOutroMovie(const char* path) {
    mMovieName = path ? path : "";
    if (mMovieName == kOutroOldName) mMovieName = kOutro;
    mOutro = true;
    // Each of the three mode setters raises its own flag and lowers the other two, because
    // AfterMovie and Show branch on them.
    mMissionMovie = mAttract = false;
}

void MovieScreen::SetMissionMovie(const char* path) {
    mMovieName = path ? path : "";
    mMissionMovie = true;
    mOutro = mAttract = false;
}

void MovieScreen::SetAttractMode(std::int32_t exitAction) {
    mAttract = true;
    // Takes no path: Show puts kAttract in as the movie name when the screen opens.
    mAttractExitAction = exitAction;
    mOutro = mMissionMovie = false;
}

void MovieScreen::Show(bool visible) {
    // A repeated call must not restart the movie or hand out the controls a second time.
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    if (VokRootContainer* root = VokRootContainer::Get()) root->ShowButtonLegend(false);
    IVokInputMgr* input = IVokInputMgr::Get();
    if (visible) {
        SetCurrentComponentAll(FindChild("CHILD"));
        IVokDataMgr* data = IVokDataMgr::Get();
        // Marks the intro as not done when the chain starts from the first logo; SkipToMainMenu
        // sets it again at the chain's end.
        if (mMovieName == kFirstLogo && data) data->SetIntroDone(false);
        if (mAttract) {
            if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StopStreams();
            mMovieName = kAttract;
        }
        // May run the whole follow-up before it returns, when no movie is found. mFinished is then
        // still true, and the check below leaves the bindings that the follow-up set up alone.
        PlayCurrent();
        // No button messages while the movie plays: a press only skips it.
        if (!mFinished && input) input->ClearControls();
        return;
    }
    // MissionMovieDone sets the game controls before it closes the screen; the front-end controls
    // below would replace them.
    if (mMissionMovie) return;
    if (input) input->SetFrontEndControls(true, kInputAllControllers);
    if (mAttract) {
        // Brings back the menu music that was stopped when the attract movie opened.
        if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StartMenuStream();
    }
}

// Starts mMovieName, or skips it if it cannot be found. With both logos missing, for example, the
// first call reaches MovieFinished, SkipToMainMenu and this method again for the second logo, then
// once more for the intro, which plays.
void MovieScreen::PlayCurrent() {
    mFinished = false;
    KQString path;
    if (ResolveMovie(mMovieName, path)) {
        mMovie->Open(path.CStr(), false);
    } else {
        KQChannelLine(0, "MovieScreen: ", mMovieName.CStr(), " is not in the game's files; skipped");
        MovieFinished();
    }
    // The outro's skip delay counts from here, after the file has been opened, so loading time
    // does not use it up.
    mStartTime = NowTicks();
}

void MovieScreen::UpdateRenderNode() {
    if (mFinished || !IsVisible()) return;
    // Sound is serviced before the decode and again after it while the movie goes on, so one slow
    // frame leaves a shorter gap between services.
    ServiceSound();
    mMovie->DecodeFrame();
    mMovie->Draw();
    IVokInputMgr* input = IVokInputMgr::Get();
    bool skip = input && input->IsAnyButtonPressed();
    // Only the button is held off, not the movie's own end. With a start at 5000 ms, a press at
    // 5999 is ignored and one at 6000 counts.
    if (mOutro && NowTicks() < mStartTime + kOutroSkipDelayMs) skip = false;
    if (!mMovie->IsPlaying() || skip) MovieFinished();
    else ServiceSound();
}

void MovieScreen::MovieFinished() {
    // Set before AfterMovie, since PlayCurrent clears it again when the chain goes on to another
    // movie.
    mFinished = true;
    if (IVokInputMgr* input = IVokInputMgr::Get()) input->SkipNextUpdate();
    AfterMovie();
}

void MovieScreen::AfterMovie() {
    // The attract flag wins over the outro flag, because SkipToMainMenu raises mOutro without
    // lowering mAttract.
    if (mOutro && !mAttract) {
        OutroDone();
        return;
    }
    if (mMissionMovie) {
        MissionMovieDone();
        return;
    }
    if (mAttract) {
        switch (mAttractExitAction) {
            case 1:
            case 2:
            case 3:
                StopMovie();
                CloseSelf();
                return;
            // Goes on to SkipToMainMenu. The name is kAttract by then, which matches neither logo,
            // so the main menu follows directly.
            case 0: break;
            default: KQASSERT_TEXT(false, "false"); return;
        }
    }
    SkipToMainMenu();
}

// Tells by the current name how far the chain has come, so the name must change before each
// PlayCurrent.
void MovieScreen::SkipToMainMenu() {
    if (mMovieName == kFirstLogo) {
        mMovieName = kSecondLogo;
        PlayCurrent();
        return;
    }
    if (mMovieName == kSecondLogo) {
        mMovieName = kIntro;
        PlayCurrent();
        return;
    }
    KQWriteMemoryLogLine("MovieScreen::SkipToMainMenu(): begin");
    // The player is closed and its textures are released before the main menu is entered.
    StopMovie();
    if (IVokDataMgr* data = IVokDataMgr::Get()) data->SetIntroDone(true);
    if (IVokGameMgr* game = IVokGameMgr::Get()) game->ReturnToMainMenu();
    mOutro = true;
    KQWriteMemoryLogLine("MovieScreen::SkipToMainMenu(): end");
}

void MovieScreen::StopMovie() {
    mMovie->Close();
    mMovie->ReleaseTextures();
    // The mission movie leaves a white screen behind, the others a black one. The mode flag must
    // therefore still be unchanged when this runs.
    if (KQRenderer* renderer = KQRenderer::Get()) renderer->Clear(false, true, mMissionMovie ? kWhite : kBlack);
}

void MovieScreen::OutroDone() {
    StopMovie();
    CloseSelf();
    // The after-action screen takes its legend, its texts and its updates back. It opened the
    // outro as this screen's owner; another opener's screens hold it.
    KQComponent* owner = GetOwner();
    // The owner is preferred; otherwise the screen is looked up among the owner's children. If
    // neither gives a scene container, the cast yields null and nobody is told.
    KQComponent* screen = owner && owner->GetName() == "AFTER_ACTION" ? owner : FindOwnersChild("AFTER_ACTION");
    if (auto* afterAction = dynamic_cast<VokSceneContainer*>(screen)) afterAction->OnEndMovieFinished();
}

void MovieScreen::MissionMovieDone() {
    IVokStateMgr* state = IVokStateMgr::Get();
    KQASSERT_TEXT(state && state->InSinglePlayerMode(), "IVokStateMgr::Get()->InSinglePlayerMode()");
    // Control goes back to the players before the game is unsuspended, so the action does not
    // resume with the bindings still cleared by Show.
    if (IVokInputMgr* input = IVokInputMgr::Get()) input->SetGameControls(kInputAllPlayers);
    if (VokStateMgr* concrete = VokStateMgr::Get()) concrete->ActivateControllersOfActivePlayers();
    KQSendMessage(kMsgID_AboutToResumeAction, KQMessageRoute::SendScope0(kSystemChannel_Sim));
    if (IVokGameMgr* game = IVokGameMgr::Get()) game->Unsuspend();
    StopMovie();
    CloseSelf();
    if (VokRootContainer* root = VokRootContainer::Get()) root->SetEquipmentDelay(0.5f);
    KQSendMessage(kMsgID_TriggerOverlay, KQMessageRoute::SendScope0(kSystemChannel_Sim), [](KQGameMessage* msg) {
        // The payload entries are told apart by position and type, so their order and the literal
        // suffixes are part of the message.
        msg->AddPayload(1u);
        msg->AddPayload(0.5f);
        msg->AddPayload(0.0f);
        msg->AddPayload(0.0f);
        msg->AddPayload(false);
    });
}

void MovieScreen::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    switch (msg->GetMessageID()) {
        case kMsgID_UIMessage:
            // A request to navigate away counts as ending the movie, so the follow-up for the mode
            // still runs instead of the base's navigation.
            if (IsNavigationRequest(msg)) AfterMovie();
            else VokSceneContainer::ProcessMessage(msg);
            return;
        case kMsgID_EnterChatInterface:
        case kMsgID_ComponentPressed:
        case kMsgID_ComponentSelected:
        case kMsgID_KeyPressed:
        case kMsgID_KeyTyped:
        case kMsgID_Back:
        case kMsgID_Delete:
        case kMsgID_NextScreen: AfterMovie(); return;
        default: VokSceneContainer::ProcessMessage(msg); return;
    }
}
