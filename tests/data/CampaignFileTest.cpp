// "campaign.xml": the missions in play order, their XML and binary forms, and the
// campaign shipped in data/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "data/campaign/CampaignFile.h"
#include "support/AssertRecorder.h"
#include "support/TestBytes.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace {

using tavrin::test::Bytes;
using tavrin::test::ChannelCapture;
using tavrin::test::DataDrive;

// Copies the names out by index, so a whole campaign compares with a literal list in one check; a
// mission without a name stays in the list as an empty string.
std::vector<std::string> Missions(const CampaignFile& campaign) {
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < campaign.GetNumMissions(); ++i) out.push_back(campaign.GetMissionFileName(i).CStr());
    return out;
}

TEST(CampaignFile, MissionsInDocumentOrder) {
    struct Case {
        const char* xml;
        std::vector<std::string> missions;
    };
    // The later cases fix the loose forms: a second Filename in one Mission replaces the first, a
    // Mission without a Filename still counts and has an empty name, and a Filename outside a
    // Mission is passed over. None of them may log anything.
    const std::vector<Case> cases = {
        {"<Campaign><Mission><Filename>a.mis</Filename></Mission><Mission><Filename>b.mis</Filename></Mission>"
         "<Mission><Filename>c.mis</Filename></Mission></Campaign>",
         {"a.mis", "b.mis", "c.mis"}},
        {"<Campaign><Mission><Filename>first.mis</Filename><Filename>second.mis</Filename></Mission></Campaign>",
         {"second.mis"}},
        {"<Campaign><Mission></Mission><Mission><Other>x</Other></Mission></Campaign>", {"", ""}},
        {"<Campaign><Filename>stray.mis</Filename><VersionNumber>3</VersionNumber></Campaign>", {}},
        {"<Campaign/>", {}},
    };
    ChannelCapture log;
    for (const Case& c : cases) {
        CampaignFile campaign;
        // This mission must be gone after SetDefaults and the load; in the two cases that expect
        // no missions it would show up as a single stray name.
        campaign.AddMission(KQString("left_over.mis"));
        std::istringstream in(c.xml);
        campaign.SetDefaults();
        ASSERT_TRUE(campaign.LoadFromStream(in)) << c.xml;
        EXPECT_EQ(Missions(campaign), c.missions) << c.xml;
    }
    EXPECT_EQ(log.Text(), "");
}

TEST(CampaignFile, AFailedLoadLeavesNoMissions) {
    // The root is spelled with a small c, and that alone makes it invalid: root names are compared
    // with their case.
    DataDrive drive({{"campaign.xml", "<campaign><Mission><Filename>a.mis</Filename></Mission></campaign>"}});
    ChannelCapture log;
    CampaignFile campaign;
    campaign.AddMission(KQString("old.mis"));
    EXPECT_FALSE(campaign.Load(KQString("campaign.xml")));
    EXPECT_EQ(campaign.GetNumMissions(), 0u);
    EXPECT_NE(log.Text().find("CampaignFile: Invalid XML root node\n"), std::string::npos);
    log.Clear();
    EXPECT_FALSE(campaign.Load(KQString("nowhere.xml")));
    EXPECT_NE(log.Text().find("CampaignFile: Could not open file nowhere.xml\n"), std::string::npos);
}

TEST(CampaignFile, AMissionPastTheEndHasNoName) {
    tavrin::test::AssertRecorder asserts;
    CampaignFile campaign;
    EXPECT_TRUE(campaign.GetMissionFileName(0).IsEmpty());
    campaign.AddMission(KQString("only.mis"));
    EXPECT_EQ(campaign.GetMissionFileName(0), "only.mis");
    EXPECT_TRUE(campaign.GetMissionFileName(1).IsEmpty());
    // The largest index would be -1 in a signed compare and slip under the count, so the bound has
    // to hold for unsigned values.
    EXPECT_TRUE(campaign.GetMissionFileName(0xFFFFFFFFu).IsEmpty());
    EXPECT_TRUE(asserts.None());
}

TEST(CampaignFile, XMLRoundTripKeepsEmptyNames) {
    DataDrive drive;
    CampaignFile campaign;
    // The empty name has to be written as an element of its own, or the third mission would move
    // up or lose its place; the ampersand checks the escaping in both directions.
    for (const char* name : {"m01.mis", "", "m03 & more.mis"}) campaign.AddMission(KQString(name));
    ASSERT_TRUE(campaign.Save(KQString("z:\\campaign.xml")));
    EXPECT_EQ(drive.Read('z', "campaign.xml"),
              "<Campaign>\n"
              "\t<Mission>\n\t\t<Filename>m01.mis</Filename>\n\t</Mission>\n"
              "\t<Mission>\n\t\t<Filename/>\n\t</Mission>\n"
              "\t<Mission>\n\t\t<Filename>m03 &amp; more.mis</Filename>\n\t</Mission>\n"
              "</Campaign>\n");
    CampaignFile back;
    ASSERT_TRUE(back.Load(KQString("z:\\campaign.xml")));
    EXPECT_EQ(Missions(back), Missions(campaign));

    CampaignFile empty;
    ASSERT_TRUE(empty.Save(KQString("z:\\empty.xml")));
    EXPECT_EQ(drive.Read('z', "empty.xml"), "<Campaign/>\n");
}

TEST(CampaignFile, BinaryFormIsACountAndTheNames) {
    CampaignFile campaign;
    campaign.SetFileName(KQString("campaign.xml"));  // the base part is not carried
    campaign.AddMission(KQString("ab"));
    campaign.AddMission(KQString(""));
    std::ostringstream out;
    campaign.Write(out);
    // The count 2, then each name as a 32-bit length, low byte first, and its characters without a
    // closing zero: 4 + (4 + 2) + (4 + 0) = 14 bytes.
    EXPECT_EQ(out.str(), Bytes({2, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0, 0, 0, 0}));
    EXPECT_EQ(out.str().size(), campaign.GetStreamSize());

    CampaignFile back;
    // Read replaces the list and does not append to it, so this name must not come back.
    back.AddMission(KQString("stale"));
    std::istringstream in(out.str());
    back.Read(in);
    EXPECT_TRUE(in);
    EXPECT_EQ(Missions(back), (std::vector<std::string>{"ab", ""}));
}

TEST(CampaignFile, DamagedStreamsFailAndLeaveNoMissions) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The first count claims 0x7FFFFFFF names with four bytes behind it. In the last case the
    // first name is whole and reads well, so the missions read before the failure have to be
    // dropped too.
    const Case cases[] = {
        {"empty", ""},
        {"count beyond the bytes", Bytes({0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0})},
        {"name cut short", Bytes({1, 0, 0, 0, 9, 0, 0, 0, 'a'})},
        {"second name missing", Bytes({2, 0, 0, 0, 1, 0, 0, 0, 'a'})},
    };
    for (const Case& c : cases) {
        // Recorders are made anew for each case, so what one case reports cannot count for the
        // next.
        tavrin::test::FatalErrorRecorder fatal;
        ChannelCapture log;
        CampaignFile campaign;
        std::istringstream in(c.bytes);
        campaign.Read(in);
        EXPECT_FALSE(in) << c.what;
        EXPECT_TRUE(fatal.None()) << c.what;  // refused, never a file error
        EXPECT_EQ(campaign.GetNumMissions(), 0u) << c.what;
    }
}

TEST(CampaignFile, TheShippedCampaignNamesTwoMissions) {
    const std::string source = tavrin::test::SourceDir();
    ASSERT_FALSE(source.empty());
    std::ifstream file(std::string(source) + "/data/campaign.xml");
    std::ostringstream text;
    text << file.rdbuf();
    // Load opens its file through the test drives, so the shipped text is copied into one under
    // the name the game uses.
    DataDrive drive({{"campaign.xml", text.str()}});
    CampaignFile campaign;
    ASSERT_TRUE(campaign.Load(KQString("campaign.xml")));
    ASSERT_EQ(campaign.GetNumMissions(), 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        const KQString name = campaign.GetMissionFileName(i);
        EXPECT_TRUE(name.IsLowerCase() && name.EndsWith(KQString(".mis"))) << name.CStr();
    }
}

}  // namespace
