/*
 * Builds the static scene's physics world from collision chunks and owns it until Release.
 * InitializeHavokWorld sorts the triangles into 128 meshes by shape group, gives each non-empty
 * mesh a search tree, read from the cache stream or built, and wraps it in a fixed body.
 * WriteTrees can save those trees for a later load, but only between InitializeHavokWorld and
 * ReleaseTrees. Steps, actions and other bodies are passed on to the world, and the calls that add
 * or remove answer false while there is none.
 */
#include "world/physics/SimScenePhysics.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "frame/messages/VokStreamReader.h"
#include "world/physics/HavokError.h"

namespace {
constexpr float kMeshShellRadius = 0.02f;
constexpr float kMinBroadPhaseHeight = 300.0f;
// The side of a column-grid cell, in metres.
constexpr float kColumnCell = 4.0f;
constexpr std::uint32_t kTreeInfoBytes = 16;

// One cache record: a 16-byte information vector (not used by this layer: zeros), the size
// of the tree, and the layer's own stored form of the tree. framed: the record's frame was
// whole (a later record can still be read); the answer is whether the tree fits the mesh.
bool ReadTreeRecord(std::istream& in, plat::phys::MeshShape& mesh, bool& framed) {
    VokStreamReader record(in, "SimScenePhysics tree record");
    record.Skip(kTreeInfoBytes);
    const std::uint32_t size = record.Count<std::uint32_t>(1, 0xFFFFFFFFu, "tree size");
    std::string bytes(record.Ok() ? size : 0, '\0');
    record.Bytes(bytes.data(), bytes.size());
    framed = record.Ok();
    if (!framed) return false;
    std::istringstream tree(bytes);
    // Bytes left over after the tree mean it does not belong to this mesh, so it is refused,
    // though the stream still stands at the next record.
    return mesh.ReadTree(tree) && tree.peek() == std::char_traits<char>::eof();
}

// The tree goes to memory first because its byte count has to precede it in the record.
void WriteTreeRecord(std::ostream& out, const plat::phys::MeshShape& mesh) {
    std::ostringstream tree;
    mesh.WriteTree(tree);
    const std::string bytes = tree.str();
    const char info[kTreeInfoBytes] = {};
    out.write(info, kTreeInfoBytes);
    VokPut(out, static_cast<std::uint32_t>(bytes.size()));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
}  // namespace

SimScenePhysics::SimScenePhysics() { StartKit(); }

SimScenePhysics::~SimScenePhysics() { Release(); }

void SimScenePhysics::StartKit() {
    plat::phys::InitializeKit();
    plat::phys::SetReportHandler(new HavokError());
    plat::phys::ReportHandler& handler = plat::phys::GetReportHandler();
    handler.SetEnabled(plat::phys::kReport_GroupFilterDeprecated, false);
    handler.SetEnabled(plat::phys::kReport_RuntimeTreeBuild, false);
}

bool SimScenePhysics::InitializeHavokWorld(const KQCollisionChunk* chunks, std::uint32_t numChunks,
                                           const KQBoundbox& sceneBox, std::istream* sht, const Settings& settings) {
    StartKit();
    KQASSERT(mHavokWorld == NULL);
    // A second call replaces the world: the old one and its static bodies go before the new one is
    // made.
    if (mHavokWorld) Release();

    plat::phys::WorldDesc desc;
    desc.gravity[0] = 0.0f;
    desc.gravity[1] = 0.0f;
    desc.gravity[2] = -settings.gravity;
    desc.solverIterations = 4;
    desc.solverTau = 0.6f;
    desc.solverDamping = 1.0f;
    desc.collisionTolerance = 0.01f;
    desc.maxCollidables = settings.maxCollidables;
    KQVector3 min = sceneBox.GetMin(), max = sceneBox.GetMax();
    // Written as a negated test so that a NaN bound is caught as well as an inverted box; both
    // become a point at the origin.
    if (!(min.x <= max.x && min.y <= max.y && min.z <= max.z)) {
        min = KQVector3(0.0f, 0.0f, 0.0f);
        max = min;
    }
    // A flat map still gets 300 m of height, measured from its floor: z from 10 to 50 becomes 10
    // to 310.
    const float height = std::max(max.z - min.z, kMinBroadPhaseHeight);
    max.z = min.z + height;
    mBroadPhase = KQBoundbox(min, max);
    for (int i = 0; i < 3; ++i) {
        desc.broadPhaseMin[i] = min[i];
        desc.broadPhaseMax[i] = max[i];
    }
    mHavokWorld = new plat::phys::World(desc);
    KQASSERT(mHavokWorld);
    mHavokWorld->SetCollisionFilter(mFilter);

    plat::phys::MeshShape* groups[kNumShapeGroups];
    // A mesh is made for every group up front, as a chunk may add to any of them; those left empty
    // are dropped below.
    for (auto& group : groups) group = new plat::phys::MeshShape(kMeshShellRadius);
    for (auto& tree : mTrees) tree = nullptr;

    for (std::uint32_t c = 0; chunks && c < numChunks; ++c) {
        const KQCollisionChunk& chunk = chunks[c];
        for (std::uint32_t g = 0; g < chunk.GetNumGroups(); ++g) {
            const KQCollisionGroup& group = chunk.GetGroup(g);
            const std::uint32_t triangles = group.GetNumIndices() / 3;
            if (triangles == 0 || chunk.GetNumVertices() == 0) continue;
            // Bits 0-6 of a group's wall properties name its shape group.
            const std::uint32_t shapeGroup = group.wallProperties & kShapeGroupMask;
            plat::phys::MeshShape& mesh = *groups[shapeGroup];
            if (mesh.GetNumSubParts() >= plat::phys::MeshShape::kMaxSubParts) {
                // The shape key's 12 bits cannot name more: the part is left out.
                KQChannelLine(2, "ARTIST_OUT: ", "Initialize Havok World: There are too many meshes for shape group ",
                              shapeGroup, ", max is ", plat::phys::MeshShape::kMaxSubParts,
                              ", is your voxel size too big?");
                KQASSERT(false);
                continue;
            }
            // The mesh points into the chunk's arrays. Strides are in bytes: 12 for a vertex of
            // three floats, 6 or 12 for a triangle of three 16- or 32-bit indices.
            const bool added = mesh.AddSubPart(&chunk.GetVertices()[0].x, static_cast<std::int32_t>(chunk.GetNumVertices()),
                                               12, group.indexWords.data(), static_cast<std::int32_t>(triangles),
                                               group.sixteenBitIndices ? 6 : 12, group.sixteenBitIndices);
            if (!added) KQChannelLine(0, "InitializeHavokWorld: a collision group of chunk ", c, " was refused");
        }
    }

    // treesRead is the answer; framed tells whether the stream still stands at a record's start. A
    // tree that does not fit clears only treesRead, so later groups go on reading; a cut record
    // clears both, and the remaining trees are built.
    bool treesRead = sht != nullptr;
    bool framed = sht != nullptr;
    for (int g = 0; g < kNumShapeGroups; ++g) {
        plat::phys::MeshShape* mesh = groups[g];
        // Empty groups read nothing, matching WriteTrees, which writes no record for them; that
        // keeps records and groups in step.
        if (mesh->GetNumSubParts() == 0) {
            mesh->RemoveReference();
            continue;
        }
        if (!framed || !ReadTreeRecord(*sht, *mesh, framed)) {
            treesRead = false;
            mesh->BuildTree();
        }
        plat::phys::BodyDesc body;
        body.shape = mesh;
        body.motion = plat::phys::kMotion_Fixed;
        body.friction = 1.0f;
        // The shape group becomes the body's low flag bits, with sub-group 0, so the collision
        // filter's tests of those bits apply to it.
        body.filterWord = static_cast<std::uint32_t>(g);
        auto* rigidBody = new plat::phys::RigidBody(body);
        rigidBody->SetOwner(nullptr);
        mHavokWorld->AddBody(rigidBody);
        mStaticBodies.push_back(rigidBody);
        // The body holds the shape; the tree stays reachable for the cache writer until
        // loading ends.
        mesh->RemoveReference();
        // This pointer holds no reference and is good only while the static body lives.
        mTrees[g] = mesh;
    }

    // The ground's rays straight down test only the triangles over their point.
    mHavokWorld->BuildColumnGrid(kColumnCell);

    const float up[3] = {0.0f, 0.0f, settings.humanHeight};
    const float crouch[3] = {0.0f, 0.0f, settings.crouchHeight};
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    // The prone capsule lies along x, centred on the origin: at the default height its axis runs
    // from -0.9 to 0.9.
    const float proneA[3] = {-settings.humanHeight * 0.5f, 0.0f, 0.0f};
    const float proneB[3] = {settings.humanHeight * 0.5f, 0.0f, 0.0f};
    for (auto*& shape : mHumanShapes) {
        if (shape) shape->RemoveReference();
    }
    mHumanShapes[0] = new plat::phys::CapsuleShape(origin, up, settings.humanRadius);
    mHumanShapes[1] = new plat::phys::CapsuleShape(origin, crouch, settings.humanRadius);
    mHumanShapes[2] = new plat::phys::CapsuleShape(proneA, proneB, settings.humanRadius);
    mHumanShapes[3] = new plat::phys::CapsuleShape(origin, crouch, settings.humanRadius);
    return treesRead;
}

void SimScenePhysics::WriteTrees(std::ostream& out) const {
    for (const plat::phys::MeshShape* tree : mTrees) {
        if (tree) WriteTreeRecord(out, *tree);
    }
}

void SimScenePhysics::ReleaseTrees() {
    // The bodies keep their shapes; only the scene's view of them goes.
    for (auto& tree : mTrees) tree = nullptr;
}

void SimScenePhysics::Step(float dt) {
    if (mHavokWorld) mHavokWorld->Step(dt);
}

bool SimScenePhysics::AddAction(plat::phys::Action* action) {
    KQASSERT(action);
    return action && mHavokWorld && mHavokWorld->AddAction(action);
}

bool SimScenePhysics::RemoveAction(plat::phys::Action* action) {
    KQASSERT(action);
    return action && mHavokWorld && mHavokWorld->RemoveAction(action);
}

bool SimScenePhysics::AddRigidBody(plat::phys::RigidBody* rigidBody) {
    KQASSERT(rigidBody);
    return rigidBody && mHavokWorld && mHavokWorld->AddBody(rigidBody);
}

bool SimScenePhysics::RemoveRigidBody(plat::phys::RigidBody* rigidBody) {
    KQASSERT(rigidBody);
    return rigidBody && mHavokWorld && mHavokWorld->RemoveBody(rigidBody);
}

plat::phys::CapsuleShape* SimScenePhysics::GetHumanShape(int stance) const {
    // Stance -1 gives shape 0 and 7 gives shape 3. The result is null before the world is
    // initialized and after Release, and the scene keeps its own reference.
    return mHumanShapes[std::clamp(stance, 0, kNumHumanShapes - 1)];
}

void SimScenePhysics::SetCollisionFilter(const plat::phys::CollisionFilter* filter) {
    // Kept even without a world, since InitializeHavokWorld installs mFilter in each new one. The
    // filter must outlive its use here.
    mFilter = filter;
    if (mHavokWorld) mHavokWorld->SetCollisionFilter(filter);
}

void SimScenePhysics::Release() {
    for (auto*& shape : mHumanShapes) {
        if (shape) shape->RemoveReference();
        shape = nullptr;
    }
    // The tree pointers go before the bodies, whose deletion may free the meshes. Everything is
    // cleared, so the destructor can call Release again after an explicit call.
    ReleaseTrees();
    // The world lets go of every body first; the static bodies (and with them the mesh
    // shapes) are the scene's own.
    delete mHavokWorld;
    mHavokWorld = nullptr;
    for (plat::phys::RigidBody* body : mStaticBodies) delete body;
    mStaticBodies.clear();
}
