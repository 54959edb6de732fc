/*
 * Holds, samples, thins and streams the keys of one bone's motion. A bank read first calls
 * AllocateKeyPools, then each record's Read takes the next slice of those shared pools, and
 * ReleaseKeyPools ends the sequence. Records filled through the setters own their arrays instead,
 * and a flag per array tells the two cases apart. Sampling scans for the two keys around a frame
 * and blends them, so keys must lie in rising frame order. Thinning copies the keys to keep,
 * replaces the array and writes them back, which turns a pooled array into an owned one.
 */
#include "assets/anim/BoneMotionData.h"

#include <cmath>
#include <new>
#include <vector>

#include "assets/anim/AnimStreams.h"
#include "core/debug/KQAssert.h"
#include "core/streams/KQStreamIO.h"

namespace {

// The pools the next bank read hands slices of; one pair at a time.
std::shared_ptr<BoneKeyPools>& CurrentKeyPools() {
    // This reference keeps the pools alive between AllocateKeyPools and ReleaseKeyPools. A second
    // AllocateKeyPools replaces it, so the reads of two banks must not be interleaved.
    static std::shared_ptr<BoneKeyPools> pools;
    return pools;
}

// s = c x 10000 in single precision, clamped to the 16-bit range, truncated toward zero.
std::int16_t CompressComponent(float c) {
    // For example 0.70710678 becomes 7071.0678 and is stored as 7071, which decodes to about
    // 0.7071. The range tests must come before the cast, because converting an out-of-range float
    // to an integer is undefined.
    const float s = c * BoneRotationKey::kConversionFactor;
    if (!(s == s)) return 0;  // NaN
    if (s >= 32767.0f) return 32767;
    if (s <= -32768.0f) return -32768;
    return static_cast<std::int16_t>(static_cast<std::int32_t>(s));
}

// acos(|a.b|) / pi, 0 when the two are (nearly) the same rotation.
float RotationMeasure(const KQQuat& a, const KQQuat& b) {
    // The absolute value is taken because q and -q are the same rotation. For unit inputs the
    // result runs from 0 to 0.5: a 90 degree turn has a dot of 0.7071, an acos of pi/4 and so a
    // measure of 0.25.
    float c = std::fabs(a.Dot(b));
    if (1.0f - c <= 0.000001f) return 0.0f;
    if (c > 1.0f) c = 1.0f;
    return std::acos(c) / 3.14159265f;
}

template <typename Key>
Key* NewKeys(std::uint16_t n) {
    // Null stands for both "no keys" and "no memory"; the callers set their count from the
    // pointer, so count and array stay in step.
    return n == 0 ? nullptr : new (std::nothrow) Key[n];
}

// One segment of the keeper search; the search runs on its own stack, so that long key
// runs do not recurse deeply.
struct Segment {
    // Both are key indices, not frames, and both ends count as already kept.
    std::uint16_t start, end;
};

}  // namespace

void BoneRotationKey::SetRotation(const KQQuat& rotation) {
    KQASSERT(rotation.x * kConversionFactor <= kDataMaxValue);
    KQASSERT(rotation.y * kConversionFactor <= kDataMaxValue);
    KQASSERT(rotation.z * kConversionFactor <= kDataMaxValue);
    KQASSERT(rotation.w * kConversionFactor <= kDataMaxValue);
    x = CompressComponent(rotation.x);
    y = CompressComponent(rotation.y);
    z = CompressComponent(rotation.z);
    w = CompressComponent(rotation.w);
}

void BoneRotationKey::GetRotation(KQQuat& rotation) const {
    rotation = KQQuat(static_cast<float>(x) * kDecodeFactor, static_cast<float>(y) * kDecodeFactor,
                      static_cast<float>(z) * kDecodeFactor, static_cast<float>(w) * kDecodeFactor);
}

bool BoneRotationKey::Read(std::istream& in) {
    KQReadUInt16(in, &frame);
    KQReadInt16(in, &x);
    KQReadInt16(in, &y);
    KQReadInt16(in, &z);
    KQReadInt16(in, &w);
    // The stream is tested once after all the fields, so on failure the key may be partly
    // overwritten.
    return !in.fail();
}

void BoneRotationKey::Write(std::ostream& out) const {
    KQWriteUInt16(out, &frame);
    KQWriteInt16(out, &x);
    KQWriteInt16(out, &y);
    KQWriteInt16(out, &z);
    KQWriteInt16(out, &w);
}

bool BoneTranslationKey::Read(std::istream& in) {
    KQReadUInt16(in, &frame);
    KQReadVector3(in, &position);
    return !in.fail();
}

void BoneTranslationKey::Write(std::ostream& out) const {
    KQWriteUInt16(out, &frame);
    KQWriteVector3(out, &position);
}

BoneMotionData::~BoneMotionData() {
    FreeTranslationKeys();
    FreeRotationKeys();
}

void BoneMotionData::FreeTranslationKeys() {
    // A pooled pointer lies inside a block that the pools own, so delete[] on it would be invalid.
    // The record holds no reference to the pools, so whoever holds them must keep them for as long
    // as the record uses its slice.
    if (!mTranslationKeysPooled) delete[] mTranslationKeys;
    // The count is left as it was here; a caller that goes on using the record must set it next,
    // as SetNumTranslationKeys and Read do.
    mTranslationKeys = nullptr;
    mTranslationKeysPooled = false;
}

void BoneMotionData::FreeRotationKeys() {
    if (!mRotationKeysPooled) delete[] mRotationKeys;
    mRotationKeys = nullptr;
    mRotationKeysPooled = false;
}

void BoneMotionData::Allocate(std::uint16_t numTranslationKeys, std::uint16_t numRotationKeys) {
    KQASSERT(mRotationKeys == NULL);
    SetNumTranslationKeys(numTranslationKeys);
    SetNumRotationKeys(numRotationKeys);
}

void BoneMotionData::SetNumTranslationKeys(std::uint16_t n) {
    // The old keys are gone after this, so the thinning methods copy what they need first. The new
    // array is always the record's own, even if the old one was a pool slice.
    FreeTranslationKeys();
    mTranslationKeys = NewKeys<BoneTranslationKey>(n);
    mNumTranslationKeys = mTranslationKeys ? n : 0;
}

void BoneMotionData::SetNumRotationKeys(std::uint16_t n) {
    FreeRotationKeys();
    mRotationKeys = NewKeys<BoneRotationKey>(n);
    mNumRotationKeys = mRotationKeys ? n : 0;
}

// Frame comes before index and both are 16-bit integers, so swapped arguments still compile. The
// caller must keep frames rising with the index, since nothing here sorts them.
void BoneMotionData::SetTranslationKey(std::uint16_t frame, std::uint16_t index, const KQVector3& position) {
    if (!KQVERIFY(index < mNumTranslationKeys)) return;
    mTranslationKeys[index].frame = frame;
    mTranslationKeys[index].position = position;
}

void BoneMotionData::SetRotationKey(std::uint16_t frame, std::uint16_t index, const KQQuat& rotation) {
    if (!KQVERIFY(index < mNumRotationKeys)) return;
    mRotationKeys[index].frame = frame;
    mRotationKeys[index].SetRotation(rotation);
}

void BoneMotionData::SetStoredRotationKey(std::uint16_t index, const BoneRotationKey& key) {
    if (!KQVERIFY(index < mNumRotationKeys)) return;
    mRotationKeys[index] = key;
}

void BoneMotionData::GetTranslationKey(std::uint16_t index, KQVector3& position) const {
    // With a bad index the output is left untouched, so a caller that may pass one should
    // initialise it.
    if (!KQVERIFY(index < mNumTranslationKeys)) return;
    position = mTranslationKeys[index].position;
}

void BoneMotionData::GetTranslationKeyFrame(std::uint16_t index, std::uint16_t& frame) const {
    if (!KQVERIFY(index < mNumTranslationKeys)) return;
    frame = mTranslationKeys[index].frame;
}

void BoneMotionData::GetRotationKey(std::uint16_t index, KQQuat& rotation) const {
    if (!KQVERIFY(index < mNumRotationKeys)) return;
    mRotationKeys[index].GetRotation(rotation);
}

void BoneMotionData::GetRotationKeyFrame(std::uint16_t index, std::uint16_t& frame) const {
    if (!KQVERIFY(index < mNumRotationKeys)) return;
    frame = mRotationKeys[index].frame;
}

void BoneMotionData::GetTranslation(float frame, KQVector3& position) const {
    if (!KQVERIFY(mNumTranslationKeys > 0)) return;
    const BoneTranslationKey* keys = mTranslationKeys;
    // Finds the first key at or after the frame. For keys at frames 0 and 10 and frame 4, i stops
    // at 1, and the blend is between keys 0 and 1.
    std::uint16_t i = 0;
    while (i < mNumTranslationKeys && static_cast<float>(keys[i].frame) < frame) ++i;
    if (i == mNumTranslationKeys) {
        position = keys[mNumTranslationKeys - 1].position;
        return;
    }
    if (i == 0) {
        position = keys[0].position;
        return;
    }
    const BoneTranslationKey& a = keys[i - 1];
    const BoneTranslationKey& b = keys[i];
    // The scan ensures a.frame < frame <= b.frame, so the divisor is above zero even when other
    // keys share a frame. In the example t is 4 / 10 = 0.4; a frame exactly on b gives 1.
    const float t = (frame - static_cast<float>(a.frame)) / static_cast<float>(b.frame - a.frame);
    position = a.position + (b.position - a.position) * t;
}

void BoneMotionData::GetRotation(float frame, KQQuat& rotation) const {
    if (!KQVERIFY(mNumRotationKeys > 0)) return;
    const BoneRotationKey* keys = mRotationKeys;
    std::uint16_t i = 0;
    while (i < mNumRotationKeys && static_cast<float>(keys[i].frame) < frame) ++i;
    if (i == mNumRotationKeys) {
        // Outside the key range the decoded key is returned as it is, so its length can be
        // slightly off 1.
        keys[mNumRotationKeys - 1].GetRotation(rotation);
        return;
    }
    if (i == 0) {
        keys[0].GetRotation(rotation);
        return;
    }
    const BoneRotationKey& a = keys[i - 1];
    const BoneRotationKey& b = keys[i];
    const float lerpFactor = (frame - static_cast<float>(a.frame)) / static_cast<float>(b.frame - a.frame);
    KQASSERT(lerpFactor >= 0.0f && lerpFactor <= 1.0f);
    KQQuat qa, qb;
    a.GetRotation(qa);
    b.GetRotation(qb);
    KQQuat::Nlerp(rotation, qa, qb, lerpFactor);
}

void BoneMotionData::ReduceTranslationKeysByRate(std::int32_t reductionRate) {
    const std::uint16_t n = mNumTranslationKeys;
    if (n < 3 || reductionRate <= 0) return;
    // With 11 keys and a rate of 3 this is 10 / 3 + 1 = 4, keeping keys 0, 3, 6 and 10: the last
    // slot takes the final key instead of key 9. A rate of 1 gives n, and the next line leaves the
    // keys alone.
    const std::uint16_t numNewKeys = static_cast<std::uint16_t>((n - 1) / reductionRate + 1);
    if (numNewKeys >= n) return;
    std::vector<BoneTranslationKey> kept(numNewKeys);
    for (std::uint16_t k = 0; k + 1 < numNewKeys; ++k) kept[k] = mTranslationKeys[static_cast<std::uint32_t>(k) * reductionRate];
    kept[numNewKeys - 1] = mTranslationKeys[n - 1];
    SetNumTranslationKeys(numNewKeys);
    // The loop runs to the member count, which is 0 if the new array could not be had, so nothing
    // is written through a null pointer.
    for (std::uint16_t k = 0; k < mNumTranslationKeys; ++k) SetTranslationKey(kept[k].frame, k, kept[k].position);
}

void BoneMotionData::ReduceRotationKeysByRate(std::int32_t reductionRate) {
    const std::uint16_t n = mNumRotationKeys;
    if (n < 3 || reductionRate <= 0) return;
    const std::uint16_t numNewKeys = static_cast<std::uint16_t>((n - 1) / reductionRate + 1);
    if (numNewKeys >= n) return;
    // Kept keys pass through decompression and compression on the way (as the stored
    // form is what a bank holds, the truncation of each pass shows in the result).
    std::vector<BoneRotationKey> kept(numNewKeys);
    for (std::uint16_t k = 0; k < numNewKeys; ++k) {
        // The last slot takes key n - 1 whatever the rate, so the motion keeps its end frame.
        const BoneRotationKey& old = mRotationKeys[k + 1 < numNewKeys ? static_cast<std::uint32_t>(k) * reductionRate : n - 1];
        KQQuat q;
        old.GetRotation(q);
        kept[k].frame = old.frame;
        kept[k].SetRotation(q);
    }
    SetNumRotationKeys(numNewKeys);
    for (std::uint16_t k = 0; k < mNumRotationKeys; ++k) {
        KQQuat q;
        kept[k].GetRotation(q);
        SetRotationKey(kept[k].frame, k, q);
    }
}

void BoneMotionData::MarkTranslationKeepers(std::uint16_t first, std::uint16_t last, float toleranceSquared,
                                            std::uint8_t* keepers) const {
    // Splits the run at the key farthest from the line between its ends, then treats both halves
    // the same way. Only interior keys are marked; the caller marks the two ends. Each split
    // yields shorter segments, so the loop ends, and their order on the stack does not change the
    // result.
    std::vector<Segment> work{{first, last}};
    while (!work.empty()) {
        const Segment s = work.back();
        work.pop_back();
        if (s.end - s.start <= 1) continue;
        const KQVector3& p = mTranslationKeys[s.start].position;
        const KQVector3& q = mTranslationKeys[s.end].position;
        const bool same = p.IsEqual(q);
        // The direction must have unit length, as only then is the length of the cross product the
        // distance from the line. When both ends coincide there is no line, and the distance from
        // that point is used.
        const KQVector3 direction = same ? KQVector3(1.0f, 0.0f, 0.0f) : (q - p).Normalized();
        float maximum = 0.0f;
        std::uint16_t index = 0;
        for (std::uint16_t i = s.start + 1; i < s.end; ++i) {
            const KQVector3& r = mTranslationKeys[i].position;
            // The squared distance from P, or from the line through P towards Q.
            const float measure = same ? KQVector3::DistanceSquared(p, r) : (r - p).Cross(direction).LengthSquared();
            if (measure > maximum) {
                maximum = measure;
                index = i;
            }
        }
        // Interior indices start at 1, so 0 means that no key deviated at all. The limit is
        // already squared to match the measure, and a deviation equal to the tolerance still lets
        // the keys go.
        if (index == 0 || !(maximum > toleranceSquared)) continue;
        keepers[index] = 1;
        // The split key ends one half and starts the other, so both are judged against a key that
        // stays.
        work.push_back({index, s.end});
        work.push_back({s.start, index});
    }
}

void BoneMotionData::MarkRotationKeepers(std::uint16_t first, std::uint16_t last, float tolerance, std::uint8_t* keepers) const {
    std::vector<Segment> work{{first, last}};
    while (!work.empty()) {
        const Segment s = work.back();
        work.pop_back();
        if (s.end - s.start <= 1) continue;
        KQQuat start;
        mRotationKeys[s.start].GetRotation(start);
        // Decoded keys are not exactly unit length, which would distort the angle. The test keeps
        // an all-zero key from being normalised by a zero length.
        if (start.Dot(start) > 0.0f) start.Normalize();
        float maximum = 0.0f;
        std::uint16_t index = 0;
        for (std::uint16_t i = s.start + 1; i < s.end; ++i) {
            KQQuat qi;
            mRotationKeys[i].GetRotation(qi);
            if (qi.Dot(qi) > 0.0f) qi.Normalize();
            // Each interior key is measured against the segment's first key; the end key only
            // bounds the segment.
            const float measure = RotationMeasure(start, qi);
            if (measure > maximum) {
                maximum = measure;
                index = i;
            }
        }
        // A tolerance of 0.001 gives a limit of 0.1 on the measure, which is a turn of 36 degrees
        // from the start key. As the measure of unit rotations does not exceed 0.5, larger limits
        // leave just the two ends.
        if (index == 0 || !(maximum > tolerance * 100.0f)) continue;
        keepers[index] = 1;
        work.push_back({index, s.end});
        work.push_back({s.start, index});
    }
}

void BoneMotionData::RemoveRedundantTranslationKeys(float tolerance) {
    const std::uint16_t n = mNumTranslationKeys;
    if (n < 3) return;
    std::vector<std::uint8_t> keepers(n, 0);
    // The first and last keys are marked up front because the search never marks its own ends, and
    // sampling clamps to these two.
    keepers[0] = keepers[n - 1] = 1;
    MarkTranslationKeepers(0, static_cast<std::uint16_t>(n - 1), tolerance * tolerance, keepers.data());
    std::vector<BoneTranslationKey> kept;
    for (std::uint16_t i = 0; i < n; ++i) {
        if (keepers[i]) kept.push_back(mTranslationKeys[i]);
    }
    KQASSERT(kept.size() >= 2);
    // When nothing was dropped the array stays as it is, so a pooled record keeps its slice and no
    // memory is allocated.
    if (kept.size() >= n) return;
    SetNumTranslationKeys(static_cast<std::uint16_t>(kept.size()));
    for (std::uint16_t k = 0; k < mNumTranslationKeys; ++k) SetTranslationKey(kept[k].frame, k, kept[k].position);
}

void BoneMotionData::RemoveRedundantRotationKeys(float tolerance) {
    const std::uint16_t n = mNumRotationKeys;
    if (n < 3) return;
    std::vector<std::uint8_t> keepers(n, 0);
    keepers[0] = keepers[n - 1] = 1;
    MarkRotationKeepers(0, static_cast<std::uint16_t>(n - 1), tolerance, keepers.data());
    std::vector<BoneRotationKey> kept;
    for (std::uint16_t i = 0; i < n; ++i) {
        if (!keepers[i]) continue;
        KQQuat q;
        mRotationKeys[i].GetRotation(q);
        BoneRotationKey key;
        key.frame = mRotationKeys[i].frame;
        key.SetRotation(q);
        kept.push_back(key);
    }
    KQASSERT(kept.size() >= 2);
    // Returning before any write leaves the stored values exactly as they were, although the
    // copies in kept have been through a decode and encode.
    if (kept.size() >= n) return;
    SetNumRotationKeys(static_cast<std::uint16_t>(kept.size()));
    for (std::uint16_t k = 0; k < mNumRotationKeys; ++k) {
        KQQuat q;
        kept[k].GetRotation(q);
        SetRotationKey(kept[k].frame, k, q);
    }
}

std::shared_ptr<BoneKeyPools> BoneMotionData::AllocateKeyPools(std::uint32_t numRotationKeys, std::uint32_t numTranslationKeys) {
    std::shared_ptr<BoneKeyPools> pools(new (std::nothrow) BoneKeyPools);
    if (pools) {
        if (numRotationKeys) pools->rotationKeys.reset(new (std::nothrow) BoneRotationKey[numRotationKeys]);
        if (numTranslationKeys) pools->translationKeys.reset(new (std::nothrow) BoneTranslationKey[numTranslationKeys]);
        // A pool that could not be had holds no keys, so reads that need it fail.
        pools->numRotationKeys = pools->rotationKeys ? numRotationKeys : 0;
        pools->numTranslationKeys = pools->translationKeys ? numTranslationKeys : 0;
    }
    // The caller and the static both hold the pools from here on. If the allocation failed, the
    // static becomes null and any record with keys fails to read.
    CurrentKeyPools() = pools;
    return pools;
}

// Drops just the static's reference. The pools are freed here if nobody else holds them, and
// slices already handed out would then dangle.
void BoneMotionData::ReleaseKeyPools() { CurrentKeyPools().reset(); }

bool BoneMotionData::Read(std::istream& in) {
    BoneKeyPools* pools = CurrentKeyPools().get();
    std::uint16_t count = 0;
    // A count of zero takes no slice, so a record without keys reads successfully even when there
    // are no pools.
    if (!AnimReadFits(in, 2) || !KQReadUInt16(in, &count)) return false;
    if (count > 0) {
        // The header's totals must cover every record: a record that would run past the
        // pool fails the read.
        if (!pools || count > pools->numTranslationKeys - pools->translationPosition) return false;
        if (!AnimReadFits(in, std::uint64_t{count} * BoneTranslationKey::kStreamSize)) return false;
        FreeTranslationKeys();
        mTranslationKeys = pools->translationKeys.get() + pools->translationPosition;
        mTranslationKeysPooled = true;
        mNumTranslationKeys = count;
        // The slice is claimed before its keys are read. If a key then fails, nothing is rolled
        // back: the record keeps the slice and its count, so the caller must treat the record as
        // incomplete.
        pools->translationPosition += count;
        for (std::uint16_t i = 0; i < count; ++i) {
            if (!mTranslationKeys[i].Read(in)) return false;
        }
    }
    // Rotations use their own pool and position but the same order of checks, and the translation
    // slice stays in place if they fail.
    if (!AnimReadFits(in, 2) || !KQReadUInt16(in, &count)) return false;
    if (count > 0) {
        if (!pools || count > pools->numRotationKeys - pools->rotationPosition) return false;
        if (!AnimReadFits(in, std::uint64_t{count} * BoneRotationKey::kStreamSize)) return false;
        FreeRotationKeys();
        mRotationKeys = pools->rotationKeys.get() + pools->rotationPosition;
        mRotationKeysPooled = true;
        mNumRotationKeys = count;
        pools->rotationPosition += count;
        for (std::uint16_t i = 0; i < count; ++i) {
            if (!mRotationKeys[i].Read(in)) return false;
        }
    }
    return true;
}

void BoneMotionData::Write(std::ostream& out) const {
    // Each count precedes its keys and translations come first, the order that Read expects. Two
    // translation and three rotation keys take 2 + 28 + 2 + 30 = 62 bytes, and an empty record
    // takes 4.
    KQWriteUInt16(out, &mNumTranslationKeys);
    for (std::uint16_t i = 0; i < mNumTranslationKeys; ++i) mTranslationKeys[i].Write(out);
    KQWriteUInt16(out, &mNumRotationKeys);
    for (std::uint16_t i = 0; i < mNumRotationKeys; ++i) mRotationKeys[i].Write(out);
}

std::uint32_t BoneMotionData::GetMemorySize() const {
    std::uint32_t size = sizeof(BoneMotionData);
    // Pool slices are counted like owned arrays, so adding the pools' own size to a sum over
    // records would count those keys twice. These are sizes in memory, which padding can make
    // larger than the stream sizes.
    if (mTranslationKeys) size += sizeof(BoneTranslationKey) * mNumTranslationKeys;
    if (mRotationKeys) size += sizeof(BoneRotationKey) * mNumRotationKeys;
    return size;
}
