// The graphics layer's programs, constant registers and vertex attribute formats: what a
// vertex or pixel program of the renderer is, where its constants live and how the inputs
// of a vertex program are read from vertex streams (the console's numbers and layouts).
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

// A compiled vertex or pixel program of the device. Programs are GLSL 330 sources of the
// renderer's own, written without a #version line: the device puts its prelude in front.
//
// Vertex prelude: `uniform vec4 uVC[192]` holds constant registers -96..95 (VC(r) reads
// register r); inputs `in vec4 iv0` .. `iv15` are the vertex input registers; `uScreen`
// is (target width, target height, 1 / width, 1 / height); the outputs are the colour,
// texture-coordinate and fog registers `kqD0`, `kqD1`, `kqT0` .. `kqT3` (vec4), `kqFog`
// (float); `KQClip(p)` turns a clip-space position of the console's conventions (depth
// 0..w) into gl_Position's; `KQMul(p, r)` is p times the matrix kept transposed in
// registers r..r+3.
// Pixel prelude: `uniform vec4 uPC[8]` (pixel constants), the same registers as inputs,
// and `KQOutput(c)`, which applies the alpha test and writes the colour. A pixel program
// declares the samplers it reads as `uStage0` .. `uStage3` (sampler2D or samplerCube);
// texture stage n is bound to uStageN.
enum class GfxProgramKind : std::uint8_t { Vertex, Pixel };

class GfxProgram {
public:
    virtual ~GfxProgram() = default;
    virtual GfxProgramKind GetKind() const = 0;
    // The name the program was made with (its file's base name).
    virtual const char* GetName() const = 0;
};

// Vertex constant registers run from -96 to 95, four floats each; pixel constants 0 to 7.
inline constexpr std::int32_t kGfxFirstVertexConstant = -96;
inline constexpr std::int32_t kGfxVertexConstantCount = 192;
inline constexpr std::uint32_t kGfxPixelConstantCount = 8;

// Vertex element types of an attribute format slot.
inline constexpr std::uint32_t kVdtNone = 2;
inline constexpr std::uint32_t kVdtNormShort1 = 0x11, kVdtNormShort2 = 0x21, kVdtNormShort3 = 0x31,
                               kVdtNormShort4 = 0x41, kVdtFloat1 = 0x12, kVdtFloat2 = 0x22, kVdtFloat3 = 0x32,
                               kVdtFloat4 = 0x42, kVdtByte1 = 0x14, kVdtByte2 = 0x24, kVdtByte3 = 0x34,
                               kVdtByte4 = 0x44, kVdtShort1 = 0x15, kVdtShort2 = 0x25, kVdtShort3 = 0x35,
                               kVdtShort4 = 0x45, kVdtNormPacked3 = 0x16, kVdtColor = 0x40, kVdtFloat2H = 0x72;

// Bytes of one element of a type; 0 for an unknown type.
std::uint32_t GfxVertexElementSize(std::uint32_t type);
// Reads one element into four floats (missing components 0, w 1); false for an unknown
// type. Colours come out as red, green, blue, alpha in 0..1; packed normals signed
// 11:11:10 and normalised shorts in -1..1; bytes in 0..1; shorts as their values.
bool GfxUnpackVertexElement(std::uint32_t type, const std::uint8_t* element, float out[4]);
// Reads count elements of a type, stride bytes apart, as GfxUnpackVertexElement does, into
// four floats each, outStride floats apart: the type is told once for the whole run.
bool GfxUnpackVertexElements(std::uint32_t type, const std::uint8_t* first, std::size_t stride, std::uint32_t count,
                             float* out, std::size_t outStride);

// One vertex input register of an attribute format.
struct GfxVertexAttribute {
    std::uint32_t stream = 0;
    std::uint32_t offset = 0;
    std::uint32_t type = kVdtNone;
    std::uint8_t reserved0 = 0;
    std::uint8_t reserved1 = 0;
    std::uint16_t padding = 0;
};

// Where each of the sixteen vertex input registers is read from.
struct GfxVertexAttributeFormat {
    GfxVertexAttribute input[16];
};
static_assert(sizeof(GfxVertexAttributeFormat) == 256, "an attribute format is 256 bytes");

// A vertex stream in memory: its first vertex, the bytes from one vertex to the next and
// the bytes that may be read from data.
struct GfxStreamUP {
    const void* data = nullptr;
    std::uint32_t stride = 0;
    std::size_t size = 0;
};
inline constexpr std::uint32_t kGfxMaxStreams = 4;

}  // namespace plat
