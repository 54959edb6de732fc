/*
 * Turns shader files into device programs and keeps them by name in two maps, from which they are
 * set, looked up and destroyed. LoadShaders sends each file found to the loader of its kind, which
 * extracts the program text and passes it through Compile to AddVertexShader or AddPixelShader,
 * where the map takes the program over. The setters hand a stored program to the device functions,
 * which skip one equal to the last set, so those functions must forget their programs before the
 * manager destroys one. Adding and clearing take a new generation number, which marks program
 * pointers kept by callers as stale.
 */
#include "render/shader/KQShaderManager.h"

#include <cctype>
#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "render/KQDeviceCheck.h"
#include "render/KQRenderDevice.h"

namespace {

// A failed load of one file: reported, asserted once, and loading goes on.
void ReportLoadFailure(int line, plat::GfxResult result) {
    KQReportDeviceFailure(__FILE__, line, "FAIL_ASSERT:", result);
    // The flag lasts for the whole run and is shared by all files: a directory with many broken
    // files reports each of them but asserts at the first alone.
    static bool asserted = false;
    if (!asserted) {
        asserted = true;
        KQASSERT(false && "FAIL_ASSERT:");
    }
}

// Copying the four bytes, instead of casting the pointer, lets the word start at any address. It
// is read in the machine's byte order: on a little-endian one the bytes 4B 51 56 55 give
// 0x5556514B, the vertex program header.
std::uint32_t Word(const std::uint8_t* bytes) {
    std::uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

}  // namespace

// The first letter that differs after lowering decides; if none does, the shorter name comes
// first. "vsFog" and "VSFOG" are neither less than the other, so a map holds one entry for both.
bool KQShaderManager::NameLess::operator()(std::string_view a, std::string_view b) const {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The cast matters for letters above 127: tolower is undefined for the negative values a
        // signed char would give.
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

KQShaderManager::~KQShaderManager() {
    Clear();
    // A manager already replaced through Set must leave the pointer to its successor alone.
    if (sManager == this) sManager = nullptr;
}

void KQShaderManager::Clear() {
    plat::GfxDevice* device = KQGetRenderDevice();
    // The setters recognise a repeated program by its address, and a new program may get the
    // address of a destroyed one. If the old address were still remembered, setting the new
    // program would be skipped.
    KQForgetShaderPrograms();
    for (auto& [name, shader] : mVertexShaders) {
        // Without a device the entries are dropped with no DestroyProgram call, so Clear has to
        // run while the device still exists.
        if (device) device->DestroyProgram(shader.program);
    }
    for (auto& [name, program] : mPixelShaders) {
        if (device) device->DestroyProgram(program);
    }
    mVertexShaders.clear();
    mPixelShaders.clear();
    mGeneration = ++sGenerations;
}

bool KQShaderManager::ReadProgramText(const std::uint8_t* bytes, std::size_t size, std::uint32_t header,
                                      const char** text, std::size_t* length) {
    // The size test comes first, so both words can be read and size - 8 cannot wrap. With 108
    // bytes a count of 100 passes and 101 is refused; bytes beyond the count are ignored.
    if (!bytes || size < 8 || Word(bytes) != header || Word(bytes + 4) > size - 8) return false;
    *text = reinterpret_cast<const char*>(bytes + 8);
    *length = Word(bytes + 4);
    return true;
}

// Fails only when there is no mod file system. A file that does not load is reported and the
// result is still kGfxOk, so callers cannot tell from it that every program is there.
plat::GfxResult KQShaderManager::LoadShaders(const char* directory) {
    KQModSystem* mods = KQModSystem::Get();
    if (!mods) return kShaderFail;
    const KQString dir(directory ? directory : "");
    KQArray<KQString> files;
    // The order decides which program a name ends up with: when both a .vsh and an .xvu file share
    // a base name, the .xvu program replaces the other.
    const char* const kinds[4] = {".vsh", ".psh", ".xvu", ".xpu"};
    for (std::uint32_t kind = 0; kind < 4; ++kind) {
        mods->FindFiles(files, dir, KQString(kinds[kind]));
        for (std::uint32_t i = 0; i < files.Size(); ++i) {
            const KQString& path = files[i];
            const KQString name = KQGetFileBaseName(path);
            plat::GfxResult result = plat::kGfxOk;
            switch (kind) {
                case 0: result = LoadVertexShaderSource(path.CStr(), name.CStr()); break;
                case 1: result = LoadPixelShaderSource(path.CStr(), name.CStr()); break;
                case 2: {
                    KQString constants = path;
                    KQChangeFileExtension(constants, KQString("xvc"));
                    KQString found;
                    // A program file without a constants file beside it is no error: the empty
                    // path makes LoadVertexShaderMicrocode skip the constants.
                    if (!mods->FindFile(constants, &found)) found = KQString();
                    result = LoadVertexShaderMicrocode(path.CStr(), found.CStr(), name.CStr());
                    break;
                }
                default: result = LoadPixelShaderMicrocode(path.CStr(), name.CStr()); break;
            }
            if (plat::GfxFailed(result)) ReportLoadFailure(__LINE__, result);
        }
    }
    return plat::kGfxOk;
}

plat::GfxResult KQShaderManager::LoadVertexShaderSource(const char* path, const char* name) {
    std::vector<std::uint8_t> buffer;
    KQ_FAIL_RETURN(KQReadShaderFile(path, buffer));
    return AssembleVertexShader(reinterpret_cast<const char*>(buffer.data()), buffer.size(), name);
}

plat::GfxResult KQShaderManager::LoadPixelShaderSource(const char* path, const char* name) {
    std::vector<std::uint8_t> buffer;
    KQ_FAIL_RETURN(KQReadShaderFile(path, buffer));
    return AssemblePixelShader(reinterpret_cast<const char*>(buffer.data()), buffer.size(), name);
}

// A program file shorter than the text it announces is refused.
plat::GfxResult KQShaderManager::LoadVertexShaderMicrocode(const char* path, const char* constantsPath,
                                                           const char* name) {
    std::vector<std::uint8_t> program;
    KQ_FAIL_RETURN(KQReadShaderFile(path, program));
    const char* text = nullptr;
    std::size_t textLength = 0;
    // The two zero bytes added by KQReadShaderFile are not part of the file and must not count
    // towards the announced text.
    if (!ReadProgramText(program.data(), program.size() - 2, kVertexProgramHeader, &text, &textLength)) {
        KQReportDeviceFailure(__FILE__, __LINE__, "FAIL_RETURN:", kShaderFail);
        return kShaderFail;
    }
    std::vector<std::uint32_t> tokens;
    // The constants are read before compiling, so a failure here leaves no compiled program
    // without an owner.
    if (constantsPath && *constantsPath) {
        std::vector<std::uint8_t> constants;
        KQ_FAIL_RETURN(KQReadShaderFile(constantsPath, constants));
        // Whole words only: a file of 22 bytes is a buffer of 24, and (24 - 2) / 4 gives 5 tokens,
        // with the last 2 bytes ignored.
        tokens.resize((constants.size() - 2) / 4);
        if (!tokens.empty()) std::memcpy(tokens.data(), constants.data(), tokens.size() * 4);
    }
    plat::GfxProgram* compiled = nullptr;
    KQ_FAIL_RETURN(Compile(plat::GfxProgramKind::Vertex, text, textLength, name, &compiled));
    return AddVertexShader(compiled, tokens.empty() ? nullptr : tokens.data(),
                           static_cast<std::uint32_t>(tokens.size()), name);
}

plat::GfxResult KQShaderManager::LoadPixelShaderMicrocode(const char* path, const char* name) {
    std::vector<std::uint8_t> file;
    KQ_FAIL_RETURN(KQReadShaderFile(path, file));
    // The definition starts at the fifth byte.
    const char* text = nullptr;
    std::size_t textLength = 0;
    // The 6 bytes taken off are the 4-byte file header and the two added zero bytes: a 50-byte
    // file gives a buffer of 52 and a definition of 46. Testing for 6 first keeps the subtraction
    // from wrapping.
    if (file.size() < 6 || !ReadProgramText(file.data() + 4, file.size() - 6, kPixelProgramHeader, &text, &textLength)) {
        KQReportDeviceFailure(__FILE__, __LINE__, "FAIL_RETURN:", kShaderFail);
        return kShaderFail;
    }
    plat::GfxProgram* compiled = nullptr;
    KQ_FAIL_RETURN(Compile(plat::GfxProgramKind::Pixel, text, textLength, name, &compiled));
    return AddPixelShader(compiled, name);
}

plat::GfxResult KQShaderManager::Compile(plat::GfxProgramKind kind, const char* text, std::size_t length,
                                         const char* name, plat::GfxProgram** program) {
    *program = nullptr;
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!device) return kShaderFail;
    std::string log;
    *program = device->CreateProgram(kind, name, text, length, &log);
    // On failure the caller gets null and the compiler's log goes to the debug output; nothing has
    // been added to the maps by then.
    if (!*program) {
        KQDebugPrintf("ShaderManagerXbox: %s shader '%s' does not compile:\n%s\n",
                      kind == plat::GfxProgramKind::Vertex ? "vertex" : "pixel", name, log.c_str());
        return kShaderFail;
    }
    return plat::kGfxOk;
}

plat::GfxResult KQShaderManager::AssembleVertexShader(const char* text, std::size_t length, const char* name) {
    plat::GfxProgram* program = nullptr;
    KQ_FAIL_RETURN(Compile(plat::GfxProgramKind::Vertex, text, length, name, &program));
    return AddVertexShader(program, nullptr, 0, name);
}

plat::GfxResult KQShaderManager::AssemblePixelShader(const char* text, std::size_t length, const char* name) {
    plat::GfxProgram* program = nullptr;
    KQ_FAIL_RETURN(Compile(plat::GfxProgramKind::Pixel, text, length, name, &program));
    return AddPixelShader(program, name);
}

plat::GfxResult KQShaderManager::AddVertexShader(plat::GfxProgram* program, const std::uint32_t* constants,
                                                 std::uint32_t constantWords, const char* name) {
    mGeneration = ++sGenerations;
    auto it = mVertexShaders.find(std::string_view(name));
    if (it != mVertexShaders.end()) {
        KQDebugPrintf("Already loaded a VShader with name %s. Overriding with new VShader.\n", name);
        // Must come before DestroyProgram, for the same reason as in Clear.
        KQForgetShaderPrograms();
        if (plat::GfxDevice* device = KQGetRenderDevice()) device->DestroyProgram(it->second.program);
    } else {
        it = mVertexShaders.emplace(name, VertexShader()).first;
    }
    it->second.program = program;
    // Null leaves the list alone, so a program reloaded from plain source goes on with the
    // constants its name had before.
    if (constants) it->second.constants.assign(constants, constants + constantWords);
    return plat::kGfxOk;
}

plat::GfxResult KQShaderManager::AddPixelShader(plat::GfxProgram* program, const char* name) {
    mGeneration = ++sGenerations;
    auto it = mPixelShaders.find(std::string_view(name));
    if (it != mPixelShaders.end()) {
        KQDebugPrintf("Already loaded a PShader with name %s. Overriding with new PShader.\n", name);
        KQForgetShaderPrograms();
        if (plat::GfxDevice* device = KQGetRenderDevice()) device->DestroyProgram(it->second);
        it->second = program;
    } else {
        mPixelShaders.emplace(name, program);
    }
    return plat::kGfxOk;
}

plat::GfxResult KQShaderManager::SetVertexShader(const char* name, const KQVertexAttributeFormat* attributeFormat) {
    const auto it = mVertexShaders.find(std::string_view(name));
    if (it == mVertexShaders.end()) {
        const std::string tag = std::string("ShaderManagerXbox: Failed to find VShader '") + name + "'";
        KQReportDeviceFailure(__FILE__, __LINE__, tag.c_str(), kShaderFail);
        return kShaderFail;
    }
    const VertexShader& shader = it->second;
    // The constants go out together with a change of program. Setting the program that was set
    // last returns early and does not send them again, even if registers were overwritten in
    // between.
    KQ_FAIL_RETURN(KQSetVertexShaderProgram(shader.program, shader.constants.data(),
                                            static_cast<std::uint32_t>(shader.constants.size())));
    // Null leaves the attribute format of the device as it is.
    if (attributeFormat) KQ_FAIL_RETURN(KQSelectVertexAttributeFormat(attributeFormat));
    return plat::kGfxOk;
}

plat::GfxResult KQShaderManager::SetPixelShader(const char* name) {
    const auto it = mPixelShaders.find(std::string_view(name));
    if (it == mPixelShaders.end()) {
        const std::string tag = std::string("ShaderManagerXbox: Failed to find PShader '") + name + "'";
        KQReportDeviceFailure(__FILE__, __LINE__, tag.c_str(), kShaderFail);
        return kShaderFail;
    }
    return KQSetPixelShaderDefinition(it->second);
}

plat::GfxResult KQShaderManager::FindVertexShader(const char* name) const {
    return mVertexShaders.count(std::string_view(name)) ? plat::kGfxOk : kShaderFail;
}

plat::GfxResult KQShaderManager::FindPixelShader(const char* name) const {
    return mPixelShaders.count(std::string_view(name)) ? plat::kGfxOk : kShaderFail;
}

// The pointer stays owned by the manager and is good until GetGeneration changes.
plat::GfxProgram* KQShaderManager::GetVertexProgram(const char* name) const {
    const auto it = mVertexShaders.find(std::string_view(name));
    return it == mVertexShaders.end() ? nullptr : it->second.program;
}

plat::GfxProgram* KQShaderManager::GetPixelProgram(const char* name) const {
    const auto it = mPixelShaders.find(std::string_view(name));
    return it == mPixelShaders.end() ? nullptr : it->second;
}
