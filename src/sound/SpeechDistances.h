// The distance records of the squad speech that plays on a soldier's audio controller: radio
// speech (channel 1, also the spot callouts') and the soldier's own voice (channel 2).
// The other channels pass none and the emitter takes its sound's own record.
#pragma once

#include "sound/effects/SoundCatalogue.h"

inline constexpr SoundDistances kRadioDistances{4.0f, 2000.0f, 40.0f, 0};
inline constexpr SoundDistances kVoiceDistances{8.0f, 2000.0f, 100.0f, 0};
