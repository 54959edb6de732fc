/*
 * Feeds the one TavPerfCounters object hand-made clock values and checks the totals it keeps and
 * the report it hands, line by line, to a sink. The counters outlive each test, so the fixture
 * moves a shared clock far ahead, lets an old period close and throws its report away before a
 * test begins; a test that changes a total takes the change back. The last two tests leave the
 * counters alone and send command lines to the console, to check how vector and colour variables
 * are set and printed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/console/ConsoleTestSupport.h"
#include "frame/perf/IKQPerfLabelReport.h"
#include "frame/perf/TavPerfCounters.h"
#include "platform/kernel/KernelTime.h"

namespace {

// The list is a static inside a function because the sink is a plain function pointer and can
// carry no pointer to the fixture.
std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}
// Makes a std::string of the line, so the tests can read it after the sink has returned, whatever
// the caller does with its buffer.
void Collect(const char* line) { Lines().push_back(line); }

// The counters are one per program: each test starts its own report period.
class PerfCounters : public testing::Test {
protected:
    // The order matters: the sink is set before the closing update, and that update can send a
    // report of its own, so the lines are cleared after it. From there the period starts at now,
    // and a test can reckon its times from that value.
    void SetUp() override {
        counters = TavPerfCounters::Get();
        counters->SetReportSink(&Collect);
        // Clock ticks in a second. The tests write their times as multiples of it and so hold at
        // whatever frequency the platform has.
        second = plat::PerformanceFrequency();
        // Close whatever period earlier tests left open.
        now += 1000 * second;
        counters->UpdateAt(now);
        Lines().clear();
        gSendProfileData = true;
    }
    // The label and memory reports that a test sets are locals of its body and are already
    // destroyed here. Their pointers must be cleared before the next test's SetUp calls UpdateAt.
    void TearDown() override {
        counters->SetReportSink(nullptr);
        gSendProfileData = true;
        IKQPerfLabelReport::Set(nullptr);
        IKQNamedMemory::Set(nullptr);
    }

    // The line that begins with prefix in the last report, or "".
    static std::string LineStarting(const char* prefix) {
        // rfind with position 0 can match at the start of the line and nowhere else, so a prefix
        // found further along does not count.
        for (const std::string& line : Lines())
            if (line.rfind(prefix, 0) == 0) return line;
        return "";
    }

    TavPerfCounters* counters = nullptr;
    std::uint64_t second = 0;
    // Static, so it keeps its value from test to test: the counters remember the last time they
    // were given, and a clock starting again at 0 would run backwards for them.
    static inline std::uint64_t now = 0;
};

// An entry's number is its group's number plus a kind from 1 to 9. Kinds 1, 2, 3 and 7 also change
// the group's total; the other five change their own entry alone.
TEST_F(PerfCounters, TheInterfaceEffectCharacterAndLevelEntriesAlsoChangeTheirGroup) {
    for (std::int32_t group : {kPerfCounter_SurfaceGroup, kPerfCounter_VertexBufferGroup}) {
        for (std::int32_t kind = 1; kind <= 9; ++kind) {
            // The group may already hold an amount from elsewhere in the program, so the test
            // compares differences and not totals.
            const std::int32_t before = counters->GetCounter(group);
            counters->Add(group + kind, 1000);
            const bool changesGroup = kind == 1 || kind == 2 || kind == 3 || kind == 7;
            EXPECT_EQ(counters->GetCounter(group) - before, changesGroup ? 1000 : 0)
                << TavPerfCounters::GetCounterName(group + kind);
            // Subtract must take the amount out of the group as well as the entry, or the total
            // would stay 1000 too high after each of the four kinds.
            counters->Subtract(group + kind, 1000);
            EXPECT_EQ(counters->GetCounter(group), before);
        }
    }
    EXPECT_STREQ(TavPerfCounters::GetCounterName(32), "..VehicleSurfaceMemoryType");
    EXPECT_STREQ(TavPerfCounters::GetCounterName(35), "..LevelSurfaceMemoryType");
}

// The category is the group's number plus an offset chosen by the resource type: type 1 in group
// 48 gives 48 + 3 = 51, and type 0 in group 28 gives 28 + 7 = 35. Type 12 has no such offset and
// gives 26.
TEST_F(PerfCounters, ResourceCountersChooseTheAllocationCategory) {
    struct Case {
        std::int32_t type, group, category;
    };
    const Case cases[] = {{1, 48, 51}, {0, 28, 35}, {4, 38, 47}, {5, 58, 66}, {6, 68, 70},
                          {7, 28, 29}, {8, 48, 54}, {2, 28, 32}, {3, 28, 33}, {12, 48, 26}};
    for (const Case& c : cases) {
        // Start from a category that no row expects, so a call that changed nothing would show as
        // a failure.
        counters->SetAllocationCategory(kPerfCounter_PixelShader);
        counters->SetResourceCounter(c.type, c.group);
        EXPECT_EQ(counters->GetAllocationCategory(), c.category) << c.type << "," << c.group;
    }
    EXPECT_STREQ(TavPerfCounters::GetCounterName(51), "..CharacterVertexBufferMemoryType");
    counters->SetAllocationCategory(kPerfCounter_PixelShader);
    // 27 lies just below group 28 and is no group number itself; the call must leave the category
    // as it was.
    counters->SetResourceCounter(1, 27);
    EXPECT_EQ(counters->GetAllocationCategory(), kPerfCounter_PixelShader) << "not a group: nothing changes";
    // The category is state of the shared counters, so put it back for whatever runs next.
    counters->SetAllocationCategory(kPerfCounter_Generic);
}

TEST_F(PerfCounters, ReportsOncePerSecondOfFramesAndTheShortFormWithoutProfileData) {
    // With this flag off the report shrinks to the five lines checked below, without the timing
    // and memory lists.
    gSendProfileData = false;
    counters->UpdateAt(now + second / 2);
    counters->UpdateAt(now + second);
    EXPECT_TRUE(Lines().empty()) << "a second that is not over yet does not report";
    // The period must be longer than a second: at exactly now + second nothing is reported, one
    // tick later it is. That makes three frames, so the mean is about 1/3 = 0.33 seconds. The
    // longest frame took 0.5 seconds and the shortest a single tick, which prints as 0.0000.
    counters->UpdateAt(now + second + 1);
    ASSERT_EQ(Lines().size(), 5u);
    EXPECT_EQ(Lines()[0], "STATISTICSSTART_");
    EXPECT_EQ(Lines()[1].rfind("FRAMESPEED_ 0.33", 0), 0u) << Lines()[1] << ": three frames in a second";
    EXPECT_EQ(Lines()[2], "MINMAXFRAMESPEED_ 0.0000 0.5000");
    EXPECT_EQ(Lines()[3].rfind("CURRENTMEMORY_ ", 0), 0u);
    EXPECT_EQ(Lines()[4], "STATISTICSEND_");
    // Bring the shared clock up to the last time given, so that the times below count from the
    // period that has just begun.
    now += second + 1;

    Lines().clear();
    counters->UpdateAt(now + 5 * second);
    EXPECT_EQ(Lines().size(), 5u) << "after a second without frames the first frame reports";
    now += 5 * second;
}

// Two frames make up the reported period. Times from the labels are divided by that number, while
// draw counts are those of the last frame and are not summed.
TEST_F(PerfCounters, TheDetailedLinesListCountsCountersAndTheTimingTree) {
    struct Labels : IKQPerfLabelReport {
        // A name's part before the underscore is its parent. InputMgr_Poll hangs under InputMgr,
        // which itself hangs under GameMgr, so Poll is printed two levels deep, with three dots a
        // level.
        const char* names[5] = {"GameMgr", "GameMgr_InputMgr", "GameMgr_SimMgr", "InputMgr_Poll", "Other"};
        float ms[5] = {10.0f, 4.0f, 6.0f, 2.0f, 1.0f};
        int recorded = 0;
        int timing = -1;
        void RecordAndRestart() override { ++recorded; }
        void SetTiming(bool on) override { timing = on ? 1 : 0; }
        std::uint32_t GetLabelCount() const override { return 5; }
        const char* GetLabelName(std::uint32_t i) const override { return names[i]; }
        float GetRecordedMs(std::uint32_t i) const override { return ms[i]; }
    } labels;
    struct Named : IKQNamedMemory {
        std::uint32_t GetEntryCount() const override { return 3; }
        const char* GetEntryName(std::uint32_t i) const override {
            // The number after MAPMEM_ is the depth, and the rest, further underscores included,
            // is the name. An entry without that prefix is not listed.
            static const char* const names[] = {"MAPMEM_0_Terrain", "TEXTURES", "MAPMEM_1_Terrain_Grid"};
            return names[i];
        }
        // 1048576 bytes print as 01.000 MB and 524288 as 00.500. Two dots come before the number
        // at depth 0 and four at depth 1.
        std::uint32_t GetEntryBytes(std::uint32_t i) const override { return i == 0 ? 1048576u : 524288u; }
    } named;
    IKQPerfLabelReport::Set(&labels);
    IKQNamedMemory::Set(&named);

    counters->SetLoadedHumanCount(3);
    counters->SetActiveHumanCount(2);
    counters->SetDeadHumanCount(1);
    counters->Add(kPerfCounter_AllocationCount, 4);
    counters->Add(kPerfCounter_PixelShader, 3 * 1048576);

    counters->AddFrameDrawCount(kDraw_Triangles, 11);
    // Exactly one second is not over yet, so this frame reports nothing and its 11 triangles must
    // not appear in the report of the next.
    counters->UpdateAt(now + second);
    counters->AddFrameDrawCount(kDraw_Triangles, 77);
    counters->AddCategoryDrawCount(kResource_Tree, 5, kDraw_Vertices);
    counters->UpdateAt(now + 2 * second + 1);  // two frames in this period
    now += 2 * second + 1;
    // Taken back before the ASSERT below, which leaves the test when it fails and would hand these
    // amounts on to later tests.
    counters->Subtract(kPerfCounter_AllocationCount, 4);
    counters->Subtract(kPerfCounter_PixelShader, 3 * 1048576);

    ASSERT_EQ(Lines().size(), 9u);
    EXPECT_EQ(labels.recorded, 1);
    EXPECT_EQ(labels.timing, 1) << "the report has a reader: the scopes time";
    // Timing is switched by UpdateAt, not by SetReportSink, so one more update is needed to see it
    // go off. With no sink that update adds no lines, and the report already collected can still
    // be searched.
    counters->SetReportSink(nullptr);
    counters->UpdateAt(now + 1);
    EXPECT_EQ(labels.timing, 0) << "neither a sink nor the remote console: no clock reads";
    counters->SetReportSink(&Collect);
    const std::string timing = LineStarting("TIMINGSECONDARY_");
    // The live count is worked out, not set: 2 active less 1 dead is 1.
    EXPECT_EQ(timing.rfind("TIMINGSECONDARY_ 0 LoadedHumanCount 3 0 ActiveHumanCount 2 0 LiveActiveHumanCount 1 "
                           "0 DeadHumanCount 1 ",
                           0),
              0u)
        << timing;
    EXPECT_NE(timing.find(" 0 TotalTrianglesDrawn 77 "), std::string::npos) << "the draw counts of the reporting frame";
    EXPECT_NE(timing.find(" 0 ...treeTrianglesDrawn 0 0 ...TreeVerticesDrawn 5 "), std::string::npos);

    const std::string memory = LineStarting("MEMORYSECONDARY_");
    EXPECT_NE(memory.find(" TotalNumberOfXMemAllocs 4"), std::string::npos) << memory;
    EXPECT_NE(memory.find(" PixelShaderMemoryType(MB) 3.000"), std::string::npos) << memory;
    EXPECT_EQ(memory.find("ShadowMapMemoryType"), std::string::npos) << "counters at 0 are left out";

    const std::string primary = LineStarting("MEMORYPRIMARY_");
    EXPECT_NE(primary.find(",Terrain(MB),..01.000,-"), std::string::npos) << primary;
    EXPECT_NE(primary.find(",Terrain_Grid(MB),....00.500,-"), std::string::npos) << primary;
    EXPECT_EQ(primary.find("TEXTURES"), std::string::npos);
    EXPECT_NE(primary.find(" Fixed_Data_Memory(MB) "), std::string::npos);

    // Each time is halved for the two frames: GameMgr 10 / 2 = 5.000 and Poll 2 / 2 = 1.000. A
    // value below 1 has four decimals, as in 0.5000.
    EXPECT_EQ(LineStarting("TIMINGPRIMARY_"),
              "TIMINGPRIMARY_ GameMgr 5.000 ...InputMgr 2.000 ......Poll 1.000 ...SimMgr 3.000 Other 0.5000");
}

// A vector and a colour as the console's variables.
float gTestVector[3] = {0.0f, 0.0f, 0.0f};
float gTestColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
// The type name picks the handler that reads and prints the floats, so it must agree with the
// array's length: three for KQVector3, four for KQColor.
KQConsoleVariable gTestVectorVariable("testVector", gTestVector, "KQVector3", 0);
KQConsoleVariable gTestColorVariable("testColor", gTestColor, "KQColor", 0);

class VectorVariables : public tavrin::test::ConsoleTest {};

TEST_F(VectorVariables, SetWhenEnoughValuesAreGivenAndPrintEveryTime) {
    EXPECT_EQ(Run("testVector = 1 2 3"), " testVector = <1.000, 2.000, 3.000>\n");
    // Zeroed so that the next command has to store the values itself; otherwise it would pass on
    // what the first one left.
    gTestVector[0] = gTestVector[1] = gTestVector[2] = 0.0f;
    EXPECT_EQ(Run("testVector =1 2 3"), " testVector = <1.000, 2.000, 3.000>\n");
    EXPECT_EQ(Run("testVector 4 5"), " testVector = <1.000, 2.000, 3.000>\n") << "two numbers store nothing";
    EXPECT_EQ(Run("testVector"), " testVector = <1.000, 2.000, 3.000>\n");
    EXPECT_EQ(Run("testColor 0.5 0.25 1 0"), " testColor = <0.500, 0.250, 1.000, 0.000>\n");
    // Lists the registered type names that begin with KQ, in alphabetical order. Another type with
    // that beginning, registered anywhere in this program, changes the expected text.
    EXPECT_EQ(Run("Listtypes KQ"), "  KQColor\n  KQConsoleString\n  KQVector2\n  KQVector3\n  KQVector4\n");
}

// Registered here, before the perf counters' unit registers the "KQVector4" handler: the
// handler is found when the variable is first named.
float gTestVector4[4] = {0.0f, 0.0f, 640.0f, 480.0f};
KQConsoleVariable gTestVector4Variable("testVector4", gTestVector4, "KQVector4", 0);

TEST_F(VectorVariables, EachFormLeavesItsValue) {
    // Reads the array's initial values, so no earlier test may set testVector4.
    EXPECT_EQ(Run("testVector4"), " testVector4 = <0.000, 0.000, 640.000, 480.000>\n");
    // The rows run in order on one variable, and a row that stores nothing expects the value left
    // by the row before. In the last row the name is matched without regard to case but printed as
    // registered, and the fifth number is ignored.
    const struct {
        const char* line;
        const char* printed;
    } cases[] = {
        {"testVector4 = 1 2 3 4", " testVector4 = <1.000, 2.000, 3.000, 4.000>\n"},
        {"testVector4 =4 3 2 1", " testVector4 = <4.000, 3.000, 2.000, 1.000>\n"},
        {"testVector4 = 9 9 9", " testVector4 = <4.000, 3.000, 2.000, 1.000>\n"},  // too few: unchanged
        {"testVector4 =", " testVector4 = <4.000, 3.000, 2.000, 1.000>\n"},
        {"testVector4 x 1 2 y", " testVector4 = <0.000, 1.000, 2.000, 0.000>\n"},  // no number is 0
        {"TESTVECTOR4 5 6 7 8 9", " testVector4 = <5.000, 6.000, 7.000, 8.000>\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Run(c.line), c.printed) << c.line;
}

}  // namespace
