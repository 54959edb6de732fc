// VokConstants: the game's fixed tuning values, unit axes, name suffixes and null indices,
// made once by the game manager before the other managers. Only the default field of view
// changes after construction. Get answers null before Create and after Destroy.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "core/text/KQString.h"

class VokConstants {
public:
    // Makes the constants; when they exist already, asserts "mVokConstants == NULL"
    // and answers the existing ones.
    static VokConstants* Create(const char* title, std::uint32_t flag);
    static VokConstants* Get() { return mVokConstants; }
    static void Destroy();

    // The creation arguments; nothing in the game reads them back.
    const char* GetTitle() const { return mTitle.CStr(); }
    std::uint32_t GetFlag() const { return mFlag; }

    std::uint8_t GetFlagA() const { return mFlagA; }
    std::uint8_t GetDefaultOptionFlag() const { return mDefaultOptionFlag; }
    // Set, the missions load no command map.
    std::uint8_t GetCommandMapSwitch() const { return mCommandMapSwitch; }
    std::int32_t GetIntZero() const { return mIntZero; }
    std::int32_t GetIntOne() const { return mIntOne; }
    std::int32_t GetIntMinusOne() const { return mIntMinusOne; }
    float GetZero() const { return mZero; }
    float GetOne() const { return mOne; }
    float GetTwoPi() const { return mTwoPi; }
    float GetLargestFloat() const { return mLargestFloat; }
    // Seconds of one frame at 60 frames a second.
    float GetFrameTime() const { return mFrameTime; }
    const KQVector3& GetZAxis() const { return mZAxis; }
    // The reference facing that rotations are built from.
    const KQVector3& GetXAxis() const { return mXAxis; }
    // The axis of rotations about the vertical.
    const KQVector3& GetUpAxis() const { return mUpAxis; }

    // Suffixes appended to names in a mission's organisation files.
    const KQString& GetAlphaSuffix() const { return mAlphaSuffix; }
    const KQString& GetBravoSuffix() const { return mBravoSuffix; }
    const KQString& GetCompanySuffix() const { return mCompanySuffix; }
    const KQString& GetPlatoonSuffix() const { return mPlatoonSuffix; }

    float GetSoldierVehicleFactor() const { return mSoldierVehicleFactor; }
    // Radians; zoom factors are computed against it.
    float GetDefaultFieldOfView() const { return mDefaultFieldOfView; }
    void SetDefaultFieldOfView(float radians) { mDefaultFieldOfView = radians; }
    float GetSoldierOne() const { return mSoldierOne; }
    // The human AI's steering threshold and its scales when moving slowly, normally and fast.
    float GetAISteerThreshold() const { return mAISteerThreshold; }
    float GetAISteerSlow() const { return mAISteerSlow; }
    float GetAISteerNormal() const { return mAISteerNormal; }
    float GetAISteerFast() const { return mAISteerFast; }
    float GetVehicleGunTuning(std::uint32_t i) const { return i < 3 ? mVehicleGunTuning[i] : 0.0f; }
    // The base speed factor chosen by index 0 to 4; 0 outside.
    float GetSoldierSpeedFactor(std::uint32_t i) const { return i < 5 ? mSoldierSpeedFactors[i] : 0.0f; }
    float GetSimulationValue() const { return mSimulationValue; }
    float GetAwarenessValue() const { return mAwarenessValue; }
    // Perception base distance by movement: walking, moving fast, moving slowly, still.
    float GetPerceptionDistanceWalking() const { return mPerceptionDistance[0]; }
    float GetPerceptionDistanceFast() const { return mPerceptionDistance[1]; }
    float GetPerceptionDistanceSlow() const { return mPerceptionDistance[2]; }
    float GetPerceptionDistanceStill() const { return mPerceptionDistance[3]; }
    // The factor of perception class 0 to 4; 0 outside.
    float GetPerceptionFactor(std::uint32_t i) const { return i < 5 ? mPerceptionFactors[i] : 0.0f; }
    // The speed factor of movement types 0 to 3; other types assert and get 1.
    float GetMovementTypeFactor(std::uint32_t type) const;
    float GetAwarenessFactor() const { return mAwarenessFactor; }
    // The speed falloff: for v above the start the speed is multiplied by 1 - (v / scale)^2,
    // never below the floor.
    float GetSpeedFalloffStart() const { return mSpeedFalloff[0]; }
    float GetSpeedFalloffScale() const { return mSpeedFalloff[1]; }
    float GetSpeedFalloffFloor() const { return mSpeedFalloff[2]; }
    float GetMaxInaccuracy() const { return mMaxInaccuracy; }
    float GetReticuleTuning(std::uint32_t i) const { return i < 6 ? mReticuleTuning[i] : 0.0f; }
    // Pace multipliers: fast and forward, moving otherwise, moving slowly, still.
    float GetPaceMultiplier(std::uint32_t i) const { return i < 4 ? mPaceMultipliers[i] : 0.0f; }
    float GetVehicleBehaviorTuning(std::uint32_t i) const { return i < 10 ? mVehicleBehaviorTuning[i] : 0.0f; }
    float GetAITuning(std::uint32_t i) const { return i < 4 ? mAITuning[i] : 0.0f; }
    float GetSoldierUpdateValue() const { return mSoldierUpdateValue; }
    float GetSoldierUpdateValueSquared() const { return mSoldierUpdateValueSquared; }
    std::int32_t GetDynamicObjectCount() const { return mDynamicObjectCount; }
    float GetDynamicObjectTuning(std::uint32_t i) const { return i < 2 ? mDynamicObjectTuning[i] : 0.0f; }
    float GetGunAngleWide() const { return mGunAngles[0]; }
    float GetGunAngleNarrow() const { return mGunAngles[1]; }
    float GetGunAimFactor() const { return mGunAngles[2]; }
    const KQVector3& GetGravity() const { return mGravity; }
    float GetGravityMagnitude() const { return mGravityMagnitude; }
    float GetThrowingValue(std::uint32_t i) const { return i < 3 ? mThrowingValues[i] : 0.0f; }
    float GetSoldierMotionValue(std::uint32_t i) const { return i < 3 ? mSoldierMotionValues[i] : 0.0f; }
    const KQVector3& GetSoldierMotionScale() const { return mSoldierMotionScale; }
    float GetCameraValue(std::uint32_t i) const { return i < 2 ? mCameraValues[i] : 0.0f; }
    // Markers of missing entries in the data tables.
    std::uint16_t GetNullIndex() const { return mNullIndex; }
    std::uint16_t GetNullMissionFileIndex() const { return mNullMissionFileIndex; }
    std::uint16_t GetNullTableIndex() const { return mNullTableIndex; }
    std::uint16_t GetNullDataIndex() const { return mNullDataIndex; }

private:
    VokConstants(const char* title, std::uint32_t flag);

    KQString mTitle;
    std::uint32_t mFlag;
    KQString mTitleAgain;
    std::uint8_t mFlagA = 0;
    std::uint8_t mDefaultOptionFlag = 1;
    std::uint8_t mCommandMapSwitch = 0;
    std::int32_t mIntZero = 0;
    std::int32_t mIntOne = 1;
    float mZero = 0.0f;
    float mOne = 1.0f;
    float mTwoPi = 6.2831855f;
    float mLargestFloat = 3.4028235e38f;
    float mFrameTime;
    KQVector3 mZAxis;
    KQVector3 mXAxis;
    KQVector3 mUpAxis;
    std::int32_t mIntMinusOne = -1;
    KQString mAlphaSuffix{"_Alpha"};
    KQString mBravoSuffix{"_Bravo"};
    KQString mCompanySuffix{"_Company"};
    KQString mPlatoonSuffix{"_Platoon"};
    float mSoldierVehicleFactor = 0.3f;
    float mDefaultFieldOfView = 1.5707964f;
    float mSoldierOne = 1.0f;
    float mAISteerThreshold = 0.05f;
    float mAISteerSlow = 0.25f;
    float mAISteerNormal = 0.6f;
    float mAISteerFast = 0.9f;
    float mVehicleGunTuning[3] = {20.0f, 3.0f, 30.0f};
    float mSoldierSpeedFactors[5] = {0.0f, 0.7f, 0.9f, 1.0f, 0.5f};
    float mSimulationValue = 60.0f;
    float mAwarenessValue = 40.0f;
    float mPerceptionDistance[4] = {12.0f, 20.0f, 8.0f, 4.0f};
    float mPerceptionFactors[5] = {0.5f, 0.9f, 1.0f, 1.1f, 1.2f};
    float mMovementTypeFactors[3] = {1.0f, 0.8f, 0.5f};
    float mAwarenessFactor = 0.3f;
    float mSpeedFalloff[3] = {1.0f, 8.0f, 0.2f};
    float mMaxInaccuracy = 1500.0f;
    float mReticuleTuning[6] = {0.35f, 3.0f, 2.0f, 1.75f, 1.5f, 2.0f};
    float mPaceMultipliers[4] = {1.6f, 1.25f, 1.1f, 1.0f};
    float mVehicleBehaviorTuning[10] = {0.2f, 0.9f, 0.25f, 0.02f, 0.25f, 0.75f, 7.5f, 100.0f, 0.15f, 0.05f};
    float mAITuning[4] = {50.0f, 100.0f, 50.0f, 100.0f};
    float mSoldierUpdateValue = 2.0f;
    float mSoldierUpdateValueSquared;
    std::int32_t mDynamicObjectCount = 5;
    float mDynamicObjectTuning[2] = {4.0f, 12.0f};
    float mGunAngles[3] = {1.5707964f, 0.7853982f, 0.95f};
    KQVector3 mGravity{0.0f, 0.0f, -9.8f};
    float mGravityMagnitude = 9.8f;
    float mThrowingValues[3] = {25.0f, 10.0f, 15.0f};
    float mSoldierMotionValues[3] = {2.0f, 4.0f, 0.025f};
    KQVector3 mSoldierMotionScale{1.0f, 0.8f, 1.0f};
    float mCameraValues[2] = {40.0f, 0.1f};
    std::uint16_t mNullIndex = 0xFFFF;
    std::uint16_t mNullMissionFileIndex = 0xFFFF;
    std::uint16_t mNullTableIndex = 0xFFFF;
    std::uint16_t mNullDataIndex = 0xFFFF;

    static VokConstants* mVokConstants;
};
