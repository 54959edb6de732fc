#include "sim/VokObjectMgr.h"

VokObjectMgr* VokObjectMgr::Create() {
    return IVokObjectMgr::Fill<VokObjectMgr>([] { return new VokObjectMgr(); });
}

VokObjectMgr::~VokObjectMgr() {
    IVokObjectMgr::Vacate(this);
}
