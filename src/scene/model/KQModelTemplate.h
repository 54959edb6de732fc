// KQModelTemplate: the drawable data that every placed copy of one converted model shares:
// its meshes, a second low-detail list of meshes drawn while the model's size on screen is
// at most the low-detail threshold, helper points, bounds, name and physics chunk. The
// loader fills it once inside a memory block; it lives as long as the block.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQBoundbox.h"
#include "core/math/KQBoundingSphere.h"
#include "core/text/KQString.h"
#include "render/IKQModel.h"
#include "scene/model/KQConvertedMesh.h"

class IAnimatedTextureEffect;
class KQPhysicsChunk;

class KQModelTemplate {
public:
    KQModelTemplate() = default;

    KQArray<KQMeshRecord>& GetMeshes() { return mMeshes; }
    const KQArray<KQMeshRecord>& GetMeshes() const { return mMeshes; }
    KQArray<KQMeshRecord>& GetLODMeshes() { return mLODMeshes; }
    const KQArray<KQMeshRecord>& GetLODMeshes() const { return mLODMeshes; }
    KQArray<KQHelperPoint>& GetHelperPoints() { return mHelperPoints; }
    const KQArray<KQHelperPoint>& GetHelperPoints() const { return mHelperPoints; }
    const KQBoundingSphere& GetBoundingSphere() const { return mBoundingSphere; }
    void SetBoundingSphere(const KQBoundingSphere& sphere) { mBoundingSphere = sphere; }
    const KQBoundbox& GetBoundingBox() const { return mBoundingBox; }
    void SetBoundingBox(const KQBoundbox& box) { mBoundingBox = box; }
    // The low-detail list is drawn while the size on screen is at most this many pixels.
    float GetLODPixelSize() const { return mLODPixelSize; }
    void SetLODPixelSize(float pixels) { mLODPixelSize = pixels; }
    float GetSecondValue() const { return mSecondValue; }
    void SetSecondValue(float value) { mSecondValue = value; }
    const KQString& GetName() const { return mName; }
    void SetName(const KQString& name) { mName = name; }
    KQPhysicsChunk* GetPhysicsChunk() const { return mPhysicsChunk; }
    void SetPhysicsChunk(KQPhysicsChunk* chunk) { mPhysicsChunk = chunk; }

    // The first point whose name equals the name (case-sensitive) / whose whole name lies
    // inside the text. index: its position, or the number of points when none matches.
    bool FindHelperPoint(const KQString& name, std::uint16_t& index) const;
    bool FindHelperPointInName(const char* text, std::uint16_t& index) const;
    // The animated texture of stage 0 of main-list mesh i's material; null when none (or no
    // such mesh).
    IAnimatedTextureEffect* GetMeshAnimatedTexture(std::uint32_t mesh) const;
    // The object, 72 bytes a mesh-record slot of each list and 32 a helper-point slot.
    std::uint32_t GetMemorySize() const;

private:
    KQArray<KQMeshRecord> mMeshes{1};
    KQArray<KQMeshRecord> mLODMeshes{1};
    KQArray<KQHelperPoint> mHelperPoints{1};
    KQBoundingSphere mBoundingSphere;
    KQBoundbox mBoundingBox;
    float mLODPixelSize = 0.0f;
    float mSecondValue = 0.0f;
    KQString mName;
    KQPhysicsChunk* mPhysicsChunk = nullptr;
};
