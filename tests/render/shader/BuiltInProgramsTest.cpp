// Every built-in vertex and pixel program of data/shaders/ compiles on the headless GL
// backend and links with a partner and draws; a broken program fails here with the
// compiler's log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gfx/GfxDevice.h"
#include "render/shader/KQShaderPrograms.h"
#include "render/shader/family/KQFamilyPrograms.h"
#include "support/TestEnvironment.h"

namespace {

// Each case reads one program source, compiles it on a shared headless device, pairs it with a
// simple partner of the other kind and draws one triangle with the two. The parameter list comes
// from the program id enums and the family name tables, so a program added there gets its case
// with no edit here. A case counts as passed when both programs compile and the draw returns
// kGfxOk. Without a device the tests skip instead of failing.
std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for a negative char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The headless device all cases share (null without GL or the source directory).
struct GlFixture {
    // The system stands before the device, since members are destroyed in reverse order and the
    // device has to go before the system that made it.
    std::unique_ptr<plat::GfxSystem> system;
    std::unique_ptr<plat::GfxDevice> device;
    std::string source;

    static GlFixture& Get() {
        // Built on the first call and kept until exit. A failed set-up is not tried again, so
        // later cases find the same null device.
        static GlFixture fixture;
        return fixture;
    }

private:
    GlFixture() {
        const std::string dir = tavrin::test::SourceDir();
        if (dir.empty()) return;
        source = dir;
        plat::SetGfxBackend(plat::GfxBackend::Headless);
        system.reset(plat::GfxCreateSystem());
        if (!system) return;
        plat::GfxPresentParams params;
        params.backBufferWidth = 16;
        params.backBufferHeight = 16;
        params.backBufferFormat = plat::kFmtLinX8R8G8B8;
        plat::GfxDevice* made = nullptr;
        // Ownership is taken on kGfxOk alone; after a failure device stays null, which is what the
        // tests look at.
        if (system->CreateDevice(0, plat::kDeviceTypeHardware, 0, plat::kCreateHardwareVertexProcessing, params,
                                 &made) == plat::kGfxOk)
            device.reset(made);
    }
};

struct Program {
    plat::GfxProgramKind kind;
    const char* name;
};

// GoogleTest finds this by argument-dependent lookup and prints the name where it would print the
// bytes of the struct.
void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

std::vector<Program> AllPrograms() {
    std::vector<Program> programs;
    // The loops cast every number from 0 up to Count to an id, so the enums must be contiguous
    // with Count last.
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(KQVertexProgramId::Count); ++i)
        programs.push_back({plat::GfxProgramKind::Vertex, KQGetProgramName(static_cast<KQVertexProgramId>(i))});
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(KQPixelProgramId::Count); ++i)
        programs.push_back({plat::GfxProgramKind::Pixel, KQGetProgramName(static_cast<KQPixelProgramId>(i))});
    // The concrete shaders' and batch shaders' own tables.
    for (const char* name : KQFamilyVertexProgramNames()) programs.push_back({plat::GfxProgramKind::Vertex, name});
    for (const char* name : KQFamilyPixelProgramNames()) programs.push_back({plat::GfxProgramKind::Pixel, name});
    return programs;
}

// A pixel program "psUntextured" is read from <dir>/data/shaders/psuntextured.psh. A missing file
// gives null with the path in the log. The caller destroys the program it gets.
plat::GfxProgram* Compile(plat::GfxDevice& device, const std::string& dir, plat::GfxProgramKind kind,
                          const char* name, std::string* log) {
    const std::string path = dir + "/data/shaders/" + Lower(name) + (kind == plat::GfxProgramKind::Vertex ? ".vsh" : ".psh");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *log = "missing " + path;
        return nullptr;
    }
    // The parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return device.CreateProgram(kind, name, text.data(), text.size(), log);
}

class BuiltInProgramTest : public testing::TestWithParam<Program> {};

TEST_P(BuiltInProgramTest, CompilesLinksAndDraws) {
    GlFixture& gl = GlFixture::Get();
    if (!gl.device) TAVRIN_SKIP_WITHOUT_GL("no headless GL or TAVRIN_SOURCE_DIR");
    const Program program = GetParam();
    std::string log;
    plat::GfxProgram* made = Compile(*gl.device, gl.source, program.kind, program.name, &log);
    ASSERT_NE(made, nullptr) << program.name << ":\n" << log;

    // The partner: the default vertex program, or the untextured pixel program.
    const bool vertex = program.kind == plat::GfxProgramKind::Vertex;
    plat::GfxProgram* partner =
        vertex ? Compile(*gl.device, gl.source, plat::GfxProgramKind::Pixel, "psUntextured", &log)
               : Compile(*gl.device, gl.source, plat::GfxProgramKind::Vertex, "vsDefault", &log);
    ASSERT_NE(partner, nullptr) << log;
    gl.device->SetVertexProgram(vertex ? made : partner);
    gl.device->SetPixelProgram(vertex ? partner : made);
    // Every input register from one stream, so that any program finds its inputs.
    plat::GfxVertexAttributeFormat format;
    // Input 15 starts at byte 240 and ends at 256, which is the stride of the stream below, or 64
    // floats a vertex.
    for (std::uint32_t r = 0; r < 16; ++r) format.input[r] = plat::GfxVertexAttribute{0, r * 16, plat::kVdtFloat4};
    std::vector<float> vertices(3 * 64, 0.5f);
    // Float 3 of a vertex is the w of input 0. The three vertices are equal, so the triangle has
    // no area; the test looks at the result of the draw, not at pixels.
    for (int v = 0; v < 3; ++v) vertices[static_cast<std::size_t>(v) * 64 + 3] = 1.0f;
    gl.device->SelectVertexAttributeFormat(format);
    const plat::GfxStreamUP stream{vertices.data(), 256, vertices.size() * sizeof(float)};
    EXPECT_EQ(gl.device->DrawStreamsUP(plat::kPrimTriangleList, 1, 3, &stream, 1, nullptr), plat::kGfxOk)
        << program.name << " does not link with its partner";
    // Both programs are unbound before they are destroyed, so the shared device keeps no pointer
    // to them for the next case.
    gl.device->SetVertexProgram(nullptr);
    gl.device->SetPixelProgram(nullptr);
    gl.device->DestroyProgram(made);
    gl.device->DestroyProgram(partner);
}

// The program name becomes the suffix of the case name. GoogleTest wants these unique and made of
// letters, digits and underscores, so a name may stand in the tables just once.
INSTANTIATE_TEST_SUITE_P(All, BuiltInProgramTest, testing::ValuesIn(AllPrograms()),
                         [](const testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

TEST(ProgramCompileTest, ABrokenSourceIsRefusedWithTheCompilersLog) {
    GlFixture& gl = GlFixture::Get();
    if (!gl.device) TAVRIN_SKIP_WITHOUT_GL("no headless GL");
    std::string log;
    // The undeclared identifier doubles as the marker that the test looks for in the log.
    const char* broken = "void main() { gl_Position = undefinedThing; }\n";
    EXPECT_EQ(gl.device->CreateProgram(plat::GfxProgramKind::Vertex, "broken", broken, std::strlen(broken), &log),
              nullptr);
    EXPECT_NE(log.find("undefinedThing"), std::string::npos) << log;
}

}  // namespace
