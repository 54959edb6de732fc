// KQBaseShader and KQCoreShader: the root of the shader family and the implementation all
// concrete shaders derive from. The core shader chooses per mesh which lights light it and
// how (per vertex, per pixel, shadow-mapped), then draws either the concrete shader's fast
// path (RenderBatch) or the generic multi-pass path that builds the picture in the frame
// buffer pass by pass; it also draws every mesh as a shadow caster or receiver while one of
// those render modes is on. Render thread only: the light lists are one shared instance.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/math/KQMatrix.h"
#include "render/KQSceneShaderSettings.h"
#include "render/shader/KQShaderMesh.h"
#include "render/shader/KQShaderConstants.h"
#include "render/shader/KQShaderLight.h"

// The four light lists of one draw.
struct KQLightLists {
    KQLightLists();
    void Clear();
    std::vector<KQShaderLight*> vertexDiffuse;
    std::vector<KQShaderLight*> vertexSpecular;
    std::vector<KQShaderLight*> pixelDiffuse;
    std::vector<KQShaderLight*> pixelSpecular;
};

class KQBaseShader {
public:
    // Shader ids kFirstBatchShader to kNoShader - 1 are the one-pass batch shaders.
    static constexpr std::uint32_t kFirstBatchShader = 12;
    static constexpr std::uint32_t kNoShader = 30;

    KQBaseShader() = default;
    virtual ~KQBaseShader() = default;
    KQBaseShader(const KQBaseShader&) = delete;
    KQBaseShader& operator=(const KQBaseShader&) = delete;

    virtual void SetupObjectConstants(KQShaderMesh&) {}
    // bounds: world bounding sphere (centre x, y, z, radius); pixelSize: size on screen.
    virtual void Draw(KQShaderMesh& mesh, const float bounds[4], float pixelSize) = 0;

    std::uint32_t GetShaderId() const { return mShaderId; }
    static void SetObjectTransform(const KQMatrix& world, const KQTransform& transform, const KQShaderCamera& camera) {
        KQSetObjectTransform(world, transform, camera);
    }

protected:
    std::uint32_t mShaderId = kNoShader;
};

class KQCoreShader : public KQBaseShader {
public:
    enum RenderMode : std::int32_t { kNormal = 0, kShadowCaster = 1, kShadowReceiver = 2 };
    // What a batch draw's set-up depends on beyond what stays still while a run is open.
    struct BatchKey;

    void Draw(KQShaderMesh& mesh, const float bounds[4], float pixelSize) final;
    // Whether Draw reads its size on screen: the one-pass batch draws of the normal render
    // mode do not, so a caller may leave it unworked.
    bool ReadsPixelSize() const {
        return sRenderMode != kNormal || mShaderId < kFirstBatchShader || mShaderId >= kNoShader || UseMultipass();
    }
    // Sets built-in vertex program number index (0..21).
    virtual void SelectVertexProgram(std::uint32_t index);
    // True when the class's programs 20 and 21 are its vertex lighting and vertex specular
    // with a shadow-mapped light lit in the same pass. A branch's lighting has no such form.
    virtual bool LightsShadowMapInPass() const { return true; }
    // The fast path; the core's own is the generic path.
    virtual void RenderBatch(KQShaderMesh& mesh, const float bounds[4], float pixelSize);
    // The fast path straight after this shader's own for the same material, lighting stage
    // and vertex format, under a new object transform: only what follows the transform is
    // sent again (a batch shader's lights, program and draw). The core's sends it all.
    virtual void RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float bounds[4], float pixelSize);
    // Binds the textures and pixel program of the textured primary pass and draws.
    virtual void DrawPrimaryPass(KQShaderMesh& mesh) = 0;
    // True when the primary pass multiplies every pixel it draws by opaque white, so a pixel
    // the lighting left opaque white stays so. The core's answer: never.
    virtual bool PrimaryPassIsOpaqueWhite(const KQShaderMesh&) const { return false; }
    virtual void DrawEnvironmentPass(KQShaderMesh& mesh);
    virtual void DrawFogPass(KQShaderMesh& mesh);

    // Inline (below): every batch draw asks, some twice.
    bool UseMultipass() const;
    void DrawGeneric(KQShaderMesh& mesh, const float bounds[4], float pixelSize);
    static void ChooseLights(const KQShaderMesh& mesh, KQLightLists& lists, float pixelSize);
    void DrawMultipass(KQShaderMesh& mesh, KQLightLists& lists, const float bounds[4], float pixelSize);
    // True when the first vertex-lighting pass of DrawMultipass lights every pixel it draws
    // to opaque white (see there).
    bool LightsToOpaqueWhite(const KQShaderMesh& mesh, const KQLightLists& lists) const;
    void DrawAlphaMultipass(KQShaderMesh& mesh, KQLightLists& lists, const float bounds[4], float pixelSize);

    // The shadow-mapped light the vertex lighting, or the vertex specular, of DrawMultipass
    // lights in its own pass: the one light the additive pass after it would add alone, as
    // a sum the clamping target holds the same; null where that pass draws anything else.
    const KQShaderLight* ShadowLightOfLightingPass(const KQShaderMesh& mesh, const KQLightLists& lists) const;
    const KQShaderLight* ShadowLightOfSpecularPass(const KQShaderMesh& mesh, const KQLightLists& lists,
                                                   float pixelSize) const;

    // The passes (the light pointers are read, never changed). The vertex lighting and vertex
    // specular light the shadow-mapped light given in the same pass (see above).
    void DrawVertexLighting(KQShaderMesh& mesh, KQShaderLight* const* lights, std::uint32_t count,
                            const KQShaderLight* shadowLight = nullptr);
    void DrawPixelLighting(KQShaderMesh& mesh, KQShaderLight* const* lights, std::uint32_t count);
    void DrawVertexSpecular(KQShaderMesh& mesh, KQShaderLight* const* lights, std::uint32_t count,
                            const KQShaderLight* shadowLight = nullptr);
    void DrawPixelSpecular(KQShaderMesh& mesh, KQShaderLight* const* lights, std::uint32_t count, float pixelSize);

    static void SetShaderRenderMode(std::int32_t mode) { sRenderMode = mode; }
    static std::int32_t GetShaderRenderMode() { return sRenderMode; }
    static void BeginShadowCasterRender();
    static void EndShadowCasterRender();
    static void BeginShadowReceiverRender(float darkness, const KQMatrix& matrix);
    static void EndShadowReceiverRender();
    static void SetShadowMappedLight(const KQShaderLight& light, std::uint32_t stageA, std::uint32_t stageB);
    static void ClearShadowMappedLight(const KQShaderLight& light, std::uint32_t stageA);
    // The global environment map (environment type 1); null for none.
    static void SetEnvironmentMap(IKQSurface* surface);
    static IKQSurface* GetEnvironmentMap();
    static KQLightLists& GetLightLists();

protected:
    void DrawShadowCaster(KQShaderMesh& mesh);
    void DrawShadowReceiver(KQShaderMesh& mesh);
    // The bump stage of the per-pixel passes (the material's, or a test stage).
    static const KQTextureStage& ChooseBumpStage(const KQShaderMaterial& material);
    static void ApplySpecularMask(const KQShaderMaterial& material);

private:
    static std::int32_t sRenderMode;
};

// A run of mesh draws with nothing but object transforms sent to the device between them (a
// converted model's opaque meshes; the deferred meshes of a flush). While one is open, a
// batch draw that comes straight after a batch draw of the same shader, material, lighting
// stage, vertex format and object transform would send every state, texture, program and
// register of its set-up with the value the device already holds: it sends only its
// geometry. Under a new object transform it sends only what depends on the transform (its
// lights), its program and its geometry. A set-up that raised an assertion or a device
// failure is sent again by the next draw, with its reports. Outside a run every draw sends
// its whole set-up.
class KQShaderBatchRun {
public:
    KQShaderBatchRun();
    ~KQShaderBatchRun();
    KQShaderBatchRun(const KQShaderBatchRun&) = delete;
    KQShaderBatchRun& operator=(const KQShaderBatchRun&) = delete;

    // Something other than a shader draw wrote the device: the next draw sends its whole
    // set-up.
    static void Interrupt();
};

// Pixel programs of simple drawables: the textured variant when a texture is given, else
// the untextured program.
plat::GfxResult SelectUnlitPixelShader(IKQSurface* texture);
plat::GfxResult SelectTwoTexturePixelShader(IKQSurface* texture1, IKQSurface* texture2);
plat::GfxResult SelectPointPixelShaderA(IKQSurface* texture);
plat::GfxResult SelectPointPixelShaderB(IKQSurface* texture);
plat::GfxResult SelectPointPixelShaderC(IKQSurface* texture);
plat::GfxResult SelectDecalPixelShader(IKQSurface* texture);
void SetDefaultVertexProgram();
void SetSkyVertexProgram();
void SetDecalVertexProgram();
void SetPointVertexProgram();

// Tuning variables of the core shader (console variables of the same names).
struct KQCoreShaderSettings {
    bool envTest = false;
    bool useMultipassPipeline = false;
    bool renderSimpleLighting = true;
    bool renderPixelLighting = true;
    bool renderPrimary = true;
    bool renderVertexSpecular = true;
    bool renderPixelSpecular = true;
    bool renderDecals = true;
    bool renderEnv = true;
    bool renderFog = true;
    float pixelSizeShadowMap = 7.0f;
    float pixelSizePixelDiffuse = 7.0f;
    float pixelSizePixelSpecular = 7.0f;
    float pixelSizeVertexDiffuse = 7.0f;
    float pixelSizeVertexSpecular = 7.0f;
    float pixelSizeEnv = 7.0f;
    float pixelSizeDecal = 7.0f;
    float renderFogMinPercent = 0.0f;
    bool bumpTest = false;
    float envTestLevel = 1.0f;
    float specMinExp = 1.0f;
    float projShadowBlurOffset = 0.6f;
    bool bumpTestForceAll = false;
    bool bumpFlat = false;
    bool specMaskTest = false;
    bool specMaskForceAll = false;
    bool specPixelAlways = false;
    bool specTexLookup = true;
    bool darkMapEnable = true;
    // The scene's shadow-map fade range.
    float shadowMapFadeStart = 15.0f;
    float shadowMapFadeEnd = 20.0f;
};
extern KQCoreShaderSettings gCoreShaderSettings;

inline bool KQCoreShader::UseMultipass() const {
    if (mShaderId == 0) return false;
    const KQCoreShaderSettings& settings = gCoreShaderSettings;
    if (settings.useMultipassPipeline || settings.bumpTest || settings.envTest) return true;
    // Any layer switched off (the six flags are compared at once).
    static constexpr bool kEveryLayer[] = {true, true, true, true, true, true};
    static_assert(sizeof kEveryLayer == sizeof gShaderLayers);
    return std::memcmp(gShaderLayers, kEveryLayer, sizeof kEveryLayer) != 0;
}
