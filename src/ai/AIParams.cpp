#include "ai/AIParams.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/text/KQXMLFile.h"

namespace {

struct Entry {
    const char* mName;
    float mDefault;
};

constexpr Entry kEntries[AIParams::kNumParams] = {
    {"FragScatterTimeMin", 2.0f},
    {"FragScatterTimeMax", 4.0f},
    {"InvestigationTriggerRange", 150.0f},
    {"InvestigationTriggerTimeout", 20.0f},
    {"InvestigationRetargetDistance", 5.0f},
    {"HalfAngleToCover", 1.0471976f},
    {"HalfAngleToCoverLeader", 0.7853982f},
    {"MinFragReuseTime", 30.0f},
    {"MinFragReuseTimeOften", 10.0f},
    {"FragBlastSafeRange", 10.0f},
    {"AllClearDelayMin", 3.0f},
    {"AllClearDelayMax", 5.0f},
    {"ScatterFormationMaxRange", 9.0f},
    {"ScatterFormationMinRange", 1.5f},
    {"ScatterFormationDesiredRange", 3.0f},
    {"VehicleLookAheadTime", 5.0f},
    {"VehicleWarningRadius", 4.0f},
    {"VerticalLookVariance", 0.17453292f},
    {"TrailDistanceOutdoors", 1.5f},
    {"TrailDistanceIndoors", 1.0f},
    {"QuickTurnVelocity", 6.2831855f},
    {"LazyTurnVelocity", 4.712389f},
    {"SlowTurnVelocity", 1.5707964f},
    {"CoverPointTolerance", 1.5f},
    {"SuppressedSomewhat", 0.01f},
    {"SuppressedPretty", 0.25f},
    {"SuppressedDefinitely", 0.75f},
    {"SuppressionBleedOffTime", 20.0f},
    {"SuppressionUnderFire", 0.05f},
    {"SuppressionIndirectFire", 0.002778f},
    {"SuppressionHit", 1.0f},
    {"SuppressionFriendDeath", 0.35f},
    {"SuppressionAllClear", -0.25f},
    {"SuppressionArmorNoRockets", 1.0f},
    {"SuppressionGunshotUnprepared", 3.0f},
    {"SuppressionFriendDeathUnprepared", 2.0f},
    {"InuredToGunfireCooldown", 15.0f},
    {"SuppressLOSRangeFraction", 0.8f},
    {"ThreatTimeOut", 30.0f},
    {"TreeLookAheadBlockDistance", 2.5f},
    {"TreeLookAheadAvoidDistance", 2.0f},
    {"GlanceDelayMin", 3.0f},
    {"PlayerGlanceFrequencyMin", 10.0f},
    {"PlayerGlanceFrequencyMax", 20.0f},
    {"CheckSixChance", 0.2f},
    {"FragErrorHorizontal", 0.17453292f},
    {"FragErrorVertical", 0.17453292f},
    {"BackblastAvoidLength", 10.0f},
    {"BackblastAvoidWidth", 2.0f},
    {"AAGunTrafficControlRadius", 3.0f},
    {"GoodGuyEngageRange", 75.0f},
    {"SafeWeaponDistance", 2.0f},
    {"SafeWeaponAngle", 0.7853982f},
    {"FauxThreatIndicatorError", 0.17453292f},
    {"HumanCollisionAvoidRange", 1.5f},
    {"BonkTime", 3.0f},
    {"DisableTreeAvoidanceTime", 5.0f},
    {"DisableAnalogStrafeTime", 10.0f},
    {"CatchUpSpeedMultiplier", 1.5f},
    {"SuppressCheckHalfAngle", 0.34906584f},
    {"EngagedThreatDetectionDecay", 20.0f},
    {"ContactExpirationTime", 30.0f},
    {"SoundAsVisualRangeAsleep", 5.0f},
    {"SoundAsVisualRangeBored", 7.5f},
    {"SoundAsVisualRangeAlert", 10.0f},
    {"SoundAsVisualRangeCombat", 10.0f},
    {"SoundAsVisualRangeTerrified", 1.0f},
    {"AsleepReactionMin", 1.0f},
    {"AsleepReactionMax", 2.5f},
    {"BoredReactionMin", 0.75f},
    {"BoredReactionMax", 1.25f},
    {"AlertReactionMin", 0.25f},
    {"AlertReactionMax", 0.75f},
    {"CombatReactionMin", 0.1f},
    {"CombatReactionMax", 0.25f},
    {"TerrifiedReactionMin", 1.0f},
    {"TerrifiedReactionMax", 2.5f},
    {"FriendlyReactionTime", 0.0f},
    {"DeadFriendCheckRange", 5.0f},
    {"GunshotTargetCheckRange", 20.0f},
    {"ThreatImportanceIncapacitated", -50.0f},
    {"ThreatImportanceFixedArc", 100.0f},
    {"ThreatImportanceMaxRange", 60.0f},
    {"ThreatImportanceProximity", 30.0f},
    {"ThreatImportanceCurrent", 10.0f},
    {"ThreatImportanceSight", 15.0f},
    {"ThreatImportanceFlanked", 20.0f},
    {"ThreatImportanceExposed", 10.0f},
    {"ThreatImportanceFiringAngle", 0.34906584f},
    {"ThreatImportanceFiringAt", 20.0f},
    {"ThreatImportanceFiringAway", 5.0f},
    {"ThreatImportanceAttackingProtectee", 20.0f},
    {"MovingFireLOSRadius", 1.5f},
    {"AiShootsHeadChance", 0.0f},
    {"AiShootsArmsChance", 0.45f},
    {"AiShootsLegsChance", 0.5f},
    {"AiShootsChestChance", 0.05f},
    {"KorrinShootsHeadChance", 0.2f},
    {"KorrinShootsArmsChance", 0.1f},
    {"KorrinShootsLegsChance", 0.1f},
    {"KorrinShootsChestChance", 0.6f},
    {"MovingFireDuration", 0.4f},
    {"MovingFireCooldown", 2.0f},
    {"MovingFireArc", 0.19634955f},
    {"LOSFriendlyCheckExtent", 10.0f},
    {"PreferSuppressionThreshold", 15.0f},
    {"PreferSuppressionMin", 0.05f},
    {"PreferSuppressionMax", 0.75f},
    {"PointBlankAccuracy", 0.95f},
    {"OutOfRangeAccuracy", 0.01f},
    {"PointBlankRange", 5.0f},
    {"AccuracyFullAuto", 0.2f},
    {"AccuracyBurst", 0.4f},
    {"AccuracySuppressedSomewhat", 1.0f},
    {"AccuracySuppressedPretty", 0.8f},
    {"AccuracySuppressedDefinitely", 0.6f},
    {"AccuracyStillUpright", 1.0f},
    {"AccuracyStillCrouch", 1.5f},
    {"AccuracyStillProne", 2.0f},
    {"AccuracyShuffleUpright", 1.0f},
    {"AccuracyShuffleCrouch", 1.0f},
    {"AccuracyShuffleProne", 1.0f},
    {"AccuracyWalkUpright", 0.9f},
    {"AccuracyWalkCrouch", 0.9f},
    {"AccuracyWalkProne", 0.9f},
    {"AccuracyRunUpright", 0.5f},
    {"AccuracyRunCrouch", 0.5f},
    {"AccuracyRunProne", 0.5f},
    {"AccuracyTargetCrouch", 0.85f},
    {"AccuracyTargetProne", 0.7f},
    {"AccuracyNormalEnemy", 0.8f},
    {"AccuracyNormalKorrins", 2.5f},
    {"AccuracyHardEnemy", 1.0f},
    {"AccuracyHardKorrins", 1.5f},
    {"AccuracyTargetProtected", 0.6f},
    {"MissHighChance", 0.7f},
    {"DesiredReloadCapacity", 0.25f},
    {"PathingCostCrouch", 2.0f},
    {"PathingCostProne", 4.0f},
    {"PathingCostClamber", 5.0f},
    {"PathingDangerRadius", 0.5f},
    {"PathingDangerCost", 1000.0f},
    {"PathingCostRedZone", 6000.0f},
    {"PathingCostYellowZone", 3000.0f},
    {"OptimalAdvanceRange", 20.0f},
    {"OptimalFlankRange", 25.0f},
    {"OptimalFlankAngle", 0.87266463f},
    {"OptimalSuppressRange", 50.0f},
    {"RejoinTeamProximity", 7.0f},
    {"RejoinTeamTime", 20.0f},
    {"PlayerPlatoonCombatCooldown", 20.0f},
    {"PlatoonHelpDelay", 10.0f},
    {"DangerZoneRadius", 5.0f},
    {"DeadlyDangerZoneThreshold", 2.5f},
    {"PlayerPlatoonLeash", 40.0f},
    {"FlankRangeMin", 10.0f},
    {"FlankRangeMax", 35.0f},
    {"AutoMedicMaxRange", 10.0f},
    {"AutoMedicMinReactionTimePercentage", 0.25f},
    {"AutoMedicCriticalReactionTimePercentage", 0.75f},
    {"DefendZoneResponseDistance", 50.0f},
    {"PatrolZoneResponseDistance", 50.0f},
    {"StandardCoverHalfAngle", 0.7853982f},
    {"LeaderWaypointTolerance", 5.0f},
    {"TeamWaypointTolerance", 10.0f},
    {"HumanWaypointToleranceAutomatic", 0.02f},
    {"HumanWaypointToleranceFacing", 0.5f},
    {"StuckProgressDistance", 0.5f},
    {"StuckProgressTime", 3.0f},
    {"StuckStrafeTime", 1.0f},
    {"MoveInFormationUpdateTime", 2.0f},
    {"MoveInFormationPathingDelay", 1.0f},
    {"MoveInFormationRepathTime", 8.0f},
    {"FragDistanceThrowMin", 15.0f},
    {"FragDistanceThrowMax", 40.0f},
    {"FragDistanceLaunchMin", 10.0f},
    {"FragDistanceLaunchMax", 75.0f},
    {"SuppressFireDurationMin", 0.4f},
    {"SuppressFireDurationMax", 0.7f},
    {"SuppressFireDurationFixedGun", 2.0f},
    {"CallBackupTime", 10.0f},
    {"EndEngagementCooldownNoEnemies", 20.0f},
    {"EndEngagementCooldownNoContact", 30.0f},
    {"TeamSuppressTimeMin", 15.0f},
    {"TeamSuppressTimeMax", 17.0f},
    {"LongCoverSearch", 15.0f},
    {"ShortCoverSearch", 5.0f},
    {"PlatoonAssaultGatherRange", 60.0f},
    {"PlatoonAssaultMaxGatherTime", 80.0f},
    {"PlatoonAssaultMaxApproachTime", 60.0f},
    {"PlatoonAssaultMinAdvanceTime", 30.0f},
    {"PlatoonAssaultMaxAdvanceTime", 180.0f},
    {"PlatoonAssaultMaxRetreatTime", 30.0f},
    {"PlatoonAssaultRetreatThreshold", 0.5f},
    {"PlatoonChargeEngageRange", 8.0f},
    {"PlatoonChargeUpdateInterval", 5.0f},
    {"PlatoonDefendZoneRadius", 15.0f},
    {"PlatoonDefendReorderDelay", 30.0f},
    {"PlatoonDefendFailureTime", 60.0f},
    {"PlatoonSeekUpdateInterval", 20.0f},
};

}  // namespace

AIParams* AIParams::Create() {
    Destroy();
    sInstance = new AIParams();
    return sInstance;
}

void AIParams::Destroy() {
    delete sInstance;
    sInstance = nullptr;
}

void AIParams::SetDefaults() {
    for (std::uint32_t i = 0; i < kNumParams; ++i) mValues[i] = kEntries[i].mDefault;
}

const char* AIParams::GetName(std::uint32_t index) { return index < kNumParams ? kEntries[index].mName : nullptr; }

float AIParams::GetDefault(std::uint32_t index) { return index < kNumParams ? kEntries[index].mDefault : 0.0f; }

namespace {

constexpr const char* kRootName = "AIParams";
constexpr const char* kFileName = "aiparams.xml";

// The values the AI divides by: a file's 0 or less keeps the default.
bool IsDivisor(std::uint32_t index) {
    return index == AIParams::aipSuppressionBleedOffTime || index == AIParams::aipThreatImportanceMaxRange;
}

std::int32_t FindIndex(const KQString& name) {
    for (std::uint32_t i = 0; i < AIParams::kNumParams; ++i)
        if (std::strcmp(name.CStr(), kEntries[i].mName) == 0) return static_cast<std::int32_t>(i);
    return -1;
}

}  // namespace

bool AIParams::Read(const char* fullPath) {
    SetDefaults();
    KQModSystem* mods = KQModSystem::Get();
    std::istream* in = mods && fullPath ? mods->OpenForReadText(KQString(fullPath)) : nullptr;
    if (!in) {
        KQChannelLine(0, "AIParams: Could not open file ", fullPath ? fullPath : "");
        return false;
    }
    KQModStreamCloser closer(in);
    KQASSERT_TEXT(in->good(), "in->good()");
    return Read(*in, fullPath);
}

bool AIParams::Read(std::istream& in, const char* fileName) {
    SetDefaults();
    KQXMLFile document;
    if (!document.Parse(in, fileName)) {
        KQChannelLine(0, "AIParams: ", document.GetErrorText());
        return false;
    }
    const KQXMLTag* root = document.GetRootTag(kRootName);
    if (!root) {
        KQChannelLine(0, "AIParams: Invalid XML root node");
        return false;
    }
    for (const KQXMLTag* child = root->GetFirstChild(); child; child = child->GetNext()) {
        const std::int32_t index = FindIndex(child->GetName());
        if (index < 0) continue;
        const double value = std::atof(child->GetContent().CStr());
        if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) {
            KQChannelLine(0, "AIParams: ", kEntries[index].mName, " is not a number the AI can use; its default stands");
            mValues[index] = kEntries[index].mDefault;
        } else if (IsDivisor(static_cast<std::uint32_t>(index)) && value <= 0.0) {
            KQChannelLine(0, "AIParams: ", kEntries[index].mName, " must be above 0; its default stands");
            mValues[index] = kEntries[index].mDefault;
        } else {
            mValues[index] = static_cast<float>(value);
        }
    }
    return true;
}

void AIParams::Write(std::ostream& out) const {
    KQXMLFile document(kRootName);
    KQXMLTag* root = document.GetRoot();
    for (std::uint32_t i = 0; i < kNumParams; ++i) root->AddChild(document.NewFloatTag(kEntries[i].mName, mValues[i]));
    document.Write(out);
}

bool AIParams::Write(const char* path) const {
    KQModSystem* mods = KQModSystem::Get();
    std::ostream* out = mods && path ? mods->OpenForWriteText(KQString(path)) : nullptr;
    if (!out) {
        KQChannelLine(0, "AIParams: Could not open file ", path ? path : "", " for writing");
        return false;
    }
    KQASSERT_TEXT(out->good(), "out->good()");
    Write(*out);
    out->flush();
    const bool written = !out->fail();
    mods->CloseForWrite(out);
    if (!written) KQChannelLine(0, "AIParams: Could not write ", path);
    return written;
}

namespace {

void ConsolePrint(const char* text) {
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%s", text);
}

void WriteAIParamsCommand(KQConsoleVariable*, std::int32_t, char**) {
    const AIParams* params = AIParams::Get();
    if (!params || !params->Write(AIParams::kWritePath)) {
        ConsolePrint("Failed to write aiparams.xml");
        return;
    }
    ConsolePrint("Wrote aiparams.xml");
    if (KQDebugger::Get(0)) KQChannelLine(0, "*** Wrote aiparams.xml ***");
}

void ReadAIParamsCommand(KQConsoleVariable*, std::int32_t, char**) {
    AIParams* params = AIParams::Get();
    if (!params) {
        ConsolePrint("Failed to reload aiparams.xml");
        return;
    }
    const KQModSystem* mods = KQModSystem::Get();
    KQString path;
    if (!mods || !mods->FindFile(KQString(kFileName), &path)) {
        ConsolePrint("Failed to reload aiparams.xml, file not found");
        params->SetDefaults();
        return;
    }
    if (!params->Read(path.CStr())) {
        ConsolePrint("Failed to reload aiparams.xml");
        return;
    }
    ConsolePrint("Reloaded aiparams.xml");
    if (KQDebugger::Get(0)) KQChannelLine(0, "*** Read aiparams.xml ***");
}

KQConsoleFunction gWriteAIParamsFunction("writeaiparams", WriteAIParamsCommand, 0, false);
KQConsoleFunction gReadAIParamsFunction("readaiparams", ReadAIParamsCommand, 0, false);

}  // namespace
