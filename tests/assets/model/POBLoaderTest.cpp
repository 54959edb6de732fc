/*
 * Writes object files in memory, reads them with the loader and examines the node tree that comes
 * back. Breakable supplies a small valid object, which the tests alter before writing or damage as
 * bytes afterwards. The returned root belongs to the test; deleting it makes the nodes give up
 * their models, so the registry's count shows whether a load kept a reference. A failed load
 * returns null and leaves its message on a channel, which must be captured before the load starts.
 */
#include <gtest/gtest.h>

#include "assets/model/ModelTestSupport.h"
#include "assets/model/POBLoader.h"
#include "scene/material/KQMaterial.h"
#include "core/files/KQModSystem.h"
#include "scene/node/KQModelNode.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::BoxModel;
using tavrin::test::ChannelCapture;

// A breakable object: a group holding a model node of the intact model and its parts.
qob::Object Breakable(const std::vector<std::uint32_t>& sets, float partSize = 0.5f) {
    // The models are listed as 0, the intact one, and 1, the part, and the nodes refer to them by
    // that index. Each entry of sets becomes one part node, written in the order given.
    qob::Object object;
    object.name = "breakable";
    object.id = qob::GuidOf("breakable.pob");
    object.models.push_back(BoxModel("intact.qob", 8.3f));
    qob::Model part;
    part.name = "part.qob";
    part.id = qob::GuidOf(part.name);
    // Material indices count within a model's own texture list, so the part needs the list too for
    // its base1 = 0 to name a texture.
    part.textures = object.models[0].textures;
    qob::Material material;
    material.id = qob::GuidOf("part#material");
    material.base1 = 0;
    part.materials.push_back(material);
    // partSize is half the edge: 0.5 makes a box one unit wide.
    qob::AddBox(part, 0, 0, 0, partSize, partSize, partSize, 0);
    object.models.push_back(part);
    object.root.type = 59;
    object.root.name = "root";
    qob::Node node;
    node.type = 46;
    node.name = "intact";
    node.model = 0;
    for (std::uint32_t set : sets) {
        qob::Node p;
        p.type = 62;
        p.model = 1;
        p.set = set;
        // Element 9 is the x translation, so a part stands at x equal to its set number and can be
        // recognised by its position after loading.
        p.matrix[9] = static_cast<float>(set);
        node.children.push_back(p);
    }
    object.root.children.push_back(node);
    return object;
}

class POBLoaderTest : public tavrin::test::ModelTest {
protected:
    KQNode* ReadObject(const std::string& bytes, bool sky = false) {
        std::istringstream in(bytes);
        return pob.ReadPOB(in, 0, sky, "fixture.pob");
    }
    // Looks at the first child only, and gives null for a missing root, an empty one or a child of
    // another kind.
    KQModelNode* ModelNodeOf(KQNode* root) {
        return root && root->GetNumberOfChildren() > 0 ? dynamic_cast<KQModelNode*>(root->GetChildAt(0)) : nullptr;
    }
    POBLoader pob;
};

TEST_F(POBLoaderTest, ABreakableObjectLoadsItsSetsInPlace) {
    KQNode* root = ReadObject(qob::WritePOB(Breakable({0, 2, 1})));
    ASSERT_NE(root, nullptr);
    KQModelNode* node = ModelNodeOf(root);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->GetKQModel(), nullptr);
    EXPECT_STREQ(node->GetKQModel()->GetName(), "intact.qob");
    // The group count follows the part added last, not the highest set: it is 1 after set 0, 3
    // after set 2, and back to 2 after set 1.
    EXPECT_EQ(node->GetNumberOfPartGroups(), 2u) << "the last part named set 1";
    EXPECT_EQ(node->GetPartGroupSize(0), 1u);
    EXPECT_EQ(node->GetPartGroupSize(1), 1u);
    // The part of set 2 is kept: a part naming set 3 brings it back.
    KQModel* partModel = dynamic_cast<KQDestructNode*>(node->GetPart(0, 0)->GetDestructNode())->GetModel();
    // The new node takes over a reference and does not add one, so it is added here. Without it,
    // deleting the tree would give back one more than was taken.
    partModel->IncRefCount();
    ASSERT_TRUE(node->AddDestructPart(3, new KQDestructNode(partModel, KQTransform())));
    EXPECT_EQ(node->GetNumberOfPartGroups(), 4u);
    EXPECT_EQ(node->GetPartGroupSize(2), 1u);
    EXPECT_FLOAT_EQ(node->GetPart(2, 0)->GetLocalTransformConst().GetPosition().x, 2.0f);
    // The load gave its own model references back: the nodes hold the rest.
    EXPECT_EQ(node->GetKQModel()->GetRefCount(), 1);
    // Three part nodes from the file and the one added above.
    EXPECT_EQ(partModel->GetRefCount(), 4);
    delete root;
    EXPECT_EQ(Models().GetCount(), 0u) << "the last holders gone, the models go";
}

TEST_F(POBLoaderTest, TinyPartsAreNotMade) {
    // Half an edge of 0.0025 gives a box 0.005 wide. The model node itself is still made, only
    // without parts.
    KQNode* root = ReadObject(qob::WritePOB(Breakable({0}, 0.0025f)));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ModelNodeOf(root)->GetNumberOfPartGroups(), 0u) << "0.005 in every extent";
    delete root;
}

TEST_F(POBLoaderTest, MarkersAndNodeKinds) {
    qob::Object object = Breakable({0});
    object.beginMarker = "BeginPOB v2";
    qob::Node odd;
    odd.type = 77;
    odd.name = "oddity";
    // Placed ahead of the valid node, so that node is found only if the unknown record is read to
    // its exact end.
    object.root.children.insert(object.root.children.begin(), odd);
    ChannelCapture channel0(0);
    KQNode* root = ReadObject(qob::WritePOB(object));
    ASSERT_NE(root, nullptr) << "text after BeginPOB is accepted";
    EXPECT_NE(channel0.Text().find("MAPLoader: Unsupported object found: oddity"), std::string::npos);
    EXPECT_EQ(root->GetNumberOfChildren(), 1u) << "the record after the skipped one is read";
    delete root;

    std::string bytes = qob::WritePOB(Breakable({0}));
    const std::size_t at = bytes.find("BeginModel");
    ASSERT_NE(at, std::string::npos);
    // The replacement has the same ten letters in lower case, so nothing after it moves and only
    // the spelling is wrong: the token is matched by case.
    bytes.replace(at, 10, "beginmodel");
    ChannelCapture artists(2);
    EXPECT_EQ(ReadObject(bytes), nullptr);
    EXPECT_NE(artists.Text().find("POBLoader: stream error reading BeginModel token"), std::string::npos);
}

TEST_F(POBLoaderTest, AKnownEmbeddedModelIsSkippedAndFoundById) {
    bool ok = false;
    // BoxModel derives the id from the name, so this model has the same id as the one embedded in
    // the object and is registered before the object is read.
    KQModelEdit* intact = Read(qob::WriteQOB(BoxModel("intact.qob", 8.3f)), ok, "intact.qob");
    ASSERT_TRUE(ok);
    KQNode* root = ReadObject(qob::WritePOB(Breakable({0})));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ModelNodeOf(root)->GetKQModel(), intact);
    // Had the embedded model been read as well, the node would hold that one and this count would
    // stay at 1.
    EXPECT_EQ(intact->GetRefCount(), 2) << "ours and the node's";
    delete root;
    Models().ReleaseModel(intact);
}

TEST_F(POBLoaderTest, TheSkyFlagHoldsForOneLoad) {
    // Run with both earlier settings, so a loader that simply cleared the flag after a load would
    // fail the second round.
    for (const bool before : {false, true}) {
        pob.SetSkyModel(before);
        KQNode* root = ReadObject(qob::WritePOB(Breakable({0})), true);
        ASSERT_NE(root, nullptr);
        const KQMaterial* material = ModelNodeOf(root)->GetKQModel() ?
            dynamic_cast<KQModelEdit*>(ModelNodeOf(root)->GetKQModel())->GetMesh(0)->GetMaterial() : nullptr;
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->GetDepthState().enable, 0u) << "sky materials draw without depth";
        EXPECT_EQ(pob.GetSkyModel(), before);
        delete root;
        ChannelCapture artists(2);
        // A failed read leaves by another path, which has to put the flag back too.
        EXPECT_EQ(ReadObject("garbage", true), nullptr);
        EXPECT_EQ(pob.GetSkyModel(), before) << "also after a failure";
    }
}

TEST_F(POBLoaderTest, ADamagedObjectFailsAndFreesWhatItMade) {
    const std::string bytes = qob::WritePOB(Breakable({0, 1}));
    ChannelCapture channel0(0);
    ChannelCapture artists(2);
    // Every cut that loses more than six bytes must fail; shorter cuts are not tried.
    for (std::size_t length = 0; length + 6 < bytes.size(); length += 11) {
        EXPECT_EQ(ReadObject(bytes.substr(0, length)), nullptr) << length;
    }
    for (std::size_t at = 0; at < bytes.size(); at += 5) {
        std::string damaged = bytes;
        // The XOR with a nonzero value changes the byte in every case.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x6C);
        // Some changes still give a loadable object, so the result is not checked. Deleting null
        // does nothing, and a tree that did load is freed.
        delete ReadObject(damaged);
    }
    EXPECT_EQ(Models().GetCount(), 0u) << "every model of a failed load is given back";
    // A tree deeper than the limit is refused.
    qob::Object deep = Breakable({});
    qob::Node* at = &deep.root;
    for (std::uint32_t d = 0; d < POBLoader::kMaxDepth + 2; ++d) {
        at->children.push_back(qob::Node());
        at->children.back().name = "deeper";
        // The pointer stays valid because the vector holding this node is not added to again; the
        // next round fills the node's own children.
        at = &at->children.back();
    }
    EXPECT_EQ(ReadObject(qob::WritePOB(deep)), nullptr);
    EXPECT_NE(channel0.Text().find("node tree deeper than the limit"), std::string::npos);
}

// One float of the file made NaN: the load fails with a line naming the file and the field,
// and gives back what it took. Each case marks its field with a value found nowhere else in
// the file's bytes, which is then overwritten.
constexpr float kMark = 4321.125f;

TEST_F(POBLoaderTest, ANumberThatIsNotFiniteFailsTheLoadNamingItsField) {
    // mark puts kMark into one field of the object, and field is the name the error line must give
    // for it.
    struct Case {
        const char* field;
        void (*mark)(qob::Object& object);
    };
    // The matrices mark their translation: element 9 is x, so element 10 is y.
    const Case cases[] = {
        {"file version", [](qob::Object& o) { o.version = kMark; }},
        {"destruct part matrix", [](qob::Object& o) { o.root.children[0].children[0].matrix[10] = kMark; }},
        {"helper point matrix",
         [](qob::Object& o) {
             qob::Helper wheel;
             wheel.name = "wheel_fl";
             wheel.matrix[9] = kMark;
             o.models[0].helpers.push_back(wheel);
         }},
        {"physics sphere radius", [](qob::Object& o) { o.models[0].physics.spheres.push_back({0, 0, 0, kMark}); }},
        {"physics box corner", [](qob::Object& o) { o.models[0].physics.boxes.push_back({0, 0, 0, kMark, 1, 1}); }},
        {"physics cylinder centre",
         [](qob::Object& o) { o.models[0].physics.cylinders[1].push_back({0, kMark, 0, 1}); }},
        {"model pixel size", [](qob::Object& o) { o.models[0].pixelSize = kMark; }},
        {"LOD pixel size",
         [](qob::Object& o) {
             o.models[0].lods.push_back({});
             o.models[0].lodPixelSizes.push_back(kMark);
         }},
        {"material specular colour", [](qob::Object& o) { o.models[0].materials[0].specular[1] = kMark; }},
        {"material specular exponent", [](qob::Object& o) { o.models[0].materials[0].exponent = kMark; }},
        {"texture scale", [](qob::Object& o) { o.models[0].textures[0].scaleV = kMark; }},
    };
    const unsigned char mark[4] = {0x00, 0x09, 0x87, 0x45};  // 4321.125f, little-endian
    // Read as little-endian this is 0x7FC00000, a quiet NaN: all exponent bits set and a mantissa
    // that is not zero.
    const unsigned char nan[4] = {0x00, 0x00, 0xC0, 0x7F};
    ChannelCapture channel0(0);
    ChannelCapture artists(2);
    for (const Case& c : cases) {
        qob::Object object = Breakable({0});
        c.mark(object);
        std::string bytes = qob::WritePOB(object);
        // The length is passed because the first byte is zero; without it the string would end
        // there, be empty and match at offset 0.
        const std::string needle(reinterpret_cast<const char*>(mark), 4);
        const std::size_t at = bytes.find(needle);
        ASSERT_NE(at, std::string::npos) << c.field;
        // A second match would leave it open whether the overwritten bytes belong to the field
        // under test.
        ASSERT_EQ(bytes.find(needle, at + 1), std::string::npos) << c.field;
        // Marked but whole, the object loads.
        KQNode* whole = ReadObject(bytes);
        ASSERT_NE(whole, nullptr) << c.field;
        delete whole;
        bytes.replace(at, 4, reinterpret_cast<const char*>(nan), 4);
        // Without this, a line left by an earlier case could satisfy the search below.
        channel0.Clear();
        EXPECT_EQ(ReadObject(bytes), nullptr) << c.field;
        EXPECT_NE(channel0.Text().find(std::string("fixture.pob - ") + c.field + " not finite"), std::string::npos)
            << c.field << ": " << channel0.Text();
        // A bad number may turn up after some models were already made; those must be gone as
        // well.
        EXPECT_EQ(Models().GetCount(), 0u) << c.field;
    }
}

TEST_F(POBLoaderTest, MissingFileIsReported) {
    ChannelCapture artists(2);
    // Load takes a file name and looks the file up, unlike the tests that pass a stream to
    // ReadPOB.
    EXPECT_EQ(pob.Load("nowhere.pob", 0, false), nullptr);
    EXPECT_NE(artists.Text().find("POBLoader: Could not find nowhere.pob"), std::string::npos);
}

}  // namespace

namespace {

// Collects what the loader reports through its virtual method; files[i] and ids[i] come from the
// same call.
class IdentityRecorder final : public POBLoader {
public:
    void RecordFileIdentity(const std::string& file, const KQTokenGuid& id) override {
        files.push_back(file);
        ids.push_back(id);
    }
    std::vector<std::string> files;
    std::vector<KQTokenGuid> ids;
};

TEST_F(POBLoaderTest, AnExternalModelFileIsLoadedAndRecorded) {
    // The external file is of version 7.9; the object's embedded model after it is read
    // with the object's own version (8.3, with the low-detail flag).
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "external/ext.qob", qob::WriteQOB(BoxModel("ext.qob", 7.9f))));
    KQModSystem mods;
    mods.AddDiscMod();
    qob::Object object = Breakable({0});
    object.externalModels.push_back("ext.qob");
    // With the external file ahead of the embedded models, a version left over from it would be
    // used to read them and spoil the load.
    object.externalFirst = true;
    qob::Node node;
    node.type = 46;
    node.name = "external";
    // This node finds its model by id. The value equals the one BoxModel gave the external file,
    // as both come from the same name.
    node.id = qob::GuidOf("ext.qob");
    object.root.children.push_back(node);
    IdentityRecorder recorder;
    std::istringstream in(qob::WritePOB(object));
    KQNode* root = recorder.ReadPOB(in, 0, false, "external.pob");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetNumberOfChildren(), 2u);
    // Child 0 is the intact node that Breakable made; the external one was added after it.
    auto* external = dynamic_cast<KQModelNode*>(root->GetChildAt(1));
    ASSERT_NE(external, nullptr);
    ASSERT_NE(external->GetKQModel(), nullptr);
    EXPECT_STREQ(external->GetKQModel()->GetName(), "ext.qob");
    // One entry only: the two embedded models are not reported as files.
    ASSERT_EQ(recorder.files.size(), 1u);
    EXPECT_EQ(recorder.files[0], "ext.qob");
    EXPECT_EQ(recorder.ids[0], qob::GuidOf("ext.qob"));
    EXPECT_EQ(external->GetKQModel()->GetRefCount(), 1) << "the node's; the load gave its own back";
    delete root;
}

}  // namespace
