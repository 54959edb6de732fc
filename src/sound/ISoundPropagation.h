// ISoundPropagation: the world's answer for one positioned sound: its distance from the
// nearest local player, whether it is out of hearing, and the attenuation and reverb levels
// the solid geometry between them gives. The simulation fills the slot while it exists.
#pragma once

#include "frame/manager/KQServiceSlot.h"

struct SoundPropagationParms;

class ISoundPropagation : public KQServiceSlot<ISoundPropagation> {
public:
    virtual ~ISoundPropagation() = default;
    virtual void UpdateSoundPropagation(SoundPropagationParms& parms) const = 0;
};
