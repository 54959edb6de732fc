// Inside the sound layer only: OpenAL's headers and the EFX entry points, loaded when the
// device opens (null while no device with the effects extension is open).
#pragma once

#define AL_ALEXT_PROTOTYPES 1
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

namespace plat::al {

extern LPALGENFILTERS GenFilters;
extern LPALDELETEFILTERS DeleteFilters;
extern LPALFILTERI Filteri;
extern LPALFILTERF Filterf;
extern LPALGENEFFECTS GenEffects;
extern LPALDELETEEFFECTS DeleteEffects;
extern LPALEFFECTI Effecti;
extern LPALEFFECTF Effectf;
extern LPALGENAUXILIARYEFFECTSLOTS GenAuxiliaryEffectSlots;
extern LPALDELETEAUXILIARYEFFECTSLOTS DeleteAuxiliaryEffectSlots;
extern LPALAUXILIARYEFFECTSLOTI AuxiliaryEffectSloti;

// True while a context is current (sources and buffers can be made).
bool HasContext();

}  // namespace plat::al
