// tools/missionmake: a mission made of a base and a few edits, read back through the game's
// mission reader; a description or an edit that does not fit is refused with its line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MissionMaker.h"
#include "data/mission/MissionFile.h"
#include "data/mission/SetupFileData.h"

namespace script_test {
namespace {

// A description is parsed into recipes, one recipe is applied to this base text, and the result is
// examined as a MissionFile or as an error string. The base ties its parts together by VeskId:
// team Alpha names plan 10 and team Bravo plan 11. The tests on dropped and replaced elements
// depend on those links, so the numbers here must stay in step with the ones in the descriptions
// and checks below.
const char* const kBase = R"(<MissionFile>
	<VersionNumber>2.000000</VersionNumber>
	<Shell>
		<Name>The Base</Name>
	</Shell>
	<Engine>
		<Units>
			<Company VeskId = "1" ScriptId = "1" Name = "Blue" Allied = "Allied">
				<Platoon VeskId = "2" ScriptId = "0" Name = "First">
					<Team VeskId = "3" ScriptId = "2" Name = "Alpha" Plan = "10">
						<Actor VeskId = "4" ScriptId = "3" Name = "Ann" WhichAvatar = "0" Pos = "1.00;2.00;0.00;"/>
					</Team>
					<Team VeskId = "5" ScriptId = "4" Name = "Bravo" Plan = "11">
						<Actor VeskId = "6" ScriptId = "5" Name = "Bob" WhichAvatar = "0" Pos = "3.00;2.00;0.00;"/>
					</Team>
				</Platoon>
			</Company>
			<Company VeskId = "7" ScriptId = "6" Name = "Red" Allied = "Enemy"/>
		</Units>
		<ZoneList>
			<Zone VeskId = "8" ScriptId = "7" Name = "start" Pos0 = "0.00;0.00;0.00;" Pos1 = "1.00;1.00;0.00;"/>
		</ZoneList>
		<PlanList>
			<Plan VeskId = "10" ScriptId = "8" Name = "alpha plan" Assigned = "1">
				<Wait Time = "1.00" VeskId = "12"/>
			</Plan>
			<Plan VeskId = "11" ScriptId = "9" Name = "bravo plan" Assigned = "1">
				<Wait Time = "2.00" VeskId = "13"/>
			</Plan>
		</PlanList>
	</Engine>
</MissionFile>
)";

// The description's one mission made of the base; false with the error.
bool Make(const std::string& description, MissionFile& mission, std::string& error) {
    std::vector<missionmake::Recipe> recipes;
    // The parser and the maker write to the same error string, so a caller sees whichever step
    // refused first.
    if (!missionmake::ParseDescription(description, recipes, error)) return false;
    if (recipes.size() != 1) {
        error = "not one mission";
        return false;
    }
    // The base is handed over as text, so the name base.mis in a description serves for the
    // messages and no such file is needed. The "." is the folder that a script statement reads
    // from, hence "./none.txt" in the last error case.
    return missionmake::MakeMission(recipes[0], kBase, ".", mission, error);
}

TEST(MissionMake, TheEditsReachTheMissionAsItsReaderTakesThem) {
    MissionFile mission;
    std::string error;
    // A # starts a comment on a line of its own or after a statement, so the name set here ends at
    // "The Copy". Names with a space, like "alpha plan", need quotes where other words may follow,
    // while set takes the rest of its line.
    ASSERT_TRUE(Make(R"(# a copy
mission copy.mis from base.mis
  set Name The Copy   # the shell's name
  drop Team Bravo
  place Actor Ann 3 4
  zone start 2 2 5 6.5
  add Plan "alpha plan" after Wait <Restart VeskId = "14"/>
  add ReferencePointList <ReferencePoint VeskId = "15" ScriptId = "10" Name = "post" Pos = "1.00;1.00;1.00;" PositionValid = "1"/>
  move Platoon First into Company Red
end
)",
                     mission, error))
        << error;
    EXPECT_STREQ(mission.GetName().CStr(), "The Copy");
    const SetupFileData& setup = mission.GetSetupFileData();
    // The dropped team takes its actor and its plan with it.
    ASSERT_EQ(setup.GetNumTeams(), 1u);
    EXPECT_STREQ(setup.GetTeam(0).mName.CStr(), "Alpha");
    ASSERT_EQ(setup.GetNumActors(), 1u);
    // The two numbers of place become x and y, replacing the base's 1.00 and 2.00.
    EXPECT_EQ(setup.GetActor(0).mPosition.x, 3.0f);
    EXPECT_EQ(setup.GetActor(0).mPosition.y, 4.0f);
    ASSERT_EQ(setup.GetNumPlans(), 1u);
    EXPECT_STREQ(setup.GetPlan(0).mName.CStr(), "alpha plan");
    // The Wait of the base and the Restart added after it.
    EXPECT_EQ(setup.GetPlan(0).GetNumSteps(), 2);
    ASSERT_EQ(setup.GetNumZones(), 1u);
    // The zone statement gives the first corner as its first two numbers and the second corner as
    // its last two: 2 2, then 5 6.5.
    EXPECT_EQ(setup.GetZone(0).mCorner0.x, 2.0f);
    EXPECT_EQ(setup.GetZone(0).mCorner1.y, 6.5f);
    EXPECT_EQ(setup.GetNumReferencePoints(), 1u);
    // The platoon stands in the other company now.
    ASSERT_EQ(setup.GetNumCompanies(), 2u);
    EXPECT_EQ(setup.GetCompany(0).mPlatoonIds.Size(), 0u);
    ASSERT_EQ(setup.GetCompany(1).mPlatoonIds.Size(), 1u);
    // The company lists its platoons by VeskId, and 2 is that of First, whose script id is 0. The
    // move keeps the number.
    EXPECT_EQ(setup.GetCompany(1).mPlatoonIds[0], 2);
}

TEST(MissionMake, ADroppedPlanLeavesItsTeamWithoutOne) {
    MissionFile mission;
    std::string error;
    // The replacement carries VeskId 11 again, the number that team Bravo's Plan attribute names,
    // and so Bravo keeps a valid plan. Plan 10 has no successor, and Alpha is left without one.
    ASSERT_TRUE(Make("mission copy.mis from base.mis\n  drop Plan \"alpha plan\"\n  replace Plan \"bravo plan\"\n"
                     "    <Plan VeskId = \"11\" ScriptId = \"9\" Name = \"new plan\" Assigned = \"1\">\n"
                     "      <Restart VeskId = \"13\"/>\n    </Plan>\nend\n",
                     mission, error))
        << error;
    const SetupFileData& setup = mission.GetSetupFileData();
    ASSERT_EQ(setup.GetNumTeams(), 2u);
    EXPECT_FALSE(setup.GetTeam(0).mPlanValid);
    EXPECT_TRUE(setup.GetTeam(1).mPlanValid);
    ASSERT_EQ(setup.GetNumPlans(), 1u);
    EXPECT_STREQ(setup.GetPlan(0).mName.CStr(), "new plan");
}

TEST(MissionMake, ADescriptionOrAnEditThatDoesNotFitIsRefusedWithItsLine) {
    const struct {
        const char* description;
        const char* error;
    } kCases[] = {
        {"mission a.mis from base.mis\n  frob Team Alpha\nend\n", "line 2: unknown statement \"frob\""},
        {"mission a.mis\n", "line 1: mission <out.mis> from <base.mis>"},
        {"drop Team Alpha\n", "line 1: drop outside a mission"},
        {"mission a.mis from base.mis\n  drop Team Alpha\n", "line 1: mission a.mis without its end"},
        {"mission a.mis from base.mis\nend\nmission a.mis from base.mis\nend\n", "line 3: mission a.mis a second time"},
        {"<Wait/>\n", "line 1: elements without an add or replace"},
        {"mission a.mis from base.mis\n  drop Team \"Alpha\nend\n", "line 2: an unclosed quote"},
        {"mission a.mis from base.mis\n  zone start 1 2 3\nend\n", "line 2: expected: zone <name>"},
        {"mission a.mis from base.mis\n  place Actor Ann north 2\nend\n", "line 2: expected: place"},
        {"mission a.mis from base.mis\n  replace Plan \"alpha plan\"\nend\n", "line 2: expected: replace"},
        {"mission a.mis from base.mis\n  drop Team Alpha <Team/>\nend\n", "line 2: expected: drop"},
        {"mission a.mis from base.mis\n  script a.txt\n  script b.txt\nend\n", "line 3: a second script"},
        // Edits that find nothing in the base.
        {"mission a.mis from base.mis\n  drop Team Charlie\nend\n", "line 2: no Team \"Charlie\" in base.mis"},
        {"mission a.mis from base.mis\n  set Weather 0.5\nend\n", "line 2: no Weather in base.mis"},
        {"mission a.mis from base.mis\n  add Plan \"alpha plan\" after Path <Restart/>\nend\n",
         "line 2: no Plan \"alpha plan\" with a child Path in base.mis"},
        {"mission a.mis from base.mis\n  move Team Alpha into Platoon Second\nend\n",
         "line 2: no Platoon \"Second\" in base.mis"},
        {"mission a.mis from base.mis\n  add Plan \"alpha plan\" <Restart>\nend\n", "line 1: the elements of a.mis"},
        {"mission a.mis from base.mis\n  script none.txt\nend\n", "line 1: cannot read the script ./none.txt"},
    };
    for (const auto& c : kCases) {
        // A fresh mission and error for each case, so that nothing carries over from the one
        // before.
        MissionFile mission;
        std::string error;
        // A failed expectation does not leave the loop, so the remaining cases are still tried;
        // the description is printed to tell them apart.
        EXPECT_FALSE(Make(c.description, mission, error)) << c.description;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.description << "\ngave: " << error;
    }
}

}  // namespace
}  // namespace script_test
