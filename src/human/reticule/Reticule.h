// Reticule: how accurately a soldier can aim right now: an inaccuracy that opens at once to
// what movement, stance, turning and the weapon ask for, jumps with each shot and recovers
// exponentially; shot directions are drawn from it and it streams as a 156-byte record.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/math/KQVector.h"

class IReticuleOwner;
class KQRandom;

class Reticule {
public:
    static constexpr std::uint32_t kNumMovements = 4;  // 0 run, 1 walk, 2 shuffle, 3 stationary
    static constexpr std::uint32_t kNumStances = 3;    // 0 upright, 1 crouched, 2 prone
    static constexpr std::uint32_t kNumSamples = 5;
    static constexpr std::uint32_t kNumTurnBands = 5;
    static constexpr float kSamplePeriod = 0.05f;
    static constexpr float kSteadyMargin = 1.01f;
    static constexpr float kSpreadFactor = 0.35f;
    static constexpr float kPipDivisor = 2.0f;
    static constexpr std::uint32_t kStreamSize = 156;

    // The saved form's fields, in their order (the controller's four bytes are not kept).
    struct Data {
        float mTargetAccuracy = 1.0f;
        float mCurAccuracy = 0.0f;
        float mPipDecayRate = 0.0f;
        float mAccuracyTable[kNumMovements][kNumStances] = {};
        float mTurnSamples[kNumSamples] = {};
        std::int32_t mSampleIndex = 0;
        float mTurnBands[kNumTurnBands][2] = {};  // velocity, multiplier
        float mLastTurnAverage = 0.0f;
        std::int32_t mLastTurnBand = 0;
        float mRecoveryRate = 0.0f;
        float mStabilizationTime = 1.0f;
        std::uint8_t mIsSteady = 0;
        float mPipOffset = 0.0f;
        float mPipAngle = 0.0f;
    };

    Reticule();
    ~Reticule();
    Reticule(const Reticule&) = delete;
    Reticule& operator=(const Reticule&) = delete;

    // Binds the reticule to its soldier and sets every field to its starting value.
    void Initialize(const IReticuleOwner* owner);
    // Once a frame: recovery, the target of the situation, turn samples, steadiness, pip.
    void Update();
    // Negative values change nothing; the result stops at the maximum.
    void AddInaccuracy(float value);
    // A unit direction in the reticule's frame (x forward) near the last shot's.
    void GetShotDirection(KQVector3& out, KQRandom& random);
    float GetAccuracyFraction() const;
    bool IsSteady() const { return mData->mIsSteady != 0; }

    // The weapon's tables (out-of-range indices change nothing); a stabilisation time that
    // is not above 0 is refused.
    void SetAccuracy(std::uint32_t movement, std::uint32_t stance, float value);
    void SetTurnBand(std::uint32_t index, float velocity, float multiplier);
    void SetStabilizationTime(float seconds);

    // The 156-byte record, field by field; the controller's four bytes are written as 0 and
    // passed over on reading. A short record, a non-finite value, a current value out of
    // range or a stabilisation time not above 0 fails the stream and changes nothing; the
    // sample index is taken modulo 5.
    void Read(std::istream& in);
    void Write(std::ostream& out) const;

    const Data& GetData() const { return *mData; }
    // Every field back to a record taken with GetData (a saved reticule over the tables that
    // selecting the item in hand loaded).
    void RestoreData(const Data& data) { *mData = data; }
    float GetNextSampleTime() const { return mNextSampleTime; }
    const IReticuleOwner* GetOwner() const { return mOwner; }

private:
    static float MaxInaccuracy();
    float WoundFactor() const;

    const IReticuleOwner* mOwner = nullptr;
    Data* mData;
    float mNextSampleTime = 0.0f;
};
