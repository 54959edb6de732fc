#include "state/VokDataMgr.h"

VokDataMgr* VokDataMgr::Get() { return dynamic_cast<VokDataMgr*>(IVokDataMgr::Get()); }

VokDataMgr::~VokDataMgr() {
    if (IVokDataMgr::Get() == this) IVokDataMgr::Set(nullptr);
}
