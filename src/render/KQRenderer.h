// KQRenderer: the device-independent part of the one renderer: frame count, statistics
// switch, default surface, the device textures of surfaces, the registries, the services of
// IKQRenderer (nodes, scene files, the memory reports), and the fatal-error screen.
// KQDirect3DRenderer supplies the device; reach the renderer through KQRenderer::Get
// (null until one is made; a renderer fills the slot when made and empties it when deleted).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxFramePool.h"
#include "frame/manager/KQServiceSlot.h"
#include "render/IKQRenderer.h"
#include "render/IKQSurface.h"
#include "render/KQComPtr.h"
#include "render/debug/KQDebugDraw.h"
#include "render/resources/IKQMemoryBlockManager.h"
#include "render/resources/KQResourceRegistries.h"
#include "render/texture/KQSurfaceManager.h"

class IKQNode;
class KQPostProcessingManager;
class KQProjectedShadowManager;

// The picture's corners on the back buffer (pixels; right and bottom exclusive).
struct KQScreenRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

class KQRenderer : public KQServiceSlot<KQRenderer>, public IKQRenderer {
public:
    KQRenderer();
    virtual ~KQRenderer();
    KQRenderer(const KQRenderer&) = delete;
    KQRenderer& operator=(const KQRenderer&) = delete;

    std::uint32_t GetFrameCount() const override { return mFrameCount; }

    // Initialize and Shutdown of the device-independent part (the derived renderer calls
    // them after its device exists and before it goes).
    virtual bool Initialize(std::uint32_t window, std::uint32_t flags, const char* defaultTexture);
    virtual bool Shutdown();

    virtual std::uint32_t GetScreenWidth() const = 0;
    virtual std::uint32_t GetScreenHeight() const = 0;
    virtual std::int32_t GetColorBits() const = 0;
    virtual std::int32_t GetDepthBits() const = 0;
    virtual bool SetSuspended(bool suspended) = 0;
    // The frame count grows by one.
    virtual void BeginFrame(bool clearDepth, bool clearColor, std::uint32_t color);
    virtual void Present() = 0;
    virtual void Clear(bool clearDepth, bool clearColor, std::uint32_t color) = 0;
    virtual void SetGamma(float level) = 0;
    virtual float GetGamma() const = 0;
    virtual bool IsGammaSupported() const = 0;
    // Writes false to changed; the base changes nothing and answers true.
    virtual bool SetDisplayOptions(bool* changed, const std::uint32_t options[5]);
    virtual void SetFrameTime(float) {}
    virtual bool SupportsDXT1() const = 0;
    virtual bool SupportsDXT2() const = 0;
    virtual bool SupportsDXT3() const = 0;
    virtual bool SupportsDXT4() const = 0;
    virtual bool SupportsDXT5() const = 0;
    virtual bool SupportsPointSprites() const = 0;
    // Text at pixel (x, y); the base asserts, the device renderer draws it.
    virtual void DrawText(std::int32_t x, std::int32_t y, std::uint32_t color, const char* text, float scale);

    // Debug shapes through the camera, each inside its own KQDebugDraw (colours ARGB).
    void DebugDrawBoxCorners(const KQDebugCamera& camera, const KQVector3 corners[8], std::uint32_t color,
                             const KQTransform& transform) override;
    void DebugDrawBox(const KQDebugCamera& camera, const KQVector3& a, const KQVector3& b, std::uint32_t color,
                      const KQTransform& transform) override;
    void DebugDrawSphere(const KQDebugCamera& camera, const KQVector3& centre, float radius, std::uint32_t color,
                         const KQTransform& transform) override;
    void DebugDrawCone(const KQDebugCamera& camera, const KQVector3& base, float endRadius, float baseRadius,
                       float length, std::uint32_t color, const KQTransform& transform) override;
    void DebugDrawCylinder(const KQDebugCamera& camera, const KQVector3& base, float radius, float length,
                           std::uint32_t color, const KQTransform& transform) override;
    void DebugDrawLine(const KQDebugCamera& camera, const KQVector3& a, const KQVector3& b, std::uint32_t color,
                       const KQTransform& transform) override;
    void DebugDrawTriangle(const KQDebugCamera& camera, const KQVector3& a, const KQVector3& b, const KQVector3& c,
                           std::uint32_t color, const KQTransform& transform) override;
    void DebugDrawIndexed(const KQDebugCamera& camera, std::uint32_t vertexCount, const KQVector3* vertices,
                          std::uint32_t indexCount, const std::uint16_t* indices, std::uint32_t color,
                          const KQTransform& transform) override;
    void DebugDrawTriangles(const KQDebugCamera& camera, std::uint32_t vertexCount, const KQVector3* vertices,
                            std::uint32_t indexCount, const std::uint32_t* indices, std::uint32_t color,
                            const KQTransform& transform) override;

    // The model registry's models (KQModelManager::GetModel, ReleaseModel) and listing.
    IKQModel* GetModel(const char* name, std::uint32_t memoryBlock) override;
    std::int32_t ReleaseModel(IKQModel* model) override;
    void DisplayLoadedModels(const char* title) const;
    // Scene nodes through the scene's IKQRenderScene (null, or nothing, without one).
    IKQNode* CreateNode() override;
    void DestroyNode(IKQNode* node) override;
    // The scene file through the asset loaders' IKQSceneFileLoader: a loaded block named
    // like the file with the extension xpob, then the .xpob file found by the mod file
    // system, then (a .pob found, or nothing) the text loader on the name as given. A file
    // found nowhere is an "ARTIST_OUT: " line on channel 2; a text load that makes no
    // node raises the assertion "node".
    IKQNode* LoadPOB(const char* name, std::uint32_t memoryBlock, bool flag) override;
    // The level memory report: the six map-memory entries filled by the loaded blocks,
    // the surfaces, the scene, the models, the materials and the geometry; entries 4 and
    // 3 added into 0 and 1; entry 0 printed under "RendererMapMemory" on the console and
    // channel 0 and published as the nine "MAPMEM..." counters.
    void DisplayMapMemory() override;
    // The node count and bytes, then the memory reports of the material, geometry,
    // physics chunk and model registries, on channel 0.
    void DisplayObjectManagerMemoryStats() const;

    // A texture on the screen at pixel (x, y), of width x height pixels, times the colour;
    // the alpha form shows the texture's alpha channel as grey levels.
    void DrawScreenQuad(const KQDebugCamera& camera, IKQSurface* texture, float x, float y, float width, float height,
                        std::uint32_t color);
    void DrawScreenQuadAlpha(const KQDebugCamera& camera, IKQSurface* texture, float x, float y, float width,
                             float height, std::uint32_t color);

    plat::GfxDevice* GetDevice() const { return mDevice; }
    // The dynamic vertex buffer of the draws that write their vertices anew each frame (the
    // grass batches): made with the device on first use, given back at Shutdown. Null
    // without a device. Each draw hands the device its vertices at once, so the buffer
    // needs room for its largest lock rather than for a frame: a grass batch locks 8000
    // bytes, and the third of them starts over at the buffer's front.
    plat::GfxDynamicVertexBuffer* GetDynamicVertexBuffer();
    static constexpr std::uint32_t kDynamicVertexBufferSize = 16u << 10;
    bool IsInitialized() const { return mInitialized; }
    bool IsDeviceReady() const { return mDeviceReady; }
    const KQComPtr<IKQSurface>& GetDefaultSurface() const { return mDefaultSurface; }
    void SetShowStatistics(bool show) { mShowStatistics = show; }
    void ToggleShowStatistics() { mShowStatistics = !mShowStatistics; }
    bool GetShowStatistics() const { return mShowStatistics; }
    // Where the frame statistics text stands (its first line's pixel) and the size its
    // characters are drawn at (1 the font's own; below 0.5 taken as 0.5). The interface
    // moves it out of the shell menus' way and enlarges it over the game.
    void SetStatisticsPlacement(std::int32_t x, std::int32_t y, float scale) {
        mStatisticsX = x;
        mStatisticsY = y;
        mStatisticsScale = scale >= 0.5f ? scale : 0.5f;
    }
    std::int32_t GetStatisticsX() const { return mStatisticsX; }
    std::int32_t GetStatisticsY() const { return mStatisticsY; }
    float GetStatisticsScale() const { return mStatisticsScale; }
    // Sets the device viewport (depth 0 to 1); a refused rectangle is a FAIL_ASSERT report.
    void SetViewport(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height);

    // The texture a surface is drawn with, made on first use (a DXT texture file's levels
    // compressed, or decoded when the device cannot take them) and kept until Shutdown or
    // until a texture file's surface is reloaded or destroyed; null without a device.
    plat::GfxTexture* GetSurfaceTexture(IKQSurface* surface);
    // True when every texel of every level the texture made for the surface was given is
    // opaque (and, when asked, white as well); false before it is made and for a texture
    // made elsewhere or of compressed blocks.
    bool IsSurfaceTextureOpaque(const IKQSurface* surface, bool white) const;
    // Hands the renderer a texture made for a surface elsewhere (a cube map, a generated
    // table); GetSurfaceTexture answers it from then on and Shutdown destroys it.
    void AdoptSurfaceTexture(IKQSurface* surface, plat::GfxTexture* texture);
    // Drops the texture made for a surface (its pixels changed: a reload); the next use
    // makes it again.
    void ForgetSurfaceTexture(IKQSurface* surface);
    // A surface by texture name through the surface registry: the loaded texture, or the
    // default surface when no file supplies it.
    KQComPtr<IKQSurface> GetSurface(const char* name, std::uint32_t memoryBlock);
    KQSurfaceManager& GetSurfaceManager() { return *mSurfaceManager; }
    // The light set and the registries of geometry (with its buffer pools), models,
    // materials and physics chunks.
    KQLightSet& GetLightSet() { return mResources->lightSet; }
    KQGeometryManager& GetGeometryManager() { return mResources->geometry; }
    KQModelManager& GetModelManager() { return mResources->models; }
    KQMaterialManager& GetMaterialManager() { return mResources->materials; }
    KQPhysicsChunkManager& GetPhysicsChunkManager() { return mResources->physicsChunks; }
    // The memory blocks of converted files; null when no maker was installed.
    IKQMemoryBlockManager* GetMemoryBlockManager() const { return mMemoryBlockManager; }

    // The depth targets off-screen passes borrow for one frame (made on first use with the
    // device, emptied by Shutdown); null without a device.
    plat::GfxFramePool* GetFramePool();

    // The post-processing and projected-shadow managers, made by Initialize and deleted by
    // Shutdown (null outside).
    KQPostProcessingManager* GetPostProcessingManager() const { return mPostProcessingManager; }
    KQProjectedShadowManager* GetProjectedShadowManager() const { return mProjectedShadowManager; }
    // The shadow casters' table: add (value 0), change the value of one in it, remove.
    // Null nodes, and calls without a manager, do nothing.
    void AddShadowCaster(IKQNode* node) override;
    void SetShadowCasterValue(IKQNode* node, float value) override;
    void RemoveShadowCaster(IKQNode* node) override;

    // The fatal-error screen: the memory-error or disc-error picture, centred and held to
    // the back buffer. With a window it stays up until the program is asked to quit;
    // headless it is drawn once. The caller then ends the program.
    void ShowFatalErrorScreen(bool outOfMemory);
    // Where a picture of that size goes on a back buffer of that size: centred, and never
    // past the buffer's edges.
    static KQScreenRect FatalScreenRect(std::uint32_t bufferWidth, std::uint32_t bufferHeight,
                                        std::uint32_t pictureWidth, std::uint32_t pictureHeight);
    // The picture of the fatal-error screen (RGBA, rows top to bottom).
    static void MakeFatalScreenPicture(bool outOfMemory, std::uint32_t& width, std::uint32_t& height,
                                       std::vector<std::uint8_t>& rgba);

protected:
    // Makes a 640 x 480 device for the fatal-error screen when none exists; false when
    // none can be made.
    virtual bool CreateFatalScreenDevice() = 0;
    void ReleaseSurfaceTextures();

    bool mInitialized = false;
    bool mDeviceReady = false;
    bool mShowStatistics = false;
    std::uint32_t mFrameCount = 0;
    std::int32_t mStatisticsX = 50;
    std::int32_t mStatisticsY = 50;
    float mStatisticsScale = 1.0f;
    KQComPtr<IKQSurface> mDefaultSurface;
    std::uint32_t mMemoryInUse = 0;
    std::uint32_t mMostMemoryInUse = 0;
    plat::GfxSystem* mDirect3D = nullptr;
    plat::GfxDevice* mDevice = nullptr;

private:
    struct SurfaceTexture {
        KQComPtr<IKQSurface> surface;  // null for a texture file's surface
        IKQSurface* key = nullptr;
        plat::GfxTexture* texture = nullptr;
        bool opaque = false;  // every texel of every level the texture was made from
        bool white = false;   // the same, white as well
    };
    std::vector<SurfaceTexture> mSurfaceTextures;
    KQSurfaceManager* mSurfaceManager = nullptr;
    KQResourceRegistries* mResources = nullptr;
    IKQMemoryBlockManager* mMemoryBlockManager = nullptr;
    KQPostProcessingManager* mPostProcessingManager = nullptr;
    KQProjectedShadowManager* mProjectedShadowManager = nullptr;
    plat::GfxDynamicVertexBuffer* mDynamicVertexBuffer = nullptr;
    plat::GfxDevice* mDynamicVertexBufferDevice = nullptr;  // the device that made it
    plat::GfxFramePool* mFramePool = nullptr;
};
