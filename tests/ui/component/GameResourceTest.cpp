// The UI resources uimake writes, read with the framework's classes: the sample of every
// framework class reads back into its classes.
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
