// The player's pad reaching his soldier: a pad script played through the input layer, the
// input manager's game bindings, the UI manager's stick handling and the action menus' taps
// walks, runs, turns, crouches, fires and reloads a fixture soldier. Also the stick curve's
// numbers and the mouse-look switch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "frame/input/InputFixture.h"
#include "frame/input/KQInputImplx.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "human/frame/FrameFixture.h"
#include "main/input/VokInputMgr.h"
#include "platform/input/PadScriptDevices.h"
#include "presentation/hud/ActionsMenus.h"
#include "sim/IVokSimulationMgr.h"
#include "ui/IVokAvatarView.h"
#include "presentation/uimgr/VokUIMgr.h"
#include "ui/VokAvatarSticks.h"

namespace {

// Stick positions are signed steps. The first 23 either way are the dead zone, the next 57 climb
// to full deflection at 80, and anything beyond counts as 80. The turn speed has the opposite sign
// to the stick: 80 gives -4.4.
TEST(AvatarSticks, MagnitudeAndTurnSpeedFollowTheCurve) {
    const VokStickTuning tuning;
    struct Case {
        std::int32_t change;
        float zoom;
        float horizontal;
    } const cases[] = {
        {23, 1.0f, 0.0f},        {-23, 1.0f, 0.0f},       // the dead zone
        {80, 1.0f, -4.4f},       {-500, 1.0f, 4.4f},      // full deflection and past it
        {-52, 1.0f, 1.1390f},    {52, 1.0f, -1.1390f},    // (29/57)^2 x 4.4
        {30, 1.0f, -0.1f},       {-80, 4.0f, 1.1f},       // the minimum; a zoomed view turns slower
    };
    for (const Case& c : cases) {
        // Names the stick position in a failure, since the cases share one expectation line.
        SCOPED_TRACE(c.change);
        // Traced for 30: 7 steps past the dead zone give (7/57)^2 x 4.4 = 0.066, which is raised
        // to the minimum of 0.1. For -80 at zoom 4 the full 4.4 is divided by the zoom, giving
        // 1.1.
        EXPECT_NEAR(VokStickTurnSpeed(c.change, false, c.zoom, tuning), c.horizontal, 1e-3f);
    }
    // The second argument picks the vertical axis, which has a lower top speed: 2.025 at full
    // deflection against 4.4 across.
    EXPECT_NEAR(VokStickTurnSpeed(-80, true, 1.0f, tuning), 2.025f, 1e-5f);
    EXPECT_FLOAT_EQ(VokStickMagnitude(51), 28.0f / 57.0f);
    // The lowest 32-bit value has no positive counterpart, so a plain negation would overflow; the
    // magnitude must still come out as 1. It is spelled as a subtraction because 2147483648 does
    // not fit an int literal.
    EXPECT_FLOAT_EQ(VokStickMagnitude(-2147483647 - 1), 1.0f);
    EXPECT_NEAR(VokStickZoom(IVokAvatarView::kDefaultFieldOfView), 1.0f, 1e-6f);
    // Half of this angle has the tangent 0.25, and the zoom expected is its inverse, 4.
    EXPECT_NEAR(VokStickZoom(2.0f * std::atan(0.25f)), 4.0f, 1e-4f);
    EXPECT_FLOAT_EQ(VokStickZoom(0.0f), 1.0f);  // no usable view: no zoom
}

// The soldier's commands reach it through the object manager's table by payload 0, as the
// game's object manager delivers them.
class Deliverer {
public:
    // Keeps a reference, so the table must outlive this object. In the fixture the table belongs
    // to the base class and is therefore destroyed later.
    explicit Deliverer(sim_test::HandlerTable& table) : mTable(table) {}
    // Registers one handler for all the ids and remembers each, because Stop() can take off only
    // what was noted here.
    void Listen(std::initializer_list<std::uint16_t> ids) {
        for (std::uint16_t id : ids) {
            KQGameMessageHandler<Deliverer>::Register(this, id, &Deliverer::On, 0);
            mIDs.push_back(id);
        }
    }
    // Must run before this object goes, as the bus would otherwise still hold a processor pointing
    // at it.
    void Stop() {
        for (std::uint16_t id : mIDs) IKQGameMessageMgr::Get()->UnregisterProcessor(id, this);
    }
    void On(KQGameMessage* msg) {
        // Payload 0 is read as a soldier's id only once its class is confirmed; a message without
        // an unsigned integer there is ignored.
        if (msg->GetPayloadChecked(0, kClassID_KQUInt)) mTable.Deliver(msg, msg->GetPayloadUInt(0));
    }

private:
    sim_test::HandlerTable& mTable;
    std::vector<std::uint16_t> mIDs;
};

// One id ties the parts together: the handler table's key, the player's avatar and payload 0 of
// the commands.
constexpr std::uint32_t kSoldier = 300;

// A simulation that offers one context order and keeps the orders sent.
class OrderingSimulation : public IVokSimulationMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void DumpMemoryStats() override {}
    void SetPlayerRunSpeed(float) override {}
    // Point and target are filled in even when no order is offered, so only the returned 0 tells
    // the caller to send nothing.
    std::uint32_t GetContextOrder(std::uint32_t soldierID, KQVector3& point, std::uint32_t& targetID) override {
        asked = soldierID;
        point = KQVector3(1.0f, 2.0f, 3.0f);
        targetID = 77;
        return offered;
    }
    // The order numbers pile up, so a test can count calls; the other arguments are those of the
    // latest call.
    void SendOrder(std::uint32_t order, ISimHuman* soldier, std::uint32_t targetID, const KQVector3& point,
                   bool flag) override {
        sent.push_back(order);
        to = soldier;
        target = targetID;
        at = point;
        flagged = flag;
    }
    std::uint32_t offered = 12;
    std::uint32_t asked = 0;
    std::vector<std::uint32_t> sent;
    ISimHuman* to = nullptr;
    std::uint32_t target = 0;
    KQVector3 at;
    // Starts true so that finding it false proves a call passed false.
    bool flagged = true;
};

class PadToSoldierTest : public human_test::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        soldier_ = &Soldier(kSoldier, KQVector3(5.0f, 5.0f, 0.0f));
        handlers_.Objects()[kSoldier] = soldier_;
        // Two rifles, so that with slot 0 selected there is another item to change to.
        for (std::uint32_t slot = 0; slot < 2; ++slot) {
            auto* rifle = new simulation_test::FakeItem(simulation_test::FakeItem::kFirearm, 7);
            soldier_->GetInventory()->SetItem(slot, rifle);
            // Gives up the reference that came with new; the inventory's keeps the rifle alive.
            rifle->Release();
        }
        soldier_->SelectItem(0);
        state_.PlayerAt(0).mActive = true;
        state_.PlayerAt(0).mAvatarID = kSoldier;
        deliverer_.Listen({kMsgID_AnalogMove, kMsgID_AnalogStep, kMsgID_AnalogTurn, kMsgID_AnalogLook, kMsgID_UseItem,
                           kMsgID_DropStance, kMsgID_RaiseStance, kMsgID_ChangeMagazine, kMsgID_SelectNextItem,
                           kMsgID_PerformAction});
        shooting_.Listen({kMsgID_ControllerStartedShooting});
    }
    // Listeners come off the bus before the objects behind them go. The two deletes do nothing if
    // Play() never made the objects.
    void TearDown() override {
        shooting_.Stop();
        deliverer_.Stop();
        menus_.UnregisterHandlers();
        delete input_;
        delete ui_;
        KQInputImplx::Instance().Shutdown();
        // The input layer is a single instance shared between tests, so the controller Play()
        // enabled is switched off again.
        KQInputImplx::Instance().SetControllerEnabled(0, false);
        // The devices belong to pad_, which is freed with the fixture after this function; the
        // input layer's raw pointer to them has to be cleared first.
        plat::SetInputDeviceSource(nullptr);
        FrameTest::TearDown();
    }

    // The game's input stack on the script: the UI manager's handlers, the input manager
    // started and bound for play as on entering a mission.
    void Play(const std::string& text) {
        script_.Parse(text.data(), text.size(), "fixture", nullptr);
        pad_ = std::make_unique<plat::PadScriptDevices>(script_);
        // The scripted devices are in place before the input manager initializes, so it starts on
        // them and not on real hardware.
        plat::SetInputDeviceSource(pad_.get());
        ui_ = VokUIMgr::Create();
        ui_->RegisterMessageHandlers();
        input_ = VokInputMgr::Create();
        // A failure here leaves Play() only; the test that called it carries on.
        ASSERT_EQ(input_->Initialize(0u), 0);
        KQInputImplx::Instance().SetControllerEnabled(0, true);
        input_->SetGameControls(kInputAllPlayers);
        menus_.Initialize(nullptr);
        menus_.Reset(true, false, 1);
    }
    // One frame of 0.1 s: the input update, what it posted, then the soldier's actions.
    void Frame() {
        Tick();
        // The state of the frame before is saved ahead of new input, so that a press or release
        // shows as a difference between the two.
        soldier_->SetLastState(soldier_->GetCurrentState());
        input_->Update();
        // The commands posted by the input update reach the soldier here, before his actions run
        // on them.
        Flush();
        // The player's view: a menu held long enough opens there.
        menus_.Update(*soldier_->GetSimHumanInterface(), 0, 0, 1, nullptr, nullptr, 640.0f, 480.0f);
        soldier_->UpdateActions();
        // Delivers what the menus and the actions posted, so the checks after Frame() see the
        // whole frame's result.
        Flush();
    }
    const SimHumanState& State() const { return soldier_->GetCurrentState(); }

    SimHuman* soldier_ = nullptr;
    tavrin::test::FakeInputClocks clocks_;
    plat::PadScript script_;
    std::unique_ptr<plat::PadScriptDevices> pad_;
    VokUIMgr* ui_ = nullptr;
    VokInputMgr* input_ = nullptr;
    ActionsMenus menus_;
    Deliverer deliverer_{handlers_};
    simulation_test::MessageRecorder shooting_;
};

TEST_F(PadToSoldierTest, AScriptedPadWalksTurnsCrouchesFiresAndReloadsTheSoldier) {
    Play("frame 2 pad 0 ly 24000          # walk\n"
         "frame 3 pad 0 ly 32767 lx 32767 # run, turning right\n"
         "frame 4 pad 0 ly 0 lx 0 rx 32767 ry 32767 # stop, step right, look up\n"
         "frame 5 pad 0 rx 0 ry 0 press rt # fire\n"
         "frame 7 pad 0 release rt\n"
         "frame 8 pad 0 press down        # crouch\n"
         "frame 9 pad 0 release down\n"
         "frame 10 pad 0 press a          # a tap: reload\n"
         "frame 11 pad 0 release a\n"
         "frame 12 pad 0 press b          # a tap: next item\n"
         "frame 13 pad 0 release b\n");
    Frame();  // frame 1: the pad's first poll only
    EXPECT_FALSE(State().IsMovingForward());

    Frame();  // walk
    EXPECT_TRUE(State().IsMovingForward());
    EXPECT_FALSE(State().IsMovingFast());
    EXPECT_FALSE(State().IsMovingSlow());
    // 24000 of 32767 is about 59 on the scale where 80 is full. Less the dead zone of 23 that
    // leaves 36 of 57 steps, or 0.63: enough to walk, short of running.
    EXPECT_NEAR(soldier_->GetForwardAmount(), 36.0f / 57.0f, 0.02f);

    Frame();  // run and turn right
    EXPECT_TRUE(State().IsMovingForward());
    EXPECT_TRUE(State().IsMovingFast());
    EXPECT_FLOAT_EQ(soldier_->GetForwardAmount(), 1.0f);
    EXPECT_NEAR(soldier_->GetAnalogTurn(0), -4.4f, 1e-4f) << "full right, the default view";
    EXPECT_FLOAT_EQ(soldier_->GetAnalogTurn(1), 1.0f);

    Frame();  // stop, step right; the look stick
    EXPECT_FALSE(State().IsMovingForward());
    // The left stick's sideways axis turns the soldier and the right stick's makes him step, so
    // the same frame ends the turn and starts the step.
    EXPECT_TRUE(State().IsMovingRight());
    EXPECT_FLOAT_EQ(soldier_->GetAnalogTurn(0), 0.0f);
    // Full vertical deflection gives the look speed of the curve test; the sign is left open here.
    EXPECT_NEAR(std::fabs(soldier_->GetAnalogLook(0)), 2.025f, 1e-4f);

    Frame();  // fire
    EXPECT_FALSE(State().IsMovingRight());
    EXPECT_TRUE(State().IsActionButton(SimHumanState::kButton_UseItem));
    EXPECT_TRUE(State().IsFiringWeapon());
    EXPECT_EQ(shooting_.Count(kMsgID_ControllerStartedShooting), 1u);
    // Frame 6 has no script line, so the trigger stays held; the release comes with frame 7.
    Frame();
    Frame();  // let go of the trigger
    EXPECT_FALSE(State().IsActionButton(SimHumanState::kButton_UseItem));
    EXPECT_FALSE(State().IsFiringWeapon());

    Frame();  // crouch
    EXPECT_TRUE(State().IsActionFlag(SimHumanState::kAction_LowerStance));
    Frame();
    EXPECT_FALSE(State().IsActionFlag(SimHumanState::kAction_LowerStance));

    Frame();
    // On the press it is still open whether this will be a tap or a hold that opens the menu, so
    // nothing may be sent yet.
    EXPECT_FALSE(State().IsActionButton(SimHumanState::kButton_Reload)) << "a tap acts on the release";
    Frame();
    EXPECT_TRUE(State().IsActionButton(SimHumanState::kButton_Reload));

    Frame();
    Frame();
    EXPECT_TRUE(State().IsActionButton(SimHumanState::kButton_NextItemHeld));
}

TEST_F(PadToSoldierTest, AHeldMenuButtonIsNoTapAndMouseLookOffStopsTheSticks) {
    Play("frame 2 pad 0 press a\n"
         "frame 6 pad 0 release a   # held 0.4 s: its menu's time, no reload\n"
         "frame 7 pad 0 ly 32767\n");
    // Runs through the release in frame 6, the moment at which a tap would have reloaded.
    for (int frame = 1; frame <= 6; ++frame) Frame();
    EXPECT_FALSE(State().IsActionButton(SimHumanState::kButton_Reload));

    // Sent locally and not posted, so the switch has changed by the next line without a flush.
    KQSendMessage(kMsgID_MouseLook, KQMessageRoute::SendLocal(), [](KQGameMessage* msg) { msg->AddPayload(false); });
    EXPECT_FALSE(ui_->IsMouseLookOn());
    Frame();
    // Frame 7 pushes the stick fully forward, yet the soldier stands: the switch stops movement as
    // well as looking.
    EXPECT_FALSE(State().IsMovingForward());
}

TEST_F(PadToSoldierTest, ATapOfTheTeamButtonGivesTheSquadTheOrderOffered) {
    OrderingSimulation simulation;
    IVokSimulationMgr* previous = IVokSimulationMgr::Set(&simulation);
    Play("frame 2 pad 0 press y\n"
         "frame 3 pad 0 release y   # a tap\n"
         "frame 4 pad 0 press y\n"
         "frame 8 pad 0 release y   # held: no order\n"
         "frame 9 pad 0 press y\n"
         "frame 10 pad 0 release y  # a tap, with nothing offered\n");
    // Covers the tap of frames 2 and 3 and the hold of frames 4 to 8, which together must give
    // exactly one order.
    for (int frame = 1; frame <= 8; ++frame) Frame();
    ASSERT_EQ(simulation.sent.size(), 1u);
    EXPECT_EQ(simulation.sent[0], 12u);
    EXPECT_EQ(simulation.asked, kSoldier);
    EXPECT_EQ(simulation.to, soldier_->GetSimHumanInterface());
    EXPECT_EQ(simulation.target, 77u);
    EXPECT_FLOAT_EQ(simulation.at.y, 2.0f);
    EXPECT_FALSE(simulation.flagged);
    // From here 0 is returned, so the tap of frames 9 and 10 asks but sends nothing and the count
    // stays at 1.
    simulation.offered = 0;
    Frame();
    Frame();
    EXPECT_EQ(simulation.sent.size(), 1u);
    // The simulation is a local object, so the global pointer must be put back before it goes out
    // of scope.
    IVokSimulationMgr::Set(previous);
}

}  // namespace
