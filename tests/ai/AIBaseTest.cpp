// The AI base and the company AI without a simulation: a fresh AI's stream form, the owner ids
// of platoons and fire teams and their decoding, the route queries of levels without a route,
// and a company that makes its units in index order, steps them unless the AI is off and
// streams them (appending when read, an unknown vehicle kind read as a jet).
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ai/AI.h"
#include "ai/CompanyAI.h"
#include "ai/IHumanAI.h"
#include "ai/PlatoonAI.h"
#include "ai/VehicleAIBase.h"
#include "ai/VokAIMgr.h"
#include "ai/AITestSupport.h"
#include "core/debug/KQAssert.h"
#include "frame/messages/VokStreamReader.h"
#include "support/TestDrives.h"

namespace {

// Adds nothing but an empty Update, so the tests see the base's own behaviour.
class PlainAI : public AI {
public:
    void Update() override {}
};

using ai_test::CountingVehicle;

// Makes a CountingVehicle whatever the kind, whose counters show how often the company reached it;
// a test may static_cast the company's vehicle because of this.
class VehicleFactory : public IHumanAIFactory {
public:
    IHumanAI* CreateHumanAI(std::uint32_t) override { return nullptr; }
    VehicleAIBase* CreateVehicleAI(std::uint32_t id, std::uint8_t kind) override {
        return new CountingVehicle(id, kind);
    }
};

// Global, since the assert handler is a plain function with no fixture to reach; SetUp zeroes it
// for each test.
int gAsserts = 0;
void CountAssert(const char*, std::int32_t, const char*) { ++gAsserts; }

class AIBaseTest : public testing::Test {
protected:
    // The old handler and factory are kept and put back in TearDown. That has to happen before
    // factory_ is destroyed with the fixture, or the registered pointer would outlive it.
    void SetUp() override {
        previousAssert_ = KQSetAssertHandler(&CountAssert);
        previousFactory_ = IHumanAIFactory::Set(&factory_);
        gAsserts = 0;
    }
    void TearDown() override {
        IHumanAIFactory::Set(previousFactory_);
        KQSetAssertHandler(previousAssert_);
    }
    static std::string Bytes(const AI& ai) {
        std::ostringstream out;
        ai.Write(out);
        return out.str();
    }

    VehicleFactory factory_;
    tavrin::test::ChannelCapture log_{0};

private:
    KQAssertHandler previousAssert_ = nullptr;
    IHumanAIFactory* previousFactory_ = nullptr;
};

TEST_F(AIBaseTest, AFreshAIHasNoOwnerNoNameAndAnEmptyScript) {
    PlainAI ai;
    EXPECT_EQ(ai.GetOwnerID(), -1);
    EXPECT_TRUE(ai.GetName().IsEmpty());
    EXPECT_TRUE(ai.IsScriptEmpty());
    EXPECT_EQ(Bytes(ai), std::string(6, '\0')) << "a zero name length, then the empty script's class id 0";
    PlainAI other;
    EXPECT_EQ(other.GetSerialNumber(), ai.GetSerialNumber() + 1) << "each script takes the next serial";

    ai.SetName("Gate");
    // A value other than the fresh -1, so that the reader's -1 below shows it was not carried
    // over.
    ai.SetOwnerID(0x1FFFFF);
    std::istringstream in(Bytes(ai));
    VokStreamReader reader(in, "test");
    ASSERT_TRUE(other.Read(reader));
    EXPECT_EQ(other.GetName(), "Gate");
    EXPECT_EQ(other.GetOwnerID(), -1) << "the owner id is not streamed";
}

TEST_F(AIBaseTest, OwnerIdsPackTheUnitsAndDecodeBack) {
    struct Case {
        std::uint32_t company, platoon, team;
        bool platoonAI;
        std::uint32_t id;
    };
    // The company is shifted by 26 bits, the platoon by 21 and the team by 16, with the bits below
    // set to one. Company 1, platoon 2, team 3 is 0x04000000 + 0x00400000 + 0x00030000 + 0xFFFF =
    // 0x0443FFFF; the platoon's own id fills the team bits as well, giving 0x045FFFFF. Team 31
    // would give that same pattern, so the highest case stops at 30.
    const Case cases[] = {{0, 0, 0, true, 0x1FFFFFu},   {0, 0, 0, false, 0xFFFFu},      {1, 2, 0, true, 0x045FFFFFu},
                          {1, 2, 3, false, 0x0443FFFFu}, {40, 0, 0, true, 0xA01FFFFFu}, {63, 31, 30, false, 0xFFFEFFFFu}};
    for (const Case& c : cases) {
        std::int32_t id = 0;
        ASSERT_TRUE(c.platoonAI ? AI::MakePlatoonOwnerID(c.company, c.platoon, id)
                                : AI::MakeFireTeamOwnerID(c.company, c.platoon, c.team, id));
        // Compared unsigned, because companies from 32 up set the sign bit.
        EXPECT_EQ(static_cast<std::uint32_t>(id), c.id) << c.company << "." << c.platoon << "." << c.team;
        const AIOwnerUnit unit = AI::DecodeOwnerID(id);
        EXPECT_EQ(unit.mKind, c.platoonAI ? AIOwnerUnit::Kind::kPlatoon : AIOwnerUnit::Kind::kFireTeam);
        EXPECT_EQ(unit.mCompany, c.company);
        EXPECT_EQ(unit.mPlatoon, c.platoon);
        if (!c.platoonAI) {
            EXPECT_EQ(unit.mTeam, c.team);
        }
    }
    // Platoon and team have five bits each, so 32 does not fit, as 64 does not fit the company's
    // six.
    std::int32_t id = 7;
    EXPECT_FALSE(AI::MakePlatoonOwnerID(64, 0, id)) << "six bits of company";
    EXPECT_FALSE(AI::MakePlatoonOwnerID(0, 32, id));
    EXPECT_FALSE(AI::MakeFireTeamOwnerID(0, 0, 32, id));
    EXPECT_EQ(id, 7) << "a refused id is left as it was";
    // 0xFFFF is already company 0, platoon 0, team 0, so 0xFFFE is the last object id below the
    // packed ones.
    for (const std::int32_t objectID : {0, 42, 0xFFFE}) {
        const AIOwnerUnit unit = AI::DecodeOwnerID(objectID);
        EXPECT_EQ(unit.mKind, AIOwnerUnit::Kind::kObject);
        EXPECT_EQ(unit.mObjectID, static_cast<std::uint32_t>(objectID));
    }
}

TEST_F(AIBaseTest, LevelsWithoutARouteAssertOnceAndAnswerNothing) {
    CompanyAI company;
    EXPECT_TRUE(company.IsCompanyAI());
    EXPECT_FALSE(company.IsPlatoonAI() || company.IsFireTeamAI() || company.IsHumanAI() || company.IsVehicleAI());
    // Six queries but two asserts: one for the point count and one for the point, with the later
    // rounds silent.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(company.GetNumRoutePoints(), 0u);
        const KQVector3& point = company.GetRoutePoint(5);
        EXPECT_EQ(point.x + point.y + point.z, 0.0f);
    }
    EXPECT_EQ(gAsserts, 2) << "each query's site reports once";
}

TEST_F(AIBaseTest, ACompanyMakesItsUnitsInIndexOrder) {
    CompanyAI company;
    // The index has to equal the number of platoons already made, so 1 is refused while the
    // company is empty and accepted once 0 exists.
    EXPECT_EQ(company.CreatePlatoonAI(0, 1, "Second"), nullptr);
    EXPECT_NE(log_.Text().find("CompanyAI::CreatePlatoonAI() Cannot create platoon Second\n"), std::string::npos);
    EXPECT_EQ(company.GetNumPlatoonAIs(), 0u);
    PlatoonAI* first = company.CreatePlatoonAI(0, 0, "First");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetOwnerID(), 0x1FFFFF);
    EXPECT_EQ(first->GetName(), "First");
    ASSERT_NE(company.CreatePlatoonAI(0, 1, "Second"), nullptr);
    EXPECT_EQ(company.GetPlatoonAI(1)->GetOwnerID(), 0x3FFFFF);
    EXPECT_EQ(company.GetPlatoonAI(2), nullptr);
    EXPECT_EQ(company.GetOwnerID(), -1) << "a company has no owner id";

    log_.Clear();
    // The vehicle kinds share one index sequence: the helicopter is refused at 1, the truck takes
    // 0 and the jet then takes 1.
    EXPECT_EQ(company.CreateHelicopterAI(0, 1, "Hawk", 30), nullptr);
    EXPECT_NE(log_.Text().find("CompanyAI::CreateHelicopterAI() Cannot create vehicle Hawk\n"), std::string::npos);
    VehicleAIBase* truck = company.CreateGroundVehicleAI(0, 0, "Truck", 20);
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(truck->GetControllerID(), 20u);
    EXPECT_EQ(truck->GetCompanyIndex(), 0);
    EXPECT_TRUE(truck->IsGroundVehicleAI());
    EXPECT_NE(company.CreateJetAI(0, 1, "Jet", 21), nullptr);
    EXPECT_EQ(company.GetVehicleAI(2), nullptr);
    // The two are the platoon and the helicopter refused above; asking for an index past the end
    // gives null without an assert.
    EXPECT_EQ(gAsserts, 2) << "each refusal asserts";
}

TEST_F(AIBaseTest, ACompanyStepsPlatoonsThenVehiclesOnlyWhileTheAIIsOn) {
    // The AI starts switched on, and the one toggle turns it off. The manager is deleted at the
    // end so that it does not outlive the test.
    VokAIMgr* mgr = VokAIMgr::Create();
    CompanyAI company;
    auto* truck = static_cast<CountingVehicle*>(company.CreateGroundVehicleAI(0, 0, "Truck", 20));
    company.WarnHumansInVehiclePaths();
    company.Update();
    EXPECT_EQ(truck->mWarnings, 1);
    EXPECT_EQ(truck->mUpdates, 1);
    mgr->ToggleAI();
    company.WarnHumansInVehiclePaths();
    company.Update();
    EXPECT_EQ(truck->mWarnings, 1) << "nothing is touched while the AI is off";
    EXPECT_EQ(truck->mUpdates, 1);
    delete mgr;
}

TEST_F(AIBaseTest, ACompanyStreamsItsUnitsAndReadsThemAfterThoseItHas) {
    CompanyAI empty;
    std::string bytes(6, '\0');
    bytes += std::string(8, '\0');
    EXPECT_EQ(Bytes(empty), bytes) << "the AI part and two zero counts";

    CompanyAI written;
    written.SetName("Valley Guard");
    ASSERT_NE(written.CreatePlatoonAI(0, 0, "Pump Watch"), nullptr);
    ASSERT_NE(written.CreateGroundVehicleAI(0, 0, "Truck", 20), nullptr);
    ASSERT_NE(written.CreateHelicopterAI(0, 1, "Hawk", 21), nullptr);
    ASSERT_NE(written.CreateJetAI(0, 2, "Jet", 22), nullptr);
    std::string form = Bytes(written);

    CompanyAI read;
    // With one platoon already there, the written platoon 0 has to land at index 1. Its owner id
    // is made from the new place, 0x3FFFFF, and is not the 0x1FFFFF it had when written.
    ASSERT_NE(read.CreatePlatoonAI(0, 0, "Already"), nullptr);
    std::istringstream in(form);
    VokStreamReader reader(in, "test");
    ASSERT_TRUE(read.Read(reader));
    EXPECT_EQ(reader.Left(), 0u);
    EXPECT_EQ(read.GetName(), "Valley Guard");
    ASSERT_EQ(read.GetNumPlatoonAIs(), 2u) << "appended after the platoon it had";
    EXPECT_EQ(read.GetPlatoonAI(1)->GetName(), "Pump Watch");
    EXPECT_EQ(read.GetPlatoonAI(1)->GetOwnerID(), 0x3FFFFF) << "the owner id of its place";
    ASSERT_EQ(read.GetNumVehicleAIs(), 3u);
    const VehicleAIBase::Kind kinds[] = {VehicleAIBase::kGround, VehicleAIBase::kHelicopter, VehicleAIBase::kJet};
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read.GetVehicleAI(i)->GetKind(), kinds[i]);
        EXPECT_EQ(read.GetVehicleAI(i)->GetControllerID(), 20u + i);
    }
    EXPECT_EQ(Bytes(*read.GetVehicleAI(0)), Bytes(*written.GetVehicleAI(0)));

    // An unknown kind code reads as a jet: the ground vehicle's code (the first i32 after
    // the platoon part and the vehicle count) made 7.
    CompanyAI one;
    ASSERT_NE(one.CreateGroundVehicleAI(0, 0, "Truck", 20), nullptr);
    std::string odd = Bytes(one);
    // Byte 14: six of the AI part with its empty name, four of platoon count with no platoons
    // following, four of vehicle count. Writing the low byte is enough for a small code stored
    // little-endian.
    odd[6 + 4 + 4] = 7;
    std::istringstream oddIn(odd);
    VokStreamReader oddReader(oddIn, "test");
    CompanyAI seven;
    ASSERT_TRUE(seven.Read(oddReader));
    ASSERT_EQ(seven.GetNumVehicleAIs(), 1u);
    EXPECT_EQ(seven.GetVehicleAI(0)->GetKind(), VehicleAIBase::kJet);
}

TEST_F(AIBaseTest, AShortOrInflatedCompanyIsRefused) {
    CompanyAI written;
    ASSERT_NE(written.CreatePlatoonAI(0, 0, "Pump Watch"), nullptr);
    ASSERT_NE(written.CreateGroundVehicleAI(0, 0, "Truck", 20), nullptr);
    const std::string form = Bytes(written);
    // The cuts run from no bytes to one short of the whole, with a fresh reader and company so
    // that none leans on an earlier one.
    for (std::size_t cut = 0; cut < form.size(); ++cut) {
        std::istringstream in(form.substr(0, cut));
        VokStreamReader reader(in, "test");
        CompanyAI read;
        EXPECT_FALSE(read.Read(reader)) << "cut at " << cut;
    }
    std::string inflated = form;
    // Offset 6 follows the unnamed AI part; 0x7F turns the count of 1 into 127 platoons, far more
    // than the bytes can hold.
    inflated[6] = '\x7F';  // the platoon count
    std::istringstream in(inflated);
    VokStreamReader reader(in, "test");
    CompanyAI read;
    EXPECT_FALSE(read.Read(reader));
    EXPECT_EQ(read.GetNumPlatoonAIs(), 0u);
}

}  // namespace
