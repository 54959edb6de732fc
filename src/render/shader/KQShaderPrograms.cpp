/*
 * Turns a program id or a named record into a loaded GPU program and sets it on the device. Ids go
 * through one file-wide cache of pointers, refreshed before each use; records carry their own
 * cached pointer, which Resolve renews. Both compare a stored generation with the shader
 * manager's, so a reload makes old pointers stale without any notification. When no program is
 * found, the setters report a device failure and return kShaderFail without setting anything.
 */
#include "render/shader/KQShaderPrograms.h"

#include <iterator>

#include "render/KQDeviceCheck.h"
#include "render/shader/KQShaderManager.h"

namespace {

// Indexed by KQVertexProgramId, so the order must match the enum exactly: VertexLight2 is 6 and
// picks "vsVertexLight2".
const char* const kVertexNames[] = {
    "vsBumpDirectional", "vsBumpPoint", "vsBumpSpot", "vsShadowCaster", "vsVertexLight0", "vsVertexLight1",
    "vsVertexLight2", "vsFog", "vsEnvBase", "vsEnvMask", "vsEnvBump", "vsSpecDirectional", "vsVertexSpecular",
    "vsShadowReceiver", "vsShadowMapPlain", "vsShadowMapSpecPlain", "vsShadowMapBump", "vsShadowMapSpecBump",
    "vsSpecPoint", "vsSpecSpot", "vsVertexLightShadowMap", "vsVertexSpecularShadowMap", "vsDarkMapLight0",
    "vsDarkMapLight1", "vsDarkMapLight2", "vsEffectLight", "vsDefault", "vsSky", "vsDecal", "vsPoint",
    "vsPassThruAll"};
// Catches a missing or extra name, but not two names swapped; the order has to be kept by hand.
static_assert(sizeof kVertexNames / sizeof kVertexNames[0] == static_cast<std::size_t>(KQVertexProgramId::Count));

// Indexed by KQPixelProgramId in the same way; a new id needs its name at the same position here.
const char* const kPixelNames[] = {
    "psDefault", "psTwoTexture", "psUntextured", "psTextured", "psVertexLight", "psDarkMapLight", "psBumpTestLight",
    "psBumpDirectional", "psBumpPoint", "psBumpSpot", "psShadowMapBump", "psShadowMapPlain", "psEffectLight",
    "psSpecPowerTex", "psSpecNoPowerTex", "psVertexSpecular", "psShadowMapSpecBump", "psShadowMapSpecPlain",
    "psSpecPoint", "psSpecSpot", "psEnvBase", "psEnvMask", "psEnvBump", "psFog", "psShadowCaster",
    "psShadowReceiver", "psPointA", "psPointB", "psPointC", "psDecal", "psCopyTex0", "psVertexLightShadowMap",
    "psVertexSpecularShadowMap"};
static_assert(sizeof kPixelNames / sizeof kPixelNames[0] == static_cast<std::size_t>(KQPixelProgramId::Count));

// The programs of the built-in names, looked up again whenever the manager's programs change.
struct ProgramCache {
    const KQShaderManager* manager = nullptr;
    std::uint32_t generation = 0;
    plat::GfxProgram* vertex[static_cast<std::size_t>(KQVertexProgramId::Count)] = {};
    plat::GfxProgram* pixel[static_cast<std::size_t>(KQPixelProgramId::Count)] = {};

    // Must run before the arrays are read, since a pointer from an earlier generation may no
    // longer be the manager's program.
    void Refresh() {
        const KQShaderManager* current = KQShaderManager::Get();
        // With no manager now or before, the arrays are already null. With the same manager, a
        // stored generation of 5 against a current 5 returns here, while a current 6 repeats all
        // 64 lookups.
        if (current == manager && (!current || current->GetGeneration() == generation)) return;
        manager = current;
        // The 0 is never compared while there is no manager, because the test above checks the
        // pointer first.
        generation = current ? current->GetGeneration() : 0;
        // Without a manager the entries are cleared, so the setters fail instead of using pointers
        // kept from the previous one.
        for (std::size_t i = 0; i < std::size(vertex); ++i)
            vertex[i] = current ? current->GetVertexProgram(kVertexNames[i]) : nullptr;
        for (std::size_t i = 0; i < std::size(pixel); ++i)
            pixel[i] = current ? current->GetPixelProgram(kPixelNames[i]) : nullptr;
    }
};

ProgramCache gCache;

}  // namespace

const char* KQGetProgramName(KQVertexProgramId id) {
    // The enum is unsigned, so this one comparison keeps Count and anything above it from indexing
    // past the table.
    return id < KQVertexProgramId::Count ? kVertexNames[static_cast<std::uint32_t>(id)] : "";
}

const char* KQGetProgramName(KQPixelProgramId id) {
    return id < KQPixelProgramId::Count ? kPixelNames[static_cast<std::uint32_t>(id)] : "";
}

plat::GfxResult SetBuiltInVertexProgram(KQVertexProgramId id) {
    gCache.Refresh();
    // An id out of range becomes null and takes the same failure path as a program that is not
    // loaded.
    plat::GfxProgram* program =
        id < KQVertexProgramId::Count ? gCache.vertex[static_cast<std::uint32_t>(id)] : nullptr;
    if (!program) {
        KQReportDeviceFailure(__FILE__, __LINE__, "FAIL_RETURN:", kShaderFail);
        return kShaderFail;
    }
    KQ_FAIL_RETURN(KQSetVertexShaderProgram(program, nullptr, 0));
    return plat::kGfxOk;
}

plat::GfxResult SetBuiltInPixelProgram(KQPixelProgramId id) {
    gCache.Refresh();
    plat::GfxProgram* program = id < KQPixelProgramId::Count ? gCache.pixel[static_cast<std::uint32_t>(id)] : nullptr;
    if (!program) {
        KQReportDeviceFailure(__FILE__, __LINE__, "FAIL_RETURN:", kShaderFail);
        return kShaderFail;
    }
    KQ_FAIL_RETURN(KQSetPixelShaderDefinition(program));
    return plat::kGfxOk;
}

// A null format is accepted: nothing is selected and the result is still kGfxOk.
plat::GfxResult SetBuiltInAttributeFormat(const KQVertexAttributeFormat* format) {
    if (format) KQ_FAIL_RETURN(KQSelectVertexAttributeFormat(format));
    return plat::kGfxOk;
}

namespace {

// The record's program, looked up again when the manager or its programs changed
// (generations never repeat, over all managers).
template <typename Record, typename Lookup>
plat::GfxProgram* Resolve(const Record& record, Lookup lookup) {
    // With no manager the record is left untouched and the caller sees null, even if the record
    // still holds a pointer.
    const KQShaderManager* manager = KQShaderManager::Get();
    if (!manager) return nullptr;
    if (record.generation != manager->GetGeneration()) {
        // A failed lookup is kept too: null is stored with the current generation, so a missing
        // program is not searched for again until the generation changes. The fields are mutable,
        // which lets a const record be updated.
        record.program = lookup(*manager, record.name);
        record.generation = manager->GetGeneration();
    }
    return record.program;
}

}  // namespace

// Also reached when the lookup is current but another program was set last; Resolve then returns
// the kept pointer without a search by name.
plat::GfxResult SetBuiltInVertexProgramSlow(const KQVertexProgram& record) {
    plat::GfxProgram* program =
        Resolve(record, [](const KQShaderManager& m, const char* name) { return m.GetVertexProgram(name); });
    if (!program) {
        KQReportDeviceFailure(__FILE__, __LINE__, "FAIL_RETURN:", kShaderFail);
        return kShaderFail;
    }
    KQ_FAIL_RETURN(KQSetVertexShaderProgram(program, nullptr, 0));
    return plat::kGfxOk;
}

plat::GfxResult SetBuiltInPixelProgramSlow(const KQPixelProgram& record) {
    // The lambda is the only part that differs from the vertex case, as it picks which of the
    // manager's lookups Resolve calls.
    plat::GfxProgram* program =
        Resolve(record, [](const KQShaderManager& m, const char* name) { return m.GetPixelProgram(name); });
    if (!program) {
        KQReportDeviceFailure(__FILE__, __LINE__, "FAIL_RETURN:", kShaderFail);
        return kShaderFail;
    }
    KQ_FAIL_RETURN(KQSetPixelShaderDefinition(program));
    return plat::kGfxOk;
}
