// The keys of one bone in one motion: translation keys and 16-bit compressed rotation keys,
// their sampling at a fractional frame, thinning by rate and tolerance, and the bank stream form.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>

#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"

struct BoneTranslationKey {
    std::uint16_t frame = 0;
    KQVector3 position;

    // Stream form: u16 frame, three f32 (14 bytes).
    static constexpr std::uint32_t kStreamSize = 14;
    bool Read(std::istream& in);
    void Write(std::ostream& out) const;
};

struct BoneRotationKey {
    static constexpr float kConversionFactor = 10000.0f;
    static constexpr float kDataMaxValue = 32768.0f;
    // The float nearest to 0.0001, used as a multiplier.
    static constexpr float kDecodeFactor = 0.0001f;

    std::uint16_t frame = 0;
    std::int16_t x = 0, y = 0, z = 0, w = 0;

    // Each component times 10000, truncated toward zero and clamped to the 16-bit range.
    void SetRotation(const KQQuat& rotation);
    // Each stored integer times 0.0001; not renormalised.
    void GetRotation(KQQuat& rotation) const;

    // Stream form: u16 frame, four i16 as stored (10 bytes).
    static constexpr std::uint32_t kStreamSize = 10;
    bool Read(std::istream& in);
    void Write(std::ostream& out) const;
};

// The shared key blocks of one bank read: the bone records read from the bank take
// contiguous slices of them in reading order. The bank that read them holds them.
struct BoneKeyPools {
    std::unique_ptr<BoneRotationKey[]> rotationKeys;
    std::unique_ptr<BoneTranslationKey[]> translationKeys;
    std::uint32_t numRotationKeys = 0;
    std::uint32_t numTranslationKeys = 0;
    std::uint32_t rotationPosition = 0;
    std::uint32_t translationPosition = 0;
};

class BoneMotionData {
public:
    BoneMotionData() = default;
    // Frees the arrays the record allocated itself; pool slices stay with their pools.
    ~BoneMotionData();
    BoneMotionData(const BoneMotionData&) = delete;
    BoneMotionData& operator=(const BoneMotionData&) = delete;

    // Frees both arrays and makes new ones of the given counts (none for 0). A count
    // whose array cannot be had is left at 0.
    void Allocate(std::uint16_t numTranslationKeys, std::uint16_t numRotationKeys);
    void SetNumTranslationKeys(std::uint16_t n);
    void SetNumRotationKeys(std::uint16_t n);

    void SetTranslationKey(std::uint16_t frame, std::uint16_t index, const KQVector3& position);
    void SetRotationKey(std::uint16_t frame, std::uint16_t index, const KQQuat& rotation);
    // Stores a key in its compressed form as it is (no second rounding).
    void SetStoredRotationKey(std::uint16_t index, const BoneRotationKey& key);
    void GetTranslationKey(std::uint16_t index, KQVector3& position) const;
    void GetTranslationKeyFrame(std::uint16_t index, std::uint16_t& frame) const;
    void GetRotationKey(std::uint16_t index, KQQuat& rotation) const;
    void GetRotationKeyFrame(std::uint16_t index, std::uint16_t& frame) const;

    std::uint16_t GetNumTranslationKeys() const { return mNumTranslationKeys; }
    std::uint16_t GetNumRotationKeys() const { return mNumRotationKeys; }
    const BoneTranslationKey* GetTranslationKeys() const { return mTranslationKeys; }
    const BoneRotationKey* GetRotationKeys() const { return mRotationKeys; }

    // The value at a fractional frame: the first key at or after the frame, blended with
    // the key before it (lerp, Nlerp); before the first key the first, after the last the
    // last. The record must hold at least one key of that kind.
    void GetTranslation(float frame, KQVector3& position) const;
    void GetRotation(float frame, KQQuat& rotation) const;

    // Keeps every r-th key and the last one; nothing with fewer than 3 keys or r <= 0.
    void ReduceTranslationKeysByRate(std::int32_t reductionRate);
    void ReduceRotationKeysByRate(std::int32_t reductionRate);
    // Drops the keys that the line (or arc) between the kept keys around them gives
    // within the tolerance; the first and the last stay.
    void RemoveRedundantTranslationKeys(float tolerance);
    void RemoveRedundantRotationKeys(float tolerance);

    // The bank stream form. Read takes its keys from the current key pools; it fails when
    // the pools cannot hold them, when the stream is short, or when there are no pools.
    bool Read(std::istream& in);
    void Write(std::ostream& out) const;

    // Makes the key pools the next reads take their slices from.
    static std::shared_ptr<BoneKeyPools> AllocateKeyPools(std::uint32_t numRotationKeys, std::uint32_t numTranslationKeys);
    // Stops reads from taking slices of the current pools (their holders keep them).
    static void ReleaseKeyPools();

    std::uint32_t GetMemorySize() const;

private:
    void FreeTranslationKeys();
    void FreeRotationKeys();
    void MarkTranslationKeepers(std::uint16_t start, std::uint16_t end, float toleranceSquared, std::uint8_t* keepers) const;
    void MarkRotationKeepers(std::uint16_t start, std::uint16_t end, float tolerance, std::uint8_t* keepers) const;

    BoneTranslationKey* mTranslationKeys = nullptr;
    BoneRotationKey* mRotationKeys = nullptr;
    std::uint16_t mNumTranslationKeys = 0;
    std::uint16_t mNumRotationKeys = 0;
    // Set when the array is a slice of a bank's key pools, which the record never frees.
    bool mTranslationKeysPooled = false;
    bool mRotationKeysPooled = false;
};
