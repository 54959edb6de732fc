#include "hud/VokDisplayMgr.h"

VokDisplayMgr* VokDisplayMgr::sInstance = nullptr;
bool VokDisplayMgr::sHeadless = false;

VokDisplayMgr* VokDisplayMgr::Create(std::uint32_t displayArgument) {
    if (sInstance) return sInstance;
    sInstance = new VokDisplayMgr(displayArgument);
    IVokDisplayMgr::Set(sInstance);
    return sInstance;
}

VokDisplayMgr::~VokDisplayMgr() {
    if (IVokDisplayMgr::Get() == this) IVokDisplayMgr::Set(nullptr);
    if (sInstance == this) sInstance = nullptr;
}

void VokDisplayMgr::DumpMemoryStats() {}

void VokDisplayMgr::ShowSplash() {}
