// IKQModel: a drawable model as the renderer's model registry sees it: a name, a count of
// references, a memory block and a 16-byte id. Editable models (made from text model
// files or built in code) belong to the registry, which deletes them; models of the
// converted form live in memory blocks and go back to them at a count of 0 themselves.
#pragma once

#include <array>
#include <cstdint>

class IKQModel {
public:
    virtual ~IKQModel() = default;

    virtual const char* GetName() const = 0;
    virtual bool IsEditable() const = 0;
    virtual std::int32_t GetRefCount() const = 0;
    virtual void IncRefCount() = 0;
    virtual void DecRefCount() = 0;
    virtual std::uint32_t GetMemorySize() const = 0;
    virtual std::uint32_t GetMemoryBlock() const = 0;
    virtual const std::array<std::uint8_t, 16>& GetModelID() const = 0;
};
