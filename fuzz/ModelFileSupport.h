// Shared by the model-file fuzz targets: one renderer on the recording backend for the
// whole run, so that the readers find the registries they fill.
#pragma once

#include "platform/gfx/RecordingGfx.h"
#include "render/KQDirect3DRenderer.h"
#include "render/KQRenderer.h"

namespace tavrin::fuzz {

inline KQDirect3DRenderer* ModelRenderer() {
    static plat::RecordingGfxSystem system;
    static KQDirect3DRenderer* renderer = [] {
        plat::SetGfxSystemOverride(&system);
        KQDirect3DRenderer* made = KQDirect3DRenderer::Create();
        if (made && !made->Initialize(0, 8, "white.kqb")) std::abort();
        return made;
    }();
    return renderer;
}

}  // namespace tavrin::fuzz
