// Placed explosives: made from the master's 444 over a hand-held item, set on the ground,
// linked to the soldier who placed a charge, a sensor's reports to its team, and their
// saved-game stream form.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "objects/PlacedModels.h"
#include "objects/mapobjects/ExplosiveItems.h"
#include "objects/mapobjects/MapObjectFixture.h"
#include "objects/mapobjects/SimExplosive.h"
#include "state/IVokDataMgr.h"
#include "state/records/VokForce.h"
#include "state/rules/VokRulesMgr.h"
#include "world/awareness/AwarenessEntry.h"
#include "world/awareness/AwarenessMgr.h"

namespace objects_test {
namespace {

// The fixture's gun data and the explosives' items.
class ItemData : public GunData {
public:
    const IVokDataTable* GetTable(VokTable table) const override {
        return table == VokTable::HandHeldItems ? &mItems.table : GunData::GetTable(table);
    }
    const HandHeldItemFile& Item(int index) const { return mItems.items[index]; }

private:
    ExplosiveItems mItems;
};

class ExplosiveTest : public MapObjectTest {
protected:
    static constexpr std::uint32_t kOwnerID = 300;
    static constexpr std::uint32_t kChargeID = 120;

    void SetUp() override {
        MapObjectTest::SetUp();
        data_ = std::make_unique<ItemData>();
        models_ = std::make_unique<PlacedModels>();
    }
    void TearDown() override {
        explosives_.clear();
        models_.reset();
        data_.reset();
        MapObjectTest::TearDown();
    }

    SimExplosive& Place(std::uint16_t item, const KQVector3& at = KQVector3(4.0f, 1.0f, 3.0f),
                        std::uint32_t owner = kOwnerID) {
        auto explosive = std::make_unique<SimExplosive>();
        explosive->SetGameObjectID(kChargeID);
        explosive->SetOwner(0);
        // The master's 444, as its create message carries it.
        bus_test::MessageRef init(kMsgID_InitSimExplosive);
        init->AddPayload("Explosive120");
        init->AddPayload(static_cast<unsigned short>(item));
        init->AddPayload(at);
        init->AddPayload(KQQuat(0.0f, 0.0f, 0.0f, 1.0f));
        init->AddPayload(12.5f);
        init->AddPayload(static_cast<unsigned int>(owner));
        explosive->Initialize(init.get());
        objects_.mObjects[kChargeID] = explosive.get();
        explosives_.push_back(std::move(explosive));
        return *explosives_.back();
    }
    void Forget(SimExplosive& explosive) {
        objects_.mObjects.erase(explosive.GetGameObjectID());
        for (auto it = explosives_.begin(); it != explosives_.end(); ++it) {
            if (it->get() != &explosive) continue;
            explosives_.erase(it);
            return;
        }
    }

    std::unique_ptr<ItemData> data_;
    std::unique_ptr<PlacedModels> models_;
    std::vector<std::unique_ptr<SimExplosive>> explosives_;
};

TEST_F(ExplosiveTest, EachItemTypeTakesItsRoleAndItsOwnersTeam) {
    const struct {
        std::uint16_t item;
        bool sensor, placed, damageable, takesTeam, recorded;
    } cases[] = {
        {SimExplosive::kItem_Sensor, true, false, true, true, false},
        {SimExplosive::kItem_Other, false, false, false, false, false},
        {SimExplosive::kItem_SoldierPlaced, false, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        SimHuman& owner = Soldier(kOwnerID, KQVector3(3.0f, 1.0f, 0.0f));
        owner.SetTeam(2);
        SimExplosive& e = Place(c.item);
        ASSERT_NE(e.GetNode(), nullptr);
        EXPECT_STREQ(e.GetName(), "Explosive120");
        EXPECT_EQ(models_->loader.names.back(), "item.xpob");
        EXPECT_FALSE(e.BelongsToMap());
        EXPECT_FLOAT_EQ(e.GetPlacedTime(), 12.5f);
        EXPECT_EQ(e.IsSensor(), c.sensor);
        EXPECT_EQ(e.IsPlacedExplosive(), c.placed);
        EXPECT_EQ(e.CanBeDamaged(), c.damageable);
        EXPECT_EQ(e.GetTeam() == 2, c.takesTeam);
        EXPECT_EQ(e.GetPlacerID(), kOwnerID);
        EXPECT_EQ(e.GetExplosionRecord(), &data_->Item(c.item).GetExplosionData());
        EXPECT_EQ(owner.GetExplosiveID(), c.recorded ? static_cast<std::int32_t>(kChargeID) : -1);
        EXPECT_EQ(owner.IsDetonatorArmed(), c.recorded);
        Forget(e);
        soldiers_.clear();
        objects_.mObjects.erase(kOwnerID);
    }
}

TEST_F(ExplosiveTest, TheChargesOwnerLetsGoOfItWhenItIsDestroyed) {
    SimHuman& owner = Soldier(kOwnerID, KQVector3(3.0f, 1.0f, 0.0f));
    SimExplosive& charge = Place(SimExplosive::kItem_SoldierPlaced);
    ASSERT_EQ(owner.GetExplosiveID(), static_cast<std::int32_t>(kChargeID));
    charge.Destroy(SimDynamic::kApplyDynamicExplosionDamageFlag, KQVector3(4.0f, 1.0f, 3.0f), KQVector3(),
                   KQVector3());
    EXPECT_TRUE(charge.IsDestroyed());
    EXPECT_EQ(owner.GetExplosiveID(), -1);
    EXPECT_FALSE(owner.IsDetonatorArmed());
}

TEST_F(ExplosiveTest, AnOwnerThatIsNoSoldierLeavesTheChargeWithoutALink) {
    soldier_.SetTeam(2);  // the fixture's own soldier is no SimHuman
    SimExplosive& charge = Place(SimExplosive::kItem_SoldierPlaced, KQVector3(4.0f, 1.0f, 3.0f), kSoldierID);
    ASSERT_NE(charge.GetNode(), nullptr) << "it is made all the same";
    EXPECT_EQ(charge.GetPlacerID(), 0xFFFFFFFFu);
    EXPECT_NE(charge.GetTeam(), 2);
    // Its destruction asks no owner.
    charge.Destroy(SimDynamic::kApplyDynamicExplosionDamageFlag, KQVector3(), KQVector3(), KQVector3());
    EXPECT_TRUE(charge.IsDestroyed());
}

TEST_F(ExplosiveTest, ItSitsJustAboveTheGroundBelowIt) {
    scene_.mGroundRoom = room_;
    scene_.mGroundZ = 1.5f;
    SimExplosive& onGround = Place(SimExplosive::kItem_Other, KQVector3(4.0f, 1.0f, 3.0f));
    EXPECT_NEAR(onGround.GetPosition().z, 1.52f, 1e-5f);
    EXPECT_NEAR(onGround.GetPosition().x, 4.0f, 1e-5f);
    EXPECT_EQ(onGround.GetRoom(), room_);
    Forget(onGround);
    // No ground under it: where it was put, in no room.
    scene_.mGroundRoom = nullptr;
    SimExplosive& inAir = Place(SimExplosive::kItem_Other, KQVector3(4.0f, 1.0f, 3.0f));
    EXPECT_NEAR(inAir.GetPosition().z, 3.0f, 1e-5f);
    EXPECT_EQ(inAir.GetRoom(), nullptr);
}

TEST_F(ExplosiveTest, AnInitWithoutAnExplosiveItemMakesNothing) {
    const struct {
        std::uint16_t item;
        float z;
    } cases[] = {{9, 3.0f}, {3, 3.0f}, {SimExplosive::kItem_Other, std::numeric_limits<float>::infinity()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        log_.Clear();
        SimExplosive& e = Place(c.item, KQVector3(4.0f, 1.0f, c.z));
        EXPECT_EQ(e.GetNode(), nullptr);
        EXPECT_EQ(e.GetItemData(), nullptr);
        EXPECT_NE(log_.Text().find("SimExplosive::Initialize"), std::string::npos) << log_.Text();
        Forget(e);
    }
}

TEST_F(ExplosiveTest, TheStreamFormRestoresTheChargeAndItsOwnersLink) {
    SimHuman& owner = Soldier(kOwnerID, KQVector3(3.0f, 1.0f, 0.0f));
    SimExplosive& charge = Place(SimExplosive::kItem_SoldierPlaced, KQVector3(4.0f, 1.0f, 3.0f));
    std::ostringstream out;
    charge.Write(out);
    Forget(charge);
    owner.SetDetonator(false, -1);

    auto loaded = std::make_unique<SimExplosive>();
    loaded->SetGameObjectID(kChargeID);
    std::istringstream in(out.str());
    loaded->Read(in);
    ASSERT_TRUE(in) << log_.Text();
    EXPECT_EQ(loaded->GetItemData(), &data_->Item(SimExplosive::kItem_SoldierPlaced));
    EXPECT_FLOAT_EQ(loaded->GetPlacedTime(), 12.5f);
    EXPECT_EQ(loaded->GetPlacerID(), kOwnerID);
    ASSERT_NE(loaded->GetNode(), nullptr);
    EXPECT_NEAR((loaded->GetPosition() - KQVector3(4.0f, 1.0f, 3.0f)).Length(), 0.0f, 1e-5f);
    EXPECT_EQ(owner.GetExplosiveID(), static_cast<std::int32_t>(kChargeID));
    std::ostringstream again;
    loaded->Write(again);
    EXPECT_EQ(again.str(), out.str());

    // Cut short, or naming an item that is no explosive: refused.
    const std::string bytes = out.str();
    std::string unknown = bytes;
    unknown.replace(4, 6, "smoker");  // "charge.itm" -> "smoker.itm"
    for (const std::string& bad : {bytes.substr(0, bytes.size() / 2), bytes.substr(0, 10), unknown}) {
        SimExplosive fresh;
        std::istringstream badIn(bad);
        fresh.Read(badIn);
        EXPECT_FALSE(badIn);
    }
}

// A sensor of team 1 and what it sees: the awareness images of the sensor and of the soldiers
// (two fire teams of team 1 in two platoons, one soldier of team 0), and the force records.
class SensorTest : public ExplosiveTest {
protected:
    void SetUp() override {
        ExplosiveTest::SetUp();
        rules_ = VokRulesMgr::Create();
        ASSERT_EQ(rules_->Initialize("Tavrin", -1, 0x01000000, 0x01000000), 0);
        awareness_.EnsureInitialized();
        Member(301, 1, 0, 0);
        Member(302, 1, 1, 0);
        Member(303, 1, 1, 1);
        Member(310, 0, 0, 0);
    }
    void TearDown() override {
        explosives_.clear();
        delete rules_;
        ExplosiveTest::TearDown();
    }
    // A soldier of the game in that company's platoon's fire team, with his awareness image.
    SimHuman& Member(std::uint32_t id, std::uint32_t company, std::uint32_t platoon, std::uint32_t team) {
        while (rules_->GetNumberOfCompanies() <= company) rules_->AddCompany(KQString("C"), 0);
        Company* c = rules_->GetCompany(company);
        while (c->GetNumberOfPlatoons() <= platoon) c->AddPlatoon(c->GetNumberOfPlatoons(), KQString("P"));
        Platoon* p = c->GetPlatoon(platoon);
        while (p->GetNumberOfFireTeams() <= team) p->AddFireTeam(p->GetNumberOfFireTeams(), KQString("T"));
        FireTeam* t = p->GetFireTeam(team);
        t->AddMember(t->GetNumberOfMembers(), static_cast<std::int32_t>(id));
        SimHuman& soldier = Soldier(id, KQVector3(0.0f, static_cast<float>(id % 100), 0.0f));
        soldier.SetTeam(static_cast<std::int32_t>(company));
        soldier.SetAwarenessIndex(awareness_.AddBrain());
        return soldier;
    }
    // Frames of 0.1 s, the sensor run in each, for that many seconds.
    void Run(SimExplosive& sensor, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 10.0f + 0.5f); ++i) {
            Frame(100);
            sensor.Update();
        }
    }
    // The sensor sees the target (its image's seen list gets the entry).
    void Sees(SimExplosive& sensor, std::int32_t target) {
        AwarenessEntry report;
        report.Set(KQVector3(20.0f, 0.0f, 0.0f), Now(), kAwareState_Seen, kAwareKind_Soldier, 2, target);
        awareness_.ShareEntry(&sensor, report);
        AwarenessEntry* entry = awareness_.FindEntry(&sensor, target);
        ASSERT_NE(entry, nullptr);
        awareness_.GetImage(&sensor)->PushFront(kALTSeen, entry);
    }
    std::vector<std::uint32_t> Told(std::int32_t target) {
        std::vector<std::uint32_t> told;
        for (std::uint32_t id : {301u, 302u, 303u, 310u})
            if (awareness_.FindEntry(dynamic_cast<SimHuman*>(objects_.mObjects[id]), target)) told.push_back(id);
        return told;
    }

    VokRulesMgr* rules_ = nullptr;
    AwarenessMgr awareness_;
};

TEST_F(SensorTest, ItTellsItsTeamWhatItSeesEveryTwoSecondsUntilDestroyed) {
    SimExplosive& sensor = Place(SimExplosive::kItem_Sensor, KQVector3(4.0f, 1.0f, 0.0f), 301);
    ASSERT_EQ(sensor.GetTeam(), 1);
    sensor.SetAwarenessIndex(awareness_.AddBrain());
    Sees(sensor, 900);
    sensor.Update();
    EXPECT_TRUE(Told(900).empty()) << "not due in the frame it was placed";
    Run(sensor, 0.1f);
    const std::vector<std::uint32_t> team1 = {301, 302, 303};
    EXPECT_EQ(Told(900), team1) << "every member of every fire team of team 1, and no other";
    EXPECT_NEAR(sensor.GetNextSensorTime(), Now() + 2.0f, 1e-4f);

    // What it sees next waits for the next report, 2 s on.
    Sees(sensor, 901);
    Run(sensor, 1.9f);
    EXPECT_TRUE(Told(901).empty());
    Run(sensor, 0.2f);
    EXPECT_EQ(Told(901), team1);

    // Destroyed, it reports no more.
    sensor.Destroy(SimDynamic::kApplyDynamicExplosionDamageFlag, KQVector3(), KQVector3(), KQVector3());
    Sees(sensor, 902);
    Run(sensor, 4.0f);
    EXPECT_TRUE(Told(902).empty());
}

}  // namespace
}  // namespace objects_test
