// The data manager stand-in: it loads the campaign at initialisation, and a required data
// file that throws while loading fails the initialisation instead of leaving it.
#include <gtest/gtest.h>

#include <string>

#include "core/files/KQModSystem.h"
#include "core/files/KQFileException.h"
#include "state/VokDataMgr.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::ChannelCapture;

TEST(DataMgr, InitializeLoadsTheCampaign) {
    ASSERT_TRUE(tavrin::test::WriteHostFile(
        'd', "campaign.xml", "<Campaign><Mission><Filename>m01_a.mis</Filename></Mission></Campaign>\n"));
    KQModSystem mods;
    mods.AddDiscMod();
    VokDataMgr data;
    EXPECT_EQ(data.Initialize(), 0);
    EXPECT_TRUE(data.IsInitialized());
    ASSERT_NE(data.GetCampaignFile(), nullptr);
    EXPECT_EQ(data.GetCampaignFile()->GetNumMissions(), 1u);
    EXPECT_EQ(data.GetCampaignFile()->GetFileName(), "campaign.xml");
    // Everything this stand-in does not load answers "nothing".
    EXPECT_EQ(data.GetGun(0), nullptr);
    EXPECT_EQ(data.GetGunIndex(KQString("m16.gun")), kNullDataIndex);
    EXPECT_EQ(data.GetCurrentCampaignState(), nullptr);
}

class FailingDataMgr : public VokDataMgr {
protected:
    void LoadData() override { throw KQFileException(); }
};

TEST(DataMgr, ARequiredFileThatFailsFailsTheInitialisation) {
    ChannelCapture log;
    FailingDataMgr data;
    EXPECT_EQ(data.Initialize(), kDataMgr_RequiredFileFailed);
    EXPECT_FALSE(data.IsInitialized());
    EXPECT_NE(log.Text().find("VokDataMgr::Initialize: a required data file could not be loaded\n"), std::string::npos);
}

}  // namespace
