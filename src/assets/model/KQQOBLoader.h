// KQQOBLoader: reads a QOB model file (versions 7.x, 8.0 and above) into an editable model:
// the file's textures and materials, the vertex and index data of its meshes (geometries),
// the model with its meshes, levels of detail, helper points and physics block. What it
// creates goes to the renderer's registries, where later files find and share it by id.
// The POB and map loaders read their model portions with the same section readers. Every
// count, index and id read from a file is checked before use: a damaged file fails its load
// with a line naming the file and never leaves a mesh without its material or geometry.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "assets/model/KQTokenReader.h"
#include "render/IKQSurface.h"
#include "render/KQComPtr.h"
#include "render/KQTextureStage.h"
#include "render/resources/KQPhysicsChunk.h"
#include "scene/geometry/KQMeshGeometry.h"
#include "scene/material/KQMaterial.h"

class KQModelEdit;
class KQTriListMesh;

class KQQOBLoader {
public:
    KQQOBLoader() = default;
    virtual ~KQQOBLoader();
    KQQOBLoader(const KQQOBLoader&) = delete;
    KQQOBLoader& operator=(const KQQOBLoader&) = delete;

    // Opens the file through the mod file system and reads it.
    bool Load(const char* fileName, KQModelEdit* model, std::uint32_t memoryBlock);
    // fileName names the stream in the failure lines.
    bool ReadQOB(std::istream& in, KQModelEdit* model, std::uint32_t memoryBlock, const char* fileName = "QOB stream");

    // The section readers, for the model, object and map files alike; each obeys the
    // version the file's header left in gTokenFileState.
    bool LoadMaterials(KQTokenReader& in, std::uint32_t memoryBlock);
    bool LoadGeometry(KQTokenReader& in, std::uint32_t memoryBlock);
    bool LoadModel(KQTokenReader& in, KQModelEdit* model, std::uint32_t memoryBlock);
    bool LoadModelChunk(KQTokenReader& in, KQModelEdit* model, std::uint32_t memoryBlock);
    // A collision mesh record into the chunk; false (the chunk emptied) for one that
    // does not fit or indexes past its vertices.
    static bool ReadCollisionChunk(KQTokenReader& in, KQCollisionChunk& chunk);
    // Empties the texture, material and geometry lists of the file just read.
    void Clear();

    void SetSkyModel(bool sky) { mSkyModel = sky; }
    bool GetSkyModel() const { return mSkyModel; }
    void SetVerbose(bool verbose) { mVerbose = verbose; }

protected:
    struct TextureRecord {
        std::string name;
        KQComPtr<IKQSurface> surface;
        std::uint32_t mode = 0;
        std::uint32_t stageWord = 5;
        KQVector2 scale{1.0f, 1.0f};
        KQVector2 offset{0.0f, 0.0f};
        std::uint32_t animationKind = 0;
        KQVector2 scrollSpeed{0.0f, 0.0f};
        float thirdSpeed = 0.0f;
        float frameTime = 0.0f;
        std::vector<std::string> frameNames;
        std::uint32_t animationWord = 0;
    };

    bool ReadTexture(KQTokenReader& in, TextureRecord& record, std::uint32_t memoryBlock);
    bool ReadMaterial(KQTokenReader& in, std::uint32_t index, std::uint32_t memoryBlock);
    // The stage from texture index; false for an index that names no texture. -1: none.
    bool ApplyStage(KQTokenReader& in, KQMaterial& material, std::uint32_t stage, std::int32_t texture);
    bool ReadMeshMaterial(KQTokenReader& in, KQTriListMesh& mesh, std::uint32_t memoryBlock);
    KQTriListMesh* ReadMesh(KQTokenReader& in, std::uint32_t memoryBlock);
    bool LoadPhysics(KQTokenReader& in, KQModelEdit* model, std::uint32_t memoryBlock);
    // Logs on channel 2 behind "ARTIST_OUT: ".
    static void Artist(const std::string& text);

    bool mSkyModel = false;
    bool mVerbose = false;
    std::vector<TextureRecord> mTextures;
    std::vector<KQComPtr<KQMaterial>> mMaterials;
    std::vector<KQComPtr<KQMeshGeometry>> mGeometries;
    // Vertex and index bytes of the mesh being read, kept between meshes.
    std::vector<std::uint8_t> mVertexScratch;
    std::vector<std::uint16_t> mIndexScratch;
};
