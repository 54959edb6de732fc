// Converted models and objects: written by our converter from what the token loaders read,
// then loaded and shared through their memory blocks.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "ConvWriter.h"
#include "assets/converted/ConvertedTestSupport.h"
#include "assets/model/POBLoader.h"
#include "core/files/KQModSystem.h"
#include "scene/node/KQModelNode.h"
#include "scene/node/KQNode.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::BoxModel;
using tavrin::test::ChannelCapture;
using tavrin::test::XBlock;
using tavrin::test::XHeader;
using tavrin::test::XNode;
using tavrin::test::XTextures;

// An object: a group over a model node of the box, which breaks into one set of two parts.
qob::Object BoxObject() {
    // Model 0 is the box and model 1 the part, and the nodes refer to them by these positions.
    // Both parts use model 1, so each loaded copy of the object holds one reference to model 0 and
    // two to model 1.
    qob::Object object;
    object.name = "thing.pob";
    object.id = qob::GuidOf(object.name);
    object.models.push_back(BoxModel("thing_box.qob", 8.3f));
    object.models.push_back(BoxModel("thing_part.qob", 8.3f));
    object.root.type = 59;
    object.root.name = "root";
    qob::Node node;
    node.type = 46;
    node.name = "box";
    node.model = 0;
    for (int p = 0; p < 2; ++p) {
        qob::Node part;
        part.type = 62;
        part.model = 1;
        // Both parts are in set 0, which makes one group of two. The line below moves them apart:
        // element 9 of the matrix is 0 for the first and 1 for the second.
        part.set = 0;
        part.matrix[9] = static_cast<float>(p);
        node.children.push_back(part);
    }
    object.root.children.push_back(node);
    return object;
}

class ConvertedModelsTest : public tavrin::test::ConvertedTest {
protected:
    // The converted form of a token model, and of a token object.
    std::string ConvertedModel(const std::string& name) {
        // The model is written as a token file, read back by the token loader and then converted,
        // so the converter gets what a real load produces. If the read fails the result is an
        // empty string.
        bool ok = false;
        KQModelEdit* model = Read(qob::WriteQOB(BoxModel(name, 8.3f)), ok, name.c_str());
        EXPECT_TRUE(ok);
        const std::string bytes = ok ? conv::WriteXQOB(*model) : std::string();
        Models().ReleaseModel(model);
        return bytes;
    }
    std::string ConvertedObject(const qob::Object& object) {
        POBLoader pob;
        std::istringstream in(qob::WritePOB(object));
        // The tree belongs to the caller, which deletes it once its bytes are written. What is
        // returned no longer depends on it.
        KQNode* root = pob.ReadPOB(in, 0, false, object.name.c_str());
        EXPECT_NE(root, nullptr);
        const std::string bytes = root ? conv::WriteXPOB(*root) : std::string();
        delete root;
        return bytes;
    }
    // Files on the test's disc, listed by a mod system made afterwards. The drives live as
    // long as the test program, so each test takes its files away again: a converted file
    // left behind would be preferred to the token file of the same name in later tests.
    void OnDisc(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(tavrin::test::WriteHostFile('d', "converted/" + name, bytes));
        // Remembered for TearDown, which removes the file from the host's directory behind the
        // drive.
        mOnDisc.push_back(tavrin::test::HostDir('d') + "/converted/" + name);
    }
    void TearDown() override {
        for (const std::string& path : mOnDisc) std::remove(path.c_str());
        ConvertedTest::TearDown();
    }

private:
    std::vector<std::string> mOnDisc;
};

TEST_F(ConvertedModelsTest, AConvertedModelIsSharedByNameAndReadAgainAfterItsLastRelease) {
    // The disc holds crate.xqob while the calls below ask for crate.qob. The converted name has to
    // be found from the token name.
    OnDisc("crate.xqob", ConvertedModel("crate.qob"));
    KQModSystem mods;
    mods.AddDiscMod();
    ChannelCapture log(0);
    IKQModel* first = Models().GetModel("crate.qob", 0);
    ASSERT_NE(first, nullptr) << log.Text();
    EXPECT_FALSE(first->IsEditable()) << "the converted file is preferred";
    EXPECT_GT(first->GetBoundingSphere().GetRadius(), 0.0f);
    IKQModel* second = Models().GetModel("crate.qob", 0);
    EXPECT_EQ(second, first);
    // Two calls returned one model, so its count is 2, and there is still one block behind it.
    EXPECT_EQ(first->GetRefCount(), 2);
    EXPECT_EQ(Blocks().GetRegisteredCount(), 1u);
    KQComPtr<KQMemoryBlockBase> block = Blocks().FindBlock("d:\\converted\\crate.xqob");
    ASSERT_NE(block.Get(), nullptr);
    EXPECT_EQ(block->GetModel(0), first);
    // This pointer counts as a holder of the block. Kept any longer, it would keep the block
    // registered after the last model is released.
    block = nullptr;

    Models().ReleaseModel(second);
    // The count has gone from 2 to 1, so the block stays; the next release takes it to 0 and the
    // block goes with it.
    EXPECT_EQ(Blocks().GetRegisteredCount(), 1u);
    Models().ReleaseModel(first);
    EXPECT_EQ(Blocks().GetRegisteredCount(), 0u);
    EXPECT_NE(log.Text().find("Destroying memory block named crate.xqob\n"), std::string::npos) << log.Text();

    // Nothing is left of the first load, so the file is read anew and the model starts with a
    // count of 1.
    IKQModel* third = Models().GetModel("crate.qob", 0);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetRefCount(), 1);
    EXPECT_EQ(Blocks().GetRegisteredCount(), 1u) << "the file was read again";
    Models().ReleaseModel(third);
    EXPECT_EQ(Blocks().GetRegisteredCount(), 0u);
}

TEST_F(ConvertedModelsTest, CopiesOfAConvertedObjectShareOneBlock) {
    OnDisc("thing.xpob", ConvertedObject(BoxObject()));
    KQModSystem mods;
    mods.AddDiscMod();
    ChannelCapture log(0);
    IKQNode* copies[3] = {};
    // Taken by reference, so each pass stores its copy in the array. The first pass reads the
    // file, and the later ones build their nodes from the block already registered.
    for (IKQNode*& copy : copies) {
        copy = renderer->LoadPOB("thing.pob", 0, false);
        ASSERT_NE(copy, nullptr) << log.Text();
    }
    EXPECT_NE(copies[0], copies[1]);
    EXPECT_EQ(Blocks().GetRegisteredCount(), 1u);
    // The last copy is examined, as it was built from the shared block and must still have the
    // whole tree.
    auto* root = dynamic_cast<KQNode*>(copies[2]);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetNumberOfChildren(), 1u);
    auto* box = dynamic_cast<KQModelNode*>(root->GetChildAt(0));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetKQModel(), nullptr);
    EXPECT_EQ(box->GetKQModel()->GetRefCount(), 3) << "one reference a copy";
    ASSERT_EQ(box->GetNumberOfPartGroups(), 1u);
    EXPECT_EQ(box->GetPartGroupSize(0), 2u);
    KQComPtr<KQMemoryBlockBase> block = Blocks().FindBlock("thing.xpob");
    ASSERT_NE(block.Get(), nullptr);
    EXPECT_EQ(block->GetModelCount(), 2u);
    // Three copies with two parts each make 6 references, against 3 for the box that each copy
    // uses once.
    EXPECT_EQ(block->GetModel(1)->GetRefCount(), 6) << "two parts a copy";
    block = nullptr;
    // LoadPOB returns the interface, so the cast gets back the node class before the delete. Each
    // delete gives back one reference to the box and two to the part.
    for (IKQNode* copy : copies) delete dynamic_cast<KQNode*>(copy);
    EXPECT_EQ(Blocks().GetRegisteredCount(), 0u) << "the block went with the last copy";
    EXPECT_NE(log.Text().find("Destroying memory block named thing.xpob"), std::string::npos);
}

TEST_F(ConvertedModelsTest, AnObjectOfTheSkyGivesEveryMaterialTheSkyDepthRecord) {
    const std::string bytes = ConvertedObject(BoxObject());
    // The same bytes are loaded both times, so the flag alone accounts for the difference. For the
    // sky the depth test and depth writes are off, while the comparison stays 3.
    for (bool sky : {false, true}) {
        SCOPED_TRACE(sky ? "sky" : "object");
        KQNode* node = nullptr;
        ASSERT_TRUE(loader.LoadXPOB("thing.xpob", bytes, 0, node, sky));
        KQComPtr<KQMemoryBlockBase> block = Blocks().FindBlock("thing.xpob");
        ASSERT_NE(block.Get(), nullptr);
        ASSERT_GT(block->GetMaterialCount(), 0u);
        for (std::uint32_t m = 0; m < block->GetMaterialCount(); ++m) {
            const KQDepthState& depth = block->GetMaterial(m)->GetDepthState();
            EXPECT_EQ(depth.enable, sky ? 0u : 1u);
            EXPECT_EQ(depth.comparison, 3u);
            EXPECT_EQ(depth.write, sky ? 0u : 1u);
        }
        // The pointer is dropped before the node is deleted, or the block would outlive the tree.
        // The second pass needs the name free, so that its materials are made anew with the other
        // flag.
        block = nullptr;
        delete node;
        EXPECT_EQ(Blocks().GetRegisteredCount(), 0u);
    }
}

TEST_F(ConvertedModelsTest, AFailedLoadLeavesNoBlockRegistered) {
    const struct {
        const char* what;
        const char* name;
        std::string bytes;
        std::vector<const char*> lines;
    } kCases[] = {
        {"an object's node of another tag", "bad.xpob",
         XHeader("XPOB", 4, 2) + XTextures(0) + XBlock().Bytes() + XNode("root", -1, {XNode("a"), XNode("b", 0, {}, "NODX")}),
         {"Node header invalid: {NODX}", "Failed to load child #1 for node named root", "Failed to load node for file bad.xpob"}},
        {"an object's node past its models", "far.xpob",
         XHeader("XPOB", 4, 2) + XTextures(0) + XBlock().Bytes() + XNode("root", 0, {XNode("b", 5)}),
         {"Node model index out of range: 5", "Failed to load node for file far.xpob"}},
        {"a model of two templates", "two.xqob",
         XHeader("XQOB", 4, 2) + XTextures(0) + [] {
             // Two templates with the default single instance, which gives the 2 and 1 of the
             // expected line. A model file allows one of each.
             XBlock block;
             block.templates = 2;
             return block.Bytes();
         }(),
         {"one template and one instance, not 2 and 1", "Failed to load video memory block in file two.xqob"}},
        {"a model of version 4.1", "old.xqob", XHeader("XQOB", 4, 1), {"Cannot load XQOB 'old.xqob' with version 4.1"}},
        {"a 16-bit count of 65536", "boxes.xpob",
         XHeader("XPOB", 4, 2) + XTextures(0) + [] {
             XBlock block;
             block.physics = 1;
             tools::TokenOut boxes;
             // 65536 is one more than 16 bits can hold, and cut to 16 bits it would become 0. All
             // 65536 records of 24 bytes are supplied, so the refusal is for the count and not for
             // a short file.
             boxes.U32(65536);
             block.physicsRecords = boxes.bytes + std::string(65536 * 24, '\0');
             return block.Bytes();
         }() + XNode("root"),
         {"Invalid number of physics boxes: 65536", "Failed to load video memory block in file boxes.xpob"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        tavrin::test::AssertRecorder asserts;
        ChannelCapture log(0);
        const std::string name = c.name;
        // The file name of the case chooses the loader, an object for .xpob and a model for the
        // rest.
        if (name.find(".xpob") != std::string::npos) {
            KQNode* node = nullptr;
            EXPECT_FALSE(loader.LoadXPOB(c.name, c.bytes, 0, node, false));
            // A failed load must not hand out a partial tree. In the first case child a is already
            // loaded when child b, number 1 counted from zero, fails.
            EXPECT_EQ(node, nullptr);
        } else {
            KQConvertedModel* model = nullptr;
            EXPECT_FALSE(loader.LoadXQOB(c.name, c.bytes, 0, model));
            EXPECT_EQ(model, nullptr);
        }
        std::size_t at = 0;
        for (const char* line : c.lines) {
            at = log.Text().find(line, at);
            EXPECT_NE(at, std::string::npos) << line << " in order in\n" << log.Text();
        }
        // Checked in each case, so a block left by one failure is not blamed on the next.
        EXPECT_EQ(Blocks().GetRegisteredCount(), 0u);
    }
}

TEST_F(ConvertedModelsTest, MaterialsAndInstancesTakeWhatTheirIndicesName) {
    XBlock block;
    block.materials = 1;
    tools::TokenOut material;
    material.Guid(std::array<std::uint8_t, 16>{3});
    for (int f = 0; f < 13; ++f) material.Float(0.5f);
    // The 128 is the alpha test reference checked below.
    for (std::uint32_t word : {1u, 0u, 128u, 1u, 0u}) material.U32(word);
    material.Float(0.0f);
    // One index for each of the ten texture stages. The first names texture 0, the rest are -1 and
    // leave their stages without a surface.
    for (std::int32_t texture : {0, -1, -1, -1, -1, -1, -1, -1, -1, -1}) material.Long(texture);
    block.materialRecords = material.bytes;
    block.physics = 1;
    block.physicsRecords = std::string(36, '\0');
    block.models = 2;
    tools::TokenOut instances;
    // Eight words make two instances of four words each. The second word is the physics index:
    // 0xFFFFFFFF for the first instance, meaning none, and 0 for the second.
    for (std::uint32_t word : {0u, 0xFFFFFFFFu, 0u, 0u, 0u, 0u, 0u, 0u}) instances.U32(word);
    block.modelRecords = instances.bytes;
    KQNode* node = nullptr;
    // The root uses model 0 and its child model 1, so both instances are held by the tree while
    // they are examined.
    ASSERT_TRUE(loader.LoadXPOB("indices.xpob", XHeader("XPOB", 4, 2) + XTextures(1) + block.Bytes() +
                                                    XNode("root", 0, {XNode("second", 1)}),
                                0, node, false));
    KQComPtr<KQMemoryBlockBase> loaded = Blocks().FindBlock("indices.xpob");
    ASSERT_NE(loaded.Get(), nullptr);
    const KQMaterial& first = *loaded->GetMaterial(0);
    EXPECT_NE(first.GetStage(KQMaterialBase::kBaseMap1).GetSurface().Get(), nullptr) << "texture 0";
    EXPECT_EQ(first.GetStage(KQMaterialBase::kDetailMap1).GetSurface().Get(), nullptr) << "-1 leaves the stage";
    EXPECT_EQ(first.GetBlendState().mode, kBlend_On);
    EXPECT_EQ(first.GetAlphaTestState().mode, kAlphaTest_Off);
    EXPECT_EQ(first.GetAlphaTestState().reference, 128);
    EXPECT_EQ(loaded->GetModel(0)->GetPhysicsChunk(), nullptr) << "0xFFFFFFFF: no physics";
    EXPECT_EQ(loaded->GetModel(1)->GetPhysicsChunk(), loaded->GetPhysicsChunk(0));
    loaded = nullptr;
    delete node;
    EXPECT_EQ(Blocks().GetRegisteredCount(), 0u);
}

TEST_F(ConvertedModelsTest, AModelNoNodeUsesDoesNotKeepTheObjectLoaded) {
    XBlock block;
    // Three instances, of which the tree below uses only number 1. If the unused ones counted as
    // holders, the block would never go.
    block.models = 3;
    KQNode* node = nullptr;
    ASSERT_TRUE(loader.LoadXPOB("spare.xpob", XHeader("XPOB", 4, 2) + XTextures(0) + block.Bytes() + XNode("root", 1), 0,
                                node, false));
    // No bytes are passed: the copy is made from the registered block, found by its name. It has
    // to be made while the first tree still keeps that block.
    KQNode* copy = loader.CreatePOBNode("spare.xpob");
    ASSERT_NE(copy, nullptr);
    // The first tree goes while the copy lives, which shows that the copy has its own reference
    // and does not lean on the original.
    delete node;
    EXPECT_EQ(Blocks().GetRegisteredCount(), 1u) << "the copy holds model 1";
    delete copy;
    EXPECT_EQ(Blocks().GetRegisteredCount(), 0u) << "models 0 and 2 held nothing";
}

TEST_F(ConvertedModelsTest, TheMemoryReportListsEveryBlockAndItsTotals) {
    tools::TokenOut empty;
    {
        ChannelCapture log(0);
        Blocks().DisplayLoadedBlocks();
        // The whole text is compared, so the empty report has its heading and its totals and
        // nothing between them.
        EXPECT_EQ(log.Text(),
                  "Displaying memory used for  0 Xbox memory blocks:\n"
                  "Total Memory: VidMemSize:        0. SysMemSize:        0.\n");
    }
    KQConvertedModel* model = nullptr;
    // The 7 is the block number under which the memory is counted below.
    ASSERT_TRUE(loader.LoadXQOB("crate.xqob", ConvertedModel("crate.qob"), 7, model));
    KQMapMemoryStats usage[kMapMemoryEntries];
    Blocks().GetMemoryUsageByBlockNumber(usage);
    // The entries before the fifth must stay empty, so the block's sizes are not spread over its
    // neighbours.
    for (std::uint32_t entry = 0; entry < 5; ++entry) EXPECT_EQ(usage[entry].Total(), 0u) << entry;
    EXPECT_GT(usage[5].VertexSize, 0u) << "block 7 counts in entry 5";
    EXPECT_GT(usage[5].IndexSize, 0u);
    ChannelCapture log(0);
    Blocks().DisplayLoadedBlocks();
    EXPECT_NE(log.Text().find("Displaying memory used for  1 Xbox memory blocks:\n"), std::string::npos);
    EXPECT_NE(log.Text().find("Memory block name: crate.xqob.\n"), std::string::npos) << log.Text();
    // The report sets sizes right-aligned in eight columns, so the number is padded with blanks on
    // its left: 960 would become five blanks and 960.
    EXPECT_NE(log.Text().find("            VertexSize: " + std::to_string(usage[5].VertexSize).insert(0, 8 - std::to_string(usage[5].VertexSize).size(), ' ')),
              std::string::npos);
    // The recorder has to be in place before the call below, which is meant to fire an assertion.
    tavrin::test::AssertRecorder asserts;
    KQComPtr<KQMemoryBlockBase> block = Blocks().FindBlock("crate.xqob");
    // Index 1 does not exist in a model's block. The call asserts and still returns the one model
    // it has.
    EXPECT_EQ(block->GetModel(1), model);
    EXPECT_TRUE(asserts.Fired("!\"QOB memory blocks can only have one model instanec\""));
    block = nullptr;
    Models().ReleaseModel(model);
    EXPECT_EQ(Blocks().GetRegisteredCount(), 0u);
}

TEST_F(ConvertedModelsTest, AManagerGoingWithBlocksLeftReportsThemAndTheBlocksForgetIt) {
    tavrin::test::FatalErrorRecorder fatal;
    ChannelCapture log(0);
    // Declared outside the inner scope so that the pointer, and with it the block, outlives the
    // manager.
    KQComPtr<KQMemoryBlockBase> block;
    {
        // A manager of the test's own, destroyed at the end of this scope while its block is still
        // held. The shared one is not touched.
        KQMemoryBlockManagerXbox manager;
        KQMemoryBlockSizes sizes;
        sizes.videoSize = 64;
        block = manager.CreateQOBBlock("d:\\converted\\Left.XQOB", 0, sizes);
        ASSERT_NE(block.Get(), nullptr);
        // The search leaves out the directory and ignores case, while the block's own name drops
        // the directory and keeps its case.
        EXPECT_EQ(manager.FindBlock("left.xqob").Get(), block.Get()) << "found in any case";
        EXPECT_STREQ(block->GetName().CStr(), "Left.XQOB");
    }
    EXPECT_EQ(fatal.Codes(), std::vector<int>{0});
    EXPECT_NE(log.Text().find("Fatal Error: Memory blocks were not all freed up when memory block manager is being "
                              "destroyed!"),
              std::string::npos)
        << log.Text();
    // Its model's reference and the pointer's go; the block is deleted without its manager.
    static_cast<KQCountedModelBlock*>(block.Get())->ReleaseUnusedModels();
    block = nullptr;
    EXPECT_NE(log.Text().find("Destroying memory block named Left.XQOB"), std::string::npos);
    // Still the one error from the manager's end: deleting the block afterwards raised no other.
    EXPECT_EQ(fatal.Count(), 1u);
}

}  // namespace
