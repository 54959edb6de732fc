// The device functions every shader of the renderer reaches the device through: setting a
// vertex program with its constant tokens, a pixel program, an attribute format, and
// building attribute formats from declaration tokens, vertex formats or element types.
// The last vertex and pixel program set are remembered so that setting one again is free.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/GfxDevice.h"

using KQVertexAttributeFormat = plat::GfxVertexAttributeFormat;

// Result codes of the shader functions.
inline constexpr plat::GfxResult kShaderFileNotFound = static_cast<plat::GfxResult>(0x88760866u);
inline constexpr plat::GfxResult kShaderFail = static_cast<plat::GfxResult>(0x80004005u);

// Declaration tokens.
inline constexpr std::uint32_t KQVsdStream(std::uint32_t stream) { return 0x20000000u | stream; }
inline constexpr std::uint32_t KQVsdReg(std::uint32_t reg, std::uint32_t type) {
    return 0x40000000u | (type << 16) | reg;
}
inline constexpr std::uint32_t KQVsdSkip(std::uint32_t words) { return 0x50000000u | (words << 16); }
inline constexpr std::uint32_t KQVsdSkipBytes(std::uint32_t bytes) { return 0x58000000u | (bytes << 16); }
inline constexpr std::uint32_t kVsdEnd = 0xFFFFFFFFu;
// A constant token: count registers from reg (-96..95), the 4 x count floats follow it.
inline constexpr std::uint32_t KQVsdConst(std::int32_t reg, std::uint32_t count) {
    return 0x80000000u | (count << 25) | static_cast<std::uint32_t>(reg + 96);
}

// Reads a whole file of the mod file system: its bytes and two zero bytes. kShaderFileNotFound
// (buffer empty) when it cannot be opened.
plat::GfxResult KQReadShaderFile(const char* path, std::vector<std::uint8_t>& buffer);
// Sets vertex constants from constant tokens. A token past the end, or one whose registers
// would pass 95, ends the walk with kShaderFail after the complete tokens before it.
plat::GfxResult KQLoadVertexShaderConstants(const std::uint32_t* tokens, std::uint32_t tokenWords);
// The programs last set through the two setters below (null: none, or forgotten).
extern plat::GfxProgram* gLastVertexProgram;
extern plat::GfxProgram* gLastPixelProgram;
// KQSetVertexShaderProgram and KQSetPixelShaderDefinition for a program that is not the
// one last set.
plat::GfxResult KQSetNewVertexShaderProgram(plat::GfxProgram* program, const std::uint32_t* constants,
                                            std::uint32_t constantWords);
plat::GfxResult KQSetNewPixelShaderDefinition(plat::GfxProgram* program);
// Sets a vertex program and its constants; the same program again sets nothing (answered
// inline: most calls of a batch draw). Null unsets the program and forgets the last one.
inline plat::GfxResult KQSetVertexShaderProgram(plat::GfxProgram* program, const std::uint32_t* constants,
                                                std::uint32_t constantWords) {
    if (program && program == gLastVertexProgram) return plat::kGfxOk;
    return KQSetNewVertexShaderProgram(program, constants, constantWords);
}
plat::GfxResult KQSelectVertexAttributeFormat(const KQVertexAttributeFormat* format);
// Sets a pixel program; the same again sets nothing (answered inline); null unsets it.
inline plat::GfxResult KQSetPixelShaderDefinition(plat::GfxProgram* program) {
    if (program && program == gLastPixelProgram) return plat::kGfxOk;
    return KQSetNewPixelShaderDefinition(program);
}
// Forgets the last programs set (a new device, or programs destroyed).
void KQForgetShaderPrograms();

std::uint32_t KQGetVertexElementSize(std::uint32_t type);
// Fills a format from declaration tokens up to kVsdEnd (at most maxTokens read).
void KQBuildAttributeFormat(KQVertexAttributeFormat* format, const std::uint32_t* declaration,
                            std::uint32_t maxTokens = 256);
// From a vertex format code: position 0, normal 3, diffuse 5, specular 6, texture sets 9 on.
void KQBuildAttributeFormatFromFVF(KQVertexAttributeFormat* format, std::uint32_t fvf);
// Copies count slots (16 at most) and clears the rest.
void KQCopyAttributeFormat(KQVertexAttributeFormat* format, const plat::GfxVertexAttribute* slots,
                           std::uint32_t count);
// Slot i gets types[i], stream 0, offsets one after another.
void KQBuildAttributeFormatFromTypes(KQVertexAttributeFormat* format, const std::uint32_t types[16]);
