// Plans of the mission setup: every step kind read, written back and cloned, the defaults
// and reading rules of the step attributes, the target names the writer looks up, and
// the ownership of steps through copies and removals.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "data/mission/SetupFileData.h"
#include "support/AssertRecorder.h"

namespace {

using P = SetupFilePlanEntry;

void ReadSections(SetupFileData& setup, const std::string& xml) {
    KQXMLFile document;
    std::istringstream in(xml);
    ASSERT_TRUE(document.Parse(in));
    const KQXMLTag* root = document.GetRootTag("Engine");
    ASSERT_NE(root, nullptr);
    for (const KQXMLTag* tag = root->GetFirstChild(); tag; tag = tag->GetNext()) setup.ReadEngineSection(*tag);
}

std::string Written(const SetupFileData& setup) {
    KQXMLFile document("Engine");
    setup.WriteEngineSections(*document.GetRoot());
    std::ostringstream out;
    document.Write(out);
    return out.str();
}

std::string Plans(const std::string& plans) { return "<Engine><PlanList>" + plans + "</PlanList></Engine>"; }

std::vector<std::int32_t> Types(const P& plan) {
    std::vector<std::int32_t> types;
    for (KQListIter<P::Step*> it = plan.mSteps.Begin(); !it.AtEnd(); ++it) types.push_back((*it)->GetType());
    return types;
}

std::vector<std::int32_t> VeskIds(const P& plan) {
    std::vector<std::int32_t> ids;
    for (KQListIter<P::Step*> it = plan.mSteps.Begin(); !it.AtEnd(); ++it) ids.push_back((*it)->mVeskId);
    return ids;
}

template <typename Kind>
const Kind& StepAt(const P& plan, std::int32_t index) {
    KQListIter<P::Step*> it = plan.mSteps.Begin();
    for (std::int32_t i = 0; i < index; ++i) ++it;
    EXPECT_EQ((*it)->GetType(), Kind::kType);
    return static_cast<const Kind&>(**it);
}

// Every kind once, in id order, with values other than the defaults; as the writer
// writes it (attributes in its order), so reading and writing give the same text.
const char* const kEveryKind =
    "<Plan VeskId=\"10\" ScriptId=\"3\" Name=\"Sweep\" Assigned=\"1\">"
    "<Animation File=\"wave\" VeskId=\"100\"/>"
    "<Alertness Change=\"1\" State=\"3\" VeskId=\"101\"/>"
    "<CombatROE State=\"2\" VeskId=\"102\"/>"
    "<Cover Pos0=\"1.00;2.00;3.00;\" Pos1=\"4.00;5.00;6.00;\" Lvl=\"2\" Time=\"7.50\" VeskId=\"103\"/>"
    "<MoveROE State=\"1\" VeskId=\"104\"/>"
    "<Path Action=\"2\" VeskId=\"105\">"
    "<Point Pos=\"1.00;0.00;2.00;\" Altitude=\"3.00\" Speed=\"4.50\" OffsetAngle=\"0.25\" OffsetTarget=\"tower\" "
    "MoveType=\"1\"/>"
    "<Point Pos=\"5.00;0.00;6.00;\" MoveType=\"0\"/>"
    "</Path>"
    "<Voice File=\"hold_here\" VeskId=\"106\"/>"
    "<AddZone Type=\"1\" Pos0=\"0.00;0.00;0.00;\" Pos1=\"3.00;4.00;0.00;\" Lvl=\"1\" VeskId=\"107\"/>"
    "<Ambush Pos0=\"1.00;1.00;1.00;\" Pos1=\"2.00;2.00;2.00;\" Lvl=\"3\" VeskId=\"108\"/>"
    "<ClearRoom Room=\"4\" VeskId=\"109\"/>"
    "<DestroyTarget Target=\"12\" VeskId=\"110\"/>"
    "<EnterVehicle Target=\"Mule\" TargetID=\"7\" Driver=\"1\" VeskId=\"111\"/>"
    "<ExitVehicle VeskId=\"112\"/>"
    "<EscortVehicle Target=\"Mule\" TargetID=\"7\" Range=\"12.50\" VeskId=\"113\"/>"
    "<Follow Target=\"Ostrel\" TargetID=\"5\" Range=\"3.00\" VeskId=\"114\"/>"
    "<Formation Change=\"1\" Type=\"2\" VeskId=\"115\"/>"
    "<Grenades FragUsage=\"0\" VeskId=\"116\"/>"
    "<Pace Change=\"1\" Type=\"1\" VeskId=\"117\"/>"
    "<Patrol VeskId=\"118\"/>"
    "<Restart VeskId=\"119\"/>"
    "<Speed Rate=\"0.50\" VeskId=\"120\"/>"
    "<Stance Type=\"3\" VeskId=\"121\"/>"
    "<ToggleAI Enabled=\"1\" VeskId=\"122\"/>"
    "<Wait Time=\"2.25\" VeskId=\"123\"/>"
    "<Orientation Pos=\"9.00;8.00;7.00;\" Lvl=\"1\" Facing=\"1.57\" VeskId=\"124\"/>"
    "<DefendZone VeskId=\"125\"/>"
    "<HelicopterLand VeskId=\"126\"/>"
    "<UnloadVehicle VeskId=\"127\"/>"
    "<HelicopterBladesOn Enabled=\"0\" VeskId=\"128\"/>"
    "<ManGun Locked=\"0\" VeskId=\"129\"/>"
    "</Plan>";

// The actor and the vehicle the targets above name.
const char* const kUnits =
    "<Units><Company VeskId=\"1\" Name=\"Blue\"><Platoon VeskId=\"2\" Name=\"P\"><Team VeskId=\"3\" Name=\"T\">"
    "<Actor VeskId=\"5\" Name=\"Ostrel\"/>"
    "</Team></Platoon><Vehicle VeskId=\"7\" Name=\"Mule\"/></Company></Units>";

// The written text without line breaks, tabs and the blanks around '='.
std::string Flat(const std::string& xml) {
    std::string flat;
    for (std::size_t i = 0; i < xml.size(); ++i) {
        if (xml[i] == '\n' || xml[i] == '\t') continue;
        if (xml.compare(i, 3, " = ") == 0) {
            flat += '=';
            i += 2;
            continue;
        }
        flat += xml[i];
    }
    return flat;
}

// The "PlanList" part of the written sections, flattened.
std::string PlanXML(const SetupFileData& setup) {
    const std::string xml = Flat(Written(setup));
    const std::size_t start = xml.find("<PlanList>");
    const std::size_t end = xml.find("</PlanList>");
    if (start == std::string::npos || end == std::string::npos) return {};
    return xml.substr(start, end - start);
}

}  // namespace

TEST(SetupFilePlan, EveryKindReadsWritesAndClones) {
    SetupFileData setup;
    ReadSections(setup, std::string("<Engine>") + kUnits + "<PlanList>" + kEveryKind + "</PlanList></Engine>");
    ASSERT_EQ(setup.GetNumPlans(), 1u);
    const P& plan = setup.GetPlan(0);
    EXPECT_EQ(plan.mVeskId, 10);
    EXPECT_EQ(plan.mScriptId, 3);
    EXPECT_TRUE(plan.mParent);
    std::vector<std::int32_t> expected;
    std::vector<std::int32_t> ids;
    for (std::int32_t type = 0; type < P::kNumStepTypes; ++type) {
        expected.push_back(type);
        ids.push_back(100 + type);
    }
    EXPECT_EQ(Types(plan), expected);
    EXPECT_EQ(VeskIds(plan), ids);

    // A few members of the richer kinds.
    const auto& cover = StepAt<P::CoverStep>(plan, P::kCover);
    EXPECT_FLOAT_EQ(cover.mPos1.y, 5.0f);
    EXPECT_EQ(cover.mLvl, 2);
    EXPECT_FLOAT_EQ(cover.mTime, 7.5f);
    const auto& path = StepAt<P::PathStep>(plan, P::kPath);
    EXPECT_EQ(path.mAction, 2);
    ASSERT_EQ(path.mPoints.GetCount(), 2);
    const P::PathPoint& first = *path.mPoints.Begin();
    EXPECT_FLOAT_EQ(first.mSpeed, 4.5f);
    EXPECT_EQ(first.mOffsetTarget, KQString("tower"));
    EXPECT_EQ(first.mMoveType, 1);
    const auto& zone = StepAt<P::AddZoneStep>(plan, P::kAddZone);
    EXPECT_FLOAT_EQ(zone.GetRadius(), 5.0f);
    const auto& enter = StepAt<P::EnterVehicleStep>(plan, P::kEnterVehicle);
    EXPECT_EQ(enter.mTargetID, 7);
    EXPECT_TRUE(enter.mDriver);
    EXPECT_FALSE(StepAt<P::HelicopterBladesOnStep>(plan, P::kHelicopterBladesOn).mEnabled);
    EXPECT_FALSE(StepAt<P::ManGunStep>(plan, P::kManGun).mLocked);

    // Written back in the same form.
    EXPECT_EQ(PlanXML(setup), std::string("<PlanList>") + kEveryKind);

    // A clone holds steps of its own with the same kinds and values.
    std::unique_ptr<SetupObjectEntry> clone(plan.Clone());
    {
        P* cloned = static_cast<P*>(clone.get());
        EXPECT_EQ(Types(*cloned), expected);
        EXPECT_NE(*cloned->mSteps.Begin(), *plan.mSteps.Begin());
        for (KQListIter<P::Step*> it = plan.mSteps.Begin(); !it.AtEnd(); ++it) {
            std::unique_ptr<P::Step> step((*it)->Clone());
            EXPECT_EQ(step->GetType(), (*it)->GetType());
            EXPECT_EQ(step->mVeskId, (*it)->mVeskId);
        }
    }
}

TEST(SetupFilePlan, CopiesOwnTheirStepsAndKeepTheirOrder) {
    SetupFileData setup;
    ReadSections(setup, Plans("<Plan VeskId=\"1\" Name=\"A\"><Wait Time=\"1\" VeskId=\"2\"/><Wait Time=\"2\" VeskId=\"3\"/>"
                              "<Path VeskId=\"4\"><Point Pos=\"1;2;3;\"/></Path></Plan>"));
    ASSERT_EQ(setup.GetNumPlans(), 1u);
    P copy;
    {
        P source(setup.GetPlan(0));
        copy = source;
        P second(source);
        EXPECT_EQ(VeskIds(second), (std::vector<std::int32_t>{2, 3, 4}));
    }  // the source and the second copy are gone: the copy's steps must stand alone
    EXPECT_EQ(VeskIds(copy), (std::vector<std::int32_t>{2, 3, 4}));
    EXPECT_FLOAT_EQ(StepAt<P::WaitStep>(copy, 1).mTime, 2.0f);
    const auto& path = StepAt<P::PathStep>(copy, 2);
    ASSERT_EQ(path.mPoints.GetCount(), 1);
    EXPECT_FLOAT_EQ((*path.mPoints.Begin()).mPos.z, 3.0f);

    copy = copy;  // self-assignment keeps the steps
    EXPECT_EQ(copy.GetNumSteps(), 3);
}

TEST(SetupFilePlan, DefaultsAndReadingRules) {
    struct Case {
        const char* step;      // one step element as the file holds it
        const char* written;   // the step element as it is written back
    };
    const Case cases[] = {
        // Missing attributes keep the kind's defaults, which are written where the writer always writes.
        {"<DestroyTarget/>", "<DestroyTarget Target=\"-1\" VeskId=\"0\"/>"},
        {"<Grenades/>", "<Grenades FragUsage=\"1\" VeskId=\"0\"/>"},
        {"<ManGun/>", "<ManGun Locked=\"1\" VeskId=\"0\"/>"},
        {"<HelicopterBladesOn/>", "<HelicopterBladesOn Enabled=\"1\" VeskId=\"0\"/>"},
        {"<ClearRoom/>", "<ClearRoom Room=\"0\" VeskId=\"0\"/>"},
        {"<Animation/>", "<Animation File=\"\" VeskId=\"0\"/>"},
        {"<Orientation/>", "<Orientation Pos=\"0.00;0.00;0.00;\" VeskId=\"0\"/>"},
        // Only "1" is true in the common flags; the blades take any non-zero number.
        {"<ToggleAI Enabled=\"true\"/>", "<ToggleAI VeskId=\"0\"/>"},
        {"<ManGun Locked=\"TRUE\"/>", "<ManGun Locked=\"0\" VeskId=\"0\"/>"},
        {"<EnterVehicle Driver=\"true\" TargetID=\"9\"/>", "<EnterVehicle Target=\"\" TargetID=\"9\" VeskId=\"0\"/>"},
        {"<HelicopterBladesOn Enabled=\"2\"/>", "<HelicopterBladesOn Enabled=\"1\" VeskId=\"0\"/>"},
        {"<HelicopterBladesOn Enabled=\"true\"/>", "<HelicopterBladesOn Enabled=\"0\" VeskId=\"0\"/>"},
        // Tiny floats are left out; others keep two decimals; no number reads as 0.
        {"<Wait Time=\"0.000001\"/>", "<Wait VeskId=\"0\"/>"},
        {"<Wait Time=\"-0.000002\"/>", "<Wait Time=\"-0.00\" VeskId=\"0\"/>"},
        {"<Speed Rate=\"1.23456\"/>", "<Speed Rate=\"1.23\" VeskId=\"0\"/>"},
        {"<Stance Type=\"x\" Change=\"2\"/>", "<Stance Change=\"2\" VeskId=\"0\"/>"},
        // Unknown attributes, and children of kinds other than Path, are ignored.
        {"<Patrol Range=\"4\" VeskId=\"8\"><Point/></Patrol>", "<Patrol VeskId=\"8\"/>"},
        // Every child of a Path is a point, whatever its name.
        {"<Path><Spot/><Point Altitude=\"-1\"/></Path>",
         "<Path VeskId=\"0\"><Point Pos=\"0.00;0.00;0.00;\" MoveType=\"0\"/>"
         "<Point Pos=\"0.00;0.00;0.00;\" Altitude=\"-1.00\" MoveType=\"0\"/></Path>"},
        // Names differing in case make nothing.
        {"<wait Time=\"1\"/><PATROL/>", ""},
    };
    // A setup read again takes the steps of the plans it let go of, made new: every kind,
    // with values other than the defaults, is let go of before each case.
    SetupFileData reused;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        SetupFileData setup;
        const std::string read = Plans(std::string("<Plan VeskId=\"1\" Name=\"N\">") + c.step + "</Plan>");
        ReadSections(setup, read);
        ASSERT_EQ(setup.GetNumPlans(), 1u);
        const std::string flat = PlanXML(setup);
        const std::string plan = std::string(c.written).empty()
                                     ? "<PlanList><Plan VeskId=\"1\" ScriptId=\"0\" Name=\"N\"/>"
                                     : std::string("<PlanList><Plan VeskId=\"1\" ScriptId=\"0\" Name=\"N\">") +
                                           c.written + "</Plan>";
        EXPECT_EQ(flat, plan);

        ReadSections(reused, std::string("<Engine>") + kUnits + "<PlanList>" + kEveryKind + "</PlanList></Engine>");
        reused.Clear();
        ReadSections(reused, read);
        EXPECT_EQ(PlanXML(reused), plan) << "from the kept steps";
    }
}

TEST(SetupFilePlan, PlanListReadingRules) {
    SetupFileData setup;
    ReadSections(setup, Plans("<plan VeskId=\"1\"/><Plan VeskId=\"2\" Assigned=\"true\"/>"
                              "<Other VeskId=\"3\"/><Plan VeskId=\"4\" Assigned=\"1\"/>"));
    ASSERT_EQ(setup.GetNumPlans(), 2u);
    EXPECT_EQ(setup.GetPlan(0).mVeskId, 2);
    EXPECT_FALSE(setup.GetPlan(0).mParent);
    EXPECT_EQ(setup.GetPlan(0).GetNumSteps(), 0);
    EXPECT_TRUE(setup.GetPlan(1).mParent);
}

TEST(SetupFilePlan, TargetsAreWrittenWithTheCurrentNames) {
    SetupFileData setup;
    ReadSections(setup, std::string("<Engine>") + kUnits +
                            "<PlanList><Plan VeskId=\"10\" Name=\"N\">"
                            "<EnterVehicle Target=\"Old\" TargetID=\"7\"/>"
                            "<Follow Target=\"Old\" TargetID=\"5\"/>"
                            "<Follow Target=\"Gone\" TargetID=\"99\"/>"
                            "<EscortVehicle Target=\"Mule\" TargetID=\"5\"/>"
                            "</Plan></PlanList></Engine>");
    const std::string xml = PlanXML(setup);
    EXPECT_NE(xml.find("<EnterVehicle Target=\"Mule\" TargetID=\"7\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Follow Target=\"Ostrel\" TargetID=\"5\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Follow Target=\"\" TargetID=\"99\""), std::string::npos) << xml;
    // An actor's id names no vehicle.
    EXPECT_NE(xml.find("<EscortVehicle Target=\"\" TargetID=\"5\""), std::string::npos) << xml;
}

namespace {

// A kind no file knows.
struct StrangeStep : P::Step {
    std::int32_t GetType() const override { return 77; }
    P::Step* Clone() const override { return new StrangeStep(*this); }
};

}  // namespace

TEST(SetupFilePlan, AWriterSkipsAnUnknownKind) {
    SetupFileData setup;
    ReadSections(setup, Plans("<Plan VeskId=\"1\" Name=\"N\"><Patrol VeskId=\"2\"/></Plan>"));
    setup.GetPlan(0).AddStep(new StrangeStep);
    auto* restart = new P::RestartStep;
    restart->mVeskId = 3;
    setup.GetPlan(0).AddStep(restart);
    tavrin::test::AssertRecorder asserts;
    const std::string flat = PlanXML(setup);
    EXPECT_EQ(flat, "<PlanList><Plan VeskId=\"1\" ScriptId=\"0\" Name=\"N\"><Patrol VeskId=\"2\"/>"
                    "<Restart VeskId=\"3\"/></Plan>");
    EXPECT_EQ(asserts.Count(), 1u);
}

TEST(SetupFilePlan, AnOverlongVectorPieceIsRefusedAsZero) {
    tavrin::test::AssertRecorder asserts;
    SetupFileData setup;
    const std::string longPiece(300, '7');
    ReadSections(setup, Plans("<Plan VeskId=\"1\"><Orientation Pos=\"" + longPiece + ";1;2;\" Facing=\"1\"/>"
                              "<Cover Pos0=\"1;2;\"/></Plan>"));
    const auto& orientation = StepAt<P::OrientationStep>(setup.GetPlan(0), 0);
    EXPECT_FLOAT_EQ(orientation.mPos.x, 0.0f);
    EXPECT_FLOAT_EQ(orientation.mPos.y, 0.0f);
    EXPECT_FLOAT_EQ(orientation.mFacing, 1.0f);
    // Two pieces: the missing one is zero.
    const auto& cover = StepAt<P::CoverStep>(setup.GetPlan(0), 1);
    EXPECT_FLOAT_EQ(cover.mPos0.x, 1.0f);
    EXPECT_FLOAT_EQ(cover.mPos0.z, 0.0f);
    EXPECT_EQ(asserts.Count(), 2u);
}
