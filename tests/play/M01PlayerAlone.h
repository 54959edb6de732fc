// M01PlayerAlone: m01's runs without the player's squad: the roster the game builds for m01
// without his two squad mates, and the options that play it with the player put out of the way.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "play/PlayRun.h"

namespace tavrin::test::m01 {

// The player's roster as the game builds it for m01 (his company, platoon and three fire teams),
// without his two squad mates: a run of m01 in which the squad stays out of the reserve's way.
inline constexpr const char* kPlayerAloneRoster = R"(<TOEFile>
	<VersionNumber>2.000000</VersionNumber>
	<Company VeskId = "1" ScriptId = "0" Name = "_Company" Allied = "Allied">
		<Platoon VeskId = "2" ScriptId = "0" Name = "_Platoon">
			<Team VeskId = "3" ScriptId = "0" Name = "_Alpha">
				<Actor VeskId = "6" ScriptId = "0" Name = "_Ora Vane" CharacterGameSetFile = "rifleman_vane.cgs" CharacterModelSetFile = "player_woods.cms" WeaponSetFile = "player_rifleman.wsf" Owner = "0"/>
			</Team>
			<Team VeskId = "4" ScriptId = "0" Name = "_Bravo"/>
			<Team VeskId = "5" ScriptId = "0" Name = "_Charlie"/>
		</Platoon>
	</Company>
</TOEFile>
)";

// So that no fight decides what the orders do, the player comes alone (a roster without his squad
// mates, who would stand and fight where they start) and a console line at load puts him some
// 200 m off the yard, past every soldier's sight (100 m, 130 m with night vision: the hut is no
// hiding place, its door looks onto the reserve's way); the reserve meets nobody. The options
// to give the run.
inline std::vector<std::string> LeaveTheSquadOut(PlayRun& run) {
    run.Program().UseSourceDataWithLoadLines({"teleport 150 150 0"});
    std::ofstream(run.Program().Root() / "data-overlay" / "player_alone.toe") << kPlayerAloneRoster;
    return {"-toe", "player_alone.toe"};
}

}  // namespace tavrin::test::m01
