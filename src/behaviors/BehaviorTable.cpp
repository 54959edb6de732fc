/*
 * Holds the constant table of behaviour classes and puts it in place together with the two makers
 * that create behaviours for other code. Each row is supplied by its own class through Row, so
 * this code fixes only the order and the number given to each. Install is the single entry point
 * that publishes all three, and GetRows gives the same table to code that wants to read it
 * directly.
 */
#include "behaviors/BehaviorTable.h"

#include "behaviors/BehaviorMaker.h"
#include "behaviors/CaptiveBehaviors.h"
#include "behaviors/PlatoonBehaviors.h"
#include "behaviors/SoldierBehaviors.h"
#include "behaviors/TeamBehaviors.h"
#include "behaviors/TeamRegroupBehavior.h"
#include "behaviors/TeamRestartPlan.h"
#include "behaviors/TeamStateChange.h"
#include "behaviors/VehicleBehaviors.h"

namespace {

// In the order the pools are built; each row's number is its place in the registration.
constexpr BehaviorClass kRows[kNumBehaviorClasses] = {
    DelayBehavior::Row(0),
    LocationBehavior::Row(1),
    MoveInFormationBehavior::Row(2),
    EngageThreatBehavior::Row(3),
    SuppressBehavior::Row(4),
    RunForCoverBehavior::Row(5),
    HumanDestroyTargetBehavior::Row(6),
    CoverAreaBehavior::Row(7),
    ProbeBehavior::Row(8),
    PlaceDemoChargeBehavior::Row(9),
    FragLocationBehavior::Row(10),
    HostageBehavior::Row(11),
    CaptiveBehavior::Row(12),
    RideBehavior::Row(13),
    MedicBehavior::Row(14),
    AttackVehicleBehavior::Row(15),
    AcquireLOSBehavior::Row(17),
    LazeTargetBehavior::Row(16),
    ManStationaryGunBehavior::Row(18),
    RunFromExplosionBehavior::Row(19),
    VehicleDestroyTargetBehavior::Row(20),
    VehicleEngageThreatBehavior::Row(21),
    VehicleLocationBehavior::Row(22),
    VehicleStateChange::Row(23),
    VehicleRestartPlan::Row(24),
    HelicopterLandBehavior::Row(25),
    VehicleUnloadBehavior::Row(26),
    TeamLocationBehavior::Row(27),
    TeamEngagementBehavior::Row(28),
    TeamInvestigationBehavior::Row(29),
    TeamPatrolZoneBehavior::Row(30),
    TeamCoverBehavior::Row(31),
    ScatterBehavior::Row(32),
    TeamDoActionBehavior::Row(33),
    TeamWingmanBehavior::Row(34),
    TeamHoldBehavior::Row(35),
    DefendZoneBehavior::Row(36),
    DefendVehicleBehavior::Row(37),
    OpenFightBehavior::Row(38),
    TeamPathBehavior::Row(39),
    TeamAnimationBehavior::Row(40),
    TeamVoiceBehavior::Row(41),
    TeamStateChange::Row(42),
    TeamRestartPlan::Row(43),
    TeamDefendZoneBehavior::Row(44),
    EscortVehicleBehavior::Row(45),
    DestroyTargetBehavior::Row(46),
    TeamFollowBehavior::Row(47),
    TeamEscortHumanBehavior::Row(48),
    TeamTakeCoverBehavior::Row(49),
    TeamProtectFriendlyBehavior::Row(50),
    TeamSuppressBehavior::Row(51),
    TeamRegroupBehavior::Row(52),
    PlatoonAssaultBehavior::Row(53),
    PlatoonChargeBehavior::Row(54),
    PlatoonDefendBehavior::Row(55),
    PlatoonPatrolBehavior::Row(56),
    PlatoonSeekBehavior::Row(57),
};

}  // namespace

// The table goes in first and the makers after it, so the class rows are already registered by the
// time a maker is installed.
void BehaviorTable::Install() {
    // The rows are passed by pointer and count. They are constants with static storage, so the
    // pointer stays valid for the whole run.
    BehaviorClassTable::Install(kRows, kNumBehaviorClasses);
    BehaviorMaker::Install();
    FiringBehaviorMaker::Install();
}

// The index into this array is not always the number given to Row: kRows[16] is AcquireLOSBehavior
// with 17 and kRows[17] is LazeTargetBehavior with 16. Code that wants a class by its number must
// not use that number as an index.
const BehaviorClass* BehaviorTable::GetRows() { return kRows; }
