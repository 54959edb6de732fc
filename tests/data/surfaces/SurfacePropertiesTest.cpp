// The surface-property table as data (the ends of its runs, the values set apart, the ids past
// it), the artist's line of an unknown id, and mixed rubble borrowing its picks' impact class.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "core/math/KQRandom.h"
#include "data/surfaces/VokSurfacePropertiesMgr.h"
#include "support/TestDrives.h"

namespace {

// Gives each test a newly created table and destroys it afterwards, so the rubble pick changed in
// one test cannot carry over into the next.
class SurfaceProperties : public ::testing::Test {
protected:
    void SetUp() override { mTable = VokSurfacePropertiesMgr::Create(); }
    void TearDown() override { VokSurfacePropertiesMgr::Destroy(); }
    VokSurfacePropertiesMgr* mTable = nullptr;
};

TEST_F(SurfaceProperties, EachIdHasItsNameAndClasses) {
    // Mostly the first and last ids of runs that share their classes, plus ids that differ from
    // their neighbours, so a run that starts or ends one id off shows up here. Mixed_Rubble has
    // its own impact class 5 in this table, as no update has run yet.
    const struct {
        std::int32_t id;
        const char* name;
        std::int32_t impact, footstep, soldierSound, fourth;
    } cases[] = {
        {0, "Default", 0, 0, 1, 0},          {1, "Metal_Bars", 3, 2, 2, 0},
        {26, "Metal_Misc", 3, 2, 2, 0},      {27, "Lawn", 1, 1, 1, 0},
        {33, "Foliage", 2, 1, 1, 0},         {40, "Stone_Steps", 5, 5, 0, 0},
        {57, "Heavy_Wood_Door", 4, 4, 5, 0}, {58, "Dry_Beach", 0, 10, 1, 0},
        {59, "Wet_Beach", 0, 0, 1, 0},       {60, "Sandy_Desert", 0, 10, 1, 0},
        {64, "Mud", 0, 9, 1, 0},             {66, "Plowed_Field", 0, 0, 1, 0},
        {71, "Snowy_Steps", 9, 10, 1, 0},    {77, "Asphalt", 5, 6, 0, 0},
        {78, "Gravel", 5, 7, 0, 0},          {79, "Brick_Wall", 5, 5, 0, 0},
        {85, "Lightbulb", 6, 4, 1, 0},       {87, "Carpeted_Stairs", 4, 3, 5, 0},
        {88, "Puddle", 8, 9, 4, 16},         {89, "Shallow_Water", 8, 9, 4, 23},
        {90, "Waist_High_Water", 8, 8, 4, 23}, {91, "Deep_Water", 8, 9, 4, 23},
        {92, "Tire", 7, 0, 1, 0},            {95, "Vehicle_Cloth", 7, 3, 1, 0},
        {100, "Inflatable_Boat", 7, 3, 2, 0}, {102, "Headlight", 6, 4, 2, 0},
        {104, "Cloth", 7, 3, 1, 0},          {105, "Mixed_Rubble", 5, 12, 3, 0},
        {106, "Ruined_Facade", 10, 3, 3, 0}, {107, "Forest_Floor", 1, 13, 1, 0},
    };
    for (const auto& c : cases) {
        const SurfaceProperty* property = mTable->GetProperty(c.id);
        // An assert, because the record is read through the pointer in the next lines.
        ASSERT_NE(property, nullptr) << c.id;
        EXPECT_EQ(property->mID, c.id);
        EXPECT_STREQ(VokSurfacePropertiesMgr::GetPropertyName(c.id), c.name);
        EXPECT_EQ(mTable->GetPropertyValue(c.id), c.impact) << c.name;
        EXPECT_EQ(mTable->GetFootstepClass(c.id), c.footstep) << c.name;
        EXPECT_EQ(mTable->GetSoldierSoundClass(c.id), c.soldierSound) << c.name;
        EXPECT_EQ(property->mFourthValue, c.fourth) << c.name;
    }
}

TEST_F(SurfaceProperties, IdsOutsideTheTableAnswerTheDefaultsAndTellTheArtist) {
    // The artist's messages go to channel 2, so only that one is captured.
    tavrin::test::ChannelCapture artist(2);
    // 108 is the first id past the last record, 107; -2 checks that among negative ids only -1 is
    // let through.
    for (std::int32_t id : {108, 1000, -2}) {
        EXPECT_EQ(mTable->GetProperty(id), nullptr) << id;
        EXPECT_EQ(mTable->GetPropertyValue(id), 0);
        EXPECT_EQ(mTable->GetFootstepClass(id), 0);
        // The fallback for the soldier's sound is 1, the Default record's value, and not 0 as for
        // the other two getters.
        EXPECT_EQ(mTable->GetSoldierSoundClass(id), 1);
        EXPECT_STREQ(VokSurfacePropertiesMgr::GetPropertyName(id), "Invalid Property");
    }
    EXPECT_NE(artist.Text().find("ARTIST_OUT: VokSurfacePropertiesMgr: no property with ID 108"), std::string::npos)
        << artist.Text();
    // -1 is the level data's "no surface": the default record, no complaint, the getters'
    // defaults and no name.
    artist.Clear();
    ASSERT_NE(mTable->GetProperty(-1), nullptr);
    EXPECT_EQ(mTable->GetProperty(-1)->mID, 0);
    EXPECT_EQ(mTable->GetSoldierSoundClass(-1), 1);
    EXPECT_STREQ(VokSurfacePropertiesMgr::GetPropertyName(-1), "Invalid Property");
    EXPECT_EQ(artist.Text(), "");
}

TEST_F(SurfaceProperties, MixedRubbleLooksLikeOneOfItsMaterialsAtATime) {
    KQRandom random;
    random.Seed(7);
    std::set<std::int32_t> seen;
    std::map<std::int32_t, int> picks;
    // A pick is set before any update, but it only affects the impact class of 105 once
    // UpdateMixedRubble has run.
    EXPECT_EQ(mTable->GetMixedRubblePick(), 17);
    // The pick has thirteen places, so 1300 rounds give each about 100 draws. Property 73 holds
    // two of them and should come up about 200 times, which keeps the comparison with 17 below
    // clear of chance.
    for (int i = 0; i < 1300; ++i) {
        mTable->UpdateMixedRubble(random);
        seen.insert(mTable->GetPropertyValue(105));
        ++picks[mTable->GetMixedRubblePick()];
        // Both sides are read after the same update, so the borrowed class must follow the current
        // pick in every round and not just match one of the materials.
        ASSERT_EQ(mTable->GetPropertyValue(105), mTable->GetPropertyValue(mTable->GetMixedRubblePick()));
    }
    // Metal (scrap, bars, tin roof), rock (small rock, gravel, concrete, asphalt, brick), wood
    // (lumber), soil (loose dirt), glass (the glass door); its other classes and the others stay.
    EXPECT_EQ(seen, (std::set<std::int32_t>{0, 3, 4, 5, 6}));
    // Eleven different ids in thirteen places: concrete's double accounts for one repeat, and one
    // more place repeats an id.
    EXPECT_EQ(picks.size(), 11u);
    EXPECT_GT(picks[73], picks[17]) << "concrete floor is two of the thirteen";
    EXPECT_EQ(mTable->GetFootstepClass(105), 12);
    EXPECT_EQ(mTable->GetSoldierSoundClass(105), 3);
    // The neighbouring record keeps its own class, so the update writes to 105 alone.
    EXPECT_EQ(mTable->GetPropertyValue(104), 7);
}

TEST_F(SurfaceProperties, TheTableIsTheInterfacesServiceWhileItLives) {
    EXPECT_EQ(IVokSurfacePropertiesMgr::Get(), mTable);
    // A second Create returns the existing table, so a single Destroy is enough to clear the
    // service.
    EXPECT_EQ(VokSurfacePropertiesMgr::Create(), mTable) << "one table";
    VokSurfacePropertiesMgr::Destroy();
    EXPECT_EQ(IVokSurfacePropertiesMgr::Get(), nullptr);
    // Destroy has left mTable pointing at a table that is gone. A new one restores the state
    // TearDown expects.
    mTable = VokSurfacePropertiesMgr::Create();
}

}  // namespace
