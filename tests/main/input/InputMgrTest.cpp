// The input manager on the message bus: pads (and scripts recorded from them) become one
// game message per event with the payloads the binding flags ask for, under each binding
// set; guards, cursors, voice defaults, the debug sequences and the range checks.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/console/ConsoleTestSupport.h"
#include "core/object/KQPrimitives.h"
#include "frame/input/FakeInputDevices.h"
#include "frame/input/InputFixture.h"
#include "frame/input/KQInputImplx.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "hud/IVokDisplayMgr.h"
#include "main/input/VokInputMgr.h"
#include "state/IVokStateMgr.h"
#include "state/StateBus.h"

using tavrin::test::FakeInputClock;
using tavrin::test::FakeInputDevices;

namespace {

// Raw stick positions: 21299 is s = 650, sent as 450 after the dead zone.
constexpr std::int16_t kStick450 = 21299;

// Writes every message of the ids it listens to as "Name cN [payloads]".
class MessageRecorder {
public:
    // Every id goes to the same On, and the ids are kept so that Stop can unregister them. A
    // second call adds to the first, which is how single tests listen for one more message.
    void Listen(std::initializer_list<std::uint16_t> ids) {
        for (std::uint16_t id : ids) {
            KQGameMessageHandler<MessageRecorder>::Register(this, id, &MessageRecorder::On, -100);
            mIDs.push_back(id);
        }
    }
    // Must run while this object still lives, since the message manager holds a pointer to it.
    // Clearing the list makes a second call do nothing, and without a message manager there is
    // nothing to unregister from.
    void Stop() {
        if (!IKQGameMessageMgr::Get()) return;
        for (std::uint16_t id : mIDs) IKQGameMessageMgr::Get()->UnregisterProcessor(id, this);
        mIDs.clear();
    }
    // Builds the text from the class of each payload, so the expectations check types as well as
    // values: unsigned int 77 prints as "77u", unsigned long as "77ul", bool as a word. Unsigned
    // char, int and long all print as the bare number and can't be told apart. A payload of
    // another class, such as a float, prints as "?".
    void On(KQGameMessage* msg) {
        std::ostringstream text;
        text << IKQGameMessageMgr::Get()->GetMessageName(msg->GetMessageID());
        if (mWithSender) text << " c" << static_cast<int>(msg->GetSenderPlayerNdx());
        text << " [";
        for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i) {
            if (i) text << ", ";
            switch (msg->GetPayload(i)->GetClassID()) {
                case kClassID_KQBool: text << (msg->GetPayloadBool(i) ? "true" : "false"); break;
                // Without the cast the stream would write the byte as a character, not as its
                // number.
                case kClassID_KQUChar: text << static_cast<int>(msg->GetPayloadUChar(i)); break;
                case kClassID_KQInt: text << msg->GetPayloadInt(i); break;
                case kClassID_KQUInt: text << msg->GetPayloadUInt(i) << "u"; break;
                case kClassID_KQLong: text << msg->GetPayloadLong(i); break;
                case kClassID_KQULong: text << msg->GetPayloadULong(i) << "ul"; break;
                default: text << "?"; break;
            }
        }
        text << "]";
        messages.push_back(text.str());
    }
    // The swap leaves the list empty, so each check sees only what arrived since the last Take.
    // Calling it and dropping the result discards messages a test doesn't care about.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(messages);
        return taken;
    }

    std::vector<std::string> messages;
    // Turned off by tests whose messages are compared without the "cN" part.
    bool mWithSender = true;

private:
    std::vector<std::uint16_t> mIDs;
};

// Every id the input manager sends in these tests.
const std::initializer_list<std::uint16_t> kSentIDs = {
    kMsgID_Accept, kMsgID_Back, kMsgID_Delete, kMsgID_XBtnNew, kMsgID_KeyPressed, kMsgID_UI_Quit,
    kMsgID_ChickenMode, kMsgID_ToggleConsoleDisplay, kMsgID_ShowScoreBoard, kMsgID_UseItem, kMsgID_AvatarMove,
    kMsgID_AvatarTurn, kMsgID_AvatarStep, kMsgID_AvatarLook, kMsgID_WeaponZoomIn, kMsgID_PerformAction,
    kMsgID_ViewActionMenu, kMsgID_ToggleNightVisionObserver, kMsgID_WeaponZoomInObserver,
    kMsgID_FollowNextTeamMember, kMsgID_CommandMapPanHorz, kMsgID_CommandMapA, kMsgID_CloseActionsMenus,
    kMsgID_ActionsMenuDirection, kMsgID_CommandMenusOpen, kMsgID_ObserveNextSpawnZone, kMsgID_KeyTyped,
    kMsgID_KeyReleased, kMsgID_GamePadInserted, kMsgID_GamePadRemoved, kMsgID_DoubleClickPress,
    kMsgID_DoubleClickRelease, kMsgID_Mouse1Press, kMsgID_Mouse1Release};

class InputMgrTest : public bus_test::StateBusTest {
protected:
    void SetUp() override {
        BusTestWith::SetUp();
        previousState_ = IVokStateMgr::Set(&state_);
        previousDisplay_ = IVokDisplayMgr::Set(&display_);
        devices_.Plug(0);
        mgr_input_ = VokInputMgr::Create();
        // A failure here ends SetUp and skips the test body, but TearDown still runs. That is why
        // TearDown has to cope with a recorder that never listened.
        ASSERT_EQ(mgr_input_->Initialize(0u), 0);
        KQInputImplx::Instance().SetControllerEnabled(0, true);
        // Listening starts before the first poll, and the Take after it throws away whatever that
        // poll sent, so a test begins with an empty recorder and a known pad state.
        recorder_.Listen(kSentIDs);
        mgr_input_->Update();  // the pad's first poll
        recorder_.Take();
    }

    void TearDown() override {
        // The recorder leaves the bus first, because the base TearDown comes last and the recorder
        // itself is only destroyed after that.
        recorder_.Stop();
        delete mgr_input_;
        KQInputImplx::Instance().Shutdown();
        // The device layer is one instance shared by all tests, and the front-end test enables
        // port 1 on it. Port 0 needs no such step, as each SetUp enables it.
        KQInputImplx::Instance().SetControllerEnabled(1, false);
        IVokDisplayMgr::Set(previousDisplay_);
        IVokStateMgr::Set(previousState_);
        BusTestWith::TearDown();
    }

    // One frame: the bus delivers what was posted, then the input manager runs.
    std::vector<std::string> Frame() {
        // Each frame moves the clock by 16 before anything runs, so a test that sets the clock to
        // 2000 has its next frame at 2016 and script events stamped 2000 are then due.
        FakeInputClock::now += 16;
        mgr_->Update();
        mgr_input_->Update();
        return recorder_.Take();
    }

    // These buttons are bytes with a pressure from 0 to 255; the tests use just the two ends. The
    // new value has no effect until the next Frame polls it.
    void Analog(std::uint32_t index, bool down, std::uint32_t pad = 0) {
        devices_.pads[pad].analogButtons[index] = down ? 255 : 0;
    }
    // These buttons share one word of bits, so the other held buttons are kept. The cast is needed
    // because the bit operators widen the value to int.
    void Digital(std::uint16_t mask, bool down, std::uint32_t pad = 0) {
        std::uint16_t& buttons = devices_.pads[pad].buttons;
        buttons = static_cast<std::uint16_t>(down ? buttons | mask : buttons & ~mask);
    }
    // Takes two frames, one for the press and one for the release, and joins their messages in
    // order. A binding that answers to one edge gives one message, a binding that answers to both
    // gives two; the result doesn't tell which edge a single message came from.
    std::vector<std::string> TapAnalog(std::uint32_t index) {
        Analog(index, true);
        std::vector<std::string> all = Frame();
        Analog(index, false);
        for (const std::string& m : Frame()) all.push_back(m);
        return all;
    }
    std::vector<std::string> TapDigital(std::uint16_t mask) {
        Digital(mask, true);
        std::vector<std::string> all = Frame();
        Digital(mask, false);
        for (const std::string& m : Frame()) all.push_back(m);
        return all;
    }

    // The game in its action phase with player 0 controlling avatar 77.
    void EnterAction(std::uint8_t layout = 0) {
        // Phase, player and layout are set before SetGameControls, the call that builds the
        // bindings. A later change of layout therefore needs another call, while a change of
        // avatar is seen at once.
        state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
        VokStateStandIn::Player& p = state_.PlayerAt(0);
        p.mActive = true;
        p.mAvatarID = 77;
        p.mControlLayout = layout;
        mgr_input_->SetGameControls(kInputAllPlayers);
    }

    tavrin::test::FakeInputClocks clocks_;
    FakeInputDevices devices_;
    VokStateStandIn state_;
    VokDisplayStandIn display_;
    MessageRecorder recorder_;
    // Owned by the fixture: created in SetUp and deleted in TearDown, while the bus still exists.
    VokInputMgr* mgr_input_ = nullptr;

private:
    IVokStateMgr* previousState_ = nullptr;
    IVokDisplayMgr* previousDisplay_ = nullptr;
};

using Messages = std::vector<std::string>;

TEST_F(InputMgrTest, FrontEndSetSendsMenuMessages) {
    mgr_input_->SetFrontEndControls(true, kInputAllControllers);
    EXPECT_FALSE(mgr_input_->IsFrontEndRebindPending());
    EXPECT_EQ(TapAnalog(plat::kPadA), Messages({"kMsgID_Accept c0 []"}));
    EXPECT_EQ(TapAnalog(plat::kPadB), Messages({"kMsgID_Back c0 []"}));
    // The trigger reports one edge only, while the D-pad below sends both, true for the press and
    // false for the release.
    EXPECT_EQ(TapAnalog(plat::kPadRightTrigger), Messages({"kMsgID_KeyPressed c0 [24, true]"}));
    EXPECT_EQ(TapDigital(plat::kPadDPadUp), Messages({"kMsgID_KeyPressed c0 [45, true]", "kMsgID_KeyPressed c0 [45, false]"}));
    EXPECT_EQ(TapDigital(plat::kPadStart), Messages({"kMsgID_UI_Quit c0 [true]", "kMsgID_UI_Quit c0 [false]"}));

    devices_.pads[0].thumbLY = kStick450;
    // 450 / 9 = 50. The first payload tells the axes apart, 2 for the vertical and 1 for the
    // horizontal one, and the last is true for 50 but false for -50 and 0.
    EXPECT_EQ(Frame(), Messages({"kMsgID_KeyPressed c0 [2, 50, true]"}));
    devices_.pads[0].thumbLY = 0;
    devices_.pads[0].thumbLX = kStick450;
    // Both axes change in one frame: the horizontal one is reported first, with its sign turned,
    // and the vertical one reports its return to the centre as 0.
    EXPECT_EQ(Frame(), Messages({"kMsgID_KeyPressed c0 [1, -50, false]", "kMsgID_KeyPressed c0 [2, 0, false]"}));
    devices_.pads[0].thumbLX = 0;  // an absolute stick outside the dead zone reports every frame
    EXPECT_EQ(Frame(), Messages({"kMsgID_KeyPressed c0 [1, 0, false]"}));
    // The 0 is sent once, on the way back to the centre. A stick that stays there is silent.
    EXPECT_TRUE(Frame().empty());

    // A pad in another port gets the front-end set only once it is there.
    KQInputImplx::Instance().SetControllerEnabled(1, true);
    devices_.Insert(1);
    // The sender is 255, not a pad, and the port is in the payload. In the next check the sender
    // is the port itself, c1.
    EXPECT_EQ(Frame(), Messages({"kMsgID_GamePadInserted c255 [1]"}));
    Frame();  // the insertion rebinds; this poll stores the new pad's state
    Analog(plat::kPadA, true, 1);
    EXPECT_EQ(Frame(), Messages({"kMsgID_Accept c1 []"}));
}

TEST_F(InputMgrTest, ConsoleSetDetectsTheDebugSequences) {
    // Taps the buttons one after the other, two frames each, and joins all the messages.
    auto releases = [&](std::initializer_list<std::uint32_t> buttons) {
        Messages all;
        for (std::uint32_t b : buttons)
            for (const std::string& m : TapAnalog(b)) all.push_back(m);
        return all;
    };
    mgr_input_->SetFrontEndControls(true, kInputAllControllers);
    EXPECT_EQ(releases({plat::kPadB, plat::kPadB, plat::kPadA, plat::kPadA}),
              Messages({"kMsgID_Back c0 []", "kMsgID_Back c0 []", "kMsgID_Accept c0 []", "kMsgID_Accept c0 []"}));

    mgr_input_->SetConsoleControls();
    // The same four taps as above now give the one sequence message and neither Back nor Accept.
    EXPECT_EQ(releases({plat::kPadB, plat::kPadB, plat::kPadA, plat::kPadA}), Messages({"kMsgID_ChickenMode c0 [true]"}));
    // Back closes the console on its release, which brings the game set back.
    EXPECT_EQ(TapDigital(plat::kPadBack), Messages({"kMsgID_ToggleConsoleDisplay c0 [false]"}));
    // With the console closed the sequence is no longer detected, and B and A send nothing of
    // their own.
    EXPECT_TRUE(releases({plat::kPadB, plat::kPadB, plat::kPadA, plat::kPadA}).empty());
}

TEST_F(InputMgrTest, GameSetSendsAvatarMessagesWithTheirTargets) {
    EnterAction(0);
    // 77u is the avatar id that EnterAction gave player 0.
    EXPECT_EQ(TapAnalog(plat::kPadRightTrigger), Messages({"kMsgID_UseItem c0 [77u, true]", "kMsgID_UseItem c0 [77u, false]"}));
    devices_.pads[0].thumbLY = kStick450;  // AvatarMove 0x608: value / 9, negated
    EXPECT_EQ(Frame(), Messages({"kMsgID_AvatarMove c0 [77u, -50]"}));
    devices_.pads[0].thumbLY = 0;
    // Takes the report of the stick's return to the centre, which would otherwise turn up in the
    // next expectation.
    Frame();

    // Layout 1 puts zoom on the left thumb, where PerformAction can no longer be reached.
    EnterAction(1);
    EXPECT_EQ(TapDigital(plat::kPadLeftThumb), Messages({"kMsgID_WeaponZoomIn c0 [77u, true]", "kMsgID_WeaponZoomIn c0 [77u, false]"}));

    // Without an avatar nothing that needs a target is sent.
    state_.PlayerAt(0).mAvatarID = kInvalidGameObjectID;
    // No binding call follows the change of avatar, so the target must be looked up when the event
    // is sent and not when the button is bound.
    EXPECT_TRUE(TapAnalog(plat::kPadRightTrigger).empty());
    // UI_Quit carries no target and still goes out.
    EXPECT_EQ(TapDigital(plat::kPadStart), Messages({"kMsgID_UI_Quit c0 [true]", "kMsgID_UI_Quit c0 [false]"}));
}

TEST_F(InputMgrTest, ObserversGetTheObserverForms) {
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerClient);
    VokStateStandIn::Player& p = state_.PlayerAt(0);
    p.mActive = true;
    p.mObserver = true;
    // An observer has no avatar in this test, so this id is what turns up as the target, 501u.
    p.mFollowedHumanID = 501;
    mgr_input_->SetGameControls(kInputAllPlayers);
    // X is ViewActionMenu 0x2320: its observer form carries no target.
    EXPECT_EQ(TapAnalog(plat::kPadX), Messages({"kMsgID_ToggleNightVisionObserver c0 [true]", "kMsgID_ToggleNightVisionObserver c0 [false]"}));
    // FollowNextTeamMember keeps the target: the object the observer watches.
    EXPECT_EQ(TapAnalog(plat::kPadRightTrigger), Messages({"kMsgID_FollowNextTeamMember c0 [501u, true]", "kMsgID_FollowNextTeamMember c0 [501u, false]"}));

    // The game layout's UseItem has no observer form: an observer gets nothing from it.
    mgr_input_->SetSpawnZoneControls(0, true);
    // The same trigger sent FollowNextTeamMember a moment ago, so the silence also shows that the
    // new set replaced the old one.
    EXPECT_TRUE(TapAnalog(plat::kPadRightTrigger).empty());
}

TEST_F(InputMgrTest, MenuAndMapSetsBindTheirButtons) {
    EnterAction(0);
    // Each call from here on replaces the set before it, so the same buttons can be tried again
    // with other results.
    mgr_input_->SetCommandMapControls();
    EXPECT_EQ(TapAnalog(plat::kPadA), Messages({"kMsgID_CommandMapA c0 [true]", "kMsgID_CommandMapA c0 [false]"}));
    devices_.pads[0].thumbLX = kStick450;  // 0x40C: value / 9 with its sign
    EXPECT_EQ(Frame(), Messages({"kMsgID_CommandMapPanHorz c0 [50]"}));
    devices_.pads[0].thumbLX = 0;
    Frame();

    mgr_input_->SetActionMenuControls(0);
    EXPECT_EQ(TapAnalog(plat::kPadY), Messages({"kMsgID_CloseActionsMenus c0 [18]"}));

    mgr_input_->SetCommandMenuControls();
    // The payloads are 24, then the target, then the pressed flag. The target is avatar 77 from
    // EnterAction, which has to come first.
    EXPECT_EQ(TapAnalog(plat::kPadRightTrigger), Messages({"kMsgID_CommandMenusOpen c0 [24, 77u, true]"}));

    mgr_input_->SetScoreboardControls();
    EXPECT_EQ(TapDigital(plat::kPadBack), Messages({"kMsgID_ShowScoreBoard c0 [true]", "kMsgID_ShowScoreBoard c0 [false]"}));

    mgr_input_->SetQuitOnlyControls();
    EXPECT_TRUE(TapAnalog(plat::kPadA).empty());
    // Start still sends its two messages, press and release; only their number is checked here.
    EXPECT_EQ(TapDigital(plat::kPadStart).size(), 2u);

    mgr_input_->ClearControls();
    EXPECT_TRUE(TapDigital(plat::kPadStart).empty());

    // Under "-autoserve" the in-game sets are left alone.
    state_.SetLaunchFlags(kLaunchFlag_AutoServe);
    // ClearControls has just emptied the bindings and avatar 77 is still set, so a working call
    // would make the trigger send UseItem. Silence means that nothing was bound.
    mgr_input_->SetGameControls(kInputAllPlayers);
    EXPECT_TRUE(TapAnalog(plat::kPadRightTrigger).empty());
}

// Two events of one frame, played from a script: the first one's processor rebuilds the
// bindings. A rebuild that guards the controller drops the second event.
TEST_F(InputMgrTest, ARebuildThatGuardsDropsTheRestOfTheFrame) {
    // Changes the bindings from inside a message processor, that is, while the input manager is
    // still working through the events of its frame.
    struct Rebinder {
        VokInputMgr* mgr;
        bool guard;
        void On(KQGameMessage*) {
            if (guard) {
                mgr->SetConsoleControls();
            } else {
                mgr->SetScoreboardControls();
            }
        }
    };
    for (bool guard : {true, false}) {
        Rebinder rebinder{mgr_input_, guard};
        // The recorder listens for the same id at -100, so the Delete message reaches both of
        // them.
        KQGameMessageHandler<Rebinder>::Register(&rebinder, kMsgID_Delete, &Rebinder::On, 0);
        std::ostringstream script;
        for (std::int32_t msg : {kMsgID_Delete, kMsgID_Accept}) {
            // One event is eight lines: the time, the message id, the button and five more
            // numbers. Both events are stamped 2000, so they fall into one frame.
            script << 2000 << '\n' << msg << '\n' << kXbButtonA << '\n' << 1 << '\n' << 0x80 << "\n0\n0\n0\n";
        }
        ASSERT_TRUE(tavrin::test::WriteHostFile('d', "guard.npt", script.str()));
        const char* argv[] = {"playinputscript", "d:\\guard.npt"};
        ASSERT_TRUE(KQInputImplx::PlayInputScriptCommand(2, argv));
        // The script tests share an order: the play command, Initialize, a Take to drop what the
        // set-up sent, and only then the clock. Frame adds 16, so events stamped 2000 are due at
        // 2016.
        ASSERT_EQ(mgr_input_->Initialize(0u), 0);
        recorder_.Take();
        FakeInputClock::now = 2000;
        Messages sent = Frame();
        if (guard) {
            EXPECT_EQ(sent, Messages({"kMsgID_Delete c0 []"}));
        } else {
            EXPECT_EQ(sent, Messages({"kMsgID_Delete c0 []", "kMsgID_Accept c0 []"}));
        }
        // The rebinder is a local of this pass, so the bus must let go of it before it is
        // destroyed.
        IKQGameMessageMgr::Get()->UnregisterProcessor(kMsgID_Delete, &rebinder);
        // The flag is global and would otherwise carry playback over into the next pass.
        gPlayInputScript = false;
    }
}

TEST_F(InputMgrTest, CursorsAreClampedToTheScreen) {
    recorder_.mWithSender = false;
    recorder_.Listen({kMsgID_MouseMoved});
    std::ostringstream script;
    // Relative, not screen-scaled: 20000 / 9 = 2222 pixels to the right of the centre.
    script << "2000\n" << kMsgID_MouseMoveX << "\n1\n20000\n5\n0\n0\n0\n";
    // -20000 / 9 is -2222, and the expected 479 shows that a negative value moves the cursor down.
    script << "2000\n" << kMsgID_MouseMoveY << "\n2\n-20000\n1\n0\n0\n0\n";
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "cursor.npt", script.str()));
    const char* argv[] = {"playinputscript", "d:\\cursor.npt"};
    ASSERT_TRUE(KQInputImplx::PlayInputScriptCommand(2, argv));
    ASSERT_EQ(mgr_input_->Initialize(0u), 0);
    recorder_.Take();
    FakeInputClock::now = 2000;
    // From the centre the cursor would land at 320 + 2222 = 2542 and 240 + 2222 = 2462, which is
    // cut to the last pixel of a 640 by 480 screen. The two events of the frame give a single
    // message with both coordinates.
    EXPECT_EQ(Frame(), Messages({"kMsgID_MouseMoved [639, 479, 0]"}));
    EXPECT_EQ(mgr_input_->GetCursorX(0), 639);
    EXPECT_EQ(mgr_input_->GetCursorY(0), 479);
}

TEST_F(InputMgrTest, VoiceDefaultsFollowTheMultiplayerModes) {
    recorder_.mWithSender = false;
    recorder_.Listen({kMsgID_VoiceDefaultSettings});
    // Only the input manager's processor of the state change is wanted here; the message
    // manager's own one (it only forwards to its manager base) is taken off the id.
    mgr_->UnregisterProcessor(kMsgID_GameStateChanged, mgr_);
    state_.PlayerAt(0).mVoiceFlag = true;
    // Sends a state change with the new state as the first payload and the old one as the second.
    // The mode sits in bits 16 and up, so a mode of 2 would travel as 0x20000.
    auto change = [&](std::uint8_t from, std::uint8_t to) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_GameStateChanged);
        msg->AddPayloadULong(static_cast<std::uint32_t>(to) << 16);
        msg->AddPayloadULong(static_cast<std::uint32_t>(from) << 16);
        IKQGameMessageMgr::SendLocal(msg);
        // Gives up the reference that came from Create; the sender is done with the message after
        // SendLocal.
        msg->Release();
        mgr_->Update();  // posted messages arrive
        return recorder_.Take();
    };
    EXPECT_EQ(change(kGameStateMode_SinglePlayer, kGameStateMode_MultiplayerServer),
              Messages({"kMsgID_VoiceDefaultSettings [false, true, true]"}));
    EXPECT_EQ(change(kGameStateMode_MultiplayerClient, kGameStateMode_SinglePlayer),
              Messages({"kMsgID_VoiceDefaultSettings [false, false, false]"}));
    EXPECT_EQ(change(kGameStateMode_MultiplayerClient, kGameStateMode_MultiplayerServer),
              Messages({"kMsgID_VoiceDefaultSettings [false, true, true]"}));
    // Defaults are sent when either side of the change is a multiplayer mode, so a step from one
    // multiplayer mode to the other sends them again, while single player to single player sends
    // none.
    EXPECT_TRUE(change(kGameStateMode_SinglePlayer, kGameStateMode_SinglePlayer).empty());
}

TEST_F(InputMgrTest, CheatListIsReformattedOnce) {
    KQConsole& console = tavrin::test::ReadyConsole();
    // Static, so that the lambda below can use it without a capture and still serve as a plain
    // callback.
    static std::string output;
    console.SetOutputCallback([](const char* text) { output += text; });
    std::string printed[2];
    // The command runs twice because formatting rewrites the stored texts: a second pass over them
    // must not cut the names again.
    for (std::string& text : printed) {
        output.clear();
        console.Execute(false, "%s", "cheats");
        text = output;
    }
    // Reset before the checks, so that a failed ASSERT can't leave the callback in place for later
    // tests.
    console.SetOutputCallback(nullptr);
    // Searching backwards from position 0 can only match at position 0, so this is a test for how
    // the text begins.
    EXPECT_EQ(printed[0].rfind("Cheats:\nChickenMode B B A A\nSlowMotionMode B B A B\n", 0), 0u) << printed[0];
    EXPECT_NE(printed[0].find("\nTurnOffRendering X X X Y Y\n"), std::string::npos);
    EXPECT_EQ(printed[1], printed[0]);

    // A reference to the manager's own list, so the second formatting call below would show up in
    // list[0].
    const KQArray<KQString>& list = VokInputMgr::GetCheatDescriptions();
    ASSERT_EQ(list.Size(), 23u);
    EXPECT_STREQ(list[0].CStr(), "ChickenMode B B A A");
    EXPECT_STREQ(list[12].CStr(), "ToggleCameraView X X X A A");
    VokInputMgr::FormatCheatDescriptions();
    EXPECT_STREQ(list[0].CStr(), "ChickenMode B B A A");
    EXPECT_EQ(KQInputImplx::Instance().GetSequenceCount(), 23u);  // registered once for the program
}

TEST(CheatText, IsRewrittenToItsNameAndButtonLettersAndShortTextsStandAsTheyAre) {
    // The rule: "kMsgID_" goes, each button piece becomes a space and the first letter after
    // "kXbButton", and each -1 is dropped, so LeftThumb gives "L". One button piece that is too
    // short leaves the whole text as it was, prefix included, even if an earlier piece was good.
    const struct {
        const char* text;
        const char* printed;
    } cases[] = {
        {"kMsgID_ChickenMode kXbButtonB kXbButtonB kXbButtonA kXbButtonA -1", "ChickenMode B B A A"},
        {"kMsgID_Mode kXbButtonLeftThumb -1 -1", "Mode L"},
        {"kMsgID_Mode", "Mode"},
        {"kMsg", "kMsg"},
        {"", ""},
        // A button piece shorter than " kXbButton" and its letter.
        {"kMsgID_Mode kXb", "kMsgID_Mode kXb"},
        {"kMsgID_Mode kXbButtonA kXbButton", "kMsgID_Mode kXbButtonA kXbButton"},
    };
    for (const auto& c : cases) EXPECT_EQ(VokInputMgr::FormatCheatDescription(c.text), c.printed) << c.text;
}

TEST_F(InputMgrTest, OutsideIndicesAreRefused) {
    // Bound first, so that the tap at the end can show that none of the refused calls changed it.
    mgr_input_->SetFrontEndControls(true, kInputAllControllers);
    mgr_input_->SetFrontEndControls(false, 7);
    // 4 is the first index past the ports 0 to 3; the other calls go further out.
    mgr_input_->SetAcceptOnlyControls(4);
    mgr_input_->SetActionMenuControls(200);
    mgr_input_->SetSpawnZoneControls(9, true);
    mgr_input_->SetGameControls(4);
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_ActivateObserverMode);
    msg->AddPayload(static_cast<unsigned char>(12));
    IKQGameMessageMgr::SendLocal(msg);
    msg->Release();
    EXPECT_NE(log_.Text().find("VokInputMgr::SetFrontEndControls: controller out of range, ignored: 7"), std::string::npos);
    // No frame runs between SendLocal and this check, so the processor must have run inside the
    // send.
    EXPECT_NE(log_.Text().find("VokInputMgr::OnActivateObserverMode: player out of range, ignored: 12"), std::string::npos);
    EXPECT_TRUE(Asserted("playerNdx<kMaxSplitScreenViews"));
    // The front-end set is untouched.
    EXPECT_EQ(TapAnalog(plat::kPadA), Messages({"kMsgID_Accept c0 []"}));
}

TEST_F(InputMgrTest, FocusIgnoreAndSkipStopEvents) {
    mgr_input_->SetFrontEndControls(true, kInputAllControllers);
    auto setBool = [&](std::uint16_t id, bool value) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        msg->AddPayload(value);
        IKQGameMessageMgr::SendLocal(msg);
        msg->Release();
    };
    setBool(kMsgID_IgnoreInput, true);
    EXPECT_TRUE(TapAnalog(plat::kPadA).empty());
    // The tap at the end of the test sends Accept only if this message and the later Focus message
    // have lifted both stops.
    setBool(kMsgID_ActivateUpdates, true);
    setBool(kMsgID_Focus, false);
    EXPECT_TRUE(TapAnalog(plat::kPadA).empty());
    setBool(kMsgID_Focus, true);
    mgr_input_->SkipNextUpdate();
    Analog(plat::kPadA, true);
    // The press falls into the skipped update. The release frame after it isn't checked; the full
    // tap that follows shows that only one update was lost.
    EXPECT_TRUE(Frame().empty());
    Analog(plat::kPadA, false);
    Frame();
    EXPECT_EQ(TapAnalog(plat::kPadA), Messages({"kMsgID_Accept c0 []"}));
}

TEST_F(InputMgrTest, RumbleAndControllerMessagesReachTheDeviceLayer) {
    // The C++ type of each argument decides the payload class, which is why the calls spell out
    // their casts: the processors depend on the kind as well as the value.
    auto send = [&](std::uint16_t id, auto... payloads) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        (msg->AddPayload(payloads), ...);
        IKQGameMessageMgr::SendLocal(msg);
        msg->Release();
    };
    send(kMsgID_SetGamepadRumble, 0, static_cast<unsigned short>(1000), static_cast<unsigned short>(2000));
    // The motor values are looked at after a frame, as the device is written during the update.
    Frame();
    EXPECT_EQ(devices_.motorLeft[0], 1000);
    EXPECT_EQ(devices_.motorRight[0], 2000);
    send(kMsgID_SetGamepadShakeWithFalloff, static_cast<unsigned char>(0), static_cast<unsigned short>(30000),
         static_cast<unsigned short>(30000), 1.0f, 1.0f);
    Frame();
    // The shake fades with time, and 16 have already passed at this frame, so only a lower bound
    // below 30000 is checked.
    EXPECT_GT(devices_.motorLeft[0], 20000);
    send(kMsgID_StopGamepadRumble, static_cast<unsigned char>(0));
    FakeInputClock::now += 2000;
    Frame();
    EXPECT_EQ(devices_.motorLeft[0], 0);
    EXPECT_EQ(devices_.motorRight[0], 0);

    // A rumble for a port outside 0-3, or payloads of the wrong kind, change nothing.
    send(kMsgID_SetGamepadRumble, 9, static_cast<unsigned short>(1), static_cast<unsigned short>(1));
    // Port 0 would be valid, but here it comes as an unsigned char where the accepted message
    // above had an int. The kind alone makes it refused.
    send(kMsgID_SetGamepadRumble, static_cast<unsigned char>(0), static_cast<unsigned short>(1), static_cast<unsigned short>(1));
    // Counts the writes to the device, so the check below shows that not even an unchanged value
    // was sent.
    int sent = devices_.setStates;
    Frame();
    EXPECT_EQ(devices_.setStates, sent);
    EXPECT_NE(log_.Text().find("KQInputImplx::SetRumble: controller out of range, ignored: 9"), std::string::npos);

    // A deactivated pad makes no events; every payload of the message names a port.
    mgr_input_->SetFrontEndControls(true, kInputAllControllers);
    // Port 200 doesn't exist, and it must not keep port 0 in the same message from being switched
    // off.
    send(kMsgID_DeactivateController, static_cast<unsigned char>(0), static_cast<unsigned char>(200));
    EXPECT_TRUE(TapAnalog(plat::kPadA).empty());
    send(kMsgID_ActivateController, static_cast<unsigned char>(0));
    EXPECT_EQ(TapAnalog(plat::kPadA), Messages({"kMsgID_Accept c0 []"}));
}

// One run of pad input under the front-end and game sets is recorded; the script played
// back without any pad sends the same messages.
TEST_F(InputMgrTest, RecordedScriptReplaysTheSameMessages) {
    // Ten frames of input under two binding sets. It brings the sticks back to the centre, so
    // their closing 0 messages belong to the recording too.
    auto run = [&]() {
        Messages all;
        auto add = [&](const Messages& m) { all.insert(all.end(), m.begin(), m.end()); };
        mgr_input_->SetFrontEndControls(true, kInputAllControllers);
        add(TapAnalog(plat::kPadA));
        devices_.pads[0].thumbLY = kStick450;
        add(Frame());
        devices_.pads[0].thumbLY = 0;
        add(Frame());
        EnterAction(0);
        add(TapAnalog(plat::kPadRightTrigger));
        devices_.pads[0].thumbRX = kStick450;
        add(Frame());
        devices_.pads[0].thumbRX = 0;
        add(Frame());
        add(TapDigital(plat::kPadStart));
        return all;
    };
    KQInputImplx::RecordInputCommand();
    ASSERT_EQ(mgr_input_->Initialize(0u), 0);
    // Recording and replay both start their clock at 3000, after Initialize, so that the recorded
    // times come due again.
    FakeInputClock::now = 3000;
    recorder_.Take();
    Messages recorded = run();
    // Without a lower bound two empty lists would compare equal and the test would prove nothing.
    ASSERT_GE(recorded.size(), 8u);

    const char* argv[] = {"playinputscript", "D:\\InputScript.npt"};
    ASSERT_TRUE(KQInputImplx::PlayInputScriptCommand(2, argv));
    devices_.Remove(0);
    // Lets the removal of the pad be noticed now, so that its message is dropped by the Take and
    // doesn't mix with the replay.
    Frame();
    recorder_.Take();
    // Puts the state back to where the recorded run began. It is assigned in place, so the pointer
    // registered in SetUp stays good.
    state_ = VokStateStandIn();
    ASSERT_EQ(mgr_input_->Initialize(0u), 0);
    FakeInputClock::now = 3000;
    recorder_.Take();
    // The same binding sets as the recorded run, without pad input.
    Messages played;
    mgr_input_->SetFrontEndControls(true, kInputAllControllers);
    // Script events carry their own message ids, so the front-end ones still play with the game
    // set already bound. The avatar id must be there again, as it isn't taken from the pad.
    EnterAction(0);
    // The recorded run took ten frames, so twenty cover it and would also show messages sent
    // beyond its end.
    for (int frame = 0; frame < 20; ++frame)
        for (const std::string& m : Frame()) played.push_back(m);
    // Pads that vanished report nothing else: the inserted/removed notes stay out.
    EXPECT_EQ(played, recorded);
}

}  // namespace
