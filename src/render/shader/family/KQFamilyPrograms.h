// The programs of the concrete shader classes and of the batch shaders: each class's table
// of vertex programs (chosen by the core shader's program index, or by the number of
// lights a batch draw loads) and the pixel programs they pair with. Each record names a
// GLSL file of data/shaders/.
#pragma once

#include <cstdint>
#include <vector>

#include "render/shader/KQShaderPrograms.h"

// Vertex program tables of the concrete classes.
extern const KQVertexProgram kTreeTrunkVertexPrograms[22];
extern const KQVertexProgram kTreeBranchVertexPrograms[3];  // program indices 4, 5, 6
extern const KQVertexProgram kSkinnedMeshVertexPrograms[22];
extern const KQVertexProgram kXYZCTVertexProgram;
// [0] vertex format 2, [1] any other format; each environment, primary, environment with
// shininess.
enum KQMixProgram : std::uint32_t { kMixEnvironment = 0, kMixPrimary = 1, kMixEnvironmentShininess = 2 };
extern const KQVertexProgram kMixVertexPrograms[2][3];

extern const KQPixelProgram kTextureMixPixelProgram;
extern const KQPixelProgram kMixEnvironmentPixelProgram;
extern const KQPixelProgram kMixEnvironmentShininessPixelProgram;

// The 21 tables of the batch shaders, three programs each (0, 1 or 2 point or spot lights).
enum KQBatchTable : std::uint32_t {
    kBatchStandardDynamic, kBatchStandardStatic, kBatchStandardDark,
    kBatchAltAlphaDynamic, kBatchAltAlphaStatic, kBatchAltAlphaDark,
    kBatchVertexEnvDynamic, kBatchVertexEnvStatic, kBatchVertexEnvDark,
    kBatchTreeBranchDynamic, kBatchTreeBranchStatic,
    kBatchTreeTrunkDynamic, kBatchTreeTrunkStatic,
    kBatchSkinnedDynamic, kBatchSkinnedStatic,
    kBatchMix2Dynamic, kBatchMix2Static, kBatchMix2Dark,
    kBatchMix6Dynamic, kBatchMix6Static, kBatchMix6Dark,
    kBatchTableCount
};
extern const KQVertexProgram kBatchVertexPrograms[kBatchTableCount][3];

extern const KQPixelProgram kBatchPixelBase;
extern const KQPixelProgram kBatchPixelBaseDetail;
extern const KQPixelProgram kBatchPixelDarkBase;
extern const KQPixelProgram kBatchPixelDarkBaseDetail;
extern const KQPixelProgram kBatchPixelBaseOpacity;
extern const KQPixelProgram kBatchPixelBaseOpacityDetail;
extern const KQPixelProgram kBatchPixelDarkBaseOpacity;
extern const KQPixelProgram kBatchPixelDarkBaseOpacityDetail;
extern const KQPixelProgram kBatchPixelBaseEnv;
extern const KQPixelProgram kBatchPixelBaseEnvShininess;
extern const KQPixelProgram kBatchPixelDarkBaseEnv;
extern const KQPixelProgram kBatchPixelDarkBaseEnvShininess;
extern const KQPixelProgram kBatchPixelMix;
extern const KQPixelProgram kBatchPixelDarkMix;

// The names of every program above, for loading checks.
std::vector<const char*> KQFamilyVertexProgramNames();
std::vector<const char*> KQFamilyPixelProgramNames();
