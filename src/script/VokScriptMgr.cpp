#include "script/VokScriptMgr.h"

VokScriptMgr* VokScriptMgr::Create() {
    return IVokScriptMgr::Fill<VokScriptMgr>([] { return new VokScriptMgr(); });
}

VokScriptMgr::~VokScriptMgr() {
    IVokScriptMgr::Vacate(this);
}
