// Converted models and objects: loaded once into a block registered under the file name,
// then shared: a model by its count, an object by building a new node tree from the node
// bytes the block keeps.
#include <string>

#include "assets/converted/KQMAPLoaderXbox.h"
#include "assets/converted/KQMemoryBlockManagerXbox.h"
#include "scene/node/KQNode.h"

// A counted block holds one reference for each model from its construction, so clearing the
// pointer alone would leave it alive and registered. Take a new block of 3 models held by this
// pointer: the count is 4, ReleaseUnusedModels brings it to 1, and clearing the pointer brings it
// to 0 and deletes it. A null pointer passes through unharmed, since the cast then gives null.
void KQMAPLoaderXbox::DiscardBlock(KQComPtr<KQMemoryBlockBase>& block) {
    if (auto* counted = dynamic_cast<KQCountedModelBlock*>(block.Get())) counted->ReleaseUnusedModels();
    block = nullptr;
}

// A hit already counts as a use: UseModel raises the model's count before the pointer is returned,
// so the caller has one count to give back. The answer is null without a manager, for a name not
// registered, and for a name that belongs to another kind of block.
KQConvertedModelRefCounted* KQMAPLoaderXbox::FindLoadedQOBModel(const char* name) {
    KQMemoryBlockManagerXbox* manager = KQMemoryBlockManagerXbox::Get();
    KQComPtr<KQMemoryBlockBase> block = manager ? manager->FindBlock(name) : nullptr;
    auto* qob = dynamic_cast<KQMemoryBlockQOB*>(block.Get());
    if (!qob || !qob->UseModel(0)) return nullptr;
    return qob->GetCountedModel(0);
}

bool KQMAPLoaderXbox::LoadXQOB(const char* name, std::istream& in, std::uint32_t memoryBlock,
                               KQConvertedModel*& model) {
    return LoadXQOB(name, KQReadWholeStream(in), memoryBlock, model);
}

bool KQMAPLoaderXbox::LoadXQOB(const char* name, const std::string& bytes, std::uint32_t memoryBlock,
                               KQConvertedModel*& model) {
    // Cleared first, so that each refusal below leaves the caller with null and not an old
    // pointer.
    model = nullptr;
    const KQString fileName(name ? name : "");
    KQConvertedReader in(bytes.data(), bytes.size());
    if (!ReadFileHeader(in, "XQOB", fileName)) return false;
    std::vector<KQTextureStage> textures;
    if (!ReadTextureChunk(in, textures)) return KQ_CONVERTED_REFUSE("Failed to load texture chunk in file ", fileName.CStr());
    KQComPtr<KQMemoryBlockBase> block;
    if (!ReadMemoryBlockChunk(in, fileName.CStr(), memoryBlock, textures, kConverted_Model, block)) {
        // Without this the model's own reference would keep the half-read block under its name,
        // and Register would refuse the next load of the same file.
        DiscardBlock(block);
        return KQ_CONVERTED_REFUSE("Failed to load video memory block in file ", fileName.CStr());
    }
    auto* qob = static_cast<KQMemoryBlockQOB*>(block.Get());
    // The count must go up before the local pointer ends. The block stands at 2 here, one for the
    // model and one for the pointer; on return it falls to 1, and the model in use keeps it
    // loaded.
    qob->UseModel(0);
    model = qob->GetCountedModel(0);
    return true;
}

// Each call parses the kept bytes again, so callers get separate trees over the same block's
// models. The local pointer holds the block while the nodes are read.
KQNode* KQMAPLoaderXbox::CreatePOBNode(const char* name) {
    KQMemoryBlockManagerXbox* manager = KQMemoryBlockManagerXbox::Get();
    KQComPtr<KQMemoryBlockBase> block = manager ? manager->FindBlock(name) : nullptr;
    auto* pob = dynamic_cast<KQMemoryBlockPOB*>(block.Get());
    if (!pob) return nullptr;
    const std::string& bytes = pob->GetNodeBytes();
    KQConvertedReader in(bytes.data(), bytes.size());
    KQNode* node = nullptr;
    if (!ReadNodeChunk(in, node, *pob)) {
        KQ_CONVERTED_REFUSE("Failed to load node for file ", name ? name : "");
        return nullptr;
    }
    return node;
}

bool KQMAPLoaderXbox::LoadXPOB(const char* name, std::istream& in, std::uint32_t memoryBlock, KQNode*& node, bool sky) {
    return LoadXPOB(name, KQReadWholeStream(in), memoryBlock, node, sky);
}

bool KQMAPLoaderXbox::LoadXPOB(const char* name, const std::string& bytes, std::uint32_t memoryBlock, KQNode*& node,
                               bool sky) {
    node = nullptr;
    const KQString fileName(name ? name : "");
    KQConvertedReader in(bytes.data(), bytes.size());
    if (!ReadFileHeader(in, "XPOB", fileName)) return false;
    std::vector<KQTextureStage> textures;
    if (!ReadTextureChunk(in, textures)) return KQ_CONVERTED_REFUSE("Failed to load texture chunk in file ", fileName.CStr());
    KQComPtr<KQMemoryBlockBase> block;
    if (!ReadMemoryBlockChunk(in, fileName.CStr(), memoryBlock, textures, sky ? kConverted_SkyObject : kConverted_Object,
                              block)) {
        DiscardBlock(block);
        return KQ_CONVERTED_REFUSE("Failed to load video memory block in file ", fileName.CStr());
    }
    // The node chunk is kept as stored, its header with it: its size word bounds the copy.
    const std::size_t start = in.Offset();
    const KQConvertedChunkHeader header = in.ChunkHeader();
    // The size word comes from the file, so it is checked against the bytes left before anything
    // is taken. The copy below relies on this check to stay inside the input.
    const std::uint8_t* payload = in.Ok() && header.size <= in.Left() ? in.Take(header.size) : nullptr;
    auto* pob = static_cast<KQMemoryBlockPOB*>(block.Get());
    if (!payload) {
        DiscardBlock(block);
        return KQ_CONVERTED_REFUSE("Failed to load node for file ", fileName.CStr());
    }
    // The 16 bytes are the chunk header in front of the payload: a size word of 100 gives a copy
    // of 116 bytes from start.
    std::string nodeBytes(bytes.data() + start, std::size_t{16} + header.size);
    // The first tree is read from the copy, not from the file's bytes, so it takes the same path
    // as the later ones from CreatePOBNode.
    KQConvertedReader nodeIn(nodeBytes.data(), nodeBytes.size());
    if (!ReadNodeChunk(nodeIn, node, *pob)) {
        DiscardBlock(block);
        return KQ_CONVERTED_REFUSE("Failed to load node for file ", fileName.CStr());
    }
    // Moved only after the read, because nodeIn points into this string's buffer.
    pob->SetNodeBytes(std::move(nodeBytes));
    // Models no node uses would otherwise keep the block loaded after the last tree.
    pob->ReleaseUnusedModels();
    // The local pointer ends here. From now on the models the tree took hold the block; if nothing
    // took one, the block is deleted on this return.
    return true;
}
