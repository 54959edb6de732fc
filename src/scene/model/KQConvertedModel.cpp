#include "scene/model/KQConvertedModel.h"

#include <cfloat>
#include <cstring>

#include "core/debug/KQAssert.h"
#include "frame/perf/TavPerfCounters.h"
#include "scene/camera/KQCamera.h"
#include "scene/material/KQMaterial.h"
#include "scene/model/KQMeshShaderDraw.h"
#include "render/shader/KQCoreShader.h"
#include "render/shader/KQShaderConstants.h"
#include "scene/model/KQShaderJoin.h"

float gPixelSizeNoDrawModel = 2.0f;
float gPixelSizeNoDrawMesh = 2.0f;

namespace {

KQModel::CollisionDrawer gCollisionDrawer = nullptr;

// A deferred converted mesh: the view is made again from the records the entry kept; the
// object transform's registers made for the model are sent again while the camera's view
// is the one they were made for.
class ConvertedMeshDrawer final : public IKQAccumulatedDrawable {
public:
    void DrawAccumulated(KQCamera* camera, const KQAccumulatedObject& entry) override {
        KQConvertedMesh mesh(entry.meshRecord, entry.meshLighting);
        if (entry.registersRevision == camera->GetViewRevision()) {
            KQSetSceneObjectTransform(entry.worldMatrix, entry.transform, *camera, entry.objectRegisters);
        } else {
            KQSetSceneObjectTransform(entry.worldMatrix, entry.transform, *camera);
        }
        KQSetSkinPalette(entry.shaderMatrices, entry.shaderMatrixCount);
        KQDrawMeshWithShaders(mesh, entry.sphere, *camera);
    }
    bool DrawsThroughShadersOnly() const override { return true; }
};

bool IsBlended(const KQMeshRecord& record) {
    return record.material && record.material->GetBlendState().mode == 0;
}

void Count(TavPerfCounters& counters, std::int32_t statistic, std::int32_t memoryBlock) {
    counters.AddFrameDrawCount(statistic, 1);
    counters.AddCategoryDrawCount(memoryBlock, 1, statistic);
}

// Whether two spheres hold the same bits, so that everything worked out from one holds for
// the other.
bool SameBits(const KQBoundingSphere& a, const KQBoundingSphere& b) {
    static_assert(sizeof(KQBoundingSphere) == 4 * sizeof(float), "a sphere is its four floats");
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

KQBoundingSphere KQWorldSphere(const KQBoundingSphere& sphere, const KQTransform& transform) {
    return KQBoundingSphere(transform.TransformPoint(sphere.GetCenter()), sphere.GetRadius() * transform.GetScale());
}

KQModel::CollisionDrawer KQModel::SetCollisionDrawer(CollisionDrawer drawer) {
    const CollisionDrawer previous = gCollisionDrawer;
    gCollisionDrawer = drawer;
    return previous;
}

void KQModel::DrawCollision(KQCamera* camera, const KQCollisionDrawFlags& flags, const KQTransform& worldTransform) {
    if (!camera) return;
    KQBoundingSphere world = KQWorldSphere(GetBoundingSphere(), worldTransform);
    if (camera->IsSphereOutside(world)) return;
    if (KQPhysicsChunk* chunk = GetPhysicsChunk(); chunk && gCollisionDrawer) {
        gCollisionDrawer(chunk, camera, flags, worldTransform);
    }
}

IKQAccumulatedDrawable& KQConvertedModel::GetMeshDrawer() {
    static ConvertedMeshDrawer drawer;
    return drawer;
}

const char* KQConvertedModel::GetName() const { return mTemplate ? mTemplate->GetName().CStr() : ""; }

std::uint32_t KQConvertedModel::GetMemorySize() const {
    return static_cast<std::uint32_t>(sizeof(KQConvertedModel)) +
           20u * (mStaticLighting.Capacity() + mLODStaticLighting.Capacity());
}

void KQConvertedModel::GetBoundingBox(KQBoundbox& box) const {
    if (mTemplate) box = mTemplate->GetBoundingBox();
    else box = KQBoundbox();
}

const KQBoundingSphere& KQConvertedModel::GetBoundingSphere() const {
    static const KQBoundingSphere kNone;
    return mTemplate ? mTemplate->GetBoundingSphere() : kNone;
}

std::uint16_t KQConvertedModel::GetNumberOfHelperPoints() const {
    if (!mTemplate) return 0;
    const std::uint32_t count = mTemplate->GetHelperPoints().Size();
    return static_cast<std::uint16_t>(count < 0xFFFFu ? count : 0xFFFFu);
}

const KQHelperPoint* KQConvertedModel::GetHelperPoint(std::uint16_t index) const {
    if (!mTemplate || index >= mTemplate->GetHelperPoints().Size()) return nullptr;
    return &mTemplate->GetHelperPoints()[index];
}

bool KQConvertedModel::FindHelperPoint(const KQString& name, std::uint16_t& index) const {
    if (!mTemplate) {
        index = 0;
        return false;
    }
    return mTemplate->FindHelperPoint(name, index);
}

bool KQConvertedModel::FindHelperPointInName(const char* text, std::uint16_t& index) const {
    if (!mTemplate) {
        index = 0;
        return false;
    }
    return mTemplate->FindHelperPointInName(text, index);
}

IAnimatedTextureEffect* KQConvertedModel::GetMeshAnimatedTexture(std::uint32_t mesh) const {
    return mTemplate ? mTemplate->GetMeshAnimatedTexture(mesh) : nullptr;
}

void KQConvertedModel::Draw(KQCamera* cullCamera, KQCamera* drawCamera, const KQTransform& worldTransform,
                            const KQMatrix& worldMatrix, std::uint32_t boneCount, const KQMatrix* boneMatrices) {
    if (!mTemplate || !KQVERIFY(drawCamera != nullptr)) return;
    float pixelSize = FLT_MAX;
    // The last sphere the cameras were asked about and its answers: a mesh whose sphere has
    // the same bits (the model's own, or the mesh's before it) has the same world sphere,
    // the same answers and the same size on screen, so they are taken rather than worked
    // out again.
    const KQBoundingSphere* tested = nullptr;
    KQBoundingSphere world;
    bool outside = false;
    float testedPixelSize = FLT_MAX;
    if (!mSkipModelCull && cullCamera) {
        world = KQWorldSphere(mTemplate->GetBoundingSphere(), worldTransform);
        if (cullCamera->IsSphereOutside(world)) return;
        if (drawCamera != cullCamera && drawCamera->IsSphereOutside(world)) return;
        pixelSize = cullCamera->ComputePixelSize(world);
        if (pixelSize < gPixelSizeNoDrawModel) return;
        tested = &mTemplate->GetBoundingSphere();
        testedPixelSize = pixelSize;
    }
    const bool lowDetail = mTemplate->GetLODMeshes().Size() != 0 && mTemplate->GetLODPixelSize() >= pixelSize;
    const KQArray<KQMeshRecord>& meshes = lowDetail ? mTemplate->GetLODMeshes() : mTemplate->GetMeshes();
    const KQArray<KQStaticLighting>& lighting = lowDetail ? mLODStaticLighting : mStaticLighting;
    if (meshes.Size() == 0) return;
    const std::int32_t block = KQBaseObject::GetMemoryBlock();
    TavPerfCounters* counters = TavPerfCounters::Get();
    Count(*counters, kDraw_Models, block);

    KQAccumulator* accumulator = drawCamera->GetAccumulator();
    bool transformSet = false;
    // The object transform's registers, made once for the opaque meshes and the deferred ones.
    KQObjectTransformRegisters registers;
    bool registersMade = false;
    const auto makeRegisters = [&] {
        if (registersMade) return;
        KQMakeObjectTransformRegisters(worldMatrix, worldTransform, KQShaderCameraOf(*drawCamera), registers);
        registersMade = true;
    };
    // Nothing changes a material while the meshes draw: their shader records are built once
    // for the model.
    const KQShaderMaterialDrawScope scope;
    // Opaque meshes of one material after another send their set-up once.
    const KQShaderBatchRun run;
    for (std::uint32_t i = 0; i < meshes.Size(); ++i) {
        const KQMeshRecord& record = meshes[i];
        // A lighting list shorter than the mesh list lights the rest dynamically.
        const KQStaticLighting* light = i < lighting.Size() ? &lighting[i] : nullptr;
        if (!tested || !SameBits(record.sphere, *tested)) {
            world = KQWorldSphere(record.sphere, worldTransform);
            outside = false;
            testedPixelSize = FLT_MAX;
            if (cullCamera) {
                outside = cullCamera->IsSphereOutside(world) ||
                          (drawCamera != cullCamera && drawCamera->IsSphereOutside(world));
                if (!outside) testedPixelSize = cullCamera->ComputePixelSize(world);
            }
            tested = &record.sphere;
        }
        if (outside) continue;
        const float meshPixelSize = testedPixelSize;
        if (cullCamera && meshPixelSize < gPixelSizeNoDrawMesh) continue;
        Count(*counters, kDraw_Meshes, block);
        if (accumulator && IsBlended(record)) {
            makeRegisters();
            // Made from its parts straight into the list, not made identity and then
            // overwritten, nor copied.
            accumulator->AddMade([&] {
                return KQAccumulatedObject{.object = &GetMeshDrawer(),
                                           .worldMatrix = worldMatrix,
                                           .transform = worldTransform,
                                           .sphere = world,
                                           .shaderMatrixCount = boneCount,
                                           .shaderMatrices = boneMatrices,
                                           .meshRecord = &record,
                                           .meshLighting = light,
                                           .pixelSize = meshPixelSize,
                                           .registersRevision = drawCamera->GetViewRevision(),
                                           .objectRegisters = registers};
            });
            continue;
        }
        if (!transformSet) {
            makeRegisters();
            KQSetSceneObjectTransform(worldMatrix, worldTransform, *drawCamera, registers);
            transformSet = true;
        }
        KQConvertedMesh mesh(&record, light);
        KQDrawMeshInScope(mesh, world, meshPixelSize);
    }
}

KQConvertedModelRefCounted::~KQConvertedModelRefCounted() {
    KQASSERT(mOwnerBlock == nullptr && "KQConvertedModelRefCounted still has valid memory block pointer in destructor");
}

void KQConvertedModelRefCounted::DecRefCount() {
    if (mRefCount <= 0) {
        KQASSERT(!"Cannot DecRefCount() when refcount is already zero!");
        mRefCount = 0;
        return;
    }
    --mRefCount;
    // The block may destroy itself and this model: nothing may touch the model after.
    if (mRefCount == 0 && mOwnerBlock) mOwnerBlock->ReleaseBlockReference();
}
