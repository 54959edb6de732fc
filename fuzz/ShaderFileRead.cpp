// The shader files of a mod: the program files' definitions and the constant token walk
// (no device: the walk only reads).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "render/shader/KQShaderDevice.h"
#include "render/shader/KQShaderManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    const char* text = nullptr;
    std::size_t length = 0;
    for (std::uint32_t header : {KQShaderManager::kVertexProgramHeader, KQShaderManager::kPixelProgramHeader}) {
        if (KQShaderManager::ReadProgramText(data, size, header, &text, &length)) {
            volatile char sink = 0;
            for (std::size_t i = 0; i < length; ++i) sink = static_cast<char>(sink ^ text[i]);
        }
    }
    std::vector<std::uint32_t> tokens(size / 4);
    if (!tokens.empty()) std::memcpy(tokens.data(), data, tokens.size() * 4);
    KQLoadVertexShaderConstants(tokens.data(), static_cast<std::uint32_t>(tokens.size()));
    return 0;
}
