// BehaviorTraits: per behaviour type, the AI kinds whose execute operation the class runs and
// the queries it answers itself with the answer it gives; PooledBehavior gives every class
// these answers until its own body gives the rest.
#pragma once

#include <cstdint>

#include "ai/KQScript.h"

// The AI kinds a behaviour runs for.
enum BehaviorRunsFor : std::uint8_t {
    kRunsForVehicle = 1 << 0,
    kRunsForHuman = 1 << 1,
    kRunsForFireTeam = 1 << 2,
    kRunsForPlatoon = 1 << 3,
};

// The queries a class may answer itself, one bit each.
enum BehaviorQuery : std::uint32_t {
    kQueryAllowsEngagement = 1u << 0,
    kQueryAllowsHold = 1u << 1,
    kQueryIsPatrolling = 1u << 2,
    kQueryIsInterruptedByHold = 1u << 3,
    kQueryIsOnRoute = 1u << 4,
    kQueryCanCheckSix = 1u << 5,
    kQueryAllowsStanceChange = 1u << 6,
    kQueryIsStationary = 1u << 7,
    kQueryCanShootWhileMoving = 1u << 8,
    kQueryIsBusy = 1u << 9,
    kQueryIsEnRoute = 1u << 10,
    kQueryIsEscortedOrRiding = 1u << 11,
    kQueryChecksTeammatesInLine = 1u << 12,
    kQueryControlsFiring = 1u << 13,
    kQueryControlsStance = 1u << 14,
    kQueryAllowsClamber = 1u << 15,
    kQueryIsRunningForCover = 1u << 16,
};

struct BehaviorTraits {
    std::uint8_t mRunsFor;
    // The queries the class answers itself, and of those the ones it answers true.
    std::uint32_t mOwnQueries;
    std::uint32_t mTrueQueries;
};

namespace behavior_traits {

constexpr std::uint32_t kSoldierTurn = kQueryCanCheckSix;
constexpr std::uint32_t kFiring = kQueryCanCheckSix | kQueryControlsFiring;
constexpr std::uint32_t kMoving = kQueryCanShootWhileMoving | kQueryIsEnRoute | kQueryChecksTeammatesInLine | kQueryAllowsClamber;
constexpr std::uint32_t kRouted = kQueryIsPatrolling | kQueryIsOnRoute;

}  // namespace behavior_traits

// Indexed by behaviour type (0-57).
inline constexpr BehaviorTraits kBehaviorTraits[kNumBehaviorTypes] = {
    // 0 Delay
    {kRunsForVehicle | kRunsForHuman | kRunsForFireTeam, kQueryIsStationary, kQueryIsStationary},
    // 1 Location
    {kRunsForHuman, behavior_traits::kMoving | kQueryAllowsStanceChange | kQueryIsBusy,
     behavior_traits::kMoving | kQueryAllowsStanceChange | kQueryIsBusy},
    // 2 MoveInFormation
    {kRunsForHuman, behavior_traits::kMoving | kQueryIsStationary, behavior_traits::kMoving},
    // 3 EngageThreat, 4 Suppress
    {kRunsForHuman, behavior_traits::kFiring | kQueryControlsStance, kQueryControlsFiring | kQueryControlsStance},
    {kRunsForHuman, behavior_traits::kFiring | kQueryControlsStance, kQueryControlsFiring | kQueryControlsStance},
    // 5 RunForCover
    {kRunsForHuman, kQueryCanCheckSix | kQueryAllowsStanceChange | kQueryIsRunningForCover, kQueryIsRunningForCover},
    // 6 HumanDestroyTarget
    {kRunsForHuman, behavior_traits::kFiring | kQueryIsBusy, kQueryControlsFiring | kQueryIsBusy},
    // 7 CoverArea
    {kRunsForHuman, kQueryCanCheckSix | kQueryIsStationary | kQueryChecksTeammatesInLine,
     kQueryCanCheckSix | kQueryIsStationary | kQueryChecksTeammatesInLine},
    // 8 Probe
    {kRunsForHuman, kQueryIsBusy, kQueryIsBusy},
    // 9 PlaceDemoCharge, 10 FragLocation
    {kRunsForHuman, behavior_traits::kSoldierTurn, 0},
    {kRunsForHuman, behavior_traits::kSoldierTurn, 0},
    // 11 Hostage, 12 Captive
    {kRunsForHuman, kQueryCanCheckSix | kQueryIsEscortedOrRiding, kQueryIsEscortedOrRiding},
    {kRunsForHuman, kQueryCanCheckSix | kQueryIsEscortedOrRiding, kQueryIsEscortedOrRiding},
    // 13 Ride
    {kRunsForHuman, kQueryCanCheckSix | kQueryCanShootWhileMoving | kQueryIsEscortedOrRiding,
     kQueryCanShootWhileMoving | kQueryIsEscortedOrRiding},
    // 14 Medic
    {kRunsForHuman, behavior_traits::kSoldierTurn, 0},
    // 15 AttackVehicle
    {kRunsForHuman, behavior_traits::kFiring | kQueryIsBusy, kQueryControlsFiring | kQueryIsBusy},
    // 16 LazeTarget
    {kRunsForHuman, kQueryCanCheckSix | kQueryIsBusy, kQueryIsBusy},
    // 17 AcquireLOS
    {kRunsForHuman, behavior_traits::kFiring | kQueryIsBusy, kQueryControlsFiring | kQueryIsBusy},
    // 18 ManStationaryGun: busy, and it leaves the firing to the gun
    {kRunsForHuman, behavior_traits::kFiring | kQueryIsBusy, kQueryIsBusy},
    // 19 RunFromExplosion
    {kRunsForHuman, kQueryCanCheckSix | kQueryAllowsStanceChange, 0},
    // 20 VehicleDestroyTarget, 21 VehicleEngageThreat (run through its own Engage)
    {kRunsForVehicle, kQueryControlsFiring, kQueryControlsFiring},
    {0, kQueryControlsFiring, kQueryControlsFiring},
    // 22-26 VehicleLocation, VehicleStateChange, VehicleRestartPlan, HelicopterLand, VehicleUnload
    {kRunsForVehicle, 0, 0},
    {kRunsForVehicle, 0, 0},
    {kRunsForVehicle, 0, 0},
    {kRunsForVehicle, 0, 0},
    {kRunsForVehicle, 0, 0},
    // 27 TeamLocation
    {kRunsForFireTeam, 0, 0},
    // 28 TeamEngagement
    {kRunsForFireTeam, kQueryAllowsEngagement | kQueryIsInterruptedByHold, kQueryIsInterruptedByHold},
    // 29 TeamInvestigation
    {kRunsForFireTeam, kQueryIsInterruptedByHold, kQueryIsInterruptedByHold},
    // 30 TeamPatrolZone
    {kRunsForFireTeam, behavior_traits::kRouted, behavior_traits::kRouted},
    // 31 TeamCover
    {kRunsForFireTeam, 0, 0},
    // 32 Scatter
    {kRunsForFireTeam, kQueryAllowsEngagement, 0},
    // 33 TeamDoAction
    {kRunsForFireTeam, 0, 0},
    // 34 TeamWingman, 35 TeamHold
    {kRunsForFireTeam, kQueryAllowsHold, 0},
    {kRunsForFireTeam, kQueryAllowsHold, 0},
    // 36-38 DefendZone, DefendVehicle, OpenFight
    {kRunsForFireTeam, 0, 0},
    {kRunsForFireTeam, 0, 0},
    {kRunsForFireTeam, 0, 0},
    // 39 TeamPath
    {kRunsForFireTeam, behavior_traits::kRouted, behavior_traits::kRouted},
    // 40-45 TeamAnimation, TeamVoice, TeamStateChange, TeamRestartPlan, TeamDefendZone,
    // EscortVehicle
    {kRunsForFireTeam, 0, 0},
    {kRunsForFireTeam, 0, 0},
    {kRunsForFireTeam, 0, 0},
    {kRunsForFireTeam, 0, 0},
    {kRunsForFireTeam, 0, 0},
    {kRunsForFireTeam, 0, 0},
    // 46 DestroyTarget
    {kRunsForFireTeam, kQueryAllowsEngagement, 0},
    // 47-52 TeamFollow, TeamEscortHuman, TeamTakeCover, TeamProtectFriendly, TeamSuppress,
    // TeamRegroup
    {kRunsForFireTeam, 0, 0},
    {kRunsForFireTeam, 0, 0},
    {kRunsForFireTeam, 0, 0},
    {kRunsForFireTeam, 0, 0},
    {kRunsForFireTeam, 0, 0},
    {kRunsForFireTeam, 0, 0},
    // 53-57 the platoon orders
    {kRunsForPlatoon, 0, 0},
    {kRunsForPlatoon, 0, 0},
    {kRunsForPlatoon, 0, 0},
    {kRunsForPlatoon, 0, 0},
    {kRunsForPlatoon, 0, 0},
};
