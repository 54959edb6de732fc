/*
 * Builds physics shapes from model data, casts rays at the compound shapes of destructible objects
 * and vehicles, and steps small worlds to watch actions and contact listeners at work. Shapes are
 * reference counted: whoever creates one owns a reference, a compound takes its own when a shape
 * is added, and the tests drop theirs afterwards. In the ray tests filter word 1 asks for the
 * single piece or detail hit, 0 for the hull. The hit slots are state kept in the compound shape
 * after a cast, with -1 meaning none.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysWorld.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "world/physics/DynamicObjectShape.h"
#include "world/physics/ISimBodyOwner.h"
#include "world/physics/SimActions.h"
#include "world/physics/SimRigidBodyCollisionListener.h"
#include "world/physics/SimShapeMgr.h"
#include "world/physics/VehicleShape.h"

using namespace plat::phys;

namespace {

// Runs parallel to the x axis, since both ends get the same y; z keeps its default.
ShapeRayInput Ray(float fx, float tx, std::uint32_t filter, float y = 0.0f) {
    ShapeRayInput in;
    in.from[0] = fx;
    in.from[1] = y;
    in.to[0] = tx;
    in.to[1] = y;
    in.filterInfo = filter;
    return in;
}

// A box of half size 0.5 about (x, y, 0), handed over with its one reference.
Shape* BoxAt(float x, float y = 0.0f, float half = 0.5f) {
    HavokShapeInfo info;
    info.mBoxFlag = 1;
    info.mBoxSize[0] = info.mBoxSize[1] = info.mBoxSize[2] = 2.0f * half;
    return SimShapeMgr::Get()->CreateShape(info, KQVector3(x, y, 0.0f));
}

template <typename T>
struct Held {
    // Takes over the reference the caller got from new and adds none, so the destructor gives back
    // exactly that one.
    explicit Held(T* shape) : p(shape) {}
    ~Held() { p->RemoveReference(); }
    T* operator->() const { return p; }
    T* p;
};

}  // namespace

TEST(SimShapeMgr, HullSpheresAndBoxesInThatOrder) {
    SimPhysicsData model;
    model.mName = KQString("crate");
    // The bits of i choose the corner: 5 is 101 in binary, so x 1, y -1, z 1. The eight corners
    // span -1..1 in x and y and 0..1 in z.
    for (int i = 0; i < 8; ++i) model.mConvexPoints.emplace_back(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : 0.0f);
    model.mSpheres = {{KQVector3(0, 0, 2), 0.5f}, {KQVector3(0, 0, 3), 0.25f}};
    // The first corner has the larger x (1, then -1); the half size must still come out as +1,
    // with the centre at (0, 0, 0.5).
    model.mBoxes = {KQBoundbox(KQVector3(1, -2, 0), KQVector3(-1, 2, 1))};
    std::vector<Shape*> shapes;
    SimShapeMgr::Get()->BuildShapes(&model, shapes);
    ASSERT_EQ(shapes.size(), 4u);
    auto* hull = dynamic_cast<ConvexHullShape*>(shapes[0]);
    ASSERT_NE(hull, nullptr);
    EXPECT_FLOAT_EQ(hull->GetRadius(), 0.01f);
    EXPECT_EQ(hull->GetNumVertices(), 8);
    for (int i = 1; i <= 2; ++i) {
        auto* placed = dynamic_cast<TransformShape*>(shapes[i]);
        ASSERT_NE(placed, nullptr);
        ASSERT_NE(dynamic_cast<SphereShape*>(placed->GetChild()), nullptr);
        EXPECT_FLOAT_EQ(placed->GetTranslation()[2], i + 1.0f);
    }
    auto* box = dynamic_cast<TransformShape*>(shapes[3]);
    ASSERT_NE(box, nullptr);
    auto* inner = dynamic_cast<BoxShape*>(box->GetChild());
    ASSERT_NE(inner, nullptr);
    EXPECT_FLOAT_EQ(inner->GetHalfExtents()[0], 1.0f);
    EXPECT_FLOAT_EQ(inner->GetHalfExtents()[1], 2.0f);
    EXPECT_FLOAT_EQ(inner->GetHalfExtents()[2], 0.5f);
    EXPECT_FLOAT_EQ(box->GetTranslation()[0], 0.0f);
    EXPECT_FLOAT_EQ(box->GetTranslation()[1], 0.0f);
    EXPECT_FLOAT_EQ(box->GetTranslation()[2], 0.5f);
    EXPECT_EQ(inner->GetReferenceCount(), 1);  // the transform's only
    for (Shape* shape : shapes) shape->RemoveReference();
}

TEST(SimShapeMgr, NothingToBuild) {
    tavrin::test::AssertRecorder asserts;
    tavrin::test::ChannelCapture artists(2);
    SimPhysicsData model;
    model.mName = KQString("ghost");
    model.mSpheres = {{KQVector3(0, 0, 0), 0.0f}};
    std::vector<Shape*> shapes;
    SimShapeMgr::Get()->BuildShapes(&model, shapes);
    EXPECT_TRUE(shapes.empty());  // a sphere of radius 0 is not made
    EXPECT_TRUE(asserts.Fired("info.mSphereRadius > 0.0f"));
    // With its one sphere refused, the model counts as having no shapes, and the message goes to
    // the artists' channel 2.
    EXPECT_EQ(artists.Text(), "ARTIST_OUT: model named ghost doesn't have any Havok shapes!  You can use low LOD "
                              "convex shapes, boxes, and spheres.\n");
    SimShapeMgr::Get()->BuildShapes(nullptr, shapes);
    EXPECT_TRUE(asserts.Fired("model"));
    HavokShapeInfo odd;
    // BoxAt uses flag 1; with 2 and nothing else set, no shape is made and the result is null.
    odd.mBoxFlag = 2;
    EXPECT_EQ(SimShapeMgr::Get()->CreateShape(odd, KQVector3(0, 0, 0)), nullptr);
}

TEST(SimShapeMgr, OneMeshShapePerIndexGroupWithItsSurface) {
    SimPhysicsData model;
    model.mMeshVertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    SimPhysicsData::IndexGroup narrow, wide, spoilt;
    narrow.mIndices16 = {0, 1, 2};
    narrow.mSurfaceProperty = 12;
    wide.mUses16Bit = false;
    wide.mIndices32 = {0, 1, 3, 0, 2, 3};
    wide.mSurfaceProperty = 40;
    // Two indices make no whole triangle, so the group is dropped along with its surface. That
    // keeps shapes and surfaces in step: wide moves up to place 1 and 40 stands beside it.
    spoilt.mIndices16 = {0, 1};
    model.mIndexGroups = {narrow, spoilt, wide};
    tavrin::test::AssertRecorder asserts;
    std::vector<Shape*> shapes;
    std::vector<std::int32_t> surfaces;
    SimShapeMgr::Get()->BuildMeshShapes(&model, shapes, surfaces);
    EXPECT_TRUE(asserts.Fired("group->GetNumIndices() % 3 == 0"));
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(surfaces, (std::vector<std::int32_t>{12, 40}));
    auto* mesh = dynamic_cast<MeshShape*>(shapes[1]);
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->HasTree());
    EXPECT_EQ(mesh->GetNumTriangles(0), 2);
    EXPECT_FLOAT_EQ(mesh->GetRadius(), 0.05f);
    for (Shape* shape : shapes) shape->RemoveReference();
}

TEST(DynamicObjectShape, PiecesAnswerResolvingRays) {
    Shape* hullChildren[1] = {BoxAt(0.0f, 0.0f, 2.0f)};
    Held<DynamicObjectShape> shape(new DynamicObjectShape(hullChildren, 1));
    EXPECT_EQ(shape->GetUserValue(), 2u);
    // No pieces: the plain list answers every ray.
    ShapeRayOutput out;
    EXPECT_TRUE(shape->CastRay(Ray(-10, 10, 1), out));
    EXPECT_EQ(shape->GetHitPropShape(), -1);
    // Pieces 3 (nearer) and 1, added in the order 1 then 3: the one added first is reported.
    Shape* one = BoxAt(1.5f);
    Shape* three = BoxAt(-1.5f);
    // The ray from x -10 meets piece 3 at x -2 and piece 1 only at x 1, so the answer 1 rests on
    // the order of adding and not on distance.
    shape->AddPropShape(one, 1);
    shape->AddPropShape(three, 3);
    EXPECT_EQ(one->GetReferenceCount(), 2);
    one->RemoveReference();
    three->RemoveReference();
    hullChildren[0]->RemoveReference();
    out = ShapeRayOutput();
    EXPECT_TRUE(shape->CastRay(Ray(-10, 10, 1), out));
    // GetHitPropShape gives the slot in order of adding, GetPropIndex turns it into the piece
    // number: slot 0 holds piece 1.
    EXPECT_EQ(shape->GetPropIndex(shape->GetHitPropShape()), 1);
    // Other filter words test the list's own shapes and name no piece.
    out = ShapeRayOutput();
    EXPECT_TRUE(shape->CastRay(Ray(-10, 10, 0), out));
    EXPECT_EQ(shape->GetHitPropShape(), -1);
    // A resolving ray that misses every piece misses, though it crosses the hull.
    out = ShapeRayOutput();
    // At y 1.5 the ray is inside the hull, which reaches y 2, but passes the pieces, which end at
    // y 0.5.
    EXPECT_FALSE(shape->CastRay(Ray(-10, 10, 1, 1.5f), out));
    EXPECT_EQ(shape->GetHitPropShape(), -1);
    tavrin::test::AssertRecorder asserts;
    // Two pieces fill slots 0 and 1; slot 2 is the first out of range and gives 0 with an
    // assertion.
    EXPECT_EQ(shape->GetPropIndex(2), 0);
    EXPECT_TRUE(asserts.Fired("i < mSize"));
}

TEST(VehicleShape, DetailsGasTanksAndEngines) {
    Shape* hull[1] = {BoxAt(0.0f, 0.0f, 2.0f)};
    Held<VehicleShape> shape(new VehicleShape(hull, 1));
    hull[0]->RemoveReference();
    EXPECT_EQ(shape->GetUserValue(), 1u);
    ShapeRayOutput out;
    EXPECT_FALSE(shape->CastRay(Ray(-10, 10, 0), out));  // no detail shapes: never hit
    Shape* front = BoxAt(-1.0f, 0.0f, 0.4f);
    Shape* back = BoxAt(1.0f, 0.0f, 0.4f);
    // back (x 0.6..1.4) is added before front (x -1.4..-0.6), so detail 7 is reported though the
    // ray meets 5 first.
    shape->AddDetailShape(back, 7);
    shape->AddDetailShape(front, 5);
    front->RemoveReference();
    back->RemoveReference();
    auto* unit = new BoxShape(0.1f, 0.1f, 0.1f);
    const float still[4] = {0, 0, 0, 1};
    for (int k = 0; k < 10; ++k) {
        const float at[3] = {0.0f, 3.0f + k, 0.0f};  // out of every ray's way
        shape->AddEngineShape(unit, at, still);
    }
    EXPECT_EQ(shape->GetNumEngineShapes(), 9);  // a tenth is ignored
    // The first two tanks sit on one spot and the third at x 1.5, all on the ray at y 0, so the
    // expected 0 is the lowest index.
    const float tank0[3] = {0.0f, 0.0f, 0.0f}, tank2[3] = {1.5f, 0.0f, 0.0f};
    shape->AddGasTankShape(unit, tank0, still);
    shape->AddGasTankShape(unit, tank0, still);
    shape->AddGasTankShape(unit, tank2, still);
    unit->RemoveReference();
    // Two details on the ray: the one added first; gas tank 0 lies on it too.
    out = ShapeRayOutput();
    EXPECT_TRUE(shape->CastRay(Ray(-10, 10, 1), out));
    EXPECT_EQ(shape->GetDetailPropIndex(shape->GetHitDetailShape()), 7);
    EXPECT_EQ(shape->GetHitGasTank(), 0);
    EXPECT_EQ(shape->GetHitEngine(), -1);
    // The gas tank stays until cleared; the detail hit is reset by every cast.
    out = ShapeRayOutput();
    // y 1.2 is inside the hull but clear of the details (up to y 0.4) and the tanks (up to 0.1).
    // The tank still reads 0 from the cast before, so a caller must clear it to tell a new hit
    // from an old one.
    EXPECT_TRUE(shape->CastRay(Ray(-10, 10, 0, 1.2f), out));
    EXPECT_EQ(shape->GetHitDetailShape(), -1);
    EXPECT_EQ(shape->GetHitGasTank(), 0);
    shape->ClearHitGasTank();
    // A resolving ray that misses the details misses, though it crosses the hull.
    out = ShapeRayOutput();
    EXPECT_FALSE(shape->CastRay(Ray(-10, 10, 1, 1.5f), out));
    // Switched off, the hull lets every ray through.
    shape->SetDetailRayCastEnabled(false);
    out = ShapeRayOutput();
    // The switch also stops filter word 0, which hit the hull at y 1.2 above.
    EXPECT_FALSE(shape->CastRay(Ray(-10, 10, 0), out));
    EXPECT_EQ(shape->GetHitGasTank(), -1);
}

TEST(VehicleShape, GasTankAgainstEngineByIndex) {
    struct Case {
        const char* name;
        float tankY[3];  // where gas tanks 0-2 sit; 9 keeps one out of the ray
        float engineY;   // engine block 0
        std::int32_t tank, engine;
    };
    // The lower index wins, not the nearer shape: tank 2 at x 0 comes before engine 0 at x 0.5 on
    // the ray, yet the engine is recorded. On equal index, 0 against 0, the tank is. In each row
    // the tanks lie behind the hull, which the ray enters at x -3.5.
    const Case cases[] = {{"gas tank 2 and engine 0", {9, 9, 0}, 0, -1, 0},
                          {"gas tank 0 and engine 0", {0, 9, 9}, 0, 0, -1},
                          {"a tank beyond the hull", {9, 0, 9}, 9, 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shape* hull[1] = {BoxAt(-3.0f)};
        Held<VehicleShape> shape(new VehicleShape(hull, 1));
        hull[0]->RemoveReference();
        // A vehicle without detail shapes is never hit, so one is needed before a tank or engine
        // can be recorded.
        Shape* detail = BoxAt(-3.0f);
        shape->AddDetailShape(detail, 0);
        detail->RemoveReference();
        auto* unit = new BoxShape(0.1f, 0.1f, 0.1f);
        const float still[4] = {0, 0, 0, 1};
        for (float y : c.tankY) {
            const float at[3] = {0.0f, y, 0.0f};
            shape->AddGasTankShape(unit, at, still);
        }
        const float engineAt[3] = {0.5f, c.engineY, 0.0f};
        shape->AddEngineShape(unit, engineAt, still);
        unit->RemoveReference();
        ShapeRayOutput out;
        EXPECT_TRUE(shape->CastRay(Ray(-10, 10, 0), out));
        EXPECT_EQ(shape->GetHitGasTank(), c.tank);
        EXPECT_EQ(shape->GetHitEngine(), c.engine);
        // A ray through a tank that misses the hull records nothing.
        shape->ClearHitGasTank();
        shape->ClearHitEngine();
        out = ShapeRayOutput();
        // Turned upright, the ray runs along z through the tank at the origin, 2.5 m from the
        // hull's near face, so the cast misses.
        ShapeRayInput through = Ray(0, 0, 0);
        through.from[2] = -5.0f;
        through.to[2] = 5.0f;
        EXPECT_FALSE(shape->CastRay(through, out));
        EXPECT_EQ(shape->GetHitGasTank(), -1);
    }
}

namespace {

// A world and the bodies in it. world is declared first and so destroyed last, and the destructor
// takes the bodies out before either goes.
struct Bodies {
    World world{WorldDesc()};
    std::vector<std::unique_ptr<RigidBody>> bodies;

    RigidBody* Ball(float z, float mass = 1.0f) {
        auto* shape = new SphereShape(0.5f);
        BodyDesc desc;
        desc.shape = shape;
        desc.motion = mass > 0.0f ? kMotion_Dynamic : kMotion_Fixed;
        desc.mass = mass;
        desc.position[2] = z;
        bodies.push_back(std::make_unique<RigidBody>(desc));
        shape->RemoveReference();
        world.AddBody(bodies.back().get());
        return bodies.back().get();
    }
    ~Bodies() {
        for (auto& body : bodies) world.RemoveBody(body.get());
    }
};

}  // namespace

TEST(SimActions, AntiGravityCapAndHold) {
    Bodies scene;
    RigidBody* floating = scene.Ball(50.0f);
    RigidBody* piece = scene.Ball(100.0f);
    RigidBody* slow = scene.Ball(150.0f);
    RigidBody* held = scene.Ball(200.0f);
    const float gravity[3] = {0.0f, 0.0f, -9.8f};
    AntiGravityAction antiGravity(floating, gravity);
    const float point[4] = {1, 2, 3, 0};
    // The limit is a squared speed: 4 allows sqrt(4) = 2 m/s. The piece at 10 is cut to 2, while
    // the slow one at 1.5 (squared 2.25) stays as it is.
    DestructionPieceSanityAction cap(piece, point, 4.0f), capSlow(slow, point, 4.0f);
    const float heldAt[3] = {0.0f, 0.0f, 200.0f}, heldTurn[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    StandStillWouldYaAction hold(held, heldAt, heldTurn);
    for (Action* action : std::initializer_list<Action*>{&antiGravity, &cap, &capSlow, &hold}) {
        scene.world.AddAction(action);
    }
    const float fast[3] = {10.0f, 0.0f, 0.0f}, gentle[3] = {1.5f, 0.0f, 0.0f}, push[3] = {0.0f, 5.0f, 3.0f};
    piece->SetLinearVelocity(fast);
    slow->SetLinearVelocity(gentle);
    held->SetLinearVelocity(push);
    // Zero gravity for the piece's and the slow one's checks, so the cap alone shows.
    scene.world.Step(1.0f / 60.0f);
    float v[3], p[3];
    floating->GetLinearVelocity(v);
    EXPECT_NEAR(v[2], 0.0f, 1e-3f);
    piece->GetLinearVelocity(v);
    EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 2.0f, 1e-4f);
    EXPECT_GT(v[0], 1.9f);  // along x still
    slow->GetLinearVelocity(v);
    EXPECT_NEAR(v[0], 1.5f, 1e-4f);
    for (int i = 0; i < 30; ++i) scene.world.Step(1.0f / 60.0f);
    floating->GetPosition(p);
    // 31 steps of 1/60 s are about 0.52 s, in which free fall at 9.8 would take the ball some 1.3
    // m down.
    EXPECT_NEAR(p[2], 50.0f, 1e-3f);
    held->GetPosition(p);
    held->GetLinearVelocity(v);
    EXPECT_FLOAT_EQ(p[2], 200.0f);
    EXPECT_FLOAT_EQ(p[1], 0.0f);
    EXPECT_FLOAT_EQ(v[1], 0.0f);
    // The actions are locals that die before scene does, so the world has to let go of them first.
    for (Action* action : std::initializer_list<Action*>{&antiGravity, &cap, &capSlow, &hold}) {
        scene.world.RemoveAction(action);
    }
}

namespace {

class Owner : public ISimBodyOwner {
public:
    Owner(Kind kind, bool destroyed) : mKind(kind), mDestroyed(destroyed) {}
    Kind GetBodyOwnerKind() const override { return mKind; }
    VokSimController* GetVokSimController() override { return nullptr; }
    KQSimRoom* GetCurrentRoom() const override { return nullptr; }
    bool IsDestroyed() const override { return mDestroyed; }
    void PackModelIndex(std::uint32_t, std::uint32_t&) const override {}
    void PackPropIndex(std::uint32_t, std::uint32_t&) const override {}

private:
    Kind mKind;
    bool mDestroyed;
};

}  // namespace

TEST(SimRigidBodyCollisionListener, SignificantContacts) {
    Owner crate(ISimBodyOwner::kKind_Destructible, false), wreck(ISimBodyOwner::kKind_Destructible, true);
    Owner barrel(ISimBodyOwner::kKind_RigidBody, false);
    struct Case {
        const char* name;
        ISimBodyOwner* first;
        ISimBodyOwner* second;
        bool significant;
    };
    // A contact counts when the other side has no owner, as the ground, or when either owner is a
    // destructible still intact. A barrel against a wreck is a contact but not a significant one.
    const Case cases[] = {{"the ground", nullptr, &barrel, true},
                          {"two intact destructibles", &crate, &crate, true},
                          {"an intact destructible second", &barrel, &crate, true},
                          {"neither intact destructible", &barrel, &wreck, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bodies scene;
        RigidBody* below = scene.Ball(0.0f, 0.0f);
        // Both radii are 0.5, so centres 0.95 apart overlap by 0.05 and the first step finds the
        // contact.
        RigidBody* above = scene.Ball(0.95f);
        below->SetOwner(c.first);
        above->SetOwner(c.second);
        // The listener attaches itself to the body and is not deleted by the test; it must be on
        // the heap because it deletes itself.
        auto* listener = new SimRigidBodyCollisionListener(above);
        scene.world.Step(1.0f / 60.0f);
        EXPECT_TRUE(listener->HadContact());
        EXPECT_EQ(listener->HadSignificantContact(), c.significant);
        listener->ClearFlags();
        EXPECT_FALSE(listener->HadContact());
        // Leaving the world, it deletes itself (the sanitizer sees any leak).
        scene.world.RemoveBody(above);
        EXPECT_EQ(above->GetNumContactListeners(), 0);
    }
}
