// The scene-wide settings every shader reads: fog (switch, range, colour), cull and fill
// modes, the environment-map stage, the room's ambient colour and the six layer switches
// that turn passes off for debugging. They live for the whole program; nothing resets them
// between levels. The setters that have a device state send it at once.
#pragma once

#include <cstdint>

#include "render/KQColor.h"
#include "render/KQTextureStage.h"

extern bool gFogEnable;
extern float gFogNear;
extern float gFogFar;
extern KQColor gFogColor;
extern KQTextureStage gEnvironmentStage;
// By index: 0 lighting, 1 base texture, 2 detail texture, 3 (none of its own),
// 4 environment, 5 shininess mask. Changed only from a debugger.
extern bool gShaderLayers[6];

void SetFogEnable(bool enable);
void SetFogRange(float nearDistance, float farDistance);
inline float GetFogNear() { return gFogNear; }
inline float GetFogFar() { return gFogFar; }
void SetFogColor(const KQColor& color);
// 0 none, 1 clockwise, 2 counter-clockwise.
void SetCullMode(std::uint32_t mode);
std::uint32_t GetCullMode();
// 0 points, 1 wire frame, 2 solid.
void SetFillMode(std::uint32_t mode);
std::uint32_t GetFillMode();
// The ambient colour of the room being drawn; white when none is current.
KQColor GetAmbientColor();
