#include "effects/VokEffectsMgr.h"

VokEffectsMgr* VokEffectsMgr::Create() {
    return IVokEffectsMgr::Fill<VokEffectsMgr>([] { return new VokEffectsMgr(); });
}

VokEffectsMgr::~VokEffectsMgr() {
    IVokEffectsMgr::Vacate(this);
}
