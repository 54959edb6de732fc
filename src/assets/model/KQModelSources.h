// KQModelSources: the asset layer's model readers as the model registry reaches them: new
// editable models and the QOB reader that fills them, with the one QOB loader the registry
// uses for its lifetime, and the converted models (.xqob) of the memory blocks. Installed
// in the process slot at start-up (KQAssetCommands.cpp).
#pragma once

#include "assets/model/KQQOBLoader.h"
#include "render/resources/IKQModelSources.h"

class KQModelSources final : public IKQModelSources {
public:
    IKQModel* FindLoadedModel(const char* name) override;
    IKQModel* LoadXQOB(const char* fileName, std::istream& stream, std::uint32_t memoryBlock) override;
    IKQModel* CreateModelEdit(const char* name, std::uint32_t memoryBlock) override;
    bool LoadQOB(IKQModel* model, const char* fileName) override;
    bool LoadQOBFromStream(IKQModel* model, std::istream& stream) override;

    static KQModelSources& Get();

private:
    KQQOBLoader mLoader;
};
