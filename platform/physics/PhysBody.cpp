#include "platform/physics/PhysBody.h"

#include "platform/physics/PhysInternal.h"

namespace plat::phys {

namespace {
btCollisionShape* EmptyShape() {
    static btEmptyShape empty;
    return &empty;
}
}  // namespace

RigidBody::RigidBody(const BodyDesc& desc)
    : mImpl((RouteKitAllocations(), new BodyImpl())),
      mShape(desc.shape),
      mMotion(desc.motion),
      mFilterWord(desc.filterWord) {
    if (mShape) mShape->AddReference();
    btCollisionShape* shape = mShape && mShape->GetImpl()->shape ? mShape->GetImpl()->shape : EmptyShape();
    const bool moves = mMotion == kMotion_Dynamic || mMotion == kMotion_SphereInertia || mMotion == kMotion_BoxInertia;
    const btScalar mass = moves ? desc.mass : 0.0f;
    btVector3 inertia(0, 0, 0);
    // Mesh shapes have no volume inertia of their own in the kit.
    if (mass > 0.0f && shape->isConvex()) shape->calculateLocalInertia(mass, inertia);
    if (mass > 0.0f && !shape->isConvex()) inertia.setValue(mass, mass, mass);
    const btTransform start(btQuaternion(desc.rotation[0], desc.rotation[1], desc.rotation[2], desc.rotation[3]),
                            btVector3(desc.position[0], desc.position[1], desc.position[2]));
    mImpl->motionState = std::make_unique<btDefaultMotionState>(start);
    btRigidBody::btRigidBodyConstructionInfo info(mass, mImpl->motionState.get(), shape, inertia);
    info.m_friction = desc.friction;
    info.m_restitution = desc.restitution;
    mImpl->body = std::make_unique<btRigidBody>(info);
    mImpl->body->setUserPointer(this);
    if (mMotion == kMotion_Keyframed) {
        mImpl->body->setCollisionFlags(mImpl->body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        mImpl->body->setActivationState(DISABLE_DEACTIVATION);
    }
}

RigidBody::~RigidBody() {
    mImpl->body.reset();
    delete mImpl;
    if (mShape) mShape->RemoveReference();
}

void RigidBody::GetPosition(float out[3]) const {
    const btVector3& p = mImpl->body->getWorldTransform().getOrigin();
    out[0] = p.x();
    out[1] = p.y();
    out[2] = p.z();
}

void RigidBody::SetPosition(const float position[3]) {
    btTransform transform = mImpl->body->getWorldTransform();
    transform.setOrigin(btVector3(position[0], position[1], position[2]));
    mImpl->body->setWorldTransform(transform);
    mImpl->motionState->setWorldTransform(transform);
    mImpl->body->activate(true);
}

void RigidBody::GetLinearVelocity(float out[3]) const {
    const btVector3& v = mImpl->body->getLinearVelocity();
    out[0] = v.x();
    out[1] = v.y();
    out[2] = v.z();
}

void RigidBody::SetLinearVelocity(const float velocity[3]) {
    mImpl->body->setLinearVelocity(btVector3(velocity[0], velocity[1], velocity[2]));
    mImpl->body->activate(true);
}

void RigidBody::ApplyForce(const float force[3]) {
    mImpl->body->applyCentralForce(btVector3(force[0], force[1], force[2]));
    mImpl->body->activate(true);
}

}  // namespace plat::phys
