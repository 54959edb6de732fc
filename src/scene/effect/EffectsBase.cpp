/*
 * Blends values over a repeating period: a position between two points, or a number or colour
 * between timed keys. The three compute functions first turn the time into a 0 to 1 fraction with
 * NormalizedTime; the keyed ones then pass it to FindSpan, which picks the pair of keys to mix.
 * They hold no state between calls. The file's one shared variable is the serial counter, which
 * the constructor advances.
 */
#include "scene/effect/EffectsBase.h"

#include <cmath>

#include "scene/objects/KQInstanceObject.h"

namespace {

// Only the default constructor advances this; a copied effect keeps the number of its source.
std::uint32_t gEffectCounter = 0;

// Compares each axis on its own, so rounding noise up to 1e-6 still counts as equal.
bool SamePoint(const KQVector3& a, const KQVector3& b) {
    return std::fabs(a.x - b.x) <= 1e-6f && std::fabs(a.y - b.y) <= 1e-6f && std::fabs(a.z - b.z) <= 1e-6f;
}

// The key interval holding t: its two keys and where t lies between them (0..1). Without
// one: (defaultIndex, defaultIndex) as "no interval", f = t over [0, 1].
struct KeySpan {
    std::int32_t index = -1;  // -1: no interval holds t
    float f = 0.0f;
};

KeySpan FindSpan(float t, std::uint32_t count, const float* keyTimes) {
    KeySpan span;
    // Writing i + 1 < count keeps a count of 0 from wrapping. The first match wins: with keys 0,
    // 0.5 and 1, t = 0.5 gives interval 0 with f = 1, and t = 0.75 gives interval 1 with f = 0.5.
    for (std::uint32_t i = 0; i + 1 < count; ++i) {
        const float ka = keyTimes[i], kb = keyTimes[i + 1];
        if (ka <= t && t <= kb) {
            span.index = static_cast<std::int32_t>(i);
            // Equal key times: a jump; the later key holds.
            span.f = kb - ka > 0.0f ? (t - ka) / (kb - ka) : 1.0f;
            return span;
        }
    }
    span.f = t;  // the default pair spans 0 to 1
    return span;
}

}  // namespace

EffectsBase::EffectsBase() : mSerialNumber(gEffectCounter++) {}

std::uint32_t EffectsBase::GetEffectCounter() { return gEffectCounter; }

KQVector3 EffectsBase::ComputePosition(float time, float period, KQVector3& start, const KQInstanceObject* startNode,
                                       KQVector3& end, const KQInstanceObject* endNode) {
    if (SamePoint(start, end) && startNode == endNode) {
        return startNode ? startNode->GetWorldTransform().TransformPoint(start) : start;
    }
    // These writes reach the caller, so a repeated call needs the node-local points again, or the
    // transform is applied twice.
    if (startNode) start = startNode->GetWorldTransform().TransformPoint(start);
    if (endNode) end = endNode->GetWorldTransform().TransformPoint(end);
    const float t = NormalizedTime(time, period);
    return start + (end - start) * t;
}

float EffectsBase::ComputeKeyedValue(float time, std::uint32_t count, const float* values, const float* keyTimes,
                                     float period) {
    if (count <= 1) return values[0];
    const KeySpan span = FindSpan(NormalizedTime(time, period), count, keyTimes);
    // With both ends at 1 the blend below yields 1 for whatever f FindSpan returned.
    float va = 1.0f, vb = 1.0f;
    if (span.index >= 0) {
        va = values[span.index];
        vb = values[span.index + 1];
    }
    return span.f * vb + (1.0f - span.f) * va;
}

KQColor EffectsBase::ComputeKeyedColor(float time, std::uint32_t count, const KQColor* colours, const float* keyTimes,
                                       float period) {
    // Only red, green and blue are overwritten below, which is how the first key's alpha survives.
    KQColor result = colours[0];
    if (count <= 1) return result;
    const KeySpan span = FindSpan(NormalizedTime(time, period), count, keyTimes);
    KQColor a(0.0f, 0.0f, 0.0f, 0.0f), b(0.0f, 0.0f, 0.0f, 0.0f);
    if (span.index >= 0) {
        a = colours[span.index];
        b = colours[span.index + 1];
    }
    const float f = span.f;
    result.r = f * b.r + (1.0f - f) * a.r;
    result.g = f * b.g + (1.0f - f) * a.g;
    result.b = f * b.b + (1.0f - f) * a.b;
    return result;
}
