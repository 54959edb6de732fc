/*
 * Keeps the AI's tuning numbers in one array, with a table beside it that gives each slot its file
 * name, default and permitted range. Reading starts from the defaults and lets an XML file replace
 * single values, refusing those out of range; writing puts the whole array out under the same
 * names. Two console commands run these paths on the live instance while the program runs. Array,
 * table and the header's index constants share one numbering, so a change of order must be made in
 * all of them.
 */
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

// What a value measures, which gives the range a file's value must lie in.
enum Kind : std::uint8_t {
    // The kinds index kRanges, so they must keep the order of its rows: kAngle is 2 and picks the
    // third row, 0 to 6.2831855. A new kind needs a row at the same position.
    kTime,         // seconds
    kDistance,     // metres
    kAngle,        // radians
    kTurnRate,     // radians a second
    // Its row runs from -1 to 1, so a negative value passes the range test.
    kFraction,     // a chance or share, negative for none
    // Its row reaches below zero because a step may also lower suppression, as the -0.25 of
    // SuppressionAllClear does.
    kSuppression,  // a suppression step
    kMultiplier,   // a factor of a hit probability or a speed
    // Scores may be negative too: ThreatImportanceIncapacitated starts at -50.
    kScore,        // a threat score or a path cost
};

// Both bounds are inclusive: Read refuses only what lies below mLow or above mHigh.
struct Range {
    float mLow;
    float mHigh;
};

// An hour; the world's diagonal and then some (it is 1,024 m square); a turn; four turns a
// second; the rest as wide as any tuning has use for.
constexpr Range kRanges[] = {
    {0.0f, 3600.0f}, {0.0f, 2048.0f}, {0.0f, 6.2831855f}, {0.0f, 25.132742f},
    {-1.0f, 1.0f},   {-10.0f, 10.0f}, {0.0f, 100.0f},     {-1.0e6f, 1.0e6f},
};

// One row per parameter. mName is the tag name in the file, so changing it makes existing files
// lose that setting without a message.
struct Entry {
    const char* mName;
    float mDefault;
    Kind mKind;
};

// A row's position is its parameter's index, so rows must stay in the order of the header's
// constants. Too many rows do not compile, but too few do: the rest would have null names, which
// FindIndex would hand to strcmp. Angles are in radians in the file as well, since Read converts
// nothing: 1.0471976 is 60 degrees. The kind follows the unit and not the name, so
// ThreatImportanceMaxRange is a distance among scores.
constexpr Entry kEntries[AIParams::kNumParams] = {
    {"FragScatterTimeMin", 2.0f, kTime},
    {"FragScatterTimeMax", 4.0f, kTime},
    {"InvestigationTriggerRange", 150.0f, kDistance},
    {"InvestigationTriggerTimeout", 20.0f, kTime},
    {"InvestigationRetargetDistance", 5.0f, kDistance},
    {"HalfAngleToCover", 1.0471976f, kAngle},
    {"HalfAngleToCoverLeader", 0.7853982f, kAngle},
    {"MinFragReuseTime", 30.0f, kTime},
    {"MinFragReuseTimeOften", 10.0f, kTime},
    {"FragBlastSafeRange", 10.0f, kDistance},
    {"AllClearDelayMin", 3.0f, kTime},
    {"AllClearDelayMax", 5.0f, kTime},
    {"ScatterFormationMaxRange", 9.0f, kDistance},
    {"ScatterFormationMinRange", 1.5f, kDistance},
    {"ScatterFormationDesiredRange", 3.0f, kDistance},
    {"VehicleLookAheadTime", 5.0f, kTime},
    {"VehicleWarningRadius", 4.0f, kDistance},
    {"VerticalLookVariance", 0.17453292f, kAngle},
    {"TrailDistanceOutdoors", 1.5f, kDistance},
    {"TrailDistanceIndoors", 1.0f, kDistance},
    {"QuickTurnVelocity", 6.2831855f, kTurnRate},
    {"LazyTurnVelocity", 4.712389f, kTurnRate},
    {"SlowTurnVelocity", 1.5707964f, kTurnRate},
    {"CoverPointTolerance", 1.5f, kDistance},
    {"SuppressedSomewhat", 0.01f, kFraction},
    {"SuppressedPretty", 0.25f, kFraction},
    {"SuppressedDefinitely", 0.75f, kFraction},
    {"SuppressionBleedOffTime", 20.0f, kTime},
    {"SuppressionUnderFire", 0.05f, kSuppression},
    {"SuppressionIndirectFire", 0.002778f, kSuppression},
    {"SuppressionHit", 1.0f, kSuppression},
    {"SuppressionFriendDeath", 0.35f, kSuppression},
    {"SuppressionAllClear", -0.25f, kSuppression},
    {"SuppressionArmorNoRockets", 1.0f, kSuppression},
    {"SuppressionGunshotUnprepared", 3.0f, kSuppression},
    {"SuppressionFriendDeathUnprepared", 2.0f, kSuppression},
    {"InuredToGunfireCooldown", 15.0f, kTime},
    {"SuppressLOSRangeFraction", 0.8f, kFraction},
    {"ThreatTimeOut", 30.0f, kTime},
    {"TreeLookAheadBlockDistance", 2.5f, kDistance},
    {"TreeLookAheadAvoidDistance", 2.0f, kDistance},
    {"GlanceDelayMin", 3.0f, kTime},
    {"PlayerGlanceFrequencyMin", 10.0f, kTime},
    {"PlayerGlanceFrequencyMax", 20.0f, kTime},
    {"CheckSixChance", 0.2f, kFraction},
    {"FragErrorHorizontal", 0.17453292f, kAngle},
    {"FragErrorVertical", 0.17453292f, kAngle},
    {"BackblastAvoidLength", 10.0f, kDistance},
    {"BackblastAvoidWidth", 2.0f, kDistance},
    {"AAGunTrafficControlRadius", 3.0f, kDistance},
    {"GoodGuyEngageRange", 75.0f, kDistance},
    {"SafeWeaponDistance", 2.0f, kDistance},
    {"SafeWeaponAngle", 0.7853982f, kAngle},
    {"FauxThreatIndicatorError", 0.17453292f, kAngle},
    {"HumanCollisionAvoidRange", 1.5f, kDistance},
    {"BonkTime", 3.0f, kTime},
    {"DisableTreeAvoidanceTime", 5.0f, kTime},
    {"DisableAnalogStrafeTime", 10.0f, kTime},
    {"CatchUpSpeedMultiplier", 1.5f, kMultiplier},
    {"SuppressCheckHalfAngle", 0.34906584f, kAngle},
    {"EngagedThreatDetectionDecay", 20.0f, kTime},
    {"ContactExpirationTime", 30.0f, kTime},
    {"SoundAsVisualRangeAsleep", 5.0f, kDistance},
    {"SoundAsVisualRangeBored", 7.5f, kDistance},
    {"SoundAsVisualRangeAlert", 10.0f, kDistance},
    {"SoundAsVisualRangeCombat", 10.0f, kDistance},
    {"SoundAsVisualRangeTerrified", 1.0f, kDistance},
    {"AsleepReactionMin", 1.0f, kTime},
    {"AsleepReactionMax", 2.5f, kTime},
    {"BoredReactionMin", 0.75f, kTime},
    {"BoredReactionMax", 1.25f, kTime},
    {"AlertReactionMin", 0.25f, kTime},
    {"AlertReactionMax", 0.75f, kTime},
    {"CombatReactionMin", 0.1f, kTime},
    {"CombatReactionMax", 0.25f, kTime},
    {"TerrifiedReactionMin", 1.0f, kTime},
    {"TerrifiedReactionMax", 2.5f, kTime},
    {"FriendlyReactionTime", 0.0f, kTime},
    {"DeadFriendCheckRange", 5.0f, kDistance},
    {"GunshotTargetCheckRange", 20.0f, kDistance},
    {"ThreatImportanceIncapacitated", -50.0f, kScore},
    {"ThreatImportanceFixedArc", 100.0f, kScore},
    {"ThreatImportanceMaxRange", 60.0f, kDistance},
    {"ThreatImportanceProximity", 30.0f, kScore},
    {"ThreatImportanceCurrent", 10.0f, kScore},
    {"ThreatImportanceSight", 15.0f, kScore},
    {"ThreatImportanceFlanked", 20.0f, kScore},
    {"ThreatImportanceExposed", 10.0f, kScore},
    {"ThreatImportanceFiringAngle", 0.34906584f, kAngle},
    {"ThreatImportanceFiringAt", 20.0f, kScore},
    {"ThreatImportanceFiringAway", 5.0f, kScore},
    {"ThreatImportanceAttackingProtectee", 20.0f, kScore},
    {"MovingFireLOSRadius", 1.5f, kDistance},
    {"AiShootsHeadChance", 0.0f, kFraction},
    {"AiShootsArmsChance", 0.45f, kFraction},
    {"AiShootsLegsChance", 0.5f, kFraction},
    {"AiShootsChestChance", 0.05f, kFraction},
    {"KorrinShootsHeadChance", 0.2f, kFraction},
    {"KorrinShootsArmsChance", 0.1f, kFraction},
    {"KorrinShootsLegsChance", 0.1f, kFraction},
    {"KorrinShootsChestChance", 0.6f, kFraction},
    {"MovingFireDuration", 0.4f, kTime},
    {"MovingFireCooldown", 2.0f, kTime},
    {"MovingFireArc", 0.19634955f, kAngle},
    {"LOSFriendlyCheckExtent", 10.0f, kDistance},
    {"PreferSuppressionThreshold", 15.0f, kScore},
    {"PreferSuppressionMin", 0.05f, kFraction},
    {"PreferSuppressionMax", 0.75f, kFraction},
    {"PointBlankAccuracy", 0.95f, kFraction},
    {"OutOfRangeAccuracy", 0.01f, kFraction},
    {"PointBlankRange", 5.0f, kDistance},
    {"AccuracyFullAuto", 0.2f, kMultiplier},
    {"AccuracyBurst", 0.4f, kMultiplier},
    {"AccuracySuppressedSomewhat", 1.0f, kMultiplier},
    {"AccuracySuppressedPretty", 0.8f, kMultiplier},
    {"AccuracySuppressedDefinitely", 0.6f, kMultiplier},
    {"AccuracyStillUpright", 1.0f, kMultiplier},
    {"AccuracyStillCrouch", 1.5f, kMultiplier},
    {"AccuracyStillProne", 2.0f, kMultiplier},
    {"AccuracyShuffleUpright", 1.0f, kMultiplier},
    {"AccuracyShuffleCrouch", 1.0f, kMultiplier},
    {"AccuracyShuffleProne", 1.0f, kMultiplier},
    {"AccuracyWalkUpright", 0.9f, kMultiplier},
    {"AccuracyWalkCrouch", 0.9f, kMultiplier},
    {"AccuracyWalkProne", 0.9f, kMultiplier},
    {"AccuracyRunUpright", 0.5f, kMultiplier},
    {"AccuracyRunCrouch", 0.5f, kMultiplier},
    {"AccuracyRunProne", 0.5f, kMultiplier},
    {"AccuracyTargetCrouch", 0.85f, kMultiplier},
    {"AccuracyTargetProne", 0.7f, kMultiplier},
    {"AccuracyNormalEnemy", 0.8f, kMultiplier},
    {"AccuracyNormalKorrins", 2.5f, kMultiplier},
    {"AccuracyHardEnemy", 1.0f, kMultiplier},
    {"AccuracyHardKorrins", 1.5f, kMultiplier},
    {"AccuracyTargetProtected", 0.6f, kMultiplier},
    {"MissHighChance", 0.7f, kFraction},
    {"DesiredReloadCapacity", 0.25f, kFraction},
    {"PathingCostCrouch", 2.0f, kScore},
    {"PathingCostProne", 4.0f, kScore},
    {"PathingCostClamber", 5.0f, kScore},
    {"PathingDangerRadius", 0.5f, kDistance},
    {"PathingDangerCost", 1000.0f, kScore},
    {"PathingCostRedZone", 6000.0f, kScore},
    {"PathingCostYellowZone", 3000.0f, kScore},
    {"OptimalAdvanceRange", 20.0f, kDistance},
    {"OptimalFlankRange", 25.0f, kDistance},
    {"OptimalFlankAngle", 0.87266463f, kAngle},
    {"OptimalSuppressRange", 50.0f, kDistance},
    {"RejoinTeamProximity", 7.0f, kDistance},
    {"RejoinTeamTime", 20.0f, kTime},
    {"PlayerPlatoonCombatCooldown", 20.0f, kTime},
    {"PlatoonHelpDelay", 10.0f, kTime},
    {"DangerZoneRadius", 5.0f, kDistance},
    {"DeadlyDangerZoneThreshold", 2.5f, kScore},
    {"PlayerPlatoonLeash", 40.0f, kDistance},
    {"FlankRangeMin", 10.0f, kDistance},
    {"FlankRangeMax", 35.0f, kDistance},
    {"AutoMedicMaxRange", 10.0f, kDistance},
    {"AutoMedicMinReactionTimePercentage", 0.25f, kFraction},
    {"AutoMedicCriticalReactionTimePercentage", 0.75f, kFraction},
    {"DefendZoneResponseDistance", 50.0f, kDistance},
    {"PatrolZoneResponseDistance", 50.0f, kDistance},
    {"StandardCoverHalfAngle", 0.7853982f, kAngle},
    {"LeaderWaypointTolerance", 5.0f, kDistance},
    {"TeamWaypointTolerance", 10.0f, kDistance},
    {"HumanWaypointToleranceAutomatic", 0.02f, kDistance},
    {"HumanWaypointToleranceFacing", 0.5f, kDistance},
    {"StuckProgressDistance", 0.5f, kDistance},
    {"StuckProgressTime", 3.0f, kTime},
    {"StuckStrafeTime", 1.0f, kTime},
    {"MoveInFormationUpdateTime", 2.0f, kTime},
    {"MoveInFormationPathingDelay", 1.0f, kTime},
    {"MoveInFormationRepathTime", 8.0f, kTime},
    {"FragDistanceThrowMin", 15.0f, kDistance},
    {"FragDistanceThrowMax", 40.0f, kDistance},
    {"FragDistanceLaunchMin", 10.0f, kDistance},
    {"FragDistanceLaunchMax", 75.0f, kDistance},
    {"SuppressFireDurationMin", 0.4f, kTime},
    {"SuppressFireDurationMax", 0.7f, kTime},
    {"SuppressFireDurationFixedGun", 2.0f, kTime},
    {"CallBackupTime", 10.0f, kTime},
    {"EndEngagementCooldownNoEnemies", 20.0f, kTime},
    {"EndEngagementCooldownNoContact", 30.0f, kTime},
    {"TeamSuppressTimeMin", 15.0f, kTime},
    {"TeamSuppressTimeMax", 17.0f, kTime},
    {"LongCoverSearch", 15.0f, kDistance},
    {"ShortCoverSearch", 5.0f, kDistance},
    {"PlatoonAssaultGatherRange", 60.0f, kDistance},
    {"PlatoonAssaultMaxGatherTime", 80.0f, kTime},
    {"PlatoonAssaultMaxApproachTime", 60.0f, kTime},
    {"PlatoonAssaultMinAdvanceTime", 30.0f, kTime},
    {"PlatoonAssaultMaxAdvanceTime", 180.0f, kTime},
    {"PlatoonAssaultMaxRetreatTime", 30.0f, kTime},
    {"PlatoonAssaultRetreatThreshold", 0.5f, kFraction},
    {"PlatoonChargeEngageRange", 8.0f, kDistance},
    {"PlatoonChargeUpdateInterval", 5.0f, kTime},
    {"PlatoonDefendZoneRadius", 15.0f, kDistance},
    {"PlatoonDefendReorderDelay", 30.0f, kTime},
    {"PlatoonDefendFailureTime", 60.0f, kTime},
    {"PlatoonSeekUpdateInterval", 20.0f, kTime},
};

}  // namespace

AIParams* AIParams::Create() {
    // A second call replaces the instance, so a pointer kept from an earlier Create is dangling
    // afterwards.
    Destroy();
    sInstance = new AIParams();
    return sInstance;
}

void AIParams::Destroy() {
    delete sInstance;
    // Cleared so that a repeated Destroy, or the one inside Create, deletes null, which does
    // nothing.
    sInstance = nullptr;
}

void AIParams::SetDefaults() {
    // Overwrites every slot, including values read from a file earlier.
    for (std::uint32_t i = 0; i < kNumParams; ++i) mValues[i] = kEntries[i].mDefault;
}

// Null past the end, which lets a caller walk the indices until the names stop.
const char* AIParams::GetName(std::uint32_t index) { return index < kNumParams ? kEntries[index].mName : nullptr; }

// The 0 for a bad index is also a real default, that of FriendlyReactionTime for one, so the
// result alone does not show that the index was valid.
float AIParams::GetDefault(std::uint32_t index) { return index < kNumParams ? kEntries[index].mDefault : 0.0f; }

// Leaves low and high untouched when the index is out of range. The bounds are those of the kind;
// the higher floor that Read applies to divisors is not included.
bool AIParams::GetRange(std::uint32_t index, float& low, float& high) {
    if (index >= kNumParams) return false;
    const Range range = kRanges[kEntries[index].mKind];
    low = range.mLow;
    high = range.mHigh;
    return true;
}

namespace {

// Read looks for this root and Write creates it, so a written file can be read back.
constexpr const char* kRootName = "AIParams";
constexpr const char* kFileName = "aiparams.xml";

// The values the AI divides by: a file's value below this keeps the default.
constexpr float kMinDivisor = 0.001f;
// Both have kinds whose range starts at 0, which would let a zero divisor through, so Read raises
// their low bound. A parameter that becomes a divisor elsewhere in the AI belongs here too.
bool IsDivisor(std::uint32_t index) {
    return index == AIParams::aipSuppressionBleedOffTime || index == AIParams::aipThreatImportanceMaxRange;
}

// Compares exactly, case included, and goes through the table row by row, which is fast enough for
// loading a file but not for use in every frame.
std::int32_t FindIndex(const KQString& name) {
    for (std::uint32_t i = 0; i < AIParams::kNumParams; ++i)
        if (std::strcmp(name.CStr(), kEntries[i].mName) == 0) return static_cast<std::int32_t>(i);
    return -1;
}

}  // namespace

bool AIParams::Read(const char* fullPath) {
    // Done before the file is opened, so a failed read leaves the defaults and not the values of
    // an earlier file.
    SetDefaults();
    KQModSystem* mods = KQModSystem::Get();
    // A missing mod system or a null path leaves the stream null and is reported like a file that
    // does not open.
    std::istream* in = mods && fullPath ? mods->OpenForReadText(KQString(fullPath)) : nullptr;
    if (!in) {
        KQChannelLine(0, "AIParams: Could not open file ", fullPath ? fullPath : "");
        return false;
    }
    // Placed after the null check, so it only ever holds an open stream, and before the parse, so
    // it covers every way out of the function.
    KQModStreamCloser closer(in);
    KQASSERT_TEXT(in->good(), "in->good()");
    return Read(*in, fullPath);
}

bool AIParams::Read(std::istream& in, const char* fileName) {
    // Repeated here because this overload can also be called directly with a stream. Tags absent
    // from the file thus keep their defaults.
    SetDefaults();
    KQXMLFile document;
    if (!document.Parse(in, fileName)) {
        KQChannelLine(0, "AIParams: ", document.GetErrorText());
        return false;
    }
    // A document with another root is refused as a whole, even if its tags carry known names.
    const KQXMLTag* root = document.GetRootTag(kRootName);
    if (!root) {
        KQChannelLine(0, "AIParams: Invalid XML root node");
        return false;
    }
    // Used only in the messages below, so that they name a file even when the caller gave none.
    const char* const file = fileName ? fileName : kFileName;
    for (const KQXMLTag* child = root->GetFirstChild(); child; child = child->GetNext()) {
        const std::int32_t index = FindIndex(child->GetName());
        // Unknown tags are skipped without a message and do not make the read fail.
        if (index < 0) continue;
        // Held as a double so that a number too large or too small for a float can be recognised
        // before it is narrowed: 1e39 is finite here but above FLT_MAX.
        const double value = std::atof(child->GetContent().CStr());
        const char* const name = kEntries[index].mName;
        const Range range = kRanges[kEntries[index].mKind];
        // A SuppressionBleedOffTime of 0 lies within the 0 to 3600 of its kind, but the raised
        // bound refuses it and the default of 20 stays.
        const float low = IsDivisor(static_cast<std::uint32_t>(index)) ? kMinDivisor : range.mLow;
        // This test has to come first. Comparisons with NaN are false, so a NaN would pass the
        // range test below and be stored.
        if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) {
            KQChannelLine(0, "AIParams: ", file, ": ", name, " is not a number the AI can use; its default stands");
        } else if (value != 0.0 && std::fabs(value) < FLT_MIN) {
            // Catches numbers such as 1e-40, which a float holds only with reduced precision or as
            // zero. An exact 0 is exempt and goes on to the range test.
            KQChannelLine(0, "AIParams: ", file, ": ", name, " ", child->GetContent().CStr(),
                          " is too small a number for the AI; its default stands");
        } else if (value < low || value > range.mHigh) {
            KQChannelLine(0, "AIParams: ", file, ": ", name, " ", child->GetContent().CStr(), " is outside ", low,
                          " to ", range.mHigh, "; its default stands");
        } else {
            // The continue skips the reset below, which is meant for refused values only. When a
            // tag is repeated, the last one decides.
            mValues[index] = static_cast<float>(value);
            continue;
        }
        // Needed for repeated tags, where an earlier one may already have stored a value. With
        // BonkTime 4 followed by BonkTime 5000, the second exceeds 3600 and the result is the
        // default 3, not 4, as the message says.
        mValues[index] = kEntries[index].mDefault;
    }
    // True means that the document was well formed and had the right root; refused values are
    // reported on the channel only.
    return true;
}

void AIParams::Write(std::ostream& out) const {
    KQXMLFile document(kRootName);
    KQXMLTag* root = document.GetRoot();
    // Writes all parameters in table order, those still at their defaults included, so the file is
    // a complete list to edit.
    for (std::uint32_t i = 0; i < kNumParams; ++i) root->AddChild(document.NewFloatTag(kEntries[i].mName, mValues[i]));
    document.Write(out);
}

bool AIParams::Write(const char* path) const {
    KQModSystem* mods = KQModSystem::Get();
    // As in Read, a missing mod system or a null path ends up as a failed open.
    std::ostream* out = mods && path ? mods->OpenForWriteText(KQString(path)) : nullptr;
    if (!out) {
        KQChannelLine(0, "AIParams: Could not open file ", path ? path : "", " for writing");
        return false;
    }
    KQASSERT_TEXT(out->good(), "out->good()");
    Write(*out);
    out->flush();
    // Taken after the flush, so that errors from buffered text count, and before CloseForWrite,
    // after which the stream must not be touched.
    const bool written = !out->fail();
    mods->CloseForWrite(out);
    if (!written) KQChannelLine(0, "AIParams: Could not write ", path);
    return written;
}

namespace {

void ConsolePrint(const char* text) {
    // The text goes through "%s" so that a percent sign in it is not taken as a format. Without a
    // console nothing is printed.
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%s", text);
}

void WriteAIParamsCommand(KQConsoleVariable*, std::int32_t, char**) {
    const AIParams* params = AIParams::Get();
    // Saves the values in memory at this moment, whether they came from a file, the defaults or a
    // change made since.
    if (!params || !params->Write(AIParams::kWritePath)) {
        ConsolePrint("Failed to write aiparams.xml");
        return;
    }
    ConsolePrint("Wrote aiparams.xml");
    if (KQDebugger::Get(0)) KQChannelLine(0, "*** Wrote aiparams.xml ***");
}

void ReadAIParamsCommand(KQConsoleVariable*, std::int32_t, char**) {
    // Looked up on each call, because Create may have replaced the instance since the last one.
    AIParams* params = AIParams::Get();
    if (!params) {
        ConsolePrint("Failed to reload aiparams.xml");
        return;
    }
    const KQModSystem* mods = KQModSystem::Get();
    KQString path;
    // The file is searched for by name through the mod system, not taken from the path the write
    // command uses.
    if (!mods || !mods->FindFile(KQString(kFileName), &path)) {
        ConsolePrint("Failed to reload aiparams.xml, file not found");
        // The lookup failed before Read could run, so the reset is done here; a missing file then
        // has the same effect as an unreadable one.
        params->SetDefaults();
        return;
    }
    // No reset is needed on failure, since Read has set the defaults before it can return false.
    if (!params->Read(path.CStr())) {
        ConsolePrint("Failed to reload aiparams.xml");
        return;
    }
    ConsolePrint("Reloaded aiparams.xml");
    if (KQDebugger::Get(0)) KQChannelLine(0, "*** Read aiparams.xml ***");
}

// Built during static initialisation, before an AIParams need exist. That works because the
// handlers ask for the instance only when the command runs.
KQConsoleFunction gWriteAIParamsFunction("writeaiparams", WriteAIParamsCommand, 0, false);
KQConsoleFunction gReadAIParamsFunction("readaiparams", ReadAIParamsCommand, 0, false);

}  // namespace
