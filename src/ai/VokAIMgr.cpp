#include "ai/VokAIMgr.h"

VokAIMgr* VokAIMgr::sInstance = nullptr;

VokAIMgr* VokAIMgr::Create() {
    if (sInstance) return sInstance;
    sInstance = new VokAIMgr();
    IVokAIMgr::Set(sInstance);
    return sInstance;
}

VokAIMgr::~VokAIMgr() {
    if (IVokAIMgr::Get() == this) IVokAIMgr::Set(nullptr);
    if (sInstance == this) sInstance = nullptr;
}
