/*
 * Wraps one Bullet rigid body: builds it from a description, switches how it moves, passes on
 * forces and velocities, and tells contact listeners about events. The constructor and
 * Reinitialize both set shape, mass and pose, then finish in Build, which also saves the mass and
 * inertia that SetMotionType restores later. The pose exists twice, in the body and in its motion
 * state: setting a position or rotation writes both at once, while a keyframe writes only the
 * motion state and lets the next step carry the body there.
 */
#include "platform/physics/PhysBody.h"

#include "platform/physics/PhysInternal.h"

namespace plat::phys {

namespace {
// Bullet needs a shape even for a body that has none. This single static one is shared by all such
// bodies, so no body may free it.
btCollisionShape* EmptyShape() {
    static btEmptyShape empty;
    return &empty;
}

// Puts a body at a place at once.
void Place(BodyImpl& impl, bool keyframed, const btTransform& transform) {
    // A body the world's column grid holds does not move under it: the grid goes.
    if (impl.inColumnGrid && impl.world) static_cast<WorldImpl*>(impl.world->getWorldUserInfo())->columns.Clear();
    impl.body->setWorldTransform(transform);
    // Both copies of the pose must agree. If only the body were set, a keyframed one would be
    // pulled back to the motion state's old place at the next step.
    impl.motionState->setWorldTransform(transform);
    // The kit takes a keyframed body's velocity from its last place to its motion state's:
    // both are the new place, so the body arrives without moving through the way.
    if (keyframed) {
        // With the old place left here, a jump of 10 units would count as motion over one step: at
        // 1/60 second that is 600 units per second, passed on to whatever the body touches.
        impl.body->setInterpolationWorldTransform(transform);
        impl.body->setLinearVelocity(btVector3(0, 0, 0));
        impl.body->setAngularVelocity(btVector3(0, 0, 0));
    }
    // The forced form also wakes static and kinematic bodies. It does not replace
    // DISABLE_DEACTIVATION, so keyframed bodies keep that state.
    impl.body->activate(true);
}
}  // namespace

namespace {

// Decides who gets a mass: for other motion types the callers pass 0, which Bullet takes as
// immovable.
bool Moves(MotionType motion) {
    return motion == kMotion_Dynamic || motion == kMotion_SphereInertia || motion == kMotion_BoxInertia;
}

// The diagonal the kit takes: the record's tensor about the body's origin in the body's
// frame, or the kit's own estimate.
btVector3 InertiaFor(const BodyDesc& desc, btCollisionShape* shape, btScalar mass) {
    btVector3 inertia(0, 0, 0);
    // Written as a negated comparison so that a NaN mass also ends here, with zero inertia.
    if (!(mass > 0.0f)) return inertia;
    if (desc.useMassProperties) {
        const MassProperties& m = desc.massProperties;
        // The record's tensor belongs to the record's own mass. For a body of 20 and a record of
        // 10 it is doubled; a record without a mass is used as it is.
        const float scale = m.mass > 0.0f ? mass / m.mass : 1.0f;
        const float* c = m.centreOfMass;
        const float c2 = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
        // Index 4 * i picks the diagonal of the 3x3 tensor: 0, 4, 8. The second term is the
        // parallel axis theorem, which moves the inertia from the centre of mass to the body's
        // origin, the point Bullet rotates about. With mass 2 and centre (0, 3, 0), x and z gain
        // 18 and y gains nothing.
        for (int i = 0; i < 3; ++i) inertia[i] = scale * m.inertia[4 * i] + mass * (c2 - c[i] * c[i]);
        return inertia;
    }
    // Mesh shapes have no volume inertia of their own in the kit.
    if (shape->isConvex()) shape->calculateLocalInertia(mass, inertia);
    // Any non-convex shape, including the empty one, gets the mass itself on each axis: mass 5
    // gives (5, 5, 5). Zero would keep the body from ever turning.
    if (!shape->isConvex()) inertia.setValue(mass, mass, mass);
    if (desc.motion == kMotion_SphereInertia) {
        // The same inertia about every axis: a solid sphere around the shape.
        btVector3 centre;
        btScalar radius = 0.0f;
        shape->getBoundingSphere(centre, radius);
        // A solid sphere's 2/5 * m * r^2: mass 10 and radius 0.5 give 1.0. It replaces either
        // estimate above, but a description with mass properties has already returned.
        const btScalar i = 0.4f * mass * radius * radius;
        inertia.setValue(i, i, i);
    }
    return inertia;
}

}  // namespace

// The comma in mImpl's initializer makes RouteKitAllocations run before BodyImpl is allocated, and
// so before the motion state and body below are created.
RigidBody::RigidBody(const BodyDesc& desc)
    : mImpl((RouteKitAllocations(), new BodyImpl())),
      mShape(desc.shape),
      mMotion(desc.motion),
      mFilterWord(desc.filterWord) {
    // This reference keeps the shape alive while Bullet holds a plain pointer to it; Reinitialize
    // or the destructor gives it back.
    if (mShape) mShape->AddReference();
    btCollisionShape* shape = mShape && mShape->GetImpl()->shape ? mShape->GetImpl()->shape : EmptyShape();
    const btScalar mass = Moves(mMotion) ? desc.mass : 0.0f;
    const btVector3 inertia = InertiaFor(desc, shape, mass);
    const btTransform start(btQuaternion(desc.rotation[0], desc.rotation[1], desc.rotation[2], desc.rotation[3]),
                            btVector3(desc.position[0], desc.position[1], desc.position[2]));
    // Bullet keeps only a raw pointer to the motion state and reads the starting pose from it, so
    // it must exist before the body and outlive it.
    mImpl->motionState = std::make_unique<btDefaultMotionState>(start);
    btRigidBody::btRigidBodyConstructionInfo info(mass, mImpl->motionState.get(), shape, inertia);
    info.m_friction = desc.friction;
    info.m_restitution = desc.restitution;
    info.m_rollingFriction = desc.rollingFriction;
    info.m_linearDamping = desc.linearDamping;
    info.m_angularDamping = desc.angularDamping;
    mImpl->body = std::make_unique<btRigidBody>(info);
    // Leads from a Bullet object back to this wrapper, for code that is handed only the Bullet
    // side.
    mImpl->body->setUserPointer(this);
    Build(desc);
}

// Must run after the mass is set, since it reads mass and inertia back from the body.
void RigidBody::Build(const BodyDesc& desc) {
    btRigidBody& body = *mImpl->body;
    // Bullet stores the inverse: 0.25 gives 4. Immovable bodies have inverse 0, which must not be
    // divided by. The saved pair survives a switch to keyframed, which zeroes the body's own
    // values.
    mImpl->mass = body.getInvMass() > 0.0f ? 1.0f / body.getInvMass() : 0.0f;
    mImpl->inertia = body.getLocalInertia();
    for (int i = 0; i < 3; ++i) mCentreOfMass[i] = desc.useMassProperties ? desc.massProperties.centreOfMass[i] : 0.0f;
    if (desc.sweptRadius > 0.0f) {
        // The sweep starts once a step moves the body farther than this radius, the point at which
        // it could pass through something thin between two poses.
        body.setCcdMotionThreshold(desc.sweptRadius);
        body.setCcdSweptSphereRadius(desc.sweptRadius);
    }
    // 0 means no limit, and a negative value is stored as 0.
    mMaxSpeed = desc.maxLinearVelocity > 0.0f ? desc.maxLinearVelocity : 0.0f;
    // Both values must be positive; otherwise the body keeps the thresholds it already has.
    if (desc.sleepLinear > 0.0f && desc.sleepAngular > 0.0f) body.setSleepingThresholds(desc.sleepLinear, desc.sleepAngular);
    if (mMotion == kMotion_Keyframed) {
        // Mass 0 has made Bullet mark the body static. A keyframed body must be kinematic instead,
        // or its motion state would not be followed.
        body.setCollisionFlags((body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                               ~btCollisionObject::CF_STATIC_OBJECT);
        // Bullet does not read the motion state of a sleeping kinematic body, so a keyframed one
        // must never fall asleep.
        body.setActivationState(DISABLE_DEACTIVATION);
    }
}

bool RigidBody::Reinitialize(const BodyDesc& desc) {
    // The shape and mass may not change under a world that has already filed the body by them.
    if (mInWorld) return false;
    // The new shape is referenced before the old one is released: if both are the same and this
    // body holds the last reference, the other order would destroy it.
    if (desc.shape) desc.shape->AddReference();
    if (mShape) mShape->RemoveReference();
    mShape = desc.shape;
    mMotion = desc.motion;
    mFilterWord = desc.filterWord;
    btRigidBody& body = *mImpl->body;
    btCollisionShape* shape = mShape && mShape->GetImpl()->shape ? mShape->GetImpl()->shape : EmptyShape();
    body.setCollisionShape(shape);
    body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    // Forced because the normal setter does not leave DISABLE_DEACTIVATION, which an earlier
    // keyframed use would have set.
    body.forceActivationState(ACTIVE_TAG);
    const btScalar mass = Moves(mMotion) ? desc.mass : 0.0f;
    body.setMassProps(mass, InertiaFor(desc, shape, mass));
    body.updateInertiaTensor();
    body.setFriction(desc.friction);
    body.setRestitution(desc.restitution);
    body.setRollingFriction(desc.rollingFriction);
    body.setDamping(desc.linearDamping, desc.angularDamping);
    const btTransform start(btQuaternion(desc.rotation[0], desc.rotation[1], desc.rotation[2], desc.rotation[3]),
                            btVector3(desc.position[0], desc.position[1], desc.position[2]));
    body.setWorldTransform(start);
    // The interpolation pose and velocities are reset as well, so the first step does not derive
    // motion from the body's previous use.
    body.setInterpolationWorldTransform(start);
    mImpl->motionState->setWorldTransform(start);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    // Forces gathered earlier but not yet stepped would otherwise push the body in its new role.
    body.clearForces();
    Build(desc);
    return true;
}

// Takes the local centre to world space. A body at (10, 0, 0), turned 90 degrees about z, with
// centre (1, 0, 0) answers (10, 1, 0). Bullet's own centre of mass is the body's origin, so its
// getter would not do.
void RigidBody::GetCentreOfMass(float out[3]) const {
    const btVector3 c =
        mImpl->body->getWorldTransform() * btVector3(mCentreOfMass[0], mCentreOfMass[1], mCentreOfMass[2]);
    for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(c[i]);
}

RigidBody::~RigidBody() {
    // The listeners still registered hear that the body goes (as when it leaves its world).
    NotifyRemoved();
    // The body goes first because it points to the motion state and the shape; the shape's
    // reference is released last.
    mImpl->body.reset();
    delete mImpl;
    if (mShape) mShape->RemoveReference();
}

float RigidBody::GetFriction() const { return mImpl->body->getFriction(); }

float RigidBody::GetRestitution() const { return mImpl->body->getRestitution(); }

float RigidBody::GetLinearDamping() const { return mImpl->body->getLinearDamping(); }

float RigidBody::GetAngularDamping() const { return mImpl->body->getAngularDamping(); }

// The diagonal in the body's frame. An axis whose inverse inertia is 0, as on fixed and keyframed
// bodies, answers 0.
void RigidBody::GetLocalInertia(float out[3]) const {
    const btVector3 inertia = mImpl->body->getLocalInertia();
    out[0] = inertia.x();
    out[1] = inertia.y();
    out[2] = inertia.z();
}

void RigidBody::GetPosition(float out[3]) const {
    const btVector3& p = mImpl->body->getWorldTransform().getOrigin();
    out[0] = p.x();
    out[1] = p.y();
    out[2] = p.z();
}

// An immediate jump that keeps the rotation, unlike SetKeyframe, which travels there during the
// next step.
void RigidBody::SetPosition(const float position[3]) {
    btTransform transform = mImpl->body->getWorldTransform();
    transform.setOrigin(btVector3(position[0], position[1], position[2]));
    Place(*mImpl, mMotion == kMotion_Keyframed, transform);
}

bool RigidBody::SetKeyframe(const float position[3], const float rotation[4]) {
    if (mMotion != kMotion_Keyframed) return false;
    // Only the motion state moves: the next step reads it and gives the body the velocity
    // from where it is to there.
    const btTransform target(btQuaternion(rotation[0], rotation[1], rotation[2], rotation[3]),
                             btVector3(position[0], position[1], position[2]));
    // GetPosition still answers the old place until the world steps.
    mImpl->motionState->setWorldTransform(target);
    mImpl->body->activate(true);
    return true;
}

void RigidBody::GetLinearVelocity(float out[3]) const {
    const btVector3& v = mImpl->body->getLinearVelocity();
    out[0] = v.x();
    out[1] = v.y();
    out[2] = v.z();
}

void RigidBody::SetLinearVelocity(const float velocity[3]) {
    btVector3 v(velocity[0], velocity[1], velocity[2]);
    // Scales the whole vector so that its direction stays: with a limit of 10, (30, 40, 0) has
    // length 50 and becomes (6, 8, 0). Comparing squares avoids a root for speeds within the
    // limit.
    if (mMaxSpeed > 0.0f && v.length2() > mMaxSpeed * mMaxSpeed) v *= mMaxSpeed / v.length();
    mImpl->body->setLinearVelocity(v);
    mImpl->body->activate(true);
}

float RigidBody::GetSweptRadius() const { return static_cast<float>(mImpl->body->getCcdSweptSphereRadius()); }

// Switches between keyframed and moving, even inside a world. A fixed body stays fixed and no
// other body can become fixed; such calls are ignored.
void RigidBody::SetMotionType(MotionType motion) {
    if (motion == mMotion || mMotion == kMotion_Fixed || motion == kMotion_Fixed) return;
    btRigidBody& body = *mImpl->body;
    if (motion == kMotion_Keyframed) {
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
        // Keyframed, not static: the world steps it (and moves it on later).
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
        body.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
        body.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
        body.forceActivationState(DISABLE_DEACTIVATION);
        // The kit moves a keyframed body to its motion state's place each step.
        mImpl->motionState->setWorldTransform(body.getWorldTransform());
    } else {
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Restores what Build saved. A mass above 0 also makes Bullet drop the static mark.
        body.setMassProps(mImpl->mass, mImpl->inertia);
        body.updateInertiaTensor();
        // Bullet keeps gravity as a force, acceleration times mass, so this must follow the
        // restored mass. A body that joined the world as keyframed was given no gravity then.
        if (mImpl->world) body.setGravity(mImpl->world->getGravity());
        // activate alone would not leave DISABLE_DEACTIVATION, and the body could never sleep
        // again.
        body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
    mMotion = motion;
}

void RigidBody::ApplyForce(const float force[3]) {
    // Bullet gathers the force until the next step and applies it at the body's origin, so it
    // causes no turning. The wake-up matters because a sleeping body is not moved.
    mImpl->body->applyCentralForce(btVector3(force[0], force[1], force[2]));
    mImpl->body->activate(true);
}

void RigidBody::ApplyLinearImpulse(const float impulse[3]) {
    // Changes the velocity at once by impulse / mass: 10 on a mass of 5 adds 2.
    mImpl->body->applyCentralImpulse(btVector3(impulse[0], impulse[1], impulse[2]));
    mImpl->body->activate(true);
}

void RigidBody::ApplyImpulseAtPoint(const float impulse[3], const float point[3]) {
    btRigidBody& body = *mImpl->body;
    // The point is given in world space, while Bullet wants an offset from the body's origin: for
    // a body at (10, 0, 0), the point (10, 2, 0) becomes (0, 2, 0).
    const btVector3 at = btVector3(point[0], point[1], point[2]) - body.getCenterOfMassPosition();
    body.applyImpulse(btVector3(impulse[0], impulse[1], impulse[2]), at);
    body.activate(true);
}

void RigidBody::ApplyHardKeyframe(const float position[3], const float rotation[4], float invDt) {
    btRigidBody& body = *mImpl->body;
    const btTransform target(btQuaternion(rotation[0], rotation[1], rotation[2], rotation[3]),
                             btVector3(position[0], position[1], position[2]));
    // For keyframed bodies the step derives the velocity itself, so invDt is not used.
    if (mMotion == kMotion_Keyframed) {
        mImpl->motionState->setWorldTransform(target);
        return;
    }
    // Refuses zero, negative and NaN rates before the division below.
    if (!(invDt > 0.0f)) return;
    btVector3 linear, angular;
    // Finds the velocities that cover the way in one step: from x = 1 to x = 1.5 at an invDt of 60
    // is 30 units per second. The body is not moved here, so contacts can still stop it short.
    btTransformUtil::calculateVelocity(body.getWorldTransform(), target, 1.0f / invDt, linear, angular);
    body.setLinearVelocity(linear);
    body.setAngularVelocity(angular);
    body.activate(true);
}

// The factors are the share that remains: 0.9 keeps 90 percent, 0 stops the body. It does not wake
// a sleeping body.
void RigidBody::DampVelocities(float linearKeep, float angularKeep) {
    btRigidBody& body = *mImpl->body;
    body.setLinearVelocity(body.getLinearVelocity() * linearKeep);
    body.setAngularVelocity(body.getAngularVelocity() * angularKeep);
}

// A body outside a world counts as inactive whatever state Bullet has for it.
bool RigidBody::IsActive() const { return mInWorld && mImpl->body->isActive(); }

void RigidBody::SetReportContactPoints(bool on) {
    mReportPoints = on;
    UpdateCallbackFlag();
}

void RigidBody::SetVetContactPoints(bool on) {
    mVetPoints = on;
    UpdateCallbackFlag();
}

// The kit calls the contact-added hook for the bodies that carry the flag.
void RigidBody::UpdateCallbackFlag() {
    btRigidBody& body = *mImpl->body;
    // One Bullet flag serves both wishes, so it is worked out from the two together: turning
    // reports off while vetting is on must leave it set.
    if (mReportPoints || mVetPoints) {
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    } else {
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    }
}

void RigidBody::NotifyContactPoint(ContactPointEvent& event) {
    // The copy lets listeners add or remove themselves during the round. One removed midway is
    // still called in this round, so it must stay alive until the round ends. The event is shared
    // and can be changed, so later listeners see what earlier ones wrote.
    const std::vector<ContactListener*> listeners = mListeners;
    for (ContactListener* listener : listeners) listener->ContactPointCallback(event);
}

void RigidBody::NotifyContactDetail(const ContactEvent& event) {
    const std::vector<ContactListener*> listeners = mListeners;
    for (ContactListener* listener : listeners) listener->ContactPointDetail(event);
}

// The current mass: 0 while the body is keyframed, even though its saved mass is kept for the way
// back.
float RigidBody::GetMass() const {
    const btScalar inverse = mImpl->body->getInvMass();
    return inverse > 0.0f ? static_cast<float>(1.0f / inverse) : 0.0f;
}

void RigidBody::GetRotation(float out[4]) const {
    const btQuaternion q = mImpl->body->getWorldTransform().getRotation();
    out[0] = q.x();
    out[1] = q.y();
    out[2] = q.z();
    out[3] = q.w();
}

// Replaces the rotation only and jumps there at once; the position stays.
void RigidBody::SetRotation(const float rotation[4]) {
    btTransform transform = mImpl->body->getWorldTransform();
    transform.setRotation(btQuaternion(rotation[0], rotation[1], rotation[2], rotation[3]));
    Place(*mImpl, mMotion == kMotion_Keyframed, transform);
}

void RigidBody::GetAngularVelocity(float out[3]) const {
    const btVector3& v = mImpl->body->getAngularVelocity();
    out[0] = v.x();
    out[1] = v.y();
    out[2] = v.z();
}

// The speed limit applies to linear velocity only, so nothing is scaled here.
void RigidBody::SetAngularVelocity(const float velocity[3]) {
    mImpl->body->setAngularVelocity(btVector3(velocity[0], velocity[1], velocity[2]));
    mImpl->body->activate(true);
}

void RigidBody::Activate() { mImpl->body->activate(true); }

void RigidBody::Deactivate() {
    // Keyframed bodies must stay awake to follow their motion state, and fixed ones have nothing
    // to stop.
    if (mMotion == kMotion_Keyframed || mMotion == kMotion_Fixed) return;
    btRigidBody& body = *mImpl->body;
    // Cleared before sleeping, so the body does not resume its old motion when something wakes it.
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.forceActivationState(ISLAND_SLEEPING);
}

// Null and repeated listeners are ignored, so each hears an event once and a single removal is
// enough. The list holds plain pointers and owns nothing.
void RigidBody::AddContactListener(ContactListener* listener) {
    if (!listener) return;
    for (ContactListener* held : mListeners) {
        if (held == listener) return;
    }
    mListeners.push_back(listener);
}

void RigidBody::RemoveContactListener(ContactListener* listener) {
    for (auto it = mListeners.begin(); it != mListeners.end(); ++it) {
        if (*it == listener) {
            // Erasing invalidates the iterator, so the loop must end here; an unknown listener
            // changes nothing.
            mListeners.erase(it);
            return;
        }
    }
}

void RigidBody::NotifyContactAdded(RigidBody* bodyA, RigidBody* bodyB) {
    // A copy: a listener may take itself off.
    const std::vector<ContactListener*> listeners = mListeners;
    // Both bodies are passed in the order received, so a listener must compare them to find out
    // which is its own.
    for (ContactListener* listener : listeners) listener->ContactPointAdded(bodyA, bodyB);
}

// The list is not cleared, so a listener that stays registered hears this again if it is called
// again, for instance by the destructor.
void RigidBody::NotifyRemoved() {
    const std::vector<ContactListener*> listeners = mListeners;
    for (ContactListener* listener : listeners) listener->EntityRemoved(this);
}

}  // namespace plat::phys
