/*
 * Turns a description given in world space into a Bullet constraint whose pivots and frames are
 * kept in each body's own space, so that the joint follows the bodies as they move. The
 * constructor picks the Bullet class by kind; the pivot getters find that class again by
 * dynamic_cast and go back to world space through the bodies' present transforms. A description
 * that cannot be built leaves an object without a Bullet constraint, which the getters answer with
 * zeros. A constraint and its breakable wrapper point at each other, and each one's destructor
 * cuts the link.
 */
#include "platform/physics/PhysConstraint.h"

#include "platform/physics/PhysInternal.h"
#include "platform/physics/PhysReport.h"

namespace plat::phys {

namespace {

btVector3 Vec(const float v[3]) { return btVector3(v[0], v[1], v[2]); }

// A frame at the pivot whose x axis is x and whose y axis is y made square to it.
btTransform WorldFrame(const btVector3& pivot, btVector3 x, btVector3 y) {
    if (x.length2() < 1e-12f) x = btVector3(1, 0, 0);
    x.normalize();
    // Takes away the part of y that lies along x: with x = (0, 0, 1), a y of (0, 1, 1) becomes (0,
    // 1, 0). A y parallel to x leaves nothing, and btPlaneSpace1 then supplies some perpendicular.
    y -= x * x.dot(y);
    if (y.length2() < 1e-12f) {
        btVector3 z;
        btPlaneSpace1(x, y, z);
    }
    y.normalize();
    const btVector3 z = x.cross(y);
    // btMatrix3x3 takes its numbers row by row, so this order makes x, y and z the columns.
    btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    return btTransform(basis, pivot);
}

// A null body stands for the world, for which Bullet has a shared body of no mass that never
// moves; its space is world space, so Local leaves such a frame unchanged.
btRigidBody& KitBody(RigidBody* body) {
    return body ? *body->GetImpl()->body : btTypedConstraint::getFixedBody();
}

btTransform Local(RigidBody* body, const btTransform& frame) {
    return body ? body->GetImpl()->body->getWorldTransform().inverse() * frame : frame;
}

// A rod: one row that holds the distance between a pivot on each body at its length.
class StiffSpringConstraint : public btTypedConstraint {
public:
    StiffSpringConstraint(btRigidBody& a, btRigidBody& b, const btVector3& onA, const btVector3& onB, btScalar length)
        : btTypedConstraint(CONTACT_CONSTRAINT_TYPE, a, b), mOnA(onA), mOnB(onB), mLength(length) {}

    void getInfo1(btConstraintInfo1* info) override {
        info->m_numConstraintRows = 1;
        // One row takes away one of the six relative freedoms and leaves five.
        info->nub = 5;
    }

    void getInfo2(btConstraintInfo2* info) override {
        const btTransform& ta = m_rbA.getCenterOfMassTransform();
        const btTransform& tb = m_rbB.getCenterOfMassTransform();
        const btVector3 ra = ta.getBasis() * mOnA;
        const btVector3 rb = tb.getBasis() * mOnB;
        const btVector3 d = (tb.getOrigin() + rb) - (ta.getOrigin() + ra);
        const btScalar distance = d.length();
        // Pivots on one point: any direction serves.
        const btVector3 n = distance > SIMD_EPSILON ? d / distance : btVector3(1, 0, 0);
        const btVector3 angularA = ra.cross(n);
        const btVector3 angularB = rb.cross(n);
        for (int i = 0; i < 3; ++i) {
            // The row measures how fast the pivots close along n, which runs from A's pivot to
            // B's. B's terms are therefore the negatives of A's form, and these signs must agree
            // with that of the error below.
            info->m_J1linearAxis[i] = n[i];
            info->m_J1angularAxis[i] = angularA[i];
            info->m_J2linearAxis[i] = -n[i];
            info->m_J2angularAxis[i] = -angularB[i];
        }
        // The closing speed asked for: at 60 steps a second, an erp of 0.2, a length of 2 and a
        // distance of 2.5 it is 60 * 0.2 * 0.5 = 6. A rod that is too short gives a negative
        // speed, which pushes the pivots apart.
        info->m_constraintError[0] = info->fps * info->erp * (distance - mLength);
        // Open limits both ways let the rod push as well as pull; a lower limit of 0 would make it
        // a rope.
        info->m_lowerLimit[0] = -SIMD_INFINITY;
        info->m_upperLimit[0] = SIMD_INFINITY;
    }

    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0.0f; }

    btVector3 PivotOnA() const { return m_rbA.getCenterOfMassTransform() * mOnA; }
    btVector3 PivotOnB() const { return m_rbB.getCenterOfMassTransform() * mOnB; }

private:
    btVector3 mOnA;
    btVector3 mOnB;
    btScalar mLength;
};

}  // namespace

// RouteKitAllocations runs before the first allocation through the comma expression. Bullet's
// constraint holds references to the bodies' Bullet objects, so these must outlive its use.
Constraint::Constraint(const ConstraintDesc& desc)
    : mImpl((RouteKitAllocations(), new ConstraintImpl())), mKind(desc.kind), mBodyA(desc.bodyA), mBodyB(desc.bodyB) {
    if (!mBodyA) {
        ReportAssert(kReport_NullArgument, "constraint body", __FILE__, __LINE__);
        return;
    }
    btRigidBody& a = KitBody(mBodyA);
    btRigidBody& b = KitBody(mBodyB);
    const btVector3 pivot = Vec(desc.pivot);
    switch (desc.kind) {
    case kConstraint_BallAndSocket: {
        const btVector3 onA = a.getWorldTransform().inverse() * pivot;
        const btVector3 onB = mBodyB ? b.getWorldTransform().inverse() * pivot : pivot;
        mImpl->constraint = std::make_unique<btPoint2PointConstraint>(a, b, onA, onB);
        break;
    }
    case kConstraint_Hinge: {
        // The kit's hinge turns about the frame's z axis.
        btVector3 axis = Vec(desc.axis), x, y;
        if (axis.length2() < 1e-12f) axis = btVector3(0, 0, 1);
        axis.normalize();
        // Bullet returns x and y so that x cross y is the axis; WorldFrame's z then points along
        // it, not against it, which keeps the sense of the angle limits.
        btPlaneSpace1(axis, x, y);
        const btTransform frame = WorldFrame(pivot, x, y);
        auto hinge = std::make_unique<btHingeConstraint>(a, b, Local(mBodyA, frame), Local(mBodyB, frame));
        if (desc.minAngle <= desc.maxAngle) hinge->setLimit(desc.minAngle, desc.maxAngle);
        mImpl->constraint = std::move(hinge);
        break;
    }
    case kConstraint_StiffSpring: {
        if (!mBodyB) {
            ReportAssert(kReport_NullArgument, "stiff spring body B", __FILE__, __LINE__);
            break;
        }
        const btVector3 pivotB = Vec(desc.pivotB);
        // A length of 0 is taken as given; only a negative one is measured, so pivots at (0, 0, 0)
        // and (0, 0, 3) give a rod of 3.
        mSpringLength = desc.springLength >= 0.0f ? desc.springLength : static_cast<float>((pivotB - pivot).length());
        mImpl->constraint = std::make_unique<StiffSpringConstraint>(a, b, a.getWorldTransform().inverse() * pivot,
                                                                    b.getWorldTransform().inverse() * pivotB,
                                                                    mSpringLength);
        break;
    }
    case kConstraint_ConeTwist: {
        // The kit twists about the frame's x axis and swings about its y and z axes.
        const btTransform frame = WorldFrame(pivot, Vec(desc.axis), Vec(desc.planeAxis));
        auto cone = std::make_unique<btConeTwistConstraint>(a, b, Local(mBodyA, frame), Local(mBodyB, frame));
        // Bullet takes one twist span to either side, hence half the range: -0.5 to 0.5 gives 0.5.
        // A reversed range gives 0.
        const float twist = 0.5f * (desc.twistMax - desc.twistMin);
        cone->setLimit(desc.coneAngle, desc.planeAngle, twist > 0.0f ? twist : 0.0f);
        mImpl->constraint = std::move(cone);
        break;
    }
    default:
        ReportAssert(kReport_NullArgument, "unknown constraint kind", __FILE__, __LINE__);
        break;
    }
    if (mImpl->constraint) {
        mImpl->constraint->setUserConstraintPtr(this);
        // Bullet lets the applied impulse be read only with feedback on; GetAppliedImpulse depends
        // on this.
        mImpl->constraint->enableFeedback(true);
    }
}

// The wrapper and the world let go while the Bullet constraint still exists, because the Bullet
// world keeps only a plain pointer to it.
Constraint::~Constraint() {
    if (mWrapper) mWrapper->Unwrap();
    if (mWorld) mWorld->RemoveConstraint(this);
    mImpl->constraint.reset();
    delete mImpl;
}

void Constraint::GetPivotOnA(float out[3]) const {
    out[0] = out[1] = out[2] = 0.0f;
    const btTypedConstraint* c = mImpl->constraint.get();
    if (!c) return;
    btVector3 p(0, 0, 0);
    if (const auto* ball = dynamic_cast<const btPoint2PointConstraint*>(c)) {
        p = c->getRigidBodyA().getWorldTransform() * ball->getPivotInA();
    } else if (const auto* hinge = dynamic_cast<const btHingeConstraint*>(c)) {
        p = c->getRigidBodyA().getWorldTransform() * hinge->getAFrame().getOrigin();
    } else if (const auto* cone = dynamic_cast<const btConeTwistConstraint*>(c)) {
        p = c->getRigidBodyA().getWorldTransform() * cone->getAFrame().getOrigin();
    } else if (const auto* spring = dynamic_cast<const StiffSpringConstraint*>(c)) {
        p = spring->PivotOnA();
    }
    for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(p[i]);
}

void Constraint::GetPivotOnB(float out[3]) const {
    out[0] = out[1] = out[2] = 0.0f;
    const btTypedConstraint* c = mImpl->constraint.get();
    if (!c) return;
    btVector3 p(0, 0, 0);
    if (const auto* ball = dynamic_cast<const btPoint2PointConstraint*>(c)) {
        p = c->getRigidBodyB().getWorldTransform() * ball->getPivotInB();
    } else if (const auto* hinge = dynamic_cast<const btHingeConstraint*>(c)) {
        p = c->getRigidBodyB().getWorldTransform() * hinge->getBFrame().getOrigin();
    } else if (const auto* cone = dynamic_cast<const btConeTwistConstraint*>(c)) {
        p = c->getRigidBodyB().getWorldTransform() * cone->getBFrame().getOrigin();
    } else if (const auto* spring = dynamic_cast<const StiffSpringConstraint*>(c)) {
        p = spring->PivotOnB();
    }
    for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(p[i]);
}

// Without a Bullet constraint both pivots read as the origin, so the distance is 0.
float Constraint::GetPivotDistance() const {
    float a[3], b[3];
    GetPivotOnA(a);
    GetPivotOnB(b);
    return static_cast<float>((Vec(b) - Vec(a)).length());
}

float Constraint::GetAppliedImpulse() const {
    const btTypedConstraint* c = mImpl->constraint.get();
    return c && c->needsFeedback() ? static_cast<float>(c->getAppliedImpulse()) : 0.0f;
}

BreakableConstraint::BreakableConstraint(Constraint* constraint, float threshold)
    : mConstraint(constraint), mThreshold(threshold) {
    if (!mConstraint) {
        ReportAssert(kReport_NullArgument, "breakable constraint", __FILE__, __LINE__);
        return;
    }
    mConstraint->SetWrapper(this);
}

BreakableConstraint::~BreakableConstraint() {
    if (mWorld) mWorld->RemoveConstraint(this);
    // Without this, the constraint's destructor would call Unwrap on a wrapper that is gone.
    if (mConstraint) mConstraint->SetWrapper(nullptr);
}

void BreakableConstraint::Unwrap() {
    if (mWorld) mWorld->RemoveConstraint(this);
    // The wrapper's destructor then leaves the dead constraint alone, and IsBroken answers false
    // from here on.
    mConstraint = nullptr;
}

bool BreakableConstraint::IsBroken() const {
    const btTypedConstraint* c = mConstraint ? mConstraint->GetImpl()->constraint.get() : nullptr;
    // Bullet disables a constraint whose impulse passes its breaking threshold, so the enabled
    // flag is the record of the break.
    return c && !c->isEnabled();
}

}  // namespace plat::phys
