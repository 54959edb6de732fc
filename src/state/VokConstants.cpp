/*
 * Keeps the single shared instance and works out the values that are set in the constructor body.
 */
#include "state/VokConstants.h"

#include "core/debug/KQAssert.h"

VokConstants* VokConstants::mVokConstants = nullptr;

VokConstants::VokConstants(const char* title, std::uint32_t flag)
    : mTitle(title ? title : ""), mFlag(flag), mTitleAgain(title ? title : "") {
    mFrameTime = 1.0f / 60.0f;
    // Member initializers have already run here, so this squares 2.0 and stores 4.0.
    mSoldierUpdateValueSquared = mSoldierUpdateValue * mSoldierUpdateValue;
    mZAxis.Set(0.0f, 0.0f, 0.0f);
    mXAxis.Set(0.0f, 0.0f, 0.0f);
    mUpAxis.Set(0.0f, 0.0f, 0.0f);
    mZAxis.Set(0.0f, 0.0f, 1.0f);
    mXAxis.Set(1.0f, 0.0f, 0.0f);
    mUpAxis.Set(0.0f, -1.0f, 0.0f);
}

VokConstants* VokConstants::Create(const char* title, std::uint32_t flag) {
    KQASSERT(mVokConstants == NULL);
    if (mVokConstants) return mVokConstants;
    mVokConstants = new VokConstants(title, flag);
    return mVokConstants;
}

void VokConstants::Destroy() {
    // Deleting null does nothing, so a repeated call is harmless; nulling the pointer lets Create
    // build again.
    delete mVokConstants;
    mVokConstants = nullptr;
}

float VokConstants::GetMovementTypeFactor(std::uint32_t type) const {
    switch (type) {
        case 0: return mMovementTypeFactors[0];
        case 1:
        // Types 1 and 3 share the factor 0.8, so a type is not a direct array index.
        case 3: return mMovementTypeFactors[1];
        case 2: return mMovementTypeFactors[2];
        default: KQASSERT(type <= 3); return 1.0f;
    }
}
