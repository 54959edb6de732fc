#include "effects/VokUIDataMgr.h"

VokUIDataMgr* VokUIDataMgr::Create() {
    return IVokUIDataMgr::Fill<VokUIDataMgr>([] { return new VokUIDataMgr(); });
}

VokUIDataMgr::~VokUIDataMgr() {
    IVokUIDataMgr::Vacate(this);
}
