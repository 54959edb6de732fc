#include "effects/VokEffectsMgr.h"

VokEffectsMgr* VokEffectsMgr::sInstance = nullptr;

VokEffectsMgr* VokEffectsMgr::Create() {
    if (sInstance) return sInstance;
    sInstance = new VokEffectsMgr();
    IVokEffectsMgr::Set(sInstance);
    return sInstance;
}

VokEffectsMgr::~VokEffectsMgr() {
    if (IVokEffectsMgr::Get() == this) IVokEffectsMgr::Set(nullptr);
    if (sInstance == this) sInstance = nullptr;
}
