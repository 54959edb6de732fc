// A soldier of the game riding a truck that a blast destroys: the truck hands the blast to
// each of his three damage points, so he dies of the blast (its damage announced as an
// explosion's, the head first) before the truck's own kill.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/equipment/ExplosionData.h"
#include "human/damage/DamageFixture.h"
#include "objects/vehicles/GroundVehicleFixture.h"

namespace objects_test {
namespace {

// The damage tests' data, which also knows the ground vehicles' files.
class RiderData : public human_test::DamageData {
public:
    RiderData() {
        VehicleFile* truck = mVehicleFiles.data();
        truck->SetType(1);
        truck->SetModelName("ground.pob");
        truck->SetBodyMass(3000.0f);
        mVehicles.Add(truck, "truck.vcl");
    }
    const IVokDataTable* GetTable(VokTable table) const override {
        return table == VokTable::Vehicles ? &mVehicles : DamageData::GetTable(table);
    }
    std::vector<VehicleFile> mVehicleFiles = std::vector<VehicleFile>(1);
    tavrin::test::FakeDataTable<VehicleFile> mVehicles;
};

class RiderBlastTest : public human_test::DamageTest {
protected:
    static constexpr std::uint32_t kTruckID = 60;

    void SetUp() override {
        DamageTest::SetUp();
        riderData_.mCombat = data_.mCombat;
        recorder_.Listen({kMsgID_VehicleDamaged});
    }
    // The truck at the place, its driver's seat and its bed's, owned here.
    void Place(TestGroundVehicle& truck, const KQVector3& at) {
        truck.FourWheels();
        truck.mHelpers.push_back({"seat_driver", KQVector3(1.5f, 0.5f, 1.0f)});
        truck.mHelpers.push_back({"seat_truckbed1", KQVector3(-1.0f, 0.5f, 1.2f)});
        truck.SetGameObjectID(kTruckID);
        truck.SetOwner(0);
        bus_test::MessageRef init(kMsgID_InitSimVehicle);
        init->AddPayload("Pump Truck");
        init->AddPayload("truck.vcl");
        init->AddPayload(at);
        init->AddPayload(0u);
        init->AddPayload(1u);
        init->AddPayload(1u);
        init->AddPayload(0.0f);
        truck.Initialize(init.get());
        table_.mObjects[kTruckID] = &truck;
    }

    RiderData riderData_;
};

TEST_F(RiderBlastTest, TheRiderOfATruckABlastDestroysDiesOfTheBlast) {
    TestGroundVehicle truck;
    Place(truck, KQVector3(20.0f, 20.0f, 0.0f));
    SimHuman& rider = Troop(30, kEnemy, KQVector3(18.0f, 20.0f, 0.0f));
    truck.HandleEnterVehicle(rider, false);
    ASSERT_TRUE(rider.IsAttachedToVehicle());
    SimHuman& shooter = Shooter();

    // An anti-tank round's direct hit, a blast of 5000 at any distance.
    ExplosionData blast;
    blast.SetVisualType(2);
    blast.EditCoefficients(0)->mV0 = 1.0f;
    blast.EditCoefficients(0)->mK1 = 5000.0f;
    truck.ApplyExplosion(&shooter, &blast, 0, true, false, true, true, nullptr, 5.0f, KQVector3(23.0f, 20.0f, 1.0f),
                         KQVector3(-1.0f, 0.0f, 0.0f), true);
    Flush();
    EXPECT_TRUE(truck.IsDestructionStarted());

    // His damage as every console hears it, in order.
    std::vector<std::uint32_t> bones;
    std::vector<std::uint8_t> flags;
    for (const KQGameMessage* msg : recorder_.All()) {
        if (msg->GetMessageID() != kMsgID_HumanDamaged || msg->GetPayloadUInt(0) != rider.GetGameObjectID()) continue;
        bones.push_back(msg->GetPayloadUChar(1));
        flags.push_back(msg->GetPayloadUChar(2));
    }
    ASSERT_EQ(bones.size(), 4u) << "each of his three damage points takes the blast, then the truck's kill";
    EXPECT_EQ(bones[0], SimHuman::kHeadBoneType);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(flags[i] & SimHuman::kDamage_Explosion) << int(flags[i]);
        EXPECT_EQ((flags[i] & SimHuman::kDamage_FirstLocation) != 0, i == 0);
    }
    EXPECT_TRUE(flags[0] & SimHuman::kDamage_Killed) << "the blast kills him";
    EXPECT_GT(switches_.mBlasts, 0) << "his hit is recorded as a blast's";
    EXPECT_FALSE(flags[3] & SimHuman::kDamage_Explosion) << "the truck's own kill comes after";
    EXPECT_TRUE(flags[3] & SimHuman::kDamage_Killed);
}

}  // namespace
}  // namespace objects_test
