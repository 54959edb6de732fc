// Every model and object of data/models/ loads as the game loads it: models through the
// model registry, objects through the object loader, with the textures of data/textures/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "assets/model/ModelTestSupport.h"
#include "assets/model/POBLoader.h"
#include "core/files/KQModSystem.h"
#include "scene/node/KQModelNode.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace {

// Adds nothing to ModelTest; the separate class only gives these tests their own suite name.
class DataModelsTest : public tavrin::test::ModelTest {};

TEST_F(DataModelsTest, EverySampleModelAndObjectLoads) {
    const std::string source = tavrin::test::SourceDir();
    // An unset source directory skips the test, so a run without the data reports neither success
    // nor failure.
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string data = std::string(source) + "/data/";
    ASSERT_TRUE(tavrin::test::CopyHostDirectory('d', data + "models", "datamodels/models"));
    ASSERT_TRUE(tavrin::test::CopyHostDirectory('d', data + "textures", "datamodels/textures"));
    KQModSystem mods;
    mods.AddDiscMod();
    // Lives through the whole loop, so the check after it covers the text of every load.
    tavrin::test::ChannelCapture artists(2);
    int models = 0, objects = 0;
    // The loop walks the source directory, not the copy; only bare file names are taken from it,
    // and the loads below look those names up. Files with other extensions are passed over.
    for (const auto& entry : std::filesystem::directory_iterator(data + "models")) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        if (entry.path().extension() == ".qob") {
            IKQModel* model = Models().GetModel(name.c_str(), 0);
            ASSERT_NE(model, nullptr);
            auto* edit = dynamic_cast<KQModelEdit*>(model);
            ASSERT_NE(edit, nullptr);
            EXPECT_GT(edit->GetNumberOfMeshes(), 0u);
            EXPECT_GT(edit->GetBoundingSphere().GetRadius(), 0.0f);
            EXPECT_NE(edit->GetPhysicsChunk(), nullptr);
            EXPECT_NE(edit->GetMeshTexture(0), nullptr) << "textured";
            // Gives back the reference GetModel took; one kept here would show in the final count.
            Models().ReleaseModel(model);
            ++models;
        } else if (entry.path().extension() == ".pob") {
            POBLoader loader;
            KQNode* root = loader.Load(name.c_str(), 0, false);
            ASSERT_NE(root, nullptr);
            KQArray<IKQModel*> found;
            KQArray<KQNode*> nodes;
            root->CollectModels(found, nodes);
            EXPECT_GT(found.Size(), 0u);
            // The collected pointers are not released one by one: deleting the root lets its nodes
            // give up their models.
            delete root;
            ++objects;
        }
    }
    EXPECT_EQ(artists.Text().find("ARTIST_OUT"), std::string::npos) << artists.Text();
    // Lower bounds let more samples be added freely, while an empty directory, for which the loop
    // checks nothing, still fails.
    EXPECT_GE(models, 6);
    EXPECT_GE(objects, 2);
    EXPECT_EQ(Models().GetCount(), 0u);
}

TEST_F(DataModelsTest, TheBreakableBarrelHasTwoSets) {
    const std::string source = tavrin::test::SourceDir();
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(tavrin::test::CopyHostDirectory('d', std::string(source) + "/data/models", "barrel/models"));
    KQModSystem mods;
    mods.AddDiscMod();
    POBLoader loader;
    KQNode* root = loader.Load("barrel_breakable.pob", 0, false);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetNumberOfChildren(), 1u);
    auto* barrel = dynamic_cast<KQModelNode*>(root->GetChildAt(0));
    ASSERT_NE(barrel, nullptr);
    // Sets are numbered from zero: set 0 has two parts and set 1 has three.
    EXPECT_EQ(barrel->GetNumberOfPartGroups(), 2u);
    EXPECT_EQ(barrel->GetPartGroupSize(0), 2u);
    EXPECT_EQ(barrel->GetPartGroupSize(1), 3u);
    delete root;
}

}  // namespace
