// The renderer of the objects' tests that load placed-object models: a renderer over the
// recording graphics system whose scene files are all found, each a fresh empty node, and
// the names asked for.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/RecordingGfx.h"
#include "render/IKQSceneFileLoader.h"
#include "render/KQDirect3DRenderer.h"
#include "scene/node/KQNode.h"

namespace objects_test {

class PlacedObjects final : public IKQSceneFileLoader {
public:
    IKQNode* LoadPreloaded(const char* name, std::uint32_t, bool) override {
        names.emplace_back(name);
        return new KQNode();
    }
    IKQNode* LoadConverted(const char*, std::istream&, std::uint32_t, bool) override { return nullptr; }
    IKQNode* LoadText(const char*, std::uint32_t, bool) override { return nullptr; }
    void AddMapMemory(KQMapMemoryStats*) override {}
    std::vector<std::string> names;
};

// Installed for its lifetime.
class PlacedModels {
public:
    PlacedModels() {
        plat::SetGfxSystemOverride(&mGfx);
        mRenderer = KQDirect3DRenderer::Create();
        mPreviousLoader = IKQSceneFileLoader::Set(&loader);
    }
    ~PlacedModels() {
        IKQSceneFileLoader::Set(mPreviousLoader);
        delete mRenderer;
        plat::SetGfxSystemOverride(nullptr);
    }
    PlacedModels(const PlacedModels&) = delete;
    PlacedModels& operator=(const PlacedModels&) = delete;

    PlacedObjects loader;

private:
    plat::RecordingGfxSystem mGfx;
    KQDirect3DRenderer* mRenderer = nullptr;
    IKQSceneFileLoader* mPreviousLoader = nullptr;
};

}  // namespace objects_test
