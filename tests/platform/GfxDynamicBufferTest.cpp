// The dynamic vertex buffer of the graphics layer: locks that follow one another and start
// over when the buffer is full, the draws each backend refuses, and a packed-normal vertex
// drawn from it on the headless GL backend.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/RecordingGfx.h"
#include "support/TestEnvironment.h"

namespace {

// The dynamic vertex buffer is driven at three levels: alone, through the recording device, and
// through a headless GL device whose pixels are read back. Bytes go into the room that Lock
// returns, Unlock ends the write, and the offset Lock reported tells a draw where to start
// reading. Only the first test owns its buffer through this deleter; the other two get theirs from
// a device and give it back with DestroyDynamicVertexBuffer while that device still lives.
struct BufferDeleter {
    void operator()(plat::GfxDynamicVertexBuffer* buffer) const { delete buffer; }
};
using BufferPtr = std::unique_ptr<plat::GfxDynamicVertexBuffer, BufferDeleter>;

TEST(GfxDynamicVertexBuffer, LocksFollowOneAnotherAndStartOverWhenFull) {
    EXPECT_EQ(plat::GfxDynamicVertexBuffer::Create(0), nullptr);
    EXPECT_EQ(plat::GfxDynamicVertexBuffer::Create(plat::GfxDynamicVertexBuffer::kMaxSize + 1), nullptr);
    BufferPtr buffer(plat::GfxDynamicVertexBuffer::Create(100));
    ASSERT_NE(buffer, nullptr);
    // 99 is not an offset the test expects, so the check for 0 below proves that Lock wrote the
    // value.
    std::uint32_t offset = 99;
    std::uint8_t* first = buffer->Lock(40, &offset);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(offset, 0u);
    // The refused lock must take no room: the next one starts at byte 40, not 50.
    EXPECT_EQ(buffer->Lock(10, &offset), nullptr) << "one lock at a time";
    buffer->Unlock();
    EXPECT_EQ(buffer->Lock(40, &offset), first + 40);
    EXPECT_EQ(offset, 40u);
    buffer->Unlock();
    // The pointer of the first lock comes back, so the storage is reused in place and whatever
    // that lock wrote can be overwritten.
    EXPECT_EQ(buffer->Lock(40, &offset), first) << "20 bytes left: start over";
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(buffer->GetWrapCount(), 1u);
    buffer->Unlock();
    // Starting over cannot make 101 bytes fit in 100. A refused lock leaves the buffer unlocked,
    // so no Unlock is owed.
    EXPECT_EQ(buffer->Lock(0, &offset), nullptr);
    EXPECT_EQ(buffer->Lock(101, &offset), nullptr);
    EXPECT_FALSE(buffer->IsLocked());
}

TEST(GfxDynamicVertexBuffer, TheRecordingDeviceCopiesWhatADrawReadsAndRefusesTheRest) {
    plat::RecordingGfxDevice device(plat::GfxPresentParams{}, plat::GfxCaps{});
    plat::GfxDynamicVertexBuffer* buffer = device.CreateDynamicVertexBuffer(64);
    ASSERT_NE(buffer, nullptr);
    std::uint32_t offset = 0;
    std::uint8_t* room = buffer->Lock(32, &offset);
    // Each byte holds its own index, so finding 31 in the last copied byte shows that the copy
    // began at the right place.
    for (std::uint8_t i = 0; i < 32; ++i) room[i] = i;
    EXPECT_EQ(device.DrawDynamicVertices(plat::kPrimQuadList, 1, buffer, 0, 8), plat::kGfxErrInvalidCall)
        << "still locked";
    buffer->Unlock();
    EXPECT_EQ(device.DrawDynamicVertices(plat::kPrimQuadList, 1, buffer, 0, 8), plat::kGfxOk);
    // One quad reads 4 vertices of 8 bytes, 32 in all: from offset 40 it would end at 72, beyond
    // the buffer's 64.
    EXPECT_EQ(device.DrawDynamicVertices(plat::kPrimQuadList, 1, buffer, 40, 8), plat::kGfxErrInvalidCall)
        << "past the end";
    EXPECT_EQ(device.DrawDynamicVertices(plat::kPrimQuadList, 1, buffer, 0, 0), plat::kGfxErrInvalidCall);
    EXPECT_EQ(device.DrawDynamicVertices(99, 1, buffer, 0, 8), plat::kGfxErrInvalidCall);
    EXPECT_EQ(device.DrawDynamicVertices(plat::kPrimQuadList, 1, nullptr, 0, 8), plat::kGfxErrInvalidCall);
    // Refused draws count as calls but leave no record, hence one draw here against six calls
    // below.
    ASSERT_EQ(device.GetDynamicDraws().size(), 1u);
    const plat::GfxDynamicDraw& draw = device.GetDynamicDraws()[0];
    EXPECT_EQ(draw.primitiveCount, 1u);
    ASSERT_EQ(draw.bytes.size(), 32u);
    EXPECT_EQ(draw.bytes[31], 31);
    EXPECT_EQ(device.CountCalls(plat::GfxOp::DrawDynamicVertices), 6u);
    device.SetResult(plat::GfxOp::CreateDynamicVertexBuffer, plat::kGfxErrOutOfVideoMemory);
    EXPECT_EQ(device.CreateDynamicVertexBuffer(64), nullptr);
    device.DestroyDynamicVertexBuffer(buffer);
}

// A quad over the whole target whose colour is its packed normal word (1, 0.5, 0).
TEST(GfxDynamicVertexBuffer, HeadlessGlDrawsPackedVerticesFromTheBuffer) {
    plat::SetGfxBackend(plat::GfxBackend::Headless);
    std::unique_ptr<plat::GfxSystem> system(plat::GfxCreateSystem());
    ASSERT_NE(system, nullptr);
    plat::GfxPresentParams params;
    params.backBufferWidth = 16;
    params.backBufferHeight = 16;
    params.backBufferFormat = plat::kFmtLinX8R8G8B8;
    params.enableAutoDepthStencil = 1;
    params.autoDepthStencilFormat = plat::kFmtD24S8;
    plat::GfxDevice* made = nullptr;
    if (system->CreateDevice(0, plat::kDeviceTypeHardware, 0, plat::kCreateHardwareVertexProcessing, params, &made) !=
        plat::kGfxOk) {
        plat::GfxReleaseSystem(system.release());
        TAVRIN_SKIP_WITHOUT_GL("no headless GL");
    }
    std::unique_ptr<plat::GfxDevice> device(made);
    // Input 1 goes through both programs unchanged as the colour, so the unpacked normal can be
    // read straight from the pixels.
    const char vertexSource[] = "void main() { gl_Position = vec4(iv0.xy, 0.5, 1.0); kqD0 = vec4(iv1.xyz, 1.0); }";
    const char pixelSource[] = "void main() { KQOutput(kqD0); }";
    plat::GfxProgram* vertex =
        device->CreateProgram(plat::GfxProgramKind::Vertex, "v", vertexSource, sizeof vertexSource - 1, nullptr);
    plat::GfxProgram* pixel =
        device->CreateProgram(plat::GfxProgramKind::Pixel, "p", pixelSource, sizeof pixelSource - 1, nullptr);
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(pixel, nullptr);
    device->SetVertexProgram(vertex);
    device->SetPixelProgram(pixel);
    plat::GfxVertexAttributeFormat format;
    // Both inputs share a 16-byte vertex: three floats fill bytes 0 to 11 and the packed word
    // starts at 12, matching the copies and the stride below.
    format.input[0] = plat::GfxVertexAttribute{0, 0, plat::kVdtFloat3};
    format.input[1] = plat::GfxVertexAttribute{0, 12, plat::kVdtNormPacked3};
    device->SelectVertexAttributeFormat(format);
    device->SetRenderState(plat::kRS_CullMode, plat::kCullNone);
    device->SetRenderState(plat::kRS_ZEnable, 0);

    plat::GfxDynamicVertexBuffer* buffer = device->CreateDynamicVertexBuffer(4096);
    ASSERT_NE(buffer, nullptr);
    std::uint32_t offset = 0;
    std::uint8_t* room = buffer->Lock(64, &offset);
    ASSERT_NE(room, nullptr);
    const float corners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    // x takes the low 11 bits and y starts at bit 11. 1023 is the largest value of a signed 11-bit
    // field, and 511 / 1023 is about 0.4995, or 127 of 255, which is why green is checked with a
    // tolerance.
    const std::uint32_t colour = 1023u | (511u << 11);  // x 1, y 0.5, z 0
    for (int k = 0; k < 4; ++k) {
        const float position[3] = {corners[k][0], corners[k][1], 0.0f};
        std::memcpy(room + k * 16, position, 12);
        std::memcpy(room + k * 16 + 12, &colour, 4);
    }
    buffer->Unlock();
    device->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device->BeginScene(), plat::kGfxOk);
    EXPECT_EQ(device->DrawDynamicVertices(plat::kPrimQuadList, 1, buffer, offset, 16), plat::kGfxOk);
    // Two quads need 8 x 16 = 128 bytes, but only 64 remain from offset 4032.
    EXPECT_EQ(device->DrawDynamicVertices(plat::kPrimQuadList, 2, buffer, 4096 - 64, 16), plat::kGfxErrInvalidCall);
    ASSERT_EQ(device->EndScene(), plat::kGfxOk);
    std::vector<std::uint8_t> pixels(16 * 16 * 4);
    ASSERT_EQ(device->ReadBackBuffer(pixels.data(), pixels.size()), plat::kGfxOk);
    const std::uint8_t* centre = &pixels[(8 * 16 + 8) * 4];
    EXPECT_EQ(centre[0], 255);
    EXPECT_NEAR(centre[1], 128, 2);
    EXPECT_EQ(centre[2], 0);

    device->DestroyDynamicVertexBuffer(buffer);
    // The programs are unbound before they are destroyed, and what the device made goes before the
    // device, which goes before its system.
    device->SetVertexProgram(nullptr);
    device->SetPixelProgram(nullptr);
    device->DestroyProgram(vertex);
    device->DestroyProgram(pixel);
    device.reset();
    plat::GfxReleaseSystem(system.release());
}

}  // namespace
