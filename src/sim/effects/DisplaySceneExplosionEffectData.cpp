/*
 * Packs an explosion's display data into a byte stream, unpacks it again, and recycles the records
 * that carry it. Create takes a record from one shared pool and marks it; Destroy uses that mark
 * to choose between the pool and the base class. Write and Read must keep the same field order,
 * because the flags byte decides whether a water distance follows.
 */
#include "sim/effects/DisplaySceneExplosionEffectData.h"

#include "core/containers/KQMemoryPool.h"
#include "core/debug/KQAssertText.h"
#include "frame/messages/VokStreamReader.h"
#include "sim/payloads/SimWireForms.h"

namespace {

KQMemoryPool<DisplaySceneExplosionEffectData>& Pool() {
    static KQMemoryPool<DisplaySceneExplosionEffectData> pool(
        KQMemoryPool<DisplaySceneExplosionEffectData>::BuildOnFirstUse{}, 32, 1, 1, "DisplaySceneExplosionEffectData");
    return pool;
}

}  // namespace

DisplaySceneExplosionEffectData* DisplaySceneExplosionEffectData::Create() {
    DisplaySceneExplosionEffectData* record = Pool().Allocate();
    if (!record) return nullptr;
    *record = DisplaySceneExplosionEffectData();
    record->InitRefCount();
    // Must come after the assignment above, which resets the mark to false; unmarked, the record
    // would go to KQObject::Destroy instead of its pool.
    record->mPooled = true;
    return record;
}

void DisplaySceneExplosionEffectData::Destroy() {
    if (!mPooled) {
        KQObject::Destroy();
        return;
    }
    Pool().Free(this);
}

void DisplaySceneExplosionEffectData::SetCollisionNormal(const KQVector3& value) {
    KQASSERT_TEXT(value.IsUnit(), "value.IsUnit()");
    mCollisionNormal = value;
}

void DisplaySceneExplosionEffectData::SetRoomID(std::uint16_t value) {
    KQASSERT_TEXT(value < 256, "value < 256");
    mRoomID = value;
}

void DisplaySceneExplosionEffectData::Write(std::ostream& out) const {
    SimWriteLocation(out, mPosition);
    KQASSERT_TEXT(mCollisionNormal.IsUnit(), "mCollisionNormal.IsUnit()");
    SimWriteUnitVector(out, mCollisionNormal);
    VokPut<std::uint8_t>(out, static_cast<std::uint8_t>(mVisualType));
    KQASSERT_TEXT(mRoomID < 256, "mRoomID < 256");
    VokPut<std::uint8_t>(out, static_cast<std::uint8_t>(mRoomID));
    VokPut<std::uint8_t>(out, mFlags);
    if (mFlags & kFlag_Water) VokPut<float>(out, mWaterDistance);
    VokPut<std::uint8_t>(out, static_cast<std::uint8_t>(mSurfaceProperty));
}

void DisplaySceneExplosionEffectData::Read(std::istream& in) {
    VokStreamReader r(in, "DisplaySceneExplosionEffectData::Read");
    // Everything is decoded into locals, so a cut payload can return before any member is
    // overwritten.
    const KQVector3 position = SimReadLocation(r);
    const KQVector3 normal = SimReadUnitVector(r);
    const auto type = r.Get<std::uint8_t>();
    const auto room = r.Get<std::uint8_t>();
    const auto flags = r.Get<std::uint8_t>();
    // With flags 1 no float is taken and the next byte is the surface; with flags 2 or 3 four
    // bytes come first. Without the water flag the record keeps its earlier distance.
    const float water = (r.Ok() && (flags & kFlag_Water)) ? r.Get<float>() : mWaterDistance;
    const auto surface = r.Get<std::uint8_t>();
    if (!r.Ok()) {
        in.setstate(std::ios::failbit);
        return;
    }
    KQASSERT_TEXT(type < kNumberOfVisualTypes, "temp8 < ExplosionData::kNumberOfVisualTypes");
    KQASSERT_TEXT(surface < kNumSurfaceProperties, "temp8 < spNumProperties");
    mPosition = position;
    mCollisionNormal = normal;
    mVisualType = type;
    mRoomID = room;
    mFlags = flags;
    mWaterDistance = water;
    mSurfaceProperty = surface;
}
