// The recording backend: a graphics system and device that draw nothing and write down
// every device call with its arguments, so tests can check what the renderer asked for.
// The system's adapters, modes and check results are set by the test.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/GfxDevice.h"

namespace plat {

enum class GfxOp : std::uint8_t {
    Reset,
    SetRenderState,
    SetTextureStageState,
    CreateTexture,
    DestroyTexture,
    SetTexture,
    SetViewport,
    Clear,
    BeginScene,
    EndScene,
    Present,
    SetStreamSource,
    SetIndices,
    SetVertexShader,
    DrawPrimitiveUP,
    ReadBackBuffer,
    CreateCubeTexture,
    CreateRenderTarget,
    SetRenderTarget,
    CreateProgram,
    DestroyProgram,
    SetVertexProgram,
    SetPixelProgram,
    SetVertexShaderConstant,
    SetPixelShaderConstant,
    SetShaderConstantMode,
    SelectVertexAttributeFormat,
    DrawStreamsUP,
    CreateTextureLevels,
    CreateVertexBuffer,
    CreateIndexBuffer,
    CreateDepthTarget,
    CopyRenderTargetRect,
    BeginVisibilityTest,
    EndVisibilityTest,
    GetVisibilityTestResult,
    CreateDynamicVertexBuffer,
    DestroyDynamicVertexBuffer,
    DrawDynamicVertices,
    UpdateTexture,
    Count
};

// One recorded call: its operation and up to four integer arguments (floats by their bits).
// Programs by their id (GetProgramId; 0 none); constants: first register (as its 32 bits),
// count, the first float's bits; stream draws: type, primitives, vertices, streams.
struct GfxCall {
    GfxOp op;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::uint32_t c = 0;
    std::uint32_t d = 0;
};

// One draw from a dynamic vertex buffer, with a copy of the bytes it read.
struct GfxDynamicDraw {
    std::uint32_t primitiveType = 0;
    std::uint32_t primitiveCount = 0;
    std::uint32_t offset = 0;
    std::uint32_t stride = 0;
    std::vector<std::uint8_t> bytes;
};

class RecordingGfxDevice final : public GfxDevice {
public:
    RecordingGfxDevice(const GfxPresentParams& params, const GfxCaps& caps);
    ~RecordingGfxDevice() override;

    // Every call so far, in order; Forget empties the list.
    const std::vector<GfxCall>& GetCalls() const { return mCalls; }
    void Forget() {
        mCalls.clear();
        mDynamicDraws.clear();
    }
    // The dynamic draws accepted so far (while recording), in order; Forget empties it.
    const std::vector<GfxDynamicDraw>& GetDynamicDraws() const { return mDynamicDraws; }
    std::size_t CountCalls(GfxOp op) const;
    // The result the next calls of op answer (kGfxOk until set).
    void SetResult(GfxOp op, GfxResult result) { mResults[static_cast<std::size_t>(op)] = result; }
    const GfxPresentParams& GetPresentParams() const { return mParams; }
    GfxTexture* GetTexture(std::uint32_t stage) const { return stage < kGfxStageCount ? mTextures[stage] : nullptr; }
    // While off, calls are answered but not written down (benchmarks).
    void SetRecording(bool on) { mRecording = on; }
    // Programs: made programs are numbered from 1 in order; the name of an id ("" for none).
    static std::uint32_t GetProgramId(const GfxProgram* program);
    const char* GetProgramName(std::uint32_t id) const;
    GfxProgram* GetVertexProgram() const { return mVertexProgram; }
    GfxProgram* GetPixelProgram() const { return mPixelProgram; }
    const GfxVertexAttributeFormat& GetAttributeFormat() const { return mAttributeFormat; }
    std::uint32_t GetShaderConstantMode() const { return mConstantMode; }
    GfxTexture* GetCurrentRenderTarget() const { return mRenderTarget; }
    // Whether the device takes DXT levels as they are (true until set).
    void SetCompressedTextures(bool on) { mCompressedTextures = on; }
    // The level sizes of the last CreateTextureLevels that made a texture.
    const std::vector<std::size_t>& GetLastLevelSizes() const { return mLastLevelSizes; }

    GfxResult Reset(const GfxPresentParams& params) override;
    void GetDeviceCaps(GfxCaps* caps) const override { *caps = mCaps; }
    GfxResult GetBackBufferDesc(GfxSurfaceDesc* desc) const override;
    GfxResult SetRenderState(std::uint32_t state, std::uint32_t value) override;
    std::uint32_t GetRenderState(std::uint32_t state) const override;
    GfxResult SetTextureStageState(std::uint32_t stage, std::uint32_t state, std::uint32_t value) override;
    std::uint32_t GetTextureStageState(std::uint32_t stage, std::uint32_t state) const override;
    GfxTexture* CreateTexture(std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba) override;
    void DestroyTexture(GfxTexture* texture) override;
    GfxResult UpdateTexture(GfxTexture* texture, const std::uint8_t* rgba) override;
    GfxResult SetTexture(std::uint32_t stage, GfxTexture* texture) override;
    GfxResult SetViewport(const GfxViewport& viewport) override;
    GfxResult Clear(std::uint32_t flags, std::uint32_t argb, float z, std::uint32_t stencil) override;
    GfxResult BeginScene() override;
    GfxResult EndScene() override;
    GfxResult Present() override;
    GfxResult SetStreamSource(std::uint32_t stream, const void* buffer, std::uint32_t stride) override;
    GfxResult SetIndices(const void* buffer, std::uint32_t baseVertex) override;
    GfxResult SetVertexShader(std::uint32_t vertexFormat) override;
    GfxResult DrawPrimitiveUP(std::uint32_t primitiveType, std::uint32_t primitiveCount, const void* vertices,
                              std::uint32_t stride) override;
    GfxResult ReadBackBuffer(std::uint8_t* rgba, std::size_t size) override;
    GfxTexture* CreateCubeTexture(std::uint32_t edge, const std::uint8_t* const faces[6]) override;
    GfxTexture* CreateRenderTarget(std::uint32_t width, std::uint32_t height) override;
    GfxResult SetRenderTarget(GfxTexture* target) override;
    GfxTexture* GetRenderTarget() const override { return mRenderTarget; }
    // Recorded as width, height; CopyRenderTargetRect as x, y, width, height.
    GfxTexture* CreateDepthTarget(std::uint32_t width, std::uint32_t height) override;
    GfxResult CopyRenderTargetRect(GfxTexture* destination, const GfxViewport& rect) override;
    // Whether a texture of this device is a depth map.
    static bool IsDepthTarget(const GfxTexture* texture);
    GfxProgram* CreateProgram(GfxProgramKind kind, const char* name, const char* source, std::size_t length,
                              std::string* log) override;
    void DestroyProgram(GfxProgram* program) override;
    GfxResult SetVertexProgram(GfxProgram* program) override;
    GfxResult SetPixelProgram(GfxProgram* program) override;
    GfxResult SetVertexShaderConstant(std::int32_t first, const float* data, std::uint32_t count) override;
    GfxResult SetPixelShaderConstant(std::uint32_t first, const float* data, std::uint32_t count) override;
    void GetVertexShaderConstant(std::int32_t reg, float out[4]) const override;
    void GetPixelShaderConstant(std::uint32_t reg, float out[4]) const override;
    GfxResult SetShaderConstantMode(std::uint32_t mode) override;
    GfxResult SelectVertexAttributeFormat(const GfxVertexAttributeFormat& format) override;
    GfxResult DrawStreamsUP(std::uint32_t primitiveType, std::uint32_t primitiveCount, std::uint32_t vertexCount,
                            const GfxStreamUP* streams, std::uint32_t streamCount,
                            const std::uint16_t* indices) override;
    bool SupportsCompressedTextures() const override { return mCompressedTextures; }
    // Recorded as format, width, height, level count.
    GfxTexture* CreateTextureLevels(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                                    std::uint32_t levelCount, const GfxTextureLevel* levels) override;
    // Recorded with the byte size; SetResult makes them fail.
    GfxResult CreateVertexBuffer(std::uint32_t size, GfxBuffer** out) override;
    GfxResult CreateIndexBuffer(std::uint32_t size, GfxBuffer** out) override;
    // Recorded with the byte size; SetResult makes creation fail (null).
    GfxDynamicVertexBuffer* CreateDynamicVertexBuffer(std::uint32_t size) override;
    void DestroyDynamicVertexBuffer(GfxDynamicVertexBuffer* buffer) override;
    // Recorded as type, primitives, offset, stride; a draw the buffer cannot serve is
    // recorded and refused.
    GfxResult DrawDynamicVertices(std::uint32_t primitiveType, std::uint32_t primitiveCount,
                                  const GfxDynamicVertexBuffer* buffer, std::uint32_t offset,
                                  std::uint32_t stride) override;
    // Recorded with the index; the answer is what SetVisibilityResult gave the index
    // (ready with 0 pixels until then).
    GfxResult BeginVisibilityTest() override;
    GfxResult EndVisibilityTest(std::uint32_t index) override;
    GfxResult GetVisibilityTestResult(std::uint32_t index, std::uint32_t* pixels) override;
    // What GetVisibilityTestResult answers for an index: the count, or pending.
    void SetVisibilityResult(std::uint32_t index, std::uint32_t pixels, bool ready = true);

private:
    GfxResult Record(GfxOp op, std::uint32_t a = 0, std::uint32_t b = 0, std::uint32_t c = 0, std::uint32_t d = 0);
    // The answer the next call of op gives, and the same as Record without writing the call
    // down: the busiest calls do their work first and write themselves down last, through
    // Note, so that while nothing is recorded they make no other call.
    GfxResult Result(GfxOp op) const { return mResults[static_cast<std::size_t>(op)]; }
    [[gnu::noinline]] GfxResult Note(const GfxCall& call, GfxResult answer);

    GfxPresentParams mParams;
    GfxCaps mCaps;
    std::vector<GfxCall> mCalls;
    std::vector<GfxDynamicDraw> mDynamicDraws;
    std::array<GfxResult, static_cast<std::size_t>(GfxOp::Count)> mResults{};
    GfxRenderStates mRenderStates{};
    GfxStageStates mStageStates{};
    std::array<GfxTexture*, kGfxStageCount> mTextures{};
    std::uint32_t mLastClearColor = 0;
    bool mRecording = true;
    std::vector<std::string> mProgramNames;
    GfxProgram* mVertexProgram = nullptr;
    GfxProgram* mPixelProgram = nullptr;
    float mVertexConstants[kGfxVertexConstantCount][4] = {};
    float mPixelConstants[kGfxPixelConstantCount][4] = {};
    std::uint32_t mConstantMode = 0;
    GfxVertexAttributeFormat mAttributeFormat;
    GfxTexture* mRenderTarget = nullptr;
    bool mCompressedTextures = true;
    std::vector<std::size_t> mLastLevelSizes;
    struct VisibilityResult {
        std::uint32_t pixels = 0;
        bool ready = true;
    };
    std::array<VisibilityResult, kGfxVisibilityTests> mVisibility{};
};

class RecordingGfxSystem final : public GfxSystem {
public:
    // One adapter with the GL backends' modes, current mode 640 x 480 X8R8G8B8,
    // hardware transform and lighting, every format and device type accepted. Its devices
    // write their calls down unless record is false.
    explicit RecordingGfxSystem(bool record = true);

    // Test set-up.
    void SetAdapterCount(std::uint32_t count) { mAdapterCount = count; }
    void SetModes(std::vector<GfxDisplayMode> modes) { mModes = std::move(modes); }
    void SetCurrentMode(const GfxDisplayMode& mode) { mCurrentMode = mode; }
    void SetCaps(const GfxCaps& caps) { mCaps = caps; }
    // Formats CheckDeviceType refuses / CheckDeviceFormat refuses.
    void RefuseDeviceFormat(std::uint32_t format) { mRefusedDeviceFormats.push_back(format); }
    void RefuseTextureFormat(std::uint32_t format) { mRefusedTextureFormats.push_back(format); }
    void SetCreateResult(GfxResult result) { mCreateResult = result; }
    // The last device made (owned by whoever asked for it); null before.
    RecordingGfxDevice* GetLastDevice() const { return mLastDevice; }
    std::uint32_t GetCreateBehaviour() const { return mCreateBehaviour; }

    std::uint32_t GetAdapterCount() const override { return mAdapterCount; }
    GfxResult GetAdapterIdentifier(std::uint32_t adapter, GfxAdapterIdentifier* id) const override;
    std::uint32_t GetAdapterModeCount(std::uint32_t adapter) const override;
    GfxResult EnumAdapterModes(std::uint32_t adapter, std::uint32_t mode, GfxDisplayMode* out) const override;
    GfxResult GetAdapterDisplayMode(std::uint32_t adapter, GfxDisplayMode* out) const override;
    GfxResult GetDeviceCaps(std::uint32_t adapter, std::uint32_t deviceType, GfxCaps* caps) const override;
    GfxResult CheckDeviceType(std::uint32_t adapter, std::uint32_t deviceType, std::uint32_t displayFormat,
                              std::uint32_t backBufferFormat, bool windowed) const override;
    GfxResult CheckDeviceFormat(std::uint32_t adapter, std::uint32_t deviceType, std::uint32_t adapterFormat,
                                std::uint32_t usage, std::uint32_t resourceType,
                                std::uint32_t checkFormat) const override;
    GfxResult CreateDevice(std::uint32_t adapter, std::uint32_t deviceType, std::uint32_t window,
                           std::uint32_t behaviour, const GfxPresentParams& params, GfxDevice** device) override;

private:
    std::uint32_t mAdapterCount = 1;
    std::vector<GfxDisplayMode> mModes;
    GfxDisplayMode mCurrentMode;
    GfxCaps mCaps;
    std::vector<std::uint32_t> mRefusedDeviceFormats;
    std::vector<std::uint32_t> mRefusedTextureFormats;
    GfxResult mCreateResult = kGfxOk;
    RecordingGfxDevice* mLastDevice = nullptr;
    std::uint32_t mCreateBehaviour = 0;
    bool mRecord = true;
};

// Makes GfxCreateSystem answer this system (not owned; null goes back to the backend).
// Tests install a RecordingGfxSystem here so that code that makes its own system gets it.
void SetGfxSystemOverride(GfxSystem* system);

}  // namespace plat
