#include "online/KQXboxOnlineMgr.h"

KQXboxOnlineMgr* KQXboxOnlineMgr::Create() {
    return IKQXboxOnlineMgr::Fill<KQXboxOnlineMgr>([] { return new KQXboxOnlineMgr(); });
}

KQXboxOnlineMgr::~KQXboxOnlineMgr() {
    IKQXboxOnlineMgr::Vacate(this);
}
