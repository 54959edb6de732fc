/*
 * Has one soldier of a fire team carry out a single action while the others cover the place. Start
 * picks the soldier and puts the matching behaviour on his script; ExecuteFireTeam then checks
 * each step that he is still there, still takes orders and still has that behaviour, and starts
 * again if not. Success is reported from outside through MarkDoneFor, which sets a flag that the
 * next step reads. Finish then returns the members to their home teams, except after the use of an
 * object, where the team stays as it is.
 */
#include "behaviors/TeamDoActionBehavior.h"

#include <cmath>

#include "ai/FireTeamAI.h"
#include "ai/FireTeamMembers.h"
#include "ai/PlatoonAI.h"
#include "ai/VokAIMgr.h"
#include "behaviors/ActionBehaviors.h"
#include "behaviors/FiringBehaviors.h"
#include "behaviors/MoveBehaviors.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
#include "frame/messages/VokStreamReader.h"
#include "human/soldier/SimHuman.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/controller/VokSimController.h"
#include "unitai/HumanAI.h"
#include "unitai/HumanAIText.h"
#include "unitai/TerrainAnalysis.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/SimScene.h"

namespace {

constexpr float kPi = 3.1415927f;

// The team's line: its name, then the values.
template <typename... Values>
void TeamLine(const FireTeamAI& team, const Values&... values) {
    humanai_text::Line(team.GetName().CStr(), static_cast<std::uint32_t>(team.GetOwnerID()), values...);
}
// A line without the team's name.
template <typename... Values>
void PlainLine(const FireTeamAI& team, const Values&... values) {
    humanai_text::Line("", static_cast<std::uint32_t>(team.GetOwnerID()), values...);
}

// Lets a position be passed to the line helpers as one value and printed as three numbers. It
// holds only a reference, so build it inside the call, as the uses below do.
struct Point {
    const KQVector3& p;
};
std::ostream& operator<<(std::ostream& out, Point point) { return out << point.p.x << " " << point.p.y << " " << point.p.z; }

HumanAI* Member(const FireTeamAI& team, std::uint32_t index) { return HumanAI::Of(team.GetHumanAI(index)); }

// The first available AI-driven member who carries a demolition charge.
HumanAI* FindDemoCarrier(const FireTeamAI& team) {
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        if (!fireteam::IsAvailable(member) || !fireteam::IsAIDriven(member)) continue;
        if (member->HasItemType(kDemoChargeHumanAIItemType)) return HumanAI::Of(member);
    }
    return nullptr;
}

// The player: the player-controlled member of the player's platoon's first fire team.
HumanAI* FindPlayer() {
    // Any missing link in the chain gives null after the assert, and both callers in Start test
    // for it.
    const VokAIMgr* mgr = VokAIMgr::Get();
    const PlatoonAI* platoon = mgr ? mgr->GetPlayerPlatoonAI() : nullptr;
    KQASSERT_TEXT(platoon, "platoonAI");
    const FireTeamAI* team = platoon ? platoon->GetFireTeamAI(0) : nullptr;
    HumanAI* player = team ? HumanAI::Of(team->GetPlayerAI()) : nullptr;
    KQASSERT_TEXT(player, "playerAI");
    return player;
}

// A vector with almost no length gives zero instead of a division by zero; in FindFiringPosition
// that simply drops the offset.
KQVector3 Unit(const KQVector3& v) {
    const float length = std::sqrt(v.LengthSquared());
    return length > 1e-6f ? v * (1.0f / length) : KQVector3(0.0f, 0.0f, 0.0f);
}

// The stance his body is in now, or the desired one when he has no body. Start passes it on as the
// preferred stance for the action.
std::int32_t StanceOf(const HumanAI& human) {
    const SimHuman* body = human.GetSimHuman();
    return body ? body->GetStance() : human.GetDesiredStance();
}

}  // namespace

void TeamDoActionBehavior::MarkDoneFor(FireTeamAI* team) {
    // The type test is what makes the cast below valid; when another behaviour is on top, the call
    // does nothing.
    if (!team || !team->IsTopBehavior(kTeamDoActionBehaviorType)) return;
    static_cast<TeamDoActionBehavior*>(team->TopBehavior())->SetActionDone();
}

// Tries two places beside the player, on opposite sides of him along the line from the soldier:
// first with kFiringBehind subtracted, then with it added. Example: soldier (0, 0), player (10,
// 0), target (10, 20) give dirToPlayer (1, 0) and dirToTarget (0, -1), the latter running from the
// target to the player. The position is overwritten on failure as well, and the callers print it
// then.
bool TeamDoActionBehavior::FindFiringPosition(const KQVector3& soldier, const KQVector3& player, const KQVector3& target,
                                              KQVector3& position) {
    const KQVector3 dirToPlayer = Unit(player - soldier);
    const KQVector3 dirToTarget = Unit(player - target);
    const SimScene* scene = SimScene::Get();
    const NavigationMesh* mesh = scene ? scene->GetNavigationMesh() : nullptr;
    // The soldier's room, not the player's, is used for both tries.
    const std::uint8_t room = mesh ? mesh->GetRoomIndex(soldier) : 255;
    position = player - dirToPlayer * kFiringBehind + dirToTarget * kFiringToward;
    if (TerrainAnalysis::FindStandingPoint(position, room)) return true;
    position = player + dirToPlayer * kFiringBehind + dirToTarget * kFiringToward;
    return TerrainAnalysis::FindStandingPoint(position, room);
}

void TeamDoActionBehavior::Reset() {
    mActionLocation = KQVector3(0.0f, 0.0f, 0.0f);
    // For both ids -1 means none: FindDude returns null for a negative id, and Start does not look
    // up a negative vehicle id.
    mTargetID = -1;
    mStarted = false;
    mDudeID = -1;
    mActionDone = false;
    mAction = kTeamActionNone;
    Behavior::Reset();
}

HumanAI* TeamDoActionBehavior::FindDude() const {
    if (mDudeID < 0) return nullptr;
    const VokAIMgr* mgr = VokAIMgr::Get();
    return mgr ? HumanAI::Of(mgr->GetHumanAIByID(static_cast<std::uint32_t>(mDudeID))) : nullptr;
}

void TeamDoActionBehavior::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    FireTeamAI* team = ai ? ai->AsFireTeamAI() : nullptr;
    if (!team) return;
    // With no member script left nobody is working on the action, so it is started afresh below.
    if (team->AreMemberScriptsEmpty()) mStarted = false;
    // The soldier is held by id and found again every step (he may be gone meanwhile).
    HumanAI* dude = FindDude();
    if (mStarted && dude) {
        if (!dude->AcceptingOrders()) mStarted = false;
        // Indexed by mAction, so the order of the entries must match the action numbers. An entry
        // of -1, or an action outside 0 to 5, means there is no behaviour to look for.
        static constexpr std::int32_t kActionTypes[] = {kPlaceDemoChargeBehaviorType, kMedicBehaviorType,
                                                        kLazeTargetBehaviorType,      -1,
                                                        kManStationaryGunBehaviorType, kAttackVehicleBehaviorType};
        const std::int32_t type = mAction >= 0 && mAction <= 5 ? kActionTypes[mAction] : -1;
        // The behaviour has left his script; unless the action was reported done, this makes the
        // step begin it again.
        if (type >= 0 && !dude->ContainsBehavior(type)) mStarted = false;
        // Comes after the two checks above and returns before the restart below, so an action that
        // is done ends here even if its behaviour is already gone from the script.
        if (mActionDone) {
            // Stays null for an action without a closing line, and that also selects the ending
            // without Finish.
            const char* done = nullptr;
            switch (mAction) {
                case kTeamActionPlantDemo: done = ": demo charge placed!"; break;
                case kTeamActionMedic: done = ": Medic Finished!"; break;
                case kTeamActionLaze: done = ": Laze target finished!"; break;
                case kTeamActionAttackVehicle: done = ": Attack Vehicle finished!"; break;
                default: break;
            }
            if (done) {
                humanai_text::Line(dude->GetName().CStr(), dude->GetControllerID(), done);
                Finish(*team, completed);
            } else {
                // The gunner stays on his gun, in this team.
                completed = true;
            }
            return;
        }
    } else if (mStarted && !dude) {
        // The chosen soldier can no longer be found: Start picks again in this same step.
        mStarted = false;
    }
    // The action is under way and the others have their posts, so there is nothing to do.
    if (mStarted) return;
    mStarted = true;
    if (!Start(*team, completed)) return;
    // The others cover the place, each looking out a different way.
    for (std::uint32_t i = 0; i < team->GetNumMembers(); ++i) {
        IHumanAI* member = team->GetHumanAI(i);
        HumanAI* human = HumanAI::Of(member);
        KQASSERT_TEXT(member, "humanAI");
        // The soldier doing the action must be passed over, or the Clear below would wipe the
        // behaviour Start has just given him.
        if (!human || human->GetControllerID() == static_cast<std::uint32_t>(mDudeID)) continue;
        if (!fireteam::IsAvailable(member) || !fireteam::IsAIDriven(member)) continue;
        // Drawn separately for each man from 0 to pi, which puts d on the half circle on the +Y
        // side: pi / 2 gives (0, 1).
        const float angle = human->Random().FloatRange(0.0f, kPi);
        const KQVector3 d(std::cos(angle), std::sin(angle), 0.0f);
        human->Clear();
        if (CoverAreaBehavior* cover = CoverAreaBehavior::Allocate()) {
            cover->SetArea(mActionLocation + d * kCoverDistance, KQVector3(1.0f, 0.0f, 0.0f), kCoverHalfAngle);
            human->PushFront(cover);
        }
    }
}

// Each case tries to fill in both the soldier and his behaviour. If either is missing at the end,
// for want of a man, a position or a free behaviour, the order completes and false is returned;
// only on success is anything pushed.
bool TeamDoActionBehavior::Start(FireTeamAI& team, bool& completed) {
    HumanAI* dude = nullptr;
    Behavior* action = nullptr;
    // Turned off for the use of an object alone: the gun behaviour then goes in front of the
    // soldier's script, which is kept.
    bool clear = true;
    switch (mAction) {
        case kTeamActionPlantDemo:
            dude = FindDemoCarrier(team);
            if (!dude) {
                TeamLine(team, ": we don't have a demo guy");
                break;
            }
            if (PlaceDemoChargeBehavior* demo = PlaceDemoChargeBehavior::Allocate()) {
                demo->SetLocation(mActionLocation);
                action = demo;
            }
            break;
        case kTeamActionMedic:
            // Member 0 does this and the later actions; only the demolition charge needs a search,
            // for the man who carries one.
            dude = Member(team, 0);
            if (!dude) {
                TeamLine(team, ": we don't have anyone to be a medic!");
                break;
            }
            if (MedicBehavior* medic = MedicBehavior::Allocate()) {
                medic->SetPatientID(mTargetID);
                action = medic;
            }
            break;
        case kTeamActionLaze: {
            dude = Member(team, 0);
            if (!dude) {
                TeamLine(team, ": we don't have anyone to laze the target!");
                break;
            }
            const HumanAI* player = FindPlayer();
            // Starts as the action location so that the failure line has a point to print when
            // there is no player and no search was made.
            KQVector3 position = mActionLocation;
            if (!player || !FindFiringPosition(dude->GetLocation(), player->GetLocation(), mActionLocation, position)) {
                PlainLine(team, "Laxe Target failed: No nav point found in shooting area area (", Point{position}, ")");
                // Dropping the soldier sends this case through the common exit below, like a team
                // with nobody to send.
                dude = nullptr;
                break;
            }
            if (LazeTargetBehavior* laze = LazeTargetBehavior::Allocate()) {
                laze->SetIdealStartPosition(position)->SetLazePoint(mActionLocation)->SetPreferredStance(StanceOf(*dude));
                action = laze;
            }
            break;
        }
        case kTeamActionUseObject:
            dude = Member(team, 0);
            if (!dude) {
                TeamLine(team, ": we don't have anyone to use that item!");
                break;
            }
            if (ManStationaryGunBehavior* gun = ManStationaryGunBehavior::Allocate()) {
                gun->SetGunID(mTargetID);
                action = gun;
            }
            clear = false;
            break;
        case kTeamActionAttackVehicle: {
            dude = Member(team, 0);
            if (!dude) {
                TeamLine(team, ": we don't have anyone to attack the vehicle!");
                break;
            }
            // A negative id is not looked up, since the cast would turn -1 into 4294967295.
            const VokSimController* vehicle =
                mTargetID >= 0 ? sim_lookup::GetVokSimController(static_cast<std::uint32_t>(mTargetID)) : nullptr;
            KQASSERT_TEXT(vehicle, "vehicle");
            const HumanAI* player = FindPlayer();
            KQVector3 position = vehicle ? vehicle->GetWorldPosition() : mActionLocation;
            // The order of the tests matters: the last one uses both the vehicle and the player.
            if (!vehicle || !player ||
                !FindFiringPosition(dude->GetLocation(), player->GetLocation(), vehicle->GetWorldPosition(), position)) {
                PlainLine(team, "Attack vehicle failed: No nav point found in shooting area area (", Point{position}, ")");
                dude = nullptr;
                break;
            }
            if (AttackVehicleBehavior* attack = AttackVehicleBehavior::Allocate()) {
                attack->SetVehicleID(static_cast<std::uint32_t>(mTargetID))
                    ->SetIdealStartPosition(position)
                    ->SetPreferredStance(StanceOf(*dude));
                action = attack;
            }
            break;
        }
        // No action, or an unknown number, leaves both pointers null and ends the order below.
        default: KQASSERT_TEXT(false, "false"); break;
    }
    if (!dude || !action) {
        // Not pushed on anyone yet, so it has to be released here.
        if (action) action->Release();
        // Nobody to do it: the order ends, nobody moves.
        completed = true;
        return false;
    }
    // Must be set before returning, because the caller's loop uses it to leave this soldier out.
    mDudeID = static_cast<std::int32_t>(dude->GetControllerID());
    if (clear) dude->Clear();
    dude->PushFront(action);
    return true;
}

// Clears the soldier's script, then sends the members home one by one. The loop takes index 0
// every time and counts on each return removing that man, so that the next moves up: three members
// take three passes. The count is read beforehand because the team shrinks, and the loop stops at
// the first return that fails.
void TeamDoActionBehavior::Finish(FireTeamAI& team, bool& completed) {
    HumanAI* dude = FindDude();
    KQASSERT_TEXT(dude, "mDudeDoingAction");
    if (dude) dude->Clear();
    const VokAIMgr* mgr = VokAIMgr::Get();
    const std::uint32_t members = team.GetNumMembers();
    for (std::uint32_t i = 0; i < members && mgr; ++i) {
        IHumanAI* first = team.GetHumanAI(0);
        if (!first || !mgr->ReturnToHomeFireTeam(first)) break;
    }
    completed = true;
}

// The soldier is stored by his id, so FindDude can look him up after loading. The order and sizes
// must match ReadFields.
void TeamDoActionBehavior::WriteFields(std::ostream& out) const {
    VokPutVector(out, mActionLocation);
    VokPut<std::int32_t>(out, mTargetID);
    VokPut<std::uint8_t>(out, mStarted);
    VokPut<std::int32_t>(out, mDudeID);
    VokPut<std::uint8_t>(out, mActionDone);
    VokPut<std::int32_t>(out, mAction);
}

bool TeamDoActionBehavior::ReadFields(VokStreamReader& in) {
    const KQVector3 location = in.Vector();
    const std::int32_t target = in.Get<std::int32_t>();
    const bool started = in.Get<bool>();
    const std::int32_t dude = in.Get<std::int32_t>();
    const bool done = in.Get<bool>();
    const std::int32_t action = in.Get<std::int32_t>();
    // Fields are assigned only after the whole read has succeeded. The action number is taken as
    // it comes; the range test before the table and the default case in Start deal with one that
    // is unknown.
    if (!in.Ok()) return false;
    mActionLocation = location;
    mTargetID = target;
    mStarted = started;
    mDudeID = dude;
    mActionDone = done;
    mAction = action;
    return true;
}
