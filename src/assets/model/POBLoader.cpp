/*
 * Builds a scene node tree from an object stream. Load opens the stream, ReadPOB walks its
 * sections in file order, LoadModels puts the models into the renderer's model manager, and
 * LoadNode then recursively builds nodes that find those models by id, so models must come before
 * nodes. The loader holds one reference to each listed model until the nodes have taken theirs,
 * and ReleaseModels drops them on success and failure alike. gPOBFileState keeps this file's
 * version because reading a referenced model file overwrites the shared gTokenFileState.
 */
#include "assets/model/POBLoader.h"

#include <cmath>
#include <sstream>

#include "assets/model/KQModelEdit.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "render/KQRenderer.h"
#include "scene/node/KQDestructNode.h"
#include "scene/node/KQModelNode.h"
#include "scene/node/KQNode.h"

KQTokenFileState gPOBFileState;

namespace {

// The size of a chunk header with an empty name: size, type, version and name length, four bytes
// each.
constexpr std::uint32_t kHeaderBytes = 16;
// The smallest destruct part on file: header 16, model id 16, set number 4 and matrix 48, together
// 84 bytes.
constexpr std::uint32_t kPartBytes = kHeaderBytes + 16 + 4 + 48;

// The loader's sky-model flag for one load, its previous value back on every return.
class SkyFlagScope {
public:
    SkyFlagScope(KQQOBLoader& loader, bool sky) : mLoader(loader), mPrevious(loader.GetSkyModel()) {
        loader.SetSkyModel(sky);
    }
    ~SkyFlagScope() { mLoader.SetSkyModel(mPrevious); }
    SkyFlagScope(const SkyFlagScope&) = delete;
    SkyFlagScope& operator=(const SkyFlagScope&) = delete;

private:
    KQQOBLoader& mLoader;
    bool mPrevious;
};

// Null without a renderer, for an unknown id, or for a model that is not a KQModel. No reference
// is added here, so a caller that keeps the model must add one.
KQModel* FindModel(const KQTokenGuid& id) {
    KQRenderer* renderer = KQRenderer::Get();
    return renderer ? dynamic_cast<KQModel*>(renderer->GetModelManager().FindModelByID(id)) : nullptr;
}

}  // namespace

POBLoader::~POBLoader() { ReleaseModels(); }

void POBLoader::RecordFileIdentity(const std::string&, const KQTokenGuid&) {}

// Gives back one reference per listed model. Emptying the list afterwards means that a second
// call, such as the destructor's after ReadPOB, releases nothing twice.
void POBLoader::ReleaseModels() {
    Clear();
    KQRenderer* renderer = KQRenderer::Get();
    for (IKQModel* model : mModelList) {
        if (renderer) renderer->GetModelManager().ReleaseModel(model);
        else model->DecRefCount();
    }
    mModelList.clear();
}

// Takes over one reference that the caller already holds; the caller must not release it
// afterwards.
void POBLoader::ListModel(IKQModel* model) {
    for (IKQModel* listed : mModelList) {
        if (listed == model) {
            // Listed once: the second reference goes back at once.
            if (KQRenderer* renderer = KQRenderer::Get()) renderer->GetModelManager().ReleaseModel(model);
            return;
        }
    }
    mModelList.push_back(model);
}

KQNode* POBLoader::Load(const char* fileName, std::uint32_t memoryBlock, bool skyModel) {
    const std::string name = fileName ? fileName : "";
    KQModSystem* mods = KQModSystem::Get();
    KQString fullPath;
    std::istream* in = nullptr;
    if (mods && mods->FindFile(KQString(name.c_str()), &fullPath)) in = mods->OpenForReadBinary(fullPath);
    if (!in) {
        Artist("POBLoader: Could not find " + name + "\n");
        return nullptr;
    }
    // Closes the stream on return, once ReadPOB has finished with it.
    KQModStreamCloser closer(in);
    return ReadPOB(*in, memoryBlock, skyModel, name.c_str());
}

KQNode* POBLoader::ReadPOB(std::istream& stream, std::uint32_t memoryBlock, bool skyModel, const char* fileName) {
    SkyFlagScope sky(*this, skyModel);
    KQTokenReader in(stream, fileName);
    KQNode* root = nullptr;
    // The common way out on failure. It captures root by reference, so it also frees a tree built
    // before a later step fails, such as the EndPOB check.
    auto fail = [&](const std::string& text) -> KQNode* {
        Artist(text);
        delete root;
        ReleaseModels();
        return nullptr;
    };
    // The opening token only has to contain the word, while the later tokens must match exactly.
    if (in.String().find("BeginPOB") == std::string::npos || !in.Ok()) {
        return fail("POBLoader: stream is not a valid POB.\n");
    }
    gPOBFileState.version = in.Float("file version");
    // The inherited section readers choose their record layouts by the shared version, so it must
    // be set before LoadMaterials.
    gTokenFileState.version = gPOBFileState.version;
    // Only files from 8.0 on carry the id here; reading it from a 7.x file would take 16 bytes of
    // the fields that follow.
    if (gPOBFileState.version >= 8.0f) gPOBFileState.guid = in.Guid();
    gPOBFileState.exportTime = in.U32();
    if (!in.Ok()) return fail("POBLoader: stream is not a valid POB.\n");
    if (in.String() != "BeginModel" || !in.Ok()) return fail("POBLoader: stream error reading BeginModel token\n");
    if (!LoadMaterials(in, memoryBlock)) return fail("POBLoader: stream could not load materials.\n");
    if (!LoadGeometry(in, memoryBlock)) return fail("POBLoader: stream could not load geometries.\n");
    if (!LoadModels(in, memoryBlock)) return fail("POBLoader: stream could not load geometry.\n");
    if (in.String() != "EndModel" || !in.Ok()) return fail("POBLoader: stream error reading EndModel token\n");
    KQChunkHeader header;
    if (!in.ChunkHeader(header) || header.size == 0 || header.type != kChunk_ObjectList) {
        return fail("MAPLoader: Error reading object list header.\n");
    }
    const std::int32_t objects = in.Long();
    if (in.Ok() && objects != 1) KQChannelLine(0, fileName, " - object list names ", objects, " objects; one read");
    // This is the object's outer header. The node's own header comes next and is read by LoadNode.
    if (!in.ChunkHeader(header) || header.size == 0 ||
        (header.type != kChunk_ObjectNode && header.type != kChunk_ObjectNodeAlt && header.type != kChunk_GroupNode)) {
        return fail("POBLoader: Error reading object header. Incorrect node type? - " + header.name + "\n");
    }
    root = LoadNode(in, memoryBlock, nullptr, 0);
    if (!root) return fail("POBLoader: Could not load POB Node\n");
    root->UpdateBoundingSphere();
    root->Update();
    if (in.String() != "EndPOB" || !in.Ok()) return fail("POBLoader: stream error reading EndPOB token\n");
    // The nodes hold their own references by now, so dropping the loader's leaves their models in
    // place.
    ReleaseModels();
    return root;
}

bool POBLoader::LoadModels(KQTokenReader& in, std::uint32_t memoryBlock) {
    KQChunkHeader header;
    if (!in.ChunkHeader(header) || header.size == 0 || header.type != kChunk_GeometryList) {
        Artist("POBLoader: Error loading geometry chunk header\n");
        return false;
    }
    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer) return false;
    KQModelManager& models = renderer->GetModelManager();
    // A model entry takes at least 17 bytes, a header and the flag that tells a file reference
    // from an embedded model. A count that cannot fit is refused before the loop.
    const std::uint32_t count = in.CountLong(kHeaderBytes + 1, 0xFFFFu, "model count");
    for (std::uint32_t i = 0; i < count && in.Ok(); ++i) {
        if (!in.ChunkHeader(header) || header.type != kChunk_Model) {
            Artist("MAPLoader: Model " + std::to_string(i) + " is not a model chunk, but is type " +
                   std::to_string(header.type) + "\n");
            return false;
        }
        KQTokenLower(header.name);
        if (in.Bool()) {
            const std::string file = in.String();
            if (!in.Ok()) return false;
            IKQModel* model = models.FindModelByName(file.c_str());
            // A model found by name gets a reference here, so that ListModel has one to take over,
            // as it does for one from GetModel.
            if (model) model->IncRefCount();
            else model = models.GetModel(file.c_str(), memoryBlock);
            // Reading that file left its own version behind: the rest of this file has ours.
            gTokenFileState.version = gPOBFileState.version;
            if (!model) {
                // Its nodes stay without a model.
                KQChannelLine(0, in.GetFileName(), " - model file ", file, " does not load");
                continue;
            }
            ListModel(model);
            // The model's id is the id its file's model section left (also for a model
            // loaded before this file).
            RecordFileIdentity(file, model->GetModelID());
            continue;
        }
        const KQTokenGuid id = in.Guid();
        if (!in.Ok()) return false;
        // A model already registered under this id is shared, not read again. Its chunk header is
        // still checked, because the header's size is what brings the reader to the next entry.
        if (models.FindModelByID(id)) {
            if (!in.ChunkHeader(header) || header.size == 0 || header.type != kChunk_Model) {
                Artist("MAPLoader: LoadRooms " + std::to_string(i) + " is not a room chunk, but is type " +
                       std::to_string(header.type) + "\n");
                return false;
            }
            in.Skip(header.size);
            continue;
        }
        IKQModel* made = models.CreateModelEdit(header.name.c_str(), memoryBlock);
        auto* model = dynamic_cast<KQModelEdit*>(made);
        if (!model) {
            if (made) models.ReleaseModel(made);
            return false;
        }
        // Listed before its chunk is read, so that a failed read releases it through
        // ReleaseModels.
        ListModel(model);
        if (!LoadModelChunk(in, model, memoryBlock)) {
            Artist("MAPLoader: Could not load geometry chunk for room, model = " + header.name + "\n");
            return false;
        }
    }
    return in.Ok();
}

// Hands the node its name and the 48 bytes after it as a stream of their own, so the node cannot
// read past its record. The length is checked before the buffer is allocated.
bool POBLoader::ReadNodeData(KQTokenReader& in, KQNode& node) {
    const std::uint32_t length = in.U32();
    if (!in.Ok() || length >= 65535u || std::uint64_t{length} + 48 > in.Left()) {
        in.Fail("node name length", length);
        return false;
    }
    std::string record(4 + std::size_t{length} + 48, '\0');
    // The length was already consumed, so it is put back in front, low byte first: 300 becomes 2C
    // 01 00 00. The whole record is then 4 + 300 + 48 = 352 bytes.
    for (int b = 0; b < 4; ++b) record[static_cast<std::size_t>(b)] = static_cast<char>((length >> (8 * b)) & 0xFFu);
    in.Bytes(record.data() + 4, std::uint64_t{length} + 48);
    if (!in.Ok()) return false;
    std::istringstream data(record);
    if (!node.Read(data)) {
        in.Fail("node record refused by the node; name length", length);
        return false;
    }
    return true;
}

// The nodes LoadNode returns are ignored because children attach themselves to node. A null does
// not mean failure either, since destruct parts and unsupported chunks return it too; the reader's
// state decides.
bool POBLoader::ReadChildren(KQTokenReader& in, std::uint32_t memoryBlock, KQNode* node, std::uint32_t depth) {
    // Each child needs at least a header, so 160 bytes left allow no more than 10 children.
    const std::uint32_t children = in.CountLong(kHeaderBytes, 0xFFFFFFFFu, "child count");
    for (std::uint32_t c = 0; c < children && in.Ok(); ++c) LoadNode(in, memoryBlock, node, depth + 1);
    return in.Ok();
}

KQNode* POBLoader::LoadNode(KQTokenReader& in, std::uint32_t memoryBlock, KQNode* parent, std::uint32_t depth) {
    // Bounds the recursion, so that a deeply nested file fails its load instead of exhausting the
    // stack. The root has depth 0.
    if (depth >= kMaxDepth) {
        in.Fail("node tree deeper than the limit; depth", depth);
        return nullptr;
    }
    KQChunkHeader header;
    if (!in.ChunkHeader(header)) return nullptr;
    // A node given to a parent belongs to it; a failing root is freed here.
    auto made = [&](KQNode* node, bool ok) -> KQNode* {
        if (ok) return node;
        if (!parent) delete node;
        return nullptr;
    };
    switch (header.type) {
        case kChunk_ModelNode: {
            auto* node = new KQModelNode();
            node->SetName(KQString(header.name.c_str()));
            // Attached before its data is read, so from here on a failure leaves the node to its
            // parent.
            if (parent) parent->AddChild(node);
            if (!ReadNodeData(in, *node)) return made(node, false);
            const KQTokenGuid id = in.Guid();
            // Read only to move past it; the value is not kept.
            in.Float("LOD distance");
            if (!in.Ok()) return made(node, false);
            // An unknown id is no failure: the node stays without a model and its children are
            // still read.
            if (KQModel* model = FindModel(id)) {
                model->IncRefCount();
                node->SetModel(model);
            }
            return made(node, ReadChildren(in, memoryBlock, node, depth));
        }
        case kChunk_GroupNode: {
            auto* node = new KQNode();
            node->SetMemoryBlock(static_cast<std::int32_t>(memoryBlock));
            node->SetName(KQString(header.name.c_str()));
            if (parent) parent->AddChild(node);
            if (!ReadNodeData(in, *node)) return made(node, false);
            return made(node, ReadChildren(in, memoryBlock, node, depth));
        }
        case kChunk_DestructPart: {
            const KQTokenGuid id = in.Guid();
            const std::uint32_t set = in.U32();
            const KQTokenMatrix matrix = in.Matrix("destruct part matrix");
            if (!in.Ok()) return nullptr;
            auto* owner = parent && parent->GetType() == kObjectType_ModelNode ? static_cast<KQModelNode*>(parent) : nullptr;
            const std::uint32_t sets = owner ? owner->GetNumberOfPartGroups() : 0;
            // A set may lie beyond the owner's present groups only by as many parts as could still
            // follow. With 2 groups and 840 bytes left the highest is 2 + 840 / 84 = 12. Staying
            // below 0xFFFF also keeps the later 16-bit cast exact.
            if (set >= 0xFFFFu || set > sets + in.Left() / kPartBytes) {
                in.Fail("destruct set number", set);
                return nullptr;
            }
            KQModel* model = FindModel(id);
            // The record is fully read by now, so a part dropped here or below leaves the reader
            // at the next sibling and the load goes on.
            if (!model || !owner) return nullptr;
            KQBoundbox box;
            model->GetBoundingBox(box);
            const KQVector3 extent = box.GetMax() - box.GetMin();
            // Written as a negated test so that an extent that is not a number is rejected along
            // with one that is too thin.
            if (!(extent.x > kMinPartExtent && extent.y > kMinPartExtent && extent.z > kMinPartExtent)) return nullptr;
            // The first row's length serves as the scale for all three rows: a first row of (2, 0,
            // 0) gives scale 2 and the rotation row (1, 0, 0).
            const float scale = std::sqrt(matrix.GetAxis(0).LengthSquared());
            if (!std::isfinite(scale) || !(scale > 0.0f)) return nullptr;
            KQTransform placement;
            placement.SetTranslation(matrix.GetTranslation());
            placement.SetScale(scale);
            KQMatrix33 rotation;
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) rotation(r, c) = matrix.m[3 * r + c] / scale;
            }
            placement.SetRotation(rotation);
            // FindModel added no reference, so the part's own is taken here, before the loader
            // drops its list.
            model->IncRefCount();
            owner->AddDestructPart(static_cast<std::uint16_t>(set), new KQDestructNode(model, placement));
            return nullptr;
        }
        default:
            KQChannelText(0, "MAPLoader: Unsupported object found: ", header.name, "\n");
            // Skipping the body lets the next sibling's header be read. As a child the chunk is
            // just left out; as the root its null fails the load.
            in.Skip(header.size);
            return nullptr;
    }
}

// Reads into memory block 0 with the sky flag set. The caller owns the returned tree, and gets
// null when the load fails.
KQNode* KQLoadSkyNode(const char* fileName) {
    POBLoader loader;
    return loader.Load(fileName, 0, true);
}
