#include "state/VokConstants.h"

#include <cstdio>

#include "core/debug/KQAssert.h"

VokConstants* VokConstants::mVokConstants = nullptr;

VokConstants::VokConstants(const char* title, std::uint32_t flag) : mFlag(flag) {
    std::snprintf(mTitle, sizeof mTitle, "%s", title ? title : "");
}

VokConstants* VokConstants::Create(const char* title, std::uint32_t flag) {
    KQASSERT(mVokConstants == NULL);
    if (mVokConstants) return mVokConstants;
    mVokConstants = new VokConstants(title, flag);
    return mVokConstants;
}

void VokConstants::Destroy() {
    delete mVokConstants;
    mVokConstants = nullptr;
}
