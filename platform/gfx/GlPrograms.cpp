#include "platform/gfx/GlPrograms.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "platform/kernel/KernelMemory.h"

namespace plat {

namespace {

const char* const kVertexPrelude = R"(#version 330 core
uniform vec4 uVC[192];
uniform vec4 uScreen;
uniform vec4 uViewport;
#define VC(r) uVC[(r) + 96]
layout(location = 0) in vec4 iv0;
layout(location = 1) in vec4 iv1;
layout(location = 2) in vec4 iv2;
layout(location = 3) in vec4 iv3;
layout(location = 4) in vec4 iv4;
layout(location = 5) in vec4 iv5;
layout(location = 6) in vec4 iv6;
layout(location = 7) in vec4 iv7;
layout(location = 8) in vec4 iv8;
layout(location = 9) in vec4 iv9;
layout(location = 10) in vec4 iv10;
layout(location = 11) in vec4 iv11;
layout(location = 12) in vec4 iv12;
layout(location = 13) in vec4 iv13;
layout(location = 14) in vec4 iv14;
layout(location = 15) in vec4 iv15;
out vec4 kqD0;
out vec4 kqD1;
out vec4 kqT0;
out vec4 kqT1;
out vec4 kqT2;
out vec4 kqT3;
out float kqFog;
invariant gl_Position;
vec4 KQClip(vec4 p) {
    return vec4(p.x * uViewport.x + p.w * uViewport.z, p.y * uViewport.y + p.w * uViewport.w, p.z * 2.0 - p.w, p.w);
}
vec4 KQMul(vec4 p, int r) { return vec4(dot(p, VC(r)), dot(p, VC(r + 1)), dot(p, VC(r + 2)), dot(p, VC(r + 3))); }
#line 1
)";

const char* const kPixelPreludeHead = R"(#version 330 core
uniform vec4 uPC[8];
)";
// After the alpha test (kGlAlphaTestSource): the inputs and the output, then the output
// call with the test or, for draws whose test passes every pixel (most draws), without it: a
// program that may discard is depth-tested after it runs, so the software rasteriser would
// shade every pixel that lies hidden behind nearer ones.
const char* const kPixelPreludeInputs = R"(in vec4 kqD0;
in vec4 kqD1;
in vec4 kqT0;
in vec4 kqT1;
in vec4 kqT2;
in vec4 kqT3;
in float kqFog;
out vec4 oColor;
)";
const char* const kPixelPreludeTail = R"(void KQOutput(vec4 c) {
    c = clamp(c, 0.0, 1.0);
    if (!KQAlphaPasses(c.a)) discard;
    oColor = c;
}
#line 1
)";
const char* const kPixelPreludeTailUntested = R"(void KQOutput(vec4 c) { oColor = clamp(c, 0.0, 1.0); }
#line 1
)";

// A shader of a stage from the device's prelude parts and the renderer's source (the last
// part, of its length); 0 when it does not compile (the log then holds why, when asked for).
GLuint CompileShader(GLenum stage, const char* const* parts, GLsizei partCount, GLint sourceLength, std::string* log) {
    constexpr GLsizei kMaxParts = 6;
    if (partCount < 1 || partCount > kMaxParts) return 0;
    const GLuint shader = glCreateShader(stage);
    GLint lengths[kMaxParts] = {-1, -1, -1, -1, -1, -1};
    lengths[partCount - 1] = sourceLength;
    glShaderSource(shader, partCount, parts, lengths);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    if (log) {
        GLint size = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &size);
        log->assign(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
        if (size > 0) glGetShaderInfoLog(shader, size, nullptr, log->data());
        while (!log->empty() && log->back() == '\0') log->pop_back();
    }
    glDeleteShader(shader);
    return 0;
}

// The alpha function a pixel program's form tests with (0 never ... 6, kAlphaAlways for the
// untested form), as the alpha test reads it.
const char* const kAlphaFuncDefinitions[kAlphaAlways + 1] = {
    "#define KQ_ALPHA_FUNC 0\n", "#define KQ_ALPHA_FUNC 1\n", "#define KQ_ALPHA_FUNC 2\n", "#define KQ_ALPHA_FUNC 3\n",
    "#define KQ_ALPHA_FUNC 4\n", "#define KQ_ALPHA_FUNC 5\n", "#define KQ_ALPHA_FUNC 6\n", "#define KQ_ALPHA_FUNC 7\n"};

// A program's shader from the device's prelude parts and its source, a pixel program's in its
// form for an alpha function (kAlphaAlways: untested); 0 when it does not compile.
GLuint CompileForm(GfxProgramKind kind, std::int32_t alphaFunc, const std::string& source, std::string* log) {
    const auto length = static_cast<GLint>(source.size());
    if (kind == GfxProgramKind::Vertex) {
        const char* parts[2] = {kVertexPrelude, source.data()};
        return CompileShader(GL_VERTEX_SHADER, parts, 2, length, log);
    }
    const bool tested = alphaFunc != kAlphaAlways;
    const char* parts[6] = {kPixelPreludeHead, kAlphaFuncDefinitions[tested ? alphaFunc : kAlphaAlways],
                            kGlAlphaTestSource, kPixelPreludeInputs,
                            tested ? kPixelPreludeTail : kPixelPreludeTailUntested, source.data()};
    return CompileShader(GL_FRAGMENT_SHADER, parts, 6, length, log);
}

// A program keeps its source, not the driver's shader: a start-up creates every program of
// the shader files and draws with few of them, and the driver holds each compiled shader
// (its whole intermediate form when its shader cache does not know the source) until it is
// deleted. Each form is compiled again on the first draw that links it.
class GlProgram final : public GfxProgram {
public:
    GlProgram(GfxProgramKind kind, const char* name, std::string source)
        : mKind(kind), mName(name ? name : ""), mSource(std::move(source)) {}
    ~GlProgram() override {
        for (GLuint shader : mShaders) glDeleteShader(shader);
    }
    GfxProgramKind GetKind() const override { return mKind; }
    const char* GetName() const override { return mName.c_str(); }
    // A vertex program's shader (alphaFunc kAlphaAlways); a pixel program's without its alpha
    // test (kAlphaAlways, the form most draws take) or with the test by that function. Made
    // on first use; 0 when it cannot be made.
    GLuint GetShader(std::int32_t alphaFunc) {
        const bool tested = mKind == GfxProgramKind::Pixel && alphaFunc >= 0 && alphaFunc < kAlphaAlways;
        GLuint& shader = mShaders[tested ? alphaFunc : kAlphaAlways];
        if (!shader) {
            std::string log;
            shader = CompileForm(mKind, tested ? alphaFunc : kAlphaAlways, mSource, &log);
            if (!shader)
                std::fprintf(stderr, "tavrin: program %s does not compile%s: %s\n", mName.c_str(),
                             tested ? " with its alpha test" : "", log.c_str());
            // The source goes once every form it can take is made.
            bool made = shader != 0;
            if (mKind == GfxProgramKind::Pixel) {
                for (GLuint form : mShaders) made = made && form != 0;
            }
            if (made) mSource = std::string();
        }
        return shader;
    }

private:
    GfxProgramKind mKind;
    std::string mName;
    // The shader of each form, by alpha function (kAlphaAlways: untested; a vertex program's).
    GLuint mShaders[kAlphaAlways + 1] = {};
    std::string mSource;  // until every form is made
};

}  // namespace

std::uint32_t GlPrimitiveVertexCount(std::uint32_t type, std::uint32_t count) {
    return GfxPrimitiveVertexCount(type, count);
}

GlPrograms::~GlPrograms() {
    for (const Linked& linked : mLinked) glDeleteProgram(linked.program);
    if (mBuffer) glDeleteBuffers(1, &mBuffer);
    if (mIndexBuffer) glDeleteBuffers(1, &mIndexBuffer);
    if (mVertexArray) glDeleteVertexArrays(1, &mVertexArray);
}

GfxProgram* GlPrograms::Create(GfxProgramKind kind, const char* name, const char* source, std::size_t length,
                               std::string* log) {
    if (!source || length > (1u << 20)) {
        if (log) *log = "no source";
        return nullptr;
    }
    // Sources read from files may carry their terminating zeros.
    while (length > 0 && source[length - 1] == '\0') --length;
    std::string kept;
    try {
        kept.assign(source, length);
    } catch (const std::bad_alloc&) {
        if (log) *log = "out of memory";
        return nullptr;
    }
    // Compiled once here to answer whether it compiles (a pixel program in its untested form),
    // then left to the first draw.
    const GLuint shader = CompileForm(kind, kAlphaAlways, kept, log);
    mCompilerHeld = true;
    if (!shader) return nullptr;
    glDeleteShader(shader);
    return new (std::nothrow) GlProgram(kind, name, std::move(kept));
}

void GlPrograms::Destroy(GfxProgram* program) {
    if (!program) return;
    if (mVertex == program) mVertex = nullptr;
    if (mPixel == program) mPixel = nullptr;
    for (std::size_t i = mLinked.size(); i-- > 0;) {
        if (mLinked[i].vertex == program || mLinked[i].pixel == program) {
            glDeleteProgram(mLinked[i].program);
            mLinked.erase(mLinked.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    delete program;
}

GfxResult GlPrograms::SetVertexProgram(GfxProgram* program) {
    if (program && program->GetKind() != GfxProgramKind::Vertex) return kGfxErrInvalidCall;
    mVertex = program;
    return kGfxOk;
}

GfxResult GlPrograms::SetPixelProgram(GfxProgram* program) {
    if (program && program->GetKind() != GfxProgramKind::Pixel) return kGfxErrInvalidCall;
    mPixel = program;
    return kGfxOk;
}

GfxResult GlPrograms::SetVertexConstant(std::int32_t first, const float* data, std::uint32_t count) {
    const std::int64_t start = static_cast<std::int64_t>(first) - kGfxFirstVertexConstant;
    if (!data || start < 0 || start + count > kGfxVertexConstantCount) return kGfxErrInvalidCall;
    std::memcpy(mVertexConstants[start], data, count * 4 * sizeof(float));
    ++mWrites;
    for (std::uint32_t r = 0; r < count; ++r) mVertexWritten[start + r] = mWrites;
    return kGfxOk;
}

GfxResult GlPrograms::SetPixelConstant(std::uint32_t first, const float* data, std::uint32_t count) {
    if (!data || first > kGfxPixelConstantCount || count > kGfxPixelConstantCount - first) return kGfxErrInvalidCall;
    std::memcpy(mPixelConstants[first], data, count * 4 * sizeof(float));
    ++mWrites;
    for (std::uint32_t r = 0; r < count; ++r) mPixelWritten[first + r] = mWrites;
    return kGfxOk;
}

void GlPrograms::GetVertexConstant(std::int32_t reg, float out[4]) const {
    const std::int64_t index = static_cast<std::int64_t>(reg) - kGfxFirstVertexConstant;
    if (index < 0 || index >= kGfxVertexConstantCount) {
        out[0] = out[1] = out[2] = out[3] = 0.0f;
        return;
    }
    std::memcpy(out, mVertexConstants[index], 4 * sizeof(float));
}

void GlPrograms::GetPixelConstant(std::uint32_t reg, float out[4]) const {
    if (reg >= kGfxPixelConstantCount) {
        out[0] = out[1] = out[2] = out[3] = 0.0f;
        return;
    }
    std::memcpy(out, mPixelConstants[reg], 4 * sizeof(float));
}

GlPrograms::Linked* GlPrograms::Link(std::int32_t alphaFunc) {
    for (Linked& linked : mLinked) {
        if (linked.vertex == mVertex && linked.pixel == mPixel && linked.alphaFunc == alphaFunc) return &linked;
    }
    const GLuint vertexShader = static_cast<GlProgram*>(mVertex)->GetShader(kAlphaAlways);
    const GLuint pixelShader = static_cast<GlProgram*>(mPixel)->GetShader(alphaFunc);
    mCompilerHeld = true;
    if (!vertexShader || !pixelShader) return nullptr;
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, pixelShader);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = "";
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "tavrin: programs %s and %s do not link: %s\n", mVertex->GetName(), mPixel->GetName(), log);
        glDeleteProgram(program);
        return nullptr;
    }
    Linked linked{mVertex,
                  mPixel,
                  alphaFunc,
                  program,
                  glGetUniformLocation(program, "uVC"),
                  glGetUniformLocation(program, "uPC"),
                  glGetUniformLocation(program, "uScreen"),
                  glGetUniformLocation(program, "uViewport"),
                  glGetUniformLocation(program, "uAlphaRef")};
    // A part of a register array can be uploaded from its element's location when the
    // elements' locations follow each other (as every GL of ours gives them); else the
    // whole array goes each time.
    linked.vcInOrder = linked.vc < 0 || glGetUniformLocation(program, "uVC[191]") == linked.vc + 191;
    linked.pcInOrder = linked.pc < 0 || glGetUniformLocation(program, "uPC[7]") == linked.pc + 7;
    glUseProgram(program);
    static const char* const kStageNames[4] = {"uStage0", "uStage1", "uStage2", "uStage3"};
    for (int stage = 0; stage < 4; ++stage) {
        const GLint location = glGetUniformLocation(program, kStageNames[stage]);
        if (location >= 0) glUniform1i(location, stage);
    }
    mLinked.push_back(linked);
    return &mLinked.back();
}

// The driver builds its compiler's library of built-in functions (about 6 MB) at the first
// compile and keeps it until it is let go; a later compile builds it again. Compiles come
// in bursts between draws (a start-up creates every program, a pair's first draw links it),
// so each draw that follows compiles lets it go: a start-up's creates share one library,
// and each later link builds its own (a few milliseconds, once for each pair). The heap's
// pages the library freed go back to the system then: otherwise each library's pages stay
// resident in the heap among the blocks made after them, and the next link's library takes
// pages of its own beside them.
void GlPrograms::ReleaseCompiler() {
    mCompilerHeld = false;
    static const bool releasable = epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_ES2_compatibility");
    if (!releasable) return;
    glReleaseShaderCompiler();
    HeapReleaseFree();
}

// The registers written since the program last drew, first to last changed one; a program's
// uniforms keep their values between its draws, so the rest are already there.
void GlPrograms::UploadWritten(GLint location, bool inOrder, const float (*registers)[4],
                               const std::uint64_t* written, std::uint32_t count, std::uint64_t uploaded) {
    if (location < 0) return;
    std::uint32_t first = count;
    std::uint32_t last = 0;
    for (std::uint32_t r = 0; r < count; ++r) {
        if (written[r] <= uploaded) continue;
        if (first == count) first = r;
        last = r;
    }
    if (first == count) return;
    if (!inOrder) {
        first = 0;
        last = count - 1;
    }
    glUniform4fv(location + static_cast<GLint>(first), static_cast<GLsizei>(last - first + 1), registers[first]);
}

// Every used input of every vertex as four floats, inputs side by side.
bool GlPrograms::Gather(std::uint32_t vertexCount, const GfxStreamUP* streams, std::uint32_t streamCount) {
    mUsedCount = 0;
    for (std::uint32_t r = 0; r < 16; ++r) {
        const GfxVertexAttribute& input = mFormat.input[r];
        if (input.type == kVdtNone) continue;
        const std::uint32_t size = GfxVertexElementSize(input.type);
        if (size == 0 || input.stream >= streamCount || !streams[input.stream].data) return false;
        const GfxStreamUP& stream = streams[input.stream];
        if (vertexCount > 0) {
            const std::uint64_t last =
                static_cast<std::uint64_t>(vertexCount - 1) * stream.stride + input.offset + size;
            if (last > stream.size) return false;
        }
        mUsed[mUsedCount++] = r;
    }
    try {
        mVertices.resize(static_cast<std::size_t>(vertexCount) * (mUsedCount ? mUsedCount : 1) * 4);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Input by input, each down every vertex.
    const std::size_t vertexFloats = static_cast<std::size_t>(mUsedCount) * 4;
    for (std::uint32_t k = 0; k < mUsedCount; ++k) {
        const GfxVertexAttribute& input = mFormat.input[mUsed[k]];
        const GfxStreamUP& stream = streams[input.stream];
        GfxUnpackVertexElements(input.type, static_cast<const std::uint8_t*>(stream.data) + input.offset, stream.stride,
                                vertexCount, mVertices.data() + static_cast<std::size_t>(k) * 4, vertexFloats);
    }
    return true;
}

// Writes bytes into the bound buffer of that kind, which grows to the largest draw's and
// keeps its store: a store of another size at every draw would be a new driver block, and
// a new buffer for the driver to check, each time.
void GlPrograms::Upload(GLenum kind, const void* data, std::size_t bytes, std::size_t& capacity) {
    if (bytes > capacity) {
        capacity = std::max<std::size_t>(bytes, capacity * 2);
        glBufferData(kind, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(kind, 0, static_cast<GLsizeiptr>(bytes), data);
}

GfxResult GlPrograms::Draw(std::uint32_t type, std::uint32_t count, std::uint32_t vertexCount,
                           const GfxStreamUP* streams, std::uint32_t streamCount, const std::uint16_t* indices,
                           const GlDrawTarget& target) {
    if (!mVertex || !mPixel || !streams || streamCount > kGfxMaxStreams) return kGfxErrInvalidCall;
    const std::uint32_t corners = GlPrimitiveVertexCount(type, count);
    if (corners == 0 || count > (1u << 20) || vertexCount > (1u << 20)) return kGfxErrInvalidCall;
    if (!indices && corners > vertexCount) return kGfxErrInvalidCall;
    if (!Gather(vertexCount, streams, streamCount)) return kGfxErrInvalidCall;

    // Corner list; quads become two triangles each. Each corner is checked against the
    // vertices as it is written.
    const bool quads = type == kPrimQuadList;
    try {
        mIndices.resize(quads ? static_cast<std::size_t>(count) * 6 : corners);
    } catch (const std::bad_alloc&) {
        return kGfxErrOutOfMemory;
    }
    std::uint32_t* out = mIndices.data();
    std::uint32_t outside = 0;  // non-zero once a corner names no vertex
    const auto corner = [&](std::uint32_t i) {
        const std::uint32_t index = indices ? indices[i] : i;
        outside |= index >= vertexCount ? 1u : 0u;
        *out++ = index;
    };
    if (quads) {
        for (std::uint32_t q = 0; q < count * 4; q += 4) {
            corner(q);
            corner(q + 1);
            corner(q + 2);
            corner(q);
            corner(q + 2);
            corner(q + 3);
        }
    } else {
        for (std::uint32_t i = 0; i < corners; ++i) corner(i);
    }
    if (outside) return kGfxErrInvalidCall;

    // A test that passes every pixel is left out of the program; any other is built into it.
    const std::int32_t alphaFunc =
        target.alphaFunc >= 0 && target.alphaFunc < kAlphaAlways ? target.alphaFunc : kAlphaAlways;
    Linked* linked = Link(alphaFunc);
    if (mCompilerHeld) ReleaseCompiler();
    if (!linked) return kGfxErrInvalidCall;
    glUseProgram(linked->program);
    UploadWritten(linked->vc, linked->vcInOrder, mVertexConstants, mVertexWritten, kGfxVertexConstantCount,
                  linked->uploaded);
    UploadWritten(linked->pc, linked->pcInOrder, mPixelConstants, mPixelWritten, kGfxPixelConstantCount,
                  linked->uploaded);
    linked->uploaded = mWrites;
    const float w = static_cast<float>(target.width), h = static_cast<float>(target.height);
    glUniform4f(linked->screen, w, h, w > 0 ? 1.0f / w : 0.0f, h > 0 ? 1.0f / h : 0.0f);
    glUniform4fv(linked->viewport, 1, target.viewport);
    glUniform1f(linked->alphaRef, target.alphaRef);

    if (!mVertexArray) {
        glGenVertexArrays(1, &mVertexArray);
        glGenBuffers(1, &mBuffer);
        glGenBuffers(1, &mIndexBuffer);
        glBindVertexArray(mVertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
        // What a program reads from an input no stream feeds; nothing else sets these.
        for (GLuint r = 0; r < 16; ++r) glVertexAttrib4f(r, 0.0f, 0.0f, 0.0f, 1.0f);
    }
    glBindVertexArray(mVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
    Upload(GL_ARRAY_BUFFER, mVertices.data(), mVertices.size() * sizeof(float), mBufferBytes);
    // The inputs' layout is set only where it differs from the draw before.
    const auto stride = static_cast<GLsizei>(mUsedCount * 16);
    std::uint32_t k = 0;
    for (std::uint32_t r = 0; r < 16; ++r) {
        Input& input = mInputs[r];
        if (k < mUsedCount && mUsed[k] == r) {
            const GLsizei offset = static_cast<GLsizei>(k) * 16;
            if (!input.enabled) glEnableVertexAttribArray(r);
            if (!input.enabled || input.stride != stride || input.offset != offset) {
                glVertexAttribPointer(r, 4, GL_FLOAT, GL_FALSE, stride,
                                      reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset)));
            }
            input = Input{true, stride, offset};
            ++k;
        } else if (input.enabled) {
            glDisableVertexAttribArray(r);
            input.enabled = false;
        }
    }
    Upload(GL_ELEMENT_ARRAY_BUFFER, mIndices.data(), mIndices.size() * sizeof(std::uint32_t), mIndexBytes);
    GLenum mode = GL_TRIANGLES;
    switch (type) {
        case 1: mode = GL_POINTS; break;
        case kPrimLineList: mode = GL_LINES; break;
        case 4: mode = GL_LINE_STRIP; break;
        case 6: mode = GL_TRIANGLE_STRIP; break;
        case 7: mode = GL_TRIANGLE_FAN; break;
        default: break;
    }
    glDrawElements(mode, static_cast<GLsizei>(mIndices.size()), GL_UNSIGNED_INT, nullptr);
    // The software rasteriser keeps every draw it has not drawn yet in its own store (a
    // block of 64 KiB for nearly every draw, however small); handed over every few draws
    // instead of once a frame, its store stays a few blocks. The picture is the same.
    if (++mDrawsSinceFlush >= kDrawsPerFlush) {
        glFlush();
        mDrawsSinceFlush = 0;
    }
    return kGfxOk;
}

}  // namespace plat
