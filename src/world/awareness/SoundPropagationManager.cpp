// Sound propagation: a distance law in millibels plus a fixed obstruction when the straight
// line between sound and listener hits the world. Rooms and portals play no part in it.
#include "world/awareness/SoundPropagationManager.h"

#include <cmath>
#include <limits>

#include "core/debug/KQAssert.h"
#include "world/awareness/AwarenessMgr.h"
#include "world/awareness/IAwarenessUnit.h"
#include "world/awareness/IAwarenessWorld.h"

namespace {

// Minimum, roll-off limit and maximum of the noise classes of a shot.
constexpr float kClassRanges[SoundPropagationManager::kNoiseClassCount][3] = {
    {2.0f, 2000.0f, 15.0f},
    {12.0f, 2000.0f, 500.0f},
    {26.0f, 2000.0f, 1000.0f},
    {20.0f, 2000.0f, 1000.0f},
};

// The range of a soldier's noise between two rooms.
constexpr SoundPropagationRange kRoomRange{2.0f, 2000.0f, 20.0f, 0};

// Both the size of the position array in UpdateSource and the most positions the world is asked to
// write into it.
constexpr std::int32_t kMaxLocalListeners = 4;

}  // namespace

// Each noise class gets its own heap copy of its table row, owned by this object and freed in the
// destructor.
SoundPropagationManager::SoundPropagationManager() {
    for (std::int32_t i = 0; i < kNoiseClassCount; ++i) {
        mRanges[i] = new SoundPropagationRange{kClassRanges[i][0], kClassRanges[i][1], kClassRanges[i][2], 0};
    }
}

SoundPropagationManager::~SoundPropagationManager() {
    for (SoundPropagationRange*& range : mRanges) {
        delete range;
        range = nullptr;
    }
}

// The reference points into a range this manager owns, so it must not be kept beyond the manager's
// life.
const SoundPropagationRange& SoundPropagationManager::GetRange(std::int32_t noiseClass) const {
    if (noiseClass < 0) noiseClass = 0;
    if (noiseClass >= kNoiseClassCount) noiseClass = kNoiseClassCount - 1;
    return *mRanges[noiseClass];
}

// The ratio works out as distance over minimum, giving 2000 millibels per tenfold distance. With
// minimum 2 and maximum 20, distance 10 gives 2000 * log10(5), cut to 1397; distance 2 gives 0 and
// distance 20 gives kInaudible. The minimum must be above zero, as it is the divisor.
std::int32_t SoundPropagationManager::DistanceAttenuation(float distance, const SoundPropagationRange& range) {
    if (distance >= range.mMaximumDistance) return kInaudible;
    if (distance <= range.mMinimumDistance) return 0;
    // Past the roll-off limit the attenuation stops growing, until the maximum distance silences
    // the sound.
    const float e = distance < range.mRolloffLimit ? distance : range.mRolloffLimit;
    const double ratio = (static_cast<double>(e) - range.mMinimumDistance) / range.mMinimumDistance + 1.0;
    return static_cast<std::int32_t>(2000.0 * std::log10(ratio));
}

// Reads the distance and obstruction from the cost, so ObstructionCast has to fill it first. The
// sum is not capped and can exceed kInaudible.
std::int32_t SoundPropagationManager::FullAttenuation(SoundPropagationCost& cost, const SoundPropagationRange& range) {
    cost.mTotal = DistanceAttenuation(cost.mDistance, range) + cost.mObstruction + cost.mOcclusion;
    cost.mReferenceDistance = range.mMinimumDistance;
    cost.mComputed = true;
    return cost.mTotal;
}

// The vector must run from the sound to the listener and distance must be its length, because
// their quotient is the unit direction the ray cast requires.
void SoundPropagationManager::ObstructionCast(const KQVector3& from, const KQVector3& vector, float distance,
                                              SoundPropagationCost& cost) const {
    std::int32_t obstruction = 0;
    // A listener exactly at the sound would divide by zero; it counts as unobstructed.
    if (distance != 0.0f && mWorld) {
        const KQVector3 direction = vector / distance;
        if (mWorld->CastAwarenessRay(from, direction, distance, nullptr, nullptr, kObstructionMask)) {
            // The penalty depends on the whole distance, not on what was hit or where: 70 gives
            // 150, 120 gives 300 and 250 gives 600.
            obstruction = distance <= 70.0f ? 150 : (distance <= 200.0f ? 300 : 600);
        }
    }
    cost.SetDistance(distance, obstruction, 0);
}

bool SoundPropagationManager::ComputeLevel(const KQVector3& source, const KQVector3& listener,
                                           const SoundPropagationRange& range, float& level) const {
    const KQVector3 vector = listener - source;
    const float distance = std::sqrt(vector.LengthSquared());
    // Tested before the cast, so that no ray is spent on a listener out of range.
    if (distance >= range.mMaximumDistance) return true;
    SoundPropagationCost cost;
    ObstructionCast(source, vector, distance, cost);
    const std::int32_t total = FullAttenuation(cost, range);
    // With minimum 12 and maximum 500, an obstructed sound at distance 120 costs 2000 + 300 = 2300
    // millibels, which leaves a level of about 75.8; with a free line it is about 78.9.
    level = kFullLevel - static_cast<float>(total) / kMillibelsPerLevel;
    if (level < 0.0f) level = 0.0f;
    return false;
}

void SoundPropagationManager::EmitSound(const KQVector3& where, std::int32_t noiseClass, IAwarenessUnit* emitter,
                                        std::int32_t kind) {
    // The emitter is needed throughout the walk: it is skipped as a listener and its company tells
    // friend from enemy.
    if (!mWorld || !emitter) return;
    SoundPropagationParms parms;
    parms.SetRange(GetRange(noiseClass));
    for (IAwarenessUnit* listener = mWorld->GetFirstAwarenessUnit(); listener;
         listener = listener->GetNextAwarenessUnit()) {
        if (!listener->IsSimHuman() || !listener->IsAware() || listener == emitter) continue;
        if (listener->GetCompanyID() == emitter->GetCompanyID()) continue;
        float level = 0.0f;
        if (ComputeLevel(where, listener->GetViewPosition(), parms.mRange, level)) continue;
        // A level equal to the threshold is still heard. Hearing it raises the listener's
        // threshold, so a quieter sound that follows can be missed.
        if (listener->GetHearingThreshold() > level) continue;
        listener->RaiseHearingThreshold(level);
        if (mOwner) mOwner->AddSound(listener, emitter, where, kind, level);
    }
}

float SoundPropagationManager::GetAttenuation(const KQVector3& source, const KQVector3& listener) const {
    float level = 0.0f;
    // The room range ends at 20, so from that distance on the factor is 0.
    if (ComputeLevel(source, listener, kRoomRange, level)) return 0.0f;
    float factor = std::pow(10.0f, -level / 40.0f);
    if (factor < 0.0f) factor = 0.0f;
    if (factor > 1.0f) factor = 1.0f;
    return factor;
}

void SoundPropagationManager::UpdateSource(SoundPropagationParms& parms) const {
    // Stands in when there is no world or no listener. A sound near the origin is then over 17000
    // away and is culled if its maximum distance is less.
    KQVector3 listener(-10000.0f, -10000.0f, -10000.0f);
    if (mWorld) {
        KQVector3 positions[kMaxLocalListeners];
        const std::int32_t count = mWorld->GetListenerPositions(positions, kMaxLocalListeners);
        if (mWorld->GetActiveLocalPlayerCount() < 2) {
            if (count > 0) listener = positions[0];
        } else {
            // Squared distances are enough to find the nearest, and on a tie the earlier player
            // stays.
            float best = std::numeric_limits<float>::max();
            for (std::int32_t i = 0; i < count && i < kMaxLocalListeners; ++i) {
                const float d = positions[i].DistanceSquared(parms.mPosition);
                if (d < best) {
                    best = d;
                    listener = positions[i];
                }
            }
        }
    }
    const KQVector3 vector = listener - parms.mPosition;
    const float distance = std::sqrt(vector.LengthSquared());
    // Culled without a ray cast; the attenuation in parms keeps its former value.
    if (distance >= parms.mRange.mMaximumDistance) {
        parms.mDistance = distance;
        parms.mCulled = 1;
        return;
    }
    parms.mCulled = ComputePropagation(parms.mPosition, listener, parms, distance, vector);
}

// The listener's position is not used, since vector and distance already describe the line and
// must agree with each other. The range is tested again because this method can also be called
// directly.
std::uint8_t SoundPropagationManager::ComputePropagation(const KQVector3& from, const KQVector3&,
                                                         SoundPropagationParms& parms, float distance,
                                                         const KQVector3& vector) const {
    SoundPropagationCost cost;
    ObstructionCast(from, vector, distance, cost);
    if (cost.mDistance >= parms.mRange.mMaximumDistance) {
        parms.mDistance = cost.mDistance;
        return 1;
    }
    if (parms.HasFlag(SoundPropagationParms::kFlag_TakeI3DL2)) {
        // The sound subsystem applies the block when it next updates the voice.
        parms.mSource = cost.mSource;
        parms.mDistance = cost.mDistance;
        return 0;
    }
    std::int32_t attenuation = 0;
    // The flags have an order: the reverb block wins over the full sum, and the full sum over
    // distance alone.
    if (parms.HasFlag(SoundPropagationParms::kFlag_Full)) {
        attenuation = FullAttenuation(cost, parms.mRange);
    } else if (parms.HasFlag(SoundPropagationParms::kFlag_Distance) ||
               parms.HasFlag(SoundPropagationParms::kFlag_DistanceAlt)) {
        attenuation = DistanceAttenuation(cost.mDistance, parms.mRange);
    } else {
        KQASSERT(false);
    }
    // The 16-bit field keeps an attenuation far past the inaudible one from wrapping.
    const std::int32_t clamped = attenuation > 32767 ? 32767 : attenuation;
    // Stored negated: an attenuation of 2300 becomes -2300.
    parms.mAttenuation = static_cast<std::int16_t>(-clamped);
    // A sound beyond inaudible reports 2000 in place of its real distance. With minimum 1, an
    // obstructed sound at 1500 costs 6352 + 600 = 6952 and does so; exactly 6400 keeps its
    // distance.
    parms.mDistance = attenuation > kInaudible ? 2000.0f : cost.mDistance;
    return 0;
}
