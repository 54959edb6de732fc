// The display manager's HUD of the action phase (DrawActionInterface): the panels over one
// player's view in their order, what each is handed of the game, and their start and end
// with play.
#include <cstring>

#include "core/debug/KQAssertText.h"
#include "core/streams/KQStreamIO.h"
#include "data/character/ActorData.h"
#include "frame/clock/KQClockMgr.h"
#include "presentation/display/VokDisplayMgr.h"
#include "presentation/hud/HUDLayout.h"
#include "render/KQRenderer.h"
#include "render/KQSavedRenderState.h"
#include "render/shader/KQShaderDevice.h"
#include "scene/portal/SceneCamera.h"
#include "sim/IVokSimulationMgr.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/objects/ISimHuman.h"
#include "sim/objects/IVokSimController.h"
#include "simulation/controller/VokSimController.h"
#include "state/IVokStateMgr.h"
#include "state/player/VokPlayerOptions.h"
#include "state/records/VokForce.h"
#include "state/records/VokGameInfo.h"
#include "state/rules/VokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/component/KQComponent.h"
#include "ui/component/KQRootContainer.h"

// The console's switch of the objective markers (VokDisplayCommands.cpp).
extern bool gShowObjectiveIndicators;

namespace {

// Times the radar and the weapon panel; the manipulation icon takes the clock's real time instead.
// Without a clock the time stays at 0.
float GameTime() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTime() : 0.0f;
}

// Falls back to 0 without a state manager or a game description, which is the fullest radar:
// GatherRadarScene lists contacts only at 0, and DrawRadar draws nothing at 2.
std::int32_t RadarSetting() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    const VokGameInfo* info = state ? state->GetGameDescription() : nullptr;
    return info ? info->GetRadarSetting() : 0;
}

// A contact the player's side may see on the radar: never the dead, nor one out of play that
// is no invalid target; an own-side one (unless an invalid target) and an other-side invalid
// target where they stand; any other only while the side is aware of it now.
bool IsContactVisible(const VokSimController& contact, std::int32_t team, bool sameSide, KQVector3& position) {
    const bool invalid = contact.IsInvalidTarget();
    if (contact.IsDead() || (!contact.IsActive() && !invalid)) return false;
    // True when exactly one of the two flags is set. An ordinary friend and an other-side invalid
    // target pass here; an ordinary enemy and an own-side invalid target go on to the spotting
    // query.
    if ((sameSide && !invalid) || (!sameSide && invalid)) {
        position = contact.GetWorldPosition();
        return true;
    }
    const IVokSimulationMgr* sim = IVokSimulationMgr::Get();
    float time = 0.0f;
    // Here the position comes from the query, not from where the contact really stands. Only the
    // answer 1 shows the contact, and the time is not used.
    return sim && sim->FindSpottedThreat(&contact, team, position, time) == 1;
}

}  // namespace

// Sets the panels up first, then tells them the kind of mission and the number of players, and
// resets the HUD last, so that ResetHUD works on panels that are already initialized.
void VokDisplayMgr::PrepareHUDForPlay() {
    mRadar.Initialize(KQRootContainer::Get());
    mObjectiveMarkers.Initialize();
    mObjectiveIndicators.Load();
    mFriendlyMarkers.Initialize();
    mActionsMenus.Initialize(KQRootContainer::Get());
    mObserverBox.Initialize(KQRootContainer::Get());
    const VokStateMgr* state = VokStateMgr::Get();
    const KQString mission = state ? state->GetMissionFileName() : KQString();
    // 11 is the length of "sp_vehicle_", so only the start of the name is compared:
    // "sp_vehicle_01" counts as a vehicle mission, "sp_vehicle" does not. Such a mission turns off
    // the observer box here and the weapon panel below.
    mObserverBox.SetEnabled(std::strncmp(mission.CStr(), "sp_vehicle_", 11) != 0);
    const bool vehicleMission = std::strncmp(mission.CStr(), "sp_vehicle_", 11) == 0;
    if (mCommandMap) mCommandMap->SetVehicleMission(vehicleMission);
    const IVokStateMgr* seats = IVokStateMgr::Get();
    std::uint32_t players = 0;
    // Counts the active players over the view slots; without a state manager the count stays 0.
    // Two or more make the weapon panel compact.
    for (std::uint32_t c = 0; seats && c < kMaxViews; ++c) players += seats->IsPlayerActive(c) ? 1u : 0u;
    mActionsMenus.Reset(true, vehicleMission, players);
    mWeaponPanel.SetCompact(players > 1);
    mWeaponPanel.SetEnabled(!vehicleMission);
    ResetHUD();
}

// The actions menus are not reset here, because their reset needs the mission kind and the player
// count; PrepareHUDForPlay does it just before calling this.
void VokDisplayMgr::ResetHUD() {
    mRadar.Reset();
    mThreat.Reset();
    mActionPanel.Reset();
    mActionPanel.Place();
    mObserverBox.Reset();
    mWeaponPanel.Reset();
    mManipulationIcon.Reset();
}

// The answer is the panel entry the progress went to. A caller can pass it on to
// UpdateActionPanel(show, entry), as the three-argument overload below does in one step.
std::int32_t VokDisplayMgr::UpdateActionPanel2(float fraction, std::int32_t kind, std::uint32_t objectID) {
    return mActionPanel.SetProgress(fraction, kind, objectID);
}

void VokDisplayMgr::UpdateActionPanel(bool show, std::int32_t entry) { mActionPanel.SetShown(show, entry); }

void VokDisplayMgr::UpdateActionPanel(std::uint32_t kind, float progress, std::uint32_t soldierID) {
    // A kind past the last icon becomes -1. Since kind is unsigned, a negative number converted by
    // the caller arrives as a huge value and ends up as -1 too.
    const std::int32_t shown = kind < static_cast<std::uint32_t>(ActionPanel::kIconKinds) ? static_cast<std::int32_t>(kind) : -1;
    // SetProgress runs first, as its answer names the entry that SetShown then shows.
    mActionPanel.SetShown(true, mActionPanel.SetProgress(progress, shown, soldierID));
}

void VokDisplayMgr::HideActionPanel(std::uint32_t soldierID) { mActionPanel.Hide(soldierID); }

// Without a chat display the message is dropped, not kept for later; AddChatLine and
// SetChatLineDuration likewise do nothing then.
void VokDisplayMgr::AddChatMessage(const KQUnicodeString& text, const KQColor& color) {
    if (mChat) mChat->AppendMessage(text, 0, color);
}

void VokDisplayMgr::AddChatLine(const KQUnicodeString& text) {
    if (mChat) mChat->AppendMessage(text, 0, ChatDisplay::TextColor());
}

void VokDisplayMgr::SetChatLineDuration(float seconds) {
    if (mChat) mChat->SetLineDuration(seconds);
}

// Fills the scene in three parts: active objectives, contacts outside the player's platoon, and
// platoon mates. The scene is cleared first because DrawRadar passes the same member each time.
// The early return before the mates leaves the objectives and contacts already gathered in place.
void VokDisplayMgr::GatherRadarScene(const ISimHuman& player, std::int32_t setting, RadarScene& scene) const {
    scene.Clear();
    scene.playerPosition = player.GetWorldPosition();
    scene.playerFacing = player.GetFacingAngle();
    scene.playerDead = player.IsDead();
    scene.setting = setting;
    const VokRulesMgr* rules = VokRulesMgr::Get();
    if (rules) {
        for (std::uint32_t i = 0, n = rules->GetNumberOfObjectives(); i < n; ++i) {
            if (!rules->IsObjectiveTargetActive(i)) continue;
            scene.objectives.push_back(RadarScene::Objective{rules->GetObjectiveTargetLocation(i), rules->GetObjectiveColour(i)});
        }
    }
    const std::int32_t team = player.GetTeam();
    const std::int32_t platoon = player.GetPlatoonID();
    IVokSimulationMgr* sim = IVokSimulationMgr::Get();
    // Contacts are listed only at setting 0; at any other setting the scene still gets its
    // objectives and mates.
    if (setting == 0 && sim && sim->GetControllerListHead()) {
        IVokSimController* end = sim->GetControllerListEnd();
        // The walk begins after the head and stops at the end node, so neither of them is ever
        // taken for a contact.
        for (IVokSimController* c = sim->GetControllerListHead()->GetNextController(); c && c != end;
             c = c->GetNextController()) {
            const bool sameSide = c->GetTeam() == team;
            const bool soldier = c->IsSimHuman();
            if (!soldier && !c->IsSimVehicle()) continue;
            if (soldier && sameSide) {
                const ISimHuman* human = c->GetSimHumanInterfaceConst();
                // Soldiers of the player's own platoon are left to the mates' list below; without
                // this they would be on the radar twice. Own-side soldiers of other platoons and
                // own-side vehicles stay contacts.
                if (!human || human->GetPlatoonID() == platoon) continue;
            }
            const VokSimController* object = c->GetVokSimControllerConst();
            KQVector3 position;
            if (!object || !IsContactVisible(*object, team, sameSide, position)) continue;
            scene.contacts.push_back(RadarScene::Contact{position, sameSide, !soldier});
        }
    }
    // A company or platoon that is missing shows no arrows.
    const Platoon* members = rules && team >= 0 && platoon >= 0
                                 ? rules->GetPlatoon(static_cast<std::uint32_t>(team), static_cast<std::uint32_t>(platoon))
                                 : nullptr;
    IVokViewDrawer* views = GetViewDrawer();
    if (!members || !views) return;
    for (std::uint32_t i = 0, n = members->GetNumberOfMembers(); i < n; ++i) {
        const std::int32_t id = members->GetMemberID(i);
        // A negative id names no member. The player is skipped because the scene already holds his
        // position and facing. Unlike the contacts, dead mates are kept, with flags that tell the
        // radar their condition.
        if (id < 0 || static_cast<std::uint32_t>(id) == player.GetGameObjectID()) continue;
        const IVokSimController* object = views->FindViewObject(static_cast<std::uint32_t>(id));
        const ISimHuman* mate = object && object->IsSimHuman() ? object->GetSimHumanInterfaceConst() : nullptr;
        if (!mate) continue;
        scene.mates.push_back(
            RadarScene::Mate{mate->GetWorldPosition(), mate->GetFacingAngle(), mate->IsDead(), mate->IsIncapacitated()});
    }
}

// ReadSaved hands the stream to CommandMap::ReadSaved whether or not a map exists, so what is
// written without a map must keep the layout that reader expects. A change to the map's saved form
// has to be made here as well.
void VokDisplayMgr::Write(std::ostream& out) const {
    if (mCommandMap) {
        mCommandMap->Write(out);
        return;
    }
    // Without a map (no renderer) the part is two empty lists and a fresh clock.
    CommandMap::Saved empty;
    const std::uint32_t none = 0;
    KQWriteUInt32(out, &none);
    KQWriteUInt32(out, &none);
    empty.clock.Write(out);
}

bool VokDisplayMgr::ReadSaved(std::istream& in) {
    // The display's part of a saved game is one step of its load.
    UpdateProgressSync();
    // The data is only held here until ApplySaved passes it to the map. A failed read leaves the
    // flag false, so ApplySaved then does nothing.
    mHasSavedCommandMap = CommandMap::ReadSaved(in, mSavedCommandMap);
    return mHasSavedCommandMap;
}

void VokDisplayMgr::ApplySaved() {
    if (!mHasSavedCommandMap) return;
    // Cleared before the data is moved out, so one load is applied at most once; a second call
    // returns at the check above. Without a command map the held data is simply not used.
    mHasSavedCommandMap = false;
    if (mCommandMap) mCommandMap->ApplySaved(std::move(mSavedCommandMap));
}

// Builds the map's picture from the player, the active objectives and his platoon mates. Positions
// keep only x and y, as the map is flat. Without rules, a platoon or a view drawer the scene still
// has the player and whatever objectives were found.
void VokDisplayMgr::GatherCommandMapScene(const ISimHuman& player, CommandMapScene& scene) const {
    scene.Clear();
    const KQVector3 position = player.GetWorldPosition();
    scene.hasPlayer = true;
    scene.player = CommandMapScene::Soldier{KQVector2(position.x, position.y), player.GetFacingAngle(), player.IsDead()};
    const VokRulesMgr* rules = VokRulesMgr::Get();
    for (std::uint32_t i = 0, n = rules ? rules->GetNumberOfObjectives() : 0; i < n; ++i) {
        if (!rules->IsObjectiveTargetActive(i)) continue;
        CommandMapScene::Objective& objective = scene.objectives.emplace_back();
        const KQVector3 at = rules->GetObjectiveTargetLocation(i);
        objective.hasMarker = true;
        objective.marker = KQVector2(at.x, at.y);
    }
    const std::int32_t team = player.GetTeam();
    const std::int32_t platoon = player.GetPlatoonID();
    // A missing platoon shows no teammates.
    const Platoon* members = rules && team >= 0 && platoon >= 0
                                 ? rules->GetPlatoon(static_cast<std::uint32_t>(team), static_cast<std::uint32_t>(platoon))
                                 : nullptr;
    IVokViewDrawer* views = GetViewDrawer();
    if (!members || !views) return;
    for (std::uint32_t i = 0, n = members->GetNumberOfMembers(); i < n; ++i) {
        const std::int32_t id = members->GetMemberID(i);
        // The player is left out here because he already stands in scene.player; a second entry
        // would draw him as his own teammate.
        if (id < 0 || static_cast<std::uint32_t>(id) == player.GetGameObjectID()) continue;
        const IVokSimController* object = views->FindViewObject(static_cast<std::uint32_t>(id));
        const ISimHuman* mate = object && object->IsSimHuman() ? object->GetSimHumanInterfaceConst() : nullptr;
        if (!mate) continue;
        const KQVector3 at = mate->GetWorldPosition();
        scene.mates.push_back(CommandMapScene::Soldier{KQVector2(at.x, at.y), mate->GetFacingAngle(), mate->IsDead()});
    }
}

// Only count is reset, not the boxes themselves, so a reader must look no further than the first
// count entries. With no state manager the game is taken for single play.
void VokDisplayMgr::GatherCommandMapTeam(const ISimHuman& player, CommandMapTeam& team) const {
    team.count = 0;
    const IVokStateMgr* state = IVokStateMgr::Get();
    team.singlePlayer = !state || state->InSinglePlayerMode();
    const VokRulesMgr* rules = VokRulesMgr::Get();
    const std::int32_t company = player.GetTeam();
    const std::int32_t platoon = player.GetPlatoonID();
    // A missing platoon leaves the boxes empty.
    const Platoon* members = rules && company >= 0 && platoon >= 0
                                 ? rules->GetPlatoon(static_cast<std::uint32_t>(company), static_cast<std::uint32_t>(platoon))
                                 : nullptr;
    IVokViewDrawer* views = GetViewDrawer();
    if (!members || !views) return;
    // Skipped members use up no box, so the boxes stay packed: member ids 7 (the player), -1 and 9
    // put 9 in the first box. The loop ends once kTeamBoxes boxes are filled, and later members
    // are not shown.
    for (std::uint32_t i = 0, n = members->GetNumberOfMembers(); i < n && team.count < CommandMap::kTeamBoxes; ++i) {
        const std::int32_t id = members->GetMemberID(i);
        if (id < 0 || static_cast<std::uint32_t>(id) == player.GetGameObjectID()) continue;
        const IVokSimController* object = views->FindViewObject(static_cast<std::uint32_t>(id));
        const ISimHuman* mate = object && object->IsSimHuman() ? object->GetSimHumanInterfaceConst() : nullptr;
        if (!mate) continue;
        CommandMapTeammate& box = team.mates[team.count++];
        box.id = static_cast<std::uint32_t>(id);
        box.name = mate->GetUnicodeDisplayName();
        const ActorData* actor = mate->GetActorDataConst();
        box.characterModel = actor ? actor->GetModelName() : KQString();
        // The cast gives null both when nothing is selected and when the selected thing is no
        // inventory item; either way the box gets a default weapon name instead of reading through
        // a null pointer.
        const auto* item = dynamic_cast<const IInventoryItem*>(mate->GetSelectedItem());
        box.weaponModel = item ? item->GetModelFileName() : KQString();
        box.dead = mate->IsDead();
        box.incapacitated = mate->IsIncapacitated();
        box.wounded = mate->GetHealthStatus() == ISimHuman::kHealth_Wounded;
    }
}

void VokDisplayMgr::DrawRadar(KQRenderer& renderer, const ISimHuman& soldier) {
    const std::int32_t setting = RadarSetting();
    if (setting == 2) return;
    GatherRadarScene(soldier, setting, mRadarScene);
    const float viewWidth = static_cast<float>(mPaneViewport.width);
    const float viewHeight = static_cast<float>(mPaneViewport.height);
    // A single view is drawn as pane 0 of 1 and measured by its own viewport. The split case below
    // passes the whole screen's size instead and therefore needs the pane's origin set before the
    // draw.
    if (mNumCameras <= 1) {
        mRadar.Draw(mRadarScene, 0, 1, viewWidth, viewHeight, GameTime());
        return;
    }
    // Split screen: the radar lies in the pane at its own size, laid out from the pane's top
    // left in the whole screen's pixels that the interface's models draw in.
    mRadar.SetPaneOrigin(mPaneViewport.x, mPaneViewport.y);
    mRadar.Draw(mRadarScene, mSplitScreenPane, mNumCameras, static_cast<float>(renderer.GetScreenWidth()),
                static_cast<float>(renderer.GetScreenHeight()), GameTime());
}

// Marks the objectives in state 0 that have a target object. PlaceObjectiveIndicators takes the
// active ones without such an object, so no objective gets both kinds of mark.
void VokDisplayMgr::DrawObjectiveMarkers(KQRenderer& renderer, const ISimHuman& soldier) {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    if (!rules || !mSceneCamera) return;
    mTargetedObjectives.clear();
    for (std::uint32_t i = 0, n = rules->GetNumberOfObjectives(); i < n; ++i) {
        if (rules->GetObjectiveState(i) != 0 || !rules->HasObjectiveTargetObject(i)) continue;
        mTargetedObjectives.push_back(ObjectiveMarkers::Objective{rules->GetObjectiveTargetLocation(i), rules->GetObjectiveColour(i)});
    }
    mObjectiveMarkers.Draw(*mSceneCamera, soldier.GetWorldPosition(), soldier.GetLookDirection(), mTargetedObjectives.data(),
                           static_cast<std::uint32_t>(mTargetedObjectives.size()),
                           static_cast<float>(renderer.GetScreenWidth()), static_cast<float>(renderer.GetScreenHeight()));
}

// Only places the indicators; DrawActionInterface later draws them with Draw2D alone. This has to
// be called as the soldier moves or turns, or they keep the places worked out for his earlier
// position and look direction. Without rules, Place is handed an empty list.
void VokDisplayMgr::PlaceObjectiveIndicators(const ISimHuman& soldier) {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    mZoneObjectives.clear();
    for (std::uint32_t i = 0, n = rules ? rules->GetNumberOfObjectives() : 0; i < n; ++i) {
        if (!rules->IsObjectiveTargetActive(i) || rules->HasObjectiveTargetObject(i)) continue;
        mZoneObjectives.push_back(
            ObjectiveIndicators::Objective{rules->GetObjectiveTargetLocation(i), rules->GetObjectiveColour(i)});
    }
    mObjectiveIndicators.Place(soldier.GetWorldPosition(), soldier.GetLookDirection(), mZoneObjectives.data(),
                               static_cast<std::uint32_t>(mZoneObjectives.size()));
}

// Collects the living, active soldiers of the player's side, of whatever platoon, and draws their
// markers. The walk skips the head and the end node as GatherRadarScene does.
void VokDisplayMgr::DrawVisibleFriendlies(KQRenderer& renderer, const ISimHuman& soldier) {
    IVokSimulationMgr* sim = IVokSimulationMgr::Get();
    if (!sim || !sim->GetControllerListHead() || !mSceneCamera) return;
    mVisibleMates.clear();
    IVokSimController* end = sim->GetControllerListEnd();
    for (IVokSimController* c = sim->GetControllerListHead()->GetNextController(); c && c != end; c = c->GetNextController()) {
        if (!c->IsSimHuman() || c->IsDead() || c->GetTeam() != soldier.GetTeam() || c == &soldier) continue;
        // The player is excluded by address above and by object id here, so he gets no marker even
        // when his entry in the list is reached through another pointer.
        if (c->GetGameObjectID() == soldier.GetGameObjectID()) continue;
        const ISimHuman* mate = c->GetSimHumanInterfaceConst();
        const VokSimController* object = c->GetVokSimControllerConst();
        if (!mate || (object && !object->IsActive())) continue;
        // The entry keeps the address of the mate's name, not a copy, so the list is good only for
        // the draw below and must not be read in a later frame; it is cleared at the start of the
        // next call.
        mVisibleMates.push_back(FriendlyMarkers::Mate{mate->GetHeadPosition(1), &mate->GetUnicodeDisplayName()});
    }
    // Plain green, used only when there is no state manager to give the player's own choice of
    // colour.
    std::int32_t colour[3] = {0, 255, 0};
    if (VokStateMgr* state = VokStateMgr::Get()) {
        const VokPlayerOptions& options = state->GetPlayerOptions(mCurrentPlayerNdx);
        for (int i = 0; i < 3; ++i) colour[i] = options.mFriendlyColor[i];
    }
    mFriendlyMarkers.Draw(*mSceneCamera, mVisibleMates.data(), static_cast<std::uint32_t>(mVisibleMates.size()), colour,
                          static_cast<float>(renderer.GetScreenWidth()), static_cast<float>(renderer.GetScreenHeight()));
}

// Draws for the player and pane that mCurrentPlayerNdx, mSplitScreenPane, mNumCameras and
// mPaneViewport name, so these must be set before the call. The soldier may be null: the menus,
// radar, markers, icon and target text are then skipped, while the observer box, weapon panel,
// action panel or reticule and threat display still run.
void VokDisplayMgr::DrawActionInterface(KQRenderer& renderer, const ISimHuman* soldier) {
    KQPixEvent event("VokDisplayMgr::DrawActionInterface");
    // The HUD's quads are for the fixed path: a vertex or pixel program the scene left set
    // would take them for its own vertices.
    KQSetVertexShaderProgram(nullptr, nullptr, 0);
    KQSetPixelShaderDefinition(nullptr);
    if (soldier) {
        const VokRulesMgr* rules = VokRulesMgr::Get();
        const std::int32_t team = soldier->GetTeam();
        const std::int32_t platoon = soldier->GetPlatoonID();
        const Platoon* members = rules && team >= 0 && platoon >= 0
                                     ? rules->GetPlatoon(static_cast<std::uint32_t>(team), static_cast<std::uint32_t>(platoon))
                                     : nullptr;
        const float reticuleY = mReticuleDisplay ? mReticuleDisplay->GetCentreY() : 0.5f;
        mActionsMenus.SetPaneOrigin(mPaneViewport.x, mPaneViewport.y);
        // Updated before the range display further down asks IsMenuShowing, so that the answer
        // belongs to this frame. The pane origin is set first, because the sizes passed here are
        // those of the whole screen.
        mActionsMenus.Update(*soldier, mCurrentPlayerNdx, mSplitScreenPane, mNumCameras, members, GetViewDrawer(),
                             static_cast<float>(renderer.GetScreenWidth()), static_cast<float>(renderer.GetScreenHeight()),
                             reticuleY);
    }
    const VokPlayerView* view = GetPlayerView(mSplitScreenPane);
    mObserverBox.SetPaneOrigin(mPaneViewport.x, mPaneViewport.y);
    // The box names the soldier the view follows: an observer controls none.
    const IVokStateMgr* state = IVokStateMgr::Get();
    const ISimHuman* followed =
        state && state->InObserverMode(mCurrentPlayerNdx) ? FindFollowedSoldier(mCurrentPlayerNdx) : soldier;
    mObserverBox.Draw(followed, view && view->mSightView, mCurrentPlayerNdx, mSplitScreenPane, mNumCameras,
                      static_cast<float>(mPaneViewport.width));
    mWeaponPanel.Draw(soldier, mSplitScreenPane, mNumCameras, GameTime(), mPaneViewport.x, mPaneViewport.y,
                      mPaneViewport.width, mPaneViewport.height);
    if (soldier) DrawRadar(renderer, *soldier);
    if (mShowNames) DrawNamesOverlay(soldier);
    if (soldier && gShowObjectiveIndicators) {
        DrawObjectiveMarkers(renderer, *soldier);
        mObjectiveIndicators.Draw2D();
    }
    const IVokStateMgr* game = IVokStateMgr::Get();
    const VokGameInfo* info = game ? game->GetGameDescription() : nullptr;
    // Single play identifies by names; a multiplayer game by its own setting.
    const std::int32_t iff = !game || game->InSinglePlayerMode() || !info ? 2 : info->GetIFFType();
    // The names overlay takes the markers' place: while mShowNames is on, they are not drawn as
    // well.
    if (soldier && iff == 2 && !mShowNames) DrawVisibleFriendlies(renderer, *soldier);
    if (soldier) {
        // The icon fades on the real clock, which pausing does not stop.
        const KQClockMgr* clock = KQClockMgr::Get();
        // Seconds to whole milliseconds: 12.5 becomes 12500.
        const auto nowMs = static_cast<std::uint32_t>(clock ? clock->GetRealTime() * 1000.0f : 0.0f);
        mManipulationIcon.Draw(mSplitScreenPane, mNumCameras, soldier->GetManipulationType(), nowMs,
                               static_cast<std::int32_t>(renderer.GetScreenWidth()),
                               static_cast<std::int32_t>(renderer.GetScreenHeight()));
        DrawFriendlyIFFInfo(renderer, *soldier);
    }
    if (soldier)
        mActionsMenus.DrawRangeDisplay(mCurrentPlayerNdx, mPaneViewport, *soldier, GetReticuleTarget().mRange,
                                       mActionsMenus.IsMenuShowing(mCurrentPlayerNdx), mShowRange);
    // The action panel in place of the reticule while the player's soldier acts; else the
    // reticule while the camera aims with it (camera modes 0 and 1).
    const bool vision = soldier && soldier->IsNightVisionOn();
    // The action panel and the reticule exclude each other. The panel is asked first, so it wins
    // even while the camera is aiming.
    if (mActionPanel.IsShown(mCurrentPlayerNdx)) {
        mActionPanel.Draw(mCurrentPlayerNdx, mNumCameras, mReticuleView, vision);
    } else if (mReticuleView && mReticuleDisplay) {
        ReticuleLook look;
        if (VokStateMgr* state = VokStateMgr::Get()) {
            const VokPlayerOptions& options = state->GetPlayerOptions(mCurrentPlayerNdx);
            for (int i = 0; i < 3; ++i) {
                look.mColor[i] = options.mHudColor[i];
                look.mFriendlyColor[i] = options.mFriendlyColor[i];
            }
        }
        const float width = static_cast<float>(renderer.GetScreenWidth());
        const float height = static_cast<float>(renderer.GetScreenHeight());
        // Turns the pane into fractions of the screen: on 640 x 480 the lower of two panes, at y
        // 240 and 240 high, gives 0, 0.5, 1, 0.5. A screen size of 0 would divide by zero, so the
        // look then keeps its default pane.
        if (width > 0.0f && height > 0.0f) {
            look.mPane[0] = static_cast<float>(mPaneViewport.x) / width;
            look.mPane[1] = static_cast<float>(mPaneViewport.y) / height;
            look.mPane[2] = static_cast<float>(mPaneViewport.width) / width;
            look.mPane[3] = static_cast<float>(mPaneViewport.height) / height;
        }
        // Without a scene camera the field of view is a quarter turn in radians, 90 degrees.
        const float fov = mSceneCamera ? mSceneCamera->GetFieldOfView() : 1.5707964f;
        mReticuleDisplay->Draw(mReticuleSpread, mOverlayVariant, fov, soldier, mSplitScreenPane, mNumCameras, vision, look);
    }
    const KQClockMgr* clock = KQClockMgr::Get();
    // Takes the length of the frame rather than the time of day, and is drawn with or without a
    // soldier; without a clock it is told that no time has passed.
    mThreat.Draw(mCurrentPlayerNdx, mNumCameras, clock ? clock->GetFrameTime() : 0.0f);
}
