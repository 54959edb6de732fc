// The first sample mission and the names its play tests find in the trace: the player's
// soldier and the yard's sentry; and its copy for the gate team's walk, whose squad starts
// south-west of the hut, out of the sentries' sight and hearing, so that no fight stops the
// team's plan.
#pragma once

namespace tavrin::test::m01 {

inline constexpr const char* kMission = "m01_kessa_pumphouse";
inline constexpr const char* kPlayer = "_Ora Vane";
inline constexpr const char* kSentry = "Sentry";
// The player's two squad mates, his wingmen.
inline constexpr const char* kSquadMates[] = {"_Bram Holt", "_Tova Irre"};
inline constexpr const char* kGateWalkMission = "sp_test_gate_walk";
// Where the gate walk's pad scripts were written from: in the hut, facing east. The squad is
// inserted behind the hut; a script that aims or walks from the hut puts the player there at
// load (a console line of the load, PlayRun::PlayWithLoadLines), his mates staying behind it.
inline constexpr const char* kPlaceInGateWalkHut = "teleport 6.6 -0.8 0";
// The gate walk with the whole squad inserted in the hut, where the two sides may see each
// other through its doorway and window: for the tests that fire from the hut and fight.
inline constexpr const char* kGateHutMission = "sp_test_gate_hut";
// m01 without the night's cover of its script: the militia see the squad at its insertion, the
// squad fires on whomever it sees, and the two sides fight from the first seconds.
inline constexpr const char* kSeenInsertionMission = "sp_test_seen_insertion";
// The copy whose squad is inserted south-east of the pad scripts' start, clear of the player
// put there.
inline constexpr const char* kClearStartMission = "sp_test_clear_start";
// The clear start without the mission's script: nothing ends the mission when the sentry falls.
inline constexpr const char* kThrownDrumMission = "sp_test_thrown_drum";
// The seen insertion without the pump guard: the gate team alone fights the squad in the first
// seconds.
inline constexpr const char* kNoPumpGuardMission = "sp_test_no_pump_guard";
// The no-pump-guard copy whose squad faces north-west at its insertion, the gate team behind its
// right shoulder, which mostly sees it and opens fire first.
inline constexpr const char* kBacksTurnedMission = "sp_test_backs_turned";
// The gate walk whose radio operator dies a minute in, by its script: the mission is lost.
inline constexpr const char* kLostLateMission = "sp_test_lost_late";
// m01's yard without the militia, the squad inserted where m01 puts it: nobody fights it.
inline constexpr const char* kEmptyYardMission = "sp_test_empty_yard";
// The squad starts at random points of the insertion zone, which move with every unit the
// mission gains: the pad scripts that aim or walk from the player's start put him, at load,
// where they were written from (a console line of the load, PlayRun::PlayWithLoadLines).
inline constexpr const char* kPlaceAtScriptStart = "teleport 3.1037 4.9693";

}  // namespace tavrin::test::m01
