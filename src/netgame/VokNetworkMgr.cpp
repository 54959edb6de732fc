#include "netgame/VokNetworkMgr.h"

#include "core/debug/KQAssert.h"

VokNetworkMgr* VokNetworkMgr::sInstance = nullptr;

VokNetworkMgr* VokNetworkMgr::Create() {
    if (sInstance) return sInstance;
    sInstance = new VokNetworkMgr();
    IVokNetworkMgr::Set(sInstance);
    return sInstance;
}

VokNetworkMgr::~VokNetworkMgr() {
    if (IVokNetworkMgr::Get() == this) IVokNetworkMgr::Set(nullptr);
    if (sInstance == this) sInstance = nullptr;
}

void VokNetworkMgr::SendRemote(KQGameMessage* msg, bool) { KQASSERT(msg); }

void VokNetworkMgr::Update() {
    ++mUpdateCount;
    KQManager::Update();
}
