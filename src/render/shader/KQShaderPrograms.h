// The renderer's own vertex and pixel programs by role: the vertex programs the core
// shader picks by index (KQCoreShader::SelectVertexProgram), the further fixed vertex
// programs and the pixel programs of the passes and of simple drawables. Each is a GLSL
// file of data/shaders/ of the name listed here, loaded by the shader manager.
#pragma once

#include <cstdint>

#include "platform/gfx/GfxDevice.h"
#include "render/shader/KQShaderDevice.h"
#include "render/shader/KQShaderManager.h"

enum class KQVertexProgramId : std::uint32_t {
    BumpDirectional = 0, BumpPoint, BumpSpot, ShadowCaster, VertexLight0, VertexLight1, VertexLight2, Fog,
    EnvironmentBase, EnvironmentMask, EnvironmentBump, SpecularDirectional, VertexSpecular, ShadowReceiver,
    ShadowMapPlain, ShadowMapSpecularPlain, ShadowMapBump, ShadowMapSpecularBump, SpecularPoint, SpecularSpot,
    VertexLightShadowMap, VertexSpecularShadowMap,
    // Not chosen by index.
    DarkMapLight0, DarkMapLight1, DarkMapLight2, EffectLight, Default, Sky, Decal, Point, PassThruAll,
    Count
};
inline constexpr std::uint32_t kIndexedVertexPrograms = 22;

enum class KQPixelProgramId : std::uint32_t {
    Default = 0, TwoTexture, Untextured, Textured, VertexLight, DarkMapLight, BumpTestLight, BumpDirectional,
    BumpPoint, BumpSpot, ShadowMapBump, ShadowMapPlain, EffectLight, SpecularPowerTexture, SpecularNoPowerTexture,
    VertexSpecular, ShadowMapSpecularBump, ShadowMapSpecularPlain, SpecularPoint, SpecularSpot, EnvironmentBase,
    EnvironmentMask, EnvironmentBump, Fog, ShadowCaster, ShadowReceiver, PointA, PointB, PointC, Decal, CopyTex0,
    VertexLightShadowMap, VertexSpecularShadowMap, Count
};

const char* KQGetProgramName(KQVertexProgramId id);
const char* KQGetProgramName(KQPixelProgramId id);

// Set a built-in program (looked up in the shader manager by name, the lookups kept until
// the manager's programs change). A program that is not loaded is a FAIL_RETURN.
plat::GfxResult SetBuiltInVertexProgram(KQVertexProgramId id);
plat::GfxResult SetBuiltInPixelProgram(KQPixelProgramId id);
plat::GfxResult SetBuiltInAttributeFormat(const KQVertexAttributeFormat* format);

// A built-in program of a shader class's own table (the concrete shaders and the batch
// shaders), named by its file in data/shaders/. The record keeps its lookup until the
// manager's programs change, so setting it again costs a comparison.
struct KQVertexProgram {
    constexpr KQVertexProgram(const char* programName) : name(programName) {}
    const char* name;
    mutable plat::GfxProgram* program = nullptr;
    mutable std::uint32_t generation = 0;
};
struct KQPixelProgram {
    constexpr KQPixelProgram(const char* programName) : name(programName) {}
    const char* name;
    mutable plat::GfxProgram* program = nullptr;
    mutable std::uint32_t generation = 0;
};
// The two below when the record's lookup is stale or its program is not the one last set.
plat::GfxResult SetBuiltInVertexProgramSlow(const KQVertexProgram& record);
plat::GfxResult SetBuiltInPixelProgramSlow(const KQPixelProgram& record);
// Whether the record's lookup is current and its program is the one last set (most calls
// of a batch draw), which the two below answer inline.
template <typename Record>
bool IsBuiltInProgramSet(const Record& record, const plat::GfxProgram* lastSet) {
    const KQShaderManager* manager = KQShaderManager::Get();
    return manager && record.generation == manager->GetGeneration() && record.program && record.program == lastSet;
}
// A program that is not loaded is a FAIL_RETURN.
inline plat::GfxResult SetBuiltInVertexProgram(const KQVertexProgram& record) {
    return IsBuiltInProgramSet(record, gLastVertexProgram) ? plat::kGfxOk : SetBuiltInVertexProgramSlow(record);
}
inline plat::GfxResult SetBuiltInPixelProgram(const KQPixelProgram& record) {
    return IsBuiltInProgramSet(record, gLastPixelProgram) ? plat::kGfxOk : SetBuiltInPixelProgramSlow(record);
}
