// Mission setup data: the XML sections of a small mission as read and as written, the
// reading rules (allegiance, links, associations, file names), the binary form with its
// exact size, and damaged binary forms.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "data/mission/SetupFileData.h"
#include "support/AssertRecorder.h"
#include "support/TestBytes.h"
#include "support/TestDrives.h"

namespace {

// Offers every child of the "Engine" root to the engine reader and of an "Editor"
// child to the editor reader; answers the children the engine reader refused.
std::vector<std::string> ReadXML(SetupFileData& setup, const std::string& xml) {
    KQXMLFile document;
    std::istringstream in(xml);
    // EXPECT and not ASSERT, since ASSERT returns without a value and this function has to return
    // a list.
    EXPECT_TRUE(document.Parse(in));
    const KQXMLTag* root = document.GetRootTag("Engine");
    // The made-up entry matches no expected list, so a missing root shows up as a failed
    // comparison and not as a null dereference.
    if (!root) return {"<no root>"};
    std::vector<std::string> refused;
    // Sections are offered in document order. That matters, because an association can only find
    // zones and points that were read before it.
    for (const KQXMLTag* tag = root->GetFirstChild(); tag; tag = tag->GetNext()) {
        // The engine reader goes first; the "Editor" tag gets its special treatment only after the
        // engine reader has refused it.
        if (setup.ReadEngineSection(*tag)) continue;
        if (tag->GetName() == "Editor") {
            for (const KQXMLTag* child = tag->GetFirstChild(); child; child = child->GetNext()) {
                // Refused editor children go into the same list as refused engine sections, in the
                // order they are met, so kMission yields "Objectives" and then "ScriptSource".
                if (!setup.ReadEditorSection(*child)) refused.push_back(child->GetName().CStr());
            }
            continue;
        }
        refused.push_back(tag->GetName().CStr());
    }
    return refused;
}

// The counterpart of ReadXML: engine sections go straight under the root and editor sections into
// an "Editor" child, so the text can be fed back to ReadXML.
std::string WrittenXML(const SetupFileData& setup) {
    KQXMLFile document("Engine");
    setup.WriteEngineSections(*document.GetRoot());
    KQXMLTag* editor = KQXMLTag::Create("Editor");
    // The tag is attached before it is known whether the setup has editor data. That is why even
    // an empty setup gives <Editor/>. After this call the tag is left to the document and not
    // deleted here.
    document.GetRoot()->AddChild(editor);
    setup.WriteEditorSections(*editor);
    std::ostringstream out;
    document.Write(out);
    return out.str();
}

// The order of sections is part of the test: zones stand before the cameras and barrages that name
// them, and reference points before the train cars. The camera list appears twice, and its entries
// come out as one list when written. Odd entries are there on purpose, such as a vehicle inside a
// team, a Trigger among the zones and a plan in lower case.
const char* const kMission =
    "<Engine>"
    "<Units>"
    "<Company VeskId=\"1\" ScriptId=\"5\" Name=\"Red\" Allied=\"Allied\">"
    "<Platoon VeskId=\"2\" Name=\"First\">"
    "<Team VeskId=\"3\" ScriptId=\"6\" Name=\"Alpha\" Plan=\"40\">"
    "<Actor VeskId=\"4\" Name=\"Vane\" CharacterGameSetFile=\"actor\\rifleman\\vane.cgs\" "
    "CharacterModelSetFile=\"vane_woods.cms\" WeaponSetFile=\"kits\\rifle.wsf\" Pos=\"1;2.345;3;\" Lvl=\"1\" "
    "Facing=\"1.5\" Normal=\"0\" Owner=\"2\" WhichAvatar=\"1\" PlatoonLeader=\"1\" Colour=\"red\"/>"
    "<Actor VeskId=\"5\" Name=\"Holt\" Stance=\"2\" Hidden=\"true\"/>"
    "<Vehicle VeskId=\"99\" Name=\"in the wrong place\"/>"
    "</Team>"
    "</Platoon>"
    "<Vehicle VeskId=\"6\" Name=\"Truck\" File=\"vehicles\\truck.vcl\" Hard=\"0\" Plan=\"41\"/>"
    "</Company>"
    "<Company VeskId=\"7\" Name=\"Blue\" Allied=\"enemy\"/>"
    "</Units>"
    "<ZoneList>"
    "<Zone VeskId=\"10\" ScriptId=\"3\" Name=\"pier\" Type=\"1\" Pos0=\"0;0;0;\" Pos1=\"5;0;0;\" Base=\"2\" "
    "CoopBase=\"1\" FirefightSpawn=\"1\" FirefightPlatoon=\"3\" Facing=\"0.0000001\"/>"
    "<Zone VeskId=\"11\" Name=\"yard\" IsPoly=\"1\" ZonePolyPos=\"0;0;0;\" ZonePolyPos=\"4;0;0;\" "
    "ZonePolyPos=\"0;4;0;\" AssaultPlatoon=\"0\"/>"
    "<Zone VeskId=\"12\" Name=\"camp\" CoopBase=\"1\" Point=\"0\"/>"
    "<Zone VeskId=\"13\" Name=\"pier\" Sound=\"1\" EnvTag=\"3\"/>"
    "<Trigger VeskId=\"14\"/>"
    "</ZoneList>"
    "<PlanList><Plan VeskId=\"40\" ScriptId=\"8\" Name=\"sweep\" Assigned=\"1\"/><plan VeskId=\"49\"/></PlanList>"
    "<WaypointList>"
    "<Waypoint VeskId=\"20\" Pos=\"1;1;0;\" Links=\"21;22;\" Action=\"2\" Text=\"Go\" Plan=\"42\"/>"
    "<Waypoint VeskId=\"21\" Pos=\"2;1;0;\" Links=\"20;6\" Text=\"no action, no text\" TextId=\"7\"/>"
    "<Waypoint VeskId=\"22\" Pos=\"3;1;0;\" Links=\"20;123456789012345678901234567890123;\" Lvl=\"2\"/>"
    "</WaypointList>"
    "<RoomList><Room Room=\"3\" EnvTag=\"0\"/><Room Room=\"4\" EnvTag=\"0\" Cold=\"1\"/><Room Room=\"5\"/></RoomList>"
    "<ObjectList><Object VeskId=\"30\" Name=\"crate\" File=\"props\\crate.dso\" Pos=\"1;1;1;\" Facing=\"-2\"/></ObjectList>"
    "<EffectList><Effect VeskId=\"31\" File=\"smoke.fx\" Pos=\"0;0;0;\" Grounded=\"1\" Scale=\"0.5\" Set=\"2\"/>"
    "<Effect VeskId=\"70\" File=\"dust\" Scale=\"0\" FadeOutKey=\"0\" FadeInKey=\"0.5\" Height=\"2\"/>"
    "</EffectList>"
    "<StationList><Station VeskId=\"32\" Pos0=\"0;0;0;\" Pos1=\"1;1;1;\" Priority=\"1\" Platoon=\"2\" Interior=\"1\"/>"
    "</StationList>"
    "<RespawnCameraList><RespawnCamera VeskId=\"33\" Name=\"early\" AssociatedZone=\"pier\"/></RespawnCameraList>"
    "<BarrageList><Barrage VeskId=\"34\" Name=\"mortars\" AssociatedZone=\"pier\" TubeCount=\"6\" "
    "NotHarmKorrins=\"1\"/>"
    "<Barrage VeskId=\"35\" Name=\"lost\" AssociatedZone=\"nowhere\"/></BarrageList>"
    "<ReferencePointList><ReferencePoint VeskId=\"36\" Name=\"depot\" Pos=\"9;9;0;\" PositionValid=\"1\"/>"
    "</ReferencePointList>"
    "<TrainCarList>"
    "<TrainCar VeskId=\"37\" Name=\"engine\" NextCarName=\"coal\" IsEngine=\"1\" Speed=\"4\" AssociatedPoint=\"depot\"/>"
    "<TrainCar VeskId=\"38\" Name=\"coal\"/><TrainCar VeskId=\"39\" Name=\"guard\" AssociatedPoint=\"Depot\"/>"
    "</TrainCarList>"
    "<SupplyPointList><SupplyPoint VeskId=\"50\" Name=\"ammo\" ModelFilename=\"props\\ammo_box.dso\" "
    "Refills=\"3\" Facing=\"1\"/></SupplyPointList>"
    "<RespawnCameraList><RespawnCamera VeskId=\"51\" Name=\"late\" AssociatedZone=\"yard\" Facing=\"0.25\"/>"
    "</RespawnCameraList>"
    "<Objectives/>"
    "<Editor><NoteList><Note VeskId=\"60\" Text=\"check the stairs\" Pos=\"1;2;3;\"/><Note VeskId=\"61\"/></NoteList>"
    "<ScriptSource/></Editor>"
    "</Engine>";

TEST(SetupFileData, ReadsTheSectionsOfASmallMission) {
    SetupFileData setup;
    tavrin::test::AssertRecorder asserts;
    // Only whole sections are reported as refused. The Trigger inside the zone list and the
    // vehicle inside the team are passed over without a trace in this list.
    EXPECT_EQ(ReadXML(setup, kMission), (std::vector<std::string>{"Objectives", "ScriptSource"}));
    // The complete list of assertions is compared, so a second one anywhere in the reading would
    // fail the test as well.
    EXPECT_EQ(asserts.Conditions(), std::vector<std::string>{"it < 32"});  // the long link token

    // Must stop the test if the count is wrong, since the next lines index into the companies.
    ASSERT_EQ(setup.GetNumCompanies(), 2u);
    EXPECT_EQ(setup.GetCompany(0).mAllegiance, kAllegiance_Allied);
    EXPECT_EQ(setup.GetCompany(1).mAllegiance, kAllegiance_Enemy);  // "enemy" is no known text
    ASSERT_EQ(setup.GetNumActors(), 2u);
    // Only the Company tag carries an allegiance. Team and actor get theirs from the company they
    // stand in, so Red being Allied makes Alpha and Vane Allied too.
    EXPECT_EQ(setup.GetTeam(0).mAllegiance, kAllegiance_Allied);
    const SetupFileActorEntry& vane = setup.GetActor(0);
    EXPECT_EQ(vane.mAllegiance, kAllegiance_Allied);
    // File names are stored without folder and extension: "actor\rifleman\vane.cgs" becomes "vane"
    // and "kits\rifle.wsf" becomes "rifle".
    EXPECT_EQ(vane.mCharacterGameSet, "vane");
    EXPECT_EQ(vane.mCharacterModelSet, "vane_woods");
    EXPECT_EQ(vane.mWeaponSet, "rifle");
    // The actor has no attribute for this flag; giving a Pos is what makes the position valid.
    EXPECT_TRUE(vane.mPositionValid);
    // Normal="0" turns this flag off, while the missing Hard attribute leaves the other at its
    // default of true.
    EXPECT_FALSE(vane.mOnNormal);
    EXPECT_TRUE(vane.mOnHard);
    EXPECT_EQ(vane.mWhichAvatar, 1);
    EXPECT_FALSE(setup.GetActor(1).mHidden);  // only "1" is true
    EXPECT_EQ(setup.GetNumVehicles(), 1u);    // a vehicle inside a team is no unit
    EXPECT_EQ(setup.GetVehicle(0).mFile, "truck");
    // The flag follows from the Plan attribute alone and is not checked against the plan list: the
    // truck names plan 41, which the mission does not contain.
    EXPECT_TRUE(setup.GetTeam(0).mPlanValid && setup.GetVehicle(0).mPlanValid);

    // All four Zone tags are kept, including the sound zone that the writer later omits and the
    // second one named "pier".
    ASSERT_EQ(setup.GetZoneCount(), 4u);
    // The attribute ZonePolyPos is repeated within one tag, once for each point. Standard XML
    // forbids duplicate attributes, so the parser has to keep them all and in order for this
    // format to work.
    EXPECT_EQ(setup.GetZone(1).mPolygonPoints.Size(), 3u);
    // The value is 0, yet the platoon counts as set: the presence of the attribute decides, not
    // its number.
    EXPECT_TRUE(setup.GetZone(1).mAssaultPlatoonSet);
    // This zone has no base. The flag is still read, although the writer will leave it out.
    EXPECT_TRUE(setup.GetZone(2).mCoopBase);
    // Tag names are compared with their case, so the second entry, written "plan", is not taken.
    EXPECT_EQ(setup.GetNumPlans(), 1u);
    EXPECT_TRUE(setup.GetPlan(0).mParent);

    // Links: "20;6" has one id; a token of 33 characters is skipped.
    ASSERT_EQ(setup.GetNumWaypoints(), 3u);
    // Every id in "21;22;" is closed by a semicolon, so both count, even though the two waypoints
    // are read only after this one.
    EXPECT_EQ(setup.GetWaypoint(0).mValidLinks, 2);
    // An id counts only once its semicolon is reached; the 6 at the end has none and is dropped.
    EXPECT_EQ(setup.GetWaypoint(1).mValidLinks, 1);
    // The overlong token is passed over without spoiling the valid id 20 in front of it.
    EXPECT_EQ(setup.GetWaypoint(2).mValidLinks, 1);
    EXPECT_EQ(setup.GetWaypoint(2).mLinks[0].mVeskId, 20);

    // Associations copy the last zone or point of the name read so far.
    EXPECT_EQ(setup.GetRespawnCamera(0).mZone.mVeskId, 13);
    // Zones 10 and 13 share the name "pier". Both the camera and the barrage get 13, the one read
    // later, even though it is a sound zone.
    EXPECT_EQ(setup.GetBarrage(0).mZone.mVeskId, 13);
    // A name that matches no zone leaves the embedded zone at its default, whose id 0 marks it as
    // not associated.
    EXPECT_EQ(setup.GetBarrage(1).mZone.mVeskId, 0);
    EXPECT_EQ(setup.GetTrainCar(0).mPoint.mName, "depot");
    EXPECT_EQ(setup.GetTrainCar(2).mPoint.mVeskId, 0);  // names compare exactly
    EXPECT_EQ(setup.GetSupplyPoint(0).mModelFile, "ammo_box");
    EXPECT_TRUE(setup.GetSupplyPoint(0).mName == "ammo");
    // The supply point keeps its name in a member of its own that hides the one in the base, so a
    // reader that goes through the base sees an empty name.
    EXPECT_TRUE(static_cast<const SetupObjectEntry&>(setup.GetSupplyPoint(0)).mName.IsEmpty());
    EXPECT_EQ(setup.GetNumNotes(), 2u);
    EXPECT_TRUE(setup.GetNote(0).mPositionValid);
}

// What the writer leaves out: the sound zone, a coop base without a base, a facing of
// 1e-7, the second plan (wrong case), the text of a waypoint without action, rooms that
// change nothing, the unit in the wrong place, the height of an effect that is not
// grounded; associations by the copy's editor id. A room's environment tag 0 and an
// effect's scale and fade-out key 0 are written, so that they do not read back as
// their defaults.
const char* const kWrittenMission =
    "<Engine>\n"
    "\t<Units>\n"
    "\t\t<Company VeskId = \"1\" ScriptId = \"5\" Name = \"Red\" Allied = \"Allied\">\n"
    "\t\t\t<Platoon VeskId = \"2\" ScriptId = \"0\" Name = \"First\">\n"
    "\t\t\t\t<Team VeskId = \"3\" ScriptId = \"6\" Name = \"Alpha\" Plan = \"40\">\n"
    "\t\t\t\t\t<Actor VeskId = \"4\" ScriptId = \"0\" Name = \"Vane\" CharacterGameSetFile = \"vane\" CharacterModelSetFile = \"vane_woods\" WeaponSetFile = \"rifle\" WhichAvatar = \"1\" Pos = \"1.00;2.35;3.00;\" Lvl = \"1\" Facing = \"1.50\" Normal = \"0\" Owner = \"2\" PlatoonLeader = \"1\"/>\n"
    "\t\t\t\t\t<Actor VeskId = \"5\" ScriptId = \"0\" Name = \"Holt\" CharacterGameSetFile = \"\" CharacterModelSetFile = \"\" WeaponSetFile = \"\" WhichAvatar = \"0\" Stance = \"2\"/>\n"
    "\t\t\t\t</Team>\n"
    "\t\t\t</Platoon>\n"
    "\t\t\t<Vehicle VeskId = \"6\" ScriptId = \"0\" Name = \"Truck\" File = \"truck\" Hard = \"0\" Plan = \"41\"/>\n"
    "\t\t</Company>\n"
    "\t\t<Company VeskId = \"7\" ScriptId = \"0\" Name = \"Blue\" Allied = \"Enemy\"/>\n"
    "\t</Units>\n"
    "\t<ZoneList>\n"
    "\t\t<Zone VeskId = \"10\" ScriptId = \"3\" Name = \"pier\" Type = \"1\" Pos0 = \"0.00;0.00;0.00;\" Pos1 = \"5.00;0.00;0.00;\" Base = \"2\" CoopBase = \"1\" FirefightSpawn = \"1\" FirefightPlatoon = \"3\"/>\n"
    "\t\t<Zone VeskId = \"11\" ScriptId = \"0\" Name = \"yard\" Pos0 = \"0.00;0.00;0.00;\" Pos1 = \"0.00;0.00;0.00;\" AssaultPlatoon = \"0\" IsPoly = \"1\" ZonePolyPos = \"0.00;0.00;0.00;\" ZonePolyPos = \"4.00;0.00;0.00;\" ZonePolyPos = \"0.00;4.00;0.00;\"/>\n"
    "\t\t<Zone VeskId = \"12\" ScriptId = \"0\" Name = \"camp\" Pos0 = \"0.00;0.00;0.00;\" Pos1 = \"0.00;0.00;0.00;\" Point = \"0\"/>\n"
    "\t</ZoneList>\n"
    "\t<PlanList>\n"
    "\t\t<Plan VeskId = \"40\" ScriptId = \"8\" Name = \"sweep\" Assigned = \"1\"/>\n"
    "\t</PlanList>\n"
    "\t<WaypointList>\n"
    "\t\t<Waypoint VeskId = \"20\" Pos = \"1.00;1.00;0.00;\" Action = \"2\" Text = \"Go\" Links = \"21;22;\" Plan = \"42\"/>\n"
    "\t\t<Waypoint VeskId = \"21\" Pos = \"2.00;1.00;0.00;\" Links = \"20;\"/>\n"
    "\t\t<Waypoint VeskId = \"22\" Pos = \"3.00;1.00;0.00;\" Lvl = \"2\" Links = \"20;\"/>\n"
    "\t</WaypointList>\n"
    "\t<RoomList>\n"
    "\t\t<Room Room = \"4\" EnvTag = \"0\" Cold = \"1\"/>\n"
    "\t\t<Room Room = \"5\" EnvTag = \"19\"/>\n"
    "\t</RoomList>\n"
    "\t<ObjectList>\n"
    "\t\t<Object VeskId = \"30\" ScriptId = \"0\" Name = \"crate\" File = \"crate\" Pos = \"1.00;1.00;1.00;\" Facing = \"-2.00\"/>\n"
    "\t</ObjectList>\n"
    "\t<EffectList>\n"
    "\t\t<Effect VeskId = \"31\" ScriptId = \"0\" Name = \"\" File = \"smoke\" Pos = \"0.00;0.00;0.00;\" Height = \"0.01\" Scale = \"0.50\" FadeOutKey = \"1.00\" Grounded = \"1\" Set = \"2\"/>\n"
    "\t\t<Effect VeskId = \"70\" ScriptId = \"0\" Name = \"\" File = \"dust\" Pos = \"0.00;0.00;0.00;\" Scale = \"0.00\" FadeInKey = \"0.50\" FadeOutKey = \"0.00\"/>\n"
    "\t</EffectList>\n"
    "\t<ReferencePointList>\n"
    "\t\t<ReferencePoint VeskId = \"36\" ScriptId = \"0\" Name = \"depot\" Pos = \"9.00;9.00;0.00;\" PositionValid = \"1\"/>\n"
    "\t</ReferencePointList>\n"
    "\t<TrainCarList>\n"
    "\t\t<TrainCar VeskId = \"37\" ScriptId = \"0\" Name = \"engine\" NextCarName = \"coal\" Pos = \"0.00;0.00;0.00;\" Speed = \"4.00\" IsEngine = \"1\" AssociatedPoint = \"depot\"/>\n"
    "\t\t<TrainCar VeskId = \"38\" ScriptId = \"0\" Name = \"coal\" NextCarName = \"\" Pos = \"0.00;0.00;0.00;\" AssociatedPoint = \"\"/>\n"
    "\t\t<TrainCar VeskId = \"39\" ScriptId = \"0\" Name = \"guard\" NextCarName = \"\" Pos = \"0.00;0.00;0.00;\" AssociatedPoint = \"\"/>\n"
    "\t</TrainCarList>\n"
    "\t<RespawnCameraList>\n"
    "\t\t<RespawnCamera VeskId = \"33\" ScriptId = \"0\" Name = \"early\" Pos = \"0.00;0.00;0.00;\" AssociatedZone = \"pier\"/>\n"
    "\t\t<RespawnCamera VeskId = \"51\" ScriptId = \"0\" Name = \"late\" Pos = \"0.00;0.00;0.00;\" Facing = \"0.25\" AssociatedZone = \"yard\"/>\n"
    "\t</RespawnCameraList>\n"
    "\t<SupplyPointList>\n"
    "\t\t<SupplyPoint VeskId = \"50\" ScriptId = \"0\" Name = \"ammo\" Refills = \"3\" ModelFilename = \"ammo_box\" Pos = \"0.00;0.00;0.00;\" Facing = \"1.00\"/>\n"
    "\t</SupplyPointList>\n"
    "\t<BarrageList>\n"
    "\t\t<Barrage VeskId = \"34\" ScriptId = \"0\" Name = \"mortars\" AssociatedZone = \"pier\" Type = \"0\" Intensity = \"0\" BatteryLoc = \"0\" Pos = \"0.00;0.00;0.00;\" AirburstPercentage = \"0.20\" ProximityThreshold = \"-1.00\" TubeCount = \"6\" NotHarmKorrins = \"1\"/>\n"
    "\t\t<Barrage VeskId = \"35\" ScriptId = \"0\" Name = \"lost\" AssociatedZone = \"\" Type = \"0\" Intensity = \"0\" BatteryLoc = \"0\" Pos = \"0.00;0.00;0.00;\" AirburstPercentage = \"0.20\" ProximityThreshold = \"-1.00\" TubeCount = \"4\"/>\n"
    "\t</BarrageList>\n"
    "\t<StationList>\n"
    "\t\t<Station VeskId = \"32\" Pos0 = \"0.00;0.00;0.00;\" Pos1 = \"1.00;1.00;1.00;\" Interior = \"1\" Platoon = \"2\"/>\n"
    "\t</StationList>\n"
    "\t<Editor>\n"
    "\t\t<NoteList>\n"
    "\t\t\t<Note VeskId = \"60\" Text = \"check the stairs\" Pos = \"1.00;2.00;3.00;\"/>\n"
    "\t\t\t<Note VeskId = \"61\" Text = \"\"/>\n"
    "\t\t</NoteList>\n"
    "\t</Editor>\n"
    "</Engine>\n";

// Compares complete texts, so the order of sections and attributes, the tabs and the number format
// are all fixed. Positions come out with two decimals, which turns the 2.345 of the input into
// 2.35.
TEST(SetupFileData, WritesTheSectionsWithTheirConditions) {
    SetupFileData setup;
    ReadXML(setup, kMission);
    const std::string xml = WrittenXML(setup);
    EXPECT_EQ(xml, kWrittenMission);

    // The written form reads back into itself.
    SetupFileData back;
    // Nothing is refused this time, because the unknown sections of the input were never stored
    // and so were never written.
    EXPECT_EQ(ReadXML(back, xml), std::vector<std::string>{});
    // Everything the writer drops or rounds has gone after the first pass, so a second pass
    // changes nothing. The writer's section order matters here, as zones have to precede cameras
    // and barrages. The camera named for "pier" now finds zone 10, since sound zone 13 was not
    // written, but the text carries the name and stays the same.
    EXPECT_EQ(WrittenXML(back), xml);
}

TEST(SetupFileData, SectionsAppearOnlyWhenTheyHoldSomething) {
    SetupFileData setup;
    // An empty setup writes no section at all. The Editor tag comes from the helper above, not
    // from the setup.
    EXPECT_EQ(WrittenXML(setup), "<Engine>\n\t<Editor/>\n</Engine>\n");

    // A camera read before its zone keeps the default zone and writes "". Reading a
    // section twice adds its entries twice. Sound zones leave an empty list; rooms that
    // change nothing leave none.
    ReadXML(setup,
            "<Engine><RespawnCameraList><RespawnCamera VeskId=\"1\" Name=\"c\" AssociatedZone=\"z\"/>"
            "</RespawnCameraList><ZoneList><Zone VeskId=\"2\" Name=\"z\" Sound=\"1\"/></ZoneList>"
            "<ZoneList><Zone VeskId=\"2\" Name=\"z\" Sound=\"1\"/></ZoneList>"
            "<RoomList><Room Room=\"1\" EnvTag=\"0\"/></RoomList></Engine>");
    // Both zones have id 2: reading adds entries without looking for an id that is already there.
    EXPECT_EQ(setup.GetZoneCount(), 2u);
    // The room is stored but not written. Its tag 0 alone does not count as a change, whereas room
    // 4 of the large mission, also with tag 0, is written because it is cold.
    EXPECT_EQ(setup.GetNumRooms(), 1u);
    EXPECT_EQ(WrittenXML(setup),
              "<Engine>\n"
              "\t<ZoneList/>\n"
              "\t<RespawnCameraList>\n"
              "\t\t<RespawnCamera VeskId = \"1\" ScriptId = \"0\" Name = \"c\" Pos = \"0.00;0.00;0.00;\" "
              "AssociatedZone = \"\"/>\n"
              "\t</RespawnCameraList>\n"
              "\t<Editor/>\n"
              "</Engine>\n");
}

// The result tells whether the section belongs to the reader. Zones are taken by the shell reader
// but not by the editor reader, notes by the editor reader alone of the three, and units by the
// engine reader but not by the shell reader. A refused section must leave the setup as it was,
// which the two counts at the end confirm.
TEST(SetupFileData, EachReaderTakesOnlyItsSections) {
    KQXMLFile document;
    std::istringstream in("<R><ZoneList><Zone VeskId=\"1\"/></ZoneList><NoteList><Note VeskId=\"2\"/></NoteList>"
                          "<Units/><zonelist/></R>");
    ASSERT_TRUE(document.Parse(in));
    // The tags are reached by position, so this chain depends on the order of the text above. The
    // pointers lead into the document, which has to outlive them.
    const KQXMLTag* zones = document.GetRootTag("R")->GetFirstChild();
    const KQXMLTag* notes = zones->GetNext();
    const KQXMLTag* units = notes->GetNext();
    // Spelled "zonelist" to show that a section name in the wrong case is refused and not read as
    // zones.
    const KQXMLTag* lowerCase = units->GetNext();
    SetupFileData setup;
    EXPECT_TRUE(setup.ReadShellSection(*zones));
    EXPECT_FALSE(setup.ReadShellSection(*notes));
    EXPECT_FALSE(setup.ReadShellSection(*units));
    EXPECT_TRUE(setup.ReadEditorSection(*notes));
    EXPECT_FALSE(setup.ReadEditorSection(*zones));
    EXPECT_FALSE(setup.ReadEngineSection(*notes));
    EXPECT_FALSE(setup.ReadEngineSection(*lowerCase));
    // The section is empty and still accepted: the answer is about its name, not about whether
    // anything was read from it.
    EXPECT_TRUE(setup.ReadEngineSection(*units));
    // Three calls were offered zones in some spelling, and just the one that answered true added
    // its entry.
    EXPECT_EQ(setup.GetZoneCount(), 1u);
    EXPECT_EQ(setup.GetNumNotes(), 1u);
}

// Units are linked by id, not by containment, so a company can name platoons and vehicles that do
// not exist. The writer has to skip such ids.
TEST(SetupFileData, UnitsNamingMissingEntriesAreLeftOut) {
    SetupFileData setup;
    SetupFileCompanyEntry company;
    company.mVeskId = 1;
    company.mName = "Red";
    // Neither platoon 2 nor vehicle 3 is ever added to the setup, so both lookups come up empty
    // during writing.
    company.mPlatoonIds.Add(2);
    company.mVehicleIds.Add(3);
    setup.AddCompany(company);
    KQXMLFile document("Units");
    // WriteUnits fills the tag it is given and adds no Units tag of its own, so the test passes a
    // root of that name.
    setup.WriteUnits(*document.GetRoot());
    std::ostringstream out;
    document.Write(out);
    // With both ids skipped the company has no children and closes itself. The allegiance was
    // never set, so its default of Enemy is written.
    EXPECT_EQ(out.str(),
              "<Units>\n\t<Company VeskId = \"1\" ScriptId = \"0\" Name = \"Red\" Allied = \"Enemy\"/>\n</Units>\n");
}

TEST(SetupFileData, IdsAddsAndClearing) {
    SetupFileData setup;
    // Counting starts at 1, which keeps 0 free as the id of an entry that has none.
    EXPECT_EQ(setup.GetNextVeskId(), 1);
    EXPECT_EQ(setup.GetNextVeskId(), 2);

    SetupFileWaypointEntry first;
    first.mVeskId = 5;
    setup.AddWaypoint(first);
    SetupFileWaypointEntry second;
    second.mVeskId = 6;
    // Names waypoint 5, which has to be in the setup already for the link back to find it.
    second.AddLink(5);
    setup.AddWaypoint(second);
    EXPECT_TRUE(setup.FindWaypoint(5)->IsLinkedTo(6));  // the add links back

    SetupFileZoneEntry zone;
    zone.mVeskId = 7;
    setup.AddZone(zone);
    SetupFileTeamEntry team;
    team.mVeskId = 8;
    team.mName = "Alpha";
    setup.AddTeam(team);
    {
        tavrin::test::AssertRecorder asserts;
        // The entry has id 0, which raises the assertion but does not stop the add: the zone count
        // further down is 2, not 1.
        setup.AddZone(SetupFileZoneEntry());
        // Breaks two conditions at once, id and name, so it adds two lines to the recorded list,
        // the id first.
        setup.AddActor(SetupFileActorEntry());
        EXPECT_EQ(asserts.Conditions(), (std::vector<std::string>{"zoneEntry.mVeskId > 0", "actorEntry.mVeskId > 0",
                                                                  "actorEntry.mName.LengthGreaterThanZero()"}));
    }

    // Removes waypoints, teams and actors, while zones and the id counter stay.
    setup.ClearUnitData();
    EXPECT_EQ(setup.GetNumWaypoints() + setup.GetNumTeams() + setup.GetNumActors(), 0u);
    EXPECT_EQ(setup.GetZoneCount(), 2u);
    // Two ids were drawn at the start, so the next is 3. The ids 5 to 8 given by hand above did
    // not move the counter.
    EXPECT_EQ(setup.GetNextVeskId(), 3);
    // The full clear also empties the zones and sets the counter back to 1.
    setup.Clear();
    EXPECT_EQ(setup.GetZoneCount(), 0u);
    EXPECT_EQ(setup.GetNextVeskId(), 1);
}

// A setup of every kind that travels, and some that do not.
void FillStreamSample(SetupFileData& setup) {
    // Added first and different from the defaults in all three fields, so that the first bytes of
    // the stream can be checked against known values.
    SetupFileRoomEntry room;
    room.mRoom = 4;
    room.mEnvTag = 7;
    room.mCold = true;
    setup.AddRoom(room);

    SetupFileSoundEntry sound;
    sound.mVeskId = 20001;
    sound.mFile = "crickets";
    sound.mVolume = 0.5f;
    sound.mMaxPlays = 3;
    // The default is true, so only a false value can show that the flag travels.
    sound.m3D = false;
    sound.mType = 2;
    // Sets the point that a new sound already has. The one added below therefore becomes the
    // second, and the sound has two points in all.
    sound.SetPosition(KQVector3(1, 2, 3));
    SetupFileSoundPoint second;
    second.mPosition = KQVector3(4, 5, 6);
    second.mLevel = 1;
    sound.mPoints.Add(second);
    setup.AddSound(sound);

    SetupFileWaypointEntry quiet;  // no action: not carried
    quiet.mVeskId = 30;
    setup.AddWaypoint(quiet);
    SetupFileWaypointEntry spoken;
    spoken.mVeskId = 31;
    spoken.mAction = 2;
    spoken.mText = "Hold here";
    spoken.mPosition = KQVector3(7, 8, 9);
    // A link and a plan flag are set so that the round trip can show that neither is carried.
    spoken.AddLink(30);
    spoken.mPlanValid = true;
    setup.AddWaypoint(spoken);
    // The copy keeps the text "Hold here" and then gets a text id as well. The stream must leave
    // the text out when there is an id.
    SetupFileWaypointEntry looked = spoken;
    looked.mVeskId = 32;
    looked.mTextId = 905;
    // The copied link is taken off before the add, because adding a waypoint also links back from
    // the waypoints it names.
    looked.RemoveLink(30);
    setup.AddWaypoint(looked);

    SetupFileZoneEntry zone;
    zone.mVeskId = 40;
    zone.mType = ztRadius;
    zone.mCorner1 = KQVector3(3, 4, 0);
    zone.mBase = 1;
    zone.mCoopBase = true;
    zone.mAssaultPlatoonSet = true;
    zone.mAssaultPlatoon = 2;
    setup.AddZone(zone);
    SetupFileZoneEntry sounding;
    sounding.mVeskId = 41;
    // A sound zone is left out of the XML but does travel in the binary form, so this entry tells
    // the two apart.
    sounding.mSound = true;
    sounding.mEnvTag = 3;
    sounding.mPolygon = true;
    sounding.mPolygonPoints.Add(KQVector3(0, 0, 0));
    sounding.mPolygonPoints.Add(KQVector3(1, 0, 0));
    sounding.mPolygonPoints.Add(KQVector3(0, 1, 0));
    setup.AddZone(sounding);

    // Added last but stored with the other room at the front, since the stream groups entries by
    // kind and starts with the rooms.
    setup.AddRoom(SetupFileRoomEntry());  // a room with its defaults travels too

    SetupFileTeamEntry team;  // units do not travel
    team.mVeskId = 60;
    team.mName = "Alpha";
    setup.AddTeam(team);
}

// Three things must agree: the predicted size, the bytes written and what a reader takes from
// them. Writing the result once more and comparing the bytes covers the fields that the single
// checks below do not name.
TEST(SetupFileData, BinaryFormRoundTripsWithItsExactSize) {
    SetupFileData setup;
    FillStreamSample(setup);
    std::ostringstream out;
    setup.Write(out);
    // Rooms 4 + 2*9, sound 4 + 43 + 8 + 2*16, waypoints 4 + 28 + 4 + 9 + 28, zones 4 + 71 + 71 + 36 + 4.
    EXPECT_EQ(setup.GetStreamSize(), 22u + 87u + 73u + 186u);
    // The parts add up to 22 + 87 + 73 + 186 = 368 bytes. For the sound, 8 is the length of
    // "crickets" and 16 the size of a point, three floats and a level. For the polygon, 36 is
    // three points of 12 bytes. An edit to the sample changes these sums.
    EXPECT_EQ(out.str().size(), setup.GetStreamSize());
    // Low byte first: the room count 2, then room 4, tag 7 and a single byte for cold. This fixes
    // the layout itself, which a round trip alone could not do.
    EXPECT_EQ(out.str().substr(0, 13), tavrin::test::Bytes({2, 0, 0, 0, 4, 0, 0, 0, 7, 0, 0, 0, 1}));

    SetupFileData back;
    back.AddRoom(SetupFileRoomEntry());  // what was there before goes
    std::istringstream in(out.str());
    back.Read(in);
    // Read reports failure through the state of the stream, not through a result, so the stream is
    // what has to be tested.
    ASSERT_TRUE(in);
    // Read must stop exactly at the last byte, taking nothing more and leaving nothing over.
    EXPECT_EQ(in.peek(), EOF);
    std::ostringstream again;
    back.Write(again);
    EXPECT_EQ(again.str(), out.str());

    ASSERT_EQ(back.GetNumRooms(), 2u);
    EXPECT_EQ(back.GetRoom(1).mEnvTag, 19);
    ASSERT_EQ(back.GetNumSounds(), 1u);
    const SetupFileSoundEntry& sound = back.GetSound(0);
    // A new sound starts with one point, so a reader that appended the two from the stream would
    // end up with three.
    ASSERT_EQ(sound.mPoints.Size(), 2u);  // exactly the points written
    // The height of the first point, which shows that the two points kept their order.
    EXPECT_EQ(sound.GetPosition().z, 3.0f);
    EXPECT_EQ(sound.mPoints[1].mLevel, 1);
    EXPECT_FALSE(sound.m3D);
    ASSERT_EQ(back.GetNumWaypoints(), 2u);
    // Waypoint 30 has no action and was not written, so the first one to come back is 31.
    EXPECT_EQ(back.GetWaypoint(0).mVeskId, 31);
    EXPECT_EQ(back.GetWaypoint(0).mText, "Hold here");
    EXPECT_EQ(back.GetWaypoint(0).mValidLinks, 0);  // links and plans do not travel
    EXPECT_FALSE(back.GetWaypoint(0).mPlanValid);
    EXPECT_TRUE(back.GetWaypoint(1).mText.IsEmpty());  // a text id carries no text
    ASSERT_EQ(back.GetZoneCount(), 2u);
    // Left at its default in the sample and still 19 after the trip, whereas the sound zone below
    // returns with its own tag 3.
    EXPECT_EQ(back.GetZone(0).mEnvTag, 19);
    EXPECT_EQ(back.GetZone(1).mEnvTag, 3);
    EXPECT_EQ(back.GetZone(1).mPolygonPoints.Size(), 3u);
    EXPECT_TRUE(back.GetZone(0).mCoopBase && back.GetZone(0).mAssaultPlatoonSet);
    EXPECT_EQ(back.GetZone(0).mAssaultPlatoon, 2);
    EXPECT_EQ(back.GetNumTeams(), 0u);
}

// Whatever the damage, the same result is expected: the stream is in a failed state, no fatal
// error or assertion is raised, and no list keeps an entry, old or new.
TEST(SetupFileData, DamagedBinaryFormsFailAndLeaveNothing) {
    SetupFileData sample;
    FillStreamSample(sample);
    std::ostringstream out;
    sample.Write(out);
    const std::string bytes = out.str();
    using tavrin::test::Bytes;
    // A list count of zero. The lists follow one another as rooms, sounds, waypoints and zones, so
    // putting this in front skips to the list a case is about.
    const std::string none = Bytes({0, 0, 0, 0});
    // A sound with every fixed field zero and the given editor id and point count.
    auto sound = [&](unsigned char id, unsigned char points) {
        // One sound with no other entries: its id, then 35 bytes that start with a name length of
        // 0, then the point count and 16 bytes for each point. Id, fixed part and count make 4 +
        // 35 + 4 = 43 bytes, the fixed size that the round trip test counts with.
        return none + Bytes({1, 0, 0, 0, id, 0, 0, 0}) + std::string(4 + 31, '\0') + Bytes({points, 0, 0, 0}) +
               std::string(16u * points, '\0') + none + none;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The first rows claim far more than they hold: 0x0FFFFFFF rooms of 9 bytes each with 64 bytes
    // left, or 65535 polygon points with 80 bytes left. A count therefore has to be held against
    // the remaining bytes before it is used. The rows on missing ids and points have a complete
    // layout, so only the rule on their content can refuse them.
    std::vector<Case> cases = {
        {"empty", ""},
        {"room count beyond the bytes", Bytes({0xFF, 0xFF, 0xFF, 0x0F}) + std::string(64, '\0')},
        {"zone polygon count beyond the bytes",
         none + none + none + Bytes({1, 0, 0, 0, 1, 0, 0, 0}) + std::string(28, '\0') + Bytes({0xFF, 0xFF, 0, 0}) +
             std::string(80, '\0')},
        {"string longer than the bytes", none + Bytes({1, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0}) + std::string(60, '\0')},
        {"a sound without points", sound(1, 0)},
        {"a sound without an editor id", sound(0, 1)},
        {"a zone without an editor id", none + none + none + Bytes({1, 0, 0, 0}) + std::string(71, '\0')},
    };
    // Cuts the 368 bytes at 0, 7, 14 and so on up to 364, which gives 53 prefixes. The step of 7
    // makes the cuts fall in many different fields without trying each length.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 7) cases.push_back({"cut short", bytes.substr(0, cut)});
    // The loop stops at 364, so the cut after 367 bytes needs a case of its own. A single missing
    // byte at the end has to fail the whole reading.
    cases.push_back({"cut by one", bytes.substr(0, bytes.size() - 1)});

    for (const Case& c : cases) {
        // The recorders are created anew for each case, so nothing recorded for one can be blamed
        // on the next.
        tavrin::test::FatalErrorRecorder fatal;
        tavrin::test::AssertRecorder asserts;
        tavrin::test::ChannelCapture log;
        SetupFileData setup;
        // The setup is filled beforehand, so the zero at the end shows that both the earlier
        // entries and those read before the damage are gone.
        FillStreamSample(setup);
        std::istringstream in(c.bytes);
        setup.Read(in);
        // All the cuts share one description, so the number of bytes is printed as well to tell
        // which of them failed.
        EXPECT_FALSE(in) << c.what << " " << c.bytes.size();
        EXPECT_TRUE(fatal.None()) << c.what;  // refused, never a file error
        EXPECT_TRUE(asserts.None()) << c.what;
        // The four counts are unsigned, so their sum is 0 only if each list is empty.
        EXPECT_EQ(setup.GetNumRooms() + setup.GetNumSounds() + setup.GetNumWaypoints() + setup.GetZoneCount(), 0u)
            << c.what;
    }

    // The same bytes with sound 1 and one point are sound.
    SetupFileData setup;
    // Differs from the two refused sounds only in the id or the point count. That it reads well
    // shows that those failed because of these values and not because the bytes were laid out
    // wrongly.
    std::istringstream in(sound(1, 1));
    setup.Read(in);
    EXPECT_TRUE(in);
    EXPECT_EQ(setup.GetNumSounds(), 1u);
}

}  // namespace
