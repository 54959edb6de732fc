// AwarenessMgr: what every soldier and vehicle knows of the others, refreshed once a frame
// by the simulation manager. For now it keeps the count of its updates and resets and the
// notices of the frame (near misses, explosions heard, gunshot sounds), by object id.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"

class AwarenessMgr {
public:
    // One notice: who heard it, the source object (0xFFFFFFFF none), where, and its kind.
    struct Notice {
        std::uint32_t mListener = 0xFFFFFFFFu;
        std::uint32_t mSource = 0xFFFFFFFFu;
        KQVector3 mPosition{0.0f, 0.0f, 0.0f};
        std::int32_t mKind = 0;
    };

    // At most this many notices of a kind a frame; a flood of them keeps the first.
    static constexpr std::uint32_t kMaxNoticesPerFrame = 256;

    // The notices of the frame are forgotten when the next one begins.
    void Update() {
        ++mUpdateCount;
        mNearMisses.RemoveAll();
        mExplosions.RemoveAll();
        mSounds.RemoveAll();
    }
    // Forgets what every object knows (a mission restarts).
    void Reset() {
        ++mResetCount;
        mNearMisses.RemoveAll();
        mExplosions.RemoveAll();
        mSounds.RemoveAll();
    }
    void Clear() { mUpdateCount = 0; }

    // A soldier had a shot pass near it from the shooter at the source.
    void NoteNearMiss(std::uint32_t soldier, std::uint32_t shooter, const KQVector3& source) {
        if (mNearMisses.Size() < kMaxNoticesPerFrame) mNearMisses.Add({soldier, shooter, source, 0});
    }
    // A soldier heard an explosion (kind 0 a projectile, 1 a placed explosive).
    void NoteExplosionHeard(std::uint32_t soldier, std::uint32_t source, const KQVector3& position, std::int32_t kind) {
        if (mExplosions.Size() < kMaxNoticesPerFrame) mExplosions.Add({soldier, source, position, kind});
    }
    // An object fired: the shot's sound at its position, with the fire mode and sound kind.
    void NoteGunshotSound(std::uint32_t object, const KQVector3& position, std::int32_t fireMode, std::int32_t kind) {
        if (mSounds.Size() < kMaxNoticesPerFrame) mSounds.Add({0xFFFFFFFFu, object, position, fireMode * 256 + kind});
    }

    std::uint32_t GetUpdateCount() const { return mUpdateCount; }
    std::uint32_t GetResetCount() const { return mResetCount; }
    const KQArray<Notice>& GetNearMisses() const { return mNearMisses; }
    const KQArray<Notice>& GetExplosionsHeard() const { return mExplosions; }
    const KQArray<Notice>& GetGunshotSounds() const { return mSounds; }

private:
    std::uint32_t mUpdateCount = 0;
    std::uint32_t mResetCount = 0;
    KQArray<Notice> mNearMisses{8};
    KQArray<Notice> mExplosions{8};
    KQArray<Notice> mSounds{8};
};
