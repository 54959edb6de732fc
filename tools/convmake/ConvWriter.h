// ConvWriter: writes the converted forms of loaded token files: a model (KQModelEdit) as
// an XQOB, an object's node tree as an XPOB and a loaded level (the scene) as an XMAP, each
// one memory block of video data, indices, templates, materials, physics chunks and model
// instances. Used by convmake, the tests, the benchmarks and the fuzz corpus.
#pragma once

#include <cstdint>
#include <string>

#include "core/containers/KQArray.h"
#include "scene/portal/IKQMapLoaders.h"

class KQModelEdit;
class KQNode;
class Scene;

namespace conv {

// The file version every writer stamps (the oldest the readers take).
inline constexpr std::uint32_t kVersionMajor = 4;
inline constexpr std::uint32_t kVersionMinor = 2;

// Empty when something cannot be written (a model of another kind than editable, a count
// past the format's limits); error then says why.
std::string WriteXQOB(const KQModelEdit& model, std::string* error = nullptr);
std::string WriteXPOB(const KQNode& root, std::string* error = nullptr);
// Every room of the scene goes into the one room of the converted level; its lights keep
// their types, the actors their nodes, and the external ids are the list given.
std::string WriteXMAP(const Scene& scene, const KQArray<KQMapGuid>& guids, std::string* error = nullptr);

}  // namespace conv
