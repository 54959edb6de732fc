// IKQRenderer: what scene, effects, interface and loader code ask of the one renderer: the
// frame count, the debug shapes, models by name, empty scene nodes, scene files, the
// projected-shadow casters and the map-memory report. KQRenderer implements it; reach it
// through gRenderer or KQRenderer::Get. Includes nothing above frame.
#pragma once

#include <cstdint>

#include "core/math/KQTransform.h"
#include "core/math/KQVector.h"

class IKQModel;
class IKQNode;
struct KQDebugCamera;

class IKQRenderer {
public:
    virtual std::uint32_t GetFrameCount() const = 0;

    // Debug shapes through the camera (colours ARGB), each placed by the transform.
    virtual void DebugDrawBoxCorners(const KQDebugCamera& camera, const KQVector3 corners[8], std::uint32_t color,
                                     const KQTransform& transform) = 0;
    virtual void DebugDrawBox(const KQDebugCamera& camera, const KQVector3& a, const KQVector3& b, std::uint32_t color,
                              const KQTransform& transform) = 0;
    virtual void DebugDrawSphere(const KQDebugCamera& camera, const KQVector3& centre, float radius,
                                 std::uint32_t color, const KQTransform& transform) = 0;
    virtual void DebugDrawCone(const KQDebugCamera& camera, const KQVector3& base, float endRadius, float baseRadius,
                               float length, std::uint32_t color, const KQTransform& transform) = 0;
    virtual void DebugDrawCylinder(const KQDebugCamera& camera, const KQVector3& base, float radius, float length,
                                   std::uint32_t color, const KQTransform& transform) = 0;
    virtual void DebugDrawLine(const KQDebugCamera& camera, const KQVector3& a, const KQVector3& b,
                               std::uint32_t color, const KQTransform& transform) = 0;
    virtual void DebugDrawTriangle(const KQDebugCamera& camera, const KQVector3& a, const KQVector3& b,
                                   const KQVector3& c, std::uint32_t color, const KQTransform& transform) = 0;
    virtual void DebugDrawIndexed(const KQDebugCamera& camera, std::uint32_t vertexCount, const KQVector3* vertices,
                                  std::uint32_t indexCount, const std::uint16_t* indices, std::uint32_t color,
                                  const KQTransform& transform) = 0;
    virtual void DebugDrawTriangles(const KQDebugCamera& camera, std::uint32_t vertexCount, const KQVector3* vertices,
                                    std::uint32_t indexCount, const std::uint32_t* indices, std::uint32_t color,
                                    const KQTransform& transform) = 0;

    // A model by file name for the memory block, its count raised; ReleaseModel gives it
    // back (the count an editable model has left, -1 otherwise).
    virtual IKQModel* GetModel(const char* name, std::uint32_t memoryBlock) = 0;
    virtual std::int32_t ReleaseModel(IKQModel* model) = 0;

    // An empty scene node (null when out of memory); DestroyNode deletes one (not null).
    virtual IKQNode* CreateNode() = 0;
    virtual void DestroyNode(IKQNode* node) = 0;
    // The scene file of that name (directory and extension allowed): a loaded block or the
    // converted file of the base name first, then the text file; null when none loads.
    virtual IKQNode* LoadPOB(const char* name, std::uint32_t memoryBlock, bool flag) = 0;

    // The projected-shadow casters' table: add (value 0), change the value, remove.
    virtual void AddShadowCaster(IKQNode* node) = 0;
    virtual void SetShadowCasterValue(IKQNode* node, float value) = 0;
    virtual void RemoveShadowCaster(IKQNode* node) = 0;

    // The level memory report ("RefreshMemoryCounters"): the memory of the loaded blocks,
    // surfaces, scene, models, materials and geometry, printed and published as the
    // "MAPMEM..." named counters.
    virtual void DisplayMapMemory() = 0;

protected:
    ~IKQRenderer() = default;
};
