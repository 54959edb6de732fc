#include "online/KQXboxOnlineMgr.h"

KQXboxOnlineMgr* KQXboxOnlineMgr::sInstance = nullptr;

KQXboxOnlineMgr* KQXboxOnlineMgr::Create() {
    if (sInstance) return sInstance;
    sInstance = new KQXboxOnlineMgr();
    IKQXboxOnlineMgr::Set(sInstance);
    return sInstance;
}

KQXboxOnlineMgr::~KQXboxOnlineMgr() {
    if (IKQXboxOnlineMgr::Get() == this) IKQXboxOnlineMgr::Set(nullptr);
    if (sInstance == this) sInstance = nullptr;
}
