#include "script/VokScriptMgr.h"

VokScriptMgr* VokScriptMgr::sInstance = nullptr;

VokScriptMgr* VokScriptMgr::Create() {
    if (sInstance) return sInstance;
    sInstance = new VokScriptMgr();
    IVokScriptMgr::Set(sInstance);
    return sInstance;
}

VokScriptMgr::~VokScriptMgr() {
    if (IVokScriptMgr::Get() == this) IVokScriptMgr::Set(nullptr);
    if (sInstance == this) sInstance = nullptr;
}
