// The device texture of a texture file's surface: DXT1 to DXT5 with all their mip levels as
// the device's compressed formats, decoded to RGBA levels (with one log line) when the
// device cannot take them; other textures as their RGBA pixels and stored mip levels.
#pragma once

#include "platform/gfx/GfxDevice.h"

class KQTextureSurface;

// Null when the surface has no texture or the device refuses it (the caller may then
// upload the top level's RGBA pixels).
plat::GfxTexture* KQCreateDeviceTexture(plat::GfxDevice& device, const KQTextureSurface& surface);
