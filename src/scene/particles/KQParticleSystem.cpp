#include "scene/particles/KQParticleSystem.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
#include "core/math/KQSinCos.h"
#include "render/KQRenderer.h"
#include "scene/camera/KQCamera.h"
#include "scene/model/KQPointModel.h"
#include "scene/model/KQShaderJoin.h"
#include "scene/particles/KQGravityForce.h"
#include "scene/particles/KQWindForce.h"

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

std::int32_t KeyCount(std::int32_t count) {
    return count > KQParticleDefinition::kMaxKeys ? KQParticleDefinition::kMaxKeys : count;
}

// The blend record of each mode.
constexpr KQBlendState kBlendModes[4] = {
    {kBlend_On, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha},
    {kBlend_On, kBlendFactor_One, kBlendFactor_One},
    {kBlend_On, kBlendFactor_DestColor, kBlendFactor_Zero},
    {kBlend_On, kBlendFactor_SrcAlpha, kBlendFactor_One},
};

// Particles are animated in blocks of this many: each step of a block is a loop of fixed
// length over local arrays with no branch on the particles' values, so the steps of
// neighbouring particles overlap (and a compiler may do several lanes at once).
constexpr std::uint32_t kBlock = 8;

std::uint32_t PaddedCount(std::uint32_t n) { return (n + kBlock - 1) / kBlock * kBlock; }

// A key table made ready for a frame's positions: its pairs of neighbouring keys (four keys
// at most, so three pairs; a missing pair holds no position), then in the last slot the pair
// that stands where no pair holds a position: keys (0, start) and (1, start). C channels of
// values share the key times.
template <int C>
struct KeyPairs {
    static constexpr std::int32_t kPairs = KQParticleDefinition::kMaxKeys - 1;
    static constexpr std::int32_t kNone = kPairs;
    static constexpr std::int32_t kSlots = kPairs + 1;

    // value(k, c): channel c of key k.
    template <class Value>
    KeyPairs(const float* times, std::int32_t count, float start, Value value) {
        const std::int32_t pairs = KeyCount(count) - 1;
        usedPairs = pairs > 0 ? pairs : 0;
        for (std::int32_t k = 0; k < kPairs; ++k) {
            const bool used = k < pairs;
            from[k] = used ? times[k] : std::numeric_limits<float>::infinity();
            to[k] = used ? times[k + 1] : -std::numeric_limits<float>::infinity();
            for (int c = 0; c < C; ++c) {
                first[c][k] = used ? value(k, c) : 0.0f;
                second[c][k] = used ? value(k + 1, c) : 0.0f;
            }
        }
        from[kNone] = 0.0f;
        to[kNone] = 1.0f;
        for (int c = 0; c < C; ++c) first[c][kNone] = second[c][kNone] = start;
        // Keys at one time: the first holds. A span that is a power of two has an exact
        // reciprocal, and a product by it rounds as the quotient does; when every span is
        // one (or no span), the weights need no division.
        for (std::int32_t k = 0; k < kSlots; ++k) {
            if (k < kPairs && k >= pairs) continue;
            const float span = to[k] - from[k];
            apart[k] = span != 0.0f;
            divisor[k] = apart[k] ? span : 1.0f;
            const std::uint32_t bits = std::bit_cast<std::uint32_t>(span) & 0x7FFFFFFFu;
            const bool powerOfTwo = (bits & 0x007FFFFFu) == 0 && bits >= 0x00800000u && bits < 0x7F800000u;
            reciprocal[k] = powerOfTwo ? 1.0f / span : 0.0f;
            multiplies &= powerOfTwo || !apart[k];
        }
    }

    // The last pair whose times hold u (as a scan from the last pair would stop at it), or
    // kNone; chosen without a branch.
    std::int32_t Find(float u) const {
        std::int32_t found = kNone;
        for (std::int32_t k = 0; k < kPairs; ++k) {
            // As a product rather than a choice, which the compiler would make a branch.
            const std::int32_t holds = static_cast<std::int32_t>(from[k] <= u) & static_cast<std::int32_t>(u <= to[k]);
            found += holds * (k - found);
        }
        return found;
    }
    // How far u lies from key k towards key k + 1, (u - from) / (to - from).
    float Weight(std::int32_t k, float u) const {
        const float offset = u - from[k];
        return multiplies ? offset * reciprocal[k] : offset / divisor[k];
    }
    // Channel c between the keys of pair k at that weight.
    float Blend(std::int32_t k, int c, float w) const {
        const float blended = w * second[c][k] + (1.0f - w) * first[c][k];
        return apart[k] ? blended : first[c][k];
    }
    float Value(float u) const {
        const std::int32_t k = Find(u);
        return Blend(k, 0, Weight(k, u));
    }
    // The same key times, bit for bit: the same pair and weight at every position.
    template <int D>
    bool SameTimes(const KeyPairs<D>& other) const {
        return std::memcmp(from, other.from, sizeof from) == 0 && std::memcmp(to, other.to, sizeof to) == 0;
    }

    float from[kSlots] = {};
    float to[kSlots] = {};
    float first[C][kSlots] = {};
    float second[C][kSlots] = {};
    bool apart[kSlots] = {};
    float divisor[kSlots] = {1.0f, 1.0f, 1.0f, 1.0f};
    float reciprocal[kSlots] = {};
    bool multiplies = true;
    std::int32_t usedPairs = 0;  // the pairs from the first on that keys make; the others hold no position
};

KeyPairs<1> ScalarKeys(const float* times, const float* values, std::int32_t count, float start) {
    return KeyPairs<1>(times, count, start, [values](std::int32_t k, int) { return values[k]; });
}

// The life positions of N particles for keys that repeat every period when cycling, held
// to [0, 1]. Without cycling a lifetime of 0 stays on the first key.
template <int N>
inline void KeyPositions(const float* age, const float* lifetime, std::int32_t cycle, float period, float (&u)[N]) {
    if (cycle == 0) {
        for (int j = 0; j < N; ++j) {
            const bool lives = lifetime[j] > 0.0f;
            const float position = age[j] / (lives ? lifetime[j] : 1.0f);
            u[j] = lives ? position : 0.0f;
        }
    } else if (period > 0.0f) {
        for (int j = 0; j < N; ++j) u[j] = std::fmod(age[j], period) / period;
    } else {
        for (int j = 0; j < N; ++j) u[j] = 0.0f;
    }
    for (int j = 0; j < N; ++j) u[j] = u[j] < 0.0f ? 0.0f : (u[j] > 1.0f ? 1.0f : u[j]);
}

// What the animation of a frame reads from the definition, copied once so that the stores
// into the particles cannot be taken to change it.
struct Animation {
    explicit Animation(const KQParticleDefinition& d)
        : size(ScalarKeys(d.sizeKeyTime, d.sizeKeyValue, d.numSizeKeys, 1.0f)),
          alpha(ScalarKeys(d.alphaKeyTime, d.alphaKeyValue, d.numAlphaKeys, 1.0f)),
          // No pair of keys covering the position gives black.
          colour(d.colorKeyTime, d.numColorKeys, 0.0f,
                 [&d](std::int32_t k, int c) { return c == 0 ? d.colorKeyValue[k].x : c == 1 ? d.colorKeyValue[k].y : d.colorKeyValue[k].z; }),
          sizeKeyed(d.numSizeKeys > 1), colourKeyed(d.numColorKeys > 1), alphaKeyed(d.numAlphaKeys > 1),
          sizeCycle(d.sizeCycle), colourCycle(d.colorCycle), alphaCycle(d.alphaCycle),
          sizePeriod(d.sizePeriod), colourPeriod(d.colorPeriod), alphaPeriod(d.alphaPeriod),
          size0(d.sizeKeyValue[0]), alpha0(d.alphaKeyValue[0]), colour0(d.colorKeyValue[0]) {
        const auto sameCycle = [](std::int32_t cycleA, float periodA, std::int32_t cycleB, float periodB) {
            // Without cycling the period is not read; with it, equal periods give equal positions.
            return cycleA == cycleB && (cycleA == 0 || periodA == periodB);
        };
        colourSharesSize = sizeKeyed && sameCycle(colourCycle, colourPeriod, sizeCycle, sizePeriod);
        alphaSharesSize = sizeKeyed && sameCycle(alphaCycle, alphaPeriod, sizeCycle, sizePeriod);
        alphaSharesColour = colourKeyed && sameCycle(alphaCycle, alphaPeriod, colourCycle, colourPeriod);
        alphaSharesColourKeys = alphaSharesColour && alpha.SameTimes(colour);
    }

    KeyPairs<1> size, alpha;
    KeyPairs<3> colour;
    bool sizeKeyed, colourKeyed, alphaKeyed;  // more than one key: the values follow the position
    std::int32_t sizeCycle, colourCycle, alphaCycle;
    float sizePeriod, colourPeriod, alphaPeriod;
    float size0, alpha0;
    KQVector3 colour0;
    bool colourSharesSize = false, alphaSharesSize = false, alphaSharesColour = false;
    // Alpha at the colour's positions (found the same way) over the colour's key times: the
    // colour's pairs and weights serve it.
    bool alphaSharesColourKeys = false;
};

#if defined(__SSE2__)
// Four particles side by side in SSE2 vectors: each step is the IEEE operation the scalar
// form above does (a product, a quotient, a comparison, a choice made with a mask), in the
// same order, so every lane gives that form's bits.

// mask ? a : b.
inline __m128 Choose(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }

// What a key table gives four positions: each lane's pair (its start time, the divisor or
// reciprocal its weight takes, whether its keys are apart) and its values, C channels.
template <int C>
struct PairLanes {
    __m128 from, scale, apart;
    __m128 first[C], second[C];
};

// A key table in vectors whose four lanes are equal. C channels: a table's own, and (for
// alpha over the colour's key times) another's at the same times.
template <int C>
struct KeyLanes {
    static constexpr std::int32_t kSlots = KeyPairs<1>::kSlots;
    static constexpr std::int32_t kNone = KeyPairs<1>::kNone;

    template <int D>
    explicit KeyLanes(const KeyPairs<D>& keys) : pairs(keys.usedPairs), multiplies(keys.multiplies) {
        for (std::int32_t k = 0; k < pairs; ++k) everyPairApart &= keys.apart[k];
        for (std::int32_t k = 0; k < kSlots; ++k) {
            PairLanes<C>& pair = slot[k];
            pair.from = _mm_set1_ps(keys.from[k]);
            to[k] = _mm_set1_ps(keys.to[k]);
            pair.scale = _mm_set1_ps(keys.multiplies ? keys.reciprocal[k] : keys.divisor[k]);
            pair.apart = _mm_castsi128_ps(_mm_set1_epi32(keys.apart[k] ? -1 : 0));
            for (int c = 0; c < C; ++c) pair.first[c] = pair.second[c] = _mm_setzero_ps();
        }
        for (int c = 0; c < D && c < C; ++c) Channel(c, keys, c);
    }
    // Channel c from channel `source` of a table with the same key times.
    template <int D>
    void Channel(int c, const KeyPairs<D>& keys, int source) {
        for (std::int32_t k = 0; k < kSlots; ++k) {
            slot[k].first[c] = _mm_set1_ps(keys.first[source][k]);
            slot[k].second[c] = _mm_set1_ps(keys.second[source][k]);
        }
    }

    // Calls use(pair) with the pair of each lane as Find chooses it: the last that holds the
    // position, else the one for no pair. When the four agree, that pair's own slot;
    // otherwise one chosen lane by lane with masks (no branch on which lanes, which would be
    // a guess). The count of pairs in use picks a search of that many steps, written out.
    template <class Use>
    [[gnu::always_inline]] void WithPair(__m128 u, Use&& use) const {
        switch (pairs) {
            case 0: use(slot[kNone]); return;
            case 1: WithPairAmong<1>(u, use); return;
            case 2: WithPairAmong<2>(u, use); return;
            default: WithPairAmong<3>(u, use); return;
        }
    }
    template <std::int32_t kPairs, class Use>
    [[gnu::always_inline]] void WithPairAmong(__m128 u, Use& use) const {
        __m128 holds[kPairs];
        __m128i index = _mm_set1_epi32(kNone);
        for (std::int32_t k = 0; k < kPairs; ++k) {
            holds[k] = _mm_and_ps(_mm_cmple_ps(slot[k].from, u), _mm_cmple_ps(u, to[k]));
            const __m128i mask = _mm_castps_si128(holds[k]);
            index = _mm_or_si128(_mm_and_si128(mask, _mm_set1_epi32(k)), _mm_andnot_si128(mask, index));
        }
        const __m128i firstLane = _mm_shuffle_epi32(index, 0);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(index, firstLane)) == 0xFFFF) {
            use(slot[_mm_cvtsi128_si32(index)]);
            return;
        }
        PairLanes<C> mixed = slot[kNone];
        for (std::int32_t k = 0; k < kPairs; ++k) {
            const PairLanes<C>& pair = slot[k];
            mixed.from = Choose(holds[k], pair.from, mixed.from);
            mixed.scale = Choose(holds[k], pair.scale, mixed.scale);
            mixed.apart = Choose(holds[k], pair.apart, mixed.apart);
            for (int c = 0; c < C; ++c) {
                mixed.first[c] = Choose(holds[k], pair.first[c], mixed.first[c]);
                mixed.second[c] = Choose(holds[k], pair.second[c], mixed.second[c]);
            }
        }
        use(mixed);
    }
    // As Weight and Blend.
    __m128 Weight(const PairLanes<C>& pair, __m128 u) const {
        const __m128 offset = _mm_sub_ps(u, pair.from);
        return multiplies ? _mm_mul_ps(offset, pair.scale) : _mm_div_ps(offset, pair.scale);
    }
    __m128 Blend(const PairLanes<C>& pair, int c, __m128 w) const {
        const __m128 blended = _mm_add_ps(_mm_mul_ps(w, pair.second[c]),
                                          _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(1.0f), w), pair.first[c]));
        return everyPairApart ? blended : Choose(pair.apart, blended, pair.first[c]);
    }
    [[gnu::always_inline]] __m128 Value(__m128 u) const {
        __m128 value;
        WithPair(u, [&](const PairLanes<C>& pair) __attribute__((always_inline)) {
            value = Blend(pair, 0, Weight(pair, u));
        });
        return value;
    }

    PairLanes<C> slot[kSlots];
    __m128 to[kSlots];
    std::int32_t pairs;
    bool multiplies;
    // No pair has its keys at one time (the one for no pair never has): every blend holds.
    bool everyPairApart = true;
};

// KeyPositions for four particles.
inline __m128 KeyPositions4(const float* age, const float* lifetime, std::int32_t cycle, float period) {
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    __m128 u = zero;
    if (cycle == 0) {
        const __m128 span = _mm_loadu_ps(lifetime);
        const __m128 lives = _mm_cmpgt_ps(span, zero);
        u = _mm_and_ps(lives, _mm_div_ps(_mm_loadu_ps(age), Choose(lives, span, one)));
    } else if (period > 0.0f) {
        alignas(16) float remainder[4];
        for (int j = 0; j < 4; ++j) remainder[j] = std::fmod(age[j], period);
        u = _mm_div_ps(_mm_load_ps(remainder), _mm_set1_ps(period));
    }
    // max(0, u) is u < 0 ? 0 : u, and min(1, u) is u > 1 ? 1 : u (a NaN stays).
    return _mm_min_ps(one, _mm_max_ps(zero, u));
}

// KQColor::ToARGB of four colours.
inline __m128i PackARGB(__m128 red, __m128 green, __m128 blue, __m128 alpha) {
    const auto byte = [](__m128 channel) {
        // max(x, 0) is x > 0 ? x : 0 (NaN to 0), min(x, 255) is x < 255 ? x : 255; the
        // conversion rounds in the current rounding, as the sum with 1.5 x 2^23 does.
        const __m128 held = _mm_min_ps(_mm_max_ps(_mm_mul_ps(channel, _mm_set1_ps(255.0f)), _mm_setzero_ps()),
                                       _mm_set1_ps(255.0f));
        return _mm_cvtps_epi32(held);
    };
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(byte(alpha), 24), _mm_slli_epi32(byte(red), 16)),
                        _mm_or_si128(_mm_slli_epi32(byte(green), 8), byte(blue)));
}

// The Animation's tables in vectors; alpha rides on the colour's pairs when it shares
// their key times.
struct AnimationLanes {
    explicit AnimationLanes(const Animation& keys) : size(keys.size), alpha(keys.alpha), colour(keys.colour) {
        if (keys.alphaSharesColourKeys) colour.Channel(3, keys.alpha, 0);
    }
    KeyLanes<1> size, alpha;
    KeyLanes<4> colour;
};
#endif

float R() { return gEffectsRandom.UnitFloat(__FILE__, __LINE__); }
float R2() { return gEffectsRandom.FloatRange(0.0f, 2.0f, __FILE__, __LINE__); }

}  // namespace

KQParticleSystem::KQParticleSystem() : KQBaseObject(kMemoryBlock_None, kObjectType_ParticleSystem) {}

KQGravityForce& KQParticleSystem::GetGravityForce() {
    static KQGravityForce gravity;
    return gravity;
}

KQWindForce& KQParticleSystem::GetWindForce() {
    static KQWindForce wind;
    return wind;
}

KQParticleSystem::~KQParticleSystem() { delete mPointModel; }

void KQParticleSystem::CopyDefinition(const KQParticleSystem& other) {
    mDef = other.mDef;
    if (other.mTextureSet && mPointModel) SetTexture(other.mTextureName.CStr());
    if (mPointModel && other.mPointModel) mPointModel->SetBlendState(other.mPointModel->GetBlendState());
    mPerpendicular1 = other.mPerpendicular1;
    mPerpendicular2 = other.mPerpendicular2;
    // The pool keeps the capacity it was made with; no live particle beyond it.
    if (mNumberOfUsedParticles > mNumberOfParticles) mNumberOfUsedParticles = mNumberOfParticles;
}

void KQParticleSystem::SetNumberOfParticles(std::uint32_t n) {
    KQBlendState previousBlend{kBlend_Off, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha};
    const bool hadModel = mPointModel != nullptr;
    if (hadModel) previousBlend = mPointModel->GetBlendState();
    delete mPointModel;
    mPointModel = nullptr;

    mNumberOfParticles = n;
    mCapacity = n;
    mNumberOfUsedParticles = 0;
    const std::uint32_t padded = PaddedCount(n);
    mVelocity.assign(n + 1, KQVector3(0.0f, 0.0f, 0.0f));
    mSpinAngle.assign(padded, 0.0f);
    mSpinAxis.assign(n, KQVector3(0.0f, 0.0f, 1.0f));
    mSpinRate.assign(padded, 0.0f);
    mAge.assign(padded, 0.0f);
    mLifetime.assign(padded, 0.0f);
    mBaseSize.assign(padded, 0.0f);
    mBirthPosition.assign(n, KQVector3(0.0f, 0.0f, 0.0f));
    std::uint32_t points = n;
    if (mDef.spawnType == 4) {
        // The child kind: its capacity follows a factor no definition sets, so it stays empty.
        const float children = static_cast<float>(n) * (mDef.life + mDef.lifeVar) * 15.0f * mChildFactor;
        mChildNumberOfParticles = children > 0.0f ? static_cast<std::uint32_t>(children) : 0u;
        mChildNumberOfUsedParticles = 0;
        points = mChildNumberOfParticles;
    }
    mPointModel = new KQPointModel;
    mPointModel->SetNumberOfVertices(points);
    mPointModel->SetNumberOfPoints(points);
    mPointModel->SetAllSizes(mDef.size);
    mPointModel->SetMaxSize(mDef.size + mDef.sizeVar);
    mPointModel->SetDepthState(kDepth_On, kCompare_LessEqual, kDepthWrite_Off);
    if (mTextureSet) {
        if (KQRenderer* renderer = KQRenderer::Get()) {
            mPointModel->SetSurface(renderer->GetSurface(mTextureName.CStr(), kSurfaceMemoryBlock), kAddress_Clamp);
        }
        if (hadModel) mPointModel->SetBlendState(previousBlend);
    }
}

void KQParticleSystem::LimitNumberOfParticles(std::uint32_t n) {
    mNumberOfParticles = n < mCapacity ? n : mCapacity;
    mNumberOfUsedParticles = 0;
    mPendingBirths = 0;
    if (mPointModel) mPointModel->SetNumberOfPoints(0);
    mHasLiveParticles = false;
}

void KQParticleSystem::Restart() {
    mNumberOfUsedParticles = 0;
    mPendingBirths = 0;
    mLastTime = -1.0f;
    mEmitTime = 0.0f;
    mFinished = false;
    mHasLiveParticles = false;
    if (mPointModel) mPointModel->SetNumberOfPoints(0);
}

void KQParticleSystem::SetDirection(const KQVector3& v) {
    mDef.direction = v.Normalized();
    const float x = v.x, y = v.y, z = v.z;
    if ((z <= x && x <= y) || (z > x && z <= y)) {
        mPerpendicular1 = KQVector3(0.0f, 0.0f, 1.0f);
        mPerpendicular2 = KQVector3(1.0f, 0.0f, 0.0f);
    } else if (z <= x && x > y) {
        mPerpendicular1 = KQVector3(0.0f, 1.0f, 0.0f);
        mPerpendicular2 = KQVector3(0.0f, 0.0f, 1.0f);
    } else {
        mPerpendicular1 = KQVector3(1.0f, 0.0f, 0.0f);
        mPerpendicular2 = KQVector3(0.0f, 1.0f, 0.0f);
    }
}

void KQParticleSystem::SetTexture(const char* path) {
    if (!mPointModel || !path) return;
    mTextureSet = true;
    const char* slash = std::strrchr(path, '\\');
    mTextureName = slash ? slash + 1 : path;
    if (KQRenderer::Get()) mPointModel->SetSurface(KQRenderer::Get()->GetSurface(path, kSurfaceMemoryBlock),
                                                   kAddress_Clamp);
}

void KQParticleSystem::SetBlendMode(std::int32_t mode) {
    if (!mPointModel || mode < 0 || mode > 3) return;
    mPointModel->SetBlendState(kBlendModes[mode]);
}

std::int32_t KQParticleSystem::GetBlendMode() const {
    if (!mPointModel) return 0;
    const KQBlendState& state = mPointModel->GetBlendState();
    for (std::int32_t mode = 0; mode < 4; ++mode) {
        const KQBlendState& b = kBlendModes[mode];
        if (state.mode == b.mode && state.source == b.source && state.destination == b.destination) return mode;
    }
    return 0;
}

void KQParticleSystem::ComputeBoundingSphere() {
    KQASSERT(mPointModel);
    mLocalSphere = KQBoundingSphere(KQVector3(0.0f, 0.0f, 0.0f),
                                    (1.0f + mDef.speedVar) * mDef.speed * (mDef.life + mDef.lifeVar));
}

KQBoundbox KQParticleSystem::GetBoundingBox() {
    ComputeBoundingSphere();
    const float r = mLocalSphere.GetRadius();
    KQBoundbox box;
    box.AddPoint(KQVector3(-r, -r, -r));
    box.AddPoint(KQVector3(r, r, r));
    return box;
}

void KQParticleSystem::RemoveParticle(std::uint32_t i) {
    if (!KQVERIFY(i < mNumberOfParticles) || mNumberOfUsedParticles == 0 || !mPointModel) return;
    const std::uint32_t last = mNumberOfUsedParticles - 1;
    if (i != last && i < mPointModel->GetNumberOfVertices() && last < mPointModel->GetNumberOfVertices()) {
        KQPointVertex* points = mPointModel->GetPoints();
        const std::uint32_t index = points[i].index;
        points[i] = points[last];
        points[i].index = index;
        mVelocity[i] = mVelocity[last];
        mSpinAngle[i] = mSpinAngle[last];
        mSpinAxis[i] = mSpinAxis[last];
        mSpinRate[i] = mSpinRate[last];
        mAge[i] = mAge[last];
        mLifetime[i] = mLifetime[last];
        mBaseSize[i] = mBaseSize[last];
        mBirthPosition[i] = mBirthPosition[last];
    }
    --mNumberOfUsedParticles;
    KQASSERT(mNumberOfUsedParticles <= mNumberOfParticles);
    mPointModel->SetNumberOfPoints(mNumberOfUsedParticles);
}

float KQParticleSystem::ComputeTime(float t) {
    if (mDef.firstUpdate) {
        mDef.firstUpdate = false;
        if (mDef.animationType == 1) mDef.animationPhase = mDef.keyStartTime - mDef.animationFrequency * t;
    }
    const float x = mDef.animationFrequency * t + mDef.animationPhase;
    const float span = mDef.keyEndTime - mDef.keyStartTime;
    float tau = 0.0f;
    switch (mDef.cycleType) {
        case 0: tau = x; break;
        case 1: tau = span != 0.0f ? std::fmod(x, span) + mDef.keyStartTime : mDef.keyStartTime; break;
        case 2:
            if (span != 0.0f) {
                const float f = std::fmod(x, 2.0f * span);
                tau = f <= span ? mDef.keyStartTime + f : mDef.keyEndTime - (f - span);
            } else {
                tau = mDef.keyStartTime;
            }
            break;
        default: KQASSERT(0); tau = 0.0f; break;
    }
    if (tau > mDef.keyEndTime) {
        mFinished = true;
        return mDef.keyEndTime;
    }
    if (tau < mDef.keyStartTime) return mDef.keyStartTime;
    return tau;
}

void KQParticleSystem::Update(float t, const KQTransform& transform) {
    const float tau = ComputeTime(t);
    const float keySpan = mDef.keyEndTime - mDef.keyStartTime;
    // Equal key times map no animation time at all.
    const float scale = keySpan != 0.0f ? (mDef.animStop - mDef.animStart) / keySpan : 0.0f;
    if (tau == 0.0f) {
        mLastTime = 0.0f;
        mEmitTime = 0.0f;
        return;
    }
    if (mLastTime <= 0.0f) {
        mEmitTime += (tau - mLastTime) * scale;
        mLastTime = tau;
        return;
    }
    const float d = tau - mLastTime;
    if (d > -0.001f && d < 0.001f) {
        mEmitTime += d * scale;
        return;
    }
    if (tau < mLastTime) mLastTime = tau;
    if (tau >= mLastTime && mPointModel && mDef.spawnType != 4) Advance(tau, transform);
}

float KQParticleSystem::InterpolateKeys(const float* times, const float* values, std::int32_t count, float u,
                                        float start) {
    return ScalarKeys(times, values, count, start).Value(u);
}

std::uint32_t KQParticleSystem::DesiredBirths(float T) const {
    const float S = mDef.emitterStart, E = mDef.emitterStop, W = mEmitTime;
    const float N = static_cast<float>(mNumberOfParticles);
    // An emitter interval of no length (or backwards) gives no particles.
    if (!(E > S)) return 0;
    float desired = 0.0f;
    if (T < S) {
        desired = 0.0f;
    } else if (T < S + W) {
        desired = T > E ? N : N * (T - S) / (E - S);
    } else if (T < E) {
        desired = N * W / (E - S);
    } else if (T < E + W) {
        desired = N * (W - (T - E)) / (E - S);
    }
    KQASSERT_TEXT(desired <= N, "desired <= mNumberOfParticles");
    if (!(desired > 0.0f)) return 0;
    return desired >= N ? mNumberOfParticles : static_cast<std::uint32_t>(desired);
}

void KQParticleSystem::Advance(float tau, const KQTransform& transform) {
    const float keySpan = mDef.keyEndTime - mDef.keyStartTime;
    const float scale = keySpan != 0.0f ? (mDef.animStop - mDef.animStart) / keySpan : 0.0f;
    const float dt = (tau - mLastTime) * scale;
    if (dt < 0.001f) {
        mEmitTime += dt;
        return;
    }
    const float T = tau * scale;

#if defined(__SSE2__)
    // Four at a time to the next that dies, which takes the last one's place and is looked
    // at again. The fours start at multiples of four (the arrays are padded to whole blocks);
    // lanes before i and past the live particles are left out.
    const __m128 step = _mm_set1_ps(dt);
    for (std::uint32_t i = 0; i < mNumberOfUsedParticles;) {
        const std::uint32_t four = i & ~3u;
        const std::uint32_t lanes = mNumberOfUsedParticles - four < 4 ? mNumberOfUsedParticles - four : 4;
        const __m128 older = _mm_add_ps(_mm_loadu_ps(mAge.data() + four), step);
        const int looked = ((1 << lanes) - 1) & ~((1 << (i - four)) - 1);
        const int dies = _mm_movemask_ps(_mm_cmpgt_ps(older, _mm_loadu_ps(mLifetime.data() + four))) & looked;
        if (dies == 0) {
            i = four + 4;
            continue;
        }
        i = four + static_cast<std::uint32_t>(std::countr_zero(static_cast<unsigned>(dies)));
        RemoveParticle(i);
    }
#else
    for (std::uint32_t i = 0; i < mNumberOfUsedParticles;) {
        if (mAge[i] + dt > mLifetime[i]) {
            RemoveParticle(i);
        } else {
            ++i;
        }
    }
#endif

    KQPointVertex* points = mPointModel->GetPoints();
    const std::uint32_t live =
        mNumberOfUsedParticles < mPointModel->GetNumberOfVertices() ? mNumberOfUsedParticles : mPointModel->GetNumberOfVertices();
    // Without forces a particle's step is taken in the animation's pass over it.
    const bool forces = mDef.gravity || mDef.wind || mDef.accelerate;
    if (forces) Move(points, live, dt, T);
    Animate(points, live, dt, !forces);
    if (mDef.gridTexture && mDef.numFrames > 0 && mDef.gridTexturePeriod > 0.0f) {
        // A grid texture's frame runs through the grid once a period of the particle's age.
        const float period = mDef.gridTexturePeriod;
        const float frames = static_cast<float>(mDef.numFrames);
        for (std::uint32_t i = 0; i < live; ++i) {
            points[i].frame = std::floor(std::fmod(mAge[i], period) / period * frames);
        }
    }

    mEmitTime += dt;
    std::uint32_t desired = DesiredBirths(T);
    const bool emitted = desired != 0;
    desired += mPendingBirths;
    const std::uint32_t free = mNumberOfParticles - mNumberOfUsedParticles;
    std::uint32_t births = desired;
    if (desired > free) {
        births = free;
        mPendingBirths = desired - free;
    } else {
        mPendingBirths = 0;
    }
    if (emitted) mEmitTime = 0.0f;
    for (std::uint32_t j = 0; j < births; ++j) Birth(mNumberOfUsedParticles + j, dt, transform);

    mNumberOfUsedParticles += births;
    KQASSERT(mNumberOfUsedParticles <= mNumberOfParticles);
    mPointModel->SetNumberOfPoints(mNumberOfUsedParticles);
    mHasLiveParticles = mNumberOfUsedParticles != 0;
    mLastTime = tau;
}

void KQParticleSystem::Move(KQPointVertex* points, std::uint32_t live, float dt, float elapsed) {
    KQForce* gravity = mDef.gravity ? &GetGravityForce() : nullptr;
    KQForce* wind = mDef.wind ? &GetWindForce() : nullptr;
    const bool accelerate = mDef.accelerate;
    const float accelerationMult = mDef.accelerationMult, gravityMult = mDef.gravityMult, windMult = mDef.windMult;
    for (std::uint32_t i = 0; i < live; ++i) {
        KQPointVertex& point = points[i];
        const KQVector3 previous = point.position;
        KQVector3& velocity = mVelocity[i];
        if (accelerate) velocity += velocity * dt * accelerationMult;
        const float lifeFactor = mLifetime[i] != 0.0f ? 6.0f / mLifetime[i] : 0.0f;
        float step = dt;
        if (gravity) gravity->Apply(previous, point.position, velocity, lifeFactor, step, elapsed, gravityMult);
        if (wind) wind->Apply(previous, point.position, velocity, lifeFactor, step, elapsed, windMult);
        point.position += velocity * dt;
    }
}

#if defined(__SSE2__)
namespace {

// The particle arrays Animate reads and writes.
struct ParticleLanes {
    const KQVector3* velocity;  // null: the particles have moved
    float* spinAngle;
    float* age;
    const float* spinRate;
    const float* lifetime;
    const float* baseSize;
};

// Animate's work four particles at a time; kWide takes the sines and cosines four in one
// AVX2 vector (the rest is the same code, compiled for that machine where the caller is).
template <bool kWide>
[[gnu::always_inline]] inline void AnimateFours(const Animation& keys, const ParticleLanes& particles,
                                                KQPointVertex* points, std::uint32_t live, float dt) {
    const KQVector3* const velocity = particles.velocity;
    float* const spinAngle = particles.spinAngle;
    float* const age = particles.age;
    const float* const spinRate = particles.spinRate;
    const float* const lifetime = particles.lifetime;
    const float* const baseSize = particles.baseSize;
    // Four particles at a time; the arrays are padded, so the last four may run past the
    // live ones, whose lanes are not stored.
    const AnimationLanes tables(keys);
    const __m128 step = _mm_set1_ps(dt);
    const __m128 turn = _mm_set1_ps(kTwoPi);
    // The point's size, rotation, cosine and sine follow one another, and so do a colour's
    // four channels: each is one store of four lanes.
    static_assert(sizeof(KQPointVertex) == sizeof(KQVertex) + 5 * sizeof(float));
    static_assert(sizeof(KQColor) == 4 * sizeof(float));
    static_assert(sizeof(KQVector3) == 3 * sizeof(float));
    // A run of particles at a time: first their spin, whose sines and cosines are a long
    // chain of steps that the next four's overlap in a loop of that alone; then the rest.
    constexpr std::uint32_t kRun = 64;
    alignas(16) float angles[kRun], sines[kRun], cosines[kRun];
    for (std::uint32_t run = 0; run < live; run += kRun) {
        const std::uint32_t end = live - run < kRun ? live : run + kRun;
        // A live particle's point holds the sine and cosine of its spin angle: a run whose
        // angles all kept their bits (no spin) keeps them too.
        bool still = true;
        for (std::uint32_t first = run; first < end; first += 4) {
            const std::uint32_t lanes = end - first < 4 ? end - first : 4;
            const __m128 before = _mm_loadu_ps(spinAngle + first);
            const __m128 turned = _mm_add_ps(before, _mm_mul_ps(_mm_loadu_ps(spinRate + first), step));
            const __m128 angle = Choose(_mm_cmpgt_ps(turned, turn), _mm_sub_ps(turned, turn), turned);
            const __m128i same = _mm_cmpeq_epi32(_mm_castps_si128(angle), _mm_castps_si128(before));
            const int liveLanes = (1 << lanes) - 1;
            still &= (_mm_movemask_ps(_mm_castsi128_ps(same)) & liveLanes) == liveLanes;
            _mm_store_ps(angles + (first - run), angle);
        }
        const std::uint32_t count = (end - run + 3) / 4 * 4;
        if (still) {
            for (std::uint32_t i = run; i < run + count; ++i) {
                sines[i - run] = i < end ? points[i].rotationSin : 0.0f;
                cosines[i - run] = i < end ? points[i].rotationCos : 1.0f;
            }
        } else {
            if constexpr (kWide) {
                KQSinCosRunWide(angles, sines, cosines, static_cast<int>(count));
            } else {
                KQSinCosRun(angles, sines, cosines, static_cast<int>(count));
            }
        }

        for (std::uint32_t first = run; first < end; first += 4) {
            const std::uint32_t lanes = end - first < 4 ? end - first : 4;
            const __m128 angle = _mm_load_ps(angles + (first - run));
            const __m128 sine = _mm_load_ps(sines + (first - run));
            const __m128 cosine = _mm_load_ps(cosines + (first - run));
            const float* const a = age + first;
            const float* const l = lifetime + first;
            __m128 sizeU = _mm_setzero_ps(), colourU = sizeU, alphaU = sizeU;
            if (keys.sizeKeyed) sizeU = KeyPositions4(a, l, keys.sizeCycle, keys.sizePeriod);
            if (keys.colourKeyed) {
                colourU = keys.colourSharesSize ? sizeU : KeyPositions4(a, l, keys.colourCycle, keys.colourPeriod);
            }
            if (keys.alphaKeyed) {
                alphaU = keys.alphaSharesSize     ? sizeU
                         : keys.alphaSharesColour ? colourU
                                                  : KeyPositions4(a, l, keys.alphaCycle, keys.alphaPeriod);
            }
            __m128 size = _mm_set1_ps(keys.size0);
            __m128 red = _mm_set1_ps(keys.colour0.x), green = _mm_set1_ps(keys.colour0.y);
            __m128 blue = _mm_set1_ps(keys.colour0.z), alpha = _mm_set1_ps(keys.alpha0);
            if (keys.sizeKeyed) size = tables.size.Value(sizeU);
            if (keys.colourKeyed) {
                tables.colour.WithPair(colourU, [&](const PairLanes<4>& pair) __attribute__((always_inline)) {
                    const __m128 w = tables.colour.Weight(pair, colourU);
                    red = tables.colour.Blend(pair, 0, w);
                    green = tables.colour.Blend(pair, 1, w);
                    blue = tables.colour.Blend(pair, 2, w);
                    if (keys.alphaSharesColourKeys) alpha = tables.colour.Blend(pair, 3, w);
                });
            }
            if (keys.alphaKeyed && !keys.alphaSharesColourKeys) alpha = tables.alpha.Value(alphaU);
            size = _mm_mul_ps(size, _mm_loadu_ps(baseSize + first));
            alignas(16) std::uint32_t packed[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(packed), PackARGB(red, green, blue, alpha));

            __m128 sprite0 = size, sprite1 = angle, sprite2 = cosine, sprite3 = sine;
            _MM_TRANSPOSE4_PS(sprite0, sprite1, sprite2, sprite3);
            _MM_TRANSPOSE4_PS(red, green, blue, alpha);
            KQPointVertex* const four = points + first;
            const auto store = [&](std::uint32_t j, __m128 sprite, __m128 colour) {
                KQPointVertex& point = four[j];
                if (velocity) {
                    // The position and velocity are each read with the float after them (the
                    // point's size, the velocity array's spare entry); the three sums stored.
                    float* const position = &point.position.x;
                    const __m128 moved =
                        _mm_add_ps(_mm_loadu_ps(position), _mm_mul_ps(_mm_loadu_ps(&velocity[first + j].x), step));
                    _mm_storel_pi(reinterpret_cast<__m64*>(position), moved);
                    _mm_store_ss(position + 2, _mm_movehl_ps(moved, moved));
                }
                _mm_storeu_ps(&point.size, sprite);
                _mm_storeu_ps(&point.color.r, colour);
                point.packedColor = packed[j];
            };
            const __m128 older = _mm_add_ps(_mm_loadu_ps(a), step);
            if (lanes == 4) {
                store(0, sprite0, red);
                store(1, sprite1, green);
                store(2, sprite2, blue);
                store(3, sprite3, alpha);
                _mm_storeu_ps(spinAngle + first, angle);
                _mm_storeu_ps(age + first, older);
                continue;
            }
            const __m128 sprites[4] = {sprite0, sprite1, sprite2, sprite3};
            const __m128 colours[4] = {red, green, blue, alpha};
            alignas(16) float ages[4];
            _mm_store_ps(ages, older);
            for (std::uint32_t j = 0; j < lanes; ++j) {
                store(j, sprites[j], colours[j]);
                spinAngle[first + j] = angles[first - run + j];
                age[first + j] = ages[j];
            }
        }
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
[[gnu::target("avx2")]] void AnimateFoursWide(const Animation& keys, const ParticleLanes& particles,
                                              KQPointVertex* points, std::uint32_t live, float dt) {
    AnimateFours<true>(keys, particles, points, live, dt);
}
#endif

}  // namespace
#endif

void KQParticleSystem::Animate(KQPointVertex* points, std::uint32_t live, float dt, bool move) {
    const Animation keys(mDef);
    float* spinAngle = mSpinAngle.data();
    float* age = mAge.data();
    const float* spinRate = mSpinRate.data();
    const float* lifetime = mLifetime.data();
    const float* baseSize = mBaseSize.data();
#if defined(__SSE2__)
    const ParticleLanes particles{move ? mVelocity.data() : nullptr, spinAngle, age, spinRate, lifetime, baseSize};
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (KQHasAVX2()) {
        AnimateFoursWide(keys, particles, points, live, dt);
        return;
    }
#endif
    AnimateFours<false>(keys, particles, points, live, dt);
#else
    if (move) {
        for (std::uint32_t i = 0; i < live; ++i) points[i].position += mVelocity[i] * dt;
    }
    constexpr int N = static_cast<int>(kBlock);
    // Whole blocks are worked even past the live particles (the arrays are padded); only
    // the live lanes are stored.
    for (std::uint32_t first = 0; first < live; first += kBlock) {
        const std::uint32_t lanes = live - first < kBlock ? live - first : kBlock;

        float angle[N], sine[N], cosine[N];
        for (int j = 0; j < N; ++j) {
            const float turned = spinAngle[first + j] + spinRate[first + j] * dt;
            const float wrapped = turned - kTwoPi;
            angle[j] = turned > kTwoPi ? wrapped : turned;
        }
        KQSinCosBlock(angle, sine, cosine);

        // The three key tables usually share their cycle: the life positions are found once
        // for each distinct cycle and period.
        float sizeU[N], colourU[N], alphaU[N];
        const float* colourAt = colourU;
        const float* alphaAt = alphaU;
        if (keys.sizeKeyed) KeyPositions(age + first, lifetime + first, keys.sizeCycle, keys.sizePeriod, sizeU);
        if (keys.colourKeyed) {
            if (keys.colourSharesSize) {
                colourAt = sizeU;
            } else {
                KeyPositions(age + first, lifetime + first, keys.colourCycle, keys.colourPeriod, colourU);
            }
        }
        if (keys.alphaKeyed) {
            if (keys.alphaSharesSize) {
                alphaAt = sizeU;
            } else if (keys.alphaSharesColour) {
                alphaAt = colourAt;
            } else {
                KeyPositions(age + first, lifetime + first, keys.alphaCycle, keys.alphaPeriod, alphaU);
            }
        }

        float size[N], red[N], green[N], blue[N], alpha[N];
        for (int j = 0; j < N; ++j) {
            size[j] = keys.size0;
            red[j] = keys.colour0.x;
            green[j] = keys.colour0.y;
            blue[j] = keys.colour0.z;
            alpha[j] = keys.alpha0;
        }
        if (keys.sizeKeyed) {
            for (int j = 0; j < N; ++j) size[j] = keys.size.Value(sizeU[j]);
        }
        if (keys.colourKeyed) {
            // One search and one weight for the three channels, which share their key times.
            for (int j = 0; j < N; ++j) {
                const float u = colourAt[j];
                const std::int32_t k = keys.colour.Find(u);
                const float w = keys.colour.Weight(k, u);
                red[j] = keys.colour.Blend(k, 0, w);
                green[j] = keys.colour.Blend(k, 1, w);
                blue[j] = keys.colour.Blend(k, 2, w);
                if (keys.alphaSharesColourKeys) alpha[j] = keys.alpha.Blend(k, 0, w);
            }
        }
        if (keys.alphaKeyed && !keys.alphaSharesColourKeys) {
            for (int j = 0; j < N; ++j) alpha[j] = keys.alpha.Value(alphaAt[j]);
        }
        std::uint32_t packed[N];
        for (int j = 0; j < N; ++j) {
            size[j] *= baseSize[first + j];
            packed[j] = KQColor(red[j], green[j], blue[j], alpha[j]).ToARGB();
        }

        for (std::uint32_t j = 0; j < lanes; ++j) {
            KQPointVertex& point = points[first + j];
            point.rotation = angle[j];
            point.rotationSin = sine[j];
            point.rotationCos = cosine[j];
            point.size = size[j];
            point.color = KQColor(red[j], green[j], blue[j], alpha[j]);
            point.packedColor = packed[j];
            spinAngle[first + j] = angle[j];
            age[first + j] += dt;
        }
    }
#endif
}

void KQParticleSystem::Birth(std::uint32_t u, float dt, const KQTransform& transform) {
    if (u >= mPointModel->GetNumberOfVertices()) return;
    const float offset = R() * dt;
    const float sv = (R2() - 1.0f) * mDef.speedVar;
    const float lv = (R2() - 1.0f) * mDef.lifeVar;
    const float zv = (R2() - 1.0f) * mDef.sizeVar;
    mAge[u] = dt - offset;
    mLifetime[u] = mDef.life + lv;

    KQVector3 velocity(0.0f, 0.0f, 0.0f);
    if (mDef.systemType == 3) {
        const float a = (2.0f * R() - 1.0f) * mDef.offAxisSpread + mDef.offAxis;
        const float b = (2.0f * R() - 1.0f) * mDef.offPlaneSpread + mDef.offPlane;
        velocity = KQVector3(std::sin(b) * std::sin(a), std::cos(b) * std::sin(a), std::cos(a));
        velocity.x *= (2.0f * R() - 1.0f) * sv + mDef.speed;
        velocity.y *= (2.0f * R() - 1.0f) * sv + mDef.speed;
        velocity.z *= (2.0f * R() - 1.0f) * sv + mDef.speed;
    } else {
        float j1 = 0.0f, j2 = 0.0f;
        if (mDef.directionVar != 0.0f) {
            j1 = 0.05f - R() / 10.0f;
            j2 = 0.05f - R() / 10.0f;
        }
        velocity = mDef.direction + mPerpendicular1 * j1 + mPerpendicular2 * j2;
        const float length = velocity.Length();
        velocity = length > 0.0f ? velocity * ((mDef.speed + sv) / length) : KQVector3(0.0f, 0.0f, 0.0f);
    }

    KQVector3& axis = mSpinAxis[u];
    if (mDef.axisEntered == 0) {
        axis.x = gEffectsRandom.FloatRange(-1.0f, 1.0f, __FILE__, __LINE__);
        axis.y = gEffectsRandom.FloatRange(-1.0f, 1.0f, __FILE__, __LINE__);
        axis.z = gEffectsRandom.FloatRange(-1.0f, 1.0f, __FILE__, __LINE__);
        axis.Normalize();
    } else {
        axis = mDef.axis;
    }
    float& angle = mSpinAngle[u];
    angle = gEffectsRandom.FloatRange(mDef.spinPhase - mDef.spinPhaseVar, mDef.spinPhase + mDef.spinPhaseVar, __FILE__,
                               __LINE__);
    const float s = (R() * mDef.spinTimeVar + 1.0f) * mDef.spinTime;
    mSpinRate[u] = (s >= 0.0001f || s <= -0.0001f) ? kTwoPi / s : 0.0f;
    mPointModel->SetRotation(u, angle);

    const KQVector3& e = mDef.emitterSize;
    const float px = R() * e.x - 0.5f * e.x;
    const float py = R() * e.y - 0.5f * e.y;
    const float pz = R() * e.z - 0.5f * e.z;
    const KQVector3 local = KQVector3(px, py, pz) + velocity * mAge[u];
    const KQVector3 world = transform.TransformPoint(local);
    KQPointVertex& point = mPointModel->GetPoints()[u];
    point.position = world;
    point.frame = 0.0f;
    mBaseSize[u] = mDef.size + zv;
    point.size = mBaseSize[u] * mDef.sizeKeyValue[0];
    const KQVector3& rgb = mDef.colorKeyValue[0];
    mPointModel->SetColor(u, KQColor(rgb.x, rgb.y, rgb.z, mDef.alphaKeyValue[0]));
    mVelocity[u] = transform.Rotate(velocity);
    mBirthPosition[u] = world;
}

void KQParticleSystem::Draw(KQCamera* cullCamera, KQCamera* drawCamera, const KQTransform& transform,
                            const KQMatrix& worldMatrix) {
    if (!mPointModel || !mHasLiveParticles || !cullCamera || !drawCamera) return;
    const KQBoundingSphere sphere(transform.TransformPoint(mLocalSphere.GetCenter()),
                                  mLocalSphere.GetRadius() * transform.GetScale());
    if (cullCamera->IsSphereOutside(sphere)) return;
    KQSetSceneObjectTransform(worldMatrix, transform, *drawCamera);
    const KQBlendState& blend = mPointModel->GetBlendState();
    if (drawCamera->HasAccumulator() && blend.mode == 0) {
        const bool additive = blend.destination == 1 && (blend.source == 1 || blend.source == 2);
        if (!additive) {
            drawCamera->Accumulate(mPointModel, worldMatrix, transform, sphere, 0, nullptr);
            return;
        }
    }
    mPointModel->Draw(drawCamera);
}
