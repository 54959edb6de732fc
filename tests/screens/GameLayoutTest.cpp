// The game's UI resource, data/ui/game_x.res (uimake's output): read by the root with the
// screens' factory, it holds every screen the game manager and the phases open, each a hidden
// container (the phases' with their backdrop quads, the menus over the shell's background),
// the front-end screens under their codes, and the colours the interface names.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "presentation/shell/MovieScreen.h"
#include "presentation/shell/StartScreen.h"
#include "presentation/shell/VokSceneContainer.h"
#include "screens/VokScreenFactory.h"
#include "support/TestEnvironment.h"
#include "ui/component/KQColorTable.h"
#include "ui/component/KQRootContainer.h"
#include "ui/component/KQUITextureTable.h"
#include "ui/text/KQTextComponent.h"

namespace {

TEST(GameLayout, HoldsTheScreensTheGameOpens) {
    const std::string source = tavrin::test::SourceDir();
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    std::ifstream in(source + "/data/ui/game_x.res", std::ios::binary);
    ASSERT_TRUE(in);
    VokScreenFactory::Install();
    {
        KQRootContainer root;
        ASSERT_TRUE(root.LoadResource(in, false, "game_x.res"));
        root.UpdatePosition();
        root.Finish();
        in.peek();
        EXPECT_TRUE(in.eof()) << "the whole file is read";
        for (const char* name : {"CLIENT_JOIN", "MULTI_PREGAME"}) {
            ASSERT_NE(root.FindChild(name), nullptr) << name;
            EXPECT_EQ(root.FindChild(name)->GetRenderNode(), nullptr) << name << " draws nothing yet";
        }
        for (const char* name : {"INTRO_MOVIE", "STARTSCREEN", "LOADING", "CONSOLE"}) {
            KQComponent* screen = root.FindChild(name);
            ASSERT_NE(screen, nullptr) << name;
            EXPECT_TRUE(screen->IsContainer()) << name;
            EXPECT_FALSE(screen->IsVisible()) << name;
            EXPECT_NE(screen->GetRenderNode(), nullptr) << name << " has its backdrop";
            EXPECT_NE(screen->GetQuadColor().a, 0.0f) << name;
        }
        // The menus are screens of their codes, hidden, drawn over the shell's background (the
        // Live pages' backdrop, 63, is left out until it starts the pages).
        for (std::uint32_t code : {33u, 36u, 39u, 44u, 45u, 46u, 50u, 51u, 53u, 73u}) {
            const KQComponent* screen = root.FindChild(VokScreenName(code));
            ASSERT_NE(screen, nullptr) << code;
            EXPECT_EQ(screen->GetUIClassID(), code) << code;
            EXPECT_NE(dynamic_cast<const VokSceneContainer*>(screen), nullptr) << code;
            EXPECT_FALSE(screen->IsVisible()) << code;
        }
        EXPECT_EQ(root.FindChild("MAIN")->GetRenderNode(), nullptr) << "the background shows behind the main menu";
        // The report is a screen of its code over the shell's background.
        const KQComponent* report = root.FindChild("AFTER_ACTION");
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->GetUIClassID(), 32u);
        EXPECT_EQ(report->GetRenderNode(), nullptr) << "the shell's background shows behind the report";
        EXPECT_TRUE(root.FindChild("CREDITS")->HasStateBits(kState_HasRenderNode)) << "the credits draw their own backdrop";
        KQComponent* intro = root.FindChild("INTRO_MOVIE");
        auto* movies = dynamic_cast<MovieScreen*>(intro);
        ASSERT_NE(movies, nullptr) << "the movie screen's class";
        EXPECT_NE(movies->FindChild("CHILD"), nullptr);
        EXPECT_EQ(movies->GetCurrentComponent(0), movies->FindChild("CHILD"));
        auto* start = dynamic_cast<StartScreen*>(root.FindChild("STARTSCREEN"));
        ASSERT_NE(start, nullptr) << "the start screen's class";
        EXPECT_NE(dynamic_cast<KQTextComponent*>(start->FindChild("START")), nullptr);
        EXPECT_EQ(intro->GetWidth(), 640);
        EXPECT_EQ(intro->GetHeight(), 480);
        const KQColor backdrop = intro->GetQuadColor();
        EXPECT_FLOAT_EQ(backdrop.b, 0.2f);
        intro->UpdateGeometry();
        EXPECT_EQ(intro->GetRenderNode()->GetVertexPackedColor(0), backdrop.ToARGB());
        // The colour ids the interface names exist (table 0).
        const KQColorTableMgr* colors = KQColorTableMgr::Get();
        ASSERT_NE(colors, nullptr);
        for (std::uint32_t id : {1u, 2u, 4u, 5u, 6u, 12u, 26u, 33u, 35u, 47u, 48u, 50u, 55u, 74u, 84u, 87u, 90u, 92u,
                                 107u, 114u, 115u, 116u, 117u})
            EXPECT_TRUE(colors->HasColor(id)) << id;
    }
    KQUITextureTable::Get().Clear();
    VokScreenFactory::Uninstall();
}

}  // namespace
