/*
 * Keeps one inaccuracy value between 0 and a maximum: the situation and the shots push it up at
 * once, and time brings it down more slowly for a wounded soldier. Initialize binds the owner and
 * has to come before Update, which reads that owner and looks up the tables filled by the weapon
 * setters. Between updates, AddInaccuracy widens the same value and GetShotDirection draws a shot
 * inside it and moves the pip. Write and Read stream the shared Data block in one fixed field
 * order.
 */
#include "human/reticule/Reticule.h"

#include <algorithm>
#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQRandom.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/VokStreamReader.h"
#include "human/reticule/IReticuleOwner.h"
#include "human/state/SimHumanState.h"
#include "state/VokConstants.h"

namespace {

constexpr float kMinInaccuracy = 0.0f;
constexpr float kTwoPi = 6.2831853f;
constexpr float kSettled = 1e-6f;

// Bone types whose wounds slow the recovery: head and neck, arms, legs.
constexpr std::uint32_t kNeckBone = 16;
constexpr std::uint32_t kHeadBone = 17;

// Both ends of the range count, so 18 to 22 tests five bones.
bool AnyWounded(const SimHumanState& state, std::uint32_t first, std::uint32_t last) {
    for (std::uint32_t bone = first; bone <= last; ++bone)
        if (state.IsWoundedAt(bone)) return true;
    return false;
}

// Without a clock both times are 0, so in that frame nothing recovers and no turn sample falls
// due.
void Clock(float& now, float& frame) {
    const KQClockMgr* clock = KQClockMgr::Get();
    now = clock ? clock->GetCurrentTime() : 0.0f;
    frame = clock ? clock->GetFrameTime() : 0.0f;
}

bool Finite(const float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

}  // namespace

// The Data block belongs to this object until the destructor; copying is deleted, so no second
// reticule can free it.
Reticule::Reticule() : mData(new Data) {}

Reticule::~Reticule() { delete mData; }

// Several methods divide by this value, so the constants must keep it above 0.
float Reticule::MaxInaccuracy() {
    const VokConstants* constants = VokConstants::Get();
    return constants ? constants->GetMaxInaccuracy() : 1500.0f;
}

void Reticule::Initialize(const IReticuleOwner* owner) {
    KQASSERT(owner && "human");
    mOwner = owner;
    Data& d = *mData;
    // The target starts above the current value, so the first Update lifts the current value from
    // 0 to 1.
    d.mTargetAccuracy = 1.0f;
    d.mCurAccuracy = kMinInaccuracy;
    // With a maximum of 1500 this is 750 a second, so a pip at the full maximum takes two seconds
    // to reach the centre.
    d.mPipDecayRate = MaxInaccuracy() / kPipDivisor;
    for (auto& row : d.mAccuracyTable) std::fill(std::begin(row), std::end(row), kMinInaccuracy);
    std::fill(std::begin(d.mTurnSamples), std::end(d.mTurnSamples), kMinInaccuracy);
    d.mSampleIndex = 0;
    d.mLastTurnAverage = 0.0f;
    d.mLastTurnBand = 0;
    d.mRecoveryRate = 0.0f;
    d.mStabilizationTime = 1.0f;
    d.mIsSteady = 0;
    d.mPipOffset = kMinInaccuracy;
    d.mPipAngle = kMinInaccuracy;
}

// The worst wound is tested first and the first match wins: hits in head and leg give 3, not 1.75.
// Hits outside the listed bones, such as in the torso, still give 1.5.
float Reticule::WoundFactor() const {
    const SimHumanState& state = mOwner->GetReticuleState();
    if (state.GetHitCount() == 0) return 1.0f;
    if (state.IsWoundedAt(kHeadBone) || state.IsWoundedAt(kNeckBone)) return 3.0f;
    if (AnyWounded(state, 18, 22) || AnyWounded(state, 11, 15)) return 2.0f;
    if (AnyWounded(state, 5, 8) || AnyWounded(state, 1, 4)) return 1.75f;
    return 1.5f;
}

void Reticule::Update() {
    KQASSERT(mOwner && "mp->mController");
    if (!mOwner) return;
    Data& d = *mData;
    const float max = MaxInaccuracy();
    float now = 0.0f, frame = 0.0f;
    Clock(now, frame);

    // Recovery towards the target.
    d.mCurAccuracy -= frame * d.mRecoveryRate * (d.mCurAccuracy / max);
    // What is left below a millionth is none: the decay would otherwise stop on the
    // smallest denormal and the reticule would never settle at 0.
    if (d.mCurAccuracy < kSettled) d.mCurAccuracy = 0.0f;
    // mTargetAccuracy still holds the last frame's target here, so the recovery stops at that
    // value.
    if (d.mCurAccuracy > max) {
        d.mCurAccuracy = max;
    } else if (d.mCurAccuracy < d.mTargetAccuracy) {
        d.mCurAccuracy = d.mTargetAccuracy;
    }
    // A pip outside the current spread would give GetShotDirection a negative reach.
    if (d.mPipOffset > d.mCurAccuracy) d.mPipOffset = d.mCurAccuracy;
    // Used from the next frame on, so a new wound or stabilisation time counts one frame late.
    // With a maximum of 1500, one second and no wounds the rate is 1500; at a current value of 750
    // a frame of 0.02 s then takes off 0.02 * 1500 * 0.5 = 15.
    d.mRecoveryRate = max / (d.mStabilizationTime * WoundFactor());

    // The target of the situation.
    const SimHumanState& state = mOwner->GetReticuleState();
    const std::uint32_t posture = mOwner->GetReticuleStance();
    const std::uint32_t stance = posture == 2 ? 2 : posture == 1 ? 1 : 0;
    const bool prone = stance == 2;
    // A prone soldier who moves stays on row 1 at any speed, as both speed branches leave him out.
    std::uint32_t movement = 1;
    if (!state.IsMoving()) {
        movement = 3;
    } else if (state.IsMovingFast() && !prone) {
        movement = 0;
    } else if (state.IsMovingSlow() && !prone) {
        movement = 2;
    }
    // A fresh assignment each frame, so the turn multiplier below does not build up from frame to
    // frame.
    d.mTargetAccuracy = d.mAccuracyTable[movement][stance];

    // Turn samples and bands.
    if (now > mNextSampleTime) {
        // The index moves before the write, so it names the newest sample and the oldest of the
        // five is replaced.
        d.mSampleIndex = (d.mSampleIndex + 1) % static_cast<std::int32_t>(kNumSamples);
        d.mTurnSamples[d.mSampleIndex] = std::fabs(mOwner->GetReticuleTurnRate());
        // Counted from now, so a long frame adds one sample and does not catch up on missed ones.
        mNextSampleTime = now + kSamplePeriod;
    }
    float sum = 0.0f;
    for (float sample : d.mTurnSamples) sum += sample;
    // The sum is divided by five even while some samples are still 0: a single sample of 2 gives
    // 0.4.
    const float average = sum / static_cast<float>(kNumSamples);
    if (average > kMinInaccuracy) {
        // The first band whose velocity lies above the average wins, so the bands have to be in
        // rising order. With limits of 0.5 and 1, an average of 0.7 takes the second.
        for (std::uint32_t i = 0; i < kNumTurnBands; ++i) {
            if (d.mTurnBands[i][0] > average) {
                d.mTargetAccuracy *= d.mTurnBands[i][1];
                d.mLastTurnBand = static_cast<std::int32_t>(i);
                d.mLastTurnAverage = average;
                break;
            }
        }
    }
    d.mTargetAccuracy = std::clamp(d.mTargetAccuracy, kMinInaccuracy, max);
    if (d.mTargetAccuracy > d.mCurAccuracy) d.mCurAccuracy = d.mTargetAccuracy;
    d.mCurAccuracy = std::min(d.mCurAccuracy, max);
    KQASSERT(d.mCurAccuracy >= 0.0f && d.mCurAccuracy <= max &&
             "mCurAccuracy >= 0.0f && mCurAccuracy <= VokConstants::Get()->GetMaxInaccuracy()");
    // The measure is the upright walking entry, whatever his real stance: with an entry of 100, a
    // current value of 100.5 is steady and 102 is not.
    d.mIsSteady = d.mAccuracyTable[1][0] * kSteadyMargin >= d.mCurAccuracy ? 1 : 0;

    // The pip shrinks back towards the centre.
    d.mPipOffset = std::clamp(d.mPipOffset - frame * d.mPipDecayRate, 0.0f, std::max(0.0f, d.mCurAccuracy));
}

void Reticule::AddInaccuracy(float value) {
    KQASSERT(value >= 0.0f && "val >= 0");
    // Written as a negation so that NaN is turned away too.
    if (!(value >= 0.0f)) return;
    mData->mCurAccuracy = std::min(mData->mCurAccuracy + value, MaxInaccuracy());
}

// Steps from the last pip by at most 0.35 of the room left between it and the current value. With
// a current value of 300 and a pip at 100 the step is up to 70, so the new point stays within 170.
void Reticule::GetShotDirection(KQVector3& out, KQRandom& random) {
    Data& d = *mData;
    const float angle = random.UnitFloat(__FILE__, __LINE__) * kTwoPi;
    const float reach = random.UnitFloat(__FILE__, __LINE__) * (d.mCurAccuracy - d.mPipOffset);
    const float radius = reach * kSpreadFactor;
    out.x = 1.0f;
    out.z = std::sin(d.mPipAngle) * d.mPipOffset + std::sin(angle) * radius;
    out.y = std::cos(d.mPipAngle) * d.mPipOffset + std::cos(angle) * radius;
    KQASSERT(std::fabs(out.z) <= d.mCurAccuracy && "shotDirection->z < mp->mCurAccuracy");
    KQASSERT(std::fabs(out.y) <= d.mCurAccuracy && "shotDirection->y < mp->mCurAccuracy");
    // The pip is kept before the division by the maximum, because it is compared with mCurAccuracy
    // in the same units.
    d.mPipAngle = std::atan2(out.z, out.y);
    d.mPipOffset = std::sqrt(out.z * out.z + out.y * out.y);
    const float max = MaxInaccuracy();
    // With x at 1, an offset equal to the maximum points 45 degrees off, and a tenth of it about
    // 5.7 degrees.
    out.z /= max;
    out.y /= max;
    const float length = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
    out /= length;
}

// 0 is the tightest aim and 1 the widest.
float Reticule::GetAccuracyFraction() const {
    const float max = MaxInaccuracy();
    KQASSERT(mData->mCurAccuracy >= 0.0f && mData->mCurAccuracy <= max &&
             "mp->mCurAccuracy >= 0.0f && mp->mCurAccuracy <= VokConstants::Get()->GetMaxInaccuracy()");
    return mData->mCurAccuracy / max;
}

void Reticule::SetAccuracy(std::uint32_t movement, std::uint32_t stance, float value) {
    if (!KQVERIFY(movement < kNumMovements && stance < kNumStances)) return;
    mData->mAccuracyTable[movement][stance] = value;
}

void Reticule::SetTurnBand(std::uint32_t index, float velocity, float multiplier) {
    if (!KQVERIFY(index < kNumTurnBands)) return;
    mData->mTurnBands[index][0] = velocity;
    mData->mTurnBands[index][1] = multiplier;
}

void Reticule::SetStabilizationTime(float seconds) {
    // Update divides by this time, so 0 would break the recovery rate.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
        KQChannelLine(0, "Reticule::SetStabilizationTime - a stabilisation time of ", seconds, " refused");
        return;
    }
    mData->mStabilizationTime = seconds;
}

// --- Stream form

void Reticule::Write(std::ostream& out) const {
    const Data& d = *mData;
    VokPut<std::uint32_t>(out, 0);
    VokPut<float>(out, d.mTargetAccuracy);
    VokPut<float>(out, d.mCurAccuracy);
    VokPut<float>(out, d.mPipDecayRate);
    for (const auto& row : d.mAccuracyTable)
        for (float v : row) VokPut<float>(out, v);
    for (float v : d.mTurnSamples) VokPut<float>(out, v);
    VokPut<std::int32_t>(out, d.mSampleIndex);
    for (const auto& band : d.mTurnBands) {
        VokPut<float>(out, band[0]);
        VokPut<float>(out, band[1]);
    }
    VokPut<float>(out, d.mLastTurnAverage);
    VokPut<std::int32_t>(out, d.mLastTurnBand);
    VokPut<float>(out, d.mRecoveryRate);
    VokPut<float>(out, d.mStabilizationTime);
    VokPut<std::uint8_t>(out, d.mIsSteady);
    // Pads the one-byte flag to four bytes, which brings the record to 156.
    for (int i = 0; i < 3; ++i) VokPut<std::uint8_t>(out, 0);
    VokPut<float>(out, d.mPipOffset);
    VokPut<float>(out, d.mPipAngle);
}

void Reticule::Read(std::istream& in) {
    static constexpr const char* kWho = "Reticule::Read";
    VokStreamReader r(in, kWho);
    Data d;
    r.Skip(4);
    d.mTargetAccuracy = r.Get<float>();
    d.mCurAccuracy = r.Get<float>();
    d.mPipDecayRate = r.Get<float>();
    for (auto& row : d.mAccuracyTable)
        for (float& v : row) v = r.Get<float>();
    for (float& v : d.mTurnSamples) v = r.Get<float>();
    d.mSampleIndex = r.Get<std::int32_t>();
    for (auto& band : d.mTurnBands) {
        band[0] = r.Get<float>();
        band[1] = r.Get<float>();
    }
    d.mLastTurnAverage = r.Get<float>();
    d.mLastTurnBand = r.Get<std::int32_t>();
    d.mRecoveryRate = r.Get<float>();
    d.mStabilizationTime = r.Get<float>();
    d.mIsSteady = r.Get<std::uint8_t>();
    r.Skip(3);
    d.mPipOffset = r.Get<float>();
    d.mPipAngle = r.Get<float>();
    if (!r.Ok()) {
        in.setstate(std::ios::failbit);
        return;
    }
    const float scalars[] = {d.mTargetAccuracy, d.mCurAccuracy,       d.mPipDecayRate, d.mLastTurnAverage,
                             d.mRecoveryRate,   d.mStabilizationTime, d.mPipOffset,    d.mPipAngle};
    // The 12 and 10 are 4 * 3 and 5 * 2 and have to follow any change of the table sizes.
    const bool finite = Finite(scalars, std::size(scalars)) && Finite(&d.mAccuracyTable[0][0], 12) &&
                        Finite(d.mTurnSamples, kNumSamples) && Finite(&d.mTurnBands[0][0], 10);
    if (!finite || !(d.mStabilizationTime > 0.0f) || d.mCurAccuracy < 0.0f || d.mCurAccuracy > MaxInaccuracy()) {
        KQChannelLine(0, kWho, " - a value out of range, record not read");
        in.setstate(std::ios::failbit);
        return;
    }
    // The remainder keeps the sign, so -1 stays -1 and becomes 4 by the line below.
    d.mSampleIndex %= static_cast<std::int32_t>(kNumSamples);
    if (d.mSampleIndex < 0) d.mSampleIndex += static_cast<std::int32_t>(kNumSamples);
    *mData = d;
    mNextSampleTime = 0.0f;
}
