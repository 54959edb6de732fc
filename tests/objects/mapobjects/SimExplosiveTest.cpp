// Placed explosives: made from the master's 444 over a hand-held item, set on the ground,
// linked to the soldier who placed a charge, and their saved-game stream form.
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

}  // namespace
}  // namespace objects_test
