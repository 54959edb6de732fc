// The graphics layer's values: the console's Direct3D numbers for render states, texture
// stage states, formats and flags (the layer maps them to GL), its records and result codes.
// Results are 32-bit codes: 0 is success, a negative code a failure.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace plat {

using GfxResult = std::int32_t;

inline constexpr GfxResult kGfxOk = 0;
inline constexpr GfxResult kGfxErrInvalidCall = static_cast<GfxResult>(0x8876086Cu);
inline constexpr GfxResult kGfxErrNotAvailable = static_cast<GfxResult>(0x8876086Au);
inline constexpr GfxResult kGfxErrOutOfVideoMemory = static_cast<GfxResult>(0x8876017Cu);
inline constexpr GfxResult kGfxErrDeviceLost = static_cast<GfxResult>(0x88760868u);
inline constexpr GfxResult kGfxErrOutOfMemory = static_cast<GfxResult>(0x8007000Eu);
inline constexpr GfxResult kGfxErrFail = static_cast<GfxResult>(0x80004005u);

inline bool GfxFailed(GfxResult result) { return result < 0; }
// The text of a result code ("D3DERR_INVALIDCALL", ...); never null.
const char* GfxResultText(GfxResult result);

// Render states.
enum GfxRenderState : std::uint32_t {
    kRS_ZFunc = 57,
    kRS_AlphaFunc = 58,
    kRS_AlphaBlendEnable = 59,
    kRS_AlphaTestEnable = 60,
    kRS_AlphaRef = 61,
    kRS_SrcBlend = 62,
    kRS_DestBlend = 63,
    kRS_ZWriteEnable = 64,
    kRS_ColorWriteEnable = 67,
    kRS_PolygonOffsetZSlopeScale = 87,  // float bits
    kRS_PolygonOffsetZOffset = 88,      // float bits
    kRS_SolidOffsetEnable = 91,
    kRS_FogEnable = 92,
    kRS_Lighting = 102,
    kRS_SpecularEnable = 103,
    kRS_PresentationInterval = 127,
    kRS_FogColor = 138,
    kRS_FillMode = 139,
    kRS_ZEnable = 143,
    kRS_CullMode = 147,
    kRS_TextureFactor = 148,
    kRS_ShadowFunc = 156,
};
inline constexpr std::uint32_t kGfxRenderStateCount = 256;

// Texture stage states.
enum GfxStageState : std::uint32_t {
    kTSS_AddressU = 0,
    kTSS_AddressV = 1,
    kTSS_AddressW = 2,
    kTSS_MagFilter = 3,
    kTSS_MinFilter = 4,
    kTSS_MipFilter = 5,
    kTSS_MipMapLodBias = 6,
    kTSS_MaxAnisotropy = 8,
    kTSS_ColorOp = 12,
    kTSS_ColorArg1 = 14,
    kTSS_ColorArg2 = 15,
    kTSS_AlphaOp = 16,
    kTSS_AlphaArg1 = 18,
    kTSS_AlphaArg2 = 19,
    kTSS_BorderColor = 29,
};
inline constexpr std::uint32_t kGfxStageStateCount = 32;
inline constexpr std::uint32_t kGfxStageCount = 4;

// Every render state and every stage's states, by number.
using GfxRenderStates = std::array<std::uint32_t, kGfxRenderStateCount>;
using GfxStageStates = std::array<std::array<std::uint32_t, kGfxStageStateCount>, kGfxStageCount>;
// Fills both with the values a freshly created device has.
void SetDefaultGfxStates(GfxRenderStates& renderStates, GfxStageStates& stageStates);

// Values of the states above.
inline constexpr std::uint32_t kCmpNever = 0x200;  // + comparison code 0..7
inline constexpr std::uint32_t kCmpAlways = 0x207;
inline constexpr std::uint32_t kBlendZero = 0, kBlendOne = 1, kBlendSrcColor = 0x300, kBlendInvSrcColor = 0x301,
                               kBlendSrcAlpha = 0x302, kBlendInvSrcAlpha = 0x303, kBlendDestAlpha = 0x304,
                               kBlendInvDestAlpha = 0x305, kBlendDestColor = 0x306, kBlendInvDestColor = 0x307;
inline constexpr std::uint32_t kCullNone = 0, kCullCW = 0x900, kCullCCW = 0x901;
inline constexpr std::uint32_t kFillPoint = 0x1B00, kFillWireframe = 0x1B01, kFillSolid = 0x1B02;
inline constexpr std::uint32_t kTexFilterNone = 0, kTexFilterPoint = 1, kTexFilterLinear = 2,
                               kTexFilterAnisotropic = 3;
inline constexpr std::uint32_t kTexAddressWrap = 1, kTexAddressMirror = 2, kTexAddressClamp = 3,
                               kTexAddressBorder = 4;
inline constexpr std::uint32_t kTopDisable = 1, kTopSelectArg1 = 2, kTopSelectArg2 = 3, kTopModulate = 4;
inline constexpr std::uint32_t kTaDiffuse = 0, kTaCurrent = 1, kTaTexture = 2, kTaTFactor = 3,
                               kTaAlphaReplicate = 0x20;
// Colour write enable bits.
inline constexpr std::uint32_t kColorWriteAlpha = 0x01000000u, kColorWriteRed = 0x00010000u,
                               kColorWriteGreen = 0x00000100u, kColorWriteBlue = 0x00000001u,
                               kColorWriteAll = 0x01010101u;
inline constexpr std::uint32_t kPresentIntervalDefault = 0, kPresentIntervalImmediate = 0x80000000u;

// Formats.
inline constexpr std::uint32_t kFmtLinR5G6B5 = 0x11, kFmtLinA1R5G5B5 = 0x10, kFmtLinX1R5G5B5 = 0x1C,
                               kFmtLinA8R8G8B8 = 0x12, kFmtLinX8R8G8B8 = 0x1E, kFmtA8R8G8B8 = 0x06,
                               kFmtD24S8 = 0x2A, kFmtD16 = 0x2C, kFmtDXT1 = 0x0C, kFmtDXT2 = 0x0E,
                               kFmtDXT4 = 0x0F, kFmtL8 = 0x00;
// DXT2 and DXT3 share one code, as do DXT4 and DXT5 (premultiplied alpha or not).
inline constexpr std::uint32_t kFmtDXT3 = kFmtDXT2, kFmtDXT5 = kFmtDXT4;

// One mip level handed to the device: its bytes and their count.
struct GfxTextureLevel {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};
// Bytes of one width x height level: 4 a pixel for kFmtA8R8G8B8 (bytes red, green, blue,
// alpha), 8 a 4 x 4 block for kFmtDXT1, 16 for kFmtDXT3 and kFmtDXT5; 0 for any other format.
std::size_t GfxLevelBytes(std::uint32_t format, std::uint32_t width, std::uint32_t height);
// Whether levelCount levels of a width x height texture in format are whole: a known
// format, sides 1 to 4096, 1 to the full chain of levels, each level holding its bytes.
bool GfxCheckTextureLevels(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                           std::uint32_t levelCount, const GfxTextureLevel* levels);
inline constexpr std::uint32_t kMultisampleNone = 0x11, kMultisample2Quincunx = 0x1121;
inline constexpr std::uint32_t kSwapEffectDiscard = 1;
inline constexpr std::uint32_t kDeviceTypeHardware = 1;
inline constexpr std::uint32_t kResourceTypeTexture = 3;
inline constexpr std::uint32_t kCreateHardwareVertexProcessing = 0x40, kCreateSoftwareVertexProcessing = 0x20;
inline constexpr std::uint32_t kDevCapsHwTransformAndLight = 0x10000;
inline constexpr std::uint32_t kPresentFlagWideScreen = 0x10, kPresentFlagInterlaced = 0x20,
                               kPresentFlagProgressive = 0x40;
inline constexpr std::uint32_t kClearTarget = 0xF0, kClearZBuffer = 0x01, kClearStencil = 0x02;

// Primitive types and vertex formats.
inline constexpr std::uint32_t kPrimLineList = 2, kPrimTriangleList = 5, kPrimQuadList = 8;
inline constexpr std::uint32_t kFvfXyz = 0x002, kFvfXyzRhw = 0x004, kFvfDiffuse = 0x040, kFvfTex1 = 0x100;

// The console's video flags (the TV's settings): wide screen and the HD modes it takes.
inline constexpr std::uint32_t kVideoWideScreen = 1, kVideo720p = 2, kVideo1080i = 4, kVideo480p = 8;
std::uint32_t GetVideoFlags();
void SetVideoFlags(std::uint32_t flags);

struct GfxDisplayMode {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t refreshRate = 0;
    std::uint32_t flags = 0;
    std::uint32_t format = 0;
};

struct GfxAdapterIdentifier {
    char driver[64] = "";
    char description[64] = "";
    std::uint32_t vendorId = 0;
    std::uint32_t deviceId = 0;
};

struct GfxCaps {
    std::uint32_t deviceType = 0;
    std::uint32_t adapterOrdinal = 0;
    std::uint32_t devCaps = 0;
    float maxPointSize = 0.0f;
};

struct GfxPresentParams {
    std::uint32_t backBufferWidth = 0;
    std::uint32_t backBufferHeight = 0;
    std::uint32_t backBufferFormat = 0;
    std::uint32_t backBufferCount = 0;
    std::uint32_t multiSampleType = 0;
    std::uint32_t swapEffect = 0;
    std::uint32_t deviceWindow = 0;
    std::uint32_t windowed = 0;
    std::uint32_t enableAutoDepthStencil = 0;
    std::uint32_t autoDepthStencilFormat = 0;
    std::uint32_t flags = 0;
    std::uint32_t refreshRate = 0;
    std::uint32_t presentationInterval = 0;
};

struct GfxSurfaceDesc {
    std::uint32_t format = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct GfxViewport {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

}  // namespace plat
