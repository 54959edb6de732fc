// SimSkinScales: the joke body scales the simulation's cheat modes switch for everyone; each
// soldier hands them to its motion manager, which reads them whenever it builds skins.
#pragma once

#include "assets/character/SkinScaleModes.h"

// The one set of scales of the running game (both off at start).
SkinScaleModes& SimSkinScales();
