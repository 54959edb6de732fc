// The debug and cheat commands of the simulation, the cameras, the soldiers, the weapons and
// vehicles, the scripts, the AI and the helicopter AI through the remote console of an m01
// run: each is sent once without its arguments and once with an argument that names nothing
// (a controller, an index, a number past its range or no number at all), and answers its
// usage or its line; the run goes on to the end, which is the game's quit with status 0 and
// no sanitizer report. The values the console keeps for the ground-vehicle and helicopter AI
// read and take their values.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "play/ConsolePlayRun.h"
#include "play/M01Names.h"
#include "support/RemoteConsoleLink.h"
#include "support/TestEnvironment.h"

namespace {

// A table of console lines with their expected answers drives one long run of the game on m01, and
// a single test walks it from top to bottom. Each row is sent over the console link, the lines
// that come back are run together into one string, and that string is compared with the row's
// text; a row may also require a text in the program's log. The whole table shares one game
// process, so a toggle or a value set by one row is still in force for the rows after it, and the
// order of the rows is part of what is tested. After the last row the game must still answer, then
// stop cleanly, and only then is its collected output searched for errors.
struct Case {
    // Sent exactly as written, and also used as the label of a failure. A name may stand in two
    // rows with the same text, as "tcv" does: the first sending must answer "enabled" and the
    // second "disabled", so the expected text tells which of the two failed.
    const char* line;
    // Matched as the start of the answer, so a row can stop before a part that varies: "loc" gives
    // only "location is " and leaves the position open. An empty text is stricter, since then
    // nothing at all may be printed. Rows with "" here and null in the next field therefore check
    // only that the line stays silent and that the game survives it.
    const char* printed;  // text of the answer's lines run together; "" for a line that prints nothing
    // Null means that the log is not looked at for this row, not that the line logs nothing. Where
    // both texts are given they are checked independently, the answer first.
    const char* logged;   // a text the line writes to the log (channel 0), or null
};

// In the order sent: the toggles twice, so that each is left as it was; what ends the mission
// or the player's soldier last.
const Case kCases[] = {
    // The simulation.
    {"WoundHuman", "", nullptr},
    {"WoundHuman 4096", "", nullptr},
    {"ShowHumanCounts", "Showing Human Counters", nullptr},
    {"ShowCollisionCylinders", "Toggled Drawing of Collision Cylinders", nullptr},
    {"ShowCollisionCylinders 9", "Toggled Drawing of Collision Cylinders", nullptr},
    {"ShowFakeGrenades", "Showing Fake Grenades", nullptr},
    {"ShowFakeGrenades 9", "NOT showing fake grenades", nullptr},
    {"ammo", "Unlimited ammo ", nullptr},
    {"ammo 9", "Unlimited ammo ", nullptr},
    {"refill", "Inventory replenished", nullptr},
    {"kit", "", nullptr},
    {"kit no_such.kit", "Changing kit", nullptr},
    {"loc", "location is ", nullptr},
    {"loc 7", "loc: there is no controller 7 (0 to 3)", nullptr},
    {"mark", "", "marking avatar's location: "},
    {"mark 4", "mark: there is no controller 4 (0 to 3)", nullptr},
    {"dist", "", " meters from marked point."},
    {"dist -1", "dist: there is no controller -1 (0 to 3)", nullptr},
    {"teleport 1 2 3 4", "format: teleport x y z -OR- teleport x y -OR- teleport (if you have used mark)", nullptr},
    {"teleport", "Teleported avatar to: ", nullptr},
    {"chickenrun", "Why did the chicken cross the road? To get to the other grenade.", nullptr},
    {"chickenrun 9", "No chicken? Ok. Sandwiches for everyone!", nullptr},
    {"run", "Ondalay!  Ondalay!  Arriba!", nullptr},
    {"run 9", "Slow and steady wins the race.", nullptr},
    {"reconstruct", "All destructible objects are intact", nullptr},
    {"stabilize", "All destructible objects are stabilized", nullptr},
    {"switchMe",
     "switchMe will switch the avatar/observer view to the next availableSimHuman for the player indicated"
     "switchMe parm1parm1 - controller index to switch (0-3)",
     nullptr},
    {"switchMe 9",
     "switchMe will switch the avatar/observer view to the next availableSimHuman for the player indicated"
     "switchMe parm1parm1 - controller index to switch (0-3)",
     nullptr},
    {"switchMe 3", "switchMe cannot switch an inactive player:there is no player for controller 3", nullptr},
    {"HavokTimeStep -1", "HavokTimeStep: the step must be a number of seconds above 0", nullptr},
    {"HavokTimeStep fast", "", nullptr},
    {"HavokTimeStep", "", nullptr},
    {"setAlert", "", nullptr},
    {"setAlert 7", "", " >>> unknown alert level, try 0 to 3"},
    {"meshtest", "", nullptr},
    {"cannotfrag", "", "...End CannotFrag statistics"},
    {"castrays", "", "...End CastRay statistics"},
    // The cameras.
    {"extraviews", "Extra views are enabled", nullptr},
    {"extraviews 9", "Extra views are disabled", nullptr},
    {"togglecameraview", "", nullptr},
    {"togglecameraview 9", "", nullptr},
    {"tcv", "Extra views are enabled", nullptr},
    {"tcv", "Extra views are disabled", nullptr},
    {"resetCameraView", "Cameras reset to third person view", nullptr},
    {"rcv 9", "Cameras reset to third person view", nullptr},
    {"cameraheadx", "Attach Camera to Head X enabled", nullptr},
    {"cameraheadx 9", "Attach Camera to Head X disabled", nullptr},
    {"cameraheady", "Attach Camera to Head Y enabled", nullptr},
    {"cameraheady", "Attach Camera to Head Y disabled", nullptr},
    {"cameraheadz", "Attach Camera to Head Z enabled", nullptr},
    {"cameraheadz", "Attach Camera to Head Z disabled", nullptr},
    {"drawcameralocation", "Draw Camera Location enabled", nullptr},
    {"drawcameralocation", "Draw Camera Location disabled", nullptr},
    {"drawshootlocation", "Draw Shoot From Location enabled", nullptr},
    {"drawshootlocation", "Draw Shoot From Location disabled", nullptr},
    {"drawheadlocation", "Draw Animated Head Location enabled", nullptr},
    {"drawheadlocation", "Draw Animated Head Location disabled", nullptr},
    {"cameraspeed", "", nullptr},
    {"cameraspeed nan", "", nullptr},
    {"cameraturnspeed", "", nullptr},
    {"cameraturnspeed inf", "", nullptr},
    {"fov", "Default field-of-view:  1.570796", nullptr},
    {"fov 500", "fov: no field of view of 500", nullptr},
    {"SetThirdPersonValues", "", "SetThirdPersonValues requires four parameters: [dist back] [dist right] [dist up] [tgt dist]"},
    {"SetThirdPersonValues 1 2 nan 4", "", nullptr},
    {"setcameraback", "OTS Camera Distance Back 1.250000", nullptr},
    {"setcameraback nan", "OTS Camera Distance Back 1.250000", nullptr},
    {"setcameraright", "OTS Camera Distance Right 0.120000", nullptr},
    {"setcameraup 1e39", "OTS Camera Distance Up 0.360000", nullptr},
    {"setcameratarget", "OTS Camera Target Distance 8.000000", nullptr},
    {"camerafilter", "Camera Movement Filter disabled", nullptr},
    {"camerafilter 9", "Camera Movement Filter enabled", nullptr},
    {"setcamerafilter", "Camera Filter Time 0.250000", nullptr},
    {"setcamerafilter -inf", "Camera Filter Time 0.250000", nullptr},
    {"camerainput", "", nullptr},
    {"camerainput 9", "", nullptr},
    {"cameralook", "", nullptr},
    {"cameralook 9", "", nullptr},
    // The soldiers.
    {"setshootx", "OTS Shoot Location Offset X 0.000000", nullptr},
    {"setshootx nan", "OTS Shoot Location Offset X 0.000000", nullptr},
    {"setshooty", "OTS Shoot Location Offset Y -0.100000", nullptr},
    {"setshootz inf", "OTS Shoot Location Offset Z 0.150000", nullptr},
    {"turnfilter", "Turn Filter enabled", nullptr},
    {"turnfilter 9", "Turn Filter disabled", nullptr},
    {"setturnfilterpositive", "Turn Filter Positive Time 0.250000", nullptr},
    {"setturnfilternegative nan", "Turn Filter Negative Time 0.075000", nullptr},
    {"forwardspeedfilter", "Forward Speed Filter disabled", nullptr},
    {"forwardspeedfilter 9", "Forward Speed Filter enabled", nullptr},
    {"setforwardspeedfilter", "Forward Speed Filter Time 0.250000", nullptr},
    {"modelupdate", "", nullptr},
    {"modelupdate 99 1.5", "", nullptr},
    {"modelupdate -99 nan", "", nullptr},
    {"cameracontrols", "New Control Settings enabled", nullptr},
    {"cameracontrols 9", "New Control Settings disabled", nullptr},
    {"clamberball", "", nullptr},
    {"clamberball 9", "", nullptr},
    {"coordinates", "", nullptr},
    {"coordinates 9", "", nullptr},
    {"characterfollowsreticule", "Character Follows Reticule disabled", nullptr},
    {"characterfollowsreticule 9", "Character Follows Reticule enabled", nullptr},
    {"setheadfilter", "Animated Head Filter Time 0.250000", nullptr},
    {"setheadfilter nan", "Animated Head Filter Time 0.250000", nullptr},
    {"setcamerapositionfilter", "Camera Position Filter Time 0.250000", nullptr},
    {"setcamerapositionfilter -1", "Camera Position Filter Time 0.250000", nullptr},
    {"camerahead", "Camera Attached To Head", nullptr},
    {"camerahead 9", "Camera Detached From Head", nullptr},
    {"actordebug No Such Soldier", "", nullptr},
    {"actordebug", "", nullptr},
    {"actordebugaimed", "", nullptr},
    {"actordebugaimed 9", "", nullptr},
    {"actordebugkeep", "", nullptr},
    {"actordebugkeep 9", "", nullptr},
    {"makelimping", "", nullptr},
    {"makelimping 9", "", nullptr},
    {"makeenemy", "", nullptr},
    {"makeenemy 9", "", nullptr},
    {"makegunonhip", "", nullptr},
    {"makegunonhip 9", "", nullptr},
    {"makecombat", "", nullptr},
    {"makeready 9", "", nullptr},
    {"makecasual", "", nullptr},
    // The weapons and vehicles.
    {"showFixedGunAiming", "Showing fixed gun aiming lines", nullptr},
    {"showFixedGunAiming 9", "NOT showing fixed gun aiming lines", nullptr},
    {"CoverPoints", "", nullptr},
    {"CoverPoints 9", "", nullptr},
    {"LevelMaps", "", nullptr},
    {"LevelMaps 9", "", nullptr},
    {"showVehicleBoundingSpheres", "Showing vehicle bounding spheres", nullptr},
    {"showVehicleBoundingSpheres 9", "NOT showing vehicle bounding spheres", nullptr},
    {"showVehicleAimAtLocations", "Showing vehicle aim-at locations", nullptr},
    {"showVehicleAimAtLocations 9", "NOT showing vehicle aim-at locations", nullptr},
    {"showProjectileOutline", "Showing outline of projectiles", nullptr},
    {"showProjectileOutline 9", "NOT showing outline of projectiles", nullptr},
    {"slowRockets", "Slooooooooowwwwwwww rockets", nullptr},
    {"slowRockets 9", "normal rockets", nullptr},
    {"BigShot no_number", "", nullptr},
    {"BigShot", "", nullptr},
    {"kaboom", "", nullptr},
    {"kaboom 9", "", nullptr},
    // The AI.
    {"toggleAI", "", "AI is now OFF!  smoke'em if ya got'em."},
    {"toggleAI 9", "", "AI is now ON!  heads up!"},
    {"aiinfo", "", nullptr},
    {"aiinfo 9", "", nullptr},
    {"airoe", "", nullptr},
    {"airoe 9", "", nullptr},
    {"report", "", nullptr},
    {"aimem 9", "", "Behaviors in use = "},
    {"runforcover", "", nullptr},
    {"behealed", "", nullptr},
    {"peekleft", "", nullptr},
    {"peekright 9", "", nullptr},
    {"findcover 1 2", "", "format:  findcover x y z [radius]"},
    {"findcover 1 2 3 -5", "", " found no cover within -5"},
    {"splitteam 9", "", nullptr},
    {"mergeteam 9", "", nullptr},
    {"commandmode", "", "Fixed command range = 0"},
    {"commandmode 9", "", "Fixed command range = 1"},
    {"suppressmode", "", "Toggled suppress mode = 1"},
    {"suppressmode 9", "", "Toggled suppress mode = 0"},
    {"writeaiparams", "Wrote aiparams.xml", nullptr},
    {"readaiparams 9", "Reloaded aiparams.xml", nullptr},
    {"gvHunt", "", nullptr},
    {"gvHunt 5", "", nullptr},
    {"gvPreTurnTime", "", nullptr},
    {"gvPreTurnTime nan", "", nullptr},
    {"showLOSCylinders", "Showing LOS cylinders", nullptr},
    {"showLOSCylinders 9", "Not showing LOS cylinders", nullptr},
    // The helicopter AI: m01 has no helicopter, so nothing happens.
    {"heliFacePos", "", nullptr},
    {"heliFacePos 1 2", "", nullptr},
    {"heliAutoFace", "", nullptr},
    {"heliAutoFace 1 2", "", nullptr},
    {"heliWarp", "", nullptr},
    {"heliWarp 1 2", "", nullptr},
    {"heliWarpD", "", nullptr},
    {"heliWarpD 1 2", "", nullptr},
    {"heliHunt", "", nullptr},
    {"heliHunt 5", "", nullptr},
    {"heliFollowTerrain", "", nullptr},
    {"heliFollowTerrain 9", "", nullptr},
    {"heliAlt", "", nullptr},
    {"heliAlt nan", "", nullptr},
    {"heliMoveSpeed", "", nullptr},
    {"heliMoveSpeed -1", "", nullptr},
    {"heliSetMoveTarget", "", nullptr},
    {"heliSetMoveTarget 1 2", "", nullptr},
    {"heliSetMoveTargetD", "", nullptr},
    {"heliSetMoveTargetD 1 2", "", nullptr},
    {"heliSetMoveTargetOD", "", nullptr},
    {"heliSetMoveTargetOD 1 2", "", nullptr},
    {"heliImpulse", "", nullptr},
    {"heliImpulse 1 2", "", nullptr},
    {"heliAngImpulse", "", nullptr},
    {"heliAngImpulse 1 2", "", nullptr},
    // What ends the player's soldier and the mission.
    {"god 7", "god: there is no controller 7 (0 to 3)", nullptr},
    {"sicem 9", "Sic'em, boy!sicem: there is no controller 9 (0 to 3)", nullptr},
    {"sicem", "Sic'em, boy!", nullptr},
    {"god", "31 is NOT a power of 2.", nullptr},
    {"explore", "", nullptr},
    {"explore 9", "", nullptr},
    {"autolose 9", "", "autolose - skipping to after action review..."},
    {"autowin", "", "Autowin - skipping to after action review..."},
};

// Puts no separator between the lines, so the expected texts in the table must run together in the
// same way. "sicem 9" shows it: "Sic'em, boy!" is followed directly by "sicem: there is no
// controller 9 (0 to 3)". Where one line ends and the next begins is thus not tested. An answer of
// no lines gives an empty string, which is what a row with "" expects.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line;
    return text;
}

// The steps depend on their order: start the game, wait until the mission runs, try a few console
// values, send the table, ask for one last answer, stop, and then read the output. What the later
// steps cannot do without is an ASSERT, which leaves the test at once; the answers themselves are
// EXPECTs, so one wrong answer does not hide the results of the rows after it.
TEST(PlayConsoleCommands, EachCommandAnswersWithoutItsArgumentsAndWithOnesThatNameNothing) {
    tavrin::test::ConsolePlayRun run("console-commands");
    // Without the game's data no mission can be loaded, so the test is skipped before anything is
    // started, and a machine without the data reports a skip and not a failure.
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(run.Start({"-mission", tavrin::test::m01::kMission})) << run.Program().StandardError();
    // The console lines act on the soldiers, cameras and scripts of a running mission, so none is
    // sent before the log shows this status. Loading the mission takes far longer than a single
    // command, hence the much larger limit here than the 10 used for a row's log text.
    ASSERT_TRUE(tavrin::test::WaitForLog(run.Program(), "Status is Running", 240)) << run.Program().StandardError();

    // The console values of the ground-vehicle and helicopter AI that no AI code reads.
    EXPECT_EQ(Joined(run.Lines("gvStopDist")), " gvStopDist = 10.0000");
    // A value is read by sending its bare name; the answer starts with a space and shows four
    // decimals, and both are part of the comparison.
    EXPECT_EQ(Joined(run.Lines("heliLowStalkDist")), " heliLowStalkDist = 8.0000");
    // An assignment prints nothing, so this line alone cannot show that the value was taken. The
    // next line reads it back: the 2 sent here must return as 2.0000. It stays at 2 for the rest
    // of the run.
    EXPECT_EQ(Joined(run.Lines("heliFireRate = 2")), "");
    EXPECT_EQ(Joined(run.Lines("heliFireRate")), " heliFireRate = 2.0000");

    // The rows must go out in table order. "extraviews" and "extraviews 9" switch the extra views
    // on and off again, and only because of that can the first "tcv" further down expect
    // "enabled". A row added or removed on its own would turn round the expected answers of the
    // later rows that use the same switch.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        // The answer is taken once and kept, because sending the line again to build a failure
        // message would run the command a second time and flip a toggle back.
        const std::string printed = Joined(run.Lines(c.line));
        const std::string expected = c.printed;
        // A line with a place or a value that differs from run to run is held to its start.
        if (expected.empty() || expected == printed) {
            // An empty expectation has to be compared here in full. In the other branch it would
            // be cut to zero characters and match every answer, so a command that should be silent
            // could print anything unnoticed.
            EXPECT_EQ(printed, expected);
        } else {
            // For "loc" the first 12 characters of the answer are compared with "location is ". An
            // answer shorter than the expected text is no problem for substr, which returns what
            // there is, and the comparison then fails. The full answer is added to the message,
            // since the compared part leaves out its end.
            EXPECT_EQ(printed.substr(0, expected.size()), expected) << printed;
        }
        if (c.logged) {
            // The log is written apart from the console's answer, so the text is waited for and
            // not looked up just once. A text that does not come fails this row only, and the loop
            // goes on.
            EXPECT_TRUE(tavrin::test::WaitForLog(run.Program(), c.logged, 10)) << c.logged;
        }
    }

    // The last rows end the mission, so this asks once more for an answer with known text. It
    // shows that the console still works after them, before the game is told to stop.
    EXPECT_EQ(Joined(run.Lines("Echo still running")), "still running");
    // The stop comes before the output is read, because some sanitizer reports, such as those on
    // leaks, are written only while the program exits. Read earlier, the text could lack them.
    EXPECT_EQ(run.Stop(SIGTERM), 0);
    const std::string err = run.Program().StandardError();
    // Reports from the sanitizers carry the tool's name, such as AddressSanitizer or
    // LeakSanitizer, so the common ending finds them all.
    EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
    // The undefined behaviour checks write lines with "runtime error" that need not name a
    // sanitizer, and by default the program runs on after them, so a status of 0 does not rule
    // them out.
    EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
    EXPECT_EQ(err.find("Assertion Failed"), std::string::npos) << err;
    const std::string log = run.Program().Log();
    // A failed assertion is searched for in the log as well as in the error output, so it is found
    // whichever of the two it was written to.
    EXPECT_EQ(log.find("Assertion Failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("Fatal Error"), std::string::npos);
}

}  // namespace
