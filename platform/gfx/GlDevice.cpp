// The GL device: the console's render states, texture stages and immediate draws carried by
// OpenGL 3.3 core. Frames are drawn into a framebuffer object of the back buffer's size;
// screen positions (pixel centres at whole numbers, y downwards) become GL's coordinates in
// the vertex program, so reading the frame back gives rows top to bottom.
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/gfx/GlContext.h"
#include "platform/gfx/GlPrograms.h"

namespace plat {

namespace {

// Turns recorded render states, texture stages and vertex data into OpenGL calls. The state
// setters mostly just store values; a draw pushes them to GL through ApplyCommonState, then runs
// either the built-in program (DrawPrimitiveUP) or the caller's programs (DrawStreamsUP). Texture
// bindings and sampling settings are mirrored in records so that unchanged ones are not sent
// again, which holds as long as binding goes through those records and unit 0 is left active
// between methods. Start has to succeed before other calls, as it makes the context current and
// builds the GL objects. A small system class lists the modes and creates devices.
const char* const kVertexProgram = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUV;
uniform vec2 uTargetSize;
out vec4 vColor;
out vec2 vUV;
void main() {
    vec2 p = (aPosition.xy + 0.5) / uTargetSize;
    gl_Position = vec4(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0, aPosition.z * 2.0 - 1.0, 1.0);
    vColor = aColor.bgra;
    vUV = aUV;
}
)";

// Texture stage 0 of the fixed-function pipeline: one colour and one alpha operation on
// two arguments (diffuse, current, texture, texture factor; alpha replicated on request),
// then the alpha test.
const char* const kFragmentHead = R"(#version 330 core
)";
// After the alpha test (kGlAlphaTestSource).
const char* const kFragmentProgram = R"(in vec4 vColor;
in vec2 vUV;
uniform ivec3 uColorStage;
uniform ivec3 uAlphaStage;
uniform vec4 uTextureFactor;
uniform int uHasTexture;
uniform sampler2D uTexture;
out vec4 oColor;
vec4 Argument(int code, vec4 tex) {
    int which = code & 15;
    vec4 v = which == 2 ? tex : (which == 3 ? uTextureFactor : vColor);
    return (code & 32) != 0 ? vec4(v.a) : v;
}
vec4 Operate(ivec3 stage, vec4 tex) {
    vec4 a = Argument(stage.y, tex);
    vec4 b = Argument(stage.z, tex);
    if (stage.x == 2) return a;
    if (stage.x == 3) return b;
    if (stage.x == 4) return a * b;
    if (stage.x == 7) return min(a + b, vec4(1.0));
    return vColor;
}
void main() {
    vec4 tex = uHasTexture != 0 ? texture(uTexture, vUV) : vec4(1.0);
    vec4 color = Operate(uColorStage, tex);
    vec4 alpha = Operate(uAlphaStage, tex);
    oColor = vec4(color.rgb, alpha.a);
    if (!KQAlphaPasses(oColor.a)) discard;
}
)";

// A GL texture name with what the device must know about it: size, levels, target, the framebuffer
// that draws into it and the sampling settings it holds. Its destructor calls GL, so it has to be
// destroyed while the context is current.
class GlTexture final : public GfxTexture {
public:
    GlTexture(GLuint name, std::uint32_t width, std::uint32_t height, std::uint32_t levels = 1,
              GLenum target = GL_TEXTURE_2D)
        : mName(name), mWidth(width), mHeight(height), mLevels(levels), mTarget(target) {}
    ~GlTexture() override {
        if (mFramebuffer) glDeleteFramebuffers(1, &mFramebuffer);
        // A view carries the name of the depth map it was made from; deleting that name here would
        // take the texels away from the map.
        if (mOwnsName) glDeleteTextures(1, &mName);
    }
    std::uint32_t GetWidth() const override { return mWidth; }
    std::uint32_t GetHeight() const override { return mHeight; }
    GLuint GetName() const { return mName; }
    std::uint32_t GetLevels() const { return mLevels; }
    GLenum GetTarget() const { return mTarget; }
    // The framebuffer that draws into a render target (0 for other textures).
    GLuint GetFramebuffer() const { return mFramebuffer; }
    // The texture takes the framebuffer over and deletes it with itself. A nonzero name is also
    // what lets SetRenderTarget and CopyRenderTargetRect accept the texture.
    void SetFramebuffer(GLuint framebuffer) { mFramebuffer = framebuffer; }
    // A depth map: sampled with the shadow comparison.
    bool IsDepth() const { return mDepth; }
    // Changes how BindStages treats the texture: comparison is switched on, and its settings are
    // sent at each bind without consulting mSampling.
    void SetDepth() { mDepth = true; }
    // A view over another texture's texels (it leaves them to that texture).
    void SetView() { mOwnsName = false; }
    bool IsView() const { return !mOwnsName; }
    // Every texel of the first level is the same (it was made so and nothing draws into it).
    void SetUniform(bool uniform = true) { mUniform = uniform; }
    bool IsUniform() const { return mUniform; }

    // The addressing, filters and border colour last set on the texture (-1: not set yet).
    // A depth map and its view share their texels, and so their settings: theirs are set
    // at every bind instead.
    struct Sampling {
        GLint wrapS = -1;
        GLint wrapT = -1;
        GLint wrapR = -1;
        GLint mag = -1;
        GLint min = -1;
        // Wider than the 32-bit colour it holds, so that -1 cannot equal a real one: border
        // 0xFFFFFFFF is kept as 4294967295.
        std::int64_t border = -1;
        // BindStages skips a texture whose fields all match, so any further setting it sends for
        // ordinary textures needs a field here, or changes to it would be missed.
        bool operator==(const Sampling&) const = default;
    };
    // Handed out by reference because both draw paths update it: BindStages replaces it whole, the
    // fixed-function stage field by field. Sharing one record lets each path notice what the other
    // has changed.
    Sampling& GetSampling() { return mSampling; }

private:
    GLuint mName;
    std::uint32_t mWidth;
    std::uint32_t mHeight;
    std::uint32_t mLevels;
    GLenum mTarget;
    GLuint mFramebuffer = 0;
    bool mDepth = false;
    bool mOwnsName = true;
    bool mUniform = false;
    Sampling mSampling;
};

// The GL internal format of a compressed console format; 0 for others. DXT1 takes the
// form with one-bit alpha, so its transparent texels stay transparent.
GLenum CompressedFormat(std::uint32_t format) {
    // The 0 for other formats is what makes CreateTextureLevels upload plain four-byte texels
    // instead of blocks.
    switch (format) {
        case kFmtDXT1: return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
        case kFmtDXT3: return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
        case kFmtDXT5: return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
        default: return 0;
    }
}

// Whether count texels of four bytes are all the same.
bool TexelsUniform(const std::uint8_t* texels, std::size_t count) {
    // Null data means storage without contents, as for a render target. Draws will fill it, so it
    // must not count as uniform.
    if (!texels || count == 0) return false;
    for (std::size_t i = 1; i < count; ++i) {
        // Each texel is compared with the first, and the scan stops at the first difference, so
        // only a truly uniform picture is read to its end.
        if (std::memcmp(texels, texels + i * 4, 4) != 0) return false;
    }
    return true;
}

// Joins the two console filters into GL's single minifying filter. Linear filtering with point
// mipmaps gives GL_LINEAR_MIPMAP_NEAREST; the same with one level gives GL_LINEAR, since there is
// no other level to choose.
GLint MinFilter(std::uint32_t minFilter, std::uint32_t mipFilter, bool hasMips) {
    const bool linear = minFilter > kTexFilterPoint;
    if (!hasMips || mipFilter == kTexFilterNone) return linear ? GL_LINEAR : GL_NEAREST;
    if (mipFilter <= kTexFilterPoint) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

// One vertex as the vertex program reads it.
struct GlVertex {
    // The layout is 28 bytes: position at 0, colour at 16, texture coordinates at 20. The
    // attribute pointers in Start take their stride and offsets from this struct, but their
    // component counts and types must be changed by hand with it.
    float position[4];
    // Packed as 0xAARRGGBB. In little-endian memory the bytes run blue, green, red, alpha, which
    // is why the vertex program swizzles the attribute with .bgra.
    std::uint32_t color;
    float uv[2];
};

// An unknown factor becomes GL_ONE, so a bad state value still gives GL a valid enum.
GLenum BlendFactor(std::uint32_t value) {
    switch (value) {
        case kBlendZero: return GL_ZERO;
        case kBlendOne: return GL_ONE;
        case kBlendSrcColor: return GL_SRC_COLOR;
        case kBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case kBlendSrcAlpha: return GL_SRC_ALPHA;
        case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case kBlendDestAlpha: return GL_DST_ALPHA;
        case kBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case kBlendDestColor: return GL_DST_COLOR;
        case kBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
        default: return GL_ONE;
    }
}

GLenum Comparison(std::uint32_t value) {
    // Indexed by distance from kCmpNever, so the order must follow the kCmp values: index 0 is
    // GL_NEVER, index 7 GL_ALWAYS. A value outside the range passes everything.
    static const GLenum kFunctions[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                        GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return value >= kCmpNever && value <= kCmpAlways ? kFunctions[value - kCmpNever] : GL_ALWAYS;
}

// An unknown mode repeats the texture.
GLint Address(std::uint32_t value) {
    switch (value) {
        case kTexAddressMirror: return GL_MIRRORED_REPEAT;
        case kTexAddressClamp: return GL_CLAMP_TO_EDGE;
        case kTexAddressBorder: return GL_CLAMP_TO_BORDER;
        default: return GL_REPEAT;
    }
}

// Builds one shader from several pieces of text, which GL joins in order. Returns 0 on failure
// after printing the log, with the failed shader already deleted; on success the caller owns the
// shader.
GLuint Compile(GLenum kind, const char* const* parts, GLsizei count) {
    GLuint shader = glCreateShader(kind);
    // Null lengths tell GL that each piece ends at its terminating zero.
    glShaderSource(shader, count, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = "";
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "tavrin: the fixed-function program does not compile: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

class GlDevice final : public GfxDevice {
public:
    // Takes ownership of the context and fills in the default states, but makes no GL call: the
    // context may not be current yet, and Start can report failure where a constructor cannot.
    GlDevice(GlContext* context, const GfxCaps& caps) : mContext(context), mCaps(caps) { SetDefaults(); }
    ~GlDevice() override {
        // Another context may be current by now, and the deletions below act on whichever one is.
        mContext->MakeCurrent();
        DestroyTarget();
        if (mProgram) glDeleteProgram(mProgram);
        if (mBuffer) glDeleteBuffers(1, &mBuffer);
        if (mVertexArray) glDeleteVertexArrays(1, &mVertexArray);
        for (GLuint& query : mQueries) {
            if (query) glDeleteQueries(1, &query);
        }
        if (mSpareQuery) glDeleteQueries(1, &mSpareQuery);
        for (GLsync& fence : mFrameFences) {
            if (fence) glDeleteSync(fence);
        }
        if (mActiveQuery) glDeleteQueries(1, &mActiveQuery);
    }

    // Makes what lasts for the device's whole life (program, vertex array, buffer), then the back
    // buffer. After a false return the device is good only for deletion; the destructor skips
    // names that are still 0.
    bool Start(const GfxPresentParams& params) {
        if (!mContext->MakeCurrent()) return false;
        // Extensions can be asked for only with a current context, so this has to follow
        // MakeCurrent.
        mS3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
        // The order matters: #version must open the text, and KQAlphaPasses must be declared
        // before the main program calls it.
        const char* const fragment[4] = {kFragmentHead, kGlAlphaFuncUniform, kGlAlphaTestSource, kFragmentProgram};
        GLuint vs = Compile(GL_VERTEX_SHADER, &kVertexProgram, 1);
        GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, 4);
        if (!vs || !fs) return false;
        mProgram = glCreateProgram();
        glAttachShader(mProgram, vs);
        glAttachShader(mProgram, fs);
        glLinkProgram(mProgram);
        // A linked program keeps its code; shaders still attached are only marked here and go when
        // the program is deleted.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint linked = 0;
        glGetProgramiv(mProgram, GL_LINK_STATUS, &linked);
        if (!linked) return false;
        mTargetSizeLocation = glGetUniformLocation(mProgram, "uTargetSize");
        mColorStageLocation = glGetUniformLocation(mProgram, "uColorStage");
        mAlphaStageLocation = glGetUniformLocation(mProgram, "uAlphaStage");
        mTextureFactorLocation = glGetUniformLocation(mProgram, "uTextureFactor");
        mHasTextureLocation = glGetUniformLocation(mProgram, "uHasTexture");
        mAlphaFuncLocation = glGetUniformLocation(mProgram, "uAlphaFunc");
        mAlphaRefLocation = glGetUniformLocation(mProgram, "uAlphaRef");
        glUseProgram(mProgram);
        // The sampler stays on unit 0 for good, so the fixed-function path has just that one unit
        // to bind. Uniform calls act on the program in use, hence glUseProgram first.
        glUniform1i(glGetUniformLocation(mProgram, "uTexture"), 0);

        glGenVertexArrays(1, &mVertexArray);
        glBindVertexArray(mVertexArray);
        glGenBuffers(1, &mBuffer);
        // Must be bound before the pointers below: each glVertexAttribPointer records the buffer
        // bound at that moment in the vertex array. Draws then need only bind the array and refill
        // the buffer.
        glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(GlVertex), nullptr);
        glEnableVertexAttribArray(1);
        // GL_TRUE scales each colour byte from 0..255 to 0..1 for the program.
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GlVertex),
                              reinterpret_cast<const void*>(offsetof(GlVertex, color)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex),
                              reinterpret_cast<const void*>(offsetof(GlVertex, uv)));
        return MakeTarget(params);
    }

    // Replaces the back buffer and its depth buffer and sets the viewport to the whole of the new
    // size. Render states, stage states, textures and programs are left as they were.
    GfxResult Reset(const GfxPresentParams& params) override {
        if (!mContext->MakeCurrent()) return kGfxErrDeviceLost;
        DestroyTarget();
        return MakeTarget(params) ? kGfxOk : kGfxErrOutOfVideoMemory;
    }
    void GetDeviceCaps(GfxCaps* caps) const override { *caps = mCaps; }
    GfxResult GetBackBufferDesc(GfxSurfaceDesc* desc) const override {
        desc->format = mParams.backBufferFormat;
        desc->width = mParams.backBufferWidth;
        desc->height = mParams.backBufferHeight;
        return kGfxOk;
    }

    // Only records the value; GL learns of it at the next draw that reads it. Setting a state
    // several times between draws therefore costs no GL call.
    GfxResult SetRenderState(std::uint32_t state, std::uint32_t value) override {
        if (state >= kGfxRenderStateCount) return kGfxErrInvalidCall;
        mRenderStates[state] = value;
        return kGfxOk;
    }
    std::uint32_t GetRenderState(std::uint32_t state) const override {
        // An index out of range reads as 0, which cannot be told from a stored 0.
        return state < kGfxRenderStateCount ? mRenderStates[state] : 0;
    }
    GfxResult SetTextureStageState(std::uint32_t stage, std::uint32_t state, std::uint32_t value) override {
        if (stage >= kGfxStageCount || state >= kGfxStageStateCount) return kGfxErrInvalidCall;
        mStageStates[stage][state] = value;
        return kGfxOk;
    }
    std::uint32_t GetTextureStageState(std::uint32_t stage, std::uint32_t state) const override {
        return stage < kGfxStageCount && state < kGfxStageStateCount ? mStageStates[stage][state] : 0;
    }

    // Makes a one-level RGBA texture. With null texels the storage is made but its contents are
    // undefined, which is how CreateRenderTarget uses it.
    GfxTexture* CreateTexture(std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba) override {
        if (width == 0 || height == 0 || width > 4096 || height > 4096) return nullptr;
        GLuint name = 0;
        glGenTextures(1, &name);
        BindForUpload(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        // GL's default expects a full mipmap chain and treats a texture without one as incomplete
        // under a mipmap filter. Capping the last level at 0 makes the single level enough.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        auto* texture = new (std::nothrow) GlTexture(name, width, height);
        // Without the object nothing would own the GL name, so it is deleted here.
        if (!texture) DeleteName(name);
        if (texture && TexelsUniform(rgba, static_cast<std::size_t>(width) * height)) texture->SetUniform();
        return texture;
    }
    bool SupportsCompressedTextures() const override { return mS3tc; }
    // Uploads a texture with its smaller levels, as compressed blocks or as RGBA texels. Returns
    // null for data that fails the check, for a compressed format the driver lacks, or when GL
    // reports an error.
    GfxTexture* CreateTextureLevels(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                                    std::uint32_t levelCount, const GfxTextureLevel* levels) override {
        if (!GfxCheckTextureLevels(format, width, height, levelCount, levels)) return nullptr;
        const GLenum compressed = CompressedFormat(format);
        if (compressed != 0 && !mS3tc) return nullptr;
        GLuint name = 0;
        glGenTextures(1, &name);
        BindForUpload(GL_TEXTURE_2D, name);
        // The rows are packed with no padding between them.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (std::uint32_t i = 0; i < levelCount; ++i) {
            // Each level halves the size but stops at 1: for 256 x 64, level 7 is 2 x 1, where the
            // plain shift would give a height of 0.
            const auto w = static_cast<GLsizei>(std::max(width >> i, 1u));
            const auto h = static_cast<GLsizei>(std::max(height >> i, 1u));
            if (compressed != 0) {
                glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), compressed, w, h, 0,
                                       static_cast<GLsizei>(GfxLevelBytes(format, static_cast<std::uint32_t>(w),
                                                                          static_cast<std::uint32_t>(h))),
                                       levels[i].data);
            } else {
                glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             levels[i].data);
            }
        }
        // Tells GL the chain ends at the last level supplied, so a chain that stops before 1 x 1
        // is still complete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levelCount - 1));
        if (glGetError() != GL_NO_ERROR) {
            DeleteName(name);
            return nullptr;
        }
        auto* texture = new (std::nothrow) GlTexture(name, width, height, levelCount);
        if (!texture) DeleteName(name);
        // Looks at the first level only, and only at plain texels: compressed data has no
        // four-byte texels to compare.
        if (texture && compressed == 0 && TexelsUniform(levels[0].data, static_cast<std::size_t>(width) * height))
            texture->SetUniform();
        return texture;
    }
    // Buffers stay in memory: the draws hand their vertices to GL themselves.
    GfxResult CreateVertexBuffer(std::uint32_t size, GfxBuffer** out) override {
        GfxBuffer* buffer = GfxBuffer::Create(size, false);
        if (!buffer) return kGfxErrOutOfVideoMemory;
        *out = buffer;
        return kGfxOk;
    }
    GfxResult CreateIndexBuffer(std::uint32_t size, GfxBuffer** out) override {
        GfxBuffer* buffer = GfxBuffer::Create(size, true);
        if (!buffer) return kGfxErrOutOfVideoMemory;
        *out = buffer;
        return kGfxOk;
    }
    // Dynamic buffers stay in memory too: each draw hands GL the vertices it reads.
    GfxDynamicVertexBuffer* CreateDynamicVertexBuffer(std::uint32_t size) override {
        return GfxDynamicVertexBuffer::Create(size);
    }
    void DestroyDynamicVertexBuffer(GfxDynamicVertexBuffer* buffer) override { delete buffer; }
    GfxResult DrawDynamicVertices(std::uint32_t type, std::uint32_t count, const GfxDynamicVertexBuffer* buffer,
                                  std::uint32_t offset, std::uint32_t stride) override {
        // A count of 0 stands for a draw the helper does not accept, so nothing is read from the
        // buffer in that case.
        const std::uint32_t vertices = GfxDynamicDrawVertexCount(buffer, type, count, offset, stride);
        if (vertices == 0) return kGfxErrInvalidCall;
        // The stream points straight into the buffer's memory, so no copy is made here.
        const GfxStreamUP stream{buffer->GetData() + offset, stride, static_cast<std::size_t>(vertices) * stride};
        return DrawStreamsUP(type, count, vertices, &stream, 1, nullptr);
    }
    // A GL query is begun before its index is known: the running one is filed under the
    // index at the end, and the query the index held becomes the spare for the next begin.
    // Its count is given once the draws before its end have been handed over: asking for one
    // that has not been answers pending and hands over everything drawn so far, and a shown
    // or read back frame hands over its draws too. The hand-overs every few draws (see
    // GlPrograms::Draw) do not count, so where they fall never changes when a count is given.
    GfxResult BeginVisibilityTest() override {
        // GL allows one running query per target, so tests cannot be nested.
        if (mActiveQuery) return kGfxErrInvalidCall;
        if (!mSpareQuery) glGenQueries(1, &mSpareQuery);
        if (!mSpareQuery) return kGfxErrFail;
        // The spare is moved, not copied, so the running query has a single owner. Testing index 3
        // over and over: the first test makes query A, the second makes B and frees A as the
        // spare, and the third runs on A again.
        mActiveQuery = mSpareQuery;
        mSpareQuery = 0;
        glBeginQuery(GL_SAMPLES_PASSED, mActiveQuery);
        return kGfxOk;
    }
    GfxResult EndVisibilityTest(std::uint32_t index) override {
        if (!mActiveQuery) return kGfxErrInvalidCall;
        glEndQuery(GL_SAMPLES_PASSED);
        // The query has already ended, so a bad index loses only its count: the name is kept as
        // the spare, and a new test can begin.
        if (index >= kGfxVisibilityTests) {
            if (mSpareQuery) glDeleteQueries(1, &mSpareQuery);
            mSpareQuery = mActiveQuery;
            mActiveQuery = 0;
            return kGfxErrInvalidCall;
        }
        if (mSpareQuery) glDeleteQueries(1, &mSpareQuery);
        // The index's older count is given up here. The spare is 0 when the index had no test
        // before, and the next begin then makes a new query.
        mSpareQuery = mQueries[index];
        mQueries[index] = mActiveQuery;
        // Notes how many hand-overs had happened when the test ended. The count stays pending
        // until mHandOvers has moved past this number.
        mQueryEnds[index] = mHandOvers;
        mActiveQuery = 0;
        return kGfxOk;
    }
    GfxResult GetVisibilityTestResult(std::uint32_t index, std::uint32_t* pixels) override {
        if (index >= kGfxVisibilityTests || !pixels || !mQueries[index]) return kGfxErrInvalidCall;
        // A test that ended at hand-over 5 and is asked for while the number is still 5 moves it
        // to 6 and answers pending; the next call gives the count. The answer depends on the order
        // of calls, not on the speed of the driver.
        if (mQueryEnds[index] == mHandOvers) {
            ++mHandOvers;
            glFlush();
            return kGfxVisibilityPending;
        }
        GLuint count = 0;
        // GL_QUERY_RESULT waits until the count is ready, so this call can block.
        glGetQueryObjectuiv(mQueries[index], GL_QUERY_RESULT, &count);
        *pixels = count;
        return kGfxOk;
    }
    // Replaces all the texels of a plain 2D texture with one level. Cube maps, mipmapped textures,
    // depth maps, views and render targets are refused.
    GfxResult UpdateTexture(GfxTexture* texture, const std::uint8_t* rgba) override {
        auto* gl = static_cast<GlTexture*>(texture);
        if (!gl || !rgba || gl->GetTarget() != GL_TEXTURE_2D || gl->GetLevels() != 1 || gl->IsDepth() ||
            gl->IsView() || gl->GetFramebuffer() != 0)
            return kGfxErrInvalidCall;
        BindForUpload(GL_TEXTURE_2D, gl->GetName());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(gl->GetWidth()),
                        static_cast<GLsizei>(gl->GetHeight()), GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        // The new texels are not scanned, so the nearest-texel shortcut in BindStages is dropped
        // for this texture from here on.
        gl->SetUniform(false);
        return kGfxOk;
    }
    // Clears the device's own pointers to the texture before deleting it. Null is accepted and
    // does nothing.
    void DestroyTexture(GfxTexture* texture) override {
        // Drawing falls back to the back buffer when the current target goes.
        if (texture && texture == mRenderTarget) mRenderTarget = nullptr;
        for (GfxTexture*& bound : mTextures) {
            if (bound == texture) bound = nullptr;
        }
        auto* gl = static_cast<GlTexture*>(texture);
        // A view's name lives on in its depth map and may still be bound, so the unit records are
        // left alone for it.
        if (gl && !gl->IsView()) Unbound(gl->GetName());
        delete texture;
    }
    GfxResult SetTexture(std::uint32_t stage, GfxTexture* texture) override {
        if (stage >= kGfxStageCount) return kGfxErrInvalidCall;
        // The pointer is kept without ownership, and null empties the stage. The GL binding
        // follows at the next draw.
        mTextures[stage] = texture;
        return kGfxOk;
    }

    // Makes a cube map with six square faces and one level. A null face list gives storage with
    // undefined contents.
    GfxTexture* CreateCubeTexture(std::uint32_t edge, const std::uint8_t* const faces[6]) override {
        if (edge == 0 || edge > 4096) return nullptr;
        GLuint name = 0;
        glGenTextures(1, &name);
        BindForUpload(GL_TEXTURE_CUBE_MAP, name);
        for (GLenum face = 0; face < 6; ++face) {
            // GL numbers the faces one after another from positive X: +X, -X, +Y, -Y, +Z, -Z. The
            // array must be in that order.
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA8, static_cast<GLsizei>(edge),
                         static_cast<GLsizei>(edge), 0, GL_RGBA, GL_UNSIGNED_BYTE, faces ? faces[face] : nullptr);
        }
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, 0);
        auto* texture = new (std::nothrow) GlTexture(name, edge, edge, 1, GL_TEXTURE_CUBE_MAP);
        if (!texture) DeleteName(name);
        return texture;
    }

    GfxTexture* CreateRenderTarget(std::uint32_t width, std::uint32_t height) override {
        // Made without texels, so it is not marked uniform, and the size limits of CreateTexture
        // apply.
        auto* texture = static_cast<GlTexture*>(CreateTexture(width, height, nullptr));
        if (!texture) return nullptr;
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        // Handing the name over at once means DestroyTexture frees both the framebuffer and the
        // texels if the check below fails.
        texture->SetFramebuffer(framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->GetName(), 0);
        // The back buffer's depth buffer, as the console draws off screen with it.
        if (width == mParams.backBufferWidth && height == mParams.backBufferHeight) {
            // A target of any other size gets no depth attachment, and GL then lets every fragment
            // pass the depth test.
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mRenderbuffers[1]);
        }
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // Puts back the framebuffer that draws were going to, as making a target must not redirect
        // them.
        glBindFramebuffer(GL_FRAMEBUFFER, CurrentFramebuffer());
        if (!complete) {
            DestroyTexture(texture);
            return nullptr;
        }
        return texture;
    }
    // Gives the depths of a map as a grey picture. The view has the same GL name and no
    // framebuffer, so it cannot be a render target, and the depth map has to outlive it.
    GfxTexture* CreateDepthColorView(GfxTexture* depthMap) override {
        auto* depth = static_cast<GlTexture*>(depthMap);
        if (!depth || !depth->IsDepth()) return nullptr;
        auto* view = new (std::nothrow) GlTexture(depth->GetName(), depth->GetWidth(), depth->GetHeight());
        if (view) view->SetView();
        return view;
    }
    // Makes a 16-bit depth texture that can be drawn into and later sampled with the shadow
    // comparison.
    GfxTexture* CreateDepthTarget(std::uint32_t width, std::uint32_t height) override {
        if (width == 0 || height == 0 || width > 4096 || height > 4096) return nullptr;
        GLuint name = 0;
        glGenTextures(1, &name);
        BindForUpload(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                     0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        auto* texture = new (std::nothrow) GlTexture(name, width, height);
        if (!texture) {
            DeleteName(name);
            return nullptr;
        }
        texture->SetDepth();
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        texture->SetFramebuffer(framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, name, 0);
        // There is no colour attachment, so drawing and reading of colour are switched off for
        // this framebuffer; some drivers otherwise call it incomplete.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, CurrentFramebuffer());
        if (!complete) {
            DestroyTexture(texture);
            return nullptr;
        }
        return texture;
    }
    // Copies a rectangle of the current target, colour only and at the same size, into the top
    // left corner of another render target.
    GfxResult CopyRenderTargetRect(GfxTexture* destination, const GfxViewport& rect) override {
        auto* target = static_cast<GlTexture*>(destination);
        if (!target || !target->GetFramebuffer() || target->IsDepth() || rect.width == 0 || rect.height == 0 ||
            rect.x + rect.width > TargetWidth() || rect.y + rect.height > TargetHeight() ||
            target->GetWidth() < rect.width || target->GetHeight() < rect.height)
            return kGfxErrInvalidCall;
        // GL's rows run bottom to top in both: the rectangle's top row lands on the
        // destination's top row.
        const auto x0 = static_cast<GLint>(rect.x);
        // Turns the rectangle's top-down y into GL's bottom-up one. With a target 480 high and a
        // rectangle at y 0 of height 240, y0 is 240, the upper half in GL's rows.
        const auto y0 = static_cast<GLint>(TargetHeight() - rect.y - rect.height);
        const auto w = static_cast<GLint>(rect.width), h = static_cast<GLint>(rect.height);
        const auto top = static_cast<GLint>(target->GetHeight());
        // A blit obeys the scissor, which would cut the copy to the last viewport. ApplyScissor
        // switches it on again before each draw and clear.
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, CurrentFramebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->GetFramebuffer());
        // A rectangle 240 high going into a texture 256 high lands on GL rows 16 to 256, which are
        // its top 240 rows.
        glBlitFramebuffer(x0, y0, x0 + w, y0 + h, 0, top - h, w, top, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, CurrentFramebuffer());
        return glGetError() == GL_NO_ERROR ? kGfxOk : kGfxErrInvalidCall;
    }
    // Null selects the back buffer. The choice is recorded here and bound by the next draw or
    // clear; the viewport is not changed.
    GfxResult SetRenderTarget(GfxTexture* target) override {
        if (target && !static_cast<GlTexture*>(target)->GetFramebuffer()) return kGfxErrInvalidCall;
        mRenderTarget = static_cast<GlTexture*>(target);
        return kGfxOk;
    }
    GfxTexture* GetRenderTarget() const override { return mRenderTarget; }

    GfxProgram* CreateProgram(GfxProgramKind kind, const char* name, const char* source, std::size_t length,
                              std::string* log) override {
        // Programs are built in the context that is current, so it is made current here first.
        mContext->MakeCurrent();
        return mPrograms.Create(kind, name, source, length, log);
    }
    void DestroyProgram(GfxProgram* program) override { mPrograms.Destroy(program); }
    GfxResult SetVertexProgram(GfxProgram* program) override { return mPrograms.SetVertexProgram(program); }
    GfxResult SetPixelProgram(GfxProgram* program) override { return mPrograms.SetPixelProgram(program); }
    GfxResult SetVertexShaderConstant(std::int32_t first, const float* data, std::uint32_t count) override {
        return mPrograms.SetVertexConstant(first, data, count);
    }
    GfxResult SetPixelShaderConstant(std::uint32_t first, const float* data, std::uint32_t count) override {
        return mPrograms.SetPixelConstant(first, data, count);
    }
    void GetVertexShaderConstant(std::int32_t reg, float out[4]) const override { mPrograms.GetVertexConstant(reg, out); }
    void GetPixelShaderConstant(std::uint32_t reg, float out[4]) const override { mPrograms.GetPixelConstant(reg, out); }
    // Modes 0 and 1 are both accepted and make no difference to the constants.
    GfxResult SetShaderConstantMode(std::uint32_t mode) override { return mode <= 1 ? kGfxOk : kGfxErrInvalidCall; }
    GfxResult SelectVertexAttributeFormat(const GfxVertexAttributeFormat& format) override {
        mPrograms.SetFormat(format);
        return kGfxOk;
    }
    // The draw path for the caller's own programs. Common state and textures go to GL first, then
    // the target's size, viewport mapping and alpha test are passed on in a GlDrawTarget for the
    // program code to use.
    GfxResult DrawStreamsUP(std::uint32_t type, std::uint32_t count, std::uint32_t vertexCount,
                            const GfxStreamUP* streams, std::uint32_t streamCount,
                            const std::uint16_t* indices) override {
        DriverTime time(*this);
        // Both programs are needed. Leaving before any state is applied means a refused draw
        // changes nothing in GL.
        if (!mPrograms.GetVertexProgram() || !mPrograms.GetPixelProgram()) return kGfxErrInvalidCall;
        ApplyCommonState();
        BindStages();
        GlDrawTarget target;
        target.width = mRenderTarget ? mRenderTarget->GetWidth() : mParams.backBufferWidth;
        target.height = mRenderTarget ? mRenderTarget->GetHeight() : mParams.backBufferHeight;
        ViewportOnTarget(target);
        // A switched-off alpha test becomes the comparison that passes everything, so the program
        // needs no separate switch.
        const std::uint32_t alphaFunc = mRenderStates[kRS_AlphaTestEnable] ? mRenderStates[kRS_AlphaFunc] : kCmpAlways;
        target.alphaFunc =
            alphaFunc >= kCmpNever && alphaFunc <= kCmpAlways ? static_cast<std::int32_t>(alphaFunc - kCmpNever) : 7;
        // Only the low eight bits count: 128 gives about 0.502.
        target.alphaRef = static_cast<float>(mRenderStates[kRS_AlphaRef] & 0xFF) / 255.0f;
        return mPrograms.Draw(type, count, vertexCount, streams, streamCount, indices, target);
    }

    GfxResult SetViewport(const GfxViewport& viewport) override {
        // Inside the back buffer or the current target, whichever is larger.
        if (viewport.width == 0 || viewport.height == 0 ||
            viewport.x + viewport.width > std::max(mParams.backBufferWidth, TargetWidth()) ||
            viewport.y + viewport.height > std::max(mParams.backBufferHeight, TargetHeight()))
            return kGfxErrInvalidCall;
        // Applied at the next draw or clear. Accepting the larger of the two sizes lets a caller
        // set the viewport before or after changing the target.
        mViewport = viewport;
        return kGfxOk;
    }

    // Clears the chosen buffers inside the viewport, not the whole target, because glClear obeys
    // the scissor set by ApplyScissor.
    GfxResult Clear(std::uint32_t flags, std::uint32_t argb, float z, std::uint32_t stencil) override {
        DriverTime time(*this);
        GLbitfield mask = 0;
        ApplyScissor();
        if (flags & kClearTarget) {
            // glClear also obeys the write masks, and the last draw may have left some off. The
            // next draw sets the colour mask from its own state again.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            // Unpacks 0xAARRGGBB: 0xFF336699 gives red 0.2, green 0.4, blue 0.6 and alpha 1.
            glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                         ((argb >> 24) & 0xFF) / 255.0f);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (flags & kClearZBuffer) {
            // Without this a clear after a draw that had depth writes off would leave the old
            // depths in place.
            glDepthMask(GL_TRUE);
            glClearDepth(z);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (flags & kClearStencil) {
            glStencilMask(0xFF);
            glClearStencil(static_cast<GLint>(stencil));
            mask |= GL_STENCIL_BUFFER_BIT;
        }
        if (mask) glClear(mask);
        return kGfxOk;
    }

    GfxResult BeginScene() override {
        // Scenes are only checked for pairing; beginning and ending one sends nothing to GL.
        if (mInScene) return kGfxErrInvalidCall;
        mInScene = true;
        return kGfxOk;
    }
    GfxResult EndScene() override {
        if (!mInScene) return kGfxErrInvalidCall;
        mInScene = false;
        return kGfxOk;
    }
    // Shows the back buffer even while another render target is selected, then hands the frame to
    // the driver. Counting a hand-over releases the visibility counts of tests that ended before
    // it.
    GfxResult Present() override {
        DriverTime time(*this);
        mContext->Show(mFramebuffer, mParams.backBufferWidth, mParams.backBufferHeight);
        HandOverFrame();
        ++mHandOvers;
        return kGfxOk;
    }

    GfxResult SetStreamSource(std::uint32_t stream, const void*, std::uint32_t) override {
        // Nothing is stored, since the draws here are handed their vertices directly; the stream
        // number is just checked.
        return stream < 16 ? kGfxOk : kGfxErrInvalidCall;
    }
    GfxResult SetIndices(const void*, std::uint32_t) override { return kGfxOk; }
    GfxResult SetVertexShader(std::uint32_t vertexFormat) override {
        // The bits tell DrawPrimitiveUP which parts each vertex has.
        mVertexFormat = vertexFormat;
        return kGfxOk;
    }

    // Draws vertices from the caller's memory. With a vertex program set they go through the
    // program path; otherwise they must be in screen space and are unpacked, converted where GL
    // lacks the primitive, and drawn with the built-in program.
    GfxResult DrawPrimitiveUP(std::uint32_t type, std::uint32_t count, const void* vertices,
                              std::uint32_t stride) override {
        DriverTime time(*this);
        if (mPrograms.GetVertexProgram()) return DrawFormatThroughPrograms(type, count, vertices, stride);
        // Screen-space vertices only: position with reciprocal w, then diffuse, then one
        // texture coordinate pair, each when the format has it.
        if (!(mVertexFormat & kFvfXyzRhw) || !vertices) return kGfxErrInvalidCall;
        // With all parts present a vertex takes 16 + 4 + 8 = 28 bytes. A larger stride is fine, as
        // the extra bytes are stepped over.
        const std::uint32_t need = 16 + ((mVertexFormat & kFvfDiffuse) ? 4 : 0) + ((mVertexFormat & kFvfTex1) ? 8 : 0);
        const std::uint32_t n = GlPrimitiveVertexCount(type, count);
        // The cap on the count also bounds the memory that Unpack asks for.
        if (stride < need || n == 0 || count > (1u << 20)) return kGfxErrInvalidCall;
        if (!Unpack(static_cast<const std::uint8_t*>(vertices), n, stride)) return kGfxErrOutOfMemory;

        GLenum mode = GL_TRIANGLES;
        switch (type) {
            case 1: mode = GL_POINTS; break;
            case kPrimLineList: mode = GL_LINES; break;
            case 4: mode = GL_LINE_STRIP; break;
            case 6: mode = GL_TRIANGLE_STRIP; break;
            case 7: mode = GL_TRIANGLE_FAN; break;
            case kPrimQuadList:
                // A quad in wire frame shows its four edges, not the diagonal of its halves.
                if (mRenderStates[kRS_FillMode] == kFillWireframe) {
                    QuadsToEdges();
                    mode = GL_LINES;
                } else {
                    // The core profile has no quads, so each one is drawn as two triangles.
                    QuadsToTriangles();
                }
                break;
            default: break;
        }
        ApplyState();
        glBindVertexArray(mVertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
        // Gives the buffer new storage at each draw, so the driver need not wait for an earlier
        // draw that still reads the old contents.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mVertices.size() * sizeof(GlVertex)), mVertices.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(mode, 0, static_cast<GLsizei>(mVertices.size()));
        return kGfxOk;
    }

    // Copies the back buffer out as RGBA rows from top to bottom. It reads mFramebuffer whatever
    // the current target is, and leaves it bound; the next draw or clear binds its own target.
    GfxResult ReadBackBuffer(std::uint8_t* rgba, std::size_t size) override {
        DriverTime time(*this);
        const std::uint32_t width = mParams.backBufferWidth;
        const std::uint32_t height = mParams.backBufferHeight;
        const std::size_t row = static_cast<std::size_t>(width) * 4;
        if (!rgba || size < row * height) return kGfxErrInvalidCall;
        glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
        // Rows are written without padding, which the size check and the row swap below count on.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba);
        // Reading the pixels makes the driver carry out the draws before it, so it counts as a
        // hand-over for visibility tests.
        ++mHandOvers;
        // GL's rows run bottom to top.
        std::vector<std::uint8_t> swap(row);
        // Swaps rows from the outside in. With 5 rows it swaps 0 with 4 and 1 with 3, and the
        // middle row stays where it is.
        for (std::uint32_t y = 0; y < height / 2; ++y) {
            std::uint8_t* top = rgba + row * y;
            std::uint8_t* bottom = rgba + row * (height - 1 - y);
            std::memcpy(swap.data(), top, row);
            std::memcpy(top, bottom, row);
            std::memcpy(bottom, swap.data(), row);
        }
        return kGfxOk;
    }

    double GetDriverSeconds() const override { return mDriverSeconds; }

private:
    // Adds the time of the outermost drawing call it stands in to the driver's share (a draw
    // that goes through another draw counts once).
    class DriverTime {
    public:
        explicit DriverTime(GlDevice& device) : mDevice(device), mStart(std::chrono::steady_clock::now()) {
            ++mDevice.mDriverDepth;
        }
        ~DriverTime() {
            // DrawPrimitiveUP can go on to DrawStreamsUP, which has a timer of its own. The inner
            // one brings the depth from 2 to 1 and adds nothing; the outer one reaches 0 and adds
            // the whole time.
            if (--mDevice.mDriverDepth == 0)
                mDevice.mDriverSeconds +=
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - mStart).count();
        }
        DriverTime(const DriverTime&) = delete;
        DriverTime& operator=(const DriverTime&) = delete;

    private:
        GlDevice& mDevice;
        std::chrono::steady_clock::time_point mStart;
    };

    void SetDefaults() { SetDefaultGfxStates(mRenderStates, mStageStates); }

    GLuint CurrentFramebuffer() const { return mRenderTarget ? mRenderTarget->GetFramebuffer() : mFramebuffer; }

    // The vertex format's parts as program inputs: position 0, diffuse 5, texture 9.
    GfxResult DrawFormatThroughPrograms(std::uint32_t type, std::uint32_t count, const void* vertices,
                                        std::uint32_t stride) {
        // Offsets grow with each part present: with position, diffuse and texture they are 0, 16
        // and 20, or 0, 12 and 16 when the position has three floats.
        GfxVertexAttributeFormat format;
        std::uint32_t offset = 0;
        if (mVertexFormat & kFvfXyzRhw) {
            format.input[0] = GfxVertexAttribute{0, offset, kVdtFloat4};
            offset += 16;
        } else if (mVertexFormat & kFvfXyz) {
            format.input[0] = GfxVertexAttribute{0, offset, kVdtFloat3};
            offset += 12;
        }
        if (mVertexFormat & kFvfDiffuse) {
            format.input[5] = GfxVertexAttribute{0, offset, kVdtColor};
            offset += 4;
        }
        if (mVertexFormat & kFvfTex1) format.input[9] = GfxVertexAttribute{0, offset, kVdtFloat2};
        const std::uint32_t n = GlPrimitiveVertexCount(type, count);
        if (!vertices || n == 0) return kGfxErrInvalidCall;
        const GfxStreamUP stream{vertices, stride, static_cast<std::size_t>(n) * stride};
        // The caller's chosen format is set aside for this one draw and put back whatever the
        // result.
        const GfxVertexAttributeFormat saved = mPrograms.GetFormat();
        mPrograms.SetFormat(format);
        const GfxResult result = DrawStreamsUP(type, count, n, &stream, 1, nullptr);
        mPrograms.SetFormat(saved);
        return result;
    }

    // Texture stages 0 to 3 on units 0 to 3, each with its addressing, filtering and border.
    // Only what differs from what the units and textures already hold is set: every change
    // of unit, binding or texture setting makes the driver check each sampler again at the
    // next draw, and most draws keep the textures of the draw before.
    void BindStages() {
        // The count starts at unit 0 because every user of the units leaves that one active.
        std::uint32_t active = 0;  // the unit outside this function
        const auto activate = [&active](std::uint32_t unit) {
            if (active == unit) return;
            glActiveTexture(GL_TEXTURE0 + unit);
            active = unit;
        };
        for (std::uint32_t i = 0; i < kGfxStageCount; ++i) {
            auto* texture = static_cast<GlTexture*>(mTextures[i]);
            const GLenum target = texture ? texture->GetTarget() : GL_TEXTURE_2D;
            const GLuint want2D = texture && target == GL_TEXTURE_2D ? texture->GetName() : 0;
            const GLuint wantCube = texture && target == GL_TEXTURE_CUBE_MAP ? texture->GetName() : 0;
            UnitBinding& unit = mUnits[i];
            // The 2D and cube bindings of a unit are separate in GL, so both are compared. A stage
            // that changes from a 2D texture to a cube map has its 2D binding set to 0.
            if (unit.texture2D != want2D) {
                activate(i);
                glBindTexture(GL_TEXTURE_2D, want2D);
                unit.texture2D = want2D;
            }
            if (unit.cube != wantCube) {
                activate(i);
                glBindTexture(GL_TEXTURE_CUBE_MAP, wantCube);
                unit.cube = wantCube;
            }
            if (!texture) continue;
            const auto& stage = mStageStates[i];
            GlTexture::Sampling want;
            want.wrapS = Address(stage[kTSS_AddressU]);
            want.wrapT = Address(stage[kTSS_AddressV]);
            want.wrapR = Address(stage[kTSS_AddressW]);
            want.mag = stage[kTSS_MagFilter] <= kTexFilterPoint ? GL_NEAREST : GL_LINEAR;
            want.min = stage[kTSS_MinFilter] <= kTexFilterPoint ? GL_NEAREST : GL_LINEAR;
            want.border = stage[kTSS_BorderColor];
            // Texels that are all the same filter to that texel however they are weighed, so
            // such a texture is read from its nearest texel: one fetch instead of four and
            // their weights in the software rasteriser, the same value. Not where the
            // addressing reaches the border colour, which filtering would blend in.
            if (texture->IsUniform() && want.wrapS != GL_CLAMP_TO_BORDER && want.wrapT != GL_CLAMP_TO_BORDER)
                want.mag = want.min = GL_NEAREST;
            // One GL texture serves both the depth map and its view with opposite settings, so a
            // remembered record of either could be out of date.
            const bool shared = texture->IsDepth() || texture->IsView();
            if (!shared && texture->GetSampling() == want) continue;
            activate(i);
            glTexParameteri(target, GL_TEXTURE_WRAP_S, want.wrapS);
            glTexParameteri(target, GL_TEXTURE_WRAP_T, want.wrapT);
            glTexParameteri(target, GL_TEXTURE_WRAP_R, want.wrapR);
            glTexParameteri(target, GL_TEXTURE_MAG_FILTER, want.mag);
            glTexParameteri(target, GL_TEXTURE_MIN_FILTER, want.min);
            const std::uint32_t border = stage[kTSS_BorderColor];
            const float color[4] = {((border >> 16) & 0xFF) / 255.0f, ((border >> 8) & 0xFF) / 255.0f,
                                    (border & 0xFF) / 255.0f, ((border >> 24) & 0xFF) / 255.0f};
            glTexParameterfv(target, GL_TEXTURE_BORDER_COLOR, color);
            if (texture->IsDepth()) {
                glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
                // The comparison comes from a render state, which may change between draws without
                // any texture changing.
                glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, static_cast<GLint>(Comparison(mRenderStates[kRS_ShadowFunc])));
                // Undoes the grey swizzle that a view of the same texels may have left.
                glTexParameteri(target, GL_TEXTURE_SWIZZLE_G, GL_GREEN);
                glTexParameteri(target, GL_TEXTURE_SWIZZLE_B, GL_BLUE);
            } else if (texture->IsView()) {
                // The same texels as a depth map: plain depth, grey.
                glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
                glTexParameteri(target, GL_TEXTURE_SWIZZLE_G, GL_RED);
                glTexParameteri(target, GL_TEXTURE_SWIZZLE_B, GL_RED);
            } else {
                // Recorded only after all the settings have been sent, so the record matches what
                // GL holds.
                texture->GetSampling() = want;
            }
        }
        // Texture creation and the fixed-function stage bind without choosing a unit, so they
        // depend on unit 0 being active again.
        activate(0);
    }

    // Deleting texels unbinds them from every unit.
    void Unbound(GLuint name) {
        // GL may give a deleted name to a new texture. Were the old record kept, BindStages would
        // take the new texture for bound and skip the bind.
        for (UnitBinding& unit : mUnits) {
            if (unit.texture2D == name) unit.texture2D = 0;
            if (unit.cube == name) unit.cube = 0;
        }
    }
    // Deletes the texels of a texture that could not be made.
    void DeleteName(GLuint name) {
        // The records are cleared too, because BindForUpload has already entered the name for unit
        // 0.
        Unbound(name);
        glDeleteTextures(1, &name);
    }

    // Binds a texture being made on unit 0, the unit outside BindStages.
    void BindForUpload(GLenum target, GLuint name) {
        // The record must follow the bind. If stage 0 uses texture 5 and an upload binds 7, the
        // next draw sees 7 where it wants 5 and binds 5 again.
        glBindTexture(target, name);
        (target == GL_TEXTURE_CUBE_MAP ? mUnits[0].cube : mUnits[0].texture2D) = name;
    }

    // Builds the back buffer as two renderbuffers, colour and depth, on one framebuffer. On
    // failure the names made so far stay in the members for DestroyTarget to free.
    bool MakeTarget(const GfxPresentParams& params) {
        mParams = params;
        const auto width = static_cast<GLsizei>(params.backBufferWidth);
        const auto height = static_cast<GLsizei>(params.backBufferHeight);
        // A size too large for GLsizei turns negative in the cast and is caught here as well.
        if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return false;
        mContext->Resize(params.backBufferWidth, params.backBufferHeight);
        glGenFramebuffers(1, &mFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
        glGenRenderbuffers(2, mRenderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, mRenderbuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mRenderbuffers[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, mRenderbuffers[1]);
        // Depth without stencil: no draw tests or writes stencil (a stencil clear has nothing
        // to clear), and the software rasteriser then writes depth without keeping stencil bits.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mRenderbuffers[1]);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
        // A viewport from an earlier size might not fit, so it starts again as the whole back
        // buffer with the full depth range.
        mViewport = GfxViewport{0, 0, params.backBufferWidth, params.backBufferHeight, 0.0f, 1.0f};
        glViewport(0, 0, width, height);
        return true;
    }

    // Each shown frame goes to the driver at once, and at most kFramesInFlight frames are
    // queued: the driver would otherwise keep every frame's commands until its own buffers
    // fill, then draw dozens at once (long gaps, and a heap that climbs with the queue).
    void HandOverFrame() {
        // The slot about to be reused holds the oldest fence. With two slots, frame 2 waits for
        // frame 0 and frame 3 for frame 1; the first two frames find empty slots and do not wait.
        GLsync& oldest = mFrameFences[mNextFence];
        if (oldest) {
            // The flush bit makes sure the fence itself has reached the driver; waiting for one
            // still in the queue might not end before the time limit.
            glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitNs);
            glDeleteSync(oldest);
        }
        // Marks the end of this frame's commands; the flush that follows sends them off.
        oldest = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
        mNextFence = (mNextFence + 1) % kFramesInFlight;
    }

    void DestroyTarget() {
        if (mFramebuffer) glDeleteFramebuffers(1, &mFramebuffer);
        // The two renderbuffers are generated together, so testing the first covers both.
        if (mRenderbuffers[0]) glDeleteRenderbuffers(2, mRenderbuffers);
        mFramebuffer = 0;
        // Zeroed so that a second call, such as the destructor after a failed Reset, deletes
        // nothing twice.
        mRenderbuffers[0] = mRenderbuffers[1] = 0;
    }

    // Clip space onto the viewport (the draw stays on the whole target, and the scissor keeps
    // it inside the viewport): a split-screen view is the whole of its camera's picture, not
    // the part of a whole-screen one that falls in its rectangle. A viewport that is not
    // inside the target (one left from a larger target) maps onto the whole target.
    void ViewportOnTarget(GlDrawTarget& target) const {
        const float w = static_cast<float>(target.width), h = static_cast<float>(target.height);
        const GfxViewport& v = mViewport;
        if (w <= 0.0f || h <= 0.0f || v.x + v.width > target.width || v.y + v.height > target.height) return;
        const float bottom = h - static_cast<float>(v.y + v.height);  // GL's rows run bottom to top
        // The first two values scale and the last two shift. For a 320 x 240 viewport at x 320, y
        // 0 on a 640 x 480 target, bottom is 240 and all four come to 0.5: the upper right
        // quarter.
        target.viewport[0] = static_cast<float>(v.width) / w;
        target.viewport[1] = static_cast<float>(v.height) / h;
        target.viewport[2] = (2.0f * static_cast<float>(v.x) + static_cast<float>(v.width)) / w - 1.0f;
        target.viewport[3] = (2.0f * bottom + static_cast<float>(v.height)) / h - 1.0f;
    }

    void ApplyScissor() {
        // Binds the target as well, so a draw or clear reaches the right framebuffer whatever
        // copies, read-backs or texture creation left bound.
        glBindFramebuffer(GL_FRAMEBUFFER, CurrentFramebuffer());
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(mViewport.x),
                  static_cast<GLint>(TargetHeight()) - static_cast<GLint>(mViewport.y + mViewport.height),
                  static_cast<GLsizei>(mViewport.width), static_cast<GLsizei>(mViewport.height));
    }

    // Copies the caller's vertices into mVertices in the one layout the vertex array knows. False
    // means there was no memory for them.
    bool Unpack(const std::uint8_t* data, std::uint32_t n, std::uint32_t stride) {
        try {
            mVertices.resize(n);
        } catch (const std::bad_alloc&) {
            return false;
        }
        const bool diffuse = (mVertexFormat & kFvfDiffuse) != 0;
        const bool tex = (mVertexFormat & kFvfTex1) != 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint8_t* v = data + static_cast<std::size_t>(i) * stride;
            GlVertex& out = mVertices[i];
            // Copied as bytes because the caller's data need not be aligned for floats.
            std::memcpy(out.position, v, 16);
            std::size_t offset = 16;
            // Without a diffuse part a vertex is opaque white, so multiplying by it leaves the
            // texture's colour unchanged.
            out.color = 0xFFFFFFFFu;
            if (diffuse) {
                std::memcpy(&out.color, v + offset, 4);
                offset += 4;
            }
            out.uv[0] = out.uv[1] = 0.0f;
            if (tex) std::memcpy(out.uv, v + offset, 8);
        }
        return true;
    }

    // Splits each quad into triangles 0 1 2 and 0 2 3, so 4 vertices become 6. Both halves keep
    // the quad's winding, which culling depends on.
    void QuadsToTriangles() {
        const std::size_t quads = mVertices.size() / 4;
        mScratch.resize(quads * 6);
        for (std::size_t q = 0; q < quads; ++q) {
            const GlVertex* v = &mVertices[q * 4];
            GlVertex* t = &mScratch[q * 6];
            t[0] = v[0];
            t[1] = v[1];
            t[2] = v[2];
            t[3] = v[0];
            t[4] = v[2];
            t[5] = v[3];
        }
        // Swapping keeps the storage of both vectors for later draws instead of allocating it
        // again.
        mVertices.swap(mScratch);
    }

    // Writes each quad as four lines, 0-1, 1-2, 2-3 and 3-0, so 4 vertices become 8.
    void QuadsToEdges() {
        const std::size_t quads = mVertices.size() / 4;
        mScratch.resize(quads * 8);
        for (std::size_t q = 0; q < quads; ++q) {
            const GlVertex* v = &mVertices[q * 4];
            GlVertex* e = &mScratch[q * 8];
            for (int i = 0; i < 4; ++i) {
                e[i * 2] = v[i];
                // The remainder closes the outline: the last edge runs from vertex 3 back to
                // vertex 0.
                e[i * 2 + 1] = v[(i + 1) % 4];
            }
        }
        mVertices.swap(mScratch);
    }

    void ApplyState() {
        ApplyCommonState();
        // The caller's programs may have been in use since the last fixed-function draw, and the
        // uniforms below go to the program in use.
        glUseProgram(mProgram);
        // The vertex program divides by this size. On a target 640 wide, x 0 becomes 0.5 / 640 * 2
        // - 1, the centre of the leftmost pixel.
        glUniform2f(mTargetSizeLocation, static_cast<float>(TargetWidth()), static_cast<float>(TargetHeight()));
        const auto& rs = mRenderStates;
        ApplyFixedFunctionStage(rs);
    }

    std::uint32_t TargetWidth() const { return mRenderTarget ? mRenderTarget->GetWidth() : mParams.backBufferWidth; }
    std::uint32_t TargetHeight() const { return mRenderTarget ? mRenderTarget->GetHeight() : mParams.backBufferHeight; }

    // Depth, blending, culling, fill and colour writes, the target and its viewport.
    void ApplyCommonState() {
        ApplyScissor();
        // GL's viewport covers the whole target; the console's viewport takes effect through the
        // scissor and, for the caller's programs, through ViewportOnTarget.
        glViewport(0, 0, static_cast<GLsizei>(TargetWidth()), static_cast<GLsizei>(TargetHeight()));
        // The viewport's depth range: fragments' depths are mapped into it (a range of 1 to 1
        // puts a draw at the far plane).
        if (mViewport.minZ != mDepthRange[0] || mViewport.maxZ != mDepthRange[1]) {
            glDepthRange(mViewport.minZ, mViewport.maxZ);
            mDepthRange[0] = mViewport.minZ;
            mDepthRange[1] = mViewport.maxZ;
        }
        const auto& rs = mRenderStates;
        if (rs[kRS_ZEnable]) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(Comparison(rs[kRS_ZFunc]));
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        // GL writes no depth while the depth test is off, whatever this mask says.
        glDepthMask(rs[kRS_ZWriteEnable] ? GL_TRUE : GL_FALSE);
        if (rs[kRS_AlphaBlendEnable]) {
            glEnable(GL_BLEND);
            glBlendFunc(BlendFactor(rs[kRS_SrcBlend]), BlendFactor(rs[kRS_DestBlend]));
        } else {
            glDisable(GL_BLEND);
        }
        // The picture is not mirrored on its way to GL, so windings look the same: front
        // faces are clockwise as on the console, and its counter-clockwise culling removes
        // GL's back faces.
        if (rs[kRS_CullMode] == kCullNone) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CW);
            // With clockwise faces as the front, removing clockwise ones means GL_FRONT; any other
            // culling mode removes the back.
            glCullFace(rs[kRS_CullMode] == kCullCW ? GL_FRONT : GL_BACK);
        }
        // The depth offset of solid polygons (slope scale and offset as float bits).
        if (rs[kRS_SolidOffsetEnable]) {
            float slope = 0.0f, offset = 0.0f;
            // The states hold the bits of a float, so they are copied as bits; a numeric
            // conversion would give a wholly different value.
            std::memcpy(&slope, &rs[kRS_PolygonOffsetZSlopeScale], sizeof slope);
            std::memcpy(&offset, &rs[kRS_PolygonOffsetZOffset], sizeof offset);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(slope, offset);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        const std::uint32_t fill = rs[kRS_FillMode];
        glPolygonMode(GL_FRONT_AND_BACK, fill == kFillPoint ? GL_POINT : (fill == kFillWireframe ? GL_LINE : GL_FILL));
        const std::uint32_t write = rs[kRS_ColorWriteEnable];
        // The mask also applies to clears, which is why Clear opens it first.
        glColorMask((write & kColorWriteRed) != 0, (write & kColorWriteGreen) != 0, (write & kColorWriteBlue) != 0,
                    (write & kColorWriteAlpha) != 0);
    }

    // Texture stage 0 of the fixed-function program and the alpha test.
    void ApplyFixedFunctionStage(const GfxRenderStates& rs) {
        const auto& stage = mStageStates[0];
        // Sent as raw console codes: the fragment program picks the operation from the first and
        // takes the arguments apart by bits, 15 for the source and 32 for replicated alpha.
        glUniform3i(mColorStageLocation, static_cast<GLint>(stage[kTSS_ColorOp]),
                    static_cast<GLint>(stage[kTSS_ColorArg1]), static_cast<GLint>(stage[kTSS_ColorArg2]));
        glUniform3i(mAlphaStageLocation, static_cast<GLint>(stage[kTSS_AlphaOp]),
                    static_cast<GLint>(stage[kTSS_AlphaArg1]), static_cast<GLint>(stage[kTSS_AlphaArg2]));
        const std::uint32_t factor = rs[kRS_TextureFactor];
        glUniform4f(mTextureFactorLocation, ((factor >> 16) & 0xFF) / 255.0f, ((factor >> 8) & 0xFF) / 255.0f,
                    (factor & 0xFF) / 255.0f, ((factor >> 24) & 0xFF) / 255.0f);
        const std::uint32_t alphaFunc = rs[kRS_AlphaTestEnable] ? rs[kRS_AlphaFunc] : kCmpAlways;
        // The program counts comparisons from 0, so the first kCmp value is taken off. An unknown
        // value becomes 7, which passes everything, as in Comparison.
        glUniform1i(mAlphaFuncLocation,
                    alphaFunc >= kCmpNever && alphaFunc <= kCmpAlways ? static_cast<GLint>(alphaFunc - kCmpNever) : 7);
        glUniform1f(mAlphaRefLocation, static_cast<float>(rs[kRS_AlphaRef] & 0xFF) / 255.0f);

        auto* texture = static_cast<GlTexture*>(mTextures[0]);
        // The built-in program samples a 2D texture only, so a cube map on stage 0 is treated as
        // no texture.
        if (texture && texture->GetTarget() != GL_TEXTURE_2D) texture = nullptr;
        // Without a texture the program reads opaque white, so a stage that multiplies texture and
        // diffuse gives the diffuse colour.
        glUniform1i(mHasTextureLocation, texture ? 1 : 0);
        const GLuint name = texture ? texture->GetName() : 0;
        // Uses the same record as BindStages, with unit 0 active, so the two paths can alternate
        // without losing track of the binding.
        if (mUnits[0].texture2D != name) {
            glBindTexture(GL_TEXTURE_2D, name);
            mUnits[0].texture2D = name;
        }
        if (texture) {
            // A depth map or its view keeps none of its settings (BindStages sets them anew).
            GlTexture::Sampling unknown;
            GlTexture::Sampling& sampling =
                texture->IsDepth() || texture->IsView() ? unknown : texture->GetSampling();
            SetSampling(GL_TEXTURE_WRAP_S, Address(stage[kTSS_AddressU]), sampling.wrapS);
            SetSampling(GL_TEXTURE_WRAP_T, Address(stage[kTSS_AddressV]), sampling.wrapT);
            SetSampling(GL_TEXTURE_MAG_FILTER, stage[kTSS_MagFilter] <= kTexFilterPoint ? GL_NEAREST : GL_LINEAR,
                        sampling.mag);
            SetSampling(GL_TEXTURE_MIN_FILTER,
                        MinFilter(stage[kTSS_MinFilter], stage[kTSS_MipFilter], texture->GetLevels() > 1), sampling.min);
        }
    }

    // A setting of the 2D texture on unit 0, unless the texture holds it already.
    static void SetSampling(GLenum parameter, GLint value, GLint& held) {
        if (held == value) return;
        glTexParameteri(GL_TEXTURE_2D, parameter, value);
        held = value;
    }

    // The textures each unit has bound (0: none), as BindStages, the fixed-function stage and
    // texture creation (on unit 0) left them.
    struct UnitBinding {
        // Must match what GL holds on the unit; a bind that skips this record makes later draws
        // keep the wrong texture.
        GLuint texture2D = 0;
        GLuint cube = 0;
    };

    // Declared first so that it is destroyed last: the other members, mPrograms among them, go
    // while the context still exists.
    std::unique_ptr<GlContext> mContext;
    GfxCaps mCaps;
    GfxPresentParams mParams;
    GfxViewport mViewport;
    // The depth range GL holds (its default at first).
    float mDepthRange[2] = {0.0f, 1.0f};
    GLuint mProgram = 0;
    GLuint mVertexArray = 0;
    GLuint mBuffer = 0;
    GLuint mFramebuffer = 0;
    GLuint mRenderbuffers[2] = {0, 0};
    static constexpr std::uint32_t kFramesInFlight = 2;
    static constexpr GLuint64 kFrameWaitNs = 1000000000ull;  // a frame the driver cannot finish in 1 s is let go
    // A ring with one fence per queued frame; a null slot has not been used yet.
    std::array<GLsync, kFramesInFlight> mFrameFences{};
    std::uint32_t mNextFence = 0;
    GLint mTargetSizeLocation = -1;
    GLint mColorStageLocation = -1;
    GLint mAlphaStageLocation = -1;
    GLint mTextureFactorLocation = -1;
    GLint mHasTextureLocation = -1;
    GLint mAlphaFuncLocation = -1;
    GLint mAlphaRefLocation = -1;
    GfxRenderStates mRenderStates{};
    GfxStageStates mStageStates{};
    // Borrowed pointers; DestroyTexture clears those to a texture that is going.
    std::array<GfxTexture*, kGfxStageCount> mTextures{};
    std::array<UnitBinding, kGfxStageCount> mUnits{};
    bool mS3tc = false;
    std::uint32_t mVertexFormat = 0;
    std::vector<GlVertex> mVertices;
    // The output of the quad conversions, swapped with mVertices afterwards.
    std::vector<GlVertex> mScratch;
    bool mInScene = false;
    double mDriverSeconds = 0.0;
    // The number of DriverTime objects alive, so that nested draws are timed once.
    std::uint32_t mDriverDepth = 0;
    GlTexture* mRenderTarget = nullptr;
    GlPrograms mPrograms;
    // The finished query of each index; 0 means no test has ended there yet, and asking for its
    // count is refused.
    std::array<GLuint, kGfxVisibilityTests> mQueries{};
    GLuint mSpareQuery = 0;
    GLuint mActiveQuery = 0;
    // The hand-overs of draws that give visibility counts (see BeginVisibilityTest), and
    // their number when each index's query ended.
    std::uint64_t mHandOvers = 0;
    std::array<std::uint64_t, kGfxVisibilityTests> mQueryEnds{};
};

// Describes a single adapter whose mode list comes from GlMode, and creates devices with a window
// or without one. It holds nothing but that choice, so its answers need no GL context.
class GlSystem final : public GfxSystem {
public:
    explicit GlSystem(bool window) : mWindow(window) {}

    std::uint32_t GetAdapterCount() const override { return 1; }
    GfxResult GetAdapterIdentifier(std::uint32_t adapter, GfxAdapterIdentifier* id) const override {
        if (adapter != 0) return kGfxErrInvalidCall;
        *id = GfxAdapterIdentifier();
        std::snprintf(id->driver, sizeof id->driver, "%s", mWindow ? "gl-window" : "gl-headless");
        std::snprintf(id->description, sizeof id->description, "OpenGL 3.3 core");
        return kGfxOk;
    }
    std::uint32_t GetAdapterModeCount(std::uint32_t adapter) const override { return adapter == 0 ? GlModeCount() : 0; }
    GfxResult EnumAdapterModes(std::uint32_t adapter, std::uint32_t mode, GfxDisplayMode* out) const override {
        if (adapter != 0 || mode >= GlModeCount()) return kGfxErrInvalidCall;
        *out = GlMode(mode);
        return kGfxOk;
    }
    GfxResult GetAdapterDisplayMode(std::uint32_t adapter, GfxDisplayMode* out) const override {
        if (adapter != 0) return kGfxErrInvalidCall;
        *out = GlMode(0);
        return kGfxOk;
    }
    GfxResult GetDeviceCaps(std::uint32_t adapter, std::uint32_t deviceType, GfxCaps* caps) const override {
        if (adapter != 0) return kGfxErrInvalidCall;
        *caps = GfxCaps{deviceType, 0, kDevCapsHwTransformAndLight, 64.0f};
        return kGfxOk;
    }
    GfxResult CheckDeviceType(std::uint32_t adapter, std::uint32_t, std::uint32_t displayFormat, std::uint32_t,
                              bool) const override {
        if (adapter != 0) return kGfxErrInvalidCall;
        // Only the display format decides: it must belong to one of the listed modes. The device
        // type, back buffer format and window flag are not looked at.
        for (std::uint32_t i = 0; i < GlModeCount(); ++i) {
            if (GlMode(i).format == displayFormat) return kGfxOk;
        }
        return kGfxErrNotAvailable;
    }
    // Mesa takes the S3TC formats and the linear colour formats as textures.
    GfxResult CheckDeviceFormat(std::uint32_t adapter, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                std::uint32_t format) const override {
        if (adapter != 0) return kGfxErrInvalidCall;
        switch (format) {
            case kFmtDXT1:
            case kFmtDXT2:
            case kFmtDXT4:
            case kFmtLinR5G6B5:
            case kFmtLinA1R5G5B5:
            case kFmtLinX1R5G5B5:
            case kFmtLinA8R8G8B8:
            case kFmtLinX8R8G8B8:
            case kFmtA8R8G8B8: return kGfxOk;
            default: return kGfxErrNotAvailable;
        }
    }
    GfxResult CreateDevice(std::uint32_t adapter, std::uint32_t deviceType, std::uint32_t, std::uint32_t,
                           const GfxPresentParams& params, GfxDevice** device) override {
        *device = nullptr;
        if (adapter != 0) return kGfxErrInvalidCall;
        // The window is made at the back buffer's size; the context without one needs no size, as
        // frames go to a framebuffer object.
        GlContext* context = mWindow ? CreateWindowGlContext(params.backBufferWidth, params.backBufferHeight)
                                     : CreateHeadlessGlContext();
        if (!context) return kGfxErrNotAvailable;
        GfxCaps caps{deviceType, 0, kDevCapsHwTransformAndLight, 64.0f};
        *device = CreateGlDevice(context, params, caps);
        return *device ? kGfxOk : kGfxErrNotAvailable;
    }

private:
    bool mWindow;
};

}  // namespace

// Makes the device and starts it. The context is taken over in every case: it ends up in the
// returned device or is deleted before null is returned.
GfxDevice* CreateGlDevice(GlContext* context, const GfxPresentParams& params, const GfxCaps& caps) {
    auto* device = new (std::nothrow) GlDevice(context, caps);
    if (!device) {
        // The constructor did not run, so nothing else owns the context yet.
        delete context;
        return nullptr;
    }
    if (!device->Start(params)) {
        // The destructor frees whatever Start had made before it failed, and the context with it.
        delete device;
        return nullptr;
    }
    return device;
}

// Null when there is no memory; the caller owns the system.
GfxSystem* CreateGlSystem(bool window) { return new (std::nothrow) GlSystem(window); }

}  // namespace plat
