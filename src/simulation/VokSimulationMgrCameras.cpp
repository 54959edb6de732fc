// The split-screen cameras' leaders: each view follows the soldier its player observes, or
// else the player's own soldier, looked up again every frame so that a soldier gone from the
// game is never followed; the cameras keep out of walls by the scene's rays and aim through
// the awareness of what their leader has seen.
#include "hud/IVokDisplayMgr.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/camera/SimCamera.h"
#include "simulation/shots/SimCombatChecks.h"
#include "state/IVokStateMgr.h"

namespace {

// The display runs the cameras' render update once a frame, and their after-draw step
// once it has drawn the scene through their views.
class SimViewDrawer final : public IVokViewDrawer {
public:
    void DrawViews() override {
        if (VokSimulationMgr* sim = VokSimulationMgr::Get()) sim->CameraDraw();
    }
    void AfterViewsDrawn() override {
        if (VokSimulationMgr* sim = VokSimulationMgr::Get()) sim->CameraPostDraw();
    }
    // The player's own soldier (his avatar), as long as he is in the game.
    bool PickReticuleTarget(std::uint32_t player, VokReticuleTarget& target) override {
        const VokSimulationMgr* sim = VokSimulationMgr::Get();
        const IVokStateMgr* state = IVokStateMgr::Get();
        if (!sim || !state || player >= kMaxSplitScreenViews) return false;
        const VokSimController* soldier = sim_combat::FindController(state->GetAvatarID(player));
        if (!soldier || !soldier->IsSimHuman()) return false;
        return sim->PickReticuleTarget(*soldier, target);
    }
    IVokSimController* FindViewObject(std::uint32_t id) const override { return sim_combat::FindController(id); }
};
SimViewDrawer gViewDrawer;

}  // namespace

void VokSimulationMgr::AttachViews(bool attach) {
    IVokDisplayMgr* display = IVokDisplayMgr::Get();
    display->SetViewDrawer(attach ? &gViewDrawer : nullptr);
    if (!attach) display->ClearPlayerViews();
}

void VokSimulationMgr::BindCameras() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    std::uint8_t active = 0;
    for (std::uint32_t i = 0; i < kMaxSplitScreenViews; ++i)
        if (state && state->IsPlayerActive(i)) ++active;
    for (std::uint32_t i = 0; i < kMaxSplitScreenViews; ++i) {
        SimCamera* camera = mSimCamera[i];
        if (!camera) continue;
        const bool observing = state && state->InObserverMode(i);
        const std::uint32_t id = !state ? kInvalidGameObjectID
                                        : (observing ? state->GetFollowedHumanID(i) : state->GetAvatarID(i));
        VokSimController* soldier = id != kInvalidGameObjectID ? sim_combat::FindController(id) : nullptr;
        SimCameraSoldier& leader = mCameraSoldiers[i];
        leader.Bind(soldier && soldier->IsSimHuman() ? soldier : nullptr);
        camera->SetLeader(leader.GetSoldier() ? &leader : nullptr);
        // Manning a gun shows its reticule; leaving it, a new leader or none shows his own.
        camera->SetMannedGun(leader.GetMannedGunReticule());
        camera->SetLeaderSource(&leader);
        camera->SetRays(&mCameraRays);
        camera->SetAimWorld(&mCameraAim, mAwarenessMgr);
        camera->SetObserver(observing);
        camera->SetActiveLocalPlayers(active);
    }
}
