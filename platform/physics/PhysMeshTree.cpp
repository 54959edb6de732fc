// The mesh shape's bounding-volume tree: built over the sub-parts, or read back from the
// layer's own stored form, which lists every field little-endian and is checked against the
// mesh before the kit may walk it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/physics/PhysInternal.h"
#include "platform/physics/PhysReport.h"

namespace plat::phys {

namespace {

constexpr std::uint32_t kTreeMagic = 0x45525450;  // "PTRE"
// ReadTree accepts this number alone, so a change to the fields or their order in Write needs a
// new one; otherwise older streams would be read with the wrong layout.
constexpr std::uint32_t kTreeVersion = 1;
// Quantized leaves keep the sub-part in 10 bits and the triangle in 21.
constexpr std::int32_t kQuantizedMaxParts = 1 << 10;
constexpr std::int32_t kQuantizedMaxTriangles = 1 << 21;

// The kit's tree with its stored fields reachable, for writing and checking them.
class StoredTree : public btOptimizedBvh {
public:
    void Write(std::ostream& out) const;
    bool Read(std::istream& in, const btTriangleIndexVertexArray& meshes);
    void LeafOrder(std::vector<std::vector<std::uint32_t>>& order) const;
};

// The kit walks a tree against a ray without a stack, node by node in the array's order
// (skipping the subtrees the ray misses), so the leaves meet the ray in that order.
void StoredTree::LeafOrder(std::vector<std::vector<std::uint32_t>>& order) const {
    // Files one leaf under its part and triangle. The caller has sized the table, so a number
    // outside it is dropped and the table never grows.
    const auto note = [&order](int part, int triangle, int node) {
        if (part < 0 || triangle < 0 || static_cast<std::size_t>(part) >= order.size()) return;
        std::vector<std::uint32_t>& leaves = order[static_cast<std::size_t>(part)];
        // A triangle listed twice is met first at its first leaf.
        if (static_cast<std::size_t>(triangle) < leaves.size() && leaves[static_cast<std::size_t>(triangle)] == kNoLeaf) {
            leaves[static_cast<std::size_t>(triangle)] = static_cast<std::uint32_t>(node);
        }
    };
    // A tree fills just one of the two node arrays, and this flag tells which.
    if (m_useQuantization) {
        const int count = std::min(m_curNodeIndex, m_quantizedContiguousNodes.size());
        for (int i = 0; i < count; ++i) {
            const btQuantizedBvhNode& node = m_quantizedContiguousNodes[i];
            if (node.isLeafNode()) note(node.getPartId(), node.getTriangleIndex(), i);
        }
    } else {
        const int count = std::min(m_curNodeIndex, m_contiguousNodes.size());
        for (int i = 0; i < count; ++i) {
            const btOptimizedBvhNode& node = m_contiguousNodes[i];
            // Unquantized nodes mark a leaf by an escape index of -1; for an inner node the part
            // and triangle fields mean nothing.
            if (node.m_escapeIndex == -1) note(node.m_subPart, node.m_triangleIndex, i);
        }
    }
}

template <typename T>
void Put(std::ostream& out, T value) {
    // The width stored is that of T, so the calls here name T outright rather than let it follow
    // the argument's type.
    out.write(reinterpret_cast<const char*>(&value), sizeof(T));
}
template <typename T>
bool Get(std::istream& in, T& value) {
    return static_cast<bool>(in.read(reinterpret_cast<char*>(&value), sizeof(T)));
}
void PutVector(std::ostream& out, const btVector3& v) {
    // The cast to float keeps the stored width at four bytes a component even where the kit's
    // scalar is a double. The vector's fourth component is left out.
    for (int i = 0; i < 3; ++i) Put<float>(out, static_cast<float>(v[i]));
}
// Infinities and NaNs are refused here because a NaN makes comparisons false and would slip
// through tests such as extent < 0 in Read. The vector is set only when all three components are
// good.
bool GetVector(std::istream& in, btVector3& v) {
    float f[3];
    for (float& value : f) {
        if (!Get(in, value) || !std::isfinite(value)) return false;
    }
    v.setValue(f[0], f[1], f[2]);
    return true;
}
void PutQuantized(std::ostream& out, const unsigned short q[3]) {
    for (int i = 0; i < 3; ++i) Put<std::uint16_t>(out, q[i]);
}
bool GetQuantized(std::istream& in, unsigned short q[3]) {
    for (int i = 0; i < 3; ++i) {
        if (!Get(in, q[i])) return false;
    }
    return true;
}

// The part is proven to be in range before it indexes the mesh array, so the order of the tests
// matters. The triangle is held to its own part's count: with parts of 12 and 4 triangles, part 1
// takes triangle 3 but not 4.
bool LeafInMesh(std::int32_t part, std::int32_t triangle, const btTriangleIndexVertexArray& meshes) {
    return part >= 0 && part < meshes.getNumSubParts() && triangle >= 0 &&
           triangle < meshes.getIndexedMeshArray()[part].m_numTriangles;
}

// The order and widths here must match Read step by step. A quantized node takes 16 bytes, an
// unquantized one 36 and a subtree header 20, so a quantized tree of 3 nodes and 1 header takes 4
// + 36 + 12 + 48 + 4 + 20 = 124 bytes.
void StoredTree::Write(std::ostream& out) const {
    Put<std::uint8_t>(out, m_useQuantization ? 1 : 0);
    // Three zero bytes fill the flag up to four; Read refuses the form if they hold anything else.
    Put<std::uint8_t>(out, 0);
    Put<std::uint16_t>(out, 0);
    PutVector(out, m_bvhAabbMin);
    PutVector(out, m_bvhAabbMax);
    PutVector(out, m_bvhQuantization);
    Put<std::int32_t>(out, static_cast<std::int32_t>(m_traversalMode));
    Put<std::int32_t>(out, m_curNodeIndex);
    if (m_useQuantization) {
        // The kit sizes the node array for 2n nodes and uses the first m_curNodeIndex.
        const int count = std::min(m_curNodeIndex, m_quantizedContiguousNodes.size());
        Put<std::int32_t>(out, count);
        for (int i = 0; i < count; ++i) {
            const btQuantizedBvhNode& node = m_quantizedContiguousNodes[i];
            PutQuantized(out, node.m_quantizedAabbMin);
            PutQuantized(out, node.m_quantizedAabbMax);
            // One word serves both kinds of node. Zero or above is a leaf, the part in the bits
            // above the triangle: part 3, triangle 5 is 3 * 2097152 + 5 = 6291461. Below zero is
            // an inner node, holding minus the number of nodes to step over when the ray misses
            // it.
            Put<std::int32_t>(out, node.m_escapeIndexOrTriangleIndex);
        }
    } else {
        const int count = std::min(m_curNodeIndex, m_contiguousNodes.size());
        Put<std::int32_t>(out, count);
        for (int i = 0; i < count; ++i) {
            const btOptimizedBvhNode& node = m_contiguousNodes[i];
            PutVector(out, node.m_aabbMinOrg);
            PutVector(out, node.m_aabbMaxOrg);
            Put<std::int32_t>(out, node.m_escapeIndex);
            Put<std::int32_t>(out, node.m_subPart);
            Put<std::int32_t>(out, node.m_triangleIndex);
        }
    }
    // The count is written for both kinds of tree, even when it is 0, since Read expects the field
    // either way.
    Put<std::int32_t>(out, m_SubtreeHeaders.size());
    for (int i = 0; i < m_SubtreeHeaders.size(); ++i) {
        const btBvhSubtreeInfo& header = m_SubtreeHeaders[i];
        PutQuantized(out, header.m_quantizedAabbMin);
        PutQuantized(out, header.m_quantizedAabbMax);
        Put<std::int32_t>(out, header.m_rootNodeIndex);
        Put<std::int32_t>(out, header.m_subtreeSize);
    }
}

// Fills the tree in Write's order and stops at the first value that does not fit the mesh. Fields
// read before that point stay overwritten, so after a false the tree is fit only to be freed.
bool StoredTree::Read(std::istream& in, const btTriangleIndexVertexArray& meshes) {
    std::uint8_t quantized = 0, pad8 = 0;
    std::uint16_t pad16 = 0;
    std::int32_t traversal = 0, nodeCount = 0;
    if (!Get(in, quantized) || !Get(in, pad8) || !Get(in, pad16) || quantized > 1 || pad8 != 0 || pad16 != 0) {
        return false;
    }
    if (!GetVector(in, m_bvhAabbMin) || !GetVector(in, m_bvhAabbMax) || !GetVector(in, m_bvhQuantization)) return false;
    if (!Get(in, traversal) || !Get(in, m_curNodeIndex) || !Get(in, nodeCount)) return false;
    // The number is checked while still an integer; the cast to the enum comes later.
    if (traversal < TRAVERSAL_STACKLESS || traversal > TRAVERSAL_RECURSIVE) return false;
    // Summed in 64 bits so that many large parts cannot overflow it, nor the doubling below. The
    // node count is tested against it before any array is sized, so a wrong count cannot ask for a
    // huge allocation: 2 triangles allow at most 4 nodes.
    std::int64_t triangles = 0;
    for (int p = 0; p < meshes.getNumSubParts(); ++p) triangles += meshes.getIndexedMeshArray()[p].m_numTriangles;
    // A tree over n triangles has 2n - 1 nodes; the kit walks from 0 to the node count.
    if (nodeCount <= 0 || nodeCount > 2 * triangles || m_curNodeIndex != nodeCount) return false;
    m_useQuantization = quantized != 0;
    // Quantizing a point inside the box must stay within 16 bits.
    for (int axis = 0; axis < 3; ++axis) {
        // For example, an extent of 100 with a scale of 655 reaches 65500 and passes, while 656
        // reaches 65600, which a 16-bit coordinate cannot hold.
        const btScalar extent = m_bvhAabbMax[axis] - m_bvhAabbMin[axis];
        if (extent < 0 || (m_useQuantization && (m_bvhQuantization[axis] < 0 ||
                                                 extent * m_bvhQuantization[axis] > 65535.0f))) {
            return false;
        }
    }
    m_traversalMode = static_cast<btTraversalMode>(traversal);
    if (m_useQuantization) {
        if (meshes.getNumSubParts() > kQuantizedMaxParts) return false;
        // The kit's array copies this value into the places it adds, so they hold zeros until the
        // stream fills them.
        btQuantizedBvhNode blank;
        std::memset(&blank, 0, sizeof blank);
        m_quantizedContiguousNodes.resize(nodeCount, blank);
        for (std::int32_t i = 0; i < nodeCount; ++i) {
            btQuantizedBvhNode& node = m_quantizedContiguousNodes[i];
            if (!GetQuantized(in, node.m_quantizedAabbMin) || !GetQuantized(in, node.m_quantizedAabbMax) ||
                !Get(in, node.m_escapeIndexOrTriangleIndex)) {
                return false;
            }
            // The kit negates the stored word of an inner node to get its escape index: the
            // word is checked as stored, before the kit may read it (the negation of the
            // lowest word has no value).
            const std::int32_t word = node.m_escapeIndexOrTriangleIndex;
            if (word >= 0) {
                if (!LeafInMesh(node.getPartId(), node.getTriangleIndex(), meshes)) return false;
            } else if (word < -(nodeCount - i)) {
                // A skip may land just past the last node but no further. At node 2 of 5 the
                // lowest word allowed is -3, which leads to 5, the end of the walk; -4 would carry
                // it beyond.
                return false;
            }
        }
    } else {
        btOptimizedBvhNode blank;
        std::memset(static_cast<void*>(&blank), 0, sizeof blank);
        m_contiguousNodes.resize(nodeCount, blank);
        for (std::int32_t i = 0; i < nodeCount; ++i) {
            btOptimizedBvhNode& node = m_contiguousNodes[i];
            if (!GetVector(in, node.m_aabbMinOrg) || !GetVector(in, node.m_aabbMaxOrg) || !Get(in, node.m_escapeIndex) ||
                !Get(in, node.m_subPart) || !Get(in, node.m_triangleIndex)) {
                return false;
            }
            // Here the escape index is stored as a plain positive step. It must be at least 1,
            // since a step of 0 would hold the walk on the same node for ever, and it must not
            // pass the end of the array.
            if (node.m_escapeIndex == -1) {
                if (!LeafInMesh(node.m_subPart, node.m_triangleIndex, meshes)) return false;
            } else if (node.m_escapeIndex < 1 || node.m_escapeIndex > nodeCount - i) {
                return false;
            }
        }
    }
    std::int32_t headerCount = 0;
    // Holding the headers to the node count bounds the resize below.
    if (!Get(in, headerCount) || headerCount < 0 || headerCount > nodeCount) return false;
    btBvhSubtreeInfo blankHeader;
    for (int k = 0; k < 3; ++k) blankHeader.m_quantizedAabbMin[k] = blankHeader.m_quantizedAabbMax[k] = 0;
    blankHeader.m_rootNodeIndex = 0;
    blankHeader.m_subtreeSize = 0;
    m_SubtreeHeaders.resize(headerCount, blankHeader);
    for (std::int32_t i = 0; i < headerCount; ++i) {
        btBvhSubtreeInfo& header = m_SubtreeHeaders[i];
        if (!GetQuantized(in, header.m_quantizedAabbMin) || !GetQuantized(in, header.m_quantizedAabbMax) ||
            !Get(in, header.m_rootNodeIndex) || !Get(in, header.m_subtreeSize)) {
            return false;
        }
        // The root is tested for a negative first, which keeps the subtraction from overflowing.
        // With 7 nodes and a root at 4, a subtree may hold up to 3.
        if (header.m_rootNodeIndex < 0 || header.m_subtreeSize < 1 ||
            header.m_subtreeSize > nodeCount - header.m_rootNodeIndex) {
            return false;
        }
    }
    // The kit keeps this count in a field of its own beside the array, so both are set.
    m_subtreeHeaderCount = headerCount;
    // The subtree walk is only made over quantized trees.
    if (!m_useQuantization && m_traversalMode == TRAVERSAL_STACKLESS_CACHE_FRIENDLY) return false;
    return true;
}

// Takes the memory from the kit's aligned allocator and constructs the tree in place; null when
// the memory runs out. Such a tree must go back through FreeTree, as a plain delete would hand the
// block to the wrong allocator.
StoredTree* NewTree() {
    void* memory = btAlignedAlloc(sizeof(StoredTree), 16);
    return memory ? new (memory) StoredTree() : nullptr;
}

// Undoes NewTree in two steps, destructor then memory. The kit's destructor is virtual, so the
// call through the base type is enough. Null is allowed.
void FreeTree(btOptimizedBvh* tree) {
    if (!tree) return;
    tree->~btOptimizedBvh();
    btAlignedFree(tree);
}

bool UseQuantization(const btTriangleIndexVertexArray& meshes) {
    if (meshes.getNumSubParts() > kQuantizedMaxParts) return false;
    for (int p = 0; p < meshes.getNumSubParts(); ++p) {
        // A single part this large turns quantization off for the whole mesh: 2097151 triangles
        // still pass, 2097152 do not.
        if (meshes.getIndexedMeshArray()[p].m_numTriangles >= kQuantizedMaxTriangles) return false;
    }
    return true;
}

}  // namespace

// Works at most once for a mesh: with a shape already in place, or no sub-parts, it returns at
// once. The members are changed only after the new tree exists, so a failed allocation leaves the
// mesh as it was.
void MeshShape::BuildTree() {
    if (mImpl->shape || GetNumSubParts() == 0) return;
    ReportWarning(kReport_RuntimeTreeBuild, "Building the mesh tree at run time can be slow", __FILE__, __LINE__);
    const bool quantized = UseQuantization(*mImpl->meshes);
    btVector3 aabbMin, aabbMax;
    mImpl->meshes->calculateAabbBruteForce(aabbMin, aabbMax);
    // The last argument keeps the kit from building a tree of its own, because one made by NewTree
    // is set below.
    auto mesh = std::make_unique<btBvhTriangleMeshShape>(mImpl->meshes.get(), quantized, aabbMin, aabbMax, false);
    StoredTree* tree = NewTree();
    if (!tree) return;
    tree->build(mImpl->meshes.get(), quantized, mesh->getLocalAabbMin(), mesh->getLocalAabbMax());
    // The kit's shape borrows a tree given this way and does not free it. Ownership stays with
    // mImpl->tree.
    mesh->setOptimizedBvh(tree);
    mesh->setMargin(mRadius);
    FreeTree(mImpl->tree);
    mImpl->tree = tree;
    mImpl->owned = std::move(mesh);
    mImpl->shape = mImpl->owned.get();
}

// Gives each triangle the index of the node that holds it, or kNoLeaf if there is no tree or no
// leaf for it. Inner nodes take indices too, so the numbers have gaps and serve for comparing
// order: with a root at 0, two triangles get 1 and 2.
void TreeLeafOrder(const MeshShape& mesh, std::vector<std::vector<std::uint32_t>>& order) {
    order.assign(static_cast<std::size_t>(std::max(mesh.GetNumSubParts(), 0)), {});
    for (std::int32_t p = 0; p < mesh.GetNumSubParts(); ++p) {
        order[static_cast<std::size_t>(p)].assign(static_cast<std::size_t>(std::max(mesh.GetNumTriangles(p), 0)),
                                                  kNoLeaf);
    }
    // The downcast holds because BuildTree and ReadTree both store trees that NewTree made.
    if (mesh.GetImpl()->tree) static_cast<const StoredTree*>(mesh.GetImpl()->tree)->LeafOrder(order);
}

// A mesh without a tree still writes a heading, with a part count of 0. ReadTree refuses that
// form, since it needs a mesh with sub-parts and an equal count.
void MeshShape::WriteTree(std::ostream& out) const {
    Put<std::uint32_t>(out, kTreeMagic);
    Put<std::uint32_t>(out, kTreeVersion);
    const std::int32_t parts = mImpl->tree ? GetNumSubParts() : 0;
    Put<std::int32_t>(out, parts);
    for (std::int32_t p = 0; p < parts; ++p) Put<std::int32_t>(out, GetNumTriangles(p));
    if (mImpl->tree) static_cast<const StoredTree*>(mImpl->tree)->Write(out);
}

// Takes the place of BuildTree when a stored form is at hand. If the form is refused the mesh is
// left without a shape, as before, and BuildTree can still be called; the stream, though, has
// moved on.
bool MeshShape::ReadTree(std::istream& in) {
    if (mImpl->shape || GetNumSubParts() == 0) return false;
    std::uint32_t magic = 0, version = 0;
    std::int32_t parts = 0;
    if (!Get(in, magic) || !Get(in, version) || !Get(in, parts) || magic != kTreeMagic || version != kTreeVersion ||
        parts != GetNumSubParts()) {
        return false;
    }
    for (std::int32_t p = 0; p < parts; ++p) {
        std::int32_t triangles = 0;
        // Leaves name triangles by their position in a part, so a tree made for other counts is
        // turned away before its nodes are read.
        if (!Get(in, triangles) || triangles != GetNumTriangles(p)) return false;
    }
    StoredTree* tree = NewTree();
    if (!tree) return false;
    // Only a failure in the tree's body is reported; a heading that does not match returns false
    // quietly.
    if (!tree->Read(in, *mImpl->meshes)) {
        FreeTree(tree);
        ReportWarning(kReport_BadTreeForm, "A stored mesh tree does not fit its mesh", __FILE__, __LINE__);
        return false;
    }
    btVector3 aabbMin, aabbMax;
    mImpl->meshes->calculateAabbBruteForce(aabbMin, aabbMax);
    // Quantization follows the stored tree rather than UseQuantization, so that the shape and its
    // tree agree.
    auto mesh = std::make_unique<btBvhTriangleMeshShape>(mImpl->meshes.get(), tree->isQuantized(), aabbMin, aabbMax,
                                                         false);
    mesh->setOptimizedBvh(tree);
    mesh->setMargin(mRadius);
    FreeTree(mImpl->tree);
    mImpl->tree = tree;
    mImpl->owned = std::move(mesh);
    mImpl->shape = mImpl->owned.get();
    return true;
}

}  // namespace plat::phys
