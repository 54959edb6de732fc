// IKQModel: what nodes and the rest of the game use of a drawable model: its reference
// count, bounds, named helper points (a position and an orientation in model space),
// static lighting and its draw. IKQModelSource is the model registry as the scene reaches
// it (the renderer installs it); without one no model can be loaded by name.
// Includes nothing above frame.
#pragma once

#include <cstdint>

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
    virtual void IncRefCount() = 0;
    virtual void DecRefCount() = 0;
    virtual std::uint32_t GetRefCount() const = 0;
    // True for models built in memory, which their last user deletes.
    virtual bool IsEditable() const = 0;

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

protected:
    ~IKQModel() = default;
};

class IKQModelSource {
public:
    // The model of the file name with one reference for the caller; null when it cannot
    // be loaded.
    virtual IKQModel* GetModel(const char* name, std::int32_t memoryBlock) = 0;
    // Gives a reference from GetModel (or IncRefCount) back.
    virtual void ReleaseModel(IKQModel* model) = 0;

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
