#include "sim/VokObjectMgr.h"

VokObjectMgr* VokObjectMgr::sInstance = nullptr;

VokObjectMgr* VokObjectMgr::Create() {
    if (sInstance) return sInstance;
    sInstance = new VokObjectMgr();
    IVokObjectMgr::Set(sInstance);
    return sInstance;
}

VokObjectMgr::~VokObjectMgr() {
    if (IVokObjectMgr::Get() == this) IVokObjectMgr::Set(nullptr);
    if (sInstance == this) sInstance = nullptr;
}
