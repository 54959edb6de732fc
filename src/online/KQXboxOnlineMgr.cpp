#include "online/KQXboxOnlineMgr.h"

KQXboxOnlineMgr* KQXboxOnlineMgr::Create() {
    return IKQXboxOnlineMgr::Fill<KQXboxOnlineMgr>([] { return new KQXboxOnlineMgr(); });
}

KQXboxOnlineMgr::~KQXboxOnlineMgr() { IKQXboxOnlineMgr::Vacate(this); }

void KQXboxOnlineMgr::Update() {
    mTaskMgr.PumpTasks();
    KQManager::Update();
}

void KQXboxOnlineMgr::Shutdown() {
    if (IsShutdown()) return;
    mTaskMgr.CloseAllTasks();
    KQManager::Shutdown();
}
