#include "ui/KQStrMgr.h"

KQStrMgr* KQStrMgr::sInstance = nullptr;

KQStrMgr* KQStrMgr::Create() {
    if (!sInstance) sInstance = new KQStrMgr();
    return sInstance;
}

void KQStrMgr::Destroy() {
    delete sInstance;
    sInstance = nullptr;
}
