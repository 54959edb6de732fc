#include "platform/physics/PhysWorld.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include "platform/physics/PhysInternal.h"
#include "platform/physics/PhysReport.h"

extern btScalar gContactBreakingThreshold;

namespace plat::phys {

bool SubGroupFilter::IsCollisionEnabled(std::uint32_t filterA, std::uint32_t filterB) const {
    const std::uint32_t groupA = GetSubGroup(filterA);
    return groupA == 0 || groupA != GetSubGroup(filterB);
}

// The kit's per-step action, calling the layer's.
class ActionAdapter : public btActionInterface {
public:
    ActionAdapter(Action* action, World* world) : mAction(action), mWorld(world) {}
    void updateAction(btCollisionWorld*, btScalar dt) override {
        if (mAction->GetPhase() == Action::kPhase_AfterIntegration) mAction->Apply(*mWorld, static_cast<float>(dt));
    }
    void ApplyBefore(float dt) {
        if (mAction->GetPhase() == Action::kPhase_BeforeIntegration) mAction->Apply(*mWorld, dt);
    }
    void debugDraw(btIDebugDraw*) override {}
    Action* GetAction() const { return mAction; }

private:
    Action* mAction;
    World* mWorld;
};

namespace {

// The filter's view of a kit object; false for one that is neither body nor phantom.
bool CollidableOf(const btCollisionObject* object, Collidable& out) {
    if (RigidBody* body = BodyOf(object)) {
        out.filterWord = body->GetFilterWord();
        out.kind = kBroadPhase_Entity;
        out.body = body;
        return true;
    }
    if (Phantom* phantom = PhantomOf(object)) {
        out.filterWord = phantom->GetFilterWord();
        out.kind = kBroadPhase_Phantom;
        out.phantom = phantom;
        return true;
    }
    return false;
}

// Pairs of bodies reach the narrow phase only when the installed filter lets them collide.
// The kit's groups and masks come first: they keep a posed phantom out of the pairs it has
// no use for before the game's filter is asked.
class PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(const WorldImpl& world) : mWorld(world) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
        if (!(proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) ||
            !(proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask))
            return false;
        Collidable a, b;
        if (!CollidableOf(static_cast<const btCollisionObject*>(proxy0->m_clientObject), a) ||
            !CollidableOf(static_cast<const btCollisionObject*>(proxy1->m_clientObject), b))
            return true;
        return mWorld.filter->IsPairEnabled(a, b);
    }

private:
    const WorldImpl& mWorld;
};

// The kit's groups of the layer's collidables, and the mask of a posed phantom: fixed bodies
// and phantoms are left out of its pairs.
constexpr int kBodyGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kFixedBodyGroup = btBroadphaseProxy::StaticFilter;
constexpr int kPhantomGroup = btBroadphaseProxy::SensorTrigger;
constexpr int kPosedPhantomMask = btBroadphaseProxy::AllFilter & ~(kFixedBodyGroup | kPhantomGroup);

// The kit's world, but a phantom's bounds are not worked out again at each step: the layer
// moves them in the broad phase whenever the phantom is placed, and a living soldier's limbs
// are placed every frame already. The points its swept bodies are given ahead of a meeting
// (a fast shell's at the face it will reach within the step) are heard and weighed like the
// narrow phase's: the solver answers them, so a listener that missed them would learn of the
// meeting only once the body had been turned along the face and slid on.
class KitWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* object = m_collisionObjects[i];
            if (object->getUserIndex() == kPhantomTag) continue;
            if (m_forceUpdateAllAabbs || object->isActive()) updateSingleAabb(object);
        }
    }
    void createPredictiveContacts(btScalar timeStep) override;
};

// The pair the narrow phase works on now, for the list-child hook (which the kit tells only
// the two shapes).
struct CurrentPair {
    const WorldImpl* world = nullptr;
    const btCollisionObject* objects[2] = {nullptr, nullptr};
};
thread_local CurrentPair tCurrentPair;

// The mark a vetted point carries when a listener rejected it.
char gRejectedPoint;

// Takes the rejected points out of the pair's manifolds before the solver sees them.
void DropRejectedPoints(btBroadphasePair& pair) {
    if (!pair.m_algorithm) return;
    btManifoldArray manifolds;
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int m = 0; m < manifolds.size(); ++m) {
        btPersistentManifold* manifold = manifolds[m];
        for (int i = manifold->getNumContacts() - 1; i >= 0; --i) {
            btManifoldPoint& point = manifold->getContactPoint(i);
            if (point.m_userPersistentData != &gRejectedPoint) continue;
            point.m_userPersistentData = nullptr;
            manifold->removeContactPoint(i);
        }
    }
}

// Whether anyone hears of the points the narrow phase finds between the two: a phantom takes
// no response, and its own queries test their pairs when asked, so a pair with a phantom
// matters only to a body that reports or weighs its points (a thrown item's listener).
bool PointsHeard(const btCollisionObject* object0, const btCollisionObject* object1) {
    if (!PhantomOf(object0) && !PhantomOf(object1)) return true;
    const RigidBody* bodies[2] = {BodyOf(object0), BodyOf(object1)};
    for (const RigidBody* body : bodies) {
        if (body && (body->GetReportContactPoints() || body->GetVetContactPoints())) return true;
    }
    return false;
}

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* object0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* object1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // A living soldier's limbs are phantoms posed every frame, against the ground and each
    // other: their points would be found every step for nobody.
    if (!PointsHeard(object0, object1)) return;
    const CurrentPair saved = tCurrentPair;
    tCurrentPair.objects[0] = object0;
    tCurrentPair.objects[1] = object1;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    const RigidBody* a = BodyOf(tCurrentPair.objects[0]);
    const RigidBody* b = BodyOf(tCurrentPair.objects[1]);
    if ((a && a->GetVetContactPoints()) || (b && b->GetVetContactPoints())) DropRejectedPoints(pair);
    tCurrentPair.objects[0] = saved.objects[0];
    tCurrentPair.objects[1] = saved.objects[1];
}

std::uint32_t ShapeKeyOf(int part, int index) {
    if (part >= 0 && index >= 0) return (static_cast<std::uint32_t>(part) << 20) | static_cast<std::uint32_t>(index);
    return index >= 0 ? static_cast<std::uint32_t>(index) : ContactPointEvent::kInvalidShapeKey;
}

// Each new point of a pair with a vetting body: every vetting side's listeners weigh it.
void VetContactPoint(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int part0, int index0,
                     const btCollisionObjectWrapper* wrap1, int part1, int index1) {
    RigidBody* bodies[2] = {BodyOf(wrap0->getCollisionObject()), BodyOf(wrap1->getCollisionObject())};
    if (!(bodies[0] && bodies[0]->GetVetContactPoints()) && !(bodies[1] && bodies[1]->GetVetContactPoints())) return;
    ContactPointEvent event;
    for (int side = 0; side < 2; ++side) {
        event.bodies[side] = bodies[side];
        event.owners[side] = bodies[side] ? bodies[side]->GetOwner() : nullptr;
    }
    event.shapeKeys[0] = ShapeKeyOf(part0, index0);
    event.shapeKeys[1] = ShapeKeyOf(part1, index1);
    for (RigidBody* body : bodies) {
        if (body && body->GetVetContactPoints()) body->NotifyContactPoint(event);
    }
    if (event.status == ContactPointEvent::kStatus_Reject) point.m_userPersistentData = &gRejectedPoint;
}

// A child of a list shape meets the other collidable of the pair: the filter weighs the
// child's word against the other's.
bool ChildShapePair(const btCollisionShape* shape0, const btCollisionShape* shape1) {
    const WorldImpl* world = tCurrentPair.world;
    if (!world) return true;
    for (int side = 0; side < 2; ++side) {
        const btCollisionObject* self = tCurrentPair.objects[side];
        const btCollisionObject* other = tCurrentPair.objects[1 - side];
        if (!self || !other) continue;
        const btCollisionShape* root = self->getCollisionShape();
        if (!root || root->getUserIndex() != kListShapeTag) continue;
        const auto* list = static_cast<const ListShape*>(root->getUserPointer());
        std::uint32_t otherWord = 0;
        if (!FilterWordOf(other, otherWord)) continue;
        for (std::int32_t i = 0; i < list->GetNumChildren(); ++i) {
            const btCollisionShape* kit = list->GetChild(i)->GetImpl()->shape;
            if (kit != shape0 && kit != shape1) continue;
            if (!world->filter->IsShapeEnabled(otherWord, list->GetChildFilterWord(i))) return false;
            break;
        }
    }
    return true;
}

// Each new point of a body that reports its points: its listeners hear the detail, with
// the triangle of a mesh it met.
bool ContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int part0, int index0,
                  const btCollisionObjectWrapper* wrap1, int part1, int index1) {
    VetContactPoint(point, wrap0, part0, index0, wrap1, part1, index1);
    const btCollisionObjectWrapper* wraps[2] = {wrap0, wrap1};
    for (int side = 0; side < 2; ++side) {
        RigidBody* self = BodyOf(wraps[side]->getCollisionObject());
        if (!self || !self->GetReportContactPoints()) continue;
        const btCollisionObjectWrapper* other = wraps[1 - side];
        ContactEvent event;
        event.bodyA = self;
        event.bodyB = BodyOf(other->getCollisionObject());
        event.distance = static_cast<float>(point.getDistance());
        // The kit's normal lies on the second object and points towards the first.
        const btVector3 normal = side == 0 ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
        const btVector3& at = side == 0 ? point.getPositionWorldOnA() : point.getPositionWorldOnB();
        for (int i = 0; i < 3; ++i) {
            event.normal[i] = static_cast<float>(normal[i]);
            event.position[i] = static_cast<float>(at[i]);
        }
        const btCollisionShape* shape = other->getCollisionShape();
        if (shape && shape->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) {
            const auto* triangle = static_cast<const btTriangleShape*>(shape);
            event.hasTriangle = true;
            for (int c = 0; c < 3; ++c) {
                const btVector3 corner = other->getWorldTransform() * triangle->m_vertices1[c];
                for (int i = 0; i < 3; ++i) event.triangle[c][i] = static_cast<float>(corner[i]);
            }
        }
        self->NotifyContactDetail(event);
    }
    return false;
}

// Each point the kit put ahead of a swept body goes through the hooks of a new narrow-phase
// point; those a listener rejected are taken out before the solver sees them.
void KitWorld::createPredictiveContacts(btScalar timeStep) {
    btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
    for (int m = 0; m < m_predictiveManifolds.size(); ++m) {
        btPersistentManifold* manifold = m_predictiveManifolds[m];
        const btCollisionObject* objects[2] = {manifold->getBody0(), manifold->getBody1()};
        const RigidBody* a = BodyOf(objects[0]);
        const RigidBody* b = BodyOf(objects[1]);
        const bool heard = (a && (a->GetReportContactPoints() || a->GetVetContactPoints())) ||
                           (b && (b->GetReportContactPoints() || b->GetVetContactPoints()));
        if (!heard) continue;
        const btCollisionObjectWrapper wrap0(nullptr, objects[0]->getCollisionShape(), objects[0],
                                             objects[0]->getWorldTransform(), -1, -1);
        const btCollisionObjectWrapper wrap1(nullptr, objects[1]->getCollisionShape(), objects[1],
                                             objects[1]->getWorldTransform(), -1, -1);
        for (int i = manifold->getNumContacts() - 1; i >= 0; --i) {
            btManifoldPoint& point = manifold->getContactPoint(i);
            ContactAdded(point, &wrap0, -1, -1, &wrap1, -1, -1);
            if (point.m_userPersistentData != &gRejectedPoint) continue;
            point.m_userPersistentData = nullptr;
            manifold->removeContactPoint(i);
        }
    }
}

// The kit's closest hit over every body, for the comparison cast.
class ClosestRay : public btCollisionWorld::ClosestRayResultCallback {
public:
    ClosestRay(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        mSubPart = result.m_localShapeInfo ? result.m_localShapeInfo->m_shapePart : -1;
        mTriangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    std::int32_t mSubPart = -1;
    std::int32_t mTriangle = -1;
};

// The game's collector over the broad phase: each entry along the ray is checked by its
// filter word, owner and box, then its shape is cast in the body's space into one shared
// output, so only a nearer hit replaces the one held.
class GameRay : public btBroadphaseRayCallback {
public:
    GameRay(const btVector3& from, const btVector3& to, std::uint32_t mask, const void* ignoreOwner,
            std::uint32_t filterInfo, const CollisionFilter* filter = nullptr, bool skipColumnGrid = false)
        : mFrom(from), mTo(to), mMask(mask), mIgnoreOwner(ignoreOwner), mFilterInfo(filterInfo), mFilter(filter),
          mSkipColumnGrid(skipColumnGrid) {
        btVector3 direction = to - from;
        const btScalar length = direction.length();
        if (length > 0.0f) direction /= length;
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = direction[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = length;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (mOutput.fraction <= 0.0f) return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Bodies, and the phantoms marked as ray targets (a soldier's limbs while he lives).
        RigidBody* body = BodyOf(object);
        Phantom* phantom = body ? nullptr : PhantomOf(object);
        if (phantom && !phantom->IsRayTarget()) phantom = nullptr;
        if (!body && !phantom) return true;
        if (mSkipColumnGrid && body && body->GetImpl()->inColumnGrid) return true;
        const Shape* shape = body ? body->GetShape() : phantom->GetShape();
        const std::uint32_t word = body ? body->GetFilterWord() : phantom->GetFilterWord();
        const void* owner = body ? body->GetOwner() : phantom->GetOwner();
        if (!shape || (word & mMask) != 0) return true;
        if (mIgnoreOwner && owner == mIgnoreOwner) return true;
        if (mFilter && !mFilter->IsRayEnabled(mFilterInfo, word)) return true;
        btScalar along = 1.0f;
        btVector3 boxNormal;
        if (!btRayAabb(mFrom, mTo, proxy->m_aabbMin, proxy->m_aabbMax, along, boxNormal) && !Inside(proxy)) {
            return true;
        }
        const btTransform& place = object->getWorldTransform();
        const btTransform inverse = place.inverse();
        ShapeRayInput input;
        const btVector3 from = inverse * mFrom, to = inverse * mTo;
        for (int i = 0; i < 3; ++i) {
            input.from[i] = static_cast<float>(from[i]);
            input.to[i] = static_cast<float>(to[i]);
        }
        input.filterInfo = mFilterInfo;
        input.filter = mFilter;
        if (!shape->CastRay(input, mOutput)) return true;
        mBody = body;
        mPhantom = phantom;
        const btVector3 normal = place.getBasis() * btVector3(mOutput.normal[0], mOutput.normal[1], mOutput.normal[2]);
        for (int i = 0; i < 3; ++i) mOutput.normal[i] = static_cast<float>(normal[i]);
        return true;
    }

    ShapeRayOutput mOutput;
    RigidBody* mBody = nullptr;
    Phantom* mPhantom = nullptr;

private:
    bool Inside(const btBroadphaseProxy* proxy) const {
        for (int i = 0; i < 3; ++i) {
            if (mFrom[i] < proxy->m_aabbMin[i] || mFrom[i] > proxy->m_aabbMax[i]) return false;
        }
        return true;
    }

    btVector3 mFrom, mTo;
    std::uint32_t mMask;
    const void* mIgnoreOwner;
    std::uint32_t mFilterInfo;
    const CollisionFilter* mFilter;
    bool mSkipColumnGrid;
};

// The game's closest-point collector of a swept sphere: bodies without a shape and those of
// the ignored owner never reach the narrow phase; each contact's shape key is masked and
// compared before the nearest is kept.
class GameSweep : public btCollisionWorld::ConvexResultCallback {
public:
    GameSweep(std::uint32_t mask, std::uint32_t value, const void* ignoreOwner, std::uint32_t exclusionMask)
        : mMask(mask), mValue(value), mIgnoreOwner(ignoreOwner), mExclusionMask(exclusionMask) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const RigidBody* body = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return body && body->GetShape() && !(mIgnoreOwner && body->GetOwner() == mIgnoreOwner) &&
               (body->GetFilterWord() & mExclusionMask) == 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const btCollisionWorld::LocalShapeInfo* info = result.m_localShapeInfo;
        const std::uint32_t key = info && info->m_shapePart >= 0 && info->m_triangleIndex >= 0
                                      ? (static_cast<std::uint32_t>(info->m_shapePart) << 20) |
                                            static_cast<std::uint32_t>(info->m_triangleIndex)
                                      : RayHit::kInvalidShapeKey;
        if ((key & mMask) != mValue) return m_closestHitFraction;
        if (result.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        mHit.body = BodyOf(result.m_hitCollisionObject);
        mHit.fraction = static_cast<float>(result.m_hitFraction);
        btVector3 normal = result.m_hitNormalLocal;
        if (!normalInWorldSpace) normal = result.m_hitCollisionObject->getWorldTransform().getBasis() * normal;
        for (int i = 0; i < 3; ++i) {
            mHit.point[i] = static_cast<float>(result.m_hitPointLocal[i]);
            mHit.normal[i] = static_cast<float>(normal[i]);
        }
        mHit.shapeKey = key;
        return result.m_hitFraction;
    }

    SweepHit mHit;

private:
    std::uint32_t mMask;
    std::uint32_t mValue;
    const void* mIgnoreOwner;
    std::uint32_t mExclusionMask;
};

// The kit's debug drawer, passing wire lines on and dropping what the game has no use for.
class LineAdapter : public btIDebugDraw {
public:
    explicit LineAdapter(DebugLines& lines) : mLines(lines) {}
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& colour) override {
        const float a[3] = {static_cast<float>(from.x()), static_cast<float>(from.y()), static_cast<float>(from.z())};
        const float b[3] = {static_cast<float>(to.x()), static_cast<float>(to.y()), static_cast<float>(to.z())};
        const auto channel = [](btScalar c) {
            return static_cast<std::uint32_t>(std::clamp(static_cast<float>(c), 0.0f, 1.0f) * 255.0f + 0.5f);
        };
        mLines.Line(a, b, (channel(colour.x()) << 16) | (channel(colour.y()) << 8) | channel(colour.z()));
    }
    void drawContactPoint(const btVector3& point, const btVector3& normal, btScalar, int,
                          const btVector3& colour) override {
        drawLine(point, point + normal * 0.1f, colour);
    }
    void reportErrorWarning(const char* text) override { ReportWarning(0, text, __FILE__, __LINE__); }
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int mode) override { mMode = mode; }
    int getDebugMode() const override { return mMode; }

private:
    DebugLines& mLines;
    int mMode = DBG_DrawWireframe | DBG_DrawContactPoints;
};

// The actions that act before the step integrates the forces; the capped bodies' speeds.
void BeforeIntegration(btDynamicsWorld* world, btScalar dt) {
    auto* impl = static_cast<WorldImpl*>(world->getWorldUserInfo());
    for (auto& action : impl->actions) action->ApplyBefore(static_cast<float>(dt));
    for (RigidBody* body : impl->cappedBodies) {
        btRigidBody& kit = *body->GetImpl()->body;
        const btScalar cap = body->GetMaxLinearVelocity();
        const btVector3 v = kit.getLinearVelocity();
        if (v.length2() > cap * cap) kit.setLinearVelocity(v * (cap / v.length()));
    }
}

// The first point of a new pair: both bodies' listeners hear of it.
void ContactStarted(btPersistentManifold* const& manifold) {
    RigidBody* a = BodyOf(manifold->getBody0());
    RigidBody* b = BodyOf(manifold->getBody1());
    if (!a || !b) return;
    a->NotifyContactAdded(a, b);
    b->NotifyContactAdded(a, b);
}

}  // namespace

void World::DrawDebugLines(DebugLines& lines) const {
    LineAdapter adapter(lines);
    mImpl->world->setDebugDrawer(&adapter);
    mImpl->world->debugDrawWorld();
    mImpl->world->setDebugDrawer(nullptr);
}

World::World(const WorldDesc& desc) : mImpl((RouteKitAllocations(), new WorldImpl())) {
    gContactBreakingThreshold = desc.collisionTolerance;
    gContactStartedCallback = ContactStarted;
    gContactAddedCallback = ContactAdded;
    gCompoundChildShapePairCallback = ChildShapePair;
    mImpl->configuration = std::make_unique<btDefaultCollisionConfiguration>();
    mImpl->dispatcher = std::make_unique<btCollisionDispatcher>(mImpl->configuration.get());
    mImpl->dispatcher->setNearCallback(NearCallback);
    // The sweep has a handle for each collidable and keeps no more: the adds are counted
    // against the same number.
    mImpl->maxCollidables = std::clamp(desc.maxCollidables, 1, kMaxCollidables);
    mImpl->broadPhase = std::make_unique<btAxisSweep3>(
        btVector3(desc.broadPhaseMin[0], desc.broadPhaseMin[1], desc.broadPhaseMin[2]),
        btVector3(desc.broadPhaseMax[0], desc.broadPhaseMax[1], desc.broadPhaseMax[2]),
        static_cast<unsigned short>(mImpl->maxCollidables));
    mImpl->solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    mImpl->world = std::make_unique<KitWorld>(mImpl->dispatcher.get(), mImpl->broadPhase.get(), mImpl->solver.get(),
                                              mImpl->configuration.get());
    mImpl->world->setGravity(btVector3(desc.gravity[0], desc.gravity[1], desc.gravity[2]));
    btContactSolverInfo& solver = mImpl->world->getSolverInfo();
    solver.m_numIterations = std::max(1, desc.solverIterations);
    solver.m_tau = desc.solverTau;
    solver.m_damping = desc.solverDamping;
    mImpl->world->setInternalTickCallback(BeforeIntegration, mImpl, true);
    mImpl->pairFilter = std::make_unique<PairFilter>(*mImpl);
    mImpl->world->getPairCache()->setOverlapFilterCallback(mImpl->pairFilter.get());
}

World::~World() {
    // Bodies and actions belong to their owners: the world only lets go of them.
    btDiscreteDynamicsWorld& world = *mImpl->world;
    for (int i = world.getNumConstraints() - 1; i >= 0; --i) {
        btTypedConstraint* kit = world.getConstraint(i);
        world.removeConstraint(kit);
        if (auto* constraint = static_cast<Constraint*>(kit->getUserConstraintPtr())) {
            constraint->SetWorld(nullptr);
            if (constraint->GetWrapper()) constraint->GetWrapper()->SetWorld(nullptr);
        }
    }
    for (auto& action : mImpl->actions) world.removeAction(action.get());
    mImpl->actions.clear();
    mImpl->columns.Clear();
    for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i) {
        btCollisionObject* object = world.getCollisionObjectArray()[i];
        world.removeCollisionObject(object);
        if (RigidBody* body = BodyOf(object)) {
            body->SetInWorld(false);
            body->GetImpl()->world = nullptr;
            body->NotifyRemoved();
        }
        if (Phantom* phantom = PhantomOf(object)) {
            phantom->SetWorld(nullptr);
            phantom->RemoveReference();
        }
    }
    mImpl->world.reset();
    delete mImpl;
}

void World::Step(float dt) {
    if (dt <= 0.0f) return;
    const WorldImpl* saved = tCurrentPair.world;
    tCurrentPair.world = mImpl;
    mImpl->world->stepSimulation(dt, 0, dt);
    tCurrentPair.world = saved;
}

bool World::AddConstraint(Constraint* constraint) {
    if (!constraint || !constraint->GetImpl()->constraint) {
        ReportAssert(kReport_NullArgument, "constraint", __FILE__, __LINE__);
        return false;
    }
    if (constraint->GetWorld()) return false;
    btTypedConstraint* kit = constraint->GetImpl()->constraint.get();
    // By itself it never parts.
    kit->setBreakingImpulseThreshold(SIMD_INFINITY);
    kit->setEnabled(true);
    // Joined bodies do not collide with one another.
    mImpl->world->addConstraint(kit, true);
    constraint->SetWorld(this);
    ++mImpl->numConstraints;
    return true;
}

bool World::RemoveConstraint(Constraint* constraint) {
    if (!constraint) {
        ReportAssert(kReport_NullArgument, "constraint", __FILE__, __LINE__);
        return false;
    }
    if (constraint->GetWorld() != this) return false;
    if (BreakableConstraint* wrapper = constraint->GetWrapper(); wrapper && wrapper->GetWorld() == this) {
        return RemoveConstraint(wrapper);
    }
    mImpl->world->removeConstraint(constraint->GetImpl()->constraint.get());
    constraint->SetWorld(nullptr);
    --mImpl->numConstraints;
    return true;
}

bool World::AddConstraint(BreakableConstraint* breakable) {
    Constraint* inner = breakable ? breakable->GetConstraint() : nullptr;
    if (!inner || !inner->GetImpl()->constraint) {
        ReportAssert(kReport_NullArgument, "breakable constraint", __FILE__, __LINE__);
        return false;
    }
    if (breakable->GetWorld() || inner->GetWorld()) return false;
    btTypedConstraint* kit = inner->GetImpl()->constraint.get();
    kit->setBreakingImpulseThreshold(breakable->GetThreshold());
    kit->setEnabled(true);
    mImpl->world->addConstraint(kit, true);
    inner->SetWorld(this);
    breakable->SetWorld(this);
    ++mImpl->numConstraints;
    return true;
}

bool World::RemoveConstraint(BreakableConstraint* breakable) {
    if (!breakable) {
        ReportAssert(kReport_NullArgument, "breakable constraint", __FILE__, __LINE__);
        return false;
    }
    if (breakable->GetWorld() != this) return false;
    Constraint* inner = breakable->GetConstraint();
    mImpl->world->removeConstraint(inner->GetImpl()->constraint.get());
    inner->SetWorld(nullptr);
    breakable->SetWorld(nullptr);
    --mImpl->numConstraints;
    return true;
}

std::int32_t World::AddBodies(RigidBody* const* bodies, std::int32_t count) {
    std::int32_t added = 0;
    for (std::int32_t i = 0; bodies && i < count; ++i) {
        if (AddBody(bodies[i])) ++added;
    }
    return added;
}

namespace {

// Keeps each body met once.
struct SphereContacts : btCollisionWorld::ContactResultCallback {
    explicit SphereContacts(std::vector<RigidBody*>& out) : mOut(out) {}
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* wrap0, int, int,
                             const btCollisionObjectWrapper* wrap1, int, int) override {
        for (const btCollisionObjectWrapper* wrap : {wrap0, wrap1}) {
            RigidBody* body = BodyOf(wrap->getCollisionObject());
            if (body && std::find(mOut.begin(), mOut.end(), body) == mOut.end()) mOut.push_back(body);
        }
        return 0.0f;
    }
    std::vector<RigidBody*>& mOut;
};

}  // namespace

void World::CollectBodiesInSphere(const float centre[3], float radius, std::vector<RigidBody*>& out) const {
    out.clear();
    if (!(radius > 0.0f)) return;
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(centre[0], centre[1], centre[2])));
    SphereContacts contacts(out);
    mImpl->world->contactTest(&probe, contacts);
}

std::int32_t World::GetNumConstraints() const { return mImpl->numConstraints; }

namespace {

// Room for one more collidable; a full world refuses it, told once until it has room again.
bool HasRoom(WorldImpl& impl) {
    if (impl.world->getNumCollisionObjects() < impl.maxCollidables) {
        impl.fullReported = false;
        return true;
    }
    if (!impl.fullReported) {
        impl.fullReported = true;
        ReportWarning(kReport_WorldFull, "The physics world holds its most bodies and phantoms; further adds are refused",
                      __FILE__, __LINE__);
    }
    return false;
}

}  // namespace

bool World::AddBody(RigidBody* body) {
    if (!body) {
        ReportAssert(kReport_NullArgument, "rigidBody", __FILE__, __LINE__);
        return false;
    }
    if (body->IsInWorld() || !HasRoom(*mImpl)) return false;
    // Every body takes part in every pair; the filter callback decides (a posed phantom's
    // mask passes over the fixed ones).
    mImpl->world->addRigidBody(body->GetImpl()->body.get(),
                               body->GetMotionType() == kMotion_Fixed ? kFixedBodyGroup : kBodyGroup,
                               btBroadphaseProxy::AllFilter);
    body->SetInWorld(true);
    body->GetImpl()->world = mImpl->world.get();
    if (body->GetMaxLinearVelocity() > 0.0f) mImpl->cappedBodies.push_back(body);
    ++mImpl->numBodies;
    return true;
}

bool World::RemoveBody(RigidBody* body) {
    if (!body) {
        ReportAssert(kReport_NullArgument, "rigidBody", __FILE__, __LINE__);
        return false;
    }
    if (!body->IsInWorld()) return false;
    if (body->GetImpl()->inColumnGrid) mImpl->columns.Clear();
    mImpl->world->removeRigidBody(body->GetImpl()->body.get());
    body->SetInWorld(false);
    body->GetImpl()->world = nullptr;
    auto& capped = mImpl->cappedBodies;
    capped.erase(std::remove(capped.begin(), capped.end(), body), capped.end());
    --mImpl->numBodies;
    body->NotifyRemoved();
    return true;
}

bool World::AddAction(Action* action) {
    if (!action) {
        ReportAssert(kReport_NullArgument, "action", __FILE__, __LINE__);
        return false;
    }
    for (const auto& held : mImpl->actions) {
        if (held->GetAction() == action) return false;
    }
    mImpl->actions.push_back(std::make_unique<ActionAdapter>(action, this));
    mImpl->world->addAction(mImpl->actions.back().get());
    return true;
}

bool World::RemoveAction(Action* action) {
    if (!action) {
        ReportAssert(kReport_NullArgument, "action", __FILE__, __LINE__);
        return false;
    }
    for (auto it = mImpl->actions.begin(); it != mImpl->actions.end(); ++it) {
        if ((*it)->GetAction() != action) continue;
        mImpl->world->removeAction(it->get());
        mImpl->actions.erase(it);
        return true;
    }
    return false;
}

std::int32_t World::GetNumBodies() const { return mImpl->numBodies; }

bool World::AddPhantom(Phantom* phantom) {
    if (!phantom) {
        ReportAssert(kReport_NullArgument, "phantom", __FILE__, __LINE__);
        return false;
    }
    if (phantom->GetWorld() || !HasRoom(*mImpl)) return false;
    if (!mImpl->ghostPairs) {
        mImpl->ghostPairs = std::make_unique<btGhostPairCallback>();
        mImpl->broadPhase->getOverlappingPairCache()->setInternalGhostPairCallback(mImpl->ghostPairs.get());
    }
    mImpl->world->addCollisionObject(phantom->GetImpl()->ghost.get(), kPhantomGroup,
                                     phantom->IsPosed() ? kPosedPhantomMask : btBroadphaseProxy::AllFilter);
    phantom->SetWorld(this);
    phantom->AddReference();
    ++mImpl->numPhantoms;
    return true;
}

bool World::RemovePhantom(Phantom* phantom) {
    if (!phantom) {
        ReportAssert(kReport_NullArgument, "phantom", __FILE__, __LINE__);
        return false;
    }
    if (phantom->GetWorld() != this) return false;
    mImpl->world->removeCollisionObject(phantom->GetImpl()->ghost.get());
    phantom->SetWorld(nullptr);
    --mImpl->numPhantoms;
    phantom->RemoveReference();
    return true;
}

std::int32_t World::GetNumPhantoms() const { return mImpl->numPhantoms; }

std::int32_t World::GetMaxCollidables() const { return mImpl->maxCollidables; }

std::int32_t World::GetFreeCollidables() const {
    return std::max(0, mImpl->maxCollidables - mImpl->world->getNumCollisionObjects());
}

void World::SetCollisionFilter(const CollisionFilter* filter) {
    mImpl->filter = filter ? filter : &mImpl->defaultFilter;
}

const CollisionFilter& World::GetCollisionFilter() const { return *mImpl->filter; }

namespace {

void StoreHit(RigidBody* body, Phantom* phantom, const ShapeRayOutput& output, const btVector3& start,
              const btVector3& end, RayHit& hit) {
    hit.body = body;
    hit.phantom = phantom;
    hit.fraction = output.fraction;
    const btVector3 point = start.lerp(end, output.fraction);
    for (int i = 0; i < 3; ++i) {
        hit.point[i] = static_cast<float>(point[i]);
        hit.normal[i] = output.normal[i];
    }
    hit.subPart = output.subPart;
    hit.triangle = output.triangle;
    hit.shapeKey = output.shapeKey;
}

bool RunGameRay(const WorldImpl& impl, GameRay& ray, const btVector3& start, const btVector3& end, RayHit& hit) {
    impl.broadPhase->rayTest(start, end, ray);
    if (!ray.mBody && !ray.mPhantom) return false;
    StoreHit(ray.mBody, ray.mPhantom, ray.mOutput, start, end, hit);
    return true;
}


}  // namespace

bool World::CastRay(const float from[3], const float to[3], std::uint32_t exclusionMask, RayHit& hit,
                    const void* ignoreOwner, std::uint32_t filterInfo) const {
    const btVector3 start(from[0], from[1], from[2]);
    const btVector3 end(to[0], to[1], to[2]);
    GameRay ray(start, end, exclusionMask, ignoreOwner, filterInfo);
    return RunGameRay(*mImpl, ray, start, end, hit);
}

bool World::CastRayFiltered(const float from[3], const float to[3], std::uint32_t rayWord, RayHit& hit,
                            const void* ignoreOwner) const {
    const btVector3 start(from[0], from[1], from[2]);
    const btVector3 end(to[0], to[1], to[2]);
    GameRay ray(start, end, 0, ignoreOwner, rayWord, mImpl->filter);
    return RunGameRay(*mImpl, ray, start, end, hit);
}

void World::BuildColumnGrid(float cellSize) {
    std::vector<RigidBody*> bodies;
    const btCollisionObjectArray& objects = mImpl->world->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        if (RigidBody* body = BodyOf(objects[i])) bodies.push_back(body);
    }
    mImpl->columns.Build(bodies, cellSize);
}

void World::DropColumnGrid() { mImpl->columns.Clear(); }

bool World::CastRayDown(const float from[3], const float to[3], std::uint32_t exclusionMask, RayHit& hit,
                        const void* ignoreOwner, std::uint32_t filterInfo) const {
    ColumnGrid& grid = mImpl->columns;
    if (grid.IsEmpty() || from[0] != to[0] || from[1] != to[1] || !(to[2] < from[2])) {
        return CastRay(from, to, exclusionMask, hit, ignoreOwner, filterInfo);
    }
    ShapeRayOutput ground;
    RigidBody* groundBody = nullptr;
    const ColumnGrid::Answer answer = grid.CastDown(from, to, exclusionMask, ignoreOwner, ground, groundBody);
    if (answer == ColumnGrid::kAnswer_Unsure) return CastRay(from, to, exclusionMask, hit, ignoreOwner, filterInfo);
    const btVector3 start(from[0], from[1], from[2]);
    const btVector3 end(to[0], to[1], to[2]);
    // Every other body as the world's ray meets it; the nearer of the two answers wins, and
    // a draw goes to the world's ray, which alone knows the order it met them in.
    GameRay ray(start, end, exclusionMask, ignoreOwner, filterInfo, nullptr, true);
    btVector3 reachEnd = end;
    if (answer == ColumnGrid::kAnswer_Hit) {
        // No body met beyond the ground can win: the broad phase walks only a little past it
        // (its boxes are tested on the ray up to there), while each body left is cast along
        // the whole ray as before, to the same fractions.
        const btScalar length = (end - start).length();
        const btScalar reach = std::min(btScalar(1.0f), ground.fraction + btScalar(0.001f) + btScalar(0.05f) / length);
        ray.m_lambda_max = reach * length;
        reachEnd = start.lerp(end, reach);
    }
    mImpl->broadPhase->rayTest(start, reachEnd, ray);
    const bool other = ray.mBody || ray.mPhantom;
    if (answer == ColumnGrid::kAnswer_Hit && other && ray.mOutput.fraction == ground.fraction) {
        return CastRay(from, to, exclusionMask, hit, ignoreOwner, filterInfo);
    }
    if (answer == ColumnGrid::kAnswer_Hit && (!other || ground.fraction < ray.mOutput.fraction)) {
        StoreHit(groundBody, nullptr, ground, start, end, hit);
        return true;
    }
    if (!other) return false;
    StoreHit(ray.mBody, ray.mPhantom, ray.mOutput, start, end, hit);
    return true;
}

bool World::SweepSphere(const float from[3], const float to[3], float radius, std::uint32_t keyMask,
                        std::uint32_t keyValue, const void* ignoreOwner, SweepHit& hit,
                        std::uint32_t exclusionMask) const {
    if (!(radius > 0.0f)) return false;
    btSphereShape sphere(radius);
    btTransform start, end;
    start.setIdentity();
    end.setIdentity();
    start.setOrigin(btVector3(from[0], from[1], from[2]));
    end.setOrigin(btVector3(to[0], to[1], to[2]));
    GameSweep sweep(keyMask, keyValue, ignoreOwner, exclusionMask);
    mImpl->world->convexSweepTest(&sphere, start, end, sweep);
    if (!sweep.mHit.body) return false;
    hit = sweep.mHit;
    return true;
}

bool World::CastRayKit(const float from[3], const float to[3], RayHit& hit) const {
    const btVector3 start(from[0], from[1], from[2]);
    const btVector3 end(to[0], to[1], to[2]);
    ClosestRay ray(start, end);
    mImpl->world->rayTest(start, end, ray);
    if (!ray.hasHit()) return false;
    hit.body = BodyOf(ray.m_collisionObject);
    hit.fraction = static_cast<float>(ray.m_closestHitFraction);
    for (int i = 0; i < 3; ++i) {
        hit.point[i] = static_cast<float>(ray.m_hitPointWorld[i]);
        hit.normal[i] = static_cast<float>(ray.m_hitNormalWorld[i]);
    }
    hit.subPart = ray.mSubPart;
    hit.triangle = ray.mTriangle;
    hit.shapeKey = ray.mSubPart >= 0 && ray.mTriangle >= 0
                       ? (static_cast<std::uint32_t>(ray.mSubPart) << 20) | static_cast<std::uint32_t>(ray.mTriangle)
                       : RayHit::kInvalidShapeKey;
    return true;
}

struct KitBodyWorld::Impl {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btAxisSweep3 broadPhase{btVector3(-1000.0f, -1000.0f, -1000.0f), btVector3(1000.0f, 1000.0f, 1000.0f)};
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadPhase, &solver, &configuration};
    btSphereShape sphere{0.2f};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

KitBodyWorld::KitBodyWorld(std::int32_t count) : mImpl((RouteKitAllocations(), new Impl())) {
    for (std::int32_t i = 0; i < count; ++i) {
        auto body = std::make_unique<btRigidBody>(0.0f, nullptr, &mImpl->sphere);
        const btScalar at = -900.0f + 1.5f * static_cast<btScalar>(i);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at, at, at)));
        mImpl->bodies.push_back(std::move(body));
    }
}

KitBodyWorld::~KitBodyWorld() {
    RemoveAll();
    delete mImpl;
}

void KitBodyWorld::AddAll() {
    for (auto& body : mImpl->bodies) mImpl->world.addRigidBody(body.get());
}

void KitBodyWorld::RemoveAll() {
    for (auto it = mImpl->bodies.rbegin(); it != mImpl->bodies.rend(); ++it) mImpl->world.removeRigidBody(it->get());
}

std::int32_t KitBodyWorld::GetNumObjects() const { return mImpl->world.getNumCollisionObjects(); }

}  // namespace plat::phys
