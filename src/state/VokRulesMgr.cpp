#include "state/VokRulesMgr.h"

#include <cstdio>

#include "core/debug/KQDebugger.h"

VokRulesMgr* VokRulesMgr::sInstance = nullptr;

VokRulesMgr::VokRulesMgr() {
    // A single console is the master of every channel and has no slaves: what is sent
    // to the slaves reaches nobody (and never comes back to this console).
    for (std::uint8_t channel = 0; channel < kSystemChannelCount; ++channel)
        SetPlayerIDSet(channel, kSystemScope_Slaves, KQPlayerIDSet());
}

VokRulesMgr* VokRulesMgr::Create() {
    if (sInstance) return sInstance;
    sInstance = new VokRulesMgr();
    IVokRulesMgr::Set(sInstance);
    return sInstance;
}

VokRulesMgr::~VokRulesMgr() {
    if (IVokRulesMgr::Get() == this) IVokRulesMgr::Set(nullptr);
    if (sInstance == this) sInstance = nullptr;
}

std::int32_t VokRulesMgr::Initialize(const char* title, std::uint32_t number, std::uint32_t versionA,
                                     std::uint32_t versionB) {
    const std::int32_t status = KQManager::Initialize();
    if (status != 0) return status;
    std::snprintf(mTitle, sizeof mTitle, "%s", title ? title : "");
    mNumber = number;
    mVersionA = versionA;
    mVersionB = versionB;
    KQChannelLine(0, "Game version = ", versionA >> 24, ".", (versionA >> 16) & 0xFF, ".", (versionA >> 8) & 0xFF, ".",
                  versionA & 0xFF);
    return 0;
}
