/*
 * Moves a jet without a rigid body: each frame step takes the facing from the current aircraft
 * configuration's orientation, measures the height over the ground, then advances the position by
 * velocity times frame time. The pose lives in two records, mState and mAircraft, and placing the
 * jet has to fill both, because the frame step derives the facing in mState from mAircraft. Models
 * must be initialised before the vehicle is placed, since placement asserts the body node. Reading
 * a stream gathers and checks the jet's values before its own fields change.
 */
#include "objects/vehicles/SimJet.h"

#include "objects/vehicles/VehicleBodyArrays.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/VokStreamReader.h"
#include "render/IKQNode.h"
#include "scene/node/KQNode.h"
#include "sound/controllers/KQAudioController.h"
#include "world/scene/SimScene.h"

namespace {

constexpr const char* kWho = "SimJet::Read";
const KQVector3 kXAxis(1.0f, 0.0f, 0.0f);

using vehicle_body::FacingRotation;
using vehicle_body::Finite;

}  // namespace

SimJet::SimJet() {
    // With a zero orientation UpdateFacing gets a zero-length x axis and leaves the facing alone
    // until the jet is placed or read.
    for (AircraftConfiguration& configuration : mAircraft.mConfigurations) configuration.mOrientation.Zero();
}

float SimJet::FrameTime() const { return KQClockMgr::GameFrameTime(); }

bool SimJet::FindGround(const KQVector3& point, float& height) const {
    const SimScene* scene = SimScene::Get();
    return scene && scene->FindHeight(point, &height, false);
}

bool SimJet::InitializeModels() {
    for (std::uint32_t slot = 0; slot < mInventory.GetItemCount(); ++slot) mInventory.RemoveItem(slot);
    const bool base = SimVehicle::InitializeModels();
    KQASSERT(base && "r");
    if (!base) return false;
    IKQNode* body = GetNode()->FindNode(KQString("<body>"));
    // A missing body asserts but does not fail the call; the seat getters test mBody and answer
    // with their fallbacks.
    mBody = body ? body->GetNode() : nullptr;
    KQASSERT(mBody && "mBody");
    BuildSeats();
    return base;
}

void SimJet::PlaceVehicle() {
    KQASSERT(mBody && "mBody");
    SetOrientation(FacingRotation(mState.mFacingDirection));
    PlaceAt(mState.mPosition, mState.mFacingDirection, 0.0f);
}

void SimJet::PlaceAt(const KQVector3& position, const KQVector3& facing, float speed) {
    if (!Finite(position) || !std::isfinite(speed)) return;
    const KQVector3 direction = PlacementFacing(facing);
    // PlaceState gets the speed without its sign, while the velocity below keeps it: speed -10
    // facing +x passes 10 and gives velocity (-10, 0, 0), a jet moving backwards.
    const KQQuat rotation = PlaceState(position, direction, std::fabs(speed));
    mState.mVelocity = direction * speed;
    mState.mAuxVector = KQVector3(0.0f, 0.0f, 0.0f);
    // The last frame's copy gets the same motion, so the placement does not show up as a change of
    // velocity between two frames.
    mLastFrameState.mVelocity = mState.mVelocity;
    mLastFrameState.mAuxVector = mState.mAuxVector;
    const KQMatrix33 orientation(rotation);
    // Both configurations get the same pose, so the result does not depend on which index is
    // current, and the next UpdateFacing reproduces this facing instead of an older one.
    for (int i = 0; i < 2; ++i) {
        AircraftConfiguration& c = mAircraft.mConfigurations[i];
        c.mPosition = position;
        c.mOrientation = orientation;
        c.mVelocity = mState.mVelocity;
        c.mAcceleration = KQVector3(0.0f, 0.0f, 0.0f);
        c.mForce = KQVector3(0.0f, 0.0f, 0.0f);
        mHeading[i] = rotation;
    }
}

void SimJet::SetVehiclePosition(const KQVector3& position) {
    if (!Finite(position)) return;
    mState.mPosition = position;
    if (GetNode()) SetPosition(position);
    // With an actor the configurations take the world position read back after the move; without
    // one they take the argument itself.
    const KQVector3 at = GetActor() ? GetWorldPosition() : position;
    for (AircraftConfiguration& c : mAircraft.mConfigurations) c.mPosition = at;
}

void SimJet::Enable() {
    SimVehicle::Enable();
    mEnabled = true;
}

void SimJet::UpdatePhysics() {
    float ground = 0.0f;
    // Measured before the move, so the altitude belongs to the position at the start of the step:
    // z 100 over ground at 20 gives 80.
    if (FindGround(mState.mPosition, ground)) mAltitude = mState.mPosition.z - ground;
    const float dt = FrameTime();
    // A zero, negative or non-finite frame time leaves the position alone. At velocity (30, 0, 0)
    // a step of 0.5 moves the jet 15 along x; a sum that overflows is dropped.
    if (dt > 0.0f && std::isfinite(dt)) {
        const KQVector3 next = mState.mPosition + mState.mVelocity * dt;
        if (Finite(next)) mState.mPosition = next;
    }
    if (IsLocalOwner()) mLastFrameState = mState;
}

void SimJet::UpdateFacing() {
    const KQVector3 facing = mAircraft.Current().mOrientation.Transform(kXAxis);
    // Below a length of 1e-6 there is no usable direction to normalise, so the old facing and its
    // angle stay.
    if (!Finite(facing) || facing.LengthSquared() < 1e-12f) return;
    mState.mFacingDirection = facing.Normalized();
    mState.ComputeFacingAngle();
}

void SimJet::UpdateKind() {
    // The facing goes first because UpdatePhysics ends by copying mState to mLastFrameState for a
    // local owner; the other way round the copy would hold the previous facing.
    UpdateFacing();
    UpdatePhysics();
}

void SimJet::Update() {
    SimVehicle::Update();
    if (KQAudioController* audio = GetAudioController()) audio->UpdateJet(GetActor() ? GetWorldPosition() : mState.mPosition);
}

KQVector3 SimJet::GetExplosionDamageLocation(std::uint32_t index) const {
    KQASSERT(index == 0 && "index == 0");
    return GetTorsoPosition();
}

void SimJet::GetWorldSeatPosition(KQVector3& out, std::uint32_t seat) const {
    out = mBody && seat < mSeats.Size() ? SeatPointInWorld(seat) : KQVector3(0.0f, 0.0f, 0.0f);
}

void SimJet::GetWorldSeatDirection(KQVector3& out, std::uint32_t seat) const {
    out = mBody && seat < mSeats.Size() ? SeatDirectionInWorld(seat) : kXAxis;
}

void SimJet::GetWorldSeatRotation(KQQuat& out, std::uint32_t seat) const {
    out = mBody && seat < mSeats.Size() ? SeatRotationInWorld(seat) : KQQuat();
}

// --- Stream form

void SimJet::Write(std::ostream& out) const {
    SimVehicle::Write(out);
    VokPut<float>(out, mAltitude);
    // Read takes the values in exactly this order and width, so a change here needs the same
    // change there.
    VokPut<std::uint16_t>(out, GetRoom() ? GetRoomID() : kNoRoom);
    VokPut<float>(out, mAircraft.mInverseMass);
    VokPutVector(out, mAircraft.mReference);
    VokPut<std::int32_t>(out, mAircraft.mBeforeConfigurationIndex);
    VokPut<std::int32_t>(out, mAircraft.mAfterConfigurationIndex);
    const AircraftConfiguration& c = mAircraft.Current();
    VokPutVector(out, c.mPosition);
    for (float value : c.mOrientation.m) VokPut<float>(out, value);
    VokPutVector(out, c.mVelocity);
    VokPutVector(out, c.mForce);
}

void SimJet::Read(std::istream& in) {
    SimVehicle::Read(in);
    if (!in) return;
    VokStreamReader r(in, kWho);
    const float altitude = r.Get<float>();
    const auto room = r.Get<std::uint16_t>();
    const float inverseMass = r.Get<float>();
    const KQVector3 reference = r.Vector();
    const auto before = r.Get<std::int32_t>();
    const auto after = r.Get<std::int32_t>();
    AircraftConfiguration read;
    read.mPosition = r.Vector();
    for (float& value : read.mOrientation.m) value = r.Get<float>();
    read.mVelocity = r.Vector();
    read.mForce = r.Vector();
    if (!r.Ok()) return in.setstate(std::ios::failbit);
    // Checked although Current() masks the index with 1: without the test a streamed 2 would
    // silently select configuration 0. The report names the first bad index of the two.
    if (before < 0 || before > 1 || after < 0 || after > 1) {
        r.Fail("configuration index", static_cast<std::uint64_t>(static_cast<std::uint32_t>(before < 0 || before > 1 ? before : after)));
        return in.setstate(std::ios::failbit);
    }
    bool finite = std::isfinite(altitude) && std::isfinite(inverseMass) && Finite(reference) &&
                  Finite(read.mPosition) && Finite(read.mVelocity) && Finite(read.mForce);
    for (float value : read.mOrientation.m) finite = finite && std::isfinite(value);
    // The room is looked up before anything is stored, so an unknown id fails the read with the
    // jet's own fields untouched.
    KQSimRoom* found = nullptr;
    if (finite && room != kNoRoom) {
        const SimScene* scene = SimScene::Get();
        found = scene ? scene->GetRoomByID(static_cast<short>(room)) : nullptr;
        if (!found) {
            r.Fail("room", room);
            return in.setstate(std::ios::failbit);
        }
    }
    if (!finite) {
        r.Fail("value that is not finite", 0);
        return in.setstate(std::ios::failbit);
    }
    mAltitude = altitude;
    mAircraft.mInverseMass = inverseMass;
    mAircraft.mReference = reference;
    mAircraft.mBeforeConfigurationIndex = before;
    mAircraft.mAfterConfigurationIndex = after;
    // Current() picks by the before index, so this must follow its assignment above; otherwise the
    // pose could land in the other configuration.
    AircraftConfiguration& current = mAircraft.Current();
    current.mPosition = read.mPosition;
    current.mOrientation = read.mOrientation;
    current.mVelocity = read.mVelocity;
    current.mForce = read.mForce;
    // With kNoRoom in the stream the jet keeps the room it had.
    if (found) SetRoom(found);
}
