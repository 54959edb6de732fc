/*
 * Casts the registry's IKQModel down to the editable kind and lets the one QOB loader fill it,
 * from a file or from a stream, while converted models go through a KQMAPLoaderXbox made for the
 * single call. Both QOB paths share mLoader.
 */
#include "assets/model/KQModelSources.h"

#include <new>

#include "assets/converted/KQMAPLoaderXbox.h"
#include "assets/model/KQModelEdit.h"

KQModelSources& KQModelSources::Get() {
    static KQModelSources sources;
    return sources;
}

IKQModel* KQModelSources::CreateModelEdit(const char* name, std::uint32_t memoryBlock) {
    return new (std::nothrow) KQModelEdit(name, memoryBlock);
}

// Null or a model of another kind fails the cast, so the loader is never entered.
bool KQModelSources::LoadQOB(IKQModel* model, const char* fileName) {
    auto* edit = dynamic_cast<KQModelEdit*>(model);
    return edit && mLoader.Load(fileName, edit, edit->GetMemoryBlock());
}

bool KQModelSources::LoadQOBFromStream(IKQModel* model, std::istream& stream) {
    auto* edit = dynamic_cast<KQModelEdit*>(model);
    return edit && mLoader.ReadQOB(stream, edit, edit->GetMemoryBlock(), edit->GetName());
}

IKQModel* KQModelSources::FindLoadedModel(const char* name) {
    KQMAPLoaderXbox loader;
    return loader.FindLoadedQOBModel(name);
}

IKQModel* KQModelSources::LoadXQOB(const char* fileName, std::istream& stream, std::uint32_t memoryBlock) {
    KQMAPLoaderXbox loader;
    KQConvertedModel* model = nullptr;
    return loader.LoadXQOB(fileName, stream, memoryBlock, model) ? model : nullptr;
}
