// DisplaySceneExplosionEffectData: the payload of the explosion-effect message: where an
// explosion went off, which way the surface it hit faces, which of the explosion's visual
// types to show, the room and the surface under it, and whether it went off in the air or
// near water. Travels between consoles in a compact form of 14 bytes (18 with the water
// distance); its read never runs past the payload and fails the stream when it is cut.
// The simulation's explosions send it; the effects manager shows it.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/math/KQVector.h"
#include "core/object/KQObject.h"

inline constexpr std::uint16_t kClassID_DisplaySceneExplosionEffectData = 187;

class DisplaySceneExplosionEffectData : public KQObject {
public:
    // The visual types of an explosion and the surface properties a payload may name.
    static constexpr std::uint32_t kNumberOfVisualTypes = 14;
    static constexpr std::uint32_t kNumSurfaceProperties = 108;
    static constexpr std::uint16_t kNoRoom = 0xFFFF;
    static constexpr std::uint8_t kFlag_InAir = 1u << 0;
    static constexpr std::uint8_t kFlag_Water = 1u << 1;
    // The media of an explosion as the effects show it.
    enum Medium : std::uint32_t { kMedium_Air = 0, kMedium_Ground = 1, kMedium_Water = 2 };

    DisplaySceneExplosionEffectData() = default;
    // A record of the records' pool with one reference and the initial values (every impact
    // of a barrage makes one); its last release gives it back. Records the class registry
    // makes are plain ones, deleted as ever.
    static DisplaySceneExplosionEffectData* Create();

    std::uint16_t GetClassID() const override { return kClassID_DisplaySceneExplosionEffectData; }

    // Location, unit-vector words, visual type, room, flags, the water distance with the
    // water flag, surface property. A read that does not fit changes nothing and fails the
    // stream; a visual type above 13 or a surface above 107 is reported and kept.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;

    void SetPosition(const KQVector3& position) { mPosition = position; }
    // Reports "value.IsUnit()" for a vector that is not a unit vector, and stores it.
    void SetCollisionNormal(const KQVector3& value);
    void SetVisualType(std::uint32_t type) { mVisualType = type; }
    void SetSurfaceProperty(std::uint32_t property) { mSurfaceProperty = property; }
    // Reports "value < 256" for an id of 256 or more, and stores it.
    void SetRoomID(std::uint16_t value);
    // Bit 0 of the flags from the low bit of the argument.
    void SetInAir(std::uint32_t inAir) {
        mFlags = static_cast<std::uint8_t>((mFlags & ~kFlag_InAir) | (inAir & 1u));
    }
    void SetWaterDistance(float distance) {
        mFlags = static_cast<std::uint8_t>(mFlags | kFlag_Water);
        mWaterDistance = distance;
    }

    const KQVector3& GetPosition() const { return mPosition; }
    const KQVector3& GetCollisionNormal() const { return mCollisionNormal; }
    std::uint32_t GetVisualType() const { return mVisualType; }
    std::uint32_t GetSurfaceProperty() const { return mSurfaceProperty; }
    std::uint16_t GetRoomID() const { return mRoomID; }
    float GetWaterDistance() const { return mWaterDistance; }
    std::uint8_t GetFlags() const { return mFlags; }
    bool IsInAir() const { return (mFlags & kFlag_InAir) != 0; }
    bool IsInWater() const { return (mFlags & kFlag_Water) != 0; }
    // Air before water before ground.
    Medium GetMedium() const { return IsInAir() ? kMedium_Air : IsInWater() ? kMedium_Water : kMedium_Ground; }

protected:
    void Destroy() override;

private:
    KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mCollisionNormal{0.0f, 0.0f, 0.0f};
    std::uint32_t mVisualType = 0;
    std::uint32_t mSurfaceProperty = 0;
    std::uint16_t mRoomID = kNoRoom;
    float mWaterDistance = 0.0f;
    std::uint8_t mFlags = 0;
    bool mPooled = false;
};
