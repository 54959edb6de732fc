// AIParams: the AI's one table of 200 tuning values (times in seconds, distances in metres,
// angles in radians) with their built-in defaults, made and destroyed by the AI manager and
// read by every level of the AI by index; "aiparams.xml" (a file a user may edit) overrides
// the defaults, and the console writes the values out and reads them back.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

class AIParams {
public:
    enum Index : std::uint32_t {
        aipFragScatterTimeMin = 0,
        aipFragScatterTimeMax,
        aipInvestigationTriggerRange,
        aipInvestigationTriggerTimeout,
        aipInvestigationRetargetDistance,
        aipHalfAngleToCover,
        aipHalfAngleToCoverLeader,
        aipMinFragReuseTime,
        aipMinFragReuseTimeOften,
        aipFragBlastSafeRange,
        aipAllClearDelayMin,
        aipAllClearDelayMax,
        aipScatterFormationMaxRange,
        aipScatterFormationMinRange,
        aipScatterFormationDesiredRange,
        aipVehicleLookAheadTime,
        aipVehicleWarningRadius,
        aipVerticalLookVariance,
        aipTrailDistanceOutdoors,
        aipTrailDistanceIndoors,
        aipQuickTurnVelocity,
        aipLazyTurnVelocity,
        aipSlowTurnVelocity,
        aipCoverPointTolerance,
        aipSuppressedSomewhat,
        aipSuppressedPretty,
        aipSuppressedDefinitely,
        aipSuppressionBleedOffTime,
        aipSuppressionUnderFire,
        aipSuppressionIndirectFire,
        aipSuppressionHit,
        aipSuppressionFriendDeath,
        aipSuppressionAllClear,
        aipSuppressionArmorNoRockets,
        aipSuppressionGunshotUnprepared,
        aipSuppressionFriendDeathUnprepared,
        aipInuredToGunfireCooldown,
        aipSuppressLOSRangeFraction,
        aipThreatTimeOut,
        aipTreeLookAheadBlockDistance,
        aipTreeLookAheadAvoidDistance,
        aipGlanceDelayMin,
        aipPlayerGlanceFrequencyMin,
        aipPlayerGlanceFrequencyMax,
        aipCheckSixChance,
        aipFragErrorHorizontal,
        aipFragErrorVertical,
        aipBackblastAvoidLength,
        aipBackblastAvoidWidth,
        aipAAGunTrafficControlRadius,
        aipGoodGuyEngageRange,
        aipSafeWeaponDistance,
        aipSafeWeaponAngle,
        aipFauxThreatIndicatorError,
        aipHumanCollisionAvoidRange,
        aipBonkTime,
        aipDisableTreeAvoidanceTime,
        aipDisableAnalogStrafeTime,
        aipCatchUpSpeedMultiplier,
        aipSuppressCheckHalfAngle,
        aipEngagedThreatDetectionDecay,
        aipContactExpirationTime,
        aipSoundAsVisualRangeAsleep,
        aipSoundAsVisualRangeBored,
        aipSoundAsVisualRangeAlert,
        aipSoundAsVisualRangeCombat,
        aipSoundAsVisualRangeTerrified,
        aipAsleepReactionMin,
        aipAsleepReactionMax,
        aipBoredReactionMin,
        aipBoredReactionMax,
        aipAlertReactionMin,
        aipAlertReactionMax,
        aipCombatReactionMin,
        aipCombatReactionMax,
        aipTerrifiedReactionMin,
        aipTerrifiedReactionMax,
        aipFriendlyReactionTime,
        aipDeadFriendCheckRange,
        aipGunshotTargetCheckRange,
        aipThreatImportanceIncapacitated,
        aipThreatImportanceFixedArc,
        aipThreatImportanceMaxRange,
        aipThreatImportanceProximity,
        aipThreatImportanceCurrent,
        aipThreatImportanceSight,
        aipThreatImportanceFlanked,
        aipThreatImportanceExposed,
        aipThreatImportanceFiringAngle,
        aipThreatImportanceFiringAt,
        aipThreatImportanceFiringAway,
        aipThreatImportanceAttackingProtectee,
        aipMovingFireLOSRadius,
        aipAiShootsHeadChance,
        aipAiShootsArmsChance,
        aipAiShootsLegsChance,
        aipAiShootsChestChance,
        aipKorrinShootsHeadChance,
        aipKorrinShootsArmsChance,
        aipKorrinShootsLegsChance,
        aipKorrinShootsChestChance,
        aipMovingFireDuration,
        aipMovingFireCooldown,
        aipMovingFireArc,
        aipLOSFriendlyCheckExtent,
        aipPreferSuppressionThreshold,
        aipPreferSuppressionMin,
        aipPreferSuppressionMax,
        aipPointBlankAccuracy,
        aipOutOfRangeAccuracy,
        aipPointBlankRange,
        aipAccuracyFullAuto,
        aipAccuracyBurst,
        aipAccuracySuppressedSomewhat,
        aipAccuracySuppressedPretty,
        aipAccuracySuppressedDefinitely,
        aipAccuracyStillUpright,
        aipAccuracyStillCrouch,
        aipAccuracyStillProne,
        aipAccuracyShuffleUpright,
        aipAccuracyShuffleCrouch,
        aipAccuracyShuffleProne,
        aipAccuracyWalkUpright,
        aipAccuracyWalkCrouch,
        aipAccuracyWalkProne,
        aipAccuracyRunUpright,
        aipAccuracyRunCrouch,
        aipAccuracyRunProne,
        aipAccuracyTargetCrouch,
        aipAccuracyTargetProne,
        aipAccuracyNormalEnemy,
        aipAccuracyNormalKorrins,
        aipAccuracyHardEnemy,
        aipAccuracyHardKorrins,
        aipAccuracyTargetProtected,
        aipMissHighChance,
        aipDesiredReloadCapacity,
        aipPathingCostCrouch,
        aipPathingCostProne,
        aipPathingCostClamber,
        aipPathingDangerRadius,
        aipPathingDangerCost,
        aipPathingCostRedZone,
        aipPathingCostYellowZone,
        aipOptimalAdvanceRange,
        aipOptimalFlankRange,
        aipOptimalFlankAngle,
        aipOptimalSuppressRange,
        aipRejoinTeamProximity,
        aipRejoinTeamTime,
        aipPlayerPlatoonCombatCooldown,
        aipPlatoonHelpDelay,
        aipDangerZoneRadius,
        aipDeadlyDangerZoneThreshold,
        aipPlayerPlatoonLeash,
        aipFlankRangeMin,
        aipFlankRangeMax,
        aipAutoMedicMaxRange,
        aipAutoMedicMinReactionTimePercentage,
        aipAutoMedicCriticalReactionTimePercentage,
        aipDefendZoneResponseDistance,
        aipPatrolZoneResponseDistance,
        aipStandardCoverHalfAngle,
        aipLeaderWaypointTolerance,
        aipTeamWaypointTolerance,
        aipHumanWaypointToleranceAutomatic,
        aipHumanWaypointToleranceFacing,
        aipStuckProgressDistance,
        aipStuckProgressTime,
        aipStuckStrafeTime,
        aipMoveInFormationUpdateTime,
        aipMoveInFormationPathingDelay,
        aipMoveInFormationRepathTime,
        aipFragDistanceThrowMin,
        aipFragDistanceThrowMax,
        aipFragDistanceLaunchMin,
        aipFragDistanceLaunchMax,
        aipSuppressFireDurationMin,
        aipSuppressFireDurationMax,
        aipSuppressFireDurationFixedGun,
        aipCallBackupTime,
        aipEndEngagementCooldownNoEnemies,
        aipEndEngagementCooldownNoContact,
        aipTeamSuppressTimeMin,
        aipTeamSuppressTimeMax,
        aipLongCoverSearch,
        aipShortCoverSearch,
        aipPlatoonAssaultGatherRange,
        aipPlatoonAssaultMaxGatherTime,
        aipPlatoonAssaultMaxApproachTime,
        aipPlatoonAssaultMinAdvanceTime,
        aipPlatoonAssaultMaxAdvanceTime,
        aipPlatoonAssaultMaxRetreatTime,
        aipPlatoonAssaultRetreatThreshold,
        aipPlatoonChargeEngageRange,
        aipPlatoonChargeUpdateInterval,
        aipPlatoonDefendZoneRadius,
        aipPlatoonDefendReorderDelay,
        aipPlatoonDefendFailureTime,
        aipPlatoonSeekUpdateInterval,
        kNumParams
    };
    static_assert(kNumParams == 200);

    // A new table at its defaults (the one before it destroyed).
    static AIParams* Create();
    static void Destroy();
    // The table, or null while there is none.
    static AIParams* Get() { return sInstance; }

    // The value at index; 0 for an index past the table.
    float Get(std::uint32_t index) const { return GetParam(index); }
    float GetParam(std::uint32_t index) const { return index < kNumParams ? mValues[index] : 0.0f; }
    void SetParam(std::uint32_t index, float value) {
        if (index < kNumParams) mValues[index] = value;
    }
    // Every value back to its default.
    void SetDefaults();

    // The value's name (its element in the file) and built-in default; null and 0 past the table.
    static const char* GetName(std::uint32_t index);
    static float GetDefault(std::uint32_t index);
    // The range a file's value must lie in, by what the value measures: times 0 to 3600 s,
    // distances 0 to 2048 m, angles 0 to 2 pi, turn rates 0 to 8 pi a second, chances and
    // shares -1 to 1, suppression steps -10 to 10, multipliers 0 to 100, scores and path
    // costs -1e6 to 1e6. False past the table.
    static bool GetRange(std::uint32_t index, float& low, float& high);

    // The defaults, then the file at that full path (a mod file system path) over them: the
    // root "AIParams", each child named after a value and holding its number. False (with a
    // line) when the file cannot be opened or parsed or has another root; the defaults stand.
    // A value that is not a finite float, one outside its range (GetRange), a subnormal one,
    // or a divisor given below 0.001, keeps its default with a line naming the file and the
    // element.
    bool Read(const char* fullPath);
    // The same from a stream; fileName names it in the lines.
    bool Read(std::istream& in, const char* fileName);
    // All 200 values ("%f") to that path; false (with a line) when it cannot be written.
    bool Write(const char* path) const;
    void Write(std::ostream& out) const;

    // Where the console's writeaiparams writes.
    static constexpr const char* kWritePath = "d:\\aiparams.xml";

private:
    AIParams() { SetDefaults(); }

    float mValues[kNumParams];
    static inline AIParams* sInstance = nullptr;
};

// A value of the table, or its default while no table exists (the AI's code outside the
// manager's life: tests, tools).
inline float AIParam(std::uint32_t index) {
    const AIParams* params = AIParams::Get();
    return params ? params->GetParam(index) : AIParams::GetDefault(index);
}
