// The game's UI resource, data/ui/game_x.res (uimake's output): read by the root with the
// framework's classes, it holds every screen the game manager and the phases open, each a
// hidden container (the shell's and the phases' with their backdrop quads), and the colours
// the interface names.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "support/AssertRecorder.h"
#include "support/TestEnvironment.h"
#include "ui/component/KQColorTable.h"
#include "ui/component/KQRootContainer.h"
#include "ui/component/KQUITextureTable.h"
#include "ui/text/KQTextComponent.h"
#include "ui/widgets/KQButton.h"
#include "ui/widgets/KQButtonList.h"
#include "ui/widgets/KQUIClassFactory.h"
#include "ui/widgets/VokButtons.h"

namespace {

TEST(GameResource, HoldsTheScreensTheGameOpens) {
    const std::string source = tavrin::test::SourceDir();
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    std::ifstream in(source + "/data/ui/game_x.res", std::ios::binary);
    ASSERT_TRUE(in);
    KQFrameworkComponentFactory::Install();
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
        for (const char* name : {"INTRO_MOVIE", "STARTSCREEN", "MAIN", "LOADING", "CONSOLE", "AFTER_ACTION",
                                 "MPAFTER_ACTION"}) {
            KQComponent* screen = root.FindChild(name);
            ASSERT_NE(screen, nullptr) << name;
            EXPECT_TRUE(screen->IsContainer()) << name;
            EXPECT_FALSE(screen->IsVisible()) << name;
            EXPECT_NE(screen->GetRenderNode(), nullptr) << name << " has its backdrop";
            EXPECT_NE(screen->GetQuadColor().a, 0.0f) << name;
        }
        KQComponent* intro = root.FindChild("INTRO_MOVIE");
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
    KQFrameworkComponentFactory::Uninstall();
}

}  // namespace

namespace {

// The sample of every framework class (tools/uimake/widgets-sample.xml, written by uimake):
// each record reads back into its class with what the layout gave it.
TEST(GameResource, TheWidgetSampleReadsIntoItsClasses) {
    const std::string source = tavrin::test::SourceDir();
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    std::ifstream in(source + "/fuzz/corpus/UIResourceLoad/widgets.res", std::ios::binary);
    ASSERT_TRUE(in);
    KQFrameworkComponentFactory::Install();
    {
        tavrin::test::AssertRecorder asserts;  // no fonts here: the texts and labels say so
        KQRootContainer root;
        ASSERT_TRUE(root.LoadResource(in, false, "widgets.res"));
        root.UpdatePosition();
        root.Finish();
        EXPECT_EQ(root.GetRadioButtonGroupCount(), 2);
        auto* menu = static_cast<KQContainer*>(root.FindChild("MENU"));
        ASSERT_NE(menu, nullptr);
        auto* ok = dynamic_cast<KQButton*>(menu->FindChild("OK"));
        auto* cancel = dynamic_cast<KQButton*>(menu->FindChild("CANCEL"));
        ASSERT_TRUE(ok && cancel);
        EXPECT_EQ(ok->GetRadioGroup(), root.GetRadioButtonGroup(0));
        EXPECT_EQ(ok->GetVisualState(), 2u) << "selected in its group as it loaded";
        EXPECT_EQ(ok->GetSoundName(), "press");
        EXPECT_EQ(cancel->GetRadioGroup(), nullptr) << "group 7 of 2: none";
        EXPECT_TRUE(dynamic_cast<KQTextComponent*>(menu->FindChild("TITLE"))->GetText() ==
                    u"A title that wraps across lines");
        EXPECT_NE(dynamic_cast<VokButtonFull*>(menu->FindChild("FULL")), nullptr);
        EXPECT_NE(dynamic_cast<VokButton3*>(menu->FindChild("THREE")), nullptr);
        EXPECT_NE(dynamic_cast<VokUpDownBtn*>(menu->FindChild("ARROWS")), nullptr);
        auto* list = dynamic_cast<KQButtonList*>(menu->FindChild("LIST"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetRowCount(), 2u);
        ASSERT_EQ(list->GetItemCount(), 2u);
        EXPECT_TRUE(*list->GetItem(1) == u"second");
        EXPECT_EQ(KQUITextureTable::Get().Find(KQString("buttons.kqb")), 0) << "names are lower-cased";
        KQGameMessage* open = KQGameMessage::Create(kMsgID_OpenScreen);
        open->AddPayload("");
        open->AddPayload("MENU");
        open->AddPayload(false);
        root.ProcessMessage(open);
        open->Release();
        root.Update();  // every class draws its quads and labels without a renderer
    }
    KQUITextureTable::Get().Clear();
    KQFrameworkComponentFactory::Uninstall();
}

}  // namespace
