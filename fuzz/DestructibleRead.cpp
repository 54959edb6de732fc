// Reads arbitrary bytes as a destructible object's outside forms: the first byte picks the
// stream form of its state (which either fails or reads back to the same bytes), or the rest
// as a destructible-object file whose entries are each built on a small object (one section
// of three pieces named "a", "b" and "c"), broken and reset. Nothing may crash or raise a
// fatal error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "data/map/DestructibleObjectFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/system/IKQSystemDirectory.h"
#include "objects/mapobjects/SimDestructible.h"
#include "render/resources/KQPhysicsChunk.h"
#include "scene/model/FakeModel.h"
#include "scene/node/KQDestructNode.h"
#include "scene/node/KQModelNode.h"
#include "scene/portal/Actor.h"

namespace {

// A box model of the half extents with the box as its collision box and mesh.
class BoxModel final : public tavrin::test::FakeModel {
public:
    BoxModel(const char* name, const KQVector3& half) : FakeModel(name), mChunk(0) {
        box = KQBoundbox(half * -1.0f, half);
        mChunk.SetNumBoxes(1);
        mChunk.SetBox(0, box);
        KQCollisionChunk& mesh = mChunk.GetCollisionChunk();
        for (int i = 0; i < 8; ++i)
            mesh.GetVertexArray().push_back(KQVector3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                                      (i & 4) ? half.z : -half.z));
        static constexpr std::uint16_t kFaces[12] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6};
        KQCollisionGroup group;
        group.SetIndexCount(12, true);
        for (std::uint32_t i = 0; i < 12; ++i) group.SetIndex(i, kFaces[i]);
        mesh.GetGroupArray().push_back(group);
    }
    KQPhysicsChunk* GetPhysicsChunk() const override { return &mChunk; }
    void Draw(KQCamera*, KQCamera*, const KQTransform&, const KQMatrix&, std::uint32_t, const KQMatrix*) override {}
    void DrawWithCamera(KQCamera*, const KQTransform&, const KQMatrix&, std::uint32_t, const KQMatrix*) override {}

private:
    mutable KQPhysicsChunk mChunk;
};

struct World {
    KQSystemDirectoryStandIn systems;
    BoxModel section{"section", KQVector3(1.5f, 0.2f, 1.0f)};
    BoxModel a{"a", KQVector3(0.5f, 0.2f, 1.0f)};
    BoxModel b{"b", KQVector3(0.5f, 0.2f, 0.5f)};
    BoxModel c{"c.qob", KQVector3(0.0f, 0.2f, 0.5f)};  // a flat piece: no volume
    World() {
        KQClockMgr::Create()->Initialize();
        IKQSystemDirectory::Set(&systems);
    }
};

void BuildBreakAndReset(World& world, const DestructibleObject& entry) {
    Actor actor(2);
    auto* root = new KQNode();
    root->SetName(entry.mName);
    KQArray<KQInstanceObject*> children;
    KQModelNode::PartGroups groups;
    auto* section = new KQModelNode(KQString("section"), KQString(""), KQTransform(), children, &world.section, groups);
    float x = -1.0f;
    for (BoxModel* piece : {&world.a, &world.b, &world.c, &world.a}) {
        KQTransform place;
        place.SetTranslation(KQVector3(x, 0.0f, 0.0f));
        x += 0.7f;
        section->AddDestructPart(0, new KQDestructNode(piece, place));
    }
    root->AddChild(section);
    actor.SetNode(root);
    SimDestructible object;
    KQGameMessage* init = KQGameMessage::Create(kMsgID_InitSimMapObject);
    init->AddPayload(static_cast<void*>(static_cast<IActor*>(&actor)));
    init->AddPayload(static_cast<void*>(root));
    init->AddPayload(static_cast<void*>(nullptr));
    init->AddPayload(true);
    object.Initialize(init);
    init->Release();
    object.BuildDestructibleData(entry);
    object.HandleDestroy(KQVector3(0.0f, 0.0f, 0.0f), 100.0f);
    object.Update();
    object.RestoreDestructible(entry);
    object.HandleDestroy(KQVector3(0.5f, 0.0f, 0.0f), 100.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    static World world;
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] < 0x80) {
        SimDestructibleState state;
        std::istringstream in(bytes);
        state.Read(in);
        if (in) tavrin::fuzz::CheckReadsBackTheSameBytes(state);
    } else {
        DestructibleObjectFile file;
        std::istringstream in(bytes);
        if (file.LoadFromStream(in)) {
            for (std::uint32_t i = 0; i < file.GetNumObjects() && i < 4; ++i) BuildBreakAndReset(world, file.GetObject(i));
        }
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
