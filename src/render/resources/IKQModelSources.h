// IKQModelSources: where the model registry gets models it cannot make itself: models of
// the converted form (.xqob) from loaded memory blocks or files, and editable models read
// from the text form (.qob). The asset layer installs its implementation in the process
// slot at start-up; a registry uses the slot unless it was given sources of its own.
#pragma once

#include <cstdint>
#include <istream>

#include "frame/manager/KQServiceSlot.h"
#include "render/IKQModel.h"

class IKQModelSources : public KQServiceSlot<IKQModelSources> {
public:
    virtual ~IKQModelSources() = default;

    // A model made from a template a loaded memory block holds under that name, its count
    // already raised; null when no block holds it.
    virtual IKQModel* FindLoadedModel(const char* name) = 0;
    // A converted model read from the stream, its count raised; null when it fails.
    virtual IKQModel* LoadXQOB(const char* fileName, std::istream& stream, std::uint32_t memoryBlock) = 0;
    // A new empty editable model of that name (count 0); null when memory runs out.
    virtual IKQModel* CreateModelEdit(const char* name, std::uint32_t memoryBlock) = 0;
    // Reads a text model file (a game path) or stream into an editable model.
    virtual bool LoadQOB(IKQModel* model, const char* fileName) = 0;
    virtual bool LoadQOBFromStream(IKQModel* model, std::istream& stream) = 0;
};
