// IKQModel: a drawable model as the renderer's model registry, nodes and the rest of the
// game use it: a name, a reference count, a memory block and a 16-byte id; bounds, named
// helper points (a position and an orientation in model space), static lighting and its
// draw. Editable models (made from text model files or built in code) belong to the model
// registry, which deletes them; models of the converted form live in memory blocks and go
// back to them at a count of 0 themselves. IKQModelSource is the model registry as the
// scene reaches it (the renderer installs its registry); without one no model can be
// loaded by name. Includes nothing above frame.
#pragma once

#include <array>
#include <cstdint>
#include <istream>

#include "core/math/KQBoundbox.h"
#include "core/math/KQBoundingSphere.h"
#include "core/math/KQMatrix.h"
#include "core/math/KQQuat.h"
#include "core/math/KQTransform.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"

class KQCamera;

// A named point of a model, in model space.
struct KQHelperPoint {
    KQString name;
    KQVector3 position{0.0f, 0.0f, 0.0f};
    KQQuat orientation;
};

class IKQModel {
public:
    virtual ~IKQModel() = default;

    virtual const char* GetName() const = 0;
    // True for models built in memory, which the registry deletes at their last release.
    virtual bool IsEditable() const = 0;
    virtual std::int32_t GetRefCount() const = 0;
    virtual void IncRefCount() = 0;
    virtual void DecRefCount() = 0;
    virtual std::uint32_t GetMemorySize() const = 0;
    virtual std::uint32_t GetMemoryBlock() const = 0;
    virtual const std::array<std::uint8_t, 16>& GetModelID() const = 0;

    // Model space.
    virtual void GetBoundingBox(KQBoundbox& box) const = 0;
    virtual const KQBoundingSphere& GetBoundingSphere() const = 0;

    virtual std::uint16_t GetNumberOfHelperPoints() const = 0;
    // Null for an index at or past the count.
    virtual const KQHelperPoint* GetHelperPoint(std::uint16_t index) const = 0;
    // The first point whose name equals the name exactly (case-sensitive); null when none.
    const KQHelperPoint* FindHelperPoint(const KQString& name) const {
        const std::uint16_t count = GetNumberOfHelperPoints();
        for (std::uint16_t i = 0; i < count; ++i) {
            const KQHelperPoint* point = GetHelperPoint(i);
            if (point && point->name == name) return point;
        }
        return nullptr;
    }

    virtual bool HasStaticLighting() const = 0;
    // Draws the model for the camera at the placement; boneCount matrices skin it (0: none).
    virtual void DrawWithCamera(KQCamera* camera, const KQTransform& worldTransform, const KQMatrix& worldMatrix,
                                std::uint32_t boneCount, const KQMatrix* boneMatrices) = 0;
};

class IKQModelSource {
public:
    // The model of the file name with one reference for the caller; null when it cannot
    // be loaded.
    virtual IKQModel* GetModel(const char* name, std::uint32_t memoryBlock) = 0;
    // Gives a reference from GetModel (or IncRefCount) back; an editable model at 0 is
    // deleted. Answers the count left to an editable model, -1 for any other.
    virtual std::int32_t ReleaseModel(IKQModel* model) = 0;
    // A model read from the stream and registered under the name, with one reference for
    // the caller; null when the stream holds no readable model (or the source reads none).
    virtual IKQModel* LoadModelFromStream(std::istream&, const char*, std::uint32_t) { return nullptr; }
    // Parses a model from the stream into a temporary model released at once: only moves
    // the stream past it. False when it cannot be read.
    virtual bool SkipModelInStream(std::istream&, const char*, std::uint32_t) { return false; }

    // Gives a holder's reference back through the installed source, or by lowering the
    // count when there is none. Null does nothing.
    static void Release(IKQModel* model) {
        if (!model) return;
        if (IKQModelSource* source = Get()) {
            source->ReleaseModel(model);
        } else {
            model->DecRefCount();
        }
    }

    static IKQModelSource* Get() { return Slot(); }
    static IKQModelSource* Set(IKQModelSource* source) {
        IKQModelSource* previous = Slot();
        Slot() = source;
        return previous;
    }

protected:
    ~IKQModelSource() = default;

private:
    static IKQModelSource*& Slot() {
        static IKQModelSource* slot = nullptr;
        return slot;
    }
};
