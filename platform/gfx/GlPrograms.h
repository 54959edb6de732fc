// Inside the GL backends: the programs of a GL device: compiling the renderer's GLSL with
// the device's prelude, linking each vertex and pixel pair on first use, the constant
// registers, the vertex attribute format, and stream draws through them.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/GfxDevice.h"

namespace plat {

// The alpha test of every GL pixel program, the fixed-function one and the renderer's:
// KQAlphaPasses (alpha) compares with uAlphaRef by KQ_ALPHA_FUNC (0 never ... 7 always, the
// console's comparison order), which the part before it defines: in the fixed-function
// program the uniform uAlphaFunc, which the device sets from its render states at each draw;
// in the renderer's the function itself, as each of their alpha-tested forms is made for one
// function (the software rasteriser then runs that comparison alone, not all seven).
inline constexpr char kGlAlphaTestSource[] = R"(uniform float uAlphaRef;
bool KQAlphaPasses(float a) {
    if (KQ_ALPHA_FUNC == 0) return false;
    if (KQ_ALPHA_FUNC == 1) return a < uAlphaRef;
    if (KQ_ALPHA_FUNC == 2) return abs(a - uAlphaRef) < 0.5 / 255.0;
    if (KQ_ALPHA_FUNC == 3) return a <= uAlphaRef;
    if (KQ_ALPHA_FUNC == 4) return a > uAlphaRef;
    if (KQ_ALPHA_FUNC == 5) return abs(a - uAlphaRef) >= 0.5 / 255.0;
    if (KQ_ALPHA_FUNC == 6) return a >= uAlphaRef;
    return true;
}
)";
// What the fixed-function program defines before the alpha test.
inline constexpr char kGlAlphaFuncUniform[] = "uniform int uAlphaFunc;\n#define KQ_ALPHA_FUNC uAlphaFunc\n";

// Vertices of primitiveCount primitives of a type; 0 for an unknown type.
std::uint32_t GlPrimitiveVertexCount(std::uint32_t type, std::uint32_t count);

// The alpha function that passes every pixel (0 never ... 7 always).
inline constexpr std::int32_t kAlphaAlways = 7;

// What a stream draw needs of the device's state beyond the programs.
struct GlDrawTarget {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The viewport as a clip-space scale (x, y) and offset (z, w) onto the whole target: a
    // clip-space position lands in the viewport, as the console's viewport maps it.
    float viewport[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    std::int32_t alphaFunc = kAlphaAlways;  // 0 never ... 7 always
    float alphaRef = 0.0f;
};

class GlPrograms {
public:
    GlPrograms() = default;
    ~GlPrograms();
    GlPrograms(const GlPrograms&) = delete;
    GlPrograms& operator=(const GlPrograms&) = delete;

    GfxProgram* Create(GfxProgramKind kind, const char* name, const char* source, std::size_t length,
                       std::string* log);
    void Destroy(GfxProgram* program);
    GfxResult SetVertexProgram(GfxProgram* program);
    GfxResult SetPixelProgram(GfxProgram* program);
    GfxProgram* GetVertexProgram() const { return mVertex; }
    GfxProgram* GetPixelProgram() const { return mPixel; }
    GfxResult SetVertexConstant(std::int32_t first, const float* data, std::uint32_t count);
    GfxResult SetPixelConstant(std::uint32_t first, const float* data, std::uint32_t count);
    void GetVertexConstant(std::int32_t reg, float out[4]) const;
    void GetPixelConstant(std::uint32_t reg, float out[4]) const;
    void SetFormat(const GfxVertexAttributeFormat& format) { mFormat = format; }
    const GfxVertexAttributeFormat& GetFormat() const { return mFormat; }

    // Reads the vertices through the format, links the pair if needed and draws. The
    // device has applied its render states and bound texture stage n to unit n.
    GfxResult Draw(std::uint32_t type, std::uint32_t count, std::uint32_t vertexCount, const GfxStreamUP* streams,
                   std::uint32_t streamCount, const std::uint16_t* indices, const GlDrawTarget& target);

private:
    struct Linked {
        GfxProgram* vertex;
        GfxProgram* pixel;
        std::int32_t alphaFunc;  // the pixel program's alpha-tested form for it, or kAlphaAlways: untested
        GLuint program;
        GLint vc, pc, screen, viewport, alphaRef;
        bool vcInOrder = true;
        bool pcInOrder = true;
        std::uint64_t uploaded = 0;  // the register write count when it last drew
    };
    Linked* Link(std::int32_t alphaFunc);
    void ReleaseCompiler();
    static void UploadWritten(GLint location, bool inOrder, const float (*registers)[4], const std::uint64_t* written,
                              std::uint32_t count, std::uint64_t uploaded);
    bool Gather(std::uint32_t vertexCount, const GfxStreamUP* streams, std::uint32_t streamCount);
    static void Upload(GLenum kind, const void* data, std::size_t bytes, std::size_t& capacity);

    // An input of the vertex array as the last draw left it.
    struct Input {
        bool enabled = false;
        GLsizei stride = 0;
        GLsizei offset = 0;
    };

    GfxProgram* mVertex = nullptr;
    GfxProgram* mPixel = nullptr;
    float mVertexConstants[kGfxVertexConstantCount][4] = {};
    float mPixelConstants[kGfxPixelConstantCount][4] = {};
    // Each register's write number (mWrites when it was last set); 0 for never written.
    std::uint64_t mVertexWritten[kGfxVertexConstantCount] = {};
    std::uint64_t mPixelWritten[kGfxPixelConstantCount] = {};
    std::uint64_t mWrites = 0;
    GfxVertexAttributeFormat mFormat;
    std::vector<Linked> mLinked;
    std::vector<float> mVertices;
    std::vector<std::uint32_t> mIndices;
    std::uint32_t mUsed[16] = {};
    std::uint32_t mUsedCount = 0;
    GLuint mVertexArray = 0;
    GLuint mBuffer = 0;
    GLuint mIndexBuffer = 0;
    std::size_t mBufferBytes = 0;
    std::size_t mIndexBytes = 0;
    // Draws are handed to the driver every kDrawsPerFlush (see Draw).
    static constexpr std::uint32_t kDrawsPerFlush = 8;
    std::uint32_t mDrawsSinceFlush = 0;
    // Whether the driver's compiler was used since it was last let go (see ReleaseCompiler).
    bool mCompilerHeld = false;
    Input mInputs[16] = {};
};

}  // namespace plat
