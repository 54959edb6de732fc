// The map loaders as the portal renderer drives them. The asset loaders supply them through
// PortalRenderer::SetMapLoaders: a maker of text-map loaders, and the load of a converted
// map from an open stream. Both create and fill Scene (Scene::Destroy on failure).
#pragma once

#include <cstdint>
#include <istream>

#include "core/containers/KQArray.h"
#include "core/math/KQTransform.h"
#include "core/text/KQString.h"

// The 16-byte identifier of a map file (opaque bytes).
struct KQMapGuid {
    std::uint8_t bytes[16] = {};
    bool operator==(const KQMapGuid& other) const;
};

// What a collision-model instance's collision data is to the scene: an opaque handle.
using KQCollisionHandle = const void*;

class IKQTextMapLoader {
public:
    virtual ~IKQTextMapLoader() = default;
    // Fills the scene from the text map; false (scene destroyed) on failure.
    virtual bool Load(const KQString& path, std::int32_t loadArgument) = 0;
    virtual bool LoadFromStream(std::istream& in, const KQString& path, std::int32_t loadArgument) = 0;
    // The files that made up the last loaded map, each with its identifier.
    virtual std::uint32_t GetFileCount() const = 0;
    virtual const KQString& GetFileName(std::uint32_t index) const = 0;
    virtual const KQMapGuid& GetFileGuid(std::uint32_t index) const = 0;
    // The collision-model instances the last load placed.
    virtual std::uint32_t GetCollisionInstanceCount() const = 0;
    virtual KQCollisionHandle GetCollisionInstance(std::uint32_t index) const = 0;
    virtual const KQTransform& GetCollisionInstanceTransform(std::uint32_t index) const = 0;
};

// A new text-map loader (the caller owns it); null when none can be made.
using KQTextMapLoaderMaker = IKQTextMapLoader* (*)();
// Loads a converted map from the open stream into the scene and replaces the identifier
// list with the map's; false on failure.
using KQConvertedMapLoad = bool (*)(const KQString& fullPath, std::istream& in, KQArray<KQMapGuid>& guids);
