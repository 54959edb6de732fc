// The graphics device and the graphics system that makes it: the renderer's one way to the
// GPU. Calls carry the console's Direct3D meanings and numbers (GfxTypes.h); a backend maps
// them to GL in a window, to GL without a display, or records them for tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include <string>

#include "platform/gfx/GfxShaderTypes.h"
#include "platform/gfx/GfxTypes.h"

namespace plat {

// A texture of the device: RGBA pixels, 8 bits a channel, rows top to bottom.
class GfxTexture {
public:
    virtual ~GfxTexture() = default;
    virtual std::uint32_t GetWidth() const = 0;
    virtual std::uint32_t GetHeight() const = 0;
};

// A vertex or index buffer: bytes the caller writes and the device draws from. Counted
// references: it starts at 0 (hold it through KQComPtr) and goes with its last Release.
class GfxBuffer {
public:
    GfxBuffer(const GfxBuffer&) = delete;
    GfxBuffer& operator=(const GfxBuffer&) = delete;
    // A zero-filled buffer of size bytes; null when memory runs out.
    static GfxBuffer* Create(std::uint32_t size, bool index);

    void AddRef() { ++mRefCount; }
    void Release();
    std::int32_t GetRefCount() const { return mRefCount; }
    std::uint8_t* GetData() { return mData; }
    std::uint32_t GetSize() const { return mSize; }
    bool IsIndexBuffer() const { return mIndex; }

private:
    GfxBuffer(std::uint8_t* data, std::uint32_t size, bool index) : mData(data), mSize(size), mIndex(index) {}
    ~GfxBuffer();

    std::int32_t mRefCount = 0;
    std::uint8_t* mData;
    std::uint32_t mSize;
    bool mIndex;
};

// A vertex buffer the CPU fills anew many times a frame (the grass batches). Lock hands out
// room after what the earlier locks of the buffer took; a lock that no longer fits starts
// again at the beginning. Draws read the vertices when they are made, so a later lock never
// changes what an earlier draw showed. One lock at a time; Unlock before drawing from it.
class GfxDynamicVertexBuffer {
public:
    GfxDynamicVertexBuffer(const GfxDynamicVertexBuffer&) = delete;
    GfxDynamicVertexBuffer& operator=(const GfxDynamicVertexBuffer&) = delete;
    // A buffer of size bytes (1 to 16 MB); null when the size is out of range or memory runs out.
    static GfxDynamicVertexBuffer* Create(std::uint32_t size);
    ~GfxDynamicVertexBuffer();

    // Room for bytes bytes and, in offset, where it starts; null while a lock is open or
    // when bytes is 0 or above the size.
    std::uint8_t* Lock(std::uint32_t bytes, std::uint32_t* offset);
    void Unlock() { mLocked = false; }
    bool IsLocked() const { return mLocked; }
    std::uint32_t GetSize() const { return mSize; }
    const std::uint8_t* GetData() const { return mData; }
    // Locks that started again at the beginning.
    std::uint32_t GetWrapCount() const { return mWraps; }

    static constexpr std::uint32_t kMaxSize = 16u << 20;

private:
    GfxDynamicVertexBuffer(std::uint8_t* data, std::uint32_t size) : mData(data), mSize(size) {}

    std::uint8_t* mData;
    std::uint32_t mSize;
    std::uint32_t mNext = 0;
    std::uint32_t mWraps = 0;
    bool mLocked = false;
};

// Vertices of primitiveCount primitives of a type (kPrim...); 0 for an unknown type.
std::uint32_t GfxPrimitiveVertexCount(std::uint32_t primitiveType, std::uint32_t primitiveCount);
// The vertices a dynamic draw reads, when they all lie in the unlocked buffer; 0 otherwise.
std::uint32_t GfxDynamicDrawVertexCount(const GfxDynamicVertexBuffer* buffer, std::uint32_t primitiveType,
                                        std::uint32_t primitiveCount, std::uint32_t offset, std::uint32_t stride);

class GfxDevice {
public:
    virtual ~GfxDevice() = default;

    // Resets the device with new presentation parameters (the back buffer is made again).
    virtual GfxResult Reset(const GfxPresentParams& params) = 0;
    virtual void GetDeviceCaps(GfxCaps* caps) const = 0;
    virtual GfxResult GetBackBufferDesc(GfxSurfaceDesc* desc) const = 0;

    virtual GfxResult SetRenderState(std::uint32_t state, std::uint32_t value) = 0;
    // The value last set (the device's defaults before that); 0 for a state out of range.
    virtual std::uint32_t GetRenderState(std::uint32_t state) const = 0;
    virtual GfxResult SetTextureStageState(std::uint32_t stage, std::uint32_t state, std::uint32_t value) = 0;
    virtual std::uint32_t GetTextureStageState(std::uint32_t stage, std::uint32_t state) const = 0;

    // A width x height texture filled from rgba (width * height * 4 bytes, or null for
    // transparent black); null when the size is 0, above 4096 or memory runs out.
    virtual GfxTexture* CreateTexture(std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba) = 0;
    virtual void DestroyTexture(GfxTexture* texture) = 0;
    // Replaces every texel of a texture made by CreateTexture with rgba (width * height * 4
    // bytes, rows top to bottom): the movie frames. Refused for other textures.
    virtual GfxResult UpdateTexture(GfxTexture* texture, const std::uint8_t* rgba) {
        (void)texture;
        (void)rgba;
        return kGfxErrNotAvailable;
    }
    virtual GfxResult SetTexture(std::uint32_t stage, GfxTexture* texture) = 0;
    // A cube texture of edge x edge texels a face, faces +x, -x, +y, -y, +z, -z, each RGBA
    // rows top to bottom; null as CreateTexture.
    virtual GfxTexture* CreateCubeTexture(std::uint32_t edge, const std::uint8_t* const faces[6]) = 0;
    // A colour target of that size that later draws go into (SetRenderTarget) and that
    // can then be bound as a texture; null as CreateTexture.
    virtual GfxTexture* CreateRenderTarget(std::uint32_t width, std::uint32_t height) = 0;
    // Draws into target (null: the back buffer); the depth buffer stays the back buffer's.
    virtual GfxResult SetRenderTarget(GfxTexture* target) = 0;
    virtual GfxTexture* GetRenderTarget() const = 0;
    // A depth map of that size (16-bit depth): set as the render target, draws write its
    // depth and no colour; bound to a texture stage, a sample compares the coordinate's
    // depth (r) with the map by render state kRS_ShadowFunc and reads 1 where the
    // comparison holds, else 0 (programs declare it sampler2DShadow). Null as CreateTexture
    // (and where the backend has no depth maps).
    virtual GfxTexture* CreateDepthTarget(std::uint32_t width, std::uint32_t height) {
        (void)width;
        (void)height;
        return nullptr;
    }
    // A second texture over a depth map's texels that samples as colour, without the
    // comparison: the depth in red, green and blue. It never owns the texels: destroy it
    // before the map. Null where the backend has no such view.
    virtual GfxTexture* CreateDepthColorView(GfxTexture* depthMap) {
        (void)depthMap;
        return nullptr;
    }
    // Copies the rectangle (x, y, width, height of the viewport record, pixels of the
    // current target) into destination, a render target at least that large, at its top
    // left. Refused when the rectangle leaves the current target.
    virtual GfxResult CopyRenderTargetRect(GfxTexture* destination, const GfxViewport& rect) {
        (void)destination;
        (void)rect;
        return kGfxErrNotAvailable;
    }

    // Programs (GfxShaderTypes.h). Null when the source does not compile; log then holds
    // the compiler's words.
    virtual GfxProgram* CreateProgram(GfxProgramKind kind, const char* name, const char* source,
                                      std::size_t length, std::string* log) = 0;
    // A program still set is unset first.
    virtual void DestroyProgram(GfxProgram* program) = 0;
    // The programs of the next stream draws; null sets none.
    virtual GfxResult SetVertexProgram(GfxProgram* program) = 0;
    virtual GfxResult SetPixelProgram(GfxProgram* program) = 0;
    // Sets count registers from first (four floats each); a range outside -96..95 (pixel:
    // 0..7) is refused whole.
    virtual GfxResult SetVertexShaderConstant(std::int32_t first, const float* data, std::uint32_t count) = 0;
    virtual GfxResult SetPixelShaderConstant(std::uint32_t first, const float* data, std::uint32_t count) = 0;
    virtual void GetVertexShaderConstant(std::int32_t reg, float out[4]) const = 0;
    virtual void GetPixelShaderConstant(std::uint32_t reg, float out[4]) const = 0;
    // The number of constant registers programs see (mode 1: 192).
    virtual GfxResult SetShaderConstantMode(std::uint32_t mode) = 0;
    // Where the vertex program's inputs are read from in the streams of the next draws.
    virtual GfxResult SelectVertexAttributeFormat(const GfxVertexAttributeFormat& format) = 0;
    // Draws primitiveCount primitives through the set programs, vertices read from the
    // streams by the selected attribute format; with indices (16-bit, each below
    // vertexCount) the primitives' corners are those indices. An element past its
    // stream's size or an index past vertexCount refuses the draw.
    virtual GfxResult DrawStreamsUP(std::uint32_t primitiveType, std::uint32_t primitiveCount,
                                    std::uint32_t vertexCount, const GfxStreamUP* streams, std::uint32_t streamCount,
                                    const std::uint16_t* indices) = 0;

    virtual GfxResult SetViewport(const GfxViewport& viewport) = 0;
    virtual GfxResult Clear(std::uint32_t flags, std::uint32_t argb, float z, std::uint32_t stencil) = 0;
    virtual GfxResult BeginScene() = 0;
    virtual GfxResult EndScene() = 0;
    virtual GfxResult Present() = 0;
    // The seconds spent inside the driver's drawing calls (draws, clears, presents, reads of
    // the back buffer) since the device was made: with the software rasteriser, its share of
    // the frame. 0 for a device that draws nothing.
    virtual double GetDriverSeconds() const { return 0.0; }

    // Vertex streams and the index buffer; the renderer only unbinds them (null) so far.
    virtual GfxResult SetStreamSource(std::uint32_t stream, const void* buffer, std::uint32_t stride) = 0;
    virtual GfxResult SetIndices(const void* buffer, std::uint32_t baseVertex) = 0;
    // The vertex format of the next immediate draws (kFvf... bits).
    virtual GfxResult SetVertexShader(std::uint32_t vertexFormat) = 0;
    // Draws primitiveCount primitives from vertices in memory, stride bytes apart. With a
    // vertex program set, the format's parts are its inputs: position register 0, diffuse
    // 5, texture coordinates 9.
    virtual GfxResult DrawPrimitiveUP(std::uint32_t primitiveType, std::uint32_t primitiveCount,
                                      const void* vertices, std::uint32_t stride) = 0;

    // Copies the back buffer into rgba (width * height * 4 bytes, rows top to bottom).
    virtual GfxResult ReadBackBuffer(std::uint8_t* rgba, std::size_t size) = 0;

    // Whether DXT1 to DXT5 textures upload compressed (S3TC); without it the caller
    // decodes them and uploads kFmtA8R8G8B8 levels.
    virtual bool SupportsCompressedTextures() const = 0;
    // A texture of levelCount mip levels (level 0 the largest, each side halved down to 1)
    // in kFmtA8R8G8B8, kFmtDXT1, kFmtDXT3 or kFmtDXT5; null when the levels are not whole
    // (GfxCheckTextureLevels), the format cannot be uploaded or memory runs out.
    virtual GfxTexture* CreateTextureLevels(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                                            std::uint32_t levelCount, const GfxTextureLevel* levels) = 0;
    // A vertex buffer or a 16-bit index buffer of size bytes; null when it cannot be made
    // (out is then untouched and the result a failure code).
    virtual GfxResult CreateVertexBuffer(std::uint32_t size, GfxBuffer** out) = 0;
    virtual GfxResult CreateIndexBuffer(std::uint32_t size, GfxBuffer** out) = 0;
    // A dynamic vertex buffer of size bytes (owned by the caller, given back through
    // DestroyDynamicVertexBuffer before the device goes); null when it cannot be made.
    virtual GfxDynamicVertexBuffer* CreateDynamicVertexBuffer(std::uint32_t size) = 0;
    virtual void DestroyDynamicVertexBuffer(GfxDynamicVertexBuffer* buffer) = 0;
    // Draws primitiveCount primitives through the set programs and the selected attribute
    // format, stream 0 being the buffer's vertices from offset on, stride bytes apart.
    // Refused while the buffer is locked or when the vertices pass its end.
    virtual GfxResult DrawDynamicVertices(std::uint32_t primitiveType, std::uint32_t primitiveCount,
                                          const GfxDynamicVertexBuffer* buffer, std::uint32_t offset,
                                          std::uint32_t stride) = 0;

    // Visibility tests (occlusion queries) under indices 0 to kGfxVisibilityTests - 1:
    // Begin counts the pixels of the draws that follow that pass the depth test; End stops
    // and files the count under the index, replacing what the index held. The result is
    // kGfxOk with the count once the device has it, kGfxVisibilityPending (no failure)
    // while it has not, and kGfxErrInvalidCall for an index out of range.
    virtual GfxResult BeginVisibilityTest() = 0;
    virtual GfxResult EndVisibilityTest(std::uint32_t index) = 0;
    virtual GfxResult GetVisibilityTestResult(std::uint32_t index, std::uint32_t* pixels) = 0;
};

// The graphics system: the adapters, their modes and capabilities, and device creation.
class GfxSystem {
public:
    virtual ~GfxSystem() = default;

    virtual std::uint32_t GetAdapterCount() const = 0;
    virtual GfxResult GetAdapterIdentifier(std::uint32_t adapter, GfxAdapterIdentifier* id) const = 0;
    virtual std::uint32_t GetAdapterModeCount(std::uint32_t adapter) const = 0;
    virtual GfxResult EnumAdapterModes(std::uint32_t adapter, std::uint32_t mode, GfxDisplayMode* out) const = 0;
    virtual GfxResult GetAdapterDisplayMode(std::uint32_t adapter, GfxDisplayMode* out) const = 0;
    virtual GfxResult GetDeviceCaps(std::uint32_t adapter, std::uint32_t deviceType, GfxCaps* caps) const = 0;
    virtual GfxResult CheckDeviceType(std::uint32_t adapter, std::uint32_t deviceType, std::uint32_t displayFormat,
                                      std::uint32_t backBufferFormat, bool windowed) const = 0;
    virtual GfxResult CheckDeviceFormat(std::uint32_t adapter, std::uint32_t deviceType, std::uint32_t adapterFormat,
                                        std::uint32_t usage, std::uint32_t resourceType,
                                        std::uint32_t checkFormat) const = 0;
    // Makes the device (owned by the caller, deleted before the system).
    virtual GfxResult CreateDevice(std::uint32_t adapter, std::uint32_t deviceType, std::uint32_t window,
                                   std::uint32_t behaviour, const GfxPresentParams& params, GfxDevice** device) = 0;
};

// Null: the recording device with nothing written down, for runs that need no picture
// (the same calls reach the device; nothing is drawn, and no rasteriser runs).
enum class GfxBackend { Headless, Window, Recording, Null };

// True when a display server is named in the environment (X11 or Wayland).
bool HasDisplay();

// The backend GfxCreateSystem uses (Headless by default).
void SetGfxBackend(GfxBackend backend);
GfxBackend GetGfxBackend();
// A new graphics system of the chosen backend; null when the backend cannot start (no GL,
// no display). Give it back with GfxReleaseSystem after its devices are deleted.
GfxSystem* GfxCreateSystem();
void GfxReleaseSystem(GfxSystem* system);

// The modes every GL backend offers, 640 x 480 first: each size in X8R8G8B8, A8R8G8B8
// and R5G6B5.
std::uint32_t GlModeCount();
GfxDisplayMode GlMode(std::uint32_t index);

}  // namespace plat
