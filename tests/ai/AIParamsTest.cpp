// The AI's tuning table and "aiparams.xml": the defaults, a file read over them (a later
// element winning, names matched exactly, text read as a leading number, values the AI cannot
// use or outside their ranges kept at their defaults), the refused files and their lines, the written form read back,
// the console's writeaiparams and readaiparams, and the sample data's file equal to the written
// defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "ai/AIParams.h"
#include "core/console/ConsoleTestSupport.h"
#include "core/files/KQModSystem.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace {

using tavrin::test::ChannelCapture;

// Gathers what the console prints. The callback only appends, so a test clears it before a further
// command whose answer it compares.
std::string Printed;

class AIParamsTest : public testing::Test {
protected:
    void SetUp() override {
        params_ = AIParams::Create();
        MountDisc();
        console_ = &tavrin::test::ReadyConsole();
        console_->SetOutputCallback([](const char* text) { Printed += text; });
        Printed.clear();
    }
    // The callback is taken off the console and the file deleted so that neither reaches the next
    // test. Removing a file that is not there merely fails, and the result is ignored.
    void TearDown() override {
        console_->SetOutputCallback(nullptr);
        AIParams::Destroy();
        std::remove((tavrin::test::HostDir('d') + "/aiparams.xml").c_str());
    }
    // Called after a test changes the disc's files, so that FindFile works on a fresh mount. The
    // reset frees the old system first; assigning make_unique alone would have both alive for a
    // moment.
    void MountDisc() {
        mods_.reset();
        mods_ = std::make_unique<KQModSystem>();
        mods_->AddDiscMod();
    }
    // Puts the text in d:\aiparams.xml and reads it; the log holds the read's lines only.
    bool ReadText(const std::string& text) {
        EXPECT_TRUE(tavrin::test::WriteHostFile('d', "aiparams.xml", text));
        MountDisc();
        // Cleared after the mount, so that lines the mount may log stay out of the comparison.
        log_.Clear();
        KQString path;
        EXPECT_TRUE(mods_->FindFile(KQString("aiparams.xml"), &path));
        return params_->Read(path.CStr());
    }
    // An exact comparison: a value rounded to six decimals may no longer count as the default.
    bool AllDefaults() const {
        for (std::uint32_t i = 0; i < AIParams::kNumParams; ++i)
            if (params_->Get(i) != AIParams::GetDefault(i)) return false;
        return true;
    }
    static std::string Written(const AIParams& params) {
        std::ostringstream out;
        params.Write(out);
        return out.str();
    }

    AIParams* params_ = nullptr;
    std::unique_ptr<KQModSystem> mods_;
    KQConsole* console_ = nullptr;
    ChannelCapture log_{0};
};

TEST_F(AIParamsTest, TheTableHoldsItsNamesAndDefaultsByIndex) {
    EXPECT_TRUE(AllDefaults());
    // Fixed numbers pin the table's order: a parameter inserted before these shifts them and fails
    // here.
    EXPECT_EQ(AIParams::aipFragBlastSafeRange, 9u);
    EXPECT_EQ(AIParams::aipPointBlankRange, 110u);
    EXPECT_EQ(params_->GetParam(AIParams::aipPointBlankRange), 5.0f);
    // This is pi / 3, or 60 degrees in radians.
    EXPECT_EQ(params_->Get(AIParams::aipHalfAngleToCover), 1.0471976f);
    EXPECT_STREQ(AIParams::GetName(AIParams::aipHalfAngleToCover), "HalfAngleToCover");
    EXPECT_STREQ(AIParams::GetName(199), "PlatoonSeekUpdateInterval");
    // 199 is the last index with a name; one past it gives null, and a value of 0, without
    // touching the table.
    EXPECT_EQ(AIParams::GetName(200), nullptr);
    EXPECT_EQ(params_->Get(200), 0.0f);
}

TEST_F(AIParamsTest, AFileIsReadOverTheDefaults) {
    // Prepares the check in the loop: 12.5 must be back at the default 10 after the next read,
    // which shows that a read starts from the defaults and not from the values in force.
    ASSERT_TRUE(ReadText("<AIParams>\n\t<FragBlastSafeRange>12.5</FragBlastSafeRange>\n</AIParams>\n"));
    EXPECT_EQ(params_->Get(AIParams::aipFragBlastSafeRange), 12.5f);
    struct Case {
        const char* what;
        const char* body;
        float pointBlank;
    };
    // An expected 5 is PointBlankRange's default, meaning that the element was passed over. Text
    // without a number is different: it reads as 0, which lies in the range and is stored.
    const Case cases[] = {
        {"one value, the rest back at their defaults", "<PointBlankRange>7</PointBlankRange>", 7.0f},
        {"the later of two wins", "<PointBlankRange>7</PointBlankRange><PointBlankRange>8.25</PointBlankRange>", 8.25f},
        {"another letter case is another name", "<pointblankrange>7</pointblankrange>", 5.0f},
        {"letters only read as 0", "<PointBlankRange>far</PointBlankRange>", 0.0f},
        {"a leading number", "<PointBlankRange>6.5 metres</PointBlankRange>", 6.5f},
        {"unknown names and deeper elements pass", "<Nothing>1</Nothing><Group><PointBlankRange>9</PointBlankRange></Group>", 5.0f},
    };
    for (const Case& c : cases) {
        log_.Clear();
        ASSERT_TRUE(ReadText(std::string("<AIParams>") + c.body + "</AIParams>")) << c.what;
        EXPECT_EQ(params_->Get(AIParams::aipPointBlankRange), c.pointBlank) << c.what;
        EXPECT_EQ(params_->Get(AIParams::aipFragBlastSafeRange), 10.0f) << c.what << ": the earlier read is gone";
        // None of these logs a line, not even the unknown names or the text after a number.
        EXPECT_EQ(log_.Text(), "") << c.what;
    }
}

TEST_F(AIParamsTest, ValuesTheAICannotUseKeepTheirDefaultsWithALine) {
    struct Case {
        const char* text;
        std::uint32_t index;
    };
    // Values fail for different reasons: 1e39 is past the largest float, about 3.4e38, while 1e-45
    // is above zero but vanishingly small. 0.0001 is positive too, yet below what its parameter
    // accepts.
    const Case cases[] = {
        {"<PointBlankRange>nan</PointBlankRange>", AIParams::aipPointBlankRange},
        {"<PointBlankRange>inf</PointBlankRange>", AIParams::aipPointBlankRange},
        {"<PointBlankRange>1e39</PointBlankRange>", AIParams::aipPointBlankRange},
        {"<SuppressionBleedOffTime>0</SuppressionBleedOffTime>", AIParams::aipSuppressionBleedOffTime},
        {"<ThreatImportanceMaxRange>-3</ThreatImportanceMaxRange>", AIParams::aipThreatImportanceMaxRange},
        {"<ThreatImportanceMaxRange>0.0001</ThreatImportanceMaxRange>", AIParams::aipThreatImportanceMaxRange},
        // Out of the range of what the value measures, and numbers no designer writes.
        {"<PointBlankRange>-2</PointBlankRange>", AIParams::aipPointBlankRange},
        {"<GoodGuyEngageRange>65536</GoodGuyEngageRange>", AIParams::aipGoodGuyEngageRange},
        {"<CombatReactionMin>-1e30</CombatReactionMin>", AIParams::aipCombatReactionMin},
        {"<ThreatTimeOut>1e11</ThreatTimeOut>", AIParams::aipThreatTimeOut},
        {"<AlertReactionMax>1e-45</AlertReactionMax>", AIParams::aipAlertReactionMax},
        {"<AiShootsHeadChance>1.5</AiShootsHeadChance>", AIParams::aipAiShootsHeadChance},
        {"<HalfAngleToCover>7</HalfAngleToCover>", AIParams::aipHalfAngleToCover},
        {"<AccuracyBurst>-0.5</AccuracyBurst>", AIParams::aipAccuracyBurst},
        {"<PathingCostRedZone>1e7</PathingCostRedZone>", AIParams::aipPathingCostRedZone},
        {"<SuppressionHit>11</SuppressionHit>", AIParams::aipSuppressionHit},
    };
    for (const Case& c : cases) {
        log_.Clear();
        // The read still succeeds: an unusable value costs that value, not the file.
        ASSERT_TRUE(ReadText(std::string("<AIParams>") + c.text + "</AIParams>"));
        EXPECT_EQ(params_->Get(c.index), AIParams::GetDefault(c.index)) << c.text;
        const std::string line = log_.Text();
        EXPECT_NE(line.find(std::string("aiparams.xml: ") + AIParams::GetName(c.index) + " "), std::string::npos)
            << line;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << c.text;
    }
    // A range's ends, and the values that may be 0 or less, are taken.
    ASSERT_TRUE(ReadText("<AIParams><PointBlankRange>0</PointBlankRange><GoodGuyEngageRange>2048</GoodGuyEngageRange>"
                         "<SuppressionAllClear>-2</SuppressionAllClear><CheckSixChance>-1</CheckSixChance>"
                         "<ThreatImportanceIncapacitated>-500</ThreatImportanceIncapacitated></AIParams>"));
    // The ranges differ by parameter: -2 is taken for SuppressionAllClear here but was refused for
    // PointBlankRange above.
    EXPECT_EQ(log_.Text(), "");
    EXPECT_EQ(params_->Get(AIParams::aipPointBlankRange), 0.0f);
    EXPECT_EQ(params_->Get(AIParams::aipGoodGuyEngageRange), 2048.0f);
    EXPECT_EQ(params_->Get(AIParams::aipSuppressionAllClear), -2.0f);
    EXPECT_EQ(params_->Get(AIParams::aipCheckSixChance), -1.0f);
    EXPECT_EQ(params_->Get(AIParams::aipThreatImportanceIncapacitated), -500.0f);
    // Every default lies in its own range.
    for (std::uint32_t i = 0; i < AIParams::kNumParams; ++i) {
        float low = 0.0f;
        float high = 0.0f;
        ASSERT_TRUE(AIParams::GetRange(i, low, high));
        // A default outside its range would be refused with a line when the written defaults are
        // read back.
        EXPECT_TRUE(AIParams::GetDefault(i) >= low && AIParams::GetDefault(i) <= high) << AIParams::GetName(i);
    }
}

TEST_F(AIParamsTest, ARefusedFileLeavesTheDefaultsWithItsLine) {
    // A good read first moves the value to 7, so AllDefaults below shows that a refused file
    // resets the table and does not just leave it alone.
    ASSERT_TRUE(ReadText("<AIParams><PointBlankRange>7</PointBlankRange></AIParams>"));
    log_.Clear();
    EXPECT_FALSE(ReadText("<Params><PointBlankRange>8</PointBlankRange></Params>"));
    EXPECT_EQ(log_.Text(), "AIParams: Invalid XML root node\n");
    EXPECT_TRUE(AllDefaults());
    log_.Clear();
    EXPECT_FALSE(ReadText("<AIParams><PointBlankRange>8</Point"));
    // rfind at position 0 tests how the line starts; what follows that prefix is left open.
    EXPECT_EQ(log_.Text().rfind("AIParams: XML Parse Error", 0), 0u) << log_.Text();
    EXPECT_TRUE(AllDefaults());
    log_.Clear();
    EXPECT_FALSE(params_->Read("d:\\nowhere\\aiparams.xml"));
    EXPECT_NE(log_.Text().find("AIParams: Could not open file d:\\nowhere\\aiparams.xml"), std::string::npos);
}

TEST_F(AIParamsTest, TheConsoleWritesTheValuesAndReadsThemBackToSixDecimals) {
    // 7.5 survives six decimals exactly, while the angle 1.0471976 is written as 1.047198 and
    // comes back changed; the checks after the read rest on that difference.
    params_->SetParam(AIParams::aipPointBlankRange, 7.5f);
    ASSERT_TRUE(console_->Execute(false, "%s", "writeaiparams"));
    EXPECT_EQ(Printed, "Wrote aiparams.xml");
    EXPECT_NE(log_.Text().find("*** Wrote aiparams.xml ***"), std::string::npos);
    // d:\ is written in the run directory; the reader finds the file where the mods are.
    const std::string written = tavrin::test::HostDir('r') + "/aiparams.xml";
    const std::string file = tavrin::test::ReadHostFile(written);
    EXPECT_NE(file.find("\t<PointBlankRange>7.500000</PointBlankRange>\n"), std::string::npos) << file;
    EXPECT_EQ(file, Written(*params_));
    // The command writes in one directory and the reader looks in another, so the file is copied
    // across. The original is then removed, which leaves the run directory free of it for later
    // tests.
    ASSERT_TRUE(tavrin::test::CopyHostFile('d', written, "aiparams.xml"));
    std::remove(written.c_str());

    MountDisc();
    Printed.clear();
    ASSERT_TRUE(console_->Execute(false, "%s", "readaiparams"));
    EXPECT_EQ(Printed, "Reloaded aiparams.xml");
    EXPECT_NE(log_.Text().find("*** Read aiparams.xml ***"), std::string::npos);
    EXPECT_EQ(params_->Get(AIParams::aipPointBlankRange), 7.5f);
    EXPECT_EQ(params_->Get(AIParams::aipHalfAngleToCover), 1.047198f) << "angles come back to six decimals";

    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "aiparams.xml", "<Other/>"));
    MountDisc();
    Printed.clear();
    // Execute answers true even though the reload fails: the command itself ran, and the outcome
    // shows in the printed text.
    ASSERT_TRUE(console_->Execute(false, "%s", "readaiparams"));
    EXPECT_EQ(Printed, "Failed to reload aiparams.xml");
    EXPECT_TRUE(AllDefaults());

    std::remove((tavrin::test::HostDir('d') + "/aiparams.xml").c_str());
    MountDisc();
    // 3 is not the default, so the last check shows that a missing file resets the table as well.
    params_->SetParam(AIParams::aipPointBlankRange, 3.0f);
    Printed.clear();
    ASSERT_TRUE(console_->Execute(false, "%s", "readaiparams"));
    EXPECT_EQ(Printed, "Failed to reload aiparams.xml, file not found");
    EXPECT_TRUE(AllDefaults());
}

TEST_F(AIParamsTest, AWriteThatCannotMakeItsFileSaysSo) {
    // A directory where the file would go.
    const std::string blocked = tavrin::test::HostDir('r') + "/aiparams.xml";
    // A file cannot be opened for writing where a directory has its name. The directory is removed
    // at the end, or later writes would fail the same way.
    std::filesystem::create_directories(blocked);
    Printed.clear();
    ASSERT_TRUE(console_->Execute(false, "%s", "writeaiparams"));
    EXPECT_EQ(Printed, "Failed to write aiparams.xml");
    EXPECT_EQ(log_.Text().find("*** Wrote aiparams.xml ***"), std::string::npos);
    std::filesystem::remove(blocked);
}

TEST_F(AIParamsTest, TheSampleDataHoldsTheDefaultsAsTheyAreWritten) {
    const std::string source = tavrin::test::SourceDir();
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    // Compared as whole text, so a changed default, name or order in the table needs
    // data/aiparams.xml written again.
    EXPECT_EQ(tavrin::test::ReadHostFile(source + "/data/aiparams.xml"), Written(*params_));
}

}  // namespace
