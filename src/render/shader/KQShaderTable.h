// The shader table through which every mesh finds its shader: the 24 static shader
// objects (the six concrete classes, then the eighteen batch shaders), the choice of the
// table entry for a mesh by its kind, lighting and material, and the draw through it.
// Fixed after static initialisation; render thread only.
#pragma once

#include <cstdint>

#include "render/shader/KQCoreShader.h"

inline constexpr std::uint32_t kShaderTableSize = 30;
// 0-5 XYZCT, standard, mix, skinned mesh, tree trunk, tree branch (6-11 repeat them);
// 12-29 the batch shaders.
extern KQCoreShader* const gShaderTable[kShaderTableSize];

// The table index (0 to 29) for the mesh. A kind of 30 or more is refused with a line on
// channel 0 (once while the same kind repeats) and chosen for as kind 1.
std::uint32_t ChooseShaderIndex(const KQShaderMesh& mesh);
// The table's shader at that index.
inline KQCoreShader& ChooseShader(const KQShaderMesh& mesh) { return *gShaderTable[ChooseShaderIndex(mesh)]; }
// Draws the mesh with its shader; call after KQBaseShader::SetObjectTransform. bounds is
// the object's world bounding sphere, pixelSize its width on screen.
void DrawMeshWithShader(KQShaderMesh& mesh, const float bounds[4], float pixelSize);
