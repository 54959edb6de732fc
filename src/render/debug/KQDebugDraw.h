// KQDebugDraw: simple shapes in the 3D scene and textured rectangles on the screen for
// development displays, drawn in a flat colour. An instance lives on the stack for one
// draw or a run of draws: it sets the states it needs and puts them back when it goes
// (the depth comparison stays less-or-equal). Render thread only; one instance at a time.
#pragma once

#include <cstdint>

#include "core/math/KQMatrix.h"
#include "core/math/KQTransform.h"
#include "core/math/KQVector.h"
#include "render/KQSavedRenderState.h"
#include "render/debug/KQDebugMeshes.h"

class IKQSurface;

// What the debug shapes need of a camera: its view and projection matrices (row vectors,
// depth 0..1 after the divide).
struct KQDebugCamera {
    KQMatrix view;
    KQMatrix projection;
};

class KQDebugDraw {
public:
    explicit KQDebugDraw(const KQDebugCamera& camera);
    ~KQDebugDraw();
    KQDebugDraw(const KQDebugDraw&) = delete;
    KQDebugDraw& operator=(const KQDebugDraw&) = delete;

    // Every point below is in the transform's space; colours are ARGB.
    void DrawBoxCorners(const KQVector3 corners[8], std::uint32_t color, const KQTransform& transform);
    void DrawBox(const KQVector3& a, const KQVector3& b, std::uint32_t color, const KQTransform& transform);
    void DrawSphere(const KQVector3& centre, float radius, std::uint32_t color, const KQTransform& transform);
    void DrawCone(const KQVector3& base, float endRadius, float baseRadius, float length, std::uint32_t color,
                  const KQTransform& transform);
    void DrawCylinder(const KQVector3& base, float radius, float length, std::uint32_t color,
                      const KQTransform& transform);
    void DrawLine(const KQVector3& a, const KQVector3& b, std::uint32_t color, const KQTransform& transform);
    void DrawTriangle(const KQVector3& a, const KQVector3& b, const KQVector3& c, std::uint32_t color,
                      const KQTransform& transform);
    // Indices at or past vertexCount leave their triangle out.
    void DrawIndexed(std::uint32_t vertexCount, const KQVector3* vertices, std::uint32_t indexCount,
                     const std::uint16_t* indices, std::uint32_t color, const KQTransform& transform);
    // One triangle per three indices (a last one or two are ignored); the vertex count is
    // not known, so the caller vouches for the indices.
    void DrawTriangles(std::uint32_t vertexCount, const KQVector3* vertices, std::uint32_t indexCount,
                       const std::uint32_t* indices, std::uint32_t color, const KQTransform& transform);
    // A mesh scaled by scale, moved to centre, then put through the transform; a mesh
    // that was not made is skipped.
    void DrawMesh(const KQDebugMesh* mesh, const KQVector3& centre, const KQVector3& scale, std::uint32_t color,
                  const KQTransform& transform);
    // A texture (pixels at x, y, of width x height) on the screen times the colour; with
    // alphaView its alpha channel shows as grey levels.
    static void DrawScreenQuad(IKQSurface* texture, float x, float y, float width, float height, std::uint32_t color,
                               bool alphaView);

    // The shared meshes: made at the renderer's start-up, released at its shutdown.
    static void CreateMeshes();
    static void ReleaseMeshes();
    static const KQDebugMesh* GetBoxMesh();
    static const KQDebugMesh* GetSphereMesh();
    static const KQDebugMesh* GetCylinderMesh();
    static bool Exists();

private:
    // Draws triangles (or lines) given in the world matrix's space through the camera.
    void DrawPrimitives(std::uint32_t type, const KQVector3* points, std::uint32_t primitiveCount,
                        const KQMatrix& world, std::uint32_t color, bool wireframe);

    KQMatrix mViewProjection;
    KQSavedRenderState mSaved[8];
};
