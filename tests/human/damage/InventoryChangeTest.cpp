// The master's inventory changes on a soldier: adding and removing with their bounds and
// sender, the weapon cache, the weapon swap's message sequence, a soldier acting on another,
// manning a mounted gun, a refill, the kit file's name and the choice of a slot.
#include <gtest/gtest.h>

#include <string>

#include "frame/classes/IKQClassUtils.h"
#include "human/damage/DamageFixture.h"
#include "sim/objects/ISimGun.h"

namespace {

using human_test::DamageTest;

// A firearm whose data id 7 carries an attached weapon; refills are counted.
class KitGun : public simulation_test::FakeItem {
public:
    KitGun() : FakeItem(kFirearm, 0) {}
    void SetDataIndex(std::uint16_t index) override { mData = index; }
    bool HasAttachedWeapon() const override { return mData == 7; }
    void Replenish() override { ++mRefills; }
    int mRefills = 0;
};

KQStreamable* MakeKitGun() { return new KitGun(); }

// A mounted gun of the tests: its gunner stands at (4, 4, 0) and the barrel points along +y.
class TestGun : public simulation_test::TestController, public ISimGun {
public:
    ISimGun* GetSimGunInterface() override { return this; }
    bool IsSimGun() const override { return true; }
    bool IsAAGun() const override { return false; }
    bool IsFiring() const override { return mFiring; }
    VokSimController* GetGunner() const override { return mGunner; }
    KQNode* GetGunModelNode() const override { return nullptr; }
    float GetAimHeading() const override { return 1.5707964f; }
    bool CanBeMannedBy(const VokSimController&) const override { return true; }
    bool CanBeReachedBy(const VokSimController&) const override { return true; }
    bool CanAimAt(const KQVector3&) const override { return true; }
    KQVector3 GetManningPoint() const override { return KQVector3(4.0f, 4.0f, 0.0f); }
    void SetHorizontalAngle(float) override {}
    void SetVerticalAngle(float) override {}
    // A gun that takes the trigger unless mRefuse (overheated): the calls are counted.
    void StartFiring() override {
        ++mStarts;
        mFiring = !mRefuse;
    }
    void FireDueRounds() override { ++mFeeds; }
    void StopFiring() override {
        ++mStops;
        mFiring = false;
    }
    void SetGunner(VokSimController* soldier) override { mGunner = soldier; }
    void ClearGunner() override { mGunner = nullptr; }
    void SaveFrameStates() override {}
    VokSimController* mGunner = nullptr;
    bool mFiring = false;
    bool mRefuse = false;
    int mStarts = 0, mFeeds = 0, mStops = 0;
};

class InventoryChangeTest : public DamageTest {
protected:
    void SetUp() override {
        DamageTest::SetUp();
        IKQClassUtils::Get()->RegisterClass(SimHuman::kClassID_Firearm, &MakeKitGun);
        // Every data id the tests name is a gun of the tables.
        while (data_.mGuns.size() < 10) data_.AddGun(1, 1000.0f);
    }
    // A message to the soldier, from the master unless from names another system.
    template <typename... Values>
    bool Send(SimHuman& s, std::uint16_t id, int from, Values... values) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        msg->AddPayload(static_cast<unsigned int>(s.GetGameObjectID()));
        (msg->AddPayload(values), ...);
        if (from >= 0) {
            msg->SetSender(static_cast<KQSystemIDValue>(from));
            msg->SetIncoming();
        }
        const bool delivered = table_.Deliver(msg, s.GetGameObjectID());
        msg->Release();
        return delivered;
    }
    void Add(SimHuman& s, int slot, std::uint16_t data, bool primary, std::uint16_t classID = SimHuman::kClassID_Firearm,
             unsigned count = 3, int from = -1) {
        Send(s, kMsgID_AddInventoryItem, from, static_cast<char>(slot), static_cast<unsigned short>(classID),
             static_cast<unsigned short>(data), count, primary);
    }
    void Remove(SimHuman& s, int slot, bool primary) {
        Send(s, kMsgID_RemoveInventoryItem, -1, static_cast<char>(slot), primary);
    }
    static const IInventoryItem* At(SimHuman& s, std::uint32_t slot, bool primary = true) {
        Inventory* inventory = primary ? s.GetInventory() : s.GetDroppedInventory();
        return dynamic_cast<const IInventoryItem*>(inventory->GetItem(slot));
    }
    void BeClient() {
        switches_.SetLocalSystemID(1);
        switches_.SetMaster(kSystemChannel_Sim, false);
        switches_.SetMasterSystemID(kSystemChannel_Sim, 0);
    }
};

TEST_F(InventoryChangeTest, ItemsComeFromTheMasterWithinTheirBounds) {
    SimHuman& s = Troop(10, kAlly);
    Add(s, 0, 4, true);
    ASSERT_NE(At(s, 0), nullptr);
    EXPECT_EQ(At(s, 0)->GetDataIndex(), 4);
    EXPECT_EQ(At(s, 0)->GetCount(), 3u);
    EXPECT_EQ(s.GetSlot0ItemType(), 0) << "the fixture's clock is past the first moments: not a starting weapon";
    Add(s, 2, 5, false);
    EXPECT_NE(At(s, 2, false), nullptr);
    EXPECT_EQ(At(s, 2), nullptr);

    const struct {
        const char* what;
        int slot;
        unsigned count;
        int from;
    } refused[] = {
        {"slot 6", 6, 3, -1}, {"slot -1", -1, 3, -1}, {"no magazines", 1, 0, -1},
        {"65535 magazines", 1, 65535, -1}, {"from a client", 1, 3, 2},
    };
    BeClient();
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        Add(s, c.slot, 9, true, SimHuman::kClassID_Firearm, c.count, c.from < 0 ? 0 : c.from);
        EXPECT_EQ(At(s, 1), nullptr);
    }
    // The master replaces the weapon; an unknown class empties the slot.
    Add(s, 0, 6, true, SimHuman::kClassID_Firearm, 3, 0);
    EXPECT_EQ(At(s, 0)->GetDataIndex(), 6);
    s.SelectItem(0);
    EXPECT_FALSE(s.IsSelectedItemFromKit()) << "not the starting weapon";
    Add(s, 0, 6, true, 77, 3, 0);
    EXPECT_EQ(At(s, 0), nullptr);
    // A message without its payloads changes nothing.
    Send(s, kMsgID_RemoveInventoryItem, 0, static_cast<char>(2));
    EXPECT_NE(At(s, 2, false), nullptr);
}

// The equipment screen's kit: a signed count, one message per slot, then the whole kit;
// anything that names another soldier, a data id the tables lack or a count out of range
// changes nothing.
TEST_F(InventoryChangeTest, KitMessagesAreCheckedBeforeTheyChangeTheInventory) {
    SimHuman& s = Troop(10, kAlly);
    SimHuman& other = Troop(11, kAlly);
    const auto kit = [&](std::uint32_t soldier, int slot, std::uint16_t classID, std::uint16_t data, int count, int from = -1) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_AddInventoryItem);
        msg->AddPayload(static_cast<unsigned int>(soldier));
        msg->AddPayload(static_cast<char>(slot));
        msg->AddPayload(classID);
        msg->AddPayload(data);
        msg->AddPayload(count);
        msg->AddPayload(true);
        if (from >= 0) {
            msg->SetSender(static_cast<KQSystemIDValue>(from));
            msg->SetIncoming();
        }
        table_.Deliver(msg, s.GetGameObjectID());
        msg->Release();
    };
    kit(s.GetGameObjectID(), 1, SimHuman::kClassID_Firearm, 3, 4);
    ASSERT_NE(At(s, 1), nullptr);
    EXPECT_EQ(At(s, 1)->GetDataIndex(), 3);
    EXPECT_EQ(At(s, 1)->GetCount(), 4u);

    const struct {
        const char* what;
        std::uint32_t soldier;
        int slot;
        std::uint16_t classID;
        std::uint16_t data;
        int count;
        int from;
    } refused[] = {
        {"another soldier's", other.GetGameObjectID(), 2, SimHuman::kClassID_Firearm, 3, 4, -1},
        {"a gun the tables lack", s.GetGameObjectID(), 2, SimHuman::kClassID_Firearm, 40, 4, -1},
        {"a projectile the tables lack", s.GetGameObjectID(), 2, SimHuman::kClassID_ThrownItem, 0, 1, -1},
        {"a negative count", s.GetGameObjectID(), 2, SimHuman::kClassID_Firearm, 3, -1, -1},
        {"past the magazine limit", s.GetGameObjectID(), 2, SimHuman::kClassID_Firearm, 3, 0x10000, -1},
        {"slot 6", s.GetGameObjectID(), 6, SimHuman::kClassID_Firearm, 3, 4, -1},
        {"from a client", s.GetGameObjectID(), 2, SimHuman::kClassID_Firearm, 3, 4, 2},
    };
    BeClient();
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        kit(c.soldier, c.slot, c.classID, c.data, c.count, c.from < 0 ? 0 : c.from);
        EXPECT_EQ(At(s, 2), nullptr);
    }
    // The whole kit of another soldier leaves this one's hand as it was.
    s.SelectItem(1);
    KQGameMessage* done = KQGameMessage::Create(kMsgID_EntireKitSent);
    done->AddPayload(static_cast<unsigned int>(other.GetGameObjectID()));
    done->AddPayload(static_cast<char>(0));
    done->SetSender(0);
    done->SetIncoming();
    table_.Deliver(done, s.GetGameObjectID());
    done->Release();
    EXPECT_EQ(s.GetSelectedSlot(), 1);
}

// Each item of slots 0-3 hangs its node on the body, named after its model; the node of an
// emptied slot comes off, and so does slot 1's when the slot-0 firearm carries that weapon.
// The item in hand is then one of these nodes.
TEST_F(InventoryChangeTest, ItemNodesHangOnTheBodyAndComeOffWithTheirItems) {
    SimHuman& s = Troop(10, kAlly);
    ASSERT_NE(s.GetNode(), nullptr);
    KQNode& body = *s.GetNode();
    const std::uint32_t bare = body.GetNumberOfChildren();
    Add(s, 0, 4, true);
    Add(s, 2, 5, true);
    Add(s, 4, 5, true);
    ASSERT_NE(s.GetItemNode(0), nullptr);
    ASSERT_NE(s.GetItemNode(2), nullptr);
    EXPECT_EQ(s.GetItemNode(1), nullptr);
    EXPECT_EQ(body.GetNumberOfChildren(), bare + 2u) << "slot 4 has no node on the body";
    EXPECT_EQ(s.GetItemNode(0)->GetParent(), body.GetInterface());
    EXPECT_EQ(s.GetWeaponNode(), s.GetItemNode(0));
    for (const std::string& condition : asserts_.Conditions())
        EXPECT_EQ(condition.find("mWeaponNode"), std::string::npos) << "a weapon in hand has its node";
    s.SelectItem(2);
    EXPECT_EQ(s.GetWeaponNode(), s.GetItemNode(2));

    Remove(s, 2, true);
    EXPECT_EQ(s.GetItemNode(2), nullptr);
    EXPECT_EQ(s.GetWeaponNode(), nullptr) << "the item in hand went";
    EXPECT_EQ(body.GetNumberOfChildren(), bare + 1u);
    // A firearm with its attached weapon (data id 7) carries slot 1's model itself.
    Add(s, 0, 7, true);
    Add(s, 1, 8, true);
    EXPECT_EQ(s.GetItemNode(1), nullptr);
    EXPECT_EQ(body.GetNumberOfChildren(), bare + 1u);
}

TEST_F(InventoryChangeTest, TheCacheStaysWhileItsWeaponOrTheAttachedOneRemains) {
    SimHuman& s = Troop(10, kAlly);
    Add(s, 0, 7, false);
    Add(s, 1, 8, false);
    Remove(s, 0, false);
    EXPECT_NE(At(s, 1, false), nullptr) << "slot 1 still holds the attached weapon";
    Remove(s, 1, false);
    EXPECT_EQ(s.GetDroppedInventory()->CountItems(), 0u);
    Add(s, 0, 7, false);
    Send(s, kMsgID_DropWeaponCache, -1, KQVector3(3.0f, 2.0f, 0.0f));
    EXPECT_TRUE(s.GetCachePosition().IsEqual(KQVector3(3.0f, 2.0f, 0.0f)));
}

TEST_F(InventoryChangeTest, ASwapSendsOneOrTwoSlotsInOrder) {
    for (const std::uint16_t cachedGun : {5, 7}) {
        SCOPED_TRACE(cachedGun);
        const std::uint32_t base = cachedGun * 10;
        SimHuman& taker = Troop(base + 1, kPlayer);
        SimHuman& fallen = Troop(base + 2, kAlly);
        Add(taker, 0, 3, true);
        Add(fallen, 0, cachedGun, false);
        Send(fallen, kMsgID_ControllerManipulated, -1, static_cast<unsigned int>(taker.GetGameObjectID()));
        ASSERT_EQ(taker.GetSwapPartner(), &fallen);
        EXPECT_TRUE(taker.IsSwappingWeapons());
        recorder_.Clear();
        taker.SwapWeapons();
        Flush();
        // First the taker's own cache (he is its owner at his first swap) is laid where he
        // stands; then his weapon goes into it, the cached one comes to him, and the fallen
        // soldier's cache is emptied.
        std::vector<std::uint16_t> expected = {kMsgID_AddInventoryItem, kMsgID_DropWeaponCache,
                                               kMsgID_AddInventoryItem, kMsgID_AddInventoryItem,
                                               kMsgID_RemoveInventoryItem};
        if (cachedGun == 7) {
            // Slot 1: the taker has nothing there, the cache neither.
            expected.push_back(kMsgID_RemoveInventoryItem);
            expected.push_back(kMsgID_RemoveInventoryItem);
        }
        expected.push_back(kMsgID_EntireKitSent);
        EXPECT_EQ(recorder_.IDs(), expected);
        const KQGameMessage* toOwner = recorder_.Last(kMsgID_AddInventoryItem);
        ASSERT_NE(toOwner, nullptr);
        EXPECT_EQ(toOwner->GetPayloadUInt(0), taker.GetGameObjectID()) << "the cached weapon comes to the taker";
        EXPECT_EQ(toOwner->GetPayloadUShort(3), cachedGun);
        EXPECT_FALSE(taker.IsSwappingWeapons());
        EXPECT_EQ(taker.GetItemOwner(), &fallen) << "the next swap fills the fallen soldier's cache";
    }
    // The first message of a soldier that never swapped before fills its own cache.
    recorder_.Clear();
    SimHuman& a = Troop(1, kPlayer);
    SimHuman& b = Troop(2, kAlly);
    Add(a, 0, 3, true);
    Add(b, 0, 5, false);
    a.SetSwapPartner(&b);
    a.SwapWeapons();
    Flush();
    ASSERT_FALSE(recorder_.IDs().empty());
    EXPECT_EQ(recorder_.IDs().front(), kMsgID_AddInventoryItem);
}

TEST_F(InventoryChangeTest, AnActorTreatsTheDownedOrTakesTheCache) {
    SimHuman& patient = Troop(10, kAlly);
    SimHuman& medic = Troop(11, kAlly);
    SimHuman& other = Troop(12, kAlly);
    Send(patient, kMsgID_ControllerManipulated, -1, 99u);  // no such soldier
    EXPECT_FALSE(medic.IsBusy());
    Apply(patient, 10, 0x42);
    Send(patient, kMsgID_ControllerManipulated, -1, 11u);
    EXPECT_EQ(medic.GetPatient(), &patient);
    // A busy actor does nothing more.
    Add(patient, 0, 5, false);
    Apply(other, 0, 0x02);
    Send(other, kMsgID_ControllerManipulated, -1, 11u);
    EXPECT_FALSE(medic.IsSwappingWeapons());
    // From a client: dropped.
    BeClient();
    Add(other, 0, 5, false, SimHuman::kClassID_Firearm, 3, 0);
    Send(other, kMsgID_ControllerManipulated, 2, 10u);
    EXPECT_FALSE(patient.IsSwappingWeapons());
}

TEST_F(InventoryChangeTest, ManningAGunTakesItsPlaceAndFacing) {
    SimHuman& s = Troop(10, kAlly);
    TestGun gun;
    gun.SetGameObjectID(50);
    table_.mObjects[50] = &gun;
    simulation_test::TestController crate;
    table_.mObjects[51] = &crate;
    s.GetCurrentState().SetFiringWeapon(true);
    Send(s, kMsgID_ManStationaryGun, -1, 51u);
    EXPECT_FALSE(s.GetCurrentState().IsFiringWeapon());
    EXPECT_FALSE(s.IsManningGun()) << "not a gun";
    Send(s, kMsgID_ManStationaryGun, -1, 99u);
    EXPECT_FALSE(s.IsManningGun());
    s.SetStance(SimHuman::kCrouchStanceType);
    Send(s, kMsgID_ManStationaryGun, -1, 50u);
    EXPECT_TRUE(s.IsManningGun());
    EXPECT_TRUE(s.GetLocation().IsEqual(KQVector3(4.0f, 4.0f, 0.0f)));
    EXPECT_NEAR(s.GetFacingDirection().y, 1.0f, 1e-5f);
    EXPECT_EQ(s.GetStance(), 0);
    EXPECT_EQ(gun.mGunner, &s);
    EXPECT_TRUE(s.HasGunTriggers()) << "his trigger works the gun";

    // Leaving lets the gun go and gives the trigger back to the item in hand.
    Send(s, kMsgID_UnManStationaryGun, -1);
    EXPECT_FALSE(s.IsManningGun());
    EXPECT_EQ(gun.mGunner, nullptr);
    EXPECT_FALSE(s.HasGunTriggers());
    table_.mObjects.erase(50);
    table_.mObjects.erase(51);
}

// The soldier's burst flag follows the gun: a start the gun refuses feeds and ends nothing.
TEST_F(InventoryChangeTest, TheGunnersTriggerDrivesTheGunsBursts) {
    SimHuman& s = Troop(10, kAlly);
    TestGun gun;
    gun.SetGameObjectID(50);
    table_.mObjects[50] = &gun;
    Send(s, kMsgID_ManStationaryGun, -1, 50u);
    ASSERT_TRUE(s.IsManningGun());

    gun.mRefuse = true;
    s.OnGunUsePressed();
    s.OnGunUseHeld();
    s.OnGunUseReleased();
    EXPECT_EQ(gun.mStarts, 1);
    EXPECT_EQ(gun.mFeeds, 0) << "no burst runs";
    EXPECT_EQ(gun.mStops, 0) << "no burst to end";
    EXPECT_FALSE(s.GetCurrentState().IsFiringWeapon());

    gun.mRefuse = false;
    s.OnGunUsePressed();
    EXPECT_TRUE(s.GetCurrentState().IsFiringWeapon());
    s.OnGunUsePressed();
    EXPECT_EQ(gun.mStarts, 2) << "a running burst is not started again";
    s.OnGunUseHeld();
    s.OnGunUseReleased();
    EXPECT_EQ(gun.mFeeds, 1);
    EXPECT_EQ(gun.mStops, 1);
    EXPECT_FALSE(s.GetCurrentState().IsFiringWeapon());
    table_.mObjects.erase(50);
}

TEST_F(InventoryChangeTest, RefillsAndTheKitFileName) {
    SimHuman& s = Troop(10, kAlly);
    Add(s, 0, 3, true);
    Add(s, 3, 4, true);
    Send(s, kMsgID_ReplenishInventory, -1);
    EXPECT_EQ(dynamic_cast<const KitGun*>(At(s, 0))->mRefills, 1);
    EXPECT_EQ(dynamic_cast<const KitGun*>(At(s, 3))->mRefills, 1);

    Send(s, kMsgID_SetKitFilename, -1, "kits\\rifleman.kit");
    EXPECT_STREQ(s.GetKitFilename().CStr(), "kits\\rifleman.kit");
    Send(s, kMsgID_SetKitFilename, -1, std::string(400, 'k').c_str());
    EXPECT_STREQ(s.GetKitFilename().CStr(), "kits\\rifleman.kit") << "too long";
    KQGameMessage* other = KQGameMessage::Create(kMsgID_SetKitFilename);
    other->AddPayload(11u);
    other->AddPayload("kits\\medic.kit");
    table_.Deliver(other, 10);
    other->Release();
    EXPECT_STREQ(s.GetKitFilename().CStr(), "kits\\rifleman.kit") << "another soldier's name";
}

TEST_F(InventoryChangeTest, ASlotIsAskedForOnlyWhenItCanBeTaken) {
    SimHuman& s = Troop(10, kAlly);
    Add(s, 0, 3, true);
    Add(s, 1, 4, true);
    s.SelectItem(0);
    s.SelectInventorySlot(0);
    EXPECT_EQ(s.GetPendingSlot(), -1) << "already in hand";
    s.SelectInventorySlot(4);
    EXPECT_EQ(s.GetPendingSlot(), -1) << "empty";
    s.SelectInventorySlot(9);
    EXPECT_EQ(s.GetPendingSlot(), -1) << "no such slot";
    s.SelectInventorySlot(1);
    EXPECT_EQ(s.GetPendingSlot(), 1);
    s.SelectItem(1);
    s.SelectInventorySlot(0);
    s.SelectInventorySlot(1);
    EXPECT_EQ(s.GetPendingSlot(), 0) << "a second request waits for the first";
    // A rocket launcher is not taken up lying down.
    s.SelectItem(1);
    const_cast<KitGun*>(dynamic_cast<const KitGun*>(At(s, 0)))->mMotionType = SimHuman::kRocketLauncherMotionType;
    s.SetStance(SimHuman::kProneStanceType);
    s.SelectInventorySlot(0);
    EXPECT_EQ(s.GetPendingSlot(), -1);
}

}  // namespace
