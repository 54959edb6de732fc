#include "effects/VokUIDataMgr.h"

VokUIDataMgr* VokUIDataMgr::sInstance = nullptr;

VokUIDataMgr* VokUIDataMgr::Create() {
    if (sInstance) return sInstance;
    sInstance = new VokUIDataMgr();
    IVokUIDataMgr::Set(sInstance);
    return sInstance;
}

VokUIDataMgr::~VokUIDataMgr() {
    if (IVokUIDataMgr::Get() == this) IVokUIDataMgr::Set(nullptr);
    if (sInstance == this) sInstance = nullptr;
}
