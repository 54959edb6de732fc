// The squad orders: the order the aim offers (the context-order table), the platoon's say,
// each order's message and where it goes, the voice commands, and the sender rule of the
// order messages.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "hud/IVokDisplayMgr.h"
#include "simulation/CombatFixture.h"
#include "simulation/orders/ISimSquadOrderAI.h"
#include "simulation/orders/SimSquadOrders.h"
#include "simulation/placement/ISimPlacementWorld.h"

namespace simulation_test {
namespace {

using O = SimSquadOrders;

// A soldier, vehicle or gun of the order tests: its platoon, wounds, look and the items of
// slots 0 to 3.
class OrderObject : public CombatController {
public:
    // The soldier side of an OrderObject. It keeps no state of its own: platoon and wounds are
    // read from the owner on each call, so a test can change mPlatoon or mIncapacitated at any
    // time and the next order question sees it.
    class Part : public sim_test::SimHumanPart {
    public:
        explicit Part(OrderObject& owner) : SimHumanPart(owner), mObject(owner) {}
        std::int32_t GetPlatoonID() const override { return mObject.mPlatoon; }
        bool IsIncapacitated() const override { return mObject.mIncapacitated; }
        std::uint8_t GetSelectedSlot() const override { return 0; }
        KQVector3 GetMuzzlePosition(std::int32_t slot) const override { return mObject.GetMuzzlePosition(slot); }

    private:
        OrderObject& mObject;
    };

    // mPart gets a reference to an object that is still being built. Part's constructor only
    // stores it in mObject and hands it to its base.
    OrderObject() : mPart(*this) {}
    // Hold adds no reference, so a slot takes over the one that came with the new FakeItem, and
    // this loop gives it back. A test that holds an item must not release it as well.
    ~OrderObject() override {
        for (FakeItem* item : mSlots)
            if (item) item->Release();
    }
    // The part exists in every object, but it is handed out only when mHuman is set. Vehicles and
    // guns therefore answer null, which is how calling code can tell them from soldiers.
    ISimHuman* GetSimHumanInterface() override { return mHuman ? &mPart : nullptr; }
    const ISimHuman* GetSimHumanInterfaceConst() const override { return mHuman ? &mPart : nullptr; }
    // Derived from the class id, so an object of class 26 or 52 is never a vehicle, and a new
    // vehicle class would have to be added here.
    bool IsSimVehicle() const override { return GetClassID() == 40; }
    KQVector3 GetLookDirection() const override { return mLook; }
    // Slots outside 0 to 3 give null instead of reading past mSlots, so a search may ask for more
    // slots than the object has.
    KQObject* GetItem(std::int32_t slot) const override { return slot >= 0 && slot < 4 ? mSlots[slot] : nullptr; }
    void Hold(std::int32_t slot, FakeItem* item) { mSlots[slot] = item; }

    std::int32_t mPlatoon = 0;
    bool mIncapacitated = false;
    KQVector3 mLook{1.0f, 0.0f, 0.0f};
    FakeItem* mSlots[4] = {};
    Part mPart;
};

// The registered factory takes no arguments, so the class id has to be compiled in: each id gets
// its own instance of the template. Class 26 alone becomes a soldier; 40 and 52 come out with
// mHuman false.
template <std::uint16_t ID>
KQStreamable* MakeOrderObject() {
    auto* made = new OrderObject();
    made->mClassID = ID;
    made->mHuman = ID == 26;
    return made;
}

// The aim as the display reports it.
class AimDisplay : public VokDisplayStandIn {
public:
    // Null means nothing is under the aim; the aim point is still reported then, and stays where
    // the test put it.
    IVokSimController* GetAimTarget() const override { return mTarget; }
    KQVector3 GetAimPoint() const override { return mPoint; }
    IVokSimController* mTarget = nullptr;
    KQVector3 mPoint{50.0f, 0.0f, 0.0f};
};

// The platoon AI takes the orders of its set and keeps what it was asked.
class PlatoonAI : public ISimSquadOrderAI {
public:
    // The answer depends on the order number alone; platoon, point and target are ignored. A test
    // thus refuses an order by leaving its number out of mTakes, and sees which order the
    // simulation falls back to.
    bool CanIssueOrder(const std::int32_t&, const KQVector3&, VokSimController*, std::int32_t orderType) override {
        const auto order = static_cast<std::uint32_t>(orderType);
        mAsked.push_back(order);
        return mTakes.count(order) != 0;
    }
    bool IsHoldingPosition(const std::int32_t&) const override { return mHoldingPosition; }
    bool IsHoldingFire(const std::int32_t&) const override { return mHoldingFire; }
    bool mHoldingPosition = false;
    bool mHoldingFire = false;
    std::set<std::uint32_t> mTakes;
    std::vector<std::uint32_t> mAsked;
};

// Every floor is at height 0.
class FlatWorld : public ISimPlacementWorld {
public:
    // Accepts the point and leaves it unchanged, so the positions the tests expect are exactly the
    // ones they put in.
    bool FixupLocation(KQVector3&, bool) override { return true; }
    bool FindHeight(const KQVector3&, float& height) const override {
        height = 0.0f;
        return true;
    }
    bool PlaceOnGround(KQVector3&, float) const override { return true; }
    std::uint32_t GetNumNavPolygons() const override { return 0; }
    KQVector3 GetNavPolygonCenter(std::uint32_t) const override { return KQVector3(0.0f, 0.0f, 0.0f); }
};

constexpr std::uint32_t kSoldier = 1;

// Fixture with one soldier, id 1 on team 1 at the origin, who is the avatar of player 0. The
// display, the platoon AI and the placement world are members of the fixture but are installed
// through global or simulation pointers, so they have to be taken out again before the fixture
// dies.
class SquadOrdersTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        IKQClassUtils* classes = IKQClassUtils::Get();
        // The three classes must be registered before the first Object call, which makes its
        // objects by class id.
        classes->RegisterClass(26, &MakeOrderObject<26>);
        classes->RegisterClass(40, &MakeOrderObject<40>);
        classes->RegisterClass(52, &MakeOrderObject<52>);
        // Set returns the instance it replaces; it is kept so that TearDown can put it back for
        // tests that run later in the same process.
        previousDisplay_ = IVokDisplayMgr::Set(&display_);
        previousAI_ = ISimSquadOrderAI::Set(&ai_);
        sim_->SetPlacementWorld(&world_);
        soldier_ = Object(kSoldier, 26, KQVector3(0.0f, 0.0f, 0.0f), 1);
        // IssueCommand and HandleVoiceCommand take no soldier, so the avatar of the first active
        // player is what ties them to soldier 1. Pointing mAvatarID elsewhere is how a test runs
        // them without a soldier.
        state_.PlayerAt(0).mAvatarID = kSoldier;
        state_.SetFirstActivePlayerNdx(0);
        // Orders 1 to 9 are the ones the aim can offer in these tests. Taking them all is the
        // starting point, from which a case removes what it wants refused.
        ai_.mTakes = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    }
    // The base TearDown comes last because sim_ is still needed to drop the pointer to world_.
    void TearDown() override {
        sim_->SetPlacementWorld(nullptr);
        ISimSquadOrderAI::Set(previousAI_);
        IVokDisplayMgr::Set(previousDisplay_);
        CombatTest::TearDown();
    }
    OrderObject* Object(std::uint32_t id, std::uint16_t classID, const KQVector3& at, std::int32_t team) {
        // The cast is unchecked. It holds because the factories registered in SetUp for 26, 40 and
        // 52 build an OrderObject; any other class id must not be passed here.
        return static_cast<OrderObject*>(Make(id, classID, at, 0, team));
    }
    // An object of the context cases, under the next free id.
    OrderObject* Made(std::uint16_t classID, const KQVector3& at, std::int32_t team) {
        // Ids are handed out in rising order from nextID_, so a case can read nextID_ beforehand
        // and know the id its first object will get.
        OrderObject* made = Object(nextID_++, classID, at, team);
        made_.push_back(made);
        return made;
    }
    std::uint32_t Context(KQVector3& point, std::uint32_t& target) {
        // A marker that no object here has as its id. It lets a test tell a target that was left
        // alone from one that was written, even if the written value were 0.
        target = 12345;
        return sim_->GetContextOrder(kSoldier, point, target);
    }
    void Multiplayer() { state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer); }

    AimDisplay display_;
    PlatoonAI ai_;
    FlatWorld world_;
    OrderObject* soldier_ = nullptr;
    std::uint32_t nextID_ = 2;
    std::vector<OrderObject*> made_;

private:
    IVokDisplayMgr* previousDisplay_ = nullptr;
    ISimSquadOrderAI* previousAI_ = nullptr;
};

// Walks the context orders from one table. A row changes the shared scene through arrange, then
// order, target and point are checked together, because a default order may still report the
// target under the aim while its point stays the aim point.
TEST_F(SquadOrdersTest, TheAimOffersTheOrderOfItsTable) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::uint32_t order;
        std::uint32_t target;  // 12345: left as it was; kFirst: the case's first object
        KQVector3 point;
    };
    const KQVector3 aim(50.0f, 0.0f, 0.0f);
    // Stands for an id that is not known while the table is built, since ids keep rising from case
    // to case. The loop replaces it with the real one.
    constexpr std::uint32_t kFirst = 1u << 30;
    // The lambdas capture by reference and run later, one per round of the loop, after the scene
    // was reset. In the first row the aim point (1, 1, 0) is about 1.41 from the soldier at the
    // origin, which is inside 2.0.
    const Case cases[] = {
        {"an aim point within 2.0 of the soldier: regroup", [&] { display_.mPoint = KQVector3(1.0f, 1.0f, 0.0f); },
         9, 12345, KQVector3(1.0f, 1.0f, 0.0f)},
        {"regroup refused: advance",
         [&] {
             display_.mPoint = KQVector3(1.0f, 1.0f, 0.0f);
             ai_.mTakes = {1};
         },
         1, 12345, KQVector3(1.0f, 1.0f, 0.0f)},
        {"regroup and advance refused: nothing",
         [&] {
             display_.mPoint = KQVector3(1.0f, 1.0f, 0.0f);
             // With no order left the answer is 0, yet the point is still filled in with the aim
             // point.
             ai_.mTakes = {};
         },
         0, 12345, KQVector3(1.0f, 1.0f, 0.0f)},
        {"an enemy soldier: the default, never attack",
         [&] { display_.mTarget = Made(26, KQVector3(20.0f, 0.0f, 0.0f), 2); }, 1, kFirst, aim},
        {"a friendly soldier of another platoon: escort",
         [&] {
             OrderObject* friendly = Made(26, KQVector3(20.0f, 0.0f, 0.0f), 1);
             // The giving soldier keeps platoon 0, so 1 makes this one a stranger of the same
             // side. The expected point is the friendly's own position and not the aim point at x
             // 50.
             friendly->mPlatoon = 1;
             display_.mTarget = friendly;
         },
         4, kFirst, KQVector3(20.0f, 0.0f, 0.0f)},
        {"escort refused: protect",
         [&] {
             OrderObject* friendly = Made(26, KQVector3(20.0f, 0.0f, 0.0f), 1);
             friendly->mPlatoon = 1;
             display_.mTarget = friendly;
             // Order 4 is missing from the set, so the choice moves on to 3 before it falls back
             // to the default 1.
             ai_.mTakes = {1, 3};
         },
         3, kFirst, KQVector3(20.0f, 0.0f, 0.0f)},
        {"multiplayer never escorts: protect",
         [&] {
             // mTakes still holds 4 here, so it is the game mode and not the platoon AI that rules
             // escort out.
             Multiplayer();
             OrderObject* friendly = Made(26, KQVector3(20.0f, 0.0f, 0.0f), 1);
             friendly->mPlatoon = 1;
             display_.mTarget = friendly;
         },
         3, kFirst, KQVector3(20.0f, 0.0f, 0.0f)},
        {"a wounded soldier of the platoon: send the medic",
         [&] {
             OrderObject* wounded = Made(26, KQVector3(20.0f, 0.0f, 0.0f), 1);
             // The platoon stays at its default 0, the same as the giving soldier's; the wound
             // alone separates this case from the healthy soldier in the next one.
             wounded->mIncapacitated = true;
             display_.mTarget = wounded;
         },
         8, kFirst, KQVector3(20.0f, 0.0f, 0.0f)},
        {"a healthy soldier of the platoon: the default",
         [&] { display_.mTarget = Made(26, KQVector3(20.0f, 0.0f, 0.0f), 1); }, 1, kFirst, aim},
        {"an enemy vehicle: attack it",
         [&] { display_.mTarget = Made(40, KQVector3(30.0f, 0.0f, 0.0f), 2); }, 2, kFirst,
         KQVector3(30.0f, 0.0f, 0.0f)},
        {"a vehicle of the side: the default",
         [&] { display_.mTarget = Made(40, KQVector3(30.0f, 0.0f, 0.0f), 1); }, 1, kFirst, aim},
        {"a stationary gun: use it", [&] { display_.mTarget = Made(52, KQVector3(5.0f, 5.0f, 0.0f), 2); }, 7, kFirst,
         KQVector3(5.0f, 5.0f, 0.0f)},
        {"a dead enemy vehicle is no target",
         [&] {
             OrderObject* wreck = Made(40, KQVector3(30.0f, 0.0f, 0.0f), 2);
             // Compare the living enemy vehicle above: being dead turns the order from 2 into 1,
             // and the target is not even reported.
             wreck->mDead = true;
             display_.mTarget = wreck;
         },
         1, 12345, aim},
        {"a demolition point along the aim: plant a charge",
         [&] {
             // The point lies halfway between the soldier at x 0 and the aim point at x 50, and
             // the order comes back with this point in place of the aim point.
             const KQVector3 demo(25.0f, 0.0f, 0.0f);
             sim_->SetDemoPoints(&demo, 1);
         },
         5, 12345, KQVector3(25.0f, 0.0f, 0.0f)},
        {"looking up at an enemy aircraft: attack it",
         [&] {
             soldier_->mLook = KQVector3(0.6f, 0.0f, 0.8f);
             // About 49.2 away, just nearer than the aim point at 50, and almost exactly on the
             // look: the cosine is (0.6 * 30 + 0.8 * 39) / 49.2, about 0.9999. It is made first,
             // so kFirst means this one.
             Made(40, KQVector3(30.0f, 0.0f, 39.0f), 2);
             // Near enough at about 44.7, but the cosine to the look is only (-12 + 32) / 44.7,
             // about 0.45.
             Made(40, KQVector3(-20.0f, 0.0f, 40.0f), 2);  // outside the cone
             // At 25 this one is nearer than the enemy and exactly on the look, so a search that
             // forgot to compare sides would pick it.
             Made(40, KQVector3(15.0f, 0.0f, 20.0f), 1);   // on the look, of the soldier's side
         },
         2, kFirst, aim},
        {"an aircraft beyond the aim point is not chosen",
         [&] {
             soldier_->mLook = KQVector3(0.6f, 0.0f, 0.8f);
             // Exactly on the look, but 100 away while the aim point is at 50.
             Made(40, KQVector3(60.0f, 0.0f, 80.0f), 2);
         },
         1, 12345, aim},
        {"a vehicle where the soldier stands has no direction and is passed over",
         [&] {
             soldier_->mLook = KQVector3(0.6f, 0.0f, 0.8f);
             // An offset of zero length cannot be normalised, so no angle to the look exists. The
             // vehicle is a living enemy at distance 0; it must be skipped and not win as the
             // nearest.
             Made(40, KQVector3(0.0f, 0.0f, 0.0f), 2);
         },
         1, 12345, aim},
        {"looking level, no aircraft is searched",
         [&] {
             // The vehicle below is about 31.3 away with a cosine near 0.996, so distance and
             // angle would both fit. The height of the look, 0.3 here against 0.8 in the cases
             // above, is what stops the search.
             soldier_->mLook = KQVector3(0.95f, 0.0f, 0.3f);
             Made(40, KQVector3(30.0f, 0.0f, 9.0f), 2);
         },
         1, 12345, aim},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so whatever a case may have changed is put back before the
        // next one is arranged; a new kind of change in the table needs its reset here.
        display_.mTarget = nullptr;
        display_.mPoint = aim;
        soldier_->mLook = KQVector3(1.0f, 0.0f, 0.0f);
        ai_.mTakes = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
        sim_->SetDemoPoints(nullptr, 0);
        // Must be read before arrange, which moves nextID_ on with each object it makes.
        const std::uint32_t firstID = nextID_;
        c.arrange();
        KQVector3 point(0.0f, 0.0f, 0.0f);
        std::uint32_t target = 0;
        EXPECT_EQ(Context(point, target), c.order);
        EXPECT_EQ(target, c.target == kFirst ? firstID : c.target);
        EXPECT_NEAR(point.Distance(c.point), 0.0f, 1e-4f);
        // The case's objects stay listed but out of every later search.
        for (OrderObject* made : made_) made->mDead = true;
        made_.clear();
    }
}

TEST_F(SquadOrdersTest, WithoutTheSoldierTheDefaultIsOfferedAndReported) {
    KQVector3 point(0.0f, 0.0f, 0.0f);
    std::uint32_t target = 7;
    // No object has id 99. The call still answers 1 and fills in the aim point, but it raises an
    // assertion and leaves the target at the 7 it was given.
    EXPECT_EQ(sim_->GetContextOrder(99, point, target), 1u);
    EXPECT_TRUE(Asserted("avatar"));
    EXPECT_EQ(target, 7u);
    EXPECT_NEAR(point.Distance(display_.mPoint), 0.0f, 1e-6f);
}

TEST_F(SquadOrdersTest, OnlyTheSinglePlayerPlatoonAISaysWhatIsAllowed) {
    ai_.mTakes = {5};
    const KQVector3 at(0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(sim_->IsOrderAllowed(kSoldier, at, 5, nullptr));
    EXPECT_FALSE(sim_->IsOrderAllowed(kSoldier, at, 1, nullptr));
    ISimSquadOrderAI::Set(nullptr);
    EXPECT_FALSE(sim_->IsOrderAllowed(kSoldier, at, 5, nullptr)) << "no platoon AI takes nothing";
    // The AI is put back with only order 5 in its set. That makes the multiplayer half meaningful:
    // orders it would refuse are allowed there, so its answer is not used.
    ISimSquadOrderAI::Set(&ai_);
    Multiplayer();
    // Runs from 0, so even the number that stands for no order is allowed in multiplayer; 4,
    // escort, is the single exception.
    for (std::uint32_t order = 0; order < O::kOrderCount; ++order)
        EXPECT_EQ(sim_->IsOrderAllowed(kSoldier, at, order, nullptr), order != 4) << order;
}

// Each order's message: its id, the soldier's id first, then its payloads; hold fire goes to
// the company's systems and the master, every other order to all systems of the channel.
TEST_F(SquadOrdersTest, EachOrderSendsItsMessageWithItsPayloads) {
    // The look and the point differ on purpose, so that a vector payload shows which of the two an
    // order carries.
    soldier_->mLook = KQVector3(0.0f, 1.0f, 0.0f);
    const KQVector3 point(4.0f, 5.0f, 6.0f);
    struct Row {
        std::uint32_t order;
        std::uint16_t id;
        std::vector<std::uint16_t> payloads;
    };
    // Orders 10 and 11 share one message id and differ only in the flag, their third payload.
    // Regroup carries nothing beyond the soldier's id.
    const Row rows[] = {
        {1, kMsgID_OrderAdvance, {kClassID_KQUInt, kClassID_KQFloat3}},
        {2, kMsgID_OrderAttackVehicle, {kClassID_KQUInt, kClassID_KQUInt}},
        {3, kMsgID_OrderProtectFriendly, {kClassID_KQUInt, kClassID_KQUInt}},
        {4, kMsgID_OrderEscortHuman, {kClassID_KQUInt, kClassID_KQUInt}},
        {5, kMsgID_OrderPlantDemoCharge, {kClassID_KQUInt, kClassID_KQFloat3}},
        {6, kMsgID_OrderLaze, {kClassID_KQUInt, kClassID_KQFloat3}},
        {7, kMsgID_OrderUseObject, {kClassID_KQUInt, kClassID_KQUInt}},
        {8, kMsgID_OrderSendMedic, {kClassID_KQUInt, kClassID_KQUInt}},
        {9, kMsgID_OrderRegroup, {kClassID_KQUInt}},
        {10, kMsgID_OrderFlank, {kClassID_KQUInt, kClassID_KQFloat3, kClassID_KQBool}},
        {11, kMsgID_OrderFlank, {kClassID_KQUInt, kClassID_KQFloat3, kClassID_KQBool}},
        {12, kMsgID_OrderSquadSuppress, {kClassID_KQUInt, kClassID_KQFloat3}},
        {13, kMsgID_OrderHoldPos, {kClassID_KQUInt, kClassID_KQBool}},
        {14, kMsgID_SetHoldFireOrder, {kClassID_KQUInt, kClassID_KQBool}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.order);
        sent_.Clear();
        sent_.Listen({row.id});
        // The log is emptied for each row, so the search for the "net:" entry below can only find
        // what this order sent.
        bus_test::Log().clear();
        sim_->SendOrder(row.order, soldier_->GetSimHumanInterface(), 9, point, true);
        ASSERT_EQ(sent_.Count(row.id), 1u);
        const KQGameMessage* msg = sent_.Last(row.id);
        ASSERT_EQ(msg->GetPayloadCount(), row.payloads.size());
        for (std::uint32_t i = 0; i < row.payloads.size(); ++i)
            EXPECT_NE(msg->GetPayloadChecked(i, row.payloads[i]), nullptr) << i;
        EXPECT_EQ(msg->GetPayloadUInt(0), kSoldier);
        // 0 stands for no second payload, which is the regroup row; the three checks below are
        // then all skipped.
        const std::uint16_t second = row.payloads.size() > 1 ? row.payloads[1] : 0;
        if (second == kClassID_KQUInt) {
            EXPECT_EQ(msg->GetPayloadUInt(1), 9u);
        }
        if (second == kClassID_KQBool) {
            EXPECT_TRUE(msg->GetPayloadBool(1));
        }
        if (second == kClassID_KQFloat3) {
            const KQVector3 got = msg->GetPayloadFloat3(1);
            // Orders 5 and 6 name a place and carry the point. Orders 1, 10, 11 and 12 carry a
            // direction, the soldier's look, and ignore the point passed in.
            const KQVector3 want = row.order == 5 || row.order == 6 ? point : soldier_->mLook;
            EXPECT_NEAR(got.Distance(want), 0.0f, 1e-6f);
        }
        if (row.order == 10 || row.order == 11) {
            EXPECT_EQ(msg->GetPayloadBool(2), row.order == 11);
        }
        const KQSystemIDSet all = rules_.GetSystemIDSet(kSystemChannel_Sim, kSystemScope_All);
        if (row.order == 14) {
            // No rules manager lists the company here: the master alone, posted.
            EXPECT_EQ(msg->GetDestinationSystemIDSet(), rules_.GetSystemIDSet(kSystemChannel_Sim, kSystemScope_Master));
        } else {
            EXPECT_EQ(msg->GetDestinationSystemIDSet(), all);
            EXPECT_NE(std::find(bus_test::Log().begin(), bus_test::Log().end(), "net:" + std::to_string(row.id) + "!"),
                      bus_test::Log().end())
                << "sent to the other systems at once";
        }
        sent_.Stop();
    }
    sent_.Clear();
    sent_.Listen({kMsgID_OrderAdvance});
    // 0 and 15 lie just outside the orders 1 to 14 of the table, and a null soldier has no id to
    // put in the first payload. None of the three calls may bring out an advance message.
    sim_->SendOrder(0, soldier_->GetSimHumanInterface(), 9, point, true);
    sim_->SendOrder(15, soldier_->GetSimHumanInterface(), 9, point, true);
    sim_->SendOrder(1, nullptr, 9, point, true);
    EXPECT_EQ(sent_.IDs().size(), 0u);
}

// The voice commands: orders 1 to 9 at once, the context orders only while the aim offers
// them, the item commands locally for the soldier.
TEST_F(SquadOrdersTest, VoiceCommandsSendOrdersOrRaiseItemCommands) {
    soldier_->Hold(1, new FakeItem(FakeItem::kThrown, 0));
    FakeItem* at4 = new FakeItem(FakeItem::kFirearm, 0);
    // The motion type is what tells this firearm from the rifle in slot 0. Command 21 has to find
    // it in slot 2, and command 22 the thrown item in slot 1.
    at4->mMotionType = 4;
    soldier_->Hold(2, at4);
    soldier_->Hold(0, new FakeItem(FakeItem::kFirearm, 0));
    struct Case {
        std::uint32_t command;
        bool acts;
        std::uint16_t id;
        int flag;  // -1: no flag payload of the order
    };
    // Nothing is under the aim and no demolition point is set while this table runs, so commands
    // 10 and 14 are refused here and tried again below once the aim offers their orders.
    const Case cases[] = {
        {1, true, kMsgID_OrderAdvance, -1},    {2, true, kMsgID_OrderFlank, 1},
        {3, true, kMsgID_OrderFlank, 0},       {4, true, kMsgID_OrderRegroup, -1},
        {5, true, kMsgID_OrderSquadSuppress, -1}, {6, true, kMsgID_OrderHoldPos, 1},
        {7, true, kMsgID_OrderHoldPos, 0},     {8, true, kMsgID_SetHoldFireOrder, 1},
        {9, true, kMsgID_SetHoldFireOrder, 0}, {10, false, 0, -1},
        {14, false, 0, -1},                    {17, false, 0, -1},
        {18, true, kMsgID_ChangeMagazine, -1}, {19, true, kMsgID_SelectSlot0, -1},
        {20, true, kMsgID_SelectSlot1, -1},    {21, true, kMsgID_SelectSlot2, -1},
        {22, true, kMsgID_SelectSlot1, -1},    {23, false, 0, -1},
        {24, true, kMsgID_ToggleNightVision, -1}, {25, false, 0, -1},
        {0, false, 0, -1},
    };
    const std::initializer_list<std::uint16_t> listened = {
        kMsgID_OrderAdvance,    kMsgID_OrderFlank,     kMsgID_OrderRegroup,  kMsgID_OrderSquadSuppress,
        kMsgID_OrderHoldPos,    kMsgID_SetHoldFireOrder, kMsgID_OrderPlantDemoCharge, kMsgID_OrderAttackVehicle,
        kMsgID_ChangeMagazine,  kMsgID_SelectSlot0,    kMsgID_SelectSlot1,   kMsgID_SelectSlot2,
        kMsgID_SelectSlot3,     kMsgID_ToggleNightVision};
    // The list holds more than the table expects, namely plant, attack and slot 3, so that a wrong
    // message is counted as well.
    sent_.Listen(listened);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        sent_.Clear();
        EXPECT_EQ(sim_->IssueCommand(c.command), c.acts);
        ASSERT_EQ(sent_.IDs().size(), c.acts ? 1u : 0u);
        if (!c.acts) continue;
        const KQGameMessage* msg = sent_.Last(c.id);
        ASSERT_NE(msg, nullptr);
        EXPECT_EQ(msg->GetPayloadUInt(0), kSoldier);
        if (c.command >= 18) {
            ASSERT_EQ(msg->GetPayloadCount(), 2u);
            EXPECT_TRUE(msg->GetPayloadBool(1));
        } else if (c.flag >= 0) {
            // The flag is read as the last payload because its place differs: index 2 for a flank
            // order, index 1 for hold position and hold fire.
            EXPECT_EQ(msg->GetPayloadBool(msg->GetPayloadCount() - 1), c.flag == 1);
        }
    }

    // Command 10 plants a charge while the aim offers it, and with the point it found.
    const KQVector3 demo(25.0f, 0.0f, 0.0f);
    sim_->SetDemoPoints(&demo, 1);
    sent_.Clear();
    EXPECT_TRUE(sim_->IssueCommand(10));
    ASSERT_EQ(sent_.Count(kMsgID_OrderPlantDemoCharge), 1u);
    EXPECT_NEAR(sent_.Last(kMsgID_OrderPlantDemoCharge)->GetPayloadFloat3(1).Distance(demo), 0.0f, 1e-6f);
    // Command 14 attacks the aimed vehicle, with its id.
    display_.mTarget = Object(2, 40, KQVector3(30.0f, 0.0f, 0.0f), 2);
    sent_.Clear();
    // The demolition point at x 25 was not cleared, and attack is still the order offered: the
    // vehicle under the aim goes before it.
    EXPECT_TRUE(sim_->IssueCommand(14));
    ASSERT_EQ(sent_.Count(kMsgID_OrderAttackVehicle), 1u);
    EXPECT_EQ(sent_.Last(kMsgID_OrderAttackVehicle)->GetPayloadUInt(1), 2u);
    display_.mTarget = nullptr;
    sent_.Stop();
}

// A recognised word is the voice command of its place in the speech grammar: "flank left"
// (word 0) and "advance" (word 3) are sent at once; "protect" (word 11) only while the aim
// offers Protect Friendly, and then for the soldier under the aim; a word the grammar does not
// hold does nothing.
TEST_F(SquadOrdersTest, SpokenWordsAreTheVoiceCommandsOfTheGrammar) {
    // Escort is listened for although none is expected: while the aim offers escort, the word
    // "protect" must not send that order instead.
    sent_.Listen({kMsgID_OrderAdvance, kMsgID_OrderFlank, kMsgID_OrderEscortHuman, kMsgID_OrderProtectFriendly});
    // Word numbers are not command numbers: word 3 does what command 1 does, and word 0 what
    // command 2 does.
    EXPECT_TRUE(sim_->HandleVoiceCommand(3));
    EXPECT_EQ(sent_.Count(kMsgID_OrderAdvance), 1u);
    sent_.Clear();
    EXPECT_TRUE(sim_->HandleVoiceCommand(0));
    ASSERT_EQ(sent_.Count(kMsgID_OrderFlank), 1u);
    const KQGameMessage* flank = sent_.Last(kMsgID_OrderFlank);
    EXPECT_TRUE(flank->GetPayloadBool(flank->GetPayloadCount() - 1)) << "left";

    sent_.Clear();
    EXPECT_FALSE(sim_->HandleVoiceCommand(11)) << "nobody under the aim";
    OrderObject* friendly = Object(2, 26, KQVector3(20.0f, 0.0f, 0.0f), 1);
    friendly->mPlatoon = 1;
    display_.mTarget = friendly;
    EXPECT_FALSE(sim_->HandleVoiceCommand(11)) << "the aim offers escort";
    EXPECT_EQ(sent_.IDs().size(), 0u);
    // Without order 4 the same aim offers protect, so the word that was refused a moment ago now
    // acts.
    ai_.mTakes = {1, 3};
    EXPECT_TRUE(sim_->HandleVoiceCommand(11));
    ASSERT_EQ(sent_.Count(kMsgID_OrderProtectFriendly), 1u);
    EXPECT_EQ(sent_.Last(kMsgID_OrderProtectFriendly)->GetPayloadUInt(0), kSoldier);
    EXPECT_EQ(sent_.Last(kMsgID_OrderProtectFriendly)->GetPayloadUInt(1), 2u);

    sent_.Clear();
    // Word 11 is the last one accepted here, so 12 and -1 are the values just past either end.
    EXPECT_FALSE(sim_->HandleVoiceCommand(12));
    EXPECT_FALSE(sim_->HandleVoiceCommand(-1));
    EXPECT_EQ(sent_.IDs().size(), 0u);
    display_.mTarget = nullptr;
    sent_.Stop();
}

TEST_F(SquadOrdersTest, ItemSearchesFindNothingWithoutTheItemAndNothingWithoutASoldier) {
    soldier_->Hold(0, new FakeItem(FakeItem::kFirearm, 0));  // a rifle, no AT4
    sent_.Listen({kMsgID_SelectSlot0, kMsgID_SelectSlot1, kMsgID_SelectSlot2, kMsgID_SelectSlot3});
    EXPECT_FALSE(sim_->IssueCommand(21));
    EXPECT_FALSE(sim_->IssueCommand(22));
    EXPECT_EQ(sent_.IDs().size(), 0u);

    state_.PlayerAt(0).mAvatarID = 77;  // names no soldier
    asserts_.Clear();
    EXPECT_FALSE(sim_->IssueCommand(1));
    EXPECT_FALSE(sim_->IssueCommand(24));
    // GetContextOrder raises an assertion for an unknown soldier, so IssueCommand has to give up
    // before it asks for the context order.
    EXPECT_TRUE(asserts_.None()) << "no soldier is no failure of the context order";
    sent_.Stop();
}

// Only the system that owns the giving soldier may send an order message.
TEST_F(SquadOrdersTest, OrderMessagesComeOnlyFromTheSoldiersOwner) {
    // Owner 2 is neither the other sender, 1, nor needed by the local message, which passes
    // without being incoming.
    soldier_->SetOwner(2);
    struct Case {
        const char* what;
        std::function<KQGameMessage*()> make;
        int from;
        bool allowed;
    };
    const auto order = [](std::uint16_t id, bool withSoldier, std::uint32_t soldier = kSoldier) {
        // The inner lambda copies its values because it is called after order has returned, when
        // the parameters are gone. Each call makes a fresh message, which the loop below releases.
        return [=] {
            KQGameMessage* msg = KQGameMessage::Create(id);
            if (withSoldier) msg->AddPayload(static_cast<unsigned int>(soldier));
            else msg->AddPayload(1.0f);
            return msg;
        };
    };
    const Case cases[] = {
        {"from the soldier's owner", order(kMsgID_OrderAdvance, true), 2, true},
        {"from another system", order(kMsgID_OrderAdvance, true), 1, false},
        {"hold position from another system", order(kMsgID_OrderHoldPos, true), 1, false},
        {"made on this console", order(kMsgID_SetHoldFireOrder, true), -1, true},
        {"naming no soldier", order(kMsgID_OrderRegroup, true, 55), 2, false},
        {"without the soldier's id", order(kMsgID_OrderRegroup, false), 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KQGameMessage* msg = c.make();
        // Only a message with a sender is marked as incoming. With -1 it stays a local one, and
        // the owner is then not held against it.
        if (c.from >= 0) {
            msg->SetSender(static_cast<KQSystemIDValue>(c.from));
            msg->SetIncoming();
        }
        EXPECT_TRUE(O::IsOrderMessage(msg->GetMessageID()));
        EXPECT_EQ(O::MayGiveOrder(msg, "Orders"), c.allowed);
        msg->Release();
    }
    // Looked for once after all the cases; the text starts with the label given to MayGiveOrder.
    EXPECT_TRUE(Logged("Orders - dropped"));
    EXPECT_FALSE(O::IsOrderMessage(kMsgID_HumanHeadShot));
    EXPECT_FALSE(O::IsOrderMessage(0));
}

}  // namespace
}  // namespace simulation_test
