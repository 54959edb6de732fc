/*
 * Reads shader files, selects vertex and pixel programs on the device, and turns vertex
 * declarations into attribute formats. Selecting a vertex program can also load constants, which
 * KQLoadVertexShaderConstants unpacks from a token stream into register writes. Declarations,
 * vertex format flags and plain type lists all end up as the same table of sixteen inputs, each
 * with a stream, offset and type. The last chosen programs are recorded globally, whether or not a
 * device exists.
 */
#include "render/shader/KQShaderDevice.h"

#include <cstring>
#include <istream>

#include "core/debug/KQAssert.h"
#include "core/files/KQModSystem.h"
#include "render/KQDeviceCheck.h"
#include "render/KQDeviceShadow.h"
#include "render/KQRenderDevice.h"
#include "render/shader/KQShaderConstants.h"

// Plain records of the last request; KQForgetShaderPrograms clears them without touching the
// device.
plat::GfxProgram* gLastVertexProgram = nullptr;
plat::GfxProgram* gLastPixelProgram = nullptr;

namespace {

constexpr std::size_t kMaxShaderFileBytes = 4u << 20;

}  // namespace

plat::GfxResult KQReadShaderFile(const char* path, std::vector<std::uint8_t>& buffer) {
    buffer.clear();
    KQModSystem* mods = KQModSystem::Get();
    std::istream* in = mods ? mods->OpenForReadBinary(path) : nullptr;
    if (!in) return kShaderFileNotFound;
    // Created before the first early return that follows, so each later exit passes through its
    // destructor.
    KQModStreamCloser closer(in);
    in->seekg(0, std::ios::end);
    const std::streamoff length = in->tellg();
    // A failed tellg gives -1 and is caught here as well. A file of exactly 4 MiB is still
    // accepted.
    if (length < 0 || static_cast<std::uint64_t>(length) > kMaxShaderFileBytes) return kShaderFail;
    // Two zero bytes follow the contents and count towards buffer.size(): a 100-byte file gives
    // 102. Text handed on as a C string is therefore terminated.
    buffer.assign(static_cast<std::size_t>(length) + 2, 0);
    in->seekg(0, std::ios::beg);
    in->read(reinterpret_cast<char*>(buffer.data()), length);
    if (in->gcount() != length) {
        buffer.clear();
        return kShaderFail;
    }
    return plat::kGfxOk;
}

// Walks blocks made of one token and four words per register. Blocks before a malformed one have
// already been sent when the failure is returned.
plat::GfxResult KQLoadVertexShaderConstants(const std::uint32_t* tokens, std::uint32_t tokenWords) {
    plat::GfxDevice* device = KQGetRenderDevice();
    std::uint32_t at = 0;
    while (at < tokenWords) {
        const std::uint32_t token = tokens[at];
        KQASSERT((token & 0xE0000000u) == 0x80000000u &&
                 "(tokenType & D3DVSD_TOKENTYPEMASK) == D3DVSD_MAKETOKENTYPE(D3DVSD_TOKEN_CONSTMEM)");
        // Bits 25 to 28 hold the register count, at most 15, which is what sizes the data array
        // below. The low byte is the register with a bias of 96, so 0 means -96.
        const std::uint32_t count = (token >> 25) & 0xF;
        const std::int32_t reg = static_cast<std::int32_t>(token & 0xFF) - 96;
        // Registers past 95 would write outside the constant file.
        if (at + 1 + 4 * count > tokenWords || reg + static_cast<std::int32_t>(count) > 96) {
            KQReportDeviceFailure(__FILE__, __LINE__, "FAIL_RETURN:", kShaderFail);
            return kShaderFail;
        }
        if (device && count > 0) {
            float data[15 * 4];
            // The words are float bit patterns, so they are copied rather than converted from
            // integers.
            std::memcpy(data, tokens + at + 1, count * 4 * sizeof(float));
            KQ_FAIL_RETURN(KQSendVertexRegisters(*device, reg, data, count));
        }
        at += 1 + 4 * count;
    }
    return plat::kGfxOk;
}

plat::GfxResult KQSetNewVertexShaderProgram(plat::GfxProgram* program, const std::uint32_t* constants,
                                            std::uint32_t constantWords) {
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!program) {
        gLastVertexProgram = nullptr;
        if (device) device->SetVertexProgram(nullptr);
        return plat::kGfxOk;
    }
    gLastVertexProgram = program;
    if (!device) return plat::kGfxOk;
    KQ_FAIL_RETURN(device->SetVertexProgram(program));
    // Sent only after the program was accepted; a refusal above returns first.
    if (constants && constantWords) KQ_FAIL_RETURN(KQLoadVertexShaderConstants(constants, constantWords));
    return plat::kGfxOk;
}

plat::GfxResult KQSelectVertexAttributeFormat(const KQVertexAttributeFormat* format) {
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!device || !format) return plat::kGfxOk;
    // The test goes by address, so a copy of a shared layout takes the other path. Only the shared
    // table is known to keep its storage in place.
    if (KQIsVertexLayout(format)) {
        KQ_FAIL_RETURN(KQSendSharedFormat(*device, *format));
    } else {
        KQ_FAIL_RETURN(device->SelectVertexAttributeFormat(*format));
    }
    return plat::kGfxOk;
}

plat::GfxResult KQSetNewPixelShaderDefinition(plat::GfxProgram* program) {
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!program) {
        gLastPixelProgram = nullptr;
        if (device) KQ_FAIL_RETURN(device->SetPixelProgram(nullptr));
        return plat::kGfxOk;
    }
    // Recorded before the device is asked, so the record follows the request even without a
    // device.
    gLastPixelProgram = program;
    if (device) KQ_FAIL_RETURN(device->SetPixelProgram(program));
    return plat::kGfxOk;
}

void KQForgetShaderPrograms() {
    gLastVertexProgram = nullptr;
    gLastPixelProgram = nullptr;
}

std::uint32_t KQGetVertexElementSize(std::uint32_t type) { return plat::GfxVertexElementSize(type); }

void KQBuildAttributeFormat(KQVertexAttributeFormat* format, const std::uint32_t* declaration,
                            std::uint32_t maxTokens) {
    *format = KQVertexAttributeFormat();
    std::uint32_t stream = 0;
    std::uint32_t offset = 0;
    // Stops at the end token or after maxTokens, whichever comes first.
    for (std::uint32_t i = 0; i < maxTokens && declaration[i] != kVsdEnd; ++i) {
        const std::uint32_t token = declaration[i];
        if ((token & 0xE0000000u) == 0x20000000u) {
            stream = token & 0xF;
            // Offsets are counted per stream, so naming a stream starts again at 0.
            offset = 0;
        } else if ((token & 0xF0000000u) == 0x50000000u) {
            const std::uint32_t count = (token >> 16) & 0xF;
            offset += (token & 0x08000000u) ? count : 4 * count;
        } else if ((token & 0xE0000000u) == 0x40000000u) {
            const std::uint32_t reg = token & 0x1F;
            const std::uint32_t type = (token >> 16) & 0xFF;
            // Registers 16 to 31 have no slot, but their data still occupies the vertex, so the
            // offset advances regardless.
            if (reg < 16) format->input[reg] = plat::GfxVertexAttribute{stream, offset, type};
            offset += KQGetVertexElementSize(type);
        }
    }
}

void KQBuildAttributeFormatFromFVF(KQVertexAttributeFormat* format, std::uint32_t fvf) {
    // At most ten tokens are written: stream, position, normal, two colours, four texture sets and
    // the end.
    std::uint32_t declaration[16];
    std::uint32_t n = 0;
    declaration[n++] = KQVsdStream(0);
    // Only one position is emitted, and the transformed form wins if both bits are set.
    if (fvf & plat::kFvfXyzRhw) {
        declaration[n++] = KQVsdReg(0, plat::kVdtFloat4);
    } else if (fvf & plat::kFvfXyz) {
        declaration[n++] = KQVsdReg(0, plat::kVdtFloat3);
    }
    if (fvf & 0x010) declaration[n++] = KQVsdReg(3, plat::kVdtFloat3);  // normal
    if (fvf & plat::kFvfDiffuse) declaration[n++] = KQVsdReg(5, plat::kVdtColor);
    if (fvf & 0x080) declaration[n++] = KQVsdReg(6, plat::kVdtColor);  // specular
    const std::uint32_t sets = (fvf >> 8) & 0xF;
    // Texture sets go to registers 9 to 12 as two floats each; sets beyond the fourth are dropped.
    // Position, normal and one set lie at offsets 0, 12 and 24.
    for (std::uint32_t t = 0; t < sets && t < 4; ++t) declaration[n++] = KQVsdReg(9 + t, plat::kVdtFloat2);
    declaration[n++] = kVsdEnd;
    KQBuildAttributeFormat(format, declaration, n);
}

void KQCopyAttributeFormat(KQVertexAttributeFormat* format, const plat::GfxVertexAttribute* slots,
                           std::uint32_t count) {
    *format = KQVertexAttributeFormat();
    // Slots past count keep their default value, and entries past sixteen are ignored.
    for (std::uint32_t i = 0; i < count && i < 16; ++i) format->input[i] = slots[i];
}

// Packs all inputs into stream 0 in register order, each starting where the previous one ends. No
// reset is needed, since all sixteen slots are overwritten.
void KQBuildAttributeFormatFromTypes(KQVertexAttributeFormat* format, const std::uint32_t types[16]) {
    std::uint32_t offset = 0;
    for (std::uint32_t i = 0; i < 16; ++i) {
        format->input[i] = plat::GfxVertexAttribute{0, offset, types[i]};
        offset += KQGetVertexElementSize(types[i]);
    }
}
