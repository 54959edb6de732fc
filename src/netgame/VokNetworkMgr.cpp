#include "netgame/VokNetworkMgr.h"

#include "core/debug/KQAssert.h"

VokNetworkMgr* VokNetworkMgr::Create() {
    return IVokNetworkMgr::Fill<VokNetworkMgr>([] { return new VokNetworkMgr(); });
}

VokNetworkMgr::~VokNetworkMgr() {
    IVokNetworkMgr::Vacate(this);
}

void VokNetworkMgr::SendRemote(KQGameMessage* msg, bool) { KQASSERT(msg); }

void VokNetworkMgr::Update() {
    ++mUpdateCount;
    KQManager::Update();
}
