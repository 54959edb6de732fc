#include "ai/VokAIMgr.h"

VokAIMgr* VokAIMgr::Create() {
    return IVokAIMgr::Fill<VokAIMgr>([] { return new VokAIMgr(); });
}

VokAIMgr::~VokAIMgr() {
    IVokAIMgr::Vacate(this);
}
