// The UI manager's hosting of the Live pages against a scripted engine: the start on the first
// frame, never retried, with or without its files; the input message that asks for a draw
// and the draw it makes; the audio plug-in's sound names; the font renderer's clip and
// measure over the pages' font.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/files/KQModSystem.h"
#include "platform/online/LiveEngine.h"
#include "presentation/PresentationFixture.h"
#include "presentation/display/VokDisplayMgr.h"
#include "presentation/uimgr/UIXAudioPluginStub.h"
#include "presentation/uimgr/UIXFontRendererStub.h"
#include "presentation/uimgr/VokUIMgr.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace presentation_test {
namespace {

// An engine that counts what the host asks of it.
class ScriptedEngine final : public ILiveEngine {
public:
    std::int32_t SetInput(std::uint32_t, const plat::PadState&) override { return 0; }
    // Clears the flags it is handed, so this engine never asks for anything itself and a draw in
    // these tests can only come from the input message.
    std::int32_t DoWork(std::uint32_t& flags) override {
        flags = 0;
        return 0;
    }
    // The plug-in pointers are kept for comparison only; the engine neither owns nor calls them.
    std::int32_t SetUIPlugin(plat::LiveUIPlugin* plugin) override {
        uiPlugin = plugin;
        return 0;
    }
    std::int32_t SetAudioPlugin(ITitleAudioPlugin* plugin) override {
        audioPlugin = plugin;
        return 0;
    }
    // The surface is noted but never read, so only its being non-null may be tested after the
    // call.
    std::int32_t Render(const plat::RgbaSurface* surface) override {
        ++renders;
        lastSurface = surface;
        return 0;
    }
    plat::LiveUIPlugin* uiPlugin = nullptr;
    ITitleAudioPlugin* audioPlugin = nullptr;
    const plat::RgbaSurface* lastSurface = nullptr;
    int renders = 0;
};

// The maker is a plain function pointer with no room for a context, so the engine it returns and
// the notes it takes have to be globals. SetUp points gEngine at the fixture's engine and zeroes
// the count for each test.
ScriptedEngine* gEngine = nullptr;
int gMade = 0;
std::string gPageFile;
ILiveEngine* MakeScripted(const char* pageFile, std::uint32_t language) {
    // Counted before the language is looked at, so a call with the wrong language still shows in
    // gMade.
    ++gMade;
    gPageFile = pageFile;
    // Any language but 1 gets no engine, so a test that finds its own engine in the UI manager has
    // also shown that 1 was passed.
    return language == 1 ? gEngine : nullptr;
}

class LiveUITest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        source_ = tavrin::test::SourceDir();
        // A skip leaves SetUp here, yet TearDown still runs. That is why display_ and ui_ start as
        // null, which delete accepts.
        if (source_.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        gEngine = &engine_;
        gMade = 0;
        // The maker has to be in place before the first DoUpdate, since that frame makes the
        // engine and the start is not repeated.
        VokUIMgr::SetLiveEngineMaker(&MakeScripted);
        display_ = VokDisplayMgr::Create(0);
        ASSERT_EQ(display_->Initialize(false), 0);
        ui_ = VokUIMgr::Create();
        ASSERT_EQ(ui_->RegisterMessageHandlers(), 0);
    }
    void TearDown() override {
        // The UI manager goes before the display it was created after. The global display pointer
        // is cleared once its object is gone.
        delete ui_;
        delete display_;
        IVokDisplayMgr::Set(nullptr);
        VokUIMgr::SetLiveEngineMaker(nullptr);
        PresentationTest::TearDown();
    }
    void WriteFiles(bool pages) {
        ASSERT_TRUE(tavrin::test::CopyHostFile('d', source_ + "/data/ui/chrswfte.ttf", "ui/chrswfte.ttf"));
        if (pages) {
            ASSERT_TRUE(tavrin::test::CopyHostFile('d', source_ + "/data/ui/tavrin.uix", "ui/tavrin.uix"));
        } else {
            // Removes a page file that an earlier test may have copied to the same drive. The font
            // is written in both cases, so the page file is the only difference; remove does not
            // mind if the file is absent.
            std::filesystem::remove(tavrin::test::HostDir('d') + "/ui/tavrin.uix");
        }
        mods_.AddDiscMod();
    }
    void Input(std::uint32_t flags) {
        // Sent as this console's own message, with the flags as the single payload.
        Deliver(kMsgID_UIXInput, kLocal, [&](KQGameMessage& msg) { msg.AddPayloadULong(flags); });
    }

    std::string source_;
    ScriptedEngine engine_;
    KQModSystem mods_;
    VokDisplayMgr* display_ = nullptr;
    VokUIMgr* ui_ = nullptr;
};

TEST_F(LiveUITest, StartsOnceOnTheFirstFrameWithBothPlugInsAndDrawsOnlyWhenAsked) {
    WriteFiles(true);
    EXPECT_FALSE(ui_->IsLiveUIStarted());
    ui_->DoUpdate();
    ASSERT_TRUE(ui_->IsLiveUIStarted());
    EXPECT_EQ(gMade, 1);
    EXPECT_NE(gPageFile.find("tavrin.uix"), std::string::npos);
    EXPECT_EQ(ui_->GetLiveEngine(), &engine_);
    ASSERT_NE(engine_.uiPlugin, nullptr);
    EXPECT_EQ(engine_.uiPlugin->GetFontRenderer(), &ui_->GetFontRenderer());
    EXPECT_NE(engine_.audioPlugin, nullptr);
    EXPECT_EQ(engine_.renders, 0);

    // Flags without bit 0 ask for nothing; bit 0 for one draw, in the next frame only.
    Input(0x10);
    EXPECT_FALSE(ui_->IsLiveUIDrawRequested());
    ui_->DoUpdate();
    EXPECT_EQ(engine_.renders, 0);
    Input(0x11);
    EXPECT_TRUE(ui_->IsLiveUIDrawRequested());
    ui_->DoUpdate();
    EXPECT_EQ(engine_.renders, 1);
    EXPECT_NE(engine_.lastSurface, nullptr);
    // The draw uses up the request, which is why the next DoUpdate leaves the count at 1.
    EXPECT_FALSE(ui_->IsLiveUIDrawRequested());
    ui_->DoUpdate();
    EXPECT_EQ(engine_.renders, 1);
    EXPECT_EQ(gMade, 1);  // never started again
}

TEST_F(LiveUITest, WithoutThePageFileTheStartFailsOnceAndTheGameGoesOn) {
    WriteFiles(false);
    ui_->DoUpdate();
    // Started here means that the start was tried, not that it worked. It is true with no engine,
    // and this is what tells a failed start from one still to come.
    EXPECT_TRUE(ui_->IsLiveUIStarted());
    // The missing page file is noticed before an engine is made, so the maker is not called.
    EXPECT_EQ(gMade, 0);
    EXPECT_EQ(ui_->GetLiveEngine(), nullptr);
    // Bit 0 is set, but with no engine to draw the request is not kept.
    Input(1);
    EXPECT_FALSE(ui_->IsLiveUIDrawRequested());
    ui_->DoUpdate();
    // Asking for the draw directly, past the request flag, must also cope with there being no
    // engine.
    ui_->DrawLiveUI();
    EXPECT_EQ(engine_.renders, 0);
    EXPECT_EQ(gMade, 0);
}

// The order of the sound list decides, not the position in the name: PressB_PressA gives 0 for
// PressA although PressB comes first, and MenuItemSelect_Error gives 6, not 10. No match, an empty
// name and null all give -1.
TEST(LiveUIAudioPlugin, ANamePlaysTheFirstListedSoundItContains) {
    const struct {
        const char* name;
        std::int32_t sound;
    } cases[] = {
        {"PressA", 0},        {"UI_PressB", 5},          {"Error", 6},          {"MenuItemSelect", 10},
        {"Popup_Open", 7},    {"PasscodeEntry", 11},     {"Notification", 9},   {"MenuItemSelect_Error", 6},
        {"PressB_PressA", 0}, {"Nothing to play", -1},   {"", -1},              {nullptr, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(UIXAudioPluginStub::SoundForName(c.name), c.sound) << (c.name ? c.name : "null");
    UIXAudioPluginStub plugin;
    // A name without a sound is not an error to the caller: the result is still 0.
    EXPECT_EQ(plugin.PlaySoundByName("Nothing"), 0);
    EXPECT_EQ(plugin.Release(), 0);
    EXPECT_EQ(plugin.StopSounds(), 0);
}

TEST(LiveUIFontRenderer, AWidthClipsTheTextAndWidthZeroKeepsTheLastClip) {
    const std::string source = tavrin::test::SourceDir();
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(tavrin::test::CopyHostFile('d', source + "/data/ui/chrswfte.ttf", "ui/chrswfte.ttf"));
    UIXFontRendererStub fonts;
    ASSERT_EQ(KQOpenTrueTypeFont("d:\\ui\\chrswfte.ttf", fonts), 0);
    UIXBackBuffer none;
    fonts.SetBackBuffer(&none);
    ASSERT_EQ(fonts.SetTextHeight(18), 0);
    std::int32_t clip[4] = {};
    // The clip's right edge is x plus the width, 40 + 100 = 140. Its bottom lies 200 below y, 30 +
    // 200 = 230, although no height is passed.
    fonts.DrawText(u"Sign In", 40, 30, 100);
    fonts.GetFont().GetClipRect(clip);
    EXPECT_EQ(clip[0], 40);
    EXPECT_EQ(clip[1], 30);
    EXPECT_EQ(clip[2], 140);
    EXPECT_EQ(clip[3], 230);
    // Width 0 sets no new clip, so the edges stay at 40 and 140 even though this text starts at
    // 300, outside them.
    fonts.DrawText(u"Sign In", 300, 300, 0);
    fonts.GetFont().GetClipRect(clip);
    EXPECT_EQ(clip[0], 40);
    EXPECT_EQ(clip[2], 140);

    std::uint32_t width = 0, height = 0, extent = 0;
    ASSERT_EQ(fonts.MeasureText(u"Sign In", &width, &height), 0);
    EXPECT_EQ(height, 18u);
    ASSERT_EQ(fonts.GetFont().GetTextExtent(u"Sign In", -1, &extent), 0);
    EXPECT_EQ(width, extent);
    // Guards the equality above, which would also hold if both measurements were zero.
    EXPECT_GT(width, 30u);
    EXPECT_EQ(fonts.Release(), 0);
}

}  // namespace
}  // namespace presentation_test
