// The display manager: its start-up with the renderer and both cameras, the renderer's flags,
// the fill mode, the action interface through the phases, the loading protocol between host
// and clients (the saved display's read one step of it), the glob's models and characters,
// the dashboard images, the letter box's band, and the console's numbers for the auto-aim
// pair and the clip planes.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "core/console/KQConsole.h"
#include "core/object/KQPrimitives.h"
#include "presentation/PresentationFixture.h"
#include "presentation/display/VokDisplayMgr.h"
#include "render/KQRenderer.h"
#include "render/KQSceneShaderSettings.h"
#include "render/model/FakeModelOf.h"
#include "render/resources/KQModelManager.h"
#include "scene/objects/KQBaseObject.h"
#include "assets/character/CharacterFixture.h"
#include "assets/character/MotionManager.h"
#include "hud/IVokUIDataMgr.h"
#include "scene/portal/SceneCamera.h"

namespace presentation_test {
namespace {

class DisplayMgrTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        // The base must be set up first, because Initialize makes the renderer and has to find the
        // recording graphics system already in place. A failed assertion here skips the test's
        // body, but TearDown still runs.
        display_ = VokDisplayMgr::Create(7);
        ASSERT_EQ(display_->Initialize(false), 0);
    }
    void TearDown() override {
        delete display_;
        PresentationTest::TearDown();
    }
    // Sends a phase change as this console's own request, the next state first and the previous
    // one second. Both payloads have the same type, so swapped arguments would still compile. Only
    // the message carries the change: state_ keeps whatever phase and mode the test gave it.
    void RequestState(std::uint8_t next, std::uint8_t previous) {
        Deliver(kMsgID_GameStateRequest, kLocal, [&](KQGameMessage& msg) {
            msg.AddPayloadULong(IVokStateMgr::MakeGameState(next, kGameStateMode_SinglePlayer, 0, 0));
            msg.AddPayloadULong(IVokStateMgr::MakeGameState(previous, kGameStateMode_SinglePlayer, 0, 0));
        });
    }

    VokDisplayMgr* display_ = nullptr;
};

// The expected values add up bit by bit. With nothing set the flags are 0x48; the stencil option
// adds 0x10 and the display flag adds 0x01. Interlace replaces 0x40 with 0x20 and leaves 0x08,
// giving 0x28. All three together make 0x08 + 0x20 + 0x10 + 0x01 = 0x39.
TEST(DisplayRendererFlags, ComeFromTheStencilOptionTheDisplayFlagAndTheInterlace) {
    struct Case {
        bool stencil, display, interlaced;
        std::uint32_t flags;
    };
    const Case cases[] = {
        {false, false, false, 0x48}, {true, false, false, 0x58}, {false, true, false, 0x49},
        {false, false, true, 0x28},  {true, true, true, 0x39},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VokDisplayMgr::RendererFlags(c.stencil, c.display, c.interlaced), c.flags)
            << c.stencil << c.display << c.interlaced;
}

TEST_F(DisplayMgrTest, MakesTheRendererAndBothCamerasOnceAndIsMadeOnce) {
    EXPECT_EQ(VokDisplayMgr::Create(9), display_) << "a second Create answers the first";
    EXPECT_EQ(display_->GetWindow(), 7u) << "the second window value is ignored";
    ASSERT_NE(KQRenderer::Get(), nullptr);
    EXPECT_TRUE(display_->GetDisplayFlag());
    const SceneCamera* scene = display_->GetCamera();
    ASSERT_NE(scene, nullptr);
    // 0.785398 is a quarter of pi, so the scene camera starts with a field of view of 45 degrees,
    // in radians.
    EXPECT_NEAR(scene->GetFieldOfView(), 0.785398f, 1e-5f);
    EXPECT_FLOAT_EQ(scene->GetNearPlane(), 0.1f);
    EXPECT_FLOAT_EQ(scene->GetFarPlane(), 1000.0f);
    EXPECT_EQ(scene->GetViewport().width, display_->GetScreenWidth());
    ASSERT_NE(display_->GetScreenCamera(), nullptr);
    EXPECT_FLOAT_EQ(display_->GetScreenCamera()->GetNearPlane(), 1.0f);
    // A renderer already there is kept: no second device.
    const plat::RecordingGfxDevice* device = gfx_.GetLastDevice();
    // Both pointers are taken after the fixture's Initialize, so the comparison shows that a
    // second call succeeds with 0 and still leaves the renderer and its device alone.
    const KQRenderer* renderer = KQRenderer::Get();
    EXPECT_EQ(display_->Initialize(false), 0);
    EXPECT_EQ(gfx_.GetLastDevice(), device);
    EXPECT_EQ(KQRenderer::Get(), renderer);
}

// The fixture's plain Initialize(false) leaves the flag on. Either cause is enough to turn it off:
// the argument true, or the automatic serving launch flag while the argument is false.
TEST_F(DisplayMgrTest, TheEditorAndAutomaticServingTurnTheDisplayFlagOff) {
    EXPECT_EQ(display_->Initialize(true), 0);
    EXPECT_FALSE(display_->GetDisplayFlag());
    state_.SetLaunchFlags(kLaunchFlag_AutoServe);
    EXPECT_EQ(display_->Initialize(false), 0);
    EXPECT_FALSE(display_->GetDisplayFlag());
}

TEST_F(DisplayMgrTest, TheFillModeCyclesSolidWireframePointsAndBackOnTrueOnly) {
    ASSERT_EQ(display_->RegisterMessageHandlers(), 0);
    EXPECT_EQ(display_->GetFillMode(), 2);
    // The mode counts down from its start at 2 to 1, then 0, and wraps to 2 again, so three true
    // messages return to where they began.
    for (const std::int32_t expected : {1, 0, 2}) {
        DeliverBool(kMsgID_ToggleRendererFillMode, true);
        EXPECT_EQ(display_->GetFillMode(), expected);
        // The free function reads the shaders' own setting, not the display's member. The two have
        // to agree after each step, or the display would report a mode that nothing is drawn in.
        EXPECT_EQ(GetFillMode(), static_cast<std::uint32_t>(expected)) << "the shaders draw in it";
    }
    DeliverBool(kMsgID_ToggleRendererFillMode, false);
    EXPECT_EQ(display_->GetFillMode(), 2);
    // Only the host or this console changes it.
    PlayThreeSystems(kLocal, false);
    // This console is now a client and system 1 the simulation's master, so system 2 is neither
    // host nor local. Its message has to be dropped with a log line and the mode stay at 2; the
    // same message from system 1 then moves it to 1.
    rules_.SetMasterSystemID(kSystemChannel_Sim, 1);
    DeliverBool(kMsgID_ToggleRendererFillMode, true, 2);
    EXPECT_EQ(display_->GetFillMode(), 2);
    EXPECT_NE(log_.Text().find("dropped kMsgID_ToggleRendererFillMode"), std::string::npos) << log_.Text();
    DeliverBool(kMsgID_ToggleRendererFillMode, true, 1);
    EXPECT_EQ(display_->GetFillMode(), 1);
    // The shaders' fill mode is set outside the display object, so it is put back to 2 here rather
    // than left as the last message made it.
    SetFillMode(2);
}

// The interface starts on, which is why the first toggle has to turn it off. Both the game's mode
// and its phase matter: a toggle is ignored in the multiplayer state, while a request to leave the
// action switches the interface off by itself, even though state_ still says multiplayer.
TEST_F(DisplayMgrTest, TheActionInterfaceTogglesInSinglePlayerAndGoesOffAfterTheAction) {
    ASSERT_EQ(display_->RegisterMessageHandlers(), 0);
    DeliverBool(kMsgID_ToggleActionInterface, true);
    EXPECT_FALSE(display_->IsActionInterfaceOn());
    DeliverBool(kMsgID_ToggleActionInterface, true);
    EXPECT_TRUE(display_->IsActionInterfaceOn());
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer);
    DeliverBool(kMsgID_ToggleActionInterface, true);
    EXPECT_TRUE(display_->IsActionInterfaceOn()) << "a multiplayer game keeps it";

    // Entering the action with three local players: the HUD's screen is a quarter.
    for (std::uint32_t c = 0; c < 3; ++c) state_.PlayerAt(c).mActive = true;
    // Three players need a split in both directions, so width and height are each halved.
    RequestState(kGameStatePhase_Action, kGameStatePhase_PreAction);
    EXPECT_EQ(display_->GetHUDWidth(), display_->GetScreenWidth() / 2);
    EXPECT_EQ(display_->GetHUDHeight(), display_->GetScreenHeight() / 2);
    log_.Clear();
    RequestState(kGameStatePhase_PostAction, kGameStatePhase_Action);
    EXPECT_FALSE(display_->IsActionInterfaceOn());
    EXPECT_NE(log_.Text().find("::: turning off action interface"), std::string::npos);
    // Coming back to the shell turns the interface on again without any toggle message.
    RequestState(kGameStatePhase_Shell, kGameStatePhase_PostAction);
    EXPECT_TRUE(display_->IsActionInterfaceOn());
}

// Entering the action prepares the HUD for the seated players; leaving it takes the
// mission's markers, views and chat away, and the next entry makes them again.
TEST_F(DisplayMgrTest, TheHUDIsPreparedOnEnteringTheActionAndResetOnLeavingIt) {
    ASSERT_EQ(display_->RegisterMessageHandlers(), 0);
    for (std::uint32_t c = 0; c < 2; ++c) state_.PlayerAt(c).mActive = true;
    RequestState(kGameStatePhase_Action, kGameStatePhase_PreAction);
    EXPECT_TRUE(display_->GetWeaponPanel().IsCompact()) << "two players share the screen";
    EXPECT_TRUE(display_->GetWeaponPanel().IsEnabled());
    EXPECT_TRUE(display_->GetObserverBox().IsEnabled());
    EXPECT_GT(display_->GetObjectiveMarkers().GetModel().GetFaceCount(), 0u);
    EXPECT_GT(display_->GetFriendlyMarkers().GetModel().GetFaceCount(), 0u);
    display_->AddChatLine(KQUnicodeString(u"on the way"));
    ASSERT_NE(display_->GetChatDisplay(), nullptr);
    EXPECT_EQ(display_->GetChatDisplay()->GetLineCount(), 1u);
    // A request that stays in the action keeps the chat.
    RequestState(kGameStatePhase_Action, kGameStatePhase_Action);
    EXPECT_EQ(display_->GetChatDisplay()->GetLineCount(), 1u);
    // Drawing leaves the split-screen pane at 1, so the 0 expected after the action ends shows a
    // real reset and not an untouched start value.
    display_->DrawCamera(false, 1, 1, 2, true, 0, 0.0f);
    EXPECT_EQ(display_->GetSplitScreenPane(), 1u);

    RequestState(kGameStatePhase_PostAction, kGameStatePhase_Action);
    EXPECT_EQ(display_->GetChatDisplay()->GetLineCount(), 0u);
    EXPECT_EQ(display_->GetObjectiveMarkers().GetModel().GetFaceCount(), 0u) << "made anew, empty";
    EXPECT_EQ(display_->GetFriendlyMarkers().GetModel().GetFaceCount(), 0u);
    EXPECT_EQ(display_->GetSplitScreenPane(), 0u);
    EXPECT_FLOAT_EQ(display_->GetManipulationIconState().GetFade(), 1.0f);

    // With one player left the next entry must choose the full-size panel again and fill the
    // marker models that the last exit emptied, so nothing may be kept from the first entry.
    state_.PlayerAt(1).mActive = false;
    RequestState(kGameStatePhase_Action, kGameStatePhase_Shell);
    EXPECT_FALSE(display_->GetWeaponPanel().IsCompact());
    EXPECT_GT(display_->GetObjectiveMarkers().GetModel().GetFaceCount(), 0u);
    EXPECT_GT(display_->GetFriendlyMarkers().GetModel().GetFaceCount(), 0u);
}

// Eighteen steps count to 17 with sixteen redraws; a reset counts back with one.
TEST_F(DisplayMgrTest, TheHostsLoadingStepsCountToSeventeenAndRedrawTheLoadingScreen) {
    ASSERT_EQ(display_->RegisterMessageHandlers(), 0);
    // The counters are registered before the first step so that none is missed. Their totals run
    // on through the reset: 16 from the steps and one more from the reset make the 17 expected
    // below, which is not the progress value of 17.
    MessageCounter progress(kMsgID_UpdateProgress), redraws(kMsgID_UpdateRenderer);
    for (int i = 0; i < 18; ++i) {
        display_->UpdateProgressSync();
        // The bus is updated after each step, so a step's messages are handled before the next
        // step is taken.
        mgr_->Update();
    }
    EXPECT_EQ(display_->GetProgress(), 17u);
    EXPECT_EQ(progress.Count(), 16);
    EXPECT_EQ(redraws.Count(), 16);
    display_->ResetProgressSync();
    mgr_->Update();
    EXPECT_EQ(display_->GetProgress(), 0u);
    EXPECT_EQ(progress.Count(), 17);
    EXPECT_EQ(redraws.Count(), 17);
}

TEST_F(DisplayMgrTest, AClientSendsNoStepsButCountsTheHostsAndNoOtherConsoles) {
    ASSERT_EQ(display_->RegisterMessageHandlers(), 0);
    PlayThreeSystems(kLocal, false);
    rules_.SetMasterSystemID(kSystemChannel_Sim, 1);
    state_.SetGameState(kGameStatePhase_PreAction, kGameStateMode_MultiplayerClient);
    MessageCounter steps(kMsgID_UpdateProgressSync);
    // Clearing the log here means that a line found later can only come from the two calls below.
    // On a client they must return quietly, without sending a message the bus would complain
    // about.
    bus_test::Log().clear();
    display_->UpdateProgressSync();
    display_->ResetProgressSync();
    mgr_->Update();
    EXPECT_EQ(steps.Count(), 0);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(bus_test::Log().empty()) << bus_test::Log().front();
    // System 1 is the master, so its two steps count to 2. The step and the reset from system 2
    // must both be ignored; a reset let through would show as 0.
    Deliver(kMsgID_UpdateProgressSync, 1);
    Deliver(kMsgID_UpdateProgressSync, 1);
    EXPECT_EQ(display_->GetProgress(), 2u);
    Deliver(kMsgID_UpdateProgressSync, 2);
    Deliver(kMsgID_ResetProgressSync, 2);
    EXPECT_EQ(display_->GetProgress(), 2u) << "only the host's steps count";
}

TEST_F(DisplayMgrTest, ReadingTheSavedDisplayIsOneLoadingStep) {
    ASSERT_EQ(display_->RegisterMessageHandlers(), 0);
    std::stringstream saved;
    // The stream is filled by the display's own Write, so ReadSaved gets the layout it expects.
    // The step it takes is counted once the bus has been updated.
    display_->Write(saved);
    EXPECT_TRUE(display_->ReadSaved(saved));
    mgr_->Update();
    EXPECT_EQ(display_->GetProgress(), 1u);
}

// Text models load unless the stream says otherwise; the renderer's registry keeps them.
class GlobModelSources final : public IKQModelSources {
public:
    IKQModel* FindLoadedModel(const char*) override { return nullptr; }
    IKQModel* LoadXQOB(const char*, std::istream&, std::uint32_t) override { return nullptr; }
    // The model starts with no references, so the count of 1 the test expects has to come from the
    // preload. The block is kept so the test can check that the character memory block was asked
    // for.
    IKQModel* CreateModelEdit(const char* name, std::uint32_t block) override {
        auto* model = new tavrin::test::FakeRenderModel(name);
        model->refs = 0;
        model->editable = true;
        model->memoryBlock = block;
        return model;
    }
    bool LoadQOB(IKQModel*, const char*) override { return false; }
    // The stream's first word decides the result: "qob" loads and anything else, such as "junk",
    // fails. A failed load must leave no reference under the name.
    bool LoadQOBFromStream(IKQModel*, std::istream& stream) override {
        std::string text;
        stream >> text;
        return text == "qob";
    }
};

TEST_F(DisplayMgrTest, TheGlobsModelsArePreloadedOnceUnderTheirNamesUntilReleased) {
    GlobModelSources sources;
    KQModelManager& models = KQRenderer::Get()->GetModelManager();
    models.SetSources(&sources);
    // Reading uses a stream up, so each attempt has its own.
    std::istringstream crate("qob"), again("qob"), broken("junk");
    EXPECT_TRUE(display_->PreloadQOBFromGlob(crate, KQString("crate.qob")));
    EXPECT_EQ(display_->GetPreloadedModelReferences(KQString("crate.qob")), 1);
    EXPECT_EQ(models.FindModelByName("crate.qob")->GetMemoryBlock(), static_cast<std::uint32_t>(kMemoryBlock_Character));
    log_.Clear();
    EXPECT_FALSE(display_->PreloadQOBFromGlob(again, KQString("crate.qob"))) << "held already: not the glob's";
    EXPECT_NE(log_.Text().find("VokDisplayMgr::PreloadQOBFromGlob: model crate.qob is already in system"),
              std::string::npos)
        << log_.Text();
    EXPECT_EQ(display_->GetPreloadedModelReferences(KQString("crate.qob")), 1);
    EXPECT_FALSE(display_->PreloadQOBFromGlob(broken, KQString("broken.qob")));
    EXPECT_EQ(display_->GetPreloadedModelReferences(KQString("broken.qob")), 0);
    display_->ReleasePreloadedModel(KQString("crate.qob"));
    EXPECT_EQ(display_->GetPreloadedModelReferences(KQString("crate.qob")), 0);
    // The name is no longer held at this point; a second release has to be accepted.
    display_->ReleasePreloadedModel(KQString("crate.qob"));
    // The sources are a local object, while the model manager belongs to the renderer and outlives
    // this body, so the pointer is withdrawn before the object goes.
    models.SetSources(nullptr);
}

// The UI data manager's skeleton and motions, which the glob's characters are read against.
class BonesOnly final : public IVokUIDataMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    UICamera* GetUICamera() override { return nullptr; }
    UIHuman* GetUIHuman(std::uint32_t) override { return nullptr; }
    UIHuman* FindUIHuman(const char*) override { return nullptr; }
    UIHuman* CreateUIHuman(const char*) override { return nullptr; }
    std::int32_t DeleteUIHuman(UIHuman*) override { return -1; }
    // The single bone is called "root", like the one in the character stream the test builds, so
    // the character can be matched to this skeleton.
    BoneList* GetBoneList() override { return &bones; }
    MotionBank* GetMotionBank() override { return nullptr; }
    MotionBank* GetTreadsMotionBank() override { return nullptr; }
    BoneList* GetTreadsBoneList() override { return nullptr; }
    BoneList bones = tavrin::test::MakeBoneList({"root"});
};

// A model's character is the glob's of that name when the glob brought one.
TEST_F(DisplayMgrTest, ADynamicModelTakesTheGlobsCharacterOfItsName) {
    tavrin::test::MarkModelSource source;
    BonesOnly data;
    // The earlier manager is kept and set again at the end, since data lives only as long as this
    // body.
    IVokUIDataMgr* previous = IVokUIDataMgr::Set(&data);
    auto glob = tavrin::test::CharacterStream(tavrin::test::MakeBone("root", 0, 0, 0));
    ASSERT_TRUE(display_->LoadCharacter(glob, KQString("body_woods_a.chr")));
    MotionManager* motion = display_->CreateMotionManager();
    ASSERT_NE(motion, nullptr);
    EXPECT_TRUE(display_->LoadDynamicModel(*motion, KQString("body_woods_a.chr")));
    // A bone at index 0 shows that the character read from the glob reached the motion manager.
    EXPECT_NE(motion->GetBone(0), nullptr);
    // The test owns the motion manager and deletes it before clearing the character it was loaded
    // from.
    delete motion;
    display_->ClearLoadedCharacters();
    EXPECT_EQ(display_->GetLoadedCharacters().GetCount(), 0u);
    IVokUIDataMgr::Set(previous);
}

TEST_F(DisplayMgrTest, OutsideAViewTheCurrentPlayerIsTheFirstActiveOne) {
    state_.SetFirstActivePlayerNdx(2);
    EXPECT_EQ(display_->GetCurrentPlayerNdx(), 2u);
    // The marker for no local player must not come out as an index, so the answer falls back to 0.
    state_.SetFirstActivePlayerNdx(kNoLocalPlayer);
    EXPECT_EQ(display_->GetCurrentPlayerNdx(), 0u);
}

TEST(DisplayDashboard, TheKindsNameTheirImagesAndAnyOtherTheLogo) {
    EXPECT_STREQ(VokDisplayMgr::DashboardImageName(0), "dash_dossier.kqb");
    EXPECT_STREQ(VokDisplayMgr::DashboardImageName(1), "dash_quick-mission.kqb");
    EXPECT_STREQ(VokDisplayMgr::DashboardImageName(2), "dash_campaign.kqb");
    EXPECT_STREQ(VokDisplayMgr::DashboardImageName(3), "dash_kv-logo.kqb");
    EXPECT_STREQ(VokDisplayMgr::DashboardImageName(99), "dash_kv-logo.kqb");
}

TEST_F(DisplayMgrTest, TheLetterBoxsBandIsThe3DViewport) {
    ASSERT_EQ(display_->RegisterMessageHandlers(), 0);
    // The expected band depends on this size: 60 lines are left out above and below, and 480 - 2 *
    // 60 = 360. The aspect must follow the band, 640 / 360 or about 1.78, and not the whole
    // screen's 1.33.
    display_->SetScreenSize(640, 480);
    DeliverBool(kMsgID_SetLetterBoxMode, true);
    EXPECT_TRUE(display_->IsLetterBoxMode());
    const KQViewportRect band = display_->GetCamera()->GetViewport();
    EXPECT_EQ(band.x, 0);
    EXPECT_EQ(band.y, 60);
    EXPECT_EQ(band.width, 640);
    EXPECT_EQ(band.height, 360);
    EXPECT_NEAR(display_->GetCamera()->GetAspect(), 640.0f / 360.0f, 1e-5f);
    DeliverBool(kMsgID_SetLetterBoxMode, false);
    EXPECT_EQ(display_->GetCamera()->GetViewport().height, 480);
}

// The console's numbers: "autoaim" takes both or nothing, the clip planes keep near < far and
// above 0; a refused line leaves the setting as it was and says so.
TEST_F(DisplayMgrTest, TheConsoleStoresTheAutoAimPairAndRefusesPlanesOutOfOrder) {
    if (!KQConsole::GetInstancePointer()) KQConsole::Create();
    KQConsole::Instance()->RegisterPending(KQConsole::Instance());
    // Static, because the output callback captures nothing and can still name it.
    static std::string printed;
    KQConsole::Instance()->SetOutputCallback([](const char* text) { printed += text; });
    const auto line = [](const char* text) {
        printed.clear();
        // The line is passed as an argument to "%s", so a percent sign in it would not be read as
        // a format.
        KQConsole::Instance()->Execute(false, "%s", text);
        return printed;
    };
    SceneCamera* camera = display_->GetCamera();
    const float far = camera->GetFarPlane();
    // The rows run in order on one display, and each expects what the earlier ones left. One
    // number alone stores nothing, so the pair stays 1 and 1; a refused pair later keeps 0.5 and
    // 0.25 with the set flag still on. A near plane of 1e9 lies beyond the far plane, and a far
    // plane of 0.2 is refused only because the row before it moved the near plane to 0.25.
    const struct {
        const char* line;
        float aim0, aim1, nearPlane;
        bool set, refused;
    } cases[] = {
        {"autoaim 0.5", 1.0f, 1.0f, 0.1f, false, false},
        {"autoaim 0.5 0.25", 0.5f, 0.25f, 0.1f, true, false},
        {"autoaim nan 2", 0.5f, 0.25f, 0.1f, true, true},
        {"autoaim 3 x", 0.5f, 0.25f, 0.1f, true, true},
        {"nearClip 0", 0.5f, 0.25f, 0.1f, true, true},
        {"nearClip 1e9", 0.5f, 0.25f, 0.1f, true, true},
        {"nearClip 0.25", 0.5f, 0.25f, 0.25f, true, false},
        {"farClip 0.2", 0.5f, 0.25f, 0.25f, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string out = line(c.line);
        EXPECT_FLOAT_EQ(display_->mAutoAim[0], c.aim0);
        EXPECT_FLOAT_EQ(display_->mAutoAim[1], c.aim1);
        EXPECT_EQ(display_->mAutoAimSet, c.set);
        EXPECT_FLOAT_EQ(camera->GetNearPlane(), c.nearPlane);
        EXPECT_FLOAT_EQ(camera->GetFarPlane(), far);
        // This checks both directions: a refused line must print one of the two phrases, and an
        // accepted line, or "autoaim" with one number, must print neither.
        EXPECT_EQ(out.find("must be") != std::string::npos || out.find("takes two numbers") != std::string::npos,
                  c.refused)
            << out;
    }
    KQConsole::Instance()->SetOutputCallback(nullptr);
}

}  // namespace
}  // namespace presentation_test
