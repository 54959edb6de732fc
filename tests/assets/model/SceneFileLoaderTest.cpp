// The renderer's LoadPOB through the scene-file loader the asset layer installs: the sample
// sky object of data/ read from its text file into a node tree, a damaged converted file
// refused with its line, and a file found nowhere.
#include <gtest/gtest.h>

#include <string>

#include "assets/converted/KQSceneFileLoader.h"
#include "assets/model/ModelTestSupport.h"
#include "core/files/KQModSystem.h"
#include "scene/node/KQNode.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace {

using tavrin::test::ChannelCapture;

class SceneFileLoaderTest : public tavrin::test::ModelTest {
protected:
    void SetUp() override {
        // The base fixture is set up first, then the files are written, and the disc mod comes
        // last so that it finds them. A skip leaves before any file is copied.
        ModelTest::SetUp();
        const std::string source = tavrin::test::SourceDir();
        if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        for (const char* name : {"kessa_sky.pob", "kessa_sky_box.qob"}) {
            ASSERT_TRUE(tavrin::test::CopyHostFile('d', source + "/data/models/" + name,
                                                   std::string("scenefiles/") + name));
        }
        // The text has no converted-file header, so the loader finds the file but must refuse it.
        ASSERT_TRUE(tavrin::test::WriteHostFile('d', "scenefiles/crate.xpob", "converted-bytes"));
        mods.AddDiscMod();
    }
    KQModSystem mods;
};

TEST_F(SceneFileLoaderTest, TheAssetLayerInstallsIt) {
    EXPECT_EQ(IKQSceneFileLoader::Get(), &KQSceneFileLoader::Get());
}

TEST_F(SceneFileLoaderTest, ATextSceneFileLoadsAsANodeTree) {
    // SetUp put the file under scenefiles/, so the load cannot depend on the models folder named
    // in this path.
    IKQNode* loaded = renderer->LoadPOB("d:\\models\\kessa_sky.pob", 0, true);
    // The cast gives null both for a failed load and for a node of another type, so one assertion
    // covers the two.
    auto* root = dynamic_cast<KQNode*>(loaded);
    ASSERT_NE(root, nullptr);
    EXPECT_GT(root->GetNumberOfChildren(), 0u);
    // The caller owns the returned tree.
    delete root;
}

TEST_F(SceneFileLoaderTest, ADamagedConvertedFileAndAMissingOneMakeNoNode) {
    ChannelCapture channel0(0);
    // Asked for as .pob, but the line names crate.xpob: the converted file is tried under its own
    // extension.
    EXPECT_EQ(renderer->LoadPOB("crate.pob", 0, false), nullptr);
    EXPECT_NE(channel0.Text().find("XPOB file 'crate.xpob' does not have the proper header"), std::string::npos) << channel0.Text();

    ChannelCapture artists(2);
    // A missing file raises an assert as well as a log line, so the recorder must be in place
    // before the call.
    tavrin::test::AssertRecorder asserts;
    EXPECT_EQ(renderer->LoadPOB("ghost.pob", 0, false), nullptr);
    EXPECT_NE(artists.Text().find("POBLoader: Could not find ghost.pob"), std::string::npos) << artists.Text();
    EXPECT_TRUE(asserts.Fired("node"));
}

}  // namespace
