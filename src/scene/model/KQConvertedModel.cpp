#include "scene/model/KQConvertedModel.h"

#include <cfloat>
#include <cstring>

#include "core/debug/KQAssert.h"
#include "frame/perf/TavPerfCounters.h"
#include "scene/camera/KQCamera.h"
#include "scene/material/KQMaterial.h"
#include "scene/model/KQMeshShaderDraw.h"
#include "render/KQDeviceShadow.h"
#include "render/shader/KQCoreShader.h"
#include "render/shader/KQShaderConstants.h"
#include "render/shader/KQShaderTable.h"
#include "scene/model/KQShaderJoin.h"

float gPixelSizeNoDrawModel = 2.0f;
float gPixelSizeNoDrawMesh = 2.0f;

namespace {

KQModel::CollisionDrawer gCollisionDrawer = nullptr;

// A deferred converted mesh: the view is made again from the records the entry kept.
// Deferred meshes drawn one after another in a flush's shader run (nothing between them
// but the lights and room of each entry going in and out, which change no material) share
// one material draw scope, and a mesh of the mesh record and lighting record of the one
// before takes its shader: the choice depends on the kind, lighting kind and material alone.
// Nothing but these draws feeds the shader lights in such a run (inside the flush's device
// shadow run), and an entry deferred with no lights of its own draws with the renderer's
// lights as they are around the flush: after one such entry, the next finds the shader
// lights already fed with those.
class ConvertedMeshDrawer final : public IKQAccumulatedDrawable {
public:
    void DrawAccumulated(KQCamera* camera, const KQAccumulatedObject& entry) override {
        KQConvertedMesh mesh(entry.meshRecord, entry.meshLighting);
        const std::uint64_t stretch = KQShaderBatchRun::Stretch();
        const bool bare =
            (entry.lightCounts[0] | entry.lightCounts[1] | entry.lightCounts[2] | entry.effectCount) == 0;
        const bool fed = gDeviceShadow.live && mShader && stretch == mStretch && bare && mBare &&
                         mFeeds == KQShaderLightFeedCount();
        if (!fed) KQFeedShaderLights();
        if (entry.registersRevision == camera->GetViewRevision()) {
            KQSetObjectTransform(entry.worldMatrix, entry.transform, KQShaderCameraOf(*camera), entry.objectRegisters);
        } else {
            KQSetObjectTransform(entry.worldMatrix, entry.transform, KQShaderCameraOf(*camera));
        }
        mFeeds = KQShaderLightFeedCount();
        mBare = bare;
        KQSetSkinPalette(entry.shaderMatrices, entry.shaderMatrixCount);
        if (stretch != mStretch || !mShader) {
            const KQShaderMaterialDrawScope fresh;
            mStretch = stretch;
            mScope = fresh.Id();
            mShader = nullptr;
        }
        const KQShaderMaterialDrawScope scope(mScope);
        const bool sameChoice = mShader && entry.meshRecord == mRecord && entry.meshLighting == mLighting;
        mShader = &KQDrawMeshInScope(sameChoice ? mShader : nullptr, mesh, entry.sphere, *camera);
        mRecord = entry.meshRecord;
        mLighting = entry.meshLighting;
    }
    bool DrawsThroughShadersOnly() const override { return true; }

private:
    std::uint64_t mStretch = 0;
    std::uint64_t mScope = 0;
    // The feed count after this drawer's last transform, and whether that entry had no
    // lights of its own.
    std::uint64_t mFeeds = 0;
    bool mBare = false;
    KQCoreShader* mShader = nullptr;
    const KQMeshRecord* mRecord = nullptr;
    const KQStaticLighting* mLighting = nullptr;
};

// The table's last choice for an opaque converted mesh and all it depended on: the mesh's
// kind and lighting kind and its material's shader record, by the record's revision. The
// next model's mesh of the same three takes it without choosing again. Kinds outside the
// table are always chosen for (the table reports them).
struct ShaderChoice {
    const KQMaterial* material = nullptr;
    std::uint64_t revision = 0;
    std::int32_t kind = 0;
    std::uint32_t lighting = 0;
    KQCoreShader* shader = nullptr;
};
ShaderChoice gLastChoice;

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
    if (camera->TestSphere(world) == kCull_Outside) return;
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
        if (cullCamera->TestSphere(world) == kCull_Outside) return;
        if (drawCamera != cullCamera && drawCamera->TestSphere(world) == kCull_Outside) return;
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
    // for the model, and a mesh of the material, kind and lighting kind of the opaque mesh
    // before it takes that mesh's shader.
    const KQShaderMaterialDrawScope scope;
    KQCoreShader* shader = nullptr;
    const KQMaterial* shaderMaterial = nullptr;
    std::int32_t shaderKind = 0;
    std::uint32_t shaderLighting = 0;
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
                outside = cullCamera->TestSphere(world) == kCull_Outside ||
                          (drawCamera != cullCamera && drawCamera->TestSphere(world) == kCull_Outside);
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
        const std::uint32_t lightingKind = mesh.GetLightingType();
        const bool sameChoice = shader && record.material == shaderMaterial && record.shaderType == shaderKind &&
                                lightingKind == shaderLighting;
        KQCoreShader* chosen = sameChoice ? shader : nullptr;
        const KQMaterial* material = record.material;
        const bool keep = !sameChoice && material && record.shaderType >= 0 &&
                          record.shaderType < static_cast<std::int32_t>(kShaderTableSize);
        std::uint64_t revision = 0;
        if (keep) {
            // Brought up to date for the draw anyway; the revision is read after it.
            material->GetShaderMaterial();
            revision = material->GetShaderMaterialRevision();
            const ShaderChoice& last = gLastChoice;
            if (last.shader && last.material == material && last.revision == revision &&
                last.kind == record.shaderType && last.lighting == lightingKind) {
                chosen = last.shader;
            }
        }
        shader = &KQDrawMeshInScope(chosen, mesh, world, meshPixelSize);
        if (keep) gLastChoice = ShaderChoice{material, revision, record.shaderType, lightingKind, shader};
        shaderMaterial = record.material;
        shaderKind = record.shaderType;
        shaderLighting = lightingKind;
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
