// The textures of a mission's character glob, handed to the renderer's surfaces.
#include "core/debug/KQDebugger.h"
#include "presentation/display/VokDisplayMgr.h"
#include "render/KQRenderer.h"
#include "render/texture/KQSurfaceManager.h"

namespace {

// The memory block the characters' textures are counted in.
constexpr std::uint32_t kGlobTextureBlock = 0;

}  // namespace

bool VokDisplayMgr::LoadGlobTexture(std::istream& in, const KQString& name) {
    KQRenderer* renderer = KQRenderer::Get();
    KQComPtr<KQTextureSurface> surface =
        renderer ? renderer->GetSurfaceManager().LoadSurfaceFromStream(in, name.CStr(), kGlobTextureBlock) : nullptr;
    if (surface == nullptr) {
        KQChannelLine(0, "VokDisplayMgr: texture ", name.CStr(), " of the character glob did not load");
        return false;
    }
    mGlobTextures.push_back(surface);
    return true;
}
