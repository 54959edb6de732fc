// KQShaderManager: the named vertex and pixel programs loaded from the shader files at
// start-up (GLSL sources "vsh" and "psh", program files "xvu" with constants "xvc", and
// "xpu"), set on the device by name. One manager for the program (GetShaderManager);
// "ReloadShaders" loads every file again, a later file of a name replacing the earlier.
// Names are matched without regard to letter case.
//
// Program files: "xvu" is a word file: a header word, the GLSL text's byte count, then the
// text; "xpu" has a 4-byte file header followed by the same definition (count, then text);
// "xvc" is a list of constant tokens (KQVsdConst, then the floats).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/GfxDevice.h"
#include "render/shader/KQShaderDevice.h"

class KQShaderManager {
public:
    // Program file header words.
    static constexpr std::uint32_t kVertexProgramHeader = 0x5556514Bu;  // "KQVU"
    static constexpr std::uint32_t kPixelProgramHeader = 0x5550514Bu;   // "KQPU"

    KQShaderManager() : mGeneration(++sGenerations) {}
    ~KQShaderManager();
    KQShaderManager(const KQShaderManager&) = delete;
    KQShaderManager& operator=(const KQShaderManager&) = delete;

    // The text of a program file's definition (header word, text byte count, text): false
    // when the header differs or the bytes are fewer than the count says.
    static bool ReadProgramText(const std::uint8_t* bytes, std::size_t size, std::uint32_t header, const char** text,
                                std::size_t* length);

    // The one manager (null before shader start-up) and its replacement. Inline: every
    // batch draw asks for its programs through it.
    static KQShaderManager* Get() { return sManager; }
    static void Set(KQShaderManager* manager) { sManager = manager; }

    // Loads every shader file of a directory (null: of all directories) in the order vsh,
    // psh, xvu, xpu; a failing file is reported as FAIL_ASSERT and the rest still load.
    plat::GfxResult LoadShaders(const char* directory);
    plat::GfxResult LoadVertexShaderSource(const char* path, const char* name);
    plat::GfxResult LoadPixelShaderSource(const char* path, const char* name);
    plat::GfxResult LoadVertexShaderMicrocode(const char* path, const char* constantsPath, const char* name);
    plat::GfxResult LoadPixelShaderMicrocode(const char* path, const char* name);
    plat::GfxResult AssembleVertexShader(const char* text, std::size_t length, const char* name);
    plat::GfxResult AssemblePixelShader(const char* text, std::size_t length, const char* name);
    // Takes the program over (destroys what it replaces); constants may be null, which keeps
    // the constants an entry of that name had.
    plat::GfxResult AddVertexShader(plat::GfxProgram* program, const std::uint32_t* constants,
                                    std::uint32_t constantWords, const char* name);
    plat::GfxResult AddPixelShader(plat::GfxProgram* program, const char* name);

    plat::GfxResult SetVertexShader(const char* name, const KQVertexAttributeFormat* attributeFormat);
    plat::GfxResult SetPixelShader(const char* name);
    plat::GfxResult FindVertexShader(const char* name) const;
    plat::GfxResult FindPixelShader(const char* name) const;
    // The program of a name, or null.
    plat::GfxProgram* GetVertexProgram(const char* name) const;
    plat::GfxProgram* GetPixelProgram(const char* name) const;
    std::size_t GetVertexShaderCount() const { return mVertexShaders.size(); }
    std::size_t GetPixelShaderCount() const { return mPixelShaders.size(); }
    // Destroys every program (before the device goes).
    void Clear();
    // Grows whenever a program is added, replaced or destroyed: lookups kept by callers
    // are stale once it changed.
    std::uint32_t GetGeneration() const { return mGeneration; }

private:
    struct VertexShader {
        plat::GfxProgram* program = nullptr;
        std::vector<std::uint32_t> constants;
    };
    plat::GfxResult Compile(plat::GfxProgramKind kind, const char* text, std::size_t length, const char* name,
                            plat::GfxProgram** program);

    // Names compare without regard to letter case: the mod file system reports file names
    // in lower case, the renderer asks for "vsPassThruAll".
    struct NameLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    std::map<std::string, VertexShader, NameLess> mVertexShaders;
    std::map<std::string, plat::GfxProgram*, NameLess> mPixelShaders;
    // Generations count over all managers, so a new manager never repeats an old one's.
    static inline std::uint32_t sGenerations = 0;
    static inline KQShaderManager* sManager = nullptr;
    std::uint32_t mGeneration;
};

inline KQShaderManager* GetShaderManager() { return KQShaderManager::Get(); }
