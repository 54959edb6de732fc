// KQGetRenderDevice: the device of the one renderer, null before it has one. Inline, since
// every draw and state send asks for it; a header of its own, since the renderer's header
// reaches the state guards' header through the debug drawing.
#pragma once

#include "render/KQRenderer.h"

inline plat::GfxDevice* KQGetRenderDevice() {
    const KQRenderer* renderer = KQRenderer::Get();
    return renderer ? renderer->GetDevice() : nullptr;
}
