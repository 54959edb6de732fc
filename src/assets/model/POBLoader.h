// POBLoader: reads a POB file, one placeable object: the models it uses (embedded, or named
// as QOB files of their own) and the tree of scene nodes that places them: model nodes,
// group nodes and the breakable parts of a model node's destruct sets. The sky-model flag
// given to a load holds for that load only. A load that fails frees the nodes it made and
// gives back the model references it took; node trees deeper than kMaxDepth are refused.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "assets/model/KQQOBLoader.h"

class IKQModel;
class KQNode;

// What the last POB header read (its version is also the current file version).
extern KQTokenFileState gPOBFileState;

class POBLoader : public KQQOBLoader {
public:
    static constexpr std::uint32_t kMaxDepth = 64;
    // A breakable part is made only when its model is larger than this in every extent.
    static constexpr float kMinPartExtent = 0.01f;

    POBLoader() = default;
    ~POBLoader() override;

    // Through the mod file system; null with a line when the file is missing or unusable.
    KQNode* Load(const char* fileName, std::uint32_t memoryBlock, bool skyModel);
    KQNode* ReadPOB(std::istream& in, std::uint32_t memoryBlock, bool skyModel, const char* fileName = "POB stream");

    // The model list section; its models are listed with one reference each for the load.
    bool LoadModels(KQTokenReader& in, std::uint32_t memoryBlock);
    // One node record below parent (null: the root). Null when the record makes no node
    // (a breakable part, a skipped kind) or fails (then in is failed).
    KQNode* LoadNode(KQTokenReader& in, std::uint32_t memoryBlock, KQNode* parent, std::uint32_t depth = 0);
    // Gives back the load's model references and clears the section lists.
    void ReleaseModels();

    // An external model file and the id its header carried; the map loader records them.
    virtual void RecordFileIdentity(const std::string& fileName, const KQTokenGuid& id);

private:
    bool ReadChildren(KQTokenReader& in, std::uint32_t memoryBlock, KQNode* node, std::uint32_t depth);
    // The node record of a map or model file (name, matrix) handed to the node's own reader.
    static bool ReadNodeData(KQTokenReader& in, KQNode& node);
    void ListModel(IKQModel* model);

    std::vector<IKQModel*> mModelList;
};

// The sky's model loader: the POB file's node tree with sky materials.
KQNode* KQLoadSkyNode(const char* fileName);
