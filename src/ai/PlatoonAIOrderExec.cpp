// The player's platoon carries out its targeted squad orders: each validates itself, chooses
// the soldiers of its fire team, starts, gives the team its behaviours and path areas, has the
// commander signal and writes one line to the debugging tool.
#include <functional>

#include "ai/AIParams.h"
#include "ai/FireTeamAI.h"
#include "ai/IBehaviorMaker.h"
#include "ai/PlatoonAI.h"
#include "ai/PlatoonOrderSupport.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "sim/objects/ISimGun.h"
#include "sim/objects/ISimVehicle.h"
#include "simulation/SimObjectLookups.h"

using platoon_orders::Line;

namespace {

// Passed as the excluded id by the orders that bar nobody from a split by distance, so it must not
// be the id of a soldier. The medic order passes the patient's id instead.
constexpr std::uint32_t kNobody = 65000;
constexpr float kSplitRadius = 100.0f;
// Added to z where a ground point is to be aimed at: by the laze order, and by the suppress order
// in its suppress mode.
constexpr float kAimHeight = 1.75f;
constexpr std::uint8_t kLeashKind = 1;
constexpr std::uint8_t kFlankAreaKind = 0;

// Given as the target id when a team action works on a point, as in the laze and demo orders, and
// used by IDOr for a null id.
constexpr std::int32_t kNoTarget = -1;
constexpr float kFormationParameter = 1.0f;

// May be null, so each caller tests it and hands Append a null behaviour in that case.
IBehaviorMaker* Maker() { return IBehaviorMaker::Get(); }

// Drops a null team or behaviour, so a behaviour that could not be made shortens the script and
// the later steps still go in. Behaviours join the script in the order of the calls.
void Append(FireTeamAI* team, Behavior* behavior) {
    if (team && behavior) team->PushBack(behavior);
}

float Now() { return fireteam::Now(); }

// The team's action on the target or at the point, then the order-complete marker.
std::function<void(FireTeamAI&, const KQVector3&)> ActionThenMarker(PlatoonAI& platoon, std::int32_t action,
                                                                    std::int32_t targetID, const KQVector3& point) {
    // The id and the point are captured by value because the function outlives this call. The
    // platoon is held by reference, which holds good because RunOrder calls the function before
    // the order method returns. The nav point is ignored: the action gets its own point.
    return [&platoon, action, targetID, point](FireTeamAI& team, const KQVector3&) {
        IBehaviorMaker* maker = Maker();
        Append(&team, maker ? maker->MakeTeamDoAction(action, targetID, point) : nullptr);
        platoon.PushOrderComplete(&team);
    };
}

std::int32_t IDOr(const std::int32_t* id) { return id ? *id : kNoTarget; }

}  // namespace

// What differs from one order to the next along their shared course.
struct PlatoonAI::OrderCourse {
    std::int32_t mType = kOrderNone;
    // Must be 1 or 2, since RunOrder uses the slot less one as the index into the two split times:
    // Charlie, slot 2, writes entry 1.
    std::int32_t mSlot = kFTBravo;
    // Handed to StartOrder as its gunTeams: 1 takes Bravo off its guns, 2 Charlie, and 4 nobody.
    // An order that changes mSlot has to set this too.
    std::int32_t mGunTeams = 1;
    const char* mText = "";
    // The validation, writing the start, nav point and range (left at zero by some).
    std::function<bool(KQVector3& start, KQVector3& nav, float& range)> mValidate;
    // Moves soldiers into the slot's team. It runs after validation and before StartOrder.
    std::function<bool()> mSplit;
    // The team's behaviours, given the nav point.
    std::function<void(FireTeamAI& team, const KQVector3& nav)> mBehaviors;
    // False for the orders whose validation yields no start point, as the leash is centred on it.
    bool mLeash = true;
    // Flank: its destination point and flank area.
    const KQVector3* mDestNav = nullptr;
    // Points at a local of the order method, as mDestNav does. The validation fills both, so they
    // may be read only after it has run.
    const PathArea* mFlankArea = nullptr;
};

// Runs one order from its course: validate, split, start, behaviours, areas, signal, debug line.
// It calls the course's functions directly and keeps none of them, which is why the order methods
// may capture their locals by reference.
bool PlatoonAI::RunOrder(const std::int32_t* commanderID, const OrderCourse& course, bool signal) {
    // Without the slot's team the order still counts as taken: it is started for team 0's gunners
    // and true is returned, but there is no validation, behaviour, signal or debug line with the
    // range.
    if (!FindFireTeamAI(course.mSlot)) {
        KQChannelLine(0, "PlatoonAI: No secondary teams available for orders. Probably CoOp and shouldn't even be here! ");
        StartOrder(course.mType, 0);
        return true;
    }
    KQVector3 start(0.0f, 0.0f, 0.0f), nav(0.0f, 0.0f, 0.0f);
    float range = 0.0f;
    // A refusal returns before the split and StartOrder, so the scripts, path areas and current
    // order are not reset by it.
    if (!course.mValidate(start, nav, range)) return false;
    if (!course.mSplit()) mTeamSplitTime[course.mSlot - 1] = Now();
    // Has to come before the behaviours and the areas below, because it empties the teams' scripts
    // and clears both path areas. Called later, it would wipe out what the order had just set up.
    StartOrder(course.mType, course.mGunTeams);
    FireTeamAI* team = FindFireTeamAI(course.mSlot);
    OverrideHoldForOrder(team);
    // The dereference relies on the slot check at the top. The behaviours go into a script that
    // StartOrder has emptied, so they are its whole content.
    course.mBehaviors(*team, nav);
    if (course.mLeash) {
        // The leash is centred on the start location from the validation, not on the target, with
        // the tuned platoon leash as its radius.
        PathArea leash;
        leash.Set(start, AIParam(AIParams::aipPlayerPlatoonLeash), kLeashKind);
        SetOrderArea(leash);
    }
    if (course.mFlankArea) SetFlankArea(*course.mFlankArea);
    // The signal comes only after the order has been set up, so a refused order shows none.
    // Without a commander id, -1 is passed.
    if (signal)
        if (VokAIMgr* mgr = VokAIMgr::Get()) mgr->SignalOrder(commanderID ? *commanderID : -1, course.mType);
    // The pieces gather in the text stream and go out as one line under the platoon's owner id.
    // For orders that leave range and nav point unset, such as laze, the line shows zeros.
    DruvoAccess& link = DruvoAccess::Get();
    link.GetTextStream() << course.mText << range << ", targetNav = " << nav;
    if (course.mDestNav) link.GetTextStream() << ", destNav = " << *course.mDestNav;
    link.FlushText(GetOwnerID());
    return true;
}

void PlatoonAI::PushTakeCover(FireTeamAI* team) {
    // With the leader check: the team takes cover only when someone is alert.
    IBehaviorMaker* maker = Maker();
    if (team) Append(team, maker ? maker->MakeTeamTakeCover(true) : nullptr);
}

bool PlatoonAI::OrderAdvance(const std::int32_t* commanderID, const KQVector3& location, bool signal) {
    KQASSERT_TEXT(PlayerControlled(), "PlayerControlled()");
    OrderCourse course;
    course.mType = kOrderAdvance;
    course.mText = "Advance command initiated: range = ";
    course.mValidate = [&](KQVector3& start, KQVector3& nav, float& range) {
        KQVector3 dir;
        return ValidateAdvance(commanderID, location, &start, &nav, &dir, &range, true);
    };
    // 64 asks for as many as can be had; the real limit is the splitter's cap of half the
    // population, so at most 4 out of 8.
    course.mSplit = [&] { return SplitFromBaseTeam(commanderID, kMaxNumSoldiersToSplit, kFTBravo); };
    course.mBehaviors = [&](FireTeamAI& team, const KQVector3& nav) {
        IBehaviorMaker* maker = Maker();
        // The team walks to the nav point found by the validation; the ordered location itself
        // serves only as its input.
        Append(&team, maker ? maker->MakeTeamLocation(nav) : nullptr);
        PushOrderComplete(&team);
        // Appended after the order-complete marker, so taking cover is what follows the order and
        // not part of it.
        PushTakeCover(&team);
    };
    return RunOrder(commanderID, course, signal);
}

bool PlatoonAI::OrderFlank(const std::int32_t* commanderID, const KQVector3& location, bool left, bool signal) {
    KQASSERT_TEXT(PlayerControlled(), "PlayerControlled()");
    KQVector3 destNav(0.0f, 0.0f, 0.0f), targetPos(0.0f, 0.0f, 0.0f);
    PathArea flankArea;
    OrderCourse course;
    course.mType = left ? kOrderFlankLeft : kOrderFlankRight;
    course.mText = "Flank command initiated: range = ";
    course.mDestNav = &destNav;
    course.mFlankArea = &flankArea;
    // Fills the locals that the course points at. The area is set even when validation fails, but
    // RunOrder returns then without reading it.
    course.mValidate = [&](KQVector3& start, KQVector3& nav, float& range) {
        const bool ok = ValidateFlank(commanderID, location, left, &nav, &destNav, &targetPos, &start, &range, true);
        // The flank area lies around the target point, not the destination, with the validated
        // range as its radius.
        flankArea.Set(targetPos, range, kFlankAreaKind);
        return ok;
    };
    course.mSplit = [&] { return SplitFromBaseTeam(commanderID, kMaxNumSoldiersToSplit, kFTBravo); };
    // Ignores the nav point, which only appears in the debug line; the team goes to destNav
    // instead. The marker stands between the walk and the cover, so the order is complete on
    // arrival.
    course.mBehaviors = [&](FireTeamAI& team, const KQVector3&) {
        IBehaviorMaker* maker = Maker();
        Append(&team, maker ? maker->MakeTeamLocation(destNav) : nullptr);
        PushOrderComplete(&team);
        // Faces from the destination to the target: with destNav (10, 0, 0) and the target at (10,
        // 20, 0) the difference is (0, 20, 0), so the team looks along +y.
        const KQVector3 facing = platoon_orders::Normalized(targetPos - destNav);
        Append(&team, maker ? maker->MakeTeamCover(destNav, facing, 0.0f, 0.0f) : nullptr);
    };
    return RunOrder(commanderID, course, signal);
}

namespace {

// The soldier of the id, or null.
const VokSimController* SoldierOf(const std::int32_t* id) {
    return id ? sim_lookup::GetSimHuman(static_cast<std::uint32_t>(*id)) : nullptr;
}

}  // namespace

bool PlatoonAI::OrderEscortHuman(const std::int32_t* commanderID, const std::int32_t* targetID, bool signal) {
    KQASSERT_TEXT(PlayerControlled(), "PlayerControlled()");
    const VokSimController* dude = SoldierOf(targetID);
    KQASSERT_TEXT(dude, "dude");
    // Serves the validation only. The escort behaviour gets the soldier's id, not this position.
    const KQVector3 at = dude ? dude->GetWorldPosition() : KQVector3(0.0f, 0.0f, 0.0f);
    OrderCourse course;
    course.mType = kOrderEscortHuman;
    course.mText = "Escort Human command initiated: range = ";
    course.mValidate = [&](KQVector3& start, KQVector3& nav, float& range) {
        KQVector3 dir;
        return ValidateEscortHuman(commanderID, targetID, at, &start, &nav, &dir, &range, true);
    };
    course.mSplit = [&] { return SplitFromBaseTeam(commanderID, 2, kFTBravo); };
    course.mBehaviors = [&](FireTeamAI& team, const KQVector3&) {
        IBehaviorMaker* maker = Maker();
        Append(&team, maker ? maker->MakeTeamEscortHuman(static_cast<std::uint32_t>(IDOr(targetID))) : nullptr);
        PushOrderComplete(&team);
    };
    return RunOrder(commanderID, course, signal);
}

bool PlatoonAI::OrderProtectFriendly(const std::int32_t* commanderID, const std::int32_t* targetID, bool signal) {
    KQASSERT_TEXT(PlayerControlled(), "PlayerControlled()");
    const VokSimController* soldier = SoldierOf(targetID);
    KQASSERT_TEXT(soldier, "soldier");
    // Also covers a null targetID, for which SoldierOf gives null; the behaviours below
    // dereference the id without a test.
    if (!soldier) return false;
    const KQVector3 at = soldier->GetWorldPosition();
    OrderCourse course;
    course.mType = kOrderProtectFriendly;
    course.mText = "Protect Friendly command initiated: range = ";
    course.mValidate = [&](KQVector3& start, KQVector3& nav, float& range) {
        KQVector3 dir;
        return ValidateProtectFriendly(commanderID, targetID, at, &start, &nav, &dir, &range, true);
    };
    // Asks for two soldiers, with distances taken from the friendly's position rather than the
    // commander's.
    course.mSplit = [&] { return SplitByDistance(commanderID, at, 2, kFTBravo, kNobody, kSplitRadius); };
    course.mBehaviors = [&](FireTeamAI& team, const KQVector3&) {
        IBehaviorMaker* maker = Maker();
        // No order-complete marker follows, so protecting is the last entry of the team's script.
        Append(&team, maker ? maker->MakeTeamProtectFriendly(static_cast<std::uint32_t>(*targetID), kFormationParameter)
                            : nullptr);
    };
    return RunOrder(commanderID, course, signal);
}

bool PlatoonAI::OrderUseObject(const std::int32_t* commanderID, const std::int32_t* targetID, bool signal) {
    KQASSERT_TEXT(PlayerControlled(), "PlayerControlled()");
    VokSimController* item = targetID ? sim_lookup::GetVokSimController(static_cast<std::uint32_t>(*targetID)) : nullptr;
    KQASSERT_TEXT(item, "item");
    if (!item) return false;
    const ISimGun* gun = item->IsSimGun() ? item->GetSimGunInterface() : nullptr;
    // For a gun, distances are measured to the point where its gunner stands, not to the gun's own
    // position.
    const KQVector3 at = gun ? gun->GetManningPoint() : item->GetWorldPosition();
    OrderCourse course;
    course.mType = kOrderUseObject;
    course.mSlot = kFTCharlie;
    course.mGunTeams = 2;
    course.mText = "Use Object command initiated: range = ";
    course.mValidate = [&](KQVector3& start, KQVector3& nav, float& range) {
        KQVector3 dir, position;
        return ValidateUseObject(commanderID, targetID, &position, &start, &nav, &dir, &range, true);
    };
    course.mSplit = [&] { return SplitByDistance(commanderID, at, 1, kFTCharlie, kNobody, kSplitRadius); };
    course.mBehaviors = [&](FireTeamAI& team, const KQVector3&) {
        IBehaviorMaker* maker = Maker();
        // No marker is pushed here. StartOrder gives this order type (7) a 5 s timer, and the
        // current order ends when that runs out.
        Append(&team, maker ? maker->MakeTeamDoAction(kTeamActionUseObject, *targetID, KQVector3(0.0f, 0.0f, 0.0f))
                            : nullptr);
    };
    return RunOrder(commanderID, course, signal);
}

bool PlatoonAI::OrderSendMedic(const std::int32_t* commanderID, const std::int32_t* targetID, bool signal) {
    KQASSERT_TEXT(PlayerControlled(), "PlayerControlled()");
    const VokSimController* soldier = SoldierOf(targetID);
    KQASSERT_TEXT(soldier, "soldier");
    if (!soldier) return false;
    const KQVector3 at = soldier->GetWorldPosition();
    OrderCourse course;
    course.mType = kOrderSendMedic;
    course.mSlot = kFTCharlie;
    course.mGunTeams = 2;
    course.mText = "Send Medic command initiated: range = ";
    course.mValidate = [&](KQVector3& start, KQVector3& nav, float& range) {
        KQVector3 dir;
        return ValidateSendMedic(commanderID, targetID, at, &start, &nav, &dir, &range, true);
    };
    // The patient is excluded because he is at distance zero from the point measured and would
    // otherwise be the nearest candidate to help himself.
    course.mSplit = [&] {
        return SplitByDistance(commanderID, at, 1, kFTCharlie, static_cast<std::uint32_t>(*targetID), kSplitRadius);
    };
    course.mBehaviors = ActionThenMarker(*this, kTeamActionMedic, *targetID, KQVector3(0.0f, 0.0f, 0.0f));
    return RunOrder(commanderID, course, signal);
}

bool PlatoonAI::OrderAttackVehicle(const std::int32_t* commanderID, const std::int32_t* targetID, bool signal) {
    KQASSERT_TEXT(PlayerControlled(), "PlayerControlled()");
    const VokSimController* vehicle = targetID ? sim_lookup::GetSimVehicle(static_cast<std::uint32_t>(*targetID)) : nullptr;
    KQASSERT_TEXT(vehicle, "vehicle");
    const KQVector3 at = vehicle ? vehicle->GetWorldPosition() : KQVector3(0.0f, 0.0f, 0.0f);
    OrderCourse course;
    course.mType = kOrderAttackVehicle;
    course.mSlot = kFTCharlie;
    // 4 names no slot, so soldiers already on guns stay there; the split below may look for guns
    // to use against the vehicle.
    course.mGunTeams = 4;
    course.mLeash = false;
    course.mText = "Attack Vehicle command initiated: range = ";
    course.mValidate = [&](KQVector3&, KQVector3&, float&) { return ValidateAttackVehicle(commanderID, at, vehicle); };
    // Picks one soldier by what he carries. A ground vehicle admits both kinds, AT4 and grenade;
    // for another vehicle the count of 1 cuts the list to its first entry, so the AT4 must stay
    // first.
    course.mSplit = [&] {
        std::int32_t kinds[2] = {kAT4HumanAIItemType, kGrenadeHumanAIItemType};
        const bool ground = vehicle && vehicle->IsGroundVehicle();
        // Set here, after validation, so that a refused order leaves the flag of the previous
        // attack as it was.
        mAttackAirVehicle = !ground;
        const ISimVehicle* data = vehicle ? vehicle->GetSimVehicleInterfaceConst() : nullptr;
        // Guns are considered unless the vehicle's data gives type 2; a vehicle without data
        // counts as one that guns may be used on.
        const bool useGuns = !data || data->GetVehicleType() != 2;
        return SplitByItems(commanderID, kinds, ground ? 2 : 1, 1, kFTCharlie, &at, useGuns);
    };
    course.mBehaviors = ActionThenMarker(*this, kTeamActionAttackVehicle, IDOr(targetID), KQVector3(0.0f, 0.0f, 0.0f));
    return RunOrder(commanderID, course, signal);
}

bool PlatoonAI::OrderLazeTarget(const std::int32_t* commanderID, const KQVector3& location, bool signal) {
    KQASSERT_TEXT(PlayerControlled(), "PlayerControlled()");
    OrderCourse course;
    course.mType = kOrderLaze;
    course.mSlot = kFTCharlie;
    course.mGunTeams = 2;
    course.mLeash = false;
    course.mText = "Laze Target command initiated: range = ";
    // Writes neither start nor range, hence no leash for this order.
    course.mValidate = [&](KQVector3&, KQVector3&, float&) { return ValidateLaze(commanderID, location); };
    // Asks for two soldiers but accepts a single item kind, the laser designator, and leaves gun
    // positions out of the choice.
    course.mSplit = [&] {
        const std::int32_t kinds[1] = {kLaserDesignatorHumanAIItemType};
        return SplitByItems(commanderID, kinds, 1, 2, kFTCharlie, &location, false);
    };
    // The designator aims at the point raised to the aim height.
    course.mBehaviors = ActionThenMarker(*this, kTeamActionLaze, kNoTarget, location + KQVector3(0.0f, 0.0f, kAimHeight));
    return RunOrder(commanderID, course, signal);
}

bool PlatoonAI::OrderPlantDemo(const std::int32_t* commanderID, const KQVector3& location, bool signal) {
    KQASSERT_TEXT(PlayerControlled(), "PlayerControlled()");
    OrderCourse course;
    course.mType = kOrderPlantDemo;
    course.mSlot = kFTCharlie;
    course.mGunTeams = 2;
    course.mText = "Plant Demo command initiated: range = ";
    course.mValidate = [&](KQVector3& start, KQVector3& nav, float& range) {
        KQVector3 dir;
        return ValidatePlantDemo(commanderID, location, &start, &nav, &dir, &range, true);
    };
    course.mSplit = [&] {
        const std::int32_t kinds[1] = {kDemoChargeHumanAIItemType};
        return SplitByItems(commanderID, kinds, 1, 2, kFTCharlie, &location, false);
    };
    // Both the walk and the charge use the nav point, so the team plants where it arrives. The
    // ordered location only steers the validation and the choice of soldiers.
    course.mBehaviors = [&](FireTeamAI& team, const KQVector3& nav) {
        IBehaviorMaker* maker = Maker();
        Append(&team, maker ? maker->MakeTeamLocation(nav) : nullptr);
        Append(&team, maker ? maker->MakeTeamDoAction(kTeamActionPlantDemo, kNoTarget, nav) : nullptr);
        PushOrderComplete(&team);
    };
    return RunOrder(commanderID, course, signal);
}

// Goes its own way instead of through RunOrder: there is no validation, split, leash or range
// line, and every fire team takes part, the player's own included.
bool PlatoonAI::OrderSuppress(const std::int32_t* commanderID, const KQVector3& direction, bool signal) {
    KQASSERT_TEXT(PlayerControlled(), "PlayerControlled()");
    const IHumanAI* player = commanderID ? FindHumanAI(static_cast<std::uint32_t>(*commanderID)) : nullptr;
    KQASSERT_TEXT(player, "playerAI");
    // A commander outside the platoon has no point to suppress from.
    if (!player) return false;
    // 4 keeps gunners on their guns. The call must precede the loop below, since it empties the
    // scripts that the loop fills.
    StartOrder(kOrderSuppress, 4);
    // The direction is expected to have unit length, as its length scales the distance. With a
    // range of 50, a player at x = 10 and direction (1, 0, 0) give a point at x = 60.
    KQVector3 point = fireteam::LocationOf(player) + direction * AIParam(AIParams::aipOptimalSuppressRange);
    if (gSuppressMode) {
        const SimScene* scene = SimScene::Get();
        float height = point.z;
        // When no height is found the point keeps its z. It is raised by the aim height either
        // way: ground at 12 gives 13.75.
        if (scene && scene->FindHeight(point, &height, false)) point.z = height;
        point.z += kAimHeight;
    }
    for (std::uint32_t slot = 0; slot < GetNumberOfFireTeams(); ++slot) {
        FireTeamAI* team = GetFireTeamAI(slot);
        if (!team) continue;
        IBehaviorMaker* maker = Maker();
        // Put at the front while the marker goes to the back, so a team suppresses first and then
        // completes. Without a suppress behaviour the team gets the marker alone.
        if (Behavior* suppress = maker ? maker->MakeTeamSuppress(point) : nullptr) team->PushFront(suppress);
        Line(team->GetOwnerID(), "telling ", team->GetName().CStr(), " to suppress");
        PushOrderComplete(team);
    }
    if (signal)
        if (VokAIMgr* mgr = VokAIMgr::Get()) mgr->SignalOrder(commanderID ? *commanderID : -1, kOrderSuppress);
    return true;
}
