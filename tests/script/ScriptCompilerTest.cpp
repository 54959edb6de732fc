// tools/scriptc: our source form compiled into the stored text and the dependency list, and turned
// back into the same source; the sample mission's compiled script is its source's.
#include <fstream>
#include <sstream>

#include "ScriptCompiler.h"
#include "data/script/ScriptData.h"
#include "script/ScriptFixture.h"
#include "support/TestEnvironment.h"

namespace script_test {
namespace {

std::string ReadSource(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Without comments and blank lines, the dependencies in kind order: what decompiling gives back.
std::string Normalised(const std::string& source) {
    ScriptData data;
    std::string error;
    std::string back;
    if (!scriptc::Compile(source, data, error) || !scriptc::Decompile(data, back, error)) return "error: " + error;
    return back;
}

TEST_F(ScriptTest, TheSampleMissionsScriptRoundTripsThroughTheCompiler) {
    const std::string dir = tavrin::test::SourceDir();
    if (dir.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string source = ReadSource(dir + "/tools/scriptc/m01_kessa_pumphouse.txt");
    ScriptData data;
    std::string error;
    ASSERT_TRUE(scriptc::Compile(source, data, error)) << error;
    std::string back;
    ASSERT_TRUE(scriptc::Decompile(data, back, error)) << error;
    ScriptData again;
    ASSERT_TRUE(scriptc::Compile(back, again, error)) << error;
    EXPECT_STREQ(again.GetScriptCompiled().CStr(), data.GetScriptCompiled().CStr());
    EXPECT_EQ(Normalised(back), back);
    EXPECT_EQ(data.GetNumTeamDependencies(), 2u);
    EXPECT_EQ(data.GetZoneDependencyId(1), 10u);
    // The mission file holds what its source compiles to.
    const std::string mission = ReadSource(dir + "/data/m01_kessa_pumphouse.mis");
    EXPECT_NE(mission.find("<ScriptCompiled>" + std::string(data.GetScriptCompiled().CStr()) + "</ScriptCompiled>"),
              std::string::npos);
    // And the manager loads it: PreAction and Startup, the two ends, the decorations' loop, the
    // counter and the flag, the range target's three (raised at the start, down, raised again),
    // the queries' three lines, the reserve's two orders (the assault, then the patrol) and the
    // night's seven: the hiding at the start, the reserve's, the reveal and its four shooters.
    ASSERT_TRUE(scripts_->LoadCompiledScript(data.GetScriptCompiled().CStr()));
    ASSERT_EQ(BlockCount(), 22);
    EXPECT_EQ(scripts_->GetBlocks().First()->mValue->triggerType, kPreAction);
}

TEST(ScriptCompiler, EveryKindOfOperandAndParameterComesBack) {
    const std::string source =
        "depend Zone 9 insertion zone\n"
        "string 3 LThe pumps\n"
        "\n"
        "block 4 TimeElapsed 2.5\n"
        "int -7\nfloat 0.25\nbool true\nstring 3\nquery 12\nquery GetCounter\nquery 2\nresponse 270\nresponse MissionComplete\n"
        "response 48\nnop\n\n"
        "block -1 80 5\n"
        "int 1\n";
    EXPECT_EQ(Normalised(source),
              "depend Zone 9 insertion zone\nstring 3 LThe pumps\n\nblock 4 TimeElapsed 2.5\nint -7\nfloat 0.25\n"
              "bool true\nstring 3\nquery CompareIntegers\nquery GetCounter\nquery 2\nresponse ObjectiveClearTarget\nresponse MissionComplete\nresponse 48\nnop\n\n"
              "block -1 IncapacitatedPlatoon 5\nint 1\n");
}

TEST(ScriptCompiler, MistakesAreNamedWithTheirLine) {
    struct Case {
        const char* source;
        const char* error;
    };
    const Case cases[] = {
        {"int 1\n", "line 1: an operation outside a block: int"},
        {"block 1 Nowhere\n", "line 1: no trigger Nowhere"},
        {"block 1 17\n", "line 1: no trigger 17"},
        {"block 1 TimerExpired\n", "line 1: trigger TimerExpired takes 1 parameters"},
        {"block 1 Startup\nquery 130\n", "line 2: no query or response 130"},
        {"block 1 Startup\nbool maybe\n", "line 2: bool is true or false"},
        {"depend Thing 1 x\n", "line 1: no dependency kind Thing"},
    };
    for (const Case& c : cases) {
        ScriptData data;
        data.SetScriptCompiled("AAAA");
        std::string error;
        EXPECT_FALSE(scriptc::Compile(c.source, data, error)) << c.source;
        EXPECT_EQ(error, c.error);
        EXPECT_STREQ(data.GetScriptCompiled().CStr(), "AAAA") << "unchanged";
    }
}

}  // namespace
}  // namespace script_test
