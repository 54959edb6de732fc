#include "assets/model/KQModelSources.h"

#include <new>

#include "assets/model/KQModelEdit.h"

KQModelSources& KQModelSources::Get() {
    static KQModelSources sources;
    return sources;
}

IKQModel* KQModelSources::CreateModelEdit(const char* name, std::uint32_t memoryBlock) {
    return new (std::nothrow) KQModelEdit(name, memoryBlock);
}

bool KQModelSources::LoadQOB(IKQModel* model, const char* fileName) {
    auto* edit = dynamic_cast<KQModelEdit*>(model);
    return edit && mLoader.Load(fileName, edit, edit->GetMemoryBlock());
}

bool KQModelSources::LoadQOBFromStream(IKQModel* model, std::istream& stream) {
    auto* edit = dynamic_cast<KQModelEdit*>(model);
    return edit && mLoader.ReadQOB(stream, edit, edit->GetMemoryBlock(), edit->GetName());
}
