// KQMAPLoaderXbox: the reader of the converted files: levels (XMAP) into the portal scene's
// one room, models (XQOB) and placeable objects (XPOB) into memory blocks shared by name.
// It keeps nothing between calls: a caller makes one, calls one file operation and drops
// it. Converted files are outside input: each count, index, offset and length is checked
// before use, and a bad one fails its chunk with a line on channel 0 (never the fatal
// handler). A block made before a failure is unregistered and destroyed with what it held.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "assets/converted/KQConvertedReader.h"
#include "assets/converted/KQMemoryBlock.h"
#include "core/containers/KQArray.h"
#include "render/KQComPtr.h"
#include "render/KQTextureStage.h"
#include "render/resources/KQCollisionChunk.h"
#include "scene/portal/IKQMapLoaders.h"

class KQNode;
class Scene;

// The kinds of memory-block chunk: what the file is.
enum KQConvertedKind : std::uint32_t {
    kConverted_Level = 0,
    kConverted_Model = 1,
    kConverted_Object = 2,
    kConverted_SkyObject = 3,  // an object loaded with the sky-model flag
};

class KQMAPLoaderXbox {
public:
    // --- files ---------------------------------------------------------------------------
    // The level into a new scene (room "1"); false with the scene destroyed on failure.
    bool LoadXMAP(const KQString& fileName, std::istream& in, KQArray<KQMapGuid>& guids);
    bool LoadXMAP(const KQString& fileName, const std::string& bytes, KQArray<KQMapGuid>& guids);
    // The model of a loaded XQOB of that name with one more reference; null when none.
    KQConvertedModelRefCounted* FindLoadedQOBModel(const char* name);
    // A new XQOB's model with one reference for the caller.
    bool LoadXQOB(const char* name, std::istream& in, std::uint32_t memoryBlock, KQConvertedModel*& model);
    bool LoadXQOB(const char* name, const std::string& bytes, std::uint32_t memoryBlock, KQConvertedModel*& model);
    // A new node tree of a loaded XPOB; null when none is loaded or its nodes fail.
    KQNode* CreatePOBNode(const char* name);
    // A new XPOB's node tree.
    bool LoadXPOB(const char* name, std::istream& in, std::uint32_t memoryBlock, KQNode*& node, bool sky);
    bool LoadXPOB(const char* name, const std::string& bytes, std::uint32_t memoryBlock, KQNode*& node, bool sky);

    // --- the chunk readers the files share ----------------------------------------------
    // The header of the file kind (tag and version 4.2 or later), with its messages.
    static bool ReadFileHeader(KQConvertedReader& in, const char* kind, const KQString& name);
    // A chunk header of that tag and major version; the mismatch texts name the tag read.
    static bool ReadChunk(KQConvertedReader& in, const char* tag, std::uint32_t major, const char* tagText,
                          const char* versionText, KQConvertedChunkHeader* header = nullptr);
    bool ReadTextureChunk(KQConvertedReader& in, std::vector<KQTextureStage>& textures);
    bool ReadMemoryBlockChunk(KQConvertedReader& in, const char* name, std::uint32_t memoryBlock,
                              const std::vector<KQTextureStage>& textures, std::uint32_t kind,
                              KQComPtr<KQMemoryBlockBase>& block);
    bool ReadCollisionChunk(KQConvertedReader& in, KQCollisionChunk& chunk);
    // One node and its children over the block's models; depth counts the nesting.
    bool ReadNodeChunk(KQConvertedReader& in, KQNode*& node, KQMemoryBlockBase& block, std::uint32_t depth = 0);

private:
    bool ReadTemplates(KQConvertedReader& in, KQMemoryBlockBase& block);
    bool ReadMaterials(KQConvertedReader& in, KQMemoryBlockBase& block, const std::vector<KQTextureStage>& textures,
                       std::uint32_t kind);
    bool ReadPhysics(KQConvertedReader& in, KQMemoryBlockBase& block);
    bool ReadModels(KQConvertedReader& in, KQMemoryBlockBase& block);
    bool ReadRoom(KQConvertedReader& in, Scene& scene, const KQComPtr<KQMemoryBlockBase>& block);
    bool ReadActors(KQConvertedReader& in, Scene& scene, KQMemoryBlockBase& block);
    bool ReadOccluders(KQConvertedReader& in, Scene& scene);
    bool ReadLights(KQConvertedReader& in, Scene& scene);
    bool ReadGuids(KQConvertedReader& in, KQArray<KQMapGuid>& guids);
    // Unregisters and destroys a model block after a failed load: its models' references
    // and the loader's are given back.
    static void DiscardBlock(KQComPtr<KQMemoryBlockBase>& block);
};

// The converted-level load the portal renderer calls.
bool KQLoadConvertedMap(const KQString& fullPath, std::istream& in, KQArray<KQMapGuid>& guids);
// Every byte of the stream (the stream is read to its end).
std::string KQReadWholeStream(std::istream& in);
