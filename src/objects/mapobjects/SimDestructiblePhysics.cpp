// The physics of a destructible object, built once a map load from its destructible-object
// entry: each section's list shape and fixed body, each piece's shape, body and rest frame,
// and the springs between pieces; and the mission reset that puts it back together.
#include <cmath>
#include <string>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQQuat.h"
#include "data/map/DestructibleObjectFile.h"
#include "objects/mapobjects/MapObjectPhysics.h"
#include "objects/mapobjects/SimDestructible.h"
#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysConstraint.h"
#include "platform/physics/PhysMass.h"
#include "platform/physics/PhysShapes.h"
#include "platform/physics/PhysWorld.h"
#include "render/IKQNode.h"
#include "scene/node/KQNode.h"
#include "sim/effects/IVokEffectsMgr.h"
#include "world/physics/DynamicObjectShape.h"
#include "world/physics/SimShapeMgr.h"

namespace {

// The name a piece goes by in the destructible-object file: its model's name without a
// directory or a file type ("shed_roof" for "models/shed_roof.qob").
KQString ModelNameOf(const IKQDestructNode* piece) {
    // A null piece, a piece without a model and a model without a name all give an empty string,
    // so callers can pass a node pointer without testing it first.
    const IKQModel* model = piece ? piece->GetModelInterface() : nullptr;
    std::string name = model && model->GetName() ? model->GetName() : "";
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const std::size_t dot = name.rfind('.');
    // Just the last dot counts, and one at the very front stays: "shed.v2.qob" gives "shed.v2",
    // while ".qob" is kept whole instead of becoming empty.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return KQString(name.c_str());
}

bool HasMesh(const SimPhysicsData* data) { return HasPhysicsMesh(data); }

bool HasPrimitives(const SimPhysicsData* data) { return HasPhysicsPrimitives(data); }

// The list shape over the shapes, which it takes its own references to.
DynamicObjectShape* ListOver(std::vector<plat::phys::Shape*>& shapes) {
    // The list must hold its references before the creation references are dropped, or the shapes
    // would be freed under it. After the loop the list keeps the shapes alive, and the vector is
    // emptied because its pointers are no longer the caller's to release.
    auto* list = new DynamicObjectShape(shapes.data(), static_cast<int>(shapes.size()));
    for (plat::phys::Shape* shape : shapes) shape->RemoveReference();
    shapes.clear();
    return list;
}

// The mesh shapes of the data added to the list with their surface properties.
void AddMeshes(DynamicObjectShape& list, const SimPhysicsData& data, float radius) {
    std::vector<plat::phys::Shape*> meshes;
    std::vector<std::int32_t> surfaces;
    // The two vectors are filled side by side: surfaces[i] belongs to meshes[i]. Each mesh's
    // creation reference is dropped once the list has taken the shape.
    SimShapeMgr::Get()->BuildMeshShapes(&data, meshes, surfaces, radius);
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        list.AddPropShape(meshes[i], surfaces[i]);
        meshes[i]->RemoveReference();
    }
}

bool Finite(float value) { return std::isfinite(value); }

// The construction record of a section's or piece's body: the shape's volume mass, friction
// 0.8, and damping and restitution only for a body that moves.
plat::phys::BodyDesc BodyRecord(float mass, DynamicObjectShape* shape, std::int32_t motionType, float linearDamping,
                                float angularDamping, float restitution, const KQTransform& place,
                                std::uint32_t filterWord) {
    plat::phys::BodyDesc desc;
    desc.shape = shape;
    // The file numbers its motion types differently from the physics layer, so the value is
    // translated here and the test for a fixed body below uses the layer's number.
    desc.motion = static_cast<plat::phys::MotionType>(SimDestructible::LayerMotionType(motionType));
    desc.mass = mass;
    desc.useMassProperties = plat::phys::ComputeVolumeMassProperties(shape, mass, desc.massProperties);
    desc.friction = SimDestructible::kFriction;
    // Keyframed bodies get these values too. A fixed body keeps what the record starts with,
    // whatever the caller passed.
    if (desc.motion != plat::phys::kMotion_Fixed) {
        desc.linearDamping = linearDamping;
        desc.angularDamping = angularDamping;
        desc.restitution = restitution;
    }
    const KQVector3& p = place.GetPosition();
    desc.position[0] = p.x;
    desc.position[1] = p.y;
    desc.position[2] = p.z;
    KQQuat q;
    // The record wants a quaternion, so the rotation matrix is converted; the assert catches a
    // matrix that does not give a unit rotation, such as a skewed one.
    q.FromMatrix(place.GetRotation());
    KQASSERT(q.IsValid() && q.IsUnit() && "r.isOk()");
    desc.rotation[0] = q.x;
    desc.rotation[1] = q.y;
    desc.rotation[2] = q.z;
    desc.rotation[3] = q.w;
    desc.filterWord = filterWord;
    return desc;
}

}  // namespace

// Both stabilized kinds fall together with their plain counterparts. A number that matches no case
// becomes a dynamic body, so any input gives a usable motion type.
std::int32_t SimDestructible::LayerMotionType(std::int32_t fileMotionType) {
    switch (fileMotionType) {
        case kMotion_SphereInertia:
        case kMotion_StabilizedSphereInertia: return plat::phys::kMotion_SphereInertia;
        case kMotion_BoxInertia:
        case kMotion_StabilizedBoxInertia: return plat::phys::kMotion_BoxInertia;
        case kMotion_Keyframed: return plat::phys::kMotion_Keyframed;
        case kMotion_Fixed: return plat::phys::kMotion_Fixed;
        default: return plat::phys::kMotion_Dynamic;
    }
}

// Reads the model's physics data and keeps it in mPhysicsData, so the returned pointer holds for
// as long as that entry does; growth of the vector moves the owning pointers, not the data. Each
// call reads and stores again, even for a model seen before. Null means the model has none, and
// callers hand that straight to HasPrimitives and HasMesh.
const SimPhysicsData* SimDestructible::PhysicsDataOf(const IKQModel* model) {
    std::unique_ptr<SimPhysicsData> data = ReadModelPhysics(model);
    if (!data) return nullptr;
    mPhysicsData.push_back(std::move(data));
    return mPhysicsData.back().get();
}

// Builds a piece's shape from its primitives, or from a box about its model when they yield none,
// and then adds the mesh shapes. Null comes back for a piece without a physics mesh or with a flat
// box, and the caller then gives the piece no body.
DynamicObjectShape* SimDestructible::BuildPieceShape(const IKQDestructNode& piece) {
    const IKQModel* model = piece.GetModelInterface();
    KQASSERT(model && "model");
    const SimPhysicsData* data = PhysicsDataOf(model);
    if (!HasMesh(data)) return nullptr;
    std::vector<plat::phys::Shape*> shapes;
    if (HasPrimitives(data)) SimShapeMgr::Get()->BuildShapes(data, shapes);
    if (shapes.empty()) {
        KQBoundbox box;
        model->GetBoundingBox(box);
        // Bounds from (-1, -1, 0) to (1, 1, 2) give half extents (1, 1, 1) and a centre of (0, 0,
        // 1). The test below is written as a negated "greater than" so that NaN bounds are turned
        // away along with flat ones.
        const KQVector3 half = (box.GetMax() - box.GetMin()) * 0.5f;
        if (!(half.x > 0.0f && half.y > 0.0f && half.z > 0.0f)) return nullptr;
        // The box about the model's bounds (their centre is the origin for a model built
        // about its own).
        auto* child = new plat::phys::BoxShape(half.x, half.y, half.z);
        const KQVector3 centre = box.GetCenter();
        const float at[3] = {centre.x, centre.y, centre.z};
        const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // A box shape is centred on its own origin, so the wrapper moves it to the centre of the
        // bounds. The wrapper keeps the child alive from here on, which is why the creation
        // reference can go.
        shapes.push_back(new plat::phys::TransformShape(child, at, identity));
        child->RemoveReference();
    }
    DynamicObjectShape* list = ListOver(shapes);
    // Pieces use their own mesh radius here, where sections pass the shape manager's.
    AddMeshes(*list, *data, kPieceMeshRadius);
    return list;
}

// Makes a body that belongs to this object but is not yet in any world. Adding it is left to the
// caller, because a section's body goes in at once and a piece's stays out while the object is
// whole.
plat::phys::RigidBody* SimDestructible::CreateBody(float mass, DynamicObjectShape* shape, std::int32_t motionType,
                                                   float linearDamping, float angularDamping, float restitution,
                                                   const KQTransform& place) {
    const plat::phys::BodyDesc desc =
        BodyRecord(mass, shape, motionType, linearDamping, angularDamping, restitution, place, kFilterWord);
    auto* body = new plat::phys::RigidBody(desc);
    body->SetOwner(static_cast<ISimBodyOwner*>(this));
    return body;
}

// Finds a piece's mass, motion type, damping and restitution: defaults first, then the values of
// the first file section whose name equals the piece's model name. The build passes report as
// true; the reset passes false, so the same complaints are not printed again at every reset.
SimDestructible::PieceSettings SimDestructible::SettingsFor(const DestructibleObject& entry, const Piece& piece,
                                                           bool report) const {
    PieceSettings settings;
    const KQString name = ModelNameOf(piece.mNode);
    KQBoundbox box;
    if (const IKQModel* model = piece.mNode ? piece.mNode->GetModelInterface() : nullptr) model->GetBoundingBox(box);
    const KQVector3 extent = box.GetMax() - box.GetMin();
    // Without a usable file mass, a piece weighs the sum of its three extents: a 2 by 3 by 0.5
    // plank weighs 5.5. A sum that is zero, negative or not finite gives kLeastMass, so the
    // default is above whatever a missing model would produce.
    float defaultMass = extent.x + extent.y + extent.z;
    if (!(defaultMass > 0.0f) || !Finite(defaultMass)) defaultMass = kLeastMass;
    settings.mMass = defaultMass;
    const DestructibleSection* found = nullptr;
    for (const DestructibleSection& section : entry.mSections) {
        if (section.mName == name) {
            found = &section;
            break;
        }
    }
    if (!found) {
        if (report) {
            KQChannelLine(2, "ARTIST_OUT: ", "SimDestructible::BuildHavokData: Could not find entry for destructible section ",
                          name.CStr(), " in object ", entry.mName.CStr());
        }
        return settings;
    }
    // The file is map content: values out of range take the defaults.
    const auto take = [&](float value, float& out, const char* field, bool nonNegative) {
        // A rejected value leaves out untouched, and out already holds the default. Zero passes
        // the nonNegative test, which is asked for the mass alone; the other fields need just be
        // finite.
        if (Finite(value) && (!nonNegative || value >= 0.0f)) {
            out = value;
        } else if (report) {
            KQChannelLine(2, "ARTIST_OUT: ", "SimDestructible::BuildHavokData: section ", name.CStr(), " of object ",
                          entry.mName.CStr(), " has a bad ", field, "; the default is used");
        }
    };
    take(found->mMass, settings.mMass, "Mass", true);
    // An out-of-range motion type falls back without a message, unlike the fields that go through
    // take.
    settings.mMotionType = found->mMotionType >= 0 && found->mMotionType < kMotion_Count ? found->mMotionType : 4;
    take(found->mLinearDamping, settings.mLinearDamping, "LinearDamping", false);
    take(found->mAngularDamping, settings.mAngularDamping, "AngularDamping", false);
    take(found->mRestitution, settings.mRestitution, "Restitution", false);
    return settings;
}

// Fills in shapes, bodies, rest frames and springs for sections and pieces whose nodes are already
// set. It overwrites the shape and body pointers without releasing earlier ones, so it is for a
// freshly collected object; RestoreDestructible is the way back after a break.
void SimDestructible::BuildDestructibleData(const DestructibleObject& entry) {
    MarkTransformDirty();
    if (mSections.empty()) {
        KQChannelLine(2, "ARTIST_OUT: ", "SimDestructible::BuildHavokData: object ", GetName(), " has no intact nodes");
        return;
    }
    // NaN, infinity and negative times take the default; zero is accepted.
    if (Finite(entry.mStabilizeTime) && entry.mStabilizeTime >= 0.0f) {
        mStabilizeTime = entry.mStabilizeTime;
    } else {
        KQChannelLine(2, "ARTIST_OUT: ", "SimDestructible::BuildHavokData: object ", GetName(),
                      " has a bad StabilizeTime; the default is used");
        mStabilizeTime = kDefaultStabilizeTime;
    }
    // The world may be null here. Bodies are built all the same, and RestoreDestructible adds a
    // section's body later if it finds a world and the body is not in one.
    mWorld = GetWorld();
    const SimShapeMgr* shapes = SimShapeMgr::Get();
    for (std::uint32_t i = 0; i < mSections.size(); ++i) {
        Section& section = mSections[i];
        IKQNode* node = section.mNode;
        const SimPhysicsData* data = PhysicsDataOf(node->GetModelInterface());
        if (HasPrimitives(data) || HasMesh(data)) {
            std::vector<plat::phys::Shape*> list;
            if (HasPrimitives(data)) shapes->BuildShapes(data, list);
            // A section that has a mesh but no primitives arrives here, as does one whose
            // primitives gave no shape; the mesh shapes then serve as its base list.
            if (list.empty()) {
                KQChannelLine(2, "ARTIST_OUT: ", "SimDestructible object ", GetName(), " has no Havok shape!");
                std::vector<std::int32_t> surfaces;
                shapes->BuildMeshShapes(data, list, surfaces);
            }
            KQASSERT(!list.empty() && "shapeArray.getSize() > 0");
            // With no shape at all the section gets neither shape nor body, which is why later
            // steps test mBody before they use it.
            if (!list.empty()) {
                section.mShape = ListOver(list);
                if (HasMesh(data)) AddMeshes(*section.mShape, *data, SimShapeMgr::kMeshRadius);
                section.mBody = CreateBody(kSectionMass, section.mShape, kMotion_Fixed, 0.0f, 0.0f, 0.0f,
                                           node->GetWorldTransform());
            }
        } else {
            KQChannelLine(2, "ARTIST_OUT: ", "SimDestructible object ", GetName(), " has a section without physics shapes: ",
                          node->GetName().CStr());
        }
        node->SetPartGroupState(0, 0);
        for (Piece& piece : section.mPieces) {
            if (!piece.mNode) continue;
            // The rest frame is the piece's local transform combined with the section's world
            // transform. It is taken before the shape is known, so a piece without physics has one
            // too, and the reset needs it to put that piece's node back.
            piece.mRestFrame = piece.mNode->GetLocalTransformConst();
            piece.mRestFrame.Combine(node->GetWorldTransform());
            piece.mShape = BuildPieceShape(*piece.mNode);
            // A piece without a physics mesh has no body and takes no part in the physics.
            if (!piece.mShape) continue;
            const PieceSettings s = SettingsFor(entry, piece, true);
            piece.mBody = CreateBody(s.mMass, piece.mShape, s.mMotionType, s.mLinearDamping, s.mAngularDamping,
                                     s.mRestitution, piece.mRestFrame);
        }
        // The springs come after the piece loop because they look up the finished bodies by piece
        // index.
        BuildHavokConstraints(entry, i);
        // The section's body alone enters the world; the piece bodies wait outside it while the
        // section is whole.
        if (section.mBody && mWorld) mWorld->AddBody(section.mBody);
    }
}

// Searches one section's pieces by model name and returns the first match, so of two pieces
// sharing a model the earlier is found. An unknown name or a section out of range gives kNoPiece.
std::uint16_t SimDestructible::FindPieceIndex(const KQString& name, std::uint32_t section) const {
    if (section >= mSections.size()) return kNoPiece;
    const std::vector<Piece>& pieces = mSections[section].mPieces;
    // Stopping below kNoPiece keeps a real index from equaling the "not found" value and makes the
    // narrowing to 16 bits lossless.
    for (std::size_t j = 0; j < pieces.size() && j < kNoPiece; ++j) {
        if (name == ModelNameOf(pieces[j].mNode)) return static_cast<std::uint16_t>(j);
    }
    return kNoPiece;
}

// Takes a section's springs out of their world, deletes them and empties both lists. The lists run
// in parallel and must have equal length; an entry may be null in either one.
void SimDestructible::DropConstraints(Section& section) {
    for (std::size_t k = 0; k < section.mSprings.size(); ++k) {
        // Out of the world only where it is in one (a whole object's never were).
        plat::phys::BreakableConstraint* breakable = section.mBreakables[k];
        plat::phys::Constraint* spring = section.mSprings[k];
        // The breakable wraps the spring of the same index, so it leaves the world and is deleted
        // before the spring it refers to.
        if (breakable && breakable->GetWorld()) breakable->GetWorld()->RemoveConstraint(breakable);
        if (spring && spring->GetWorld()) spring->GetWorld()->RemoveConstraint(spring);
        delete breakable;
        delete spring;
    }
    section.mSprings.clear();
    section.mBreakables.clear();
}

// Builds one spring for each file constraint whose two pieces are found in this section and have
// bodies. Earlier springs are dropped first, so it can be called again after a reset. Nothing is
// added to a world here.
void SimDestructible::BuildHavokConstraints(const DestructibleObject& entry, std::uint32_t index) {
    if (index >= mSections.size()) return;
    Section& section = mSections[index];
    DropConstraints(section);
    const std::uint32_t n = entry.mConstraints.Size();
    // Both lists are sized up front so that slot k belongs to file constraint k even when others
    // are skipped; a skipped one stays null.
    section.mSprings.assign(n, nullptr);
    section.mBreakables.assign(n, nullptr);
    for (std::uint32_t k = 0; k < n; ++k) {
        const DestructibleConstraint& c = entry.mConstraints[k];
        const std::uint16_t a = FindPieceIndex(c.mBody1, index);
        // The second name is looked up only when the first was found, so the message below names
        // the first body that is missing.
        const std::uint16_t b = a == kNoPiece ? kNoPiece : FindPieceIndex(c.mBody2, index);
        if (a == kNoPiece || b == kNoPiece) {
            KQChannelLine(2, "ARTIST_OUT: ", "SimDestructible::BuildHavokConstraints: Constraint refers to body ",
                          (a == kNoPiece ? c.mBody1 : c.mBody2).CStr(), " which is not in the object ", entry.mName.CStr());
            KQASSERT("\"CONSTRAINT REFERS TO MISSING BODY!\" && false" && false);
            continue;
        }
        plat::phys::RigidBody* bodyA = section.mPieces[a].mBody;
        plat::phys::RigidBody* bodyB = section.mPieces[b].mBody;
        // A piece without a body cannot be tied.
        if (!bodyA || !bodyB || bodyA == bodyB) continue;
        plat::phys::ConstraintDesc desc;
        desc.kind = plat::phys::kConstraint_StiffSpring;
        desc.bodyA = bodyA;
        desc.bodyB = bodyB;
        // Both pivots are read from where the bodies are now. The bodies must therefore be at
        // their rest frames, which is why the reset puts the pieces back before it builds springs.
        bodyA->GetCentreOfMass(desc.pivot);
        bodyB->GetCentreOfMass(desc.pivotB);
        section.mSprings[k] = new plat::phys::Constraint(desc);
        float threshold = c.mThreshold;
        if (!Finite(threshold)) {
            KQChannelLine(2, "ARTIST_OUT: ", "SimDestructible::BuildHavokConstraints: a constraint of object ",
                          entry.mName.CStr(), " has a bad Threshold; it does not break");
            // A negative threshold fails the test below, so the spring is made without a breakable
            // around it.
            threshold = -1.0f;
        }
        // A threshold of 50 gives a spring with a breakable around it; 0 or -1 gives the plain
        // spring.
        if (threshold > 0.0f) section.mBreakables[k] = new plat::phys::BreakableConstraint(section.mSprings[k], threshold);
    }
}

// Returns a broken or whole object to its state after the build, reusing the existing shapes and
// bodies. For each section the old springs go first, then the pieces return to rest, then new
// springs are tied between them.
void SimDestructible::RestoreDestructible(const DestructibleObject& entry) {
    mDestroyTime = -1.0f;
    mStabilizeTime = Finite(entry.mStabilizeTime) && entry.mStabilizeTime >= 0.0f ? entry.mStabilizeTime
                                                                                 : kDefaultStabilizeTime;
    plat::phys::World* world = GetWorld();
    for (std::uint32_t i = 0; i < mSections.size(); ++i) {
        Section& section = mSections[i];
        // The IsInWorld test keeps a section that was not broken from being added twice.
        if (section.mBody && world && !section.mBody->IsInWorld()) world->AddBody(section.mBody);
        section.mNode->SetPartGroupState(0, 0);
        // The springs refer to the piece bodies, so they are removed before those bodies leave the
        // world and are reinitialized.
        DropConstraints(section);
        for (Piece& piece : section.mPieces) {
            if (piece.mBody && piece.mBody->IsInWorld() && world) world->RemoveBody(piece.mBody);
            if (piece.mNode) {
                piece.mNode->SetLocalTransform(piece.mRestFrame);
                piece.mNode->UpdateAndPropagate();
            }
            // By this point the node is back in place, so a piece without a body is still restored
            // visually.
            if (!piece.mBody) continue;
            const PieceSettings s = SettingsFor(entry, piece, false);
            // As built, but for the filter word, which a reset leaves at 0.
            const plat::phys::BodyDesc desc = BodyRecord(s.mMass, piece.mShape, s.mMotionType, s.mLinearDamping,
                                                         s.mAngularDamping, s.mRestitution, piece.mRestFrame, 0);
            // The same body object is set up afresh from the record, so pointers to it stay valid
            // across the reset. The owner is then set again, as CreateBody does after
            // construction.
            piece.mBody->Reinitialize(desc);
            piece.mBody->SetOwner(static_cast<ISimBodyOwner*>(this));
        }
        // This has to follow the piece loop, as the pivots come from the restored bodies' centres
        // of mass.
        BuildHavokConstraints(entry, i);
    }
    if (mObjectNode) mObjectNode->UpdateAndPropagate();
    if (mState) mState->Clear();
    if (mLastState) mLastState->Clear();
    ReleaseNodeEffects();
    MarkTransformDirty();
    SetRoom(mInitialRoom);
}
