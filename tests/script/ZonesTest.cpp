// Insertion and respawn zones: the sides of the friendly companies, the insertion slots from a zone
// set, and the respawn choices with and without the safe search, over a seeded generator.
#include <set>
#include <vector>

#include "core/math/KQRandom.h"
#include "script/ScriptWorld.h"
#include "sim/respawn/EnemyRespawn.h"

namespace script_test {
namespace {

constexpr std::int32_t kSetA = 7;
constexpr std::int32_t kSetB = 8;

class ScriptZonesTest : public ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        gRandom.Seed(24301);
        for (std::int32_t set : {kSetA, kSetB}) EnemyRespawn::Get().ClearZoneSet(set);
    }
    void TearDown() override {
        for (std::int32_t set : {kSetA, kSetB}) EnemyRespawn::Get().ClearZoneSet(set);
        ScriptWorldTest::TearDown();
    }
    // Zones first..first+count-1, 100 apart along x, each in the set.
    void AddZones(std::int32_t set, std::int32_t first, std::int32_t count) {
        for (std::int32_t id = first; id < first + count; ++id) {
            const float x = 100.0f * static_cast<float>(id);
            AddZone(id, 0, KQVector3(x, 0, 0), KQVector3(x + 2, 2, 0));
            EnemyRespawn::Get().AddZone(set, id);
        }
    }
    void AddCompanies(std::int32_t count) {
        for (std::int32_t c = 0; c < count; ++c) rules_->AddCompany(KQString("C"), 0);
    }
    // A live soldier standing on each zone of the ids.
    void Crowd(std::initializer_list<std::int32_t> zones) {
        for (std::int32_t zone : zones) AddSoldier(nextSoldier_++, 0, 0, 0, KQVector3(100.0f * static_cast<float>(zone) + 1, 1, 0));
    }
    std::int32_t IdOf(const SetupFileZoneEntry* zone) const { return zone ? zone->mScriptId : -1; }
    bool Logged(const char* text) const { return log_.Text().find(text) != std::string::npos; }
    std::uint32_t nextSoldier_ = 500;
};

TEST_F(ScriptZonesTest, InsertionSlotsFollowTheSetAndTheSides) {
    AddZones(kSetA, 1, 3);
    AddZones(kSetB, 10, 2);
    AddCompanies(3);
    scripts_->SetSite(VokScriptMgr::kSite_InsertionSet, kSetA);
    scripts_->ChooseInsertionZones(false);
    // Without a side B set, every friendly company takes its own slot: k = 2 the third zone.
    EXPECT_EQ(IdOf(scripts_->GetInsertionZone(0)), 1);
    EXPECT_EQ(IdOf(scripts_->GetInsertionZone(2)), 3);
    EXPECT_EQ(scripts_->GetInsertionSlot(VokScriptMgr::kInsertionSlotsA), -1);

    scripts_->SetSite(VokScriptMgr::kSite_InsertionSetB, kSetB);
    scripts_->ChooseInsertionZones(false);
    EXPECT_FALSE(scripts_->AreSidesSwapped());
    EXPECT_EQ(IdOf(scripts_->GetInsertionZone(1)), 10) << "k = 1 is side B";
    EXPECT_EQ(IdOf(scripts_->GetInsertionZone(2)), 3);

    // A single zone wins over the set; side B falls back to side A's zone.
    scripts_->SetSite(VokScriptMgr::kSite_InsertionZone, 2);
    EXPECT_EQ(IdOf(scripts_->GetInsertionZone(1)), 2);
    scripts_->SetSite(VokScriptMgr::kSite_InsertionZoneB, 11);
    EXPECT_EQ(IdOf(scripts_->GetInsertionZone(1)), 11);
    EXPECT_EQ(IdOf(scripts_->GetInsertionZone(0)), 2);
}

TEST_F(ScriptZonesTest, ASetPastTheSlotTableFillsThirtySixSlots) {
    AddZones(kSetA, 1, 40);
    AddCompanies(38);
    scripts_->SetSite(VokScriptMgr::kSite_InsertionSet, kSetA);
    for (bool random : {false, true}) {
        scripts_->ChooseInsertionZones(random);
        std::set<std::int32_t> placed;
        for (std::uint32_t s = 0; s < VokScriptMgr::kInsertionSlotsA; ++s) {
            const std::int32_t id = scripts_->GetInsertionSlot(s);
            EXPECT_TRUE(id >= 1 && id <= 36) << "slot " << s << " random " << random;
            placed.insert(id);
        }
        EXPECT_EQ(placed.size(), 36u) << "random " << random;
        EXPECT_EQ(scripts_->GetInsertionSlot(VokScriptMgr::kInsertionSlotsA), -1);
    }
    scripts_->ChooseInsertionZones(false);
    EXPECT_EQ(IdOf(scripts_->GetInsertionZone(35)), 36);
    EXPECT_EQ(scripts_->GetInsertionZone(37), nullptr) << "k = 37 has no slot";
}

TEST_F(ScriptZonesTest, RespawnChoices) {
    AddZones(kSetA, 1, 4);
    AddCompanies(1);
    EXPECT_EQ(scripts_->GetRespawnZone(0), nullptr) << "no setting";
    EXPECT_EQ(scripts_->GetNextRespawnZoneID(0, 1, true), -1);
    scripts_->SetSite(VokScriptMgr::kSite_RespawnSet, kSetA);
    scripts_->SetRespawnSafe(false, true);

    // One zone left safe: the safe search finds it from any start.
    Crowd({1, 2, 4});
    for (int i = 0; i < 8; ++i) EXPECT_EQ(IdOf(scripts_->GetRespawnZone(0)), 3);
    EXPECT_EQ(scripts_->GetNextRespawnZoneID(0, 1, true), 3);
    EXPECT_EQ(scripts_->GetNextRespawnZoneID(0, 1, false), 3);

    // None safe: a random zone of the set; stepping back from the first gives the last.
    Crowd({3});
    for (int i = 0; i < 8; ++i) {
        const std::int32_t id = IdOf(scripts_->GetRespawnZone(0));
        EXPECT_TRUE(id >= 1 && id <= 4) << id;
    }
    EXPECT_EQ(scripts_->GetNextRespawnZoneID(0, 1, false), 4);
    EXPECT_EQ(scripts_->GetNextRespawnZoneID(0, 4, true), 1);
    EXPECT_EQ(scripts_->GetNextRespawnZoneID(0, 99, true), 2) << "an unknown current zone counts as the first";

    // A dead soldier does not make a zone unsafe: zone 4's (502) is found stepping back from 2.
    for (auto& soldier : soldiers_) soldier->mDead = soldier->GetGameObjectID() == 502;
    EXPECT_EQ(scripts_->GetNextRespawnZoneID(0, 2, false), 4);

    // An empty set gives no zone.
    EnemyRespawn::Get().ClearZoneSet(kSetA);
    EXPECT_EQ(scripts_->GetRespawnZone(0), nullptr);
    EXPECT_EQ(scripts_->GetNextRespawnZoneID(0, 1, true), -1);
}

TEST_F(ScriptZonesTest, SideBRespawnsAtItsZoneOnlyWithASideBInsertionZone) {
    AddZones(kSetA, 1, 3);
    AddCompanies(2);
    scripts_->SetSite(VokScriptMgr::kSite_RespawnZone, 1);
    scripts_->SetSite(VokScriptMgr::kSite_RespawnZoneB, 2);
    EXPECT_EQ(IdOf(scripts_->GetRespawnZone(1)), 1);
    EXPECT_EQ(scripts_->GetNextRespawnZoneID(1, 1, true), 1);
    scripts_->SetSite(VokScriptMgr::kSite_InsertionZoneB, 3);
    EXPECT_EQ(IdOf(scripts_->GetRespawnZone(1)), 2);
    EXPECT_EQ(IdOf(scripts_->GetRespawnZone(0)), 1);
    EXPECT_EQ(scripts_->GetNextRespawnZoneID(1, 1, true), 2);
    EXPECT_EQ(IdOf(scripts_->FindZone(3)), 3);
    EXPECT_EQ(scripts_->FindZone(42), nullptr);
}


TEST_F(ScriptZonesTest, SiteResponsesStoreTheirSettings) {
    scripts_->BindZone(900, 3);  // a zone variable
    const struct {
        std::int32_t response;
        std::vector<std::uint32_t> args;
        VokScriptMgr::Site site;
        std::int32_t stored;
    } cases[] = {
        {213, {900}, VokScriptMgr::kSite_InsertionZone, 3},
        {214, {5}, VokScriptMgr::kSite_InsertionZoneB, 5},
        {215, {900}, VokScriptMgr::kSite_InsertionSet, 900},
        {216, {8}, VokScriptMgr::kSite_InsertionSetB, 8},
        {217, {900}, VokScriptMgr::kSite_RespawnZone, 3},
        {218, {6}, VokScriptMgr::kSite_RespawnZoneB, 6},
        {219, {7, 1}, VokScriptMgr::kSite_RespawnSet, 7},
        {220, {9, 0}, VokScriptMgr::kSite_RespawnSetB, 9},
    };
    for (const auto& c : cases) {
        for (std::uint32_t word : c.args) scripts_->Push(word);
        EXPECT_TRUE(scripts_->PerformResponse(c.response));
        EXPECT_EQ(scripts_->GetSite(c.site), c.stored) << c.response;
        EXPECT_EQ(scripts_->GetStackSize(), 0u) << c.response;
    }
    EXPECT_FALSE(Logged("attempted after PreAction"));

    // After the pre-action step the insertion site is still stored, and reported.
    scripts_->FirePreAction();
    scripts_->Push(4);
    scripts_->PerformResponse(213);
    EXPECT_EQ(scripts_->GetSite(VokScriptMgr::kSite_InsertionZone), 4);
    EXPECT_TRUE(Logged("Scripting Error: Response SitePlayerInsertion attempted after PreAction."));
    log_.Clear();
    scripts_->Push(4);
    scripts_->PerformResponse(217);
    EXPECT_FALSE(Logged("attempted after PreAction")) << "respawn sites may change during the mission";

    // The generated platoon responses after the pre-action step: refused, every argument popped.
    for (std::uint32_t word : {1u, 40u, 2u, 4u}) scripts_->Push(word);
    scripts_->PerformResponse(224);
    EXPECT_EQ(scripts_->GetStackSize(), 0u);
    EXPECT_TRUE(Logged("Scripting Error: Response GeneratePlatoonDefault failed"));
}

}  // namespace
}  // namespace script_test
