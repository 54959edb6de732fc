#include "ui/KQStrMgr.h"

KQStrMgr* KQStrMgr::Create() {
    return Fill<KQStrMgr>([] { return new KQStrMgr(); });
}

void KQStrMgr::Destroy() {
    delete Set(nullptr);
}
