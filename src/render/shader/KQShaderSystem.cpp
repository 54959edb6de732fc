/*
 * Builds and tears down one static record of shader resources, which the accessors at the end hand
 * out. InitializeShaders needs a device and a renderer: it computes three small lookup textures on
 * the CPU, wraps each in a texture stage, reserves the scratch block and registers a shader
 * manager if there is none. ShutdownShaders clears the stages and the renderer's texture records
 * before it drops the surfaces they refer to. In between, passes borrow the scratch block through
 * an in-use flag and share one render target, which is remade when its size changes.
 */
#include "render/shader/KQShaderSystem.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "core/debug/KQAssert.h"
#include "core/memory/KQReservedBlock.h"
#include "frame/perf/TavPerfCounters.h"
#include "render/KQDeviceCheck.h"
#include "render/KQRenderDevice.h"
#include "render/KQRenderer.h"
#include "render/shader/KQShaderConstants.h"
#include "render/shader/KQShaderManager.h"
#include "render/shader/KQShaderPrograms.h"

namespace {

// Memory-statistics categories the start-up books its blocks to.
constexpr std::int32_t kCategoryDefault = 26;
constexpr std::int32_t kCategoryScratch = 79;
constexpr std::int32_t kCategoryNormCube = 81;
constexpr std::int32_t kCategoryFlatBump = 82;
constexpr std::int32_t kCategorySpecPower = 84;
constexpr std::uint32_t kEffectsBlock = 6;
constexpr std::uint32_t kCubeEdge = 64;

struct ShaderSystem {
    bool started = false;
    KQComPtr<IKQSurface> defaultSurface;
    KQComPtr<KQGeneratedSurface> flatBump;
    KQComPtr<KQGeneratedSurface> normCube;
    KQComPtr<KQGeneratedSurface> specPower;
    KQComPtr<IKQSurface> spotAttenuation;
    KQTextureStage flatBumpStage;
    KQTextureStage bumpTestStage;
    KQTextureStage normCubeStage;
    KQTextureStage specPowerStage;
    KQTextureStage spotAttenuationStage;
    // Lent by size and address; from pages (KQReservedBlock.h), so what no pass writes
    // costs no memory.
    KQReservedBlock scratch;
    std::size_t scratchSize = 0;
    bool scratchInUse = false;
    // Raw but owned here: it has to go back through the device's DestroyTexture, as destroying
    // this record would not free it.
    plat::GfxTexture* scratchTarget = nullptr;
    // Filled when start-up found no manager registered, so shutdown unregisters and destroys just
    // the one made here.
    std::unique_ptr<KQShaderManager> manager;
};

// Built on the first call, so the accessors can be called before start-up and then give null
// surfaces and default stages.
ShaderSystem& System() {
    static ShaderSystem system;
    return system;
}

void SetCategory(std::int32_t category) { TavPerfCounters::Get()->SetAllocationCategory(category); }

// Shifts instead of copying the word, so the bytes come out as R, G, B, A on any byte order:
// 0xFF8080FF becomes 80 80 FF FF.
void PutARGB(std::uint8_t* rgba, std::uint32_t argb) {
    rgba[0] = static_cast<std::uint8_t>(argb >> 16);
    rgba[1] = static_cast<std::uint8_t>(argb >> 8);
    rgba[2] = static_cast<std::uint8_t>(argb);
    rgba[3] = static_cast<std::uint8_t>(argb >> 24);
}

}  // namespace

// The nothrow form turns a failed allocation of the object into a null pointer, which
// InitializeShaders tests for before it fills each texture.
KQComPtr<KQGeneratedSurface> KQGeneratedSurface::Create(const char* name, std::uint32_t width, std::uint32_t height) {
    auto* surface = new (std::nothrow) KQGeneratedSurface(name, width, height);
    return KQComPtr<KQGeneratedSurface>(surface);
}

// Keeps the name pointer, not a copy of the text, so the text must outlive the surface; start-up
// passes string literals. The pixels hold one face, zeroed.
KQGeneratedSurface::KQGeneratedSurface(const char* name, std::uint32_t width, std::uint32_t height)
    : mName(name), mWidth(width), mHeight(height), mPixels(static_cast<std::size_t>(width) * height * 4, 0) {}

// The object deletes itself with its last reference, so a caller must not touch it after giving up
// its own. The private destructor rules out a plain delete elsewhere.
void KQGeneratedSurface::Release() {
    KQASSERT(mRefCount != 0 && "Surface Refcount has gotten out of sync");
    if (--mRefCount <= 0) delete this;
}

// Packs the unit vector towards a cube texel as an opaque colour. The face fixes one axis at 1 or
// -1, and u and v, 0 to 63, spread over -1 to 1 on the other two. Face 0 with u = v = 0 gives (1,
// 1, 1), normalised to about 0.577 each, then 1.577 * 127.5 = 201, so the texel is 0xFFC9C9C9.
std::uint32_t KQNormCubeTexel(std::uint32_t face, std::uint32_t u, std::uint32_t v) {
    const float s = static_cast<float>(u) / 63.0f * 2.0f - 1.0f;
    const float t = static_cast<float>(v) / 63.0f * 2.0f - 1.0f;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    switch (face) {
        case 0: x = 1.0f; y = -t; z = -s; break;
        case 1: x = -1.0f; y = -t; z = s; break;
        case 2: x = s; y = 1.0f; z = t; break;
        case 3: x = s; y = -1.0f; z = -t; break;
        case 4: x = s; y = -t; z = 1.0f; break;
        default: x = -s; y = -t; z = -1.0f; break;
    }
    // One axis is 1 or -1, so the length is at least 1 and the division is never by zero.
    const float k = 1.0f / std::sqrt(x * x + y * y + z * z);
    const auto pack = [](float c) { return static_cast<std::uint32_t>((c + 1.0f) * 127.5f); };
    return 0xFF000000u | (pack(x * k) << 16) | (pack(y * k) << 8) | pack(z * k);
}

// Column u is the base, 0 to 1, and row v selects the exponent 2v. Row 0 is 255 throughout, since
// pow(0, 0) is also 1; u = 31, v = 1 gives 0.242 * 255, floored to 61.
std::uint8_t KQSpecPowerTexel(std::uint32_t u, std::uint32_t v) {
    const double base = static_cast<double>(u) / 63.0;
    return static_cast<std::uint8_t>(std::floor(std::pow(base, 2.0 * v) * 255.0));
}

// 640 x 480 gives 1228800 + 409600 = 1638400 bytes. Widening the first factor keeps the product
// from wrapping at 32 bits.
std::size_t KQScratchSize(std::uint32_t width, std::uint32_t height) {
    std::size_t size = static_cast<std::size_t>(width) * height * 4;
    return size + size / 3;
}

void SetShaderDeviceDefaults() {
    if (plat::GfxDevice* device = KQGetRenderDevice()) KQ_FAIL_TEST(device->SetRenderState(plat::kRS_Lighting, 0));
}

bool AreShadersInitialized() { return System().started; }

void InitializeShaders() {
    ShaderSystem& sys = System();
    plat::GfxDevice* device = KQGetRenderDevice();
    // Without a device or renderer the started flag stays false, so a later call can still do the
    // full start-up.
    if (sys.started || !device || !KQRenderer::Get()) {
        SetDefaultShaderState();
        return;
    }
    KQ_FAIL_TEST(device->SetShaderConstantMode(1));
    KQBuildVertexLayouts();
    sys.defaultSurface = KQRenderer::Get()->GetDefaultSurface();

    // The category is put back right after Create, so it covers the surface and its pixel buffer;
    // the texel vector filled below grows under the default one.
    SetCategory(kCategoryFlatBump);
    sys.flatBump = KQGeneratedSurface::Create("FlatBumpTex", 1, 1);
    SetCategory(kCategoryDefault);
    if (sys.flatBump.Get()) {
        // Read back with the packing of KQNormCubeTexel, 80 80 FF is about (0, 0, 1), a normal
        // pointing straight out of the surface.
        sys.flatBump->Texels().assign(1, 0xFF8080FFu);
        PutARGB(sys.flatBump->Pixels().data(), 0xFF8080FFu);
        sys.flatBumpStage = KQTextureStage(KQComPtr<IKQSurface>(sys.flatBump.Get()), kAddress_Wrap, 1.0f, 1.0f, 0.0f,
                                           0.0f,
                                            kFilter_Point);
        sys.bumpTestStage = sys.flatBumpStage;
    }

    SetCategory(kCategoryNormCube);
    sys.normCube = KQGeneratedSurface::Create("NormCubeTex", kCubeEdge, kCubeEdge);
    SetCategory(kCategoryDefault);
    if (sys.normCube.Get()) {
        std::vector<std::uint32_t>& texels = sys.normCube->Texels();
        texels.resize(6 * kCubeEdge * kCubeEdge);
        std::vector<std::uint8_t> rgba(texels.size() * 4);
        for (std::uint32_t face = 0; face < 6; ++face) {
            for (std::uint32_t v = 0; v < kCubeEdge; ++v) {
                for (std::uint32_t u = 0; u < kCubeEdge; ++u) {
                    // Faces lie one after another, 4096 texels each, so face 1 starts at index
                    // 4096.
                    const std::size_t i = (face * kCubeEdge + v) * kCubeEdge + u;
                    texels[i] = KQNormCubeTexel(face, u, v);
                    PutARGB(&rgba[i * 4], texels[i]);
                }
            }
        }
        // The surface's own buffer has room for one face, 16384 bytes; the whole cube reaches the
        // device through the face pointers below.
        std::memcpy(sys.normCube->Pixels().data(), rgba.data(), kCubeEdge * kCubeEdge * 4);
        const std::uint8_t* faces[6];
        for (std::uint32_t face = 0; face < 6; ++face) faces[face] = &rgba[face * kCubeEdge * kCubeEdge * 4];
        // The renderer is given the cube texture under the surface's address; ShutdownShaders must
        // take that record back before the surface goes.
        KQRenderer::Get()->AdoptSurfaceTexture(sys.normCube.Get(), device->CreateCubeTexture(kCubeEdge, faces));
        sys.normCubeStage = KQTextureStage(KQComPtr<IKQSurface>(sys.normCube.Get()), kAddress_Clamp, 1.0f, 1.0f, 0.0f,
                                           0.0f,
                                            kFilter_Linear);
    }

    SetCategory(kCategorySpecPower);
    sys.specPower = KQGeneratedSurface::Create("SpecPowerTex", 64, 64);
    SetCategory(kCategoryDefault);
    if (sys.specPower.Get()) {
        std::vector<std::uint8_t>& texels = sys.specPower->Luminance();
        texels.resize(64 * 64);
        for (std::uint32_t v = 0; v < 64; ++v) {
            for (std::uint32_t u = 0; u < 64; ++u) {
                const std::uint8_t l = KQSpecPowerTexel(u, v);
                texels[v * 64 + u] = l;
                std::uint8_t* p = &sys.specPower->Pixels()[(v * 64 + u) * 4];
                p[0] = p[1] = p[2] = l;
                p[3] = 0xFF;
            }
        }
        sys.specPowerStage = KQTextureStage(KQComPtr<IKQSurface>(sys.specPower.Get()), kAddress_Clamp, 1.0f, 1.0f,
                                            0.0f, 0.0f,
                                             kFilter_Linear);
    }

    sys.spotAttenuation = KQRenderer::Get()->GetSurface("spotatten.kqb", kEffectsBlock);
    sys.spotAttenuationStage = KQTextureStage(sys.spotAttenuation, kAddress_Clamp, 1.0f, 1.0f, 0.0f, 0.0f,
                                              kFilter_Linear);

    SetCategory(kCategoryScratch);
    sys.scratchSize = KQScratchSize(KQRenderer::Get()->GetScreenWidth(), KQRenderer::Get()->GetScreenHeight());
    sys.scratch = KQReservedBlock(sys.scratchSize);
    // A failed reservation is not fatal: size 0 tells a KQOffscreenMemoryLock user to skip its
    // pass.
    if (!sys.scratch.Get()) sys.scratchSize = 0;
    sys.scratchInUse = false;
    SetCategory(kCategoryDefault);

    // A manager registered by someone else is left in place and stays outside this record's
    // ownership.
    if (!KQShaderManager::Get()) {
        sys.manager = std::make_unique<KQShaderManager>();
        KQShaderManager::Set(sys.manager.get());
        sys.manager->LoadShaders(nullptr);
    }
    sys.started = true;
    SetDefaultShaderState();
}

void ShutdownShaders() {
    ShaderSystem& sys = System();
    if (sys.manager) {
        // Unregistered before it is destroyed, so that Get never returns a dead manager.
        KQShaderManager::Set(nullptr);
        sys.manager.reset();
    }
    KQForgetShaderPrograms();
    // The stages were built from the surfaces released below, so they are cleared first.
    sys.flatBumpStage = KQTextureStage();
    sys.bumpTestStage = KQTextureStage();
    sys.normCubeStage = KQTextureStage();
    sys.specPowerStage = KQTextureStage();
    sys.spotAttenuationStage = KQTextureStage();
    // Done while the surfaces are still held, because the renderer is asked to forget each one by
    // its address.
    if (KQRenderer::Get()) {
        if (sys.normCube.Get()) KQRenderer::Get()->ForgetSurfaceTexture(sys.normCube.Get());
        if (sys.flatBump.Get()) KQRenderer::Get()->ForgetSurfaceTexture(sys.flatBump.Get());
        if (sys.specPower.Get()) KQRenderer::Get()->ForgetSurfaceTexture(sys.specPower.Get());
    }
    sys.flatBump = nullptr;
    sys.normCube = nullptr;
    sys.specPower = nullptr;
    sys.spotAttenuation = nullptr;
    sys.defaultSurface = nullptr;
    if (sys.scratchTarget) {
        if (plat::GfxDevice* device = KQGetRenderDevice()) device->DestroyTexture(sys.scratchTarget);
        sys.scratchTarget = nullptr;
    }
    sys.scratch = KQReservedBlock();
    sys.scratchSize = 0;
    sys.scratchInUse = false;
    sys.started = false;
}

void SetDefaultShaderState() {
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!device) return;
    KQ_FAIL_TEST(device->SetRenderState(plat::kRS_Lighting, 0));
    KQ_FAIL_TEST(device->SetRenderState(plat::kRS_SpecularEnable, 0));
    KQ_FAIL_TEST(SetBuiltInVertexProgram(KQVertexProgramId::Default));
    KQ_FAIL_TEST(KQSelectVertexAttributeFormat(FindVertexDeclaration(0, false, false, false)));
    KQ_FAIL_TEST(SetBuiltInPixelProgram(KQPixelProgramId::Default));
}

// The first caller gets the block; a second gets (null, 0) until ReleaseScratchMemory clears the
// flag. Whoever got nothing must not release, or the block would be lent twice.
KQScratchMemory AcquireScratchMemory() {
    ShaderSystem& sys = System();
    const bool wasInUse = sys.scratchInUse;
    sys.scratchInUse = true;
    if (wasInUse) return KQScratchMemory();
    return KQScratchMemory{reinterpret_cast<std::uint8_t*>(sys.scratch.Get()), sys.scratchSize};
}

void ReleaseScratchMemory() { System().scratchInUse = false; }

// One target serves all callers. Asking for 320 x 240 after 640 x 480 destroys the larger one, so
// a pointer from an earlier call must not be kept across a call with another size. A failed
// creation is tried again on the next call.
plat::GfxTexture* GetScratchRenderTarget(std::uint32_t width, std::uint32_t height) {
    ShaderSystem& sys = System();
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!device) return nullptr;
    if (sys.scratchTarget && (sys.scratchTarget->GetWidth() != width || sys.scratchTarget->GetHeight() != height)) {
        device->DestroyTexture(sys.scratchTarget);
        sys.scratchTarget = nullptr;
    }
    if (!sys.scratchTarget) sys.scratchTarget = device->CreateRenderTarget(width, height);
    return sys.scratchTarget;
}

// Borrowed pointers, null before start-up and after ShutdownShaders; take a reference to keep one
// longer.
KQGeneratedSurface* GetFlatBumpSurface() { return System().flatBump.Get(); }
KQGeneratedSurface* GetNormCubeSurface() { return System().normCube.Get(); }
KQGeneratedSurface* GetSpecPowerSurface() { return System().specPower.Get(); }
// This and the stage accessors return references into the static record, so what they refer to
// changes when start-up or shutdown runs.
const KQComPtr<IKQSurface>& GetShaderDefaultSurface() { return System().defaultSurface; }
const KQTextureStage& GetFlatBumpStage() { return System().flatBumpStage; }
const KQTextureStage& GetBumpTestStage() { return System().bumpTestStage; }
const KQTextureStage& GetNormCubeStage() { return System().normCubeStage; }
const KQTextureStage& GetSpecPowerStage() { return System().specPowerStage; }
const KQTextureStage& GetSpotAttenuationStage() { return System().spotAttenuationStage; }
