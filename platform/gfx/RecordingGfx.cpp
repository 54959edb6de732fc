/*
 * Acts as a graphics device that draws nothing: calls go into a list, state is kept for reading
 * back, and answers come from a table with one result per op. Most device methods pass through
 * Record, which logs the call and returns that result; a few setters take it from Result and log
 * through Note only while recording. The device's state setters store a value only when the result
 * is not a failure. RecordingGfxSystem answers questions about adapters, modes and formats from
 * its own lists and creates the devices.
 */
#include "platform/gfx/RecordingGfx.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace plat {

namespace {

// Holds a size and a depth mark but no pixels, which is enough for the checks in
// CopyRenderTargetRect and for IsDepthTarget.
class RecordingTexture final : public GfxTexture {
public:
    RecordingTexture(std::uint32_t width, std::uint32_t height, bool depth = false)
        : mWidth(width), mHeight(height), mDepth(depth) {}
    std::uint32_t GetWidth() const override { return mWidth; }
    std::uint32_t GetHeight() const override { return mHeight; }
    bool IsDepth() const { return mDepth; }

private:
    std::uint32_t mWidth;
    std::uint32_t mHeight;
    bool mDepth;
};

// Keeps the exact bits of a float in a 32-bit log field: 1.0f is logged as 0x3F800000, where a
// plain conversion would turn 0.5f into 0.
std::uint32_t FloatBits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Logs whether a pointer was given, not its address, so two runs that make the same calls log the
// same values.
std::uint32_t PointerBits(const void* p) { return p ? 1u : 0u; }

class RecordingProgram final : public GfxProgram {
public:
    RecordingProgram(GfxProgramKind kind, std::string name, std::uint32_t id)
        : mKind(kind), mName(std::move(name)), mId(id) {}
    GfxProgramKind GetKind() const override { return mKind; }
    const char* GetName() const override { return mName.c_str(); }
    std::uint32_t GetId() const { return mId; }

private:
    GfxProgramKind mKind;
    std::string mName;
    std::uint32_t mId;
};

// Negative register numbers keep their bits in the unsigned log field: -1 becomes 0xFFFFFFFF.
std::uint32_t IntBits(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// Constant registers one at a time: a copy of a known 16 bytes is a pair of moves, where
// one of a length only known when called is a slow string move for these few bytes.
void CopyRegisters(float (*to)[4], const float* from, std::uint32_t count) {
    // from is a flat run of floats, four to a register: i = 2 copies from[8] to from[11] into
    // to[2].
    for (std::uint32_t i = 0; i < count; ++i) std::memcpy(to[i], from + 4 * i, 4 * sizeof(float));
}

}  // namespace

RecordingGfxDevice::RecordingGfxDevice(const GfxPresentParams& params, const GfxCaps& caps)
    : mParams(params), mCaps(caps) {
    // Fills both state tables, so a state that was never set reads back as its default.
    SetDefaultGfxStates(mRenderStates, mStageStates);
}

RecordingGfxDevice::~RecordingGfxDevice() = default;

std::size_t RecordingGfxDevice::CountCalls(GfxOp op) const {
    return static_cast<std::size_t>(
        std::count_if(mCalls.begin(), mCalls.end(), [op](const GfxCall& call) { return call.op == op; }));
}

// The answer does not depend on mRecording, so switching the log off changes nothing for callers.
// Methods call this before they check their arguments, so refused calls are logged too.
GfxResult RecordingGfxDevice::Record(GfxOp op, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    if (mRecording) mCalls.push_back(GfxCall{op, a, b, c, d});
    return mResults[static_cast<std::size_t>(op)];
}

// Appends without testing mRecording; callers test it first. The answer is passed through so that
// a setter can log and return in one statement.
GfxResult RecordingGfxDevice::Note(const GfxCall& call, GfxResult answer) {
    mCalls.push_back(call);
    return answer;
}

// Only the parameters change, and only on success: states, textures and constants stay as they
// were. The new size then governs GetBackBufferDesc, ReadBackBuffer and, with no render target
// set, CopyRenderTargetRect.
GfxResult RecordingGfxDevice::Reset(const GfxPresentParams& params) {
    const GfxResult result = Record(GfxOp::Reset, params.backBufferWidth, params.backBufferHeight,
                                    params.multiSampleType, params.flags);
    if (!GfxFailed(result)) mParams = params;
    return result;
}

GfxResult RecordingGfxDevice::GetBackBufferDesc(GfxSurfaceDesc* desc) const {
    desc->format = mParams.backBufferFormat;
    desc->width = mParams.backBufferWidth;
    desc->height = mParams.backBufferHeight;
    return kGfxOk;
}

// A state outside the table gives kGfxErrInvalidCall whatever result is set for the op, and is
// still logged. The log holds the value asked for, even when a failing result kept it out of the
// table.
GfxResult RecordingGfxDevice::SetRenderState(std::uint32_t state, std::uint32_t value) {
    const GfxResult result = Result(GfxOp::SetRenderState);
    if (state < kGfxRenderStateCount && !GfxFailed(result)) mRenderStates[state] = value;
    const GfxResult answer = state < kGfxRenderStateCount ? result : kGfxErrInvalidCall;
    if (mRecording) return Note(GfxCall{GfxOp::SetRenderState, state, value}, answer);
    return answer;
}

std::uint32_t RecordingGfxDevice::GetRenderState(std::uint32_t state) const {
    return state < kGfxRenderStateCount ? mRenderStates[state] : 0;
}

GfxResult RecordingGfxDevice::SetTextureStageState(std::uint32_t stage, std::uint32_t state, std::uint32_t value) {
    const GfxResult result = Record(GfxOp::SetTextureStageState, stage, state, value);
    // Checked after Record, so a bad stage or state is logged but never reaches the table.
    if (stage >= kGfxStageCount || state >= kGfxStageStateCount) return kGfxErrInvalidCall;
    if (!GfxFailed(result)) mStageStates[stage][state] = value;
    return result;
}

std::uint32_t RecordingGfxDevice::GetTextureStageState(std::uint32_t stage, std::uint32_t state) const {
    return stage < kGfxStageCount && state < kGfxStageStateCount ? mStageStates[stage][state] : 0;
}

// The pixels are not looked at and the result from Record is not used: null comes from a side of 0
// or above 4096, or from a failed allocation. The caller gives the texture back through
// DestroyTexture.
GfxTexture* RecordingGfxDevice::CreateTexture(std::uint32_t width, std::uint32_t height, const std::uint8_t*) {
    Record(GfxOp::CreateTexture, width, height);
    if (width == 0 || height == 0 || width > 4096 || height > 4096) return nullptr;
    return new (std::nothrow) RecordingTexture(width, height);
}

GfxResult RecordingGfxDevice::UpdateTexture(GfxTexture* texture, const std::uint8_t* rgba) {
    const GfxResult result = Record(GfxOp::UpdateTexture, PointerBits(texture));
    if (!texture || !rgba) return kGfxErrInvalidCall;
    return result;
}

void RecordingGfxDevice::DestroyTexture(GfxTexture* texture) {
    Record(GfxOp::DestroyTexture, PointerBits(texture));
    // One texture may sit in several stages, so the loop does not stop at the first match. It runs
    // before the delete, so no stage keeps a freed pointer.
    for (GfxTexture*& bound : mTextures) {
        if (bound == texture) bound = nullptr;
    }
    delete texture;
}

GfxTexture* RecordingGfxDevice::CreateTextureLevels(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                                                    std::uint32_t levelCount, const GfxTextureLevel* levels) {
    Record(GfxOp::CreateTextureLevels, format, width, height, levelCount);
    // Both refusals come before mLastLevelSizes is cleared, so after a refused call it still holds
    // the sizes of the last call that passed them.
    if (!GfxCheckTextureLevels(format, width, height, levelCount, levels)) return nullptr;
    if (format != kFmtA8R8G8B8 && !mCompressedTextures) return nullptr;
    mLastLevelSizes.clear();
    for (std::uint32_t i = 0; i < levelCount; ++i) mLastLevelSizes.push_back(levels[i].size);
    return new (std::nothrow) RecordingTexture(width, height);
}

// A failing result returns before anything is allocated. *out is written only on success, so
// callers must not rely on it after an error.
GfxResult RecordingGfxDevice::CreateVertexBuffer(std::uint32_t size, GfxBuffer** out) {
    const GfxResult result = Record(GfxOp::CreateVertexBuffer, size);
    if (GfxFailed(result)) return result;
    GfxBuffer* buffer = GfxBuffer::Create(size, false);
    if (!buffer) return kGfxErrOutOfVideoMemory;
    *out = buffer;
    return kGfxOk;
}

GfxResult RecordingGfxDevice::CreateIndexBuffer(std::uint32_t size, GfxBuffer** out) {
    const GfxResult result = Record(GfxOp::CreateIndexBuffer, size);
    if (GfxFailed(result)) return result;
    GfxBuffer* buffer = GfxBuffer::Create(size, true);
    if (!buffer) return kGfxErrOutOfVideoMemory;
    *out = buffer;
    return kGfxOk;
}

// There is no result code to return, so a failing result shows as null.
GfxDynamicVertexBuffer* RecordingGfxDevice::CreateDynamicVertexBuffer(std::uint32_t size) {
    if (GfxFailed(Record(GfxOp::CreateDynamicVertexBuffer, size))) return nullptr;
    return GfxDynamicVertexBuffer::Create(size);
}

void RecordingGfxDevice::DestroyDynamicVertexBuffer(GfxDynamicVertexBuffer* buffer) {
    Record(GfxOp::DestroyDynamicVertexBuffer, PointerBits(buffer));
    delete buffer;
}

GfxResult RecordingGfxDevice::DrawDynamicVertices(std::uint32_t primitiveType, std::uint32_t primitiveCount,
                                                  const GfxDynamicVertexBuffer* buffer, std::uint32_t offset,
                                                  std::uint32_t stride) {
    const GfxResult result = Record(GfxOp::DrawDynamicVertices, primitiveType, primitiveCount, offset, stride);
    if (GfxFailed(result)) return result;
    const std::uint32_t vertices = GfxDynamicDrawVertexCount(buffer, primitiveType, primitiveCount, offset, stride);
    if (vertices == 0) return kGfxErrInvalidCall;
    if (mRecording) {
        const std::uint8_t* first = buffer->GetData() + offset;
        // The bytes are copied, so later writes to the buffer do not alter the recorded draw. With
        // offset 40, stride 20 and 4 vertices, bytes 40 to 119 are kept.
        mDynamicDraws.push_back(GfxDynamicDraw{primitiveType, primitiveCount, offset, stride,
                                               std::vector<std::uint8_t>(first, first + std::size_t{vertices} * stride)});
    }
    return kGfxOk;
}

GfxResult RecordingGfxDevice::BeginVisibilityTest() { return Record(GfxOp::BeginVisibilityTest); }

GfxResult RecordingGfxDevice::EndVisibilityTest(std::uint32_t index) {
    const GfxResult result = Record(GfxOp::EndVisibilityTest, index);
    if (GfxFailed(result)) return result;
    return index < kGfxVisibilityTests ? kGfxOk : kGfxErrInvalidCall;
}

// *pixels is written only when the answer is kGfxOk. Until the entry is ready the answer is
// kGfxVisibilityPending; SetVisibilityResult with ready true ends the wait.
GfxResult RecordingGfxDevice::GetVisibilityTestResult(std::uint32_t index, std::uint32_t* pixels) {
    const GfxResult result = Record(GfxOp::GetVisibilityTestResult, index);
    if (GfxFailed(result)) return result;
    if (index >= kGfxVisibilityTests || !pixels) return kGfxErrInvalidCall;
    if (!mVisibility[index].ready) return kGfxVisibilityPending;
    *pixels = mVisibility[index].pixels;
    return kGfxOk;
}

// Plants the answer GetVisibilityTestResult will give. It is not logged, and an index out of range
// is ignored.
void RecordingGfxDevice::SetVisibilityResult(std::uint32_t index, std::uint32_t pixels, bool ready) {
    if (index < kGfxVisibilityTests) mVisibility[index] = VisibilityResult{pixels, ready};
}

// Keeps the bare pointer without taking ownership; null empties the stage. A stage out of range
// leaves the answer at kGfxErrInvalidCall, and a failing result leaves the old texture in place.
GfxResult RecordingGfxDevice::SetTexture(std::uint32_t stage, GfxTexture* texture) {
    const GfxResult result = Result(GfxOp::SetTexture);
    GfxResult answer = kGfxErrInvalidCall;
    if (stage < kGfxStageCount) {
        if (!GfxFailed(result)) mTextures[stage] = texture;
        answer = result;
    }
    if (mRecording) return Note(GfxCall{GfxOp::SetTexture, stage, PointerBits(texture)}, answer);
    return answer;
}

GfxResult RecordingGfxDevice::SetViewport(const GfxViewport& viewport) {
    return Record(GfxOp::SetViewport, viewport.x, viewport.y, viewport.width, viewport.height);
}

GfxResult RecordingGfxDevice::Clear(std::uint32_t flags, std::uint32_t argb, float z, std::uint32_t stencil) {
    const GfxResult result = Record(GfxOp::Clear, flags, argb, FloatBits(z), stencil);
    // Only a clear that includes the colour target changes what ReadBackBuffer shows; clearing
    // depth or stencil alone leaves the colour as it was.
    if ((flags & kClearTarget) && !GfxFailed(result)) mLastClearColor = argb;
    return result;
}

GfxResult RecordingGfxDevice::BeginScene() { return Record(GfxOp::BeginScene); }
GfxResult RecordingGfxDevice::EndScene() { return Record(GfxOp::EndScene); }
GfxResult RecordingGfxDevice::Present() { return Record(GfxOp::Present); }

GfxResult RecordingGfxDevice::SetStreamSource(std::uint32_t stream, const void* buffer, std::uint32_t stride) {
    return Record(GfxOp::SetStreamSource, stream, PointerBits(buffer), stride);
}

GfxResult RecordingGfxDevice::SetIndices(const void* buffer, std::uint32_t baseVertex) {
    return Record(GfxOp::SetIndices, PointerBits(buffer), baseVertex);
}

GfxResult RecordingGfxDevice::SetVertexShader(std::uint32_t vertexFormat) {
    return Record(GfxOp::SetVertexShader, vertexFormat);
}

GfxResult RecordingGfxDevice::DrawPrimitiveUP(std::uint32_t primitiveType, std::uint32_t primitiveCount,
                                              const void* vertices, std::uint32_t stride) {
    return Record(GfxOp::DrawPrimitiveUP, primitiveType, primitiveCount, PointerBits(vertices), stride);
}

// Nothing is drawn: the back buffer reads as the last clear colour.
GfxResult RecordingGfxDevice::ReadBackBuffer(std::uint8_t* rgba, std::size_t size) {
    const GfxResult result = Record(GfxOp::ReadBackBuffer);
    // The width is widened before the multiplication. A 640 x 480 back buffer needs 1,228,800
    // bytes; a larger buffer is accepted and its tail left untouched.
    const std::size_t need = static_cast<std::size_t>(mParams.backBufferWidth) * mParams.backBufferHeight * 4;
    if (GfxFailed(result)) return result;
    if (!rgba || size < need) return kGfxErrInvalidCall;
    for (std::size_t i = 0; i < need; i += 4) {
        // Turns the packed ARGB colour into bytes in R, G, B, A order: 0xFF336699 gives 0x33,
        // 0x66, 0x99, 0xFF.
        rgba[i] = static_cast<std::uint8_t>(mLastClearColor >> 16);
        rgba[i + 1] = static_cast<std::uint8_t>(mLastClearColor >> 8);
        rgba[i + 2] = static_cast<std::uint8_t>(mLastClearColor);
        rgba[i + 3] = static_cast<std::uint8_t>(mLastClearColor >> 24);
    }
    return kGfxOk;
}

GfxTexture* RecordingGfxDevice::CreateCubeTexture(std::uint32_t edge, const std::uint8_t* const*) {
    Record(GfxOp::CreateCubeTexture, edge);
    if (edge == 0 || edge > 4096) return nullptr;
    return new (std::nothrow) RecordingTexture(edge, edge);
}

GfxTexture* RecordingGfxDevice::CreateRenderTarget(std::uint32_t width, std::uint32_t height) {
    Record(GfxOp::CreateRenderTarget, width, height);
    if (width == 0 || height == 0 || width > 4096 || height > 4096) return nullptr;
    return new (std::nothrow) RecordingTexture(width, height);
}

GfxTexture* RecordingGfxDevice::CreateDepthTarget(std::uint32_t width, std::uint32_t height) {
    Record(GfxOp::CreateDepthTarget, width, height);
    if (width == 0 || height == 0 || width > 4096 || height > 4096) return nullptr;
    return new (std::nothrow) RecordingTexture(width, height, true);
}

// The cast is unchecked, so texture must be null or a RecordingTexture; another kind of GfxTexture
// would be read as the wrong type.
bool RecordingGfxDevice::IsDepthTarget(const GfxTexture* texture) {
    return texture && static_cast<const RecordingTexture*>(texture)->IsDepth();
}

GfxResult RecordingGfxDevice::CopyRenderTargetRect(GfxTexture* destination, const GfxViewport& rect) {
    const GfxResult result = Record(GfxOp::CopyRenderTargetRect, rect.x, rect.y, rect.width, rect.height);
    if (GfxFailed(result)) return result;
    // The source is the current render target, or the back buffer when none is set. Nothing is
    // copied; the call only answers whether the rectangle is accepted.
    const std::uint32_t width = mRenderTarget ? mRenderTarget->GetWidth() : mParams.backBufferWidth;
    const std::uint32_t height = mRenderTarget ? mRenderTarget->GetHeight() : mParams.backBufferHeight;
    if (!destination || rect.width == 0 || rect.height == 0 || rect.x + rect.width > width ||
        rect.y + rect.height > height || destination->GetWidth() < rect.width ||
        destination->GetHeight() < rect.height)
        return kGfxErrInvalidCall;
    return kGfxOk;
}

GfxResult RecordingGfxDevice::SetRenderTarget(GfxTexture* target) {
    const GfxResult result = Record(GfxOp::SetRenderTarget, PointerBits(target));
    // Null makes the back buffer the source for CopyRenderTargetRect again. On failure the earlier
    // target stays.
    if (!GfxFailed(result)) mRenderTarget = target;
    return result;
}

// 0 can stand for no program because CreateProgram numbers from 1. The cast relies on the object
// being a RecordingProgram.
std::uint32_t RecordingGfxDevice::GetProgramId(const GfxProgram* program) {
    return program ? static_cast<const RecordingProgram*>(program)->GetId() : 0;
}

// Id 1 reads entry 0. DestroyProgram does not drop names, so an id from the log can still be
// resolved after its program is gone.
const char* RecordingGfxDevice::GetProgramName(std::uint32_t id) const {
    return id > 0 && id <= mProgramNames.size() ? mProgramNames[id - 1].c_str() : "";
}

// Nothing is compiled: every source but an empty one is taken.
GfxProgram* RecordingGfxDevice::CreateProgram(GfxProgramKind kind, const char* name, const char* source,
                                              std::size_t length, std::string* log) {
    const std::uint32_t id = static_cast<std::uint32_t>(mProgramNames.size()) + 1;
    // The id is logged before the program is accepted. A refusal adds no name, so the id is
    // offered again: with two names in the list, a refused third program and its retry both log 3.
    const GfxResult result = Record(GfxOp::CreateProgram, static_cast<std::uint32_t>(kind), id);
    if (GfxFailed(result) || !source || length == 0) {
        if (log) *log = "the recording device refused the program";
        return nullptr;
    }
    // Added before the allocation, so the id is used up even if that fails and null is returned.
    mProgramNames.emplace_back(name ? name : "");
    return new (std::nothrow) RecordingProgram(kind, mProgramNames.back(), id);
}

void RecordingGfxDevice::DestroyProgram(GfxProgram* program) {
    // The id is read from the object, so this has to come before the delete. The bindings are
    // emptied before it too, so neither keeps a freed pointer.
    Record(GfxOp::DestroyProgram, GetProgramId(program));
    if (mVertexProgram == program) mVertexProgram = nullptr;
    if (mPixelProgram == program) mPixelProgram = nullptr;
    delete program;
}

// A program of the other kind is refused and the current one stays bound, though the attempt is
// logged. Null unbinds. SetPixelProgram follows the same order.
GfxResult RecordingGfxDevice::SetVertexProgram(GfxProgram* program) {
    const GfxResult result = Record(GfxOp::SetVertexProgram, GetProgramId(program));
    if (program && program->GetKind() != GfxProgramKind::Vertex) return kGfxErrInvalidCall;
    if (!GfxFailed(result)) mVertexProgram = program;
    return result;
}

GfxResult RecordingGfxDevice::SetPixelProgram(GfxProgram* program) {
    const GfxResult result = Record(GfxOp::SetPixelProgram, GetProgramId(program));
    if (program && program->GetKind() != GfxProgramKind::Pixel) return kGfxErrInvalidCall;
    if (!GfxFailed(result)) mPixelProgram = program;
    return result;
}

GfxResult RecordingGfxDevice::SetVertexShaderConstant(std::int32_t first, const float* data, std::uint32_t count) {
    const GfxResult result = Result(GfxOp::SetVertexShaderConstant);
    // Register kGfxFirstVertexConstant maps to slot 0. The sums are done in 64 bits, so neither a
    // far-off first nor a huge count can wrap round and pass the test below.
    const std::int64_t start = static_cast<std::int64_t>(first) - kGfxFirstVertexConstant;
    GfxResult answer = kGfxErrInvalidCall;
    if (data && start >= 0 && start + count <= kGfxVertexConstantCount) {
        if (!GfxFailed(result)) CopyRegisters(mVertexConstants + start, data, count);
        answer = result;
    }
    if (mRecording) {
        // Only the first float of the block is logged, as bits; with no data or a count of 0
        // nothing is read and 0 is logged.
        return Note(GfxCall{GfxOp::SetVertexShaderConstant, IntBits(first), count, data && count ? FloatBits(data[0]) : 0},
                    answer);
    }
    return answer;
}

GfxResult RecordingGfxDevice::SetPixelShaderConstant(std::uint32_t first, const float* data, std::uint32_t count) {
    const GfxResult result = Result(GfxOp::SetPixelShaderConstant);
    GfxResult answer = kGfxErrInvalidCall;
    // Written as a subtraction because first + count could wrap in 32 bits; testing first
    // beforehand keeps the subtraction from going below 0. When first equals
    // kGfxPixelConstantCount, only a count of 0 passes.
    if (data && first <= kGfxPixelConstantCount && count <= kGfxPixelConstantCount - first) {
        if (!GfxFailed(result)) CopyRegisters(mPixelConstants + first, data, count);
        answer = result;
    }
    if (mRecording) {
        return Note(GfxCall{GfxOp::SetPixelShaderConstant, first, count, data && count ? FloatBits(data[0]) : 0}, answer);
    }
    return answer;
}

// Takes the same register numbers as SetVertexShaderConstant. One out of range gives four zeros,
// so out is filled either way.
void RecordingGfxDevice::GetVertexShaderConstant(std::int32_t reg, float out[4]) const {
    const std::int64_t index = static_cast<std::int64_t>(reg) - kGfxFirstVertexConstant;
    if (index < 0 || index >= kGfxVertexConstantCount) {
        out[0] = out[1] = out[2] = out[3] = 0.0f;
        return;
    }
    std::memcpy(out, mVertexConstants[index], 4 * sizeof(float));
}

void RecordingGfxDevice::GetPixelShaderConstant(std::uint32_t reg, float out[4]) const {
    if (reg >= kGfxPixelConstantCount) {
        out[0] = out[1] = out[2] = out[3] = 0.0f;
        return;
    }
    std::memcpy(out, mPixelConstants[reg], 4 * sizeof(float));
}

GfxResult RecordingGfxDevice::SetShaderConstantMode(std::uint32_t mode) {
    const GfxResult result = Record(GfxOp::SetShaderConstantMode, mode);
    // The constant setters and getters do not look at the mode, so register numbers mean the same
    // whatever is stored here.
    if (!GfxFailed(result)) mConstantMode = mode;
    return result;
}

GfxResult RecordingGfxDevice::SelectVertexAttributeFormat(const GfxVertexAttributeFormat& format) {
    const GfxResult result = Result(GfxOp::SelectVertexAttributeFormat);
    // The mask of used inputs is only written down, so it is only worked out while recording
    // (from the format given, before it is taken: the two may be one).
    if (mRecording) {
        std::uint32_t used = 0;
        // Bit i is set when input i has a type: with only inputs 0 and 3 in use the mask is 1 + 8
        // = 9.
        for (std::uint32_t i = 0; i < 16; ++i) used |= static_cast<std::uint32_t>(format.input[i].type != kVdtNone) << i;
        mCalls.push_back(GfxCall{GfxOp::SelectVertexAttributeFormat, used});
    }
    if (!GfxFailed(result)) mAttributeFormat = format;
    return result;
}

// Streams and indices are neither checked nor kept, unlike the vertices in DrawDynamicVertices;
// the log gets the primitive type and the three counts.
GfxResult RecordingGfxDevice::DrawStreamsUP(std::uint32_t primitiveType, std::uint32_t primitiveCount,
                                            std::uint32_t vertexCount, const GfxStreamUP*, std::uint32_t streamCount,
                                            const std::uint16_t*) {
    const GfxResult result = Result(GfxOp::DrawStreamsUP);
    if (mRecording) return Note(GfxCall{GfxOp::DrawStreamsUP, primitiveType, primitiveCount, vertexCount, streamCount}, result);
    return result;
}

// The modes are copied from the GlMode table, with entry 0 as the current one. mCaps is the
// template that GetDeviceCaps and CreateDevice copy.
RecordingGfxSystem::RecordingGfxSystem(bool record) : mRecord(record) {
    for (std::uint32_t i = 0; i < GlModeCount(); ++i) mModes.push_back(GlMode(i));
    mCurrentMode = GlMode(0);
    mCaps.deviceType = kDeviceTypeHardware;
    mCaps.devCaps = kDevCapsHwTransformAndLight;
    mCaps.maxPointSize = 64.0f;
}

GfxResult RecordingGfxSystem::GetAdapterIdentifier(std::uint32_t adapter, GfxAdapterIdentifier* id) const {
    if (adapter >= mAdapterCount) return kGfxErrInvalidCall;
    *id = GfxAdapterIdentifier();
    std::snprintf(id->driver, sizeof id->driver, "recording");
    std::snprintf(id->description, sizeof id->description, "recording adapter %u", adapter);
    return kGfxOk;
}

// An unknown adapter has 0 modes, so a loop over them ends at once; known adapters share one list.
std::uint32_t RecordingGfxSystem::GetAdapterModeCount(std::uint32_t adapter) const {
    return adapter < mAdapterCount ? static_cast<std::uint32_t>(mModes.size()) : 0;
}

GfxResult RecordingGfxSystem::EnumAdapterModes(std::uint32_t adapter, std::uint32_t mode, GfxDisplayMode* out) const {
    if (adapter >= mAdapterCount || mode >= mModes.size()) return kGfxErrInvalidCall;
    *out = mModes[mode];
    return kGfxOk;
}

GfxResult RecordingGfxSystem::GetAdapterDisplayMode(std::uint32_t adapter, GfxDisplayMode* out) const {
    if (adapter >= mAdapterCount) return kGfxErrInvalidCall;
    *out = mCurrentMode;
    return kGfxOk;
}

GfxResult RecordingGfxSystem::GetDeviceCaps(std::uint32_t adapter, std::uint32_t, GfxCaps* caps) const {
    if (adapter >= mAdapterCount) return kGfxErrInvalidCall;
    *caps = mCaps;
    // Set on the caller's copy, so mCaps stays the same for all adapters.
    caps->adapterOrdinal = adapter;
    return kGfxOk;
}

// Only the adapter and the display format decide. The two refusals have different codes, so a
// caller can tell an unknown adapter from a refused format.
GfxResult RecordingGfxSystem::CheckDeviceType(std::uint32_t adapter, std::uint32_t, std::uint32_t displayFormat,
                                              std::uint32_t, bool) const {
    if (adapter >= mAdapterCount) return kGfxErrInvalidCall;
    const bool refused = std::find(mRefusedDeviceFormats.begin(), mRefusedDeviceFormats.end(), displayFormat) !=
                         mRefusedDeviceFormats.end();
    return refused ? kGfxErrNotAvailable : kGfxOk;
}

// Looks only at checkFormat, in a list separate from the one CheckDeviceType uses, so a format can
// be refused here and still pass there.
GfxResult RecordingGfxSystem::CheckDeviceFormat(std::uint32_t adapter, std::uint32_t, std::uint32_t, std::uint32_t,
                                                std::uint32_t, std::uint32_t checkFormat) const {
    if (adapter >= mAdapterCount) return kGfxErrInvalidCall;
    const bool refused = std::find(mRefusedTextureFormats.begin(), mRefusedTextureFormats.end(), checkFormat) !=
                         mRefusedTextureFormats.end();
    return refused ? kGfxErrNotAvailable : kGfxOk;
}

// *device is set to null before the checks, so a failed call never leaves an old pointer in it.
// When mCreateResult is a failure it is returned as it is, and mLastDevice keeps its earlier
// value.
GfxResult RecordingGfxSystem::CreateDevice(std::uint32_t adapter, std::uint32_t, std::uint32_t,
                                           std::uint32_t behaviour, const GfxPresentParams& params,
                                           GfxDevice** device) {
    *device = nullptr;
    if (adapter >= mAdapterCount) return kGfxErrInvalidCall;
    if (GfxFailed(mCreateResult)) return mCreateResult;
    GfxCaps caps = mCaps;
    caps.adapterOrdinal = adapter;
    // mLastDevice and *device end up pointing at the same object, so the system can still reach a
    // device it has handed out. A failed allocation leaves both null.
    mLastDevice = new (std::nothrow) RecordingGfxDevice(params, caps);
    if (!mLastDevice) return kGfxErrOutOfMemory;
    // Set before the device is handed out, so the caller's first call already follows mRecord.
    mLastDevice->SetRecording(mRecord);
    mCreateBehaviour = behaviour;
    *device = mLastDevice;
    return kGfxOk;
}

}  // namespace plat
