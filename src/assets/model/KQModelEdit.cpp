/*
 * Keeps a model as two lists of meshes it owns, full-detail and LOD, and builds, copies, measures
 * and draws them. The shape builders generate vertices and indices and hand them to BuildMesh,
 * which makes one mesh and then calls UpdateBounds. Draw relies on the spheres UpdateBounds leaves
 * behind, culling first the whole model and then each mesh, so the bounds have to be refreshed
 * after geometry changes. Visible meshes are either drawn at once or queued in the draw camera's
 * accumulator.
 */
#include "assets/model/KQModelEdit.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/debug/KQAssert.h"
#include "core/math/KQFastMath.h"
#include "frame/perf/TavPerfCounters.h"
#include "render/KQRenderer.h"
#include "scene/camera/KQCamera.h"
#include "scene/geometry/KQMeshGeometry.h"
#include "scene/material/KQMaterial.h"
#include "scene/model/KQShaderJoin.h"

// The three switches have external linkage because the console variables are bound to their
// addresses. This one only adds a test in Culled, so turning it off can let more through but never
// less.
bool gProjShadowDoubleCull = true;
bool gDrawFacetNormals = false;
bool gDrawVertexNormals = false;

namespace {

// The count of one is the last argument of the first call but the middle one of the second, so the
// two argument lists can't be swapped. The second call charges the same draw to the memory block.
void Count(std::int32_t statistic, std::int32_t memoryBlock) {
    TavPerfCounters* counters = TavPerfCounters::Get();
    counters->AddFrameDrawCount(statistic, 1);
    counters->AddCategoryDrawCount(memoryBlock, 1, statistic);
}

// Not visible to the cull camera, or, with the double cull, to a different draw camera.
bool Culled(KQCamera* cullCamera, KQCamera* drawCamera, const KQBoundingSphere& world) {
    // With no cull camera nothing is culled, even when the draw camera would miss the sphere. Past
    // this line drawCamera must not be null, which Draw checks before it calls here.
    if (!cullCamera) return false;
    if (cullCamera->IsSphereOutside(world)) return true;
    return gProjShadowDoubleCull && drawCamera != cullCamera && drawCamera->IsSphereOutside(world);
}

// A vertex of format 0: position, colour, texture set 0.
struct BuiltVertex {
    // The order and size of these fields are the vertex layout itself, because BuildMesh receives
    // the array as untyped memory: 12 bytes of position, 4 of colour and 8 of texture coordinates
    // make 24.
    float x, y, z;
    std::uint32_t colour;
    float u, v;
};
static_assert(sizeof(BuiltVertex) == 24, "format 0 vertices are 24 bytes");

BuiltVertex MakeVertex(const KQVector3& p, float u, float v) { return BuiltVertex{p.x, p.y, p.z, 0xFFFFFFFFu, u, v}; }

// The point (a, b) around an axis at height h along it.
KQVector3 AroundAxis(std::uint32_t axis, float h, float a, float b) {
    // Axis 0 puts the height on x, 1 on y, and any other value on z, so an axis out of range still
    // gives a valid point.
    switch (axis) {
        case 0: return KQVector3(h, a, b);
        case 1: return KQVector3(a, h, b);
        default: return KQVector3(a, b, h);
    }
}

// Both windings of triangle (a, b, c).
void AddDoubleSided(std::vector<std::uint16_t>& indices, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // Swapping the first two corners reverses the winding, so the triangle faces both ways without
    // extra vertices. The casts drop high bits, so callers must keep vertex numbers within 16
    // bits, as their count checks do.
    const std::uint16_t t[6] = {static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(c),
                                static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(c)};
    indices.insert(indices.end(), t, t + 6);
}

}  // namespace

KQModelEdit::KQModelEdit(const char* name, std::uint32_t memoryBlock) : KQModel(memoryBlock), mName(name ? name : "") {}

KQModelEdit::~KQModelEdit() {
    DeleteMeshes(mMeshes);
    DeleteMeshes(mLodMeshes);
}

// Frees the meshes and the array. Empty slots need no test, since deleting null does nothing, and
// each slot is cleared through the reference so it never holds a freed pointer.
void KQModelEdit::DeleteMeshes(MeshList& list) {
    for (KQTriListMesh*& mesh : list) {
        delete mesh;
        mesh = nullptr;
    }
    list.SetCapacity(0);
}

// Leaves count empty slots. The old meshes are gone even when this returns false, so a failed
// resize can't be undone.
bool KQModelEdit::ResetList(MeshList& list, std::uint16_t count) {
    DeleteMeshes(list);
    if (!list.SetCapacity(count) || !list.SetSize(count)) return false;
    // Put and DeleteMeshes delete whatever a slot holds, so each must start as null rather than as
    // an uninitialised pointer.
    for (KQTriListMesh*& mesh : list) mesh = nullptr;
    return true;
}

// Takes ownership of the mesh in every case: with an index out of range the mesh is deleted, so
// the caller must not use it afterwards. Otherwise it replaces and frees the slot's previous mesh.
void KQModelEdit::Put(MeshList& list, std::uint16_t i, KQTriListMesh* mesh) {
    if (!KQVERIFY(i < list.Size())) {
        delete mesh;
        return;
    }
    delete list[i];
    list[i] = mesh;
}

// Reaching zero frees nothing here; the model only counts. A call without a matching reference is
// reported and the count held at zero, so it can't go negative and absorb a later reference.
void KQModelEdit::DecRefCount() {
    if (mRefCount <= 0) {
        KQASSERT(!"Cannot DecRefCount() when refcount is already zero!");
        mRefCount = 0;
        return;
    }
    --mRefCount;
}

// Null means either an index past the end or a slot that was never filled, so callers have to test
// the result.
KQTriListMesh* KQModelEdit::GetLodMesh(std::uint16_t i) const {
    KQASSERT(mLodMeshes.Size() > i && "mLodModelMeshArray.Size() > index");
    return i < mLodMeshes.Size() ? mLodMeshes[i] : nullptr;
}

// Capacity is set before size, and a failure of the first skips the second.
bool KQModelEdit::SetNumberOfHelperPoints(std::uint16_t count) {
    return mHelperPoints.SetCapacity(count) && mHelperPoints.SetSize(count);
}

const KQHelperPoint* KQModelEdit::GetHelperPoint(std::uint16_t index) const {
    return index < mHelperPoints.Size() ? &mHelperPoints[index] : nullptr;
}

// The caller's index is the loop counter, so it is overwritten even on failure, when it ends up
// equal to the number of points. With duplicate names the first one wins.
bool KQModelEdit::FindHelperPoint(const KQString& name, std::uint16_t& index) const {
    for (index = 0; index < mHelperPoints.Size(); ++index) {
        if (mHelperPoints[index].name == name) return true;
    }
    return false;
}

// Searches for the point's name inside the text, not the reverse: the text "left_hand_01" finds a
// point called "hand". The earliest point in the list wins, not the longest match, and a null text
// finds nothing.
bool KQModelEdit::FindHelperPointInName(const char* text, std::uint16_t& index) const {
    for (index = 0; index < mHelperPoints.Size(); ++index) {
        const char* name = mHelperPoints[index].name.CStr();
        if (text && name && std::strstr(text, name)) return true;
    }
    return false;
}

// Looks only at full-detail meshes; a light map or baked vertex colours found on an LOD mesh alone
// would not count.
bool KQModelEdit::HasStaticLighting() const {
    for (const KQTriListMesh* mesh : mMeshes) {
        if (mesh && (mesh->GetLightFormat() == KQBaseMesh::kLightMap || mesh->GetLightFormat() == KQBaseMesh::kLightVertexColor)) {
            return true;
        }
    }
    return false;
}

// Arrays are counted by capacity, not size, so reserved but unused slots are included. The meshes'
// own sizes are added on top of the pointers to them.
std::uint32_t KQModelEdit::GetMemorySize() const {
    std::uint32_t bytes = sizeof(KQModelEdit);
    bytes += mMeshes.Capacity() * static_cast<std::uint32_t>(sizeof(KQTriListMesh*));
    for (const KQTriListMesh* mesh : mMeshes) bytes += mesh ? mesh->GetMemorySize() : 0;
    bytes += mLodMeshes.Capacity() * static_cast<std::uint32_t>(sizeof(KQTriListMesh*));
    for (const KQTriListMesh* mesh : mLodMeshes) bytes += mesh ? mesh->GetMemorySize() : 0;
    bytes += mHelperPoints.Capacity() * static_cast<std::uint32_t>(sizeof(KQHelperPoint));
    return bytes;
}

IKQSurface* KQModelEdit::GetMeshTexture(std::uint16_t i) const {
    const KQTriListMesh* mesh = GetMesh(i);
    const KQMaterial* material = mesh ? mesh->GetMaterial() : nullptr;
    return material ? material->GetStage(0).GetSurface().Get() : nullptr;
}

void KQModelEdit::CopyFrom(const KQModelEdit& source) {
    // Needed because ResetList deletes the target's meshes first; copying a model onto itself
    // would destroy what it is about to read.
    if (this == &source) return;
    KQBaseObject::operator=(source);
    mName = source.mName;
    mModelID = source.mModelID;
    mModelPixelSize = source.mModelPixelSize;
    mLodPixelSize = source.mLodPixelSize;
    const MeshList* lists[2] = {&source.mMeshes, &source.mLodMeshes};
    MeshList* targets[2] = {&mMeshes, &mLodMeshes};
    for (int l = 0; l < 2; ++l) {
        // If one list can't be resized it is skipped, and the rest of the copy still goes ahead.
        if (!ResetList(*targets[l], lists[l]->Size())) continue;
        for (std::uint16_t i = 0; i < lists[l]->Size(); ++i) {
            const KQTriListMesh* from = (*lists[l])[i];
            // An empty source slot stays empty in the copy, so mesh indices mean the same in both
            // models.
            if (!from) continue;
            auto* mesh = new KQTriListMesh();
            *mesh = *from;
            (*targets[l])[i] = mesh;
        }
    }
    mBoundingSphere = source.mBoundingSphere;
    mBoundingBox = source.mBoundingBox;
    if (SetNumberOfHelperPoints(source.mHelperPoints.Size())) {
        for (std::uint16_t i = 0; i < source.mHelperPoints.Size(); ++i) mHelperPoints[i] = source.mHelperPoints[i];
    }
    mPhysicsChunk = source.mPhysicsChunk;
}

// Makes a new model through the renderer's model manager, then fills it with CopyFrom. Returns
// null when there is no renderer or the manager gives no KQModelEdit.
KQModelEdit* KQModelEdit::CloneForInstance(std::uint32_t memoryBlock) const {
    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer) return nullptr;
    IKQModel* made = renderer->GetModelManager().CreateModelEdit(GetName(), memoryBlock);
    auto* copy = dynamic_cast<KQModelEdit*>(made);
    if (!copy) {
        // A model of another type was still created, so it goes back to the manager instead of
        // leaking.
        if (made) renderer->GetModelManager().ReleaseModel(made);
        return nullptr;
    }
    copy->CopyFrom(*this);
    // Comes after CopyFrom so that the requested block stands, whatever the base class assignment
    // brought over from the source.
    copy->SetMemoryBlockNumber(memoryBlock);
    return copy;
}

// Finds the sphere in two passes: the widest of three extreme pairs gives a first guess, then each
// vertex still outside enlarges it. The result encloses the vertices but need not be the smallest
// such sphere. LOD vertices don't enter the model's bounds, so Draw's whole-model cull assumes the
// LOD shape stays within the full-detail one.
void KQModelEdit::UpdateBounds() {
    // Extreme points along x, y and z over every full-detail vertex.
    bool any = false;
    KQVector3 low[3], high[3];
    for (const KQTriListMesh* mesh : mMeshes) {
        const KQMeshGeometry* geometry = mesh ? mesh->GetGeometry() : nullptr;
        const std::uint32_t count = geometry ? geometry->GetNumberOfVertices() : 0;
        for (std::uint32_t v = 0; v < count; ++v) {
            const KQVector3 p = geometry->GetPosition(v);
            if (!any) {
                // The first vertex seeds all six extremes, so no artificial starting limits are
                // needed.
                for (int a = 0; a < 3; ++a) low[a] = high[a] = p;
                any = true;
                continue;
            }
            if (p.x < low[0].x) low[0] = p;
            if (p.x > high[0].x) high[0] = p;
            if (p.y < low[1].y) low[1] = p;
            if (p.y > high[1].y) high[1] = p;
            if (p.z < low[2].z) low[2] = p;
            if (p.z > high[2].z) high[2] = p;
        }
    }
    if (!any) {
        mBoundingSphere = KQBoundingSphere(KQVector3(0.0f, 0.0f, 0.0f), 0.0f);
    } else {
        int pick = 0;
        float best = (high[0] - low[0]).LengthSquared();
        for (int a = 1; a < 3; ++a) {
            // Compares the full distance between the two points, not just their spread along the
            // axis; squared lengths are enough to rank them. A tie keeps the earlier axis.
            const float span = (high[a] - low[a]).LengthSquared();
            if (span > best) {
                best = span;
                pick = a;
            }
        }
        KQVector3 centre = (low[pick] + high[pick]) * 0.5f;
        float radius = KQFastMath::Sqrt((high[pick] - centre).LengthSquared());
        for (const KQTriListMesh* mesh : mMeshes) {
            const KQMeshGeometry* geometry = mesh ? mesh->GetGeometry() : nullptr;
            const std::uint32_t count = geometry ? geometry->GetNumberOfVertices() : 0;
            for (std::uint32_t v = 0; v < count; ++v) {
                const KQVector3 p = geometry->GetPosition(v);
                const float d2 = (p - centre).LengthSquared();
                if (d2 <= radius * radius) continue;
                const float d = KQFastMath::Sqrt(d2);
                // The new sphere touches the point and the far side of the old sphere. With the
                // centre at 0, radius 1 and a point at 3, d is 3, the radius becomes 2 and the
                // centre moves to (0 * 2 + 3 * 1) / 3 = 1, covering -1 to 3. The division is sound
                // because d exceeds a radius that is at least zero.
                const float grown = (radius + d) * 0.5f;
                centre = (centre * grown + p * (d - grown)) * (1.0f / d);
                radius = grown;
            }
        }
        mBoundingSphere = KQBoundingSphere(centre, radius);
    }
    // Draw culls and sizes each mesh by its own geometry's sphere, so LOD meshes are refreshed
    // here too.
    for (const MeshList* list : {&mMeshes, &mLodMeshes}) {
        for (KQTriListMesh* mesh : *list) {
            if (mesh && mesh->GetGeometry()) mesh->GetGeometry()->UpdateBoundingSphere();
        }
    }
    // The reset drops points from earlier geometry; without it the box could only grow. A model
    // with no vertices keeps the box in its reset state.
    mBoundingBox.Reset();
    for (const KQTriListMesh* mesh : mMeshes) {
        const KQMeshGeometry* geometry = mesh ? mesh->GetGeometry() : nullptr;
        const std::uint32_t count = geometry ? geometry->GetNumberOfVertices() : 0;
        for (std::uint32_t v = 0; v < count; ++v) mBoundingBox.AddPoint(geometry->GetPosition(v));
    }
}

void KQModelEdit::Draw(KQCamera* cullCamera, KQCamera* drawCamera, const KQTransform& worldTransform,
                       const KQMatrix& worldMatrix, std::uint32_t boneCount, const KQMatrix* boneMatrices) {
    if (!KQVERIFY(drawCamera != nullptr)) return;
    const KQBoundingSphere world = KQWorldSphere(mBoundingSphere, worldTransform);
    if (Culled(cullCamera, drawCamera, world)) return;
    // Without a cull camera the size is the largest float, which clears the no-draw limits and
    // normally selects full detail.
    const float pixelSize = cullCamera ? cullCamera->ComputePixelSize(world) : FLT_MAX;
    if (pixelSize <= gPixelSizeNoDrawModel) return;
    // With a no-draw limit of 2 and a model limit of 50, a size of 2 draws nothing, 30 takes the
    // LOD meshes and 80 the full ones. There is no fallback between the lists: a small model
    // without LOD meshes draws nothing.
    const MeshList& meshes = pixelSize <= mModelPixelSize ? mLodMeshes : mMeshes;
    if (meshes.Size() == 0) return;
    const std::int32_t block = KQBaseObject::GetMemoryBlock();
    // Counted once per model that gets this far, even if every one of its meshes is culled below.
    Count(kDraw_Models, block);
    // Must precede the loop: DrawWithShader is handed no world matrix, whereas queued entries
    // carry their own copy of the transform.
    KQSetSceneObjectTransform(worldMatrix, worldTransform, *drawCamera);

    KQAccumulator* accumulator = drawCamera->GetAccumulator();
    for (KQTriListMesh* mesh : meshes) {
        const KQMeshGeometry* geometry = mesh ? mesh->GetGeometry() : nullptr;
        // A mesh without geometry or material draws nothing (a file that lacks one fails).
        if (!geometry || !mesh->GetMaterial()) continue;
        const KQBoundingSphere meshWorld = KQWorldSphere(geometry->GetBoundingSphere(), worldTransform);
        if (Culled(cullCamera, drawCamera, meshWorld)) continue;
        const float meshPixelSize = cullCamera ? cullCamera->ComputePixelSize(meshWorld) : FLT_MAX;
        // A size equal to the limit is skipped, and the negated form also skips a size that is not
        // a number.
        if (!(meshPixelSize > gPixelSizeNoDrawMesh)) continue;
        Count(kDraw_Meshes, block);
        // Only meshes with blend mode 0 are queued; any other mode, or a camera without an
        // accumulator, draws immediately in list order.
        if (!accumulator || mesh->GetMaterial()->GetBlendState().mode != 0) {
            mesh->DrawWithShader(drawCamera, meshWorld, meshPixelSize);
            continue;
        }
        KQAccumulatedObject entry;
        entry.object = mesh;
        entry.worldMatrix = worldMatrix;
        entry.transform = worldTransform;
        entry.sphere = meshWorld;
        entry.shaderMatrixCount = boneCount;
        entry.shaderMatrices = boneMatrices;
        entry.pixelSize = meshPixelSize;
        accumulator->Add(entry);
    }
}

// Points are moved to world space before the lines are made, which is why DebugDrawLine gets an
// identity transform. Only full-detail meshes are shown, even at a distance where Draw would use
// the LOD ones.
void KQModelEdit::DrawNormals(KQCamera* camera, const KQTransform& transform) const {
    KQRenderer* renderer = KQRenderer::Get();
    if (!camera || !renderer || (!gDrawFacetNormals && !gDrawVertexNormals)) return;
    const KQDebugCamera view{camera->GetViewMatrix(), camera->GetProjectionMatrix()};
    const KQTransform identity;
    for (const KQTriListMesh* mesh : mMeshes) {
        const KQMeshGeometry* geometry = mesh ? mesh->GetGeometry() : nullptr;
        if (!geometry) continue;
        if (gDrawFacetNormals) {
            for (std::uint32_t t = 0; t < geometry->GetNumberOfTriangles(); ++t) {
                std::uint16_t a = 0, b = 0, c = 0;
                geometry->GetTriangle(t, a, b, c);
                const KQVector3 pa = transform.TransformPoint(geometry->GetPosition(a));
                const KQVector3 pb = transform.TransformPoint(geometry->GetPosition(b));
                const KQVector3 pc = transform.TransformPoint(geometry->GetPosition(c));
                KQVector3 n = (pb - pa).Cross(pc - pa);
                const float length = std::sqrt(n.LengthSquared());
                // A triangle with no area has no direction, and scaling by 1 / length would divide
                // by zero.
                if (!(length > 0.0f)) continue;
                n *= 1.0f / length;
                const KQVector3 centroid = (pa + pb + pc) * (1.0f / 3.0f);
                renderer->DebugDrawLine(view, centroid + n * 0.01f, centroid + n * 0.05f, 0xFFFFFF00u, identity);
            }
        }
        if (gDrawVertexNormals) {
            for (std::uint32_t v = 0; v < geometry->GetNumberOfVertices(); ++v) {
                const KQVector3 p = transform.TransformPoint(geometry->GetPosition(v));
                // Transforming both ends and subtracting cancels the translation and leaves the
                // rotated normal. Any scale in the transform also scales the line's length.
                const KQVector3 n = transform.TransformPoint(geometry->GetPosition(v) + geometry->GetNormal(v)) - p;
                renderer->DebugDrawLine(view, p, p + n, 0xFF00FFFFu, identity);
            }
        }
    }
}

// Vertices must be in the BuiltVertex layout, with three indices per triangle. Geometry and
// material are created before the mesh list is resized, so failing to create either leaves the
// existing meshes alone.
bool KQModelEdit::BuildMesh(const void* vertices, std::uint32_t vertexCount, const std::uint16_t* indices,
                            std::uint32_t triangleCount) {
    KQRenderer* renderer = KQRenderer::Get();
    // Indices are 16-bit, which limits how many vertices they can address.
    if (!renderer || vertexCount == 0 || vertexCount > 0xFFFFu) return false;
    const auto block = static_cast<std::uint32_t>(KQBaseObject::GetMemoryBlock());
    KQComPtr<KQMeshGeometry> geometry(renderer->GetGeometryManager().CreateGeometry<KQMeshGeometry>(block));
    if (!geometry.Get()) return false;
    geometry->SetUVSetCount(1);
    // The sphere passed here is only a placeholder; UpdateBounds computes the real one at the end.
    if (!geometry->Initialize(4, KQMeshGeometry::kVertexFormatXYZCT, 1, vertexCount, triangleCount, vertices, indices,
                              KQBoundingSphere())) {
        return false;
    }
    KQComPtr<KQMaterial> material = renderer->GetMaterialManager().CreateMaterial<KQMaterial>(block);
    if (!material.Get() || !SetNumberOfMeshes(1)) return false;
    auto* mesh = new KQTriListMesh();
    mesh->SetMemoryBlock(static_cast<std::int32_t>(block));
    mesh->SetShaderType(0);
    mesh->SetGeometry(geometry);
    mesh->SetMaterial(material);
    SetMesh(0, mesh);
    // Has to follow SetMesh, because it walks the model's mesh list.
    UpdateBounds();
    return true;
}

// Stacks segments + 1 rings of segments vertices along y and joins neighbouring rings with
// double-sided quads. 255 segments give 65280 vertices and pass the limit; 256 give 65792 and are
// refused.
bool KQModelEdit::BuildSphere(std::uint32_t segments, float radius) {
    if (segments == 0 || segments * (segments + 1) > 0xFFFFu) return false;
    const std::uint32_t vertexCount = segments * (segments + 1);
    // There are segments * segments quads, each of two triangles in both windings; 8 segments make
    // 72 vertices and 256 triangles.
    const std::uint32_t triangleCount = 4 * segments * segments;
    std::vector<BuiltVertex> vertices;
    vertices.reserve(vertexCount);
    for (std::uint32_t j = 0; j <= segments; ++j) {
        // Rings are evenly spaced in height, not in angle. With 4 segments and radius 1 the
        // heights are -1, -0.5, 0, 0.5 and 1, and the ring radii 0, 0.866, 1, 0.866 and 0. The
        // clamp below keeps rounding near the poles from giving the square root a negative number.
        const float h = (static_cast<float>(j) / static_cast<float>(segments)) * 2.0f * radius - radius;
        const float ring = std::sqrt(std::fmax(0.0f, radius * radius - h * h));
        for (std::uint32_t k = 0; k < segments; ++k) {
            const float t = static_cast<float>(k) * 2.0f * static_cast<float>(M_PI) / static_cast<float>(segments);
            vertices.push_back(MakeVertex(KQVector3(ring * std::cos(t), h, ring * std::sin(t)),
                                          static_cast<float>(k) / static_cast<float>(segments),
                                          static_cast<float>(j) / static_cast<float>(segments)));
        }
    }
    std::vector<std::uint16_t> indices;
    indices.reserve(3 * triangleCount);
    for (std::uint32_t j = 0; j < segments; ++j) {
        for (std::uint32_t k = 0; k < segments; ++k) {
            const std::uint32_t a = segments * j + k;
            // The modulo closes the ring: with 4 segments, j = 1 and k = 3, the corners are a = 7,
            // b = 4, c = 11 and d = 8.
            const std::uint32_t b = segments * j + (k + 1) % segments;
            const std::uint32_t c = a + segments;
            const std::uint32_t d = b + segments;
            const std::uint32_t t[12] = {a, b, c, d, c, b, b, a, c, c, d, b};
            for (std::uint32_t i : t) indices.push_back(static_cast<std::uint16_t>(i));
        }
    }
    KQASSERT(indices.size() / 3 == triangleCount && "tc == triangleCount");
    KQASSERT(vertices.size() == vertexCount && "vc == vertexCount");
    return BuildMesh(vertices.data(), vertexCount, indices.data(), triangleCount);
}

// Places the apex at the origin and opens towards the positive axis, with no cap on the wide end.
bool KQModelEdit::BuildCone(std::uint32_t segments, std::uint32_t axis, float angleDegrees, float length) {
    if (segments == 0 || segments + 1 > 0xFFFFu) return false;
    // The angle is the full opening, so half of it gives the radius: 90 degrees and length 2 give
    // tan(45) * 2 = 2. It has to stay below 180 degrees, where the tangent has no finite value.
    const float baseRadius = std::tan(angleDegrees * 0.0174533f / 2.0f) * length;
    std::vector<BuiltVertex> vertices;
    vertices.push_back(MakeVertex(KQVector3(0.0f, 0.0f, 0.0f), 0.5f, 0.0f));  // the apex
    for (std::uint32_t k = 0; k < segments; ++k) {
        const float t = static_cast<float>(k) * 2.0f * static_cast<float>(M_PI) / static_cast<float>(segments);
        vertices.push_back(MakeVertex(AroundAxis(axis, length, baseRadius * std::cos(t), baseRadius * std::sin(t)),
                                      static_cast<float>(k) / static_cast<float>(segments), 1.0f));
    }
    std::vector<std::uint16_t> indices;
    // Rim vertices start at 1, after the apex. With 4 segments the last side joins 0, 4 and 1,
    // closing the cone.
    for (std::uint32_t k = 0; k < segments; ++k) AddDoubleSided(indices, 0, 1 + k, 1 + (k + 1) % segments);
    return BuildMesh(vertices.data(), segments + 1, indices.data(), 2 * segments);
}

// Makes an open tube centred on the origin, without end caps. The lower ring takes vertices 0 to
// segments - 1 and the upper ring the next segments, so adding segments to an index moves straight
// up the side.
bool KQModelEdit::BuildCylinder(std::uint32_t segments, std::uint32_t axis, float radius, float halfLength) {
    if (segments == 0 || 2 * segments > 0xFFFFu) return false;
    std::vector<BuiltVertex> vertices;
    for (int ring = 0; ring < 2; ++ring) {
        const float h = ring == 0 ? -halfLength : halfLength;
        for (std::uint32_t k = 0; k < segments; ++k) {
            const float t = static_cast<float>(k) * 2.0f * static_cast<float>(M_PI) / static_cast<float>(segments);
            vertices.push_back(MakeVertex(AroundAxis(axis, h, radius * std::cos(t), radius * std::sin(t)),
                                          static_cast<float>(k) / static_cast<float>(segments), static_cast<float>(ring)));
        }
    }
    std::vector<std::uint16_t> indices;
    for (std::uint32_t k = 0; k < segments; ++k) {
        const std::uint32_t a = k, b = (k + 1) % segments, c = a + segments, d = b + segments;
        AddDoubleSided(indices, a, b, c);
        AddDoubleSided(indices, d, c, b);
    }
    return BuildMesh(vertices.data(), 2 * segments, indices.data(), 4 * segments);
}

// The arguments are half extents: x = 1 gives a box from -1 to 1. Unlike the round shapes its
// faces are single-sided, and it refuses a model that already has meshes.
bool KQModelEdit::BuildBox(float x, float y, float z) {
    KQASSERT(GetNumberOfMeshes() == 0 && "GetNumberOfMeshes() == 0");
    if (GetNumberOfMeshes() != 0) return false;
    // Each face: its normal axis and sign, and the two axes across it (counter-clockwise
    // seen from outside).
    const float half[3] = {x, y, z};
    std::vector<BuiltVertex> vertices;
    std::vector<std::uint16_t> indices;
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            // The cyclic order makes u cross v point along the positive axis; for axis 1, u is z
            // and v is x. The same corner order therefore faces outwards on the positive side and
            // must be reversed on the negative one.
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            // Faces share no vertices, so each has its own full set of texture corners. The third
            // face starts at 8, and six faces of four corners give the 24 vertices passed below.
            const auto base = static_cast<std::uint16_t>(vertices.size());
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& corner : corners) {
                float p[3];
                p[axis] = static_cast<float>(sign) * half[axis];
                p[u] = corner[0] * half[u];
                p[v] = corner[1] * half[v];
                vertices.push_back(MakeVertex(KQVector3(p[0], p[1], p[2]), corner[0] > 0 ? 1.0f : 0.0f,
                                              corner[1] > 0 ? 1.0f : 0.0f));
            }
            const std::uint16_t front[6] = {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
                                            base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3)};
            const std::uint16_t back[6] = {base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 1),
                                           base, static_cast<std::uint16_t>(base + 3), static_cast<std::uint16_t>(base + 2)};
            const std::uint16_t* face = sign > 0 ? front : back;
            indices.insert(indices.end(), face, face + 6);
        }
    }
    return BuildMesh(vertices.data(), 24, indices.data(), 12);
}
