/*
 * Supplies what the front-end screens have in common: message dispatch to overridable hooks, the
 * background movies with their transition, the menu soldiers and a few save and mission helpers.
 * Movies, transition and soldiers live in one state shared by all screens, so a change made
 * through one screen shows in the others. Selecting a movie only records it and starts the timer;
 * Update then draws the enabled movies and moves the transition on. Soldiers are acquired in
 * CreateRenderNode and given up in ReleaseRenderNode, but only after RequestShellRelease has been
 * called.
 */
#include "presentation/shell/VokSceneContainer.h"

#include <cstring>

#include "core/console/KQConsole.h"
#include "core/files/KQModSystem.h"
#include "core/object/KQPrimitives.h"
#include "effects/ui/UICamera.h"
#include "effects/ui/UIHuman.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "hud/IVokDisplayMgr.h"
#include "hud/IVokUIDataMgr.h"
#include "presentation/root/VokRootContainer.h"
#include "render/KQRenderer.h"
#include "scene/camera/KQCamera.h"
#include "state/IVokDataMgr.h"
#include "state/IVokStateMgr.h"
#include "ui/text/KQTextComponent.h"

namespace {

// The movie pointers are handed in through SetShellMovie and are never deleted here. The enabled
// flags say which movies are drawn, while current and previous name the two sides of a transition.
struct Shared {
    IVokShellMovie* movies[VokSceneContainer::kMovies] = {};
    bool enabled[VokSceneContainer::kMovies] = {};
    std::uint32_t transitionStart = 0;
    std::uint32_t lastBlink = 0;
    KQComponent* transition = nullptr;
    bool running = false;
    std::uint32_t current = 0;
    std::uint32_t previous = 0;
    bool releaseRequested = false;
    // The menu soldiers every screen draws: one set, so that a release through any screen
    // leaves none of them pointing at a deleted soldier.
    UIHuman* soldiers[VokSceneContainer::kUISoldiers] = {};
    std::int32_t saveBlocksNeeded = 0;
    bool launchPending = false;
    KQString currentName = KQString("shellmovie.xmv");
};

// Built on the first call, so the state is ready whatever the order in which other static objects
// are initialised.
Shared& S() {
    static Shared shared;
    return shared;
}

// Both variables are registered with the console by address, so they can change between two
// frames; UpdateTransition therefore reads them afresh on every step.
float gTransTime = 300.0f;
bool gShowTrans = false;
KQConsoleVariable gTransTimeVariable("transTime", &gTransTime, "float", 0);
KQConsoleVariable gShowTransVariable("showTrans", &gShowTrans, "bool", 0);

std::uint32_t RealMs() { return KQClockMgr::Get() ? KQClockMgr::Get()->GetRealTicks() : 0; }

bool FindMovie(const KQString& name, KQString& path) {
    const KQModSystem* mods = KQModSystem::Get();
    return mods && mods->FindFile(name, &path);
}

}  // namespace

float& VokSceneContainer::TransitionTime() { return gTransTime; }
bool& VokSceneContainer::ShowTransition() { return gShowTrans; }

void VokSceneContainer::ResetShared() {
    // The players outlive a reset, so their pointers are carried across it. Everything else
    // returns to its default, and the soldier slots are emptied without deleting the soldiers.
    IVokShellMovie* movies[kMovies];
    for (std::uint32_t i = 0; i < kMovies; ++i) movies[i] = S().movies[i];
    S() = Shared();
    for (std::uint32_t i = 0; i < kMovies; ++i) S().movies[i] = movies[i];
}

void VokSceneContainer::SetShellMovie(std::uint32_t index, IVokShellMovie* movie) {
    if (index < kMovies) S().movies[index] = movie;
}
bool VokSceneContainer::IsMovieEnabled(std::uint32_t index) { return index < kMovies && S().enabled[index]; }
std::uint32_t VokSceneContainer::GetCurrentMovie() { return S().current; }
bool VokSceneContainer::IsTransitionRunning() { return S().running; }
bool VokSceneContainer::IsReleaseRequested() { return S().releaseRequested; }

bool VokSceneContainer::NameIs(std::initializer_list<const char*> names) const {
    for (const char* n : names)
        if (GetName() == n) return true;
    return false;
}

void VokSceneContainer::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    switch (msg->GetMessageID()) {
        case kMsgID_ComponentSelected: {
            const KQComponent* selected =
                msg->GetPayloadCount() > 0 ? dynamic_cast<const KQComponent*>(msg->GetPayload(0)) : nullptr;
            // Any other selection ends here without reaching the container, so a screen with
            // buttons of its own has to handle them in its override.
            if (selected && selected->GetName() == "PDA_CENTER")
                KQSendMessage(kMsgID_UI_Quit, KQMessageRoute::SendLocal(),
                              [](KQGameMessage* out) { out->AddPayload(false); });
            return;
        }
        case kMsgID_KeyPressed: {
            // Only a message whose payload 1 is a bool and true goes on, and it goes to the
            // component that is current for the player who sent it.
            if (!msg->GetPayloadChecked(1, kClassID_KQBool) || !msg->GetPayloadBool(1)) return;
            if (KQComponent* current = GetCurrentComponent(msg->GetSenderPlayerNdx())) current->ProcessMessage(msg);
            return;
        }
        case kMsgID_Accept:
        case kMsgID_NextScreen: OnAccept(); return;
        case kMsgID_Back: OnBack(); return;
        case kMsgID_Delete: OnDelete(); return;
        case kMsgID_XBtnNew: OnXButton(); return;
        default: KQContainer::ProcessMessage(msg); return;
    }
}

KQComponent* VokSceneContainer::FindOwnersChild(const char* name) const {
    const auto* owner = dynamic_cast<const KQContainer*>(GetOwner());
    if (!owner) owner = dynamic_cast<const KQContainer*>(GetParent());
    return owner ? owner->FindChild(name) : nullptr;
}

bool VokSceneContainer::IsNavigationRequest(const KQGameMessage* msg) {
    return msg && msg->GetPayloadChecked(0, kClassID_KQInt) && msg->GetPayloadInt(0) == kUIMessage_Navigate;
}

void VokSceneContainer::OnBack() {
    KQComponent* owner = GetOwner();
    // An owner without a parent is not a screen to return to, so Back leaves this screen open.
    if (!owner || !owner->GetParent()) return;
    // The name is copied first because OpenScreen needs it after this screen has closed.
    const KQString name = owner->GetName();
    CloseSelf();
    OpenScreen(name.CStr(), true);
}

void VokSceneContainer::Finish() {
    // All but these screens give up their own render node. Update depends on it, as it draws the
    // shell movies only for a screen that has none.
    if (!NameIs({"SCOREBOARD", "SAVE_LOAD", "CREDITS", "LOADING", "STARTSCREEN", "INTRO_MOVIE", "EQUIP_SETUP"}))
        SetStateBits(kState_HasRenderNode, false);
    VokRootContainer* root = VokRootContainer::Get();
    // Looked up again whenever a screen finishes, so the latest result serves all screens. When it
    // is null the transition still runs its time, only without a box.
    S().transition = root ? root->FindChild("TRANSITION") : nullptr;
    KQContainer::Finish();
}

void VokSceneContainer::Show(bool visible) {
    // Repeated requests stop here, so the container's Show runs only on a real change.
    if (visible == IsVisible()) return;
    KQContainer::Show(visible);
}

void VokSceneContainer::UpdateRenderNode() {
    if (IsVisible()) KQContainer::UpdateRenderNode();
}

void VokSceneContainer::Update() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (!NameIs({"INTRO_MOVIE", "SAVE_LOAD", "CREDITS", "LOADING"}) && !(state && state->InActionPhase()) &&
        !GetRenderNode()) {
        // The movies are drawn first, then the transition box, and the screen's children are
        // updated after both. A movie that UpdateTransition enables in this call is first drawn in
        // the next one.
        for (std::uint32_t i = 0; i < kMovies; ++i)
            if (S().enabled[i]) UpdateMovie(i);
        UpdateTransition(RealMs());
    }
    const VokRootContainer* root = VokRootContainer::Get();
    // An open shell menu holds back the screen's children and soldiers, but the background above
    // has already been updated.
    if (root && root->IsShellMenuVisible()) return;
    KQContainer::Update();
    if (mShowsSoldiers) DrawSoldiers();
}

void VokSceneContainer::DrawSoldiers() {
    IVokUIDataMgr* data = IVokUIDataMgr::Get();
    UICamera* camera = data ? data->GetUICamera() : nullptr;
    if (camera) camera->Draw();
    // The display's own camera takes the viewport back; without one (the shell's start view
    // is drawn before the screens) the whole screen does, or the next frame's depth clear,
    // which keeps to the viewport, would miss where a soldier stood and the start view would
    // not be drawn there again.
    KQRenderer* renderer = KQRenderer::Get();
    const IVokDisplayMgr* display = IVokDisplayMgr::Get();
    const KQCamera* current = display ? display->GetCurrentCamera() : nullptr;
    if (renderer && current) {
        const KQViewportRect& v = current->GetViewport();
        renderer->SetViewport(static_cast<std::uint32_t>(v.x), static_cast<std::uint32_t>(v.y), static_cast<std::uint32_t>(v.width),
                              static_cast<std::uint32_t>(v.height));
    } else if (renderer) {
        renderer->SetViewport(0, 0, renderer->GetScreenWidth(), renderer->GetScreenHeight());
    }
    for (UIHuman* soldier : S().soldiers)
        if (soldier) soldier->Update();
}

UIHuman* VokSceneContainer::GetUISoldier(std::uint32_t playerIndex) {
    // Null also for a valid index until a screen has created its render nodes, and again after a
    // shell release.
    return playerIndex < kUISoldiers ? S().soldiers[playerIndex] : nullptr;
}

KQString VokSceneContainer::UISoldierName(std::uint32_t playerIndex) {
    KQString name("UI_Soldier_");
    // The remainder keeps the suffix to one digit: index 3 gives "UI_Soldier_3", and 12 would give
    // "UI_Soldier_2".
    const char digit[2] = {static_cast<char>('0' + playerIndex % 10), '\0'};
    name.Append(digit);
    return name;
}

void VokSceneContainer::UpdateMovie(std::uint32_t n) {
    IVokShellMovie* movie = S().movies[n];
    if (movie && movie->IsPlaying()) {
        // No new frame is decoded during a transition, which leaves the movie on the picture it
        // had.
        if (!S().running && movie->GetFramesSinceDraw() == 0) movie->DecodeFrame();
        movie->Draw();
    } else if (S().currentName == kMovieNames[n]) {
        OpenShellMovie(n);
    }
}

void VokSceneContainer::OpenShellMovie(std::uint32_t n) {
    if (NameIs({"SAVE_LOAD", "SCOREBOARD", "LOADING", "STARTSCREEN", "INTRO_MOVIE", "EQUIP_SETUP"})) return;
    IVokShellMovie* movie = S().movies[n];
    if (!movie || movie->IsPlaying() || movie->IsOpen()) return;
    KQString path;
    if (FindMovie(S().currentName, path)) movie->Open(path.CStr(), true);
}

void VokSceneContainer::SelectMovie(std::uint32_t n) {
    if (n >= kMovies) return;
    // Going from the main movie to the single-player one gives previous 0 and current 1. Selecting
    // the same movie twice makes both equal, which the order of the flags in UpdateTransition
    // allows for.
    S().previous = S().current;
    S().current = n;
    S().currentName = kMovieNames[n];
    IVokShellMovie* movie = S().movies[n];
    KQString path;
    if (movie && !movie->IsPlaying() && !movie->IsOpen() && FindMovie(S().currentName, path)) movie->Open(path.CStr(), true);
    S().transitionStart = S().lastBlink = RealMs();
}

void VokSceneContainer::UpdateTransition(std::uint32_t now) {
    Shared& s = S();
    // With the transition switched off, the elapsed time is the whole real clock. Once that
    // exceeds the transition length, t falls out of range and the switch completes at once.
    if (!gShowTrans) s.transitionStart = 0;
    // A zero or negative console value would break the division, so it counts as 1 ms.
    const float length = gTransTime > 0.0f ? gTransTime : 1.0f;
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // is 32.
    float t = static_cast<float>(static_cast<std::uint32_t>(now - s.transitionStart)) / length;
    const bool backToMain = s.currentName == kMovieNames[0];
    // The way back to the main movie plays the same animation in reverse. At 60 of 300 ms, t is
    // 0.2 going out and 0.8 coming back.
    if (backToMain) t = 1.0f - t;
    if (t < 0.0f || t > 1.0f) {
        // Disable first, enable second: if both indices are the same movie, it must end up
        // enabled.
        s.enabled[s.previous] = false;
        s.enabled[s.current] = true;
        s.running = false;
        return;
    }
    s.running = true;
    // Coming back, the main movie is enabled at the start, so that it is there while the box
    // shrinks; going out, the new movie waits for the end.
    if (backToMain) {
        s.enabled[s.previous] = false;
        s.enabled[s.current] = true;
    }
    KQComponent* box = s.transition;
    if (!box) return;
    float x = 0.0f, y = 0.0f, w = 640.0f, h = 480.0f;
    if (t < 0.2f) {
        x = 100.0f, y = 200.0f, w = 100.0f, h = 50.0f;
        // The small box flashes between colours 23 and 14, changing when more than 20 ms have
        // passed since the last change.
        if (now - s.lastBlink > 20) {
            box->SetIndexedValue(1, box->GetIndexedValue(1) == 23 ? 14 : 23);
            s.lastBlink = now;
        }
    } else if (t < 0.9f) {
        // u runs from 0 to 1 as the box grows from 100 by 50 at (100, 200) to the full 640 by 480
        // at the origin. At t = 0.55, u is 0.5, which gives position (50, 100) and size 345 by
        // 215.
        const float u = (t - 0.2f) / 0.7f;
        x = (1.0f - u) * 100.0f;
        y = (1.0f - u) * 200.0f;
        w = (640.0f - 100.0f - x) * u + 100.0f;
        h = (480.0f - 50.0f - y) * u + 50.0f;
        box->SetIndexedValue(1, 24);
    } else {
        box->SetIndexedValue(1, 4);
    }
    box->SetRelativePosition(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
    box->SetSize(static_cast<std::int16_t>(w), static_cast<std::int16_t>(h));
    box->UpdatePosition();
    box->Update();
}

void VokSceneContainer::CreateRenderNode() {
    KQContainer::CreateRenderNode();
    const VokRootContainer* root = VokRootContainer::Get();
    // While the root is releasing the shell no soldiers may be made, or they would come back
    // behind the release.
    if (root && root->IsShellReleasing()) return;
    IVokUIDataMgr* data = IVokUIDataMgr::Get();
    UICamera* camera = data ? data->GetUICamera() : nullptr;
    for (std::uint32_t i = 0; data && i < kUISoldiers; ++i) {
        // A filled slot is left alone, so many screens can create their nodes and still share one
        // set.
        if (S().soldiers[i]) continue;
        const KQString name = UISoldierName(i);
        S().soldiers[i] = data->FindUIHuman(name.CStr());
        if (!S().soldiers[i]) S().soldiers[i] = data->CreateUIHuman(name.CStr());
        if (camera) camera->SetHuman(i, S().soldiers[i]);
    }
    // New render nodes cancel a release that was requested but not yet carried out.
    S().releaseRequested = false;
}

void VokSceneContainer::ReleaseRenderNode() {
    // The first screen to release its node after a request does the work for all; the later ones
    // find the flag cleared and release only their own node.
    if (S().releaseRequested) {
        IVokUIDataMgr* data = IVokUIDataMgr::Get();
        UICamera* camera = data ? data->GetUICamera() : nullptr;
        for (std::uint32_t i = 0; data && i < kUISoldiers; ++i) {
            // Each soldier is looked up again by name, so one that is already gone is not deleted
            // through an old pointer. Slot and camera are then cleared together.
            S().soldiers[i] = data->FindUIHuman(UISoldierName(i).CStr());
            if (S().soldiers[i]) data->DeleteUIHuman(S().soldiers[i]);
            S().soldiers[i] = nullptr;
            if (camera) camera->SetHuman(i, nullptr);
        }
        S().releaseRequested = false;
        for (IVokShellMovie* movie : S().movies) {
            if (!movie) continue;
            movie->Close();
            movie->ReleaseTextures();
        }
    }
    KQContainer::ReleaseRenderNode();
}

void VokSceneContainer::PreloadShellMovies() {
    for (std::uint32_t n = 0; n < kMovies; ++n) {
        IVokShellMovie* movie = S().movies[n];
        KQString path;
        // Each movie is found under its own name, not the selected one, so all three can be ready
        // before any is chosen. One that is already open keeps its place.
        if (!movie || movie->IsOpen() || !FindMovie(KQString(kMovieNames[n]), path)) continue;
        if (!movie->Open(path.CStr(), true)) continue;
        // A stream that ends or fails before its first frame stops the wait.
        for (std::uint32_t i = 0; i < kMaxPreloadDecodes && !movie->HasFrame() && movie->IsPlaying(); ++i)
            movie->DecodeFrame();
    }
}

void VokSceneContainer::RequestShellRelease() { S().releaseRequested = true; }
void VokSceneContainer::SetLaunchPending(bool pending) { S().launchPending = pending; }
bool VokSceneContainer::IsLaunchPending() { return S().launchPending; }

namespace {
bool SaveSpaceShort(bool data) {
    const IVokDataMgr* manager = IVokDataMgr::Get();
    if (!manager) return false;
    const std::int32_t needed = static_cast<std::int32_t>(manager->GetSaveBlocksNeeded(data));
    // GetSaveBlocksNeeded returns this figure, so it reflects the latest of the two space checks.
    // Without a data manager the earlier figure stays.
    S().saveBlocksNeeded = needed;
    // An exact fit is enough: 5 needed with 5 free is not short, 5 with 4 is.
    return needed > static_cast<std::int32_t>(manager->GetFreeBlocks());
}
}  // namespace

bool VokSceneContainer::IsGameSaveSpaceShort() { return SaveSpaceShort(false); }
bool VokSceneContainer::IsDataSaveSpaceShort() { return SaveSpaceShort(true); }
std::int32_t VokSceneContainer::GetSaveBlocksNeeded() { return S().saveBlocksNeeded; }

void VokSceneContainer::RequestMissionLock(const char* mission, const char* extra, bool throughMaster) {
    const auto fill = [&](KQGameMessage* msg) {
        msg->AddPayload(mission ? mission : "");
        // The flag tells the receiver whether a third payload follows. A null extra is thus
        // distinct from an empty one, whereas a null mission is sent as an empty string.
        msg->AddPayload(extra != nullptr);
        if (extra) msg->AddPayload(extra);
    };
    if (throughMaster) KQSendMessage(kMsgID_RequestToLockMission, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim), fill);
    else KQSendMessage(kMsgID_RequestToLockMission, KQMessageRoute::SendAll(kSystemChannel_Sim), fill);
}

void VokSceneContainer::SetTitleText(const KQUnicodeString& text) {
    // The title sits inside the BG child, not directly under the screen; without either of them
    // the call does nothing.
    auto* bg = dynamic_cast<KQContainer*>(FindChild("BG"));
    if (auto* title = bg ? dynamic_cast<KQTextComponent*>(bg->FindChild("TITLE_TEXT")) : nullptr) title->SetText(text);
}

void VokSceneContainer::SetTitleTextID(std::uint32_t stringID) {
    auto* bg = dynamic_cast<KQContainer*>(FindChild("BG"));
    if (auto* title = bg ? dynamic_cast<KQTextComponent*>(bg->FindChild("TITLE_TEXT")) : nullptr)
        title->SetStringID(static_cast<std::int32_t>(stringID));
}

void VokSceneContainer::ShowLiveIcon(bool show) {
    auto* bg = dynamic_cast<KQContainer*>(FindChild("BG"));
    if (KQComponent* icon = bg ? bg->FindChild("LIVE_ICON") : nullptr) icon->Show(show);
}
