/*
 * Keeps a tree of scene objects in which a node owns its children, and walks that tree to update,
 * draw, measure, search and collect. Update goes down to the children first and builds spheres on
 * the way back, so that a later Draw can skip a whole branch by one sphere test. The searches run
 * depth first and return the first match, and most of the helper point lookups share ChildModel or
 * FindChildHelperPoint. Lights and decals are only listed here, not deleted. Read and Write carry
 * a node's name and local placement through a binary record.
 */
#include "scene/node/KQNode.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQMatrix43.h"
#include "core/streams/KQStreamIO.h"
#include "render/IKQLight.h"
#include "render/KQSavedRenderState.h"
#include "scene/camera/KQCamera.h"
#include "scene/light/KQLight.h"
#include "scene/node/KQItemNode.h"

namespace {

// Works on a copy, so names can be compared without regard to case while the stored text keeps its
// own.
KQString Lowered(const KQString& text) {
    KQString lower = text;
    lower.ToLower();
    return lower;
}

// Without the channel the text is dropped. That return comes before Lock, so each Lock that is
// reached meets its Unlock.
void ArtistOut(const std::string& text) {
    KQDebugger* channel = KQDebugger::Get(2);
    if (!channel) return;
    KQDebugger::Lock(2);
    *channel << "ARTIST_OUT: " << text;
    channel->Flush();
    KQDebugger::Unlock(2);
}

void RefuseRecord(const char* reason) { KQWriteChannel0((std::string("KQNode: ") + reason + "\n").c_str()); }

}  // namespace

KQNode::KQNode() : KQInstanceObject() {
    SetType(kObjectType_Node);
    ++sNodeCount;
}

// Takes the children over and empties the caller's array, so that only this node deletes them;
// null entries are dropped. The list is filled directly, without AddChild's checks: the children
// must be distinct and must not be listed under another parent.
KQNode::KQNode(const KQString& name, const KQString& fileName, const KQTransform& localTransform,
               KQArray<KQInstanceObject*>& children)
    : KQNode() {
    mName = name;
    mFileName = fileName;
    for (KQInstanceObject* child : children) {
        if (!child) continue;
        mChildren.Add(child);
        child->SetParent(this);
    }
    children.Clear();
    mLocalTransform = localTransform;
}

// A child is taken off the list and loses its parent before it is deleted. Null entries are
// harmless, since deleting null does nothing and the list still shrinks. Lights are merely
// forgotten.
KQNode::~KQNode() {
    while (mChildren.Size() != 0) delete RemoveChildAt(0);
    while (mDecals.Size() != 0) {
        const std::uint32_t before = mDecals.Size();
        // Release is expected to lead the decal back to RemoveDecal, which shortens the list; the
        // size taken before the call shows whether that happened.
        mDecals[0]->Release();
        // A decal that did not take itself off would be released again and again.
        if (mDecals.Size() >= before) mDecals.RemoveAt(0);
    }
    mDecals.Clear();
    mLights.Clear();
    mChildren.Clear();
}

// The cast is unchecked and relies on IsNode: a class that answers true there must derive from
// KQNode. Null gives null, so callers can pass a list entry straight in.
KQNode* KQNode::AsNode(KQInstanceObject* child) {
    return child && child->IsNode() ? static_cast<KQNode*>(child) : nullptr;
}

// Answers only for model nodes and item nodes; other nodes, such as character nodes, give null
// even if they hold a model. A model or item node is expected to have its model by now, hence the
// assert.
IKQModel* KQNode::ChildModel(KQInstanceObject* child) {
    KQNode* node = AsNode(child);
    if (!node || (node->GetType() != kObjectType_ModelNode && node->GetType() != kObjectType_ItemNode)) return nullptr;
    IKQModel* model = node->GetModel();
    KQASSERT(model);
    return model;
}

void KQNode::Draw(KQCamera* camera) {
    KQPixEvent event("KQNode::Draw");
    if (GetStateFlag()) return;
    // The pointer is fetched once, so the lights are removed from the same object they were added
    // to. The light list must not change while the children draw, or the two loops would no longer
    // match.
    IKQNodeLights* nodeLights = IKQNodeLights::Get();
    if (nodeLights) {
        for (KQLight* light : mLights) nodeLights->AddNodeLight(light);
    }
    if (camera->TestSphere(mWorldSphere, mPlaneFlags) != kCull_Outside) {
        for (KQInstanceObject* child : mChildren) {
            KQASSERT(child);
            if (child) child->Draw(camera);
        }
    }
    // Runs for a culled node too, since TestSphere has been called with these flags in either
    // case. The children's own test and restore pairs nest between the two calls.
    camera->RestorePlanes(mPlaneFlags);
    if (nodeLights) {
        for (KQLight* light : mLights) nodeLights->RemoveNodeLight(light);
    }
}

void KQNode::DrawCollision(KQCamera* camera, bool chunks, bool lowChunks, bool spheres, bool boxes, bool fifth) {
    if (camera->TestSphere(mWorldSphere, mPlaneFlags) != kCull_Outside) {
        for (KQInstanceObject* child : mChildren) {
            KQASSERT(child);
            if (KQNode* node = AsNode(child)) node->DrawCollision(camera, chunks, lowChunks, spheres, boxes, fifth);
        }
    }
    camera->RestorePlanes(mPlaneFlags);
}

void KQNode::AddMemoryUsage(KQMemoryStats* stats) const {
    KQInstanceObject::AddMemoryUsage(stats);
    std::uint32_t& bytes = stats[KQMemoryStatsBucket(KQBaseObject::GetMemoryBlock())].mBytes;
    bytes += static_cast<std::uint32_t>(sizeof(KQNode) - sizeof(KQInstanceObject));
    bytes += 4 * mChildren.Capacity();
    for (const KQInstanceObject* child : mChildren) {
        if (child) child->AddMemoryUsage(stats);
    }
    bytes += 4 * mLights.Capacity() + 4 * mDecals.Capacity();
}

// The sphere comes last because it is merged from the children's world spheres, which are current
// only after their own Update.
void KQNode::Update() {
    UpdateTransform();
    for (std::uint32_t i = 0; i < GetNumberOfChildren(); ++i) {
        KQASSERT(mChildren[i]);
        if (mChildren[i]) mChildren[i]->Update();
    }
    UpdateBoundingSphere();
}

// Replaces the old sphere instead of growing it, so it can shrink when a child leaves or moves.
// Overrides call this first and merge their own part afterwards.
void KQNode::UpdateBoundingSphere() {
    KQBoundingSphere sphere;
    for (const KQInstanceObject* child : mChildren) {
        if (child) sphere.Merge(child->GetWorldSphere());
    }
    mWorldSphere = sphere;
}

// A child already in the list keeps its place and its index is returned, so adding it twice does
// no harm. Null and the node itself are refused.
std::uint32_t KQNode::AddChild(KQInstanceObject* child) {
    if (!child || child == this) return kKQInvalidIndex;
    const std::int32_t found = mChildren.Find(child);
    if (found >= 0) return static_cast<std::uint32_t>(found);
    // A child listed under two parents would be deleted twice.
    if (KQInstanceObject* oldParent = child->GetParent()) {
        if (KQNode* oldNode = AsNode(oldParent)) oldNode->RemoveChild(child);
    }
    const std::uint32_t index = mChildren.Add(child);
    // The parent is set only once the child is really listed; on kKQInvalidIndex this node does
    // not own it.
    if (index != kKQInvalidIndex) child->SetParent(this);
    return index;
}

KQInstanceObject* KQNode::RemoveChild(KQInstanceObject* child) {
    const std::int32_t found = mChildren.Find(child);
    if (found < 0) return nullptr;
    return RemoveChildAt(static_cast<std::uint32_t>(found));
}

// Hands the child back without deleting it: from here on the caller owns it. Null means an index
// past the end or an empty entry.
KQInstanceObject* KQNode::RemoveChildAt(std::uint32_t index) {
    if (index >= mChildren.Size()) {
        KQASSERT(index < mChildren.Size());
        return nullptr;
    }
    KQInstanceObject* child = mChildren[index];
    mChildren.RemoveAt(index);
    if (child) child->ClearParent();
    return child;
}

// Appends to both arrays in step, so models[i] belongs to nodes[i] if they started with equal
// sizes. A model node without a model adds a null model to keep the pairs aligned. A node comes
// before its children.
void KQNode::CollectModels(KQArray<IKQModel*>& models, KQArray<KQNode*>& nodes) {
    if (IsModelNode()) {
        models.Add(GetModel());
        nodes.Add(this);
    }
    for (KQInstanceObject* child : mChildren) {
        KQASSERT(child);
        if (KQNode* node = AsNode(child)) node->CollectModels(models, nodes);
    }
}

// Reads a 32-bit length, the name without a terminator and 12 floats; a 5-letter name makes 4 + 5
// + 48 = 57 bytes. All checks run before the first member is written, so a refused record leaves
// the node as it was. A file name already set is kept.
bool KQNode::Read(std::istream& in) {
    std::uint32_t length = 0;
    if (!in.read(reinterpret_cast<char*>(&length), sizeof length)) {
        RefuseRecord("the node record ends before its name");
        return false;
    }
    constexpr std::uint32_t kMatrixBytes = 48;
    std::uint64_t bytesLeft = 0;
    // The length is checked before any memory is taken for the name. When the stream cannot tell
    // how many bytes are left, only the limit applies here and a short record is caught by the
    // reads below.
    if (length > kMaxNameLength ||
        (KQStreamBytesLeft(in, bytesLeft) && static_cast<std::uint64_t>(length) + kMatrixBytes > bytesLeft)) {
        RefuseRecord("the node record's name is longer than the record");
        // The length itself was read without error, so the stream would still look good; the
        // failbit keeps a caller from reading on in the middle of a record.
        in.setstate(std::ios::failbit);
        return false;
    }
    std::string name(length, '\0');
    float m[12];
    if ((length != 0 && !in.read(name.data(), length)) || !in.read(reinterpret_cast<char*>(m), sizeof m)) {
        RefuseRecord("the node record is cut short");
        return false;
    }
    // The name stops at a zero character, as any text does.
    name.resize(std::strlen(name.c_str()));

    // Rows 0-2: the local axes scaled; row 3: the translation.
    KQVector3 columns[3];
    // The floats lie row by row, so column j is gathered in steps of 3: column 0 is m[0], m[3],
    // m[6]. The length of a column is the scale along that axis.
    for (int j = 0; j < 3; ++j) columns[j] = KQVector3(m[j], m[3 + j], m[6 + j]);
    const KQVector3 translation(m[9], m[10], m[11]);
    float scales[3];
    for (int j = 0; j < 3; ++j) {
        scales[j] = std::sqrt(columns[j].LengthSquared());
        // Written as a negated comparison so that a NaN is refused as well. A zero length would
        // also make the division below impossible.
        if (!std::isfinite(scales[j]) || !(scales[j] > 1e-12f)) {
            RefuseRecord("the node record's matrix is no placement");
            return false;
        }
    }
    if (!translation.IsValid()) {
        RefuseRecord("the node record's matrix is no placement");
        return false;
    }
    for (int j = 0; j < 3; ++j) columns[j] *= 1.0f / scales[j];
    // Orthonormal again: column 0 kept, column 2 = column 0 x column 1, column 1 = column 2 x column 0.
    KQVector3 c0 = columns[0];
    // Column 2 of the record gives only its length check; its direction is computed anew. With
    // columns (1,0,0), (0,1,0) and (0,0,-1) the result is (0,0,1), so a mirrored record becomes a
    // plain rotation.
    KQVector3 c2 = c0.Cross(columns[1]);
    const float c2Length = std::sqrt(c2.LengthSquared());
    // Columns 0 and 1 that are parallel span no plane, and their cross product has no direction to
    // keep.
    if (!(c2Length > 1e-12f)) {
        RefuseRecord("the node record's matrix is no placement");
        return false;
    }
    c2 *= 1.0f / c2Length;
    // Axes that are almost parallel leave rounding noise in the cross product, which is
    // then not quite square to column 0: take that part out, so the rotation is one.
    c2 -= c0 * c0.Dot(c2);
    const float squareLength = std::sqrt(c2.LengthSquared());
    if (!(squareLength > 1e-6f)) {
        RefuseRecord("the node record's matrix is no placement");
        return false;
    }
    c2 *= 1.0f / squareLength;
    // Both factors have length 1 and are square to each other, so this product needs no scaling of
    // its own.
    const KQVector3 c1 = c2.Cross(c0);
    const KQMatrix33 rotation(c0.x, c1.x, c2.x, c0.y, c1.y, c2.y, c0.z, c1.z, c2.z);

    if (mFileName.IsEmpty()) mFileName = name.c_str();
    mLocalTransform.SetTranslation(translation);
    // A placement has a single scale, taken from column 0. Records from Write have three equal
    // lengths, apart from rounding, since it multiplies the whole rotation by one scale.
    mLocalTransform.SetScale(scales[0]);
    mLocalTransform.SetRotation(rotation);
    return true;
}

// The layout must stay in step with Read: length, name, nine scaled rotation values row by row,
// then the translation. An unrotated node of scale 2 writes 2,0,0, 0,2,0, 0,0,2. Numbers go out in
// the machine's own byte order. A failed write shows in the result, as the stream keeps its error
// state.
bool KQNode::Write(std::ostream& out) const {
    const std::uint32_t length = mName.Length();
    out.write(reinterpret_cast<const char*>(&length), sizeof length);
    out.write(mName.CStr(), length);
    const KQMatrix33& r = mLocalTransform.GetRotation();
    const float s = mLocalTransform.GetScale();
    const KQVector3& t = mLocalTransform.GetPosition();
    const float m[12] = {r.At(0, 0) * s, r.At(0, 1) * s, r.At(0, 2) * s, r.At(1, 0) * s, r.At(1, 1) * s, r.At(1, 2) * s,
                         r.At(2, 0) * s, r.At(2, 1) * s, r.At(2, 2) * s, t.x,            t.y,            t.z};
    out.write(reinterpret_cast<const char*>(m), sizeof m);
    return static_cast<bool>(out);
}

// Entries are not checked for repeats: a light added twice is listed twice, and each RemoveLight
// takes off one entry.
void KQNode::AddLight(KQLight* light) {
    if (!KQVERIFY(light != NULL)) return;
    mLights.Add(light);
}

void KQNode::RemoveLight(KQLight* light) {
    KQASSERT(light != NULL);
    const std::int32_t found = mLights.Find(light);
    if (found >= 0) mLights.RemoveAt(static_cast<std::uint32_t>(found));
}

// The list holds the bare pointer and the destructor calls Release on what is still in it, so a
// decal that goes away earlier must first be taken off with RemoveDecal.
void KQNode::AddDecal(IKQNodeDecal* decal) {
    if (!KQVERIFY(decal != NULL)) return;
    mDecals.Add(decal);
}

void KQNode::RemoveDecal(IKQNodeDecal* decalEffect) {
    KQASSERT(decalEffect != NULL);
    const std::int32_t found = mDecals.Find(decalEffect);
    if (found >= 0) mDecals.RemoveAt(static_cast<std::uint32_t>(found));
}

// True as soon as one model in the branch has static lighting. Parts of all counted groups are
// asked, not just those of the group on show, so the answer does not change with
// SetPartGroupState.
bool KQNode::HasStaticLighting() const {
    if (IsModelNode()) {
        if (IKQModel* model = GetModel(); model && model->HasStaticLighting()) return true;
        const std::uint16_t groups = GetNumberOfPartGroups();
        for (std::uint16_t g = 0; g < groups; ++g) {
            const std::uint16_t size = GetPartGroupSize(g);
            for (std::uint16_t i = 0; i < size; ++i) {
                IKQDestructNode* part = GetPart(g, i);
                IKQModel* model = part ? part->GetModelInterface() : nullptr;
                if (model && model->HasStaticLighting()) return true;
            }
        }
    }
    for (KQInstanceObject* child : mChildren) {
        const KQNode* node = AsNode(child);
        if (node && node->HasStaticLighting()) return true;
    }
    return false;
}

// --- IKQNode ---------------------------------------------------------------------------

std::uint32_t KQNode::AddChild(IKQNode* child) {
    // The cast picks the KQInstanceObject overload, where the checks and the change of parent are
    // done.
    return AddChild(child ? static_cast<KQInstanceObject*>(child->GetNode()) : nullptr);
}

IKQNode* KQNode::RemoveChild(IKQNode* child) {
    if (!child) return nullptr;
    // Returns the interface it was given when the child was found, else null. As in the other
    // overload, the removed child then belongs to the caller.
    return RemoveChild(static_cast<KQInstanceObject*>(child->GetNode())) ? child : nullptr;
}

IKQNode* KQNode::GetChild(std::uint32_t index) const {
    KQNode* node = AsNode(mChildren[index]);
    return node;
}

IKQNode* KQNode::GetParent() const {
    KQNode* parent = AsNode(KQInstanceObject::GetParent());
    return parent;
}

void KQNode::GetBoundingBox(KQBoundbox& box, bool inParentSpace, bool withChildren) const {
    KQBoundbox result(KQVector3(0.0f, 0.0f, 0.0f));
    if (IKQModel* model = GetModelInterface()) {
        KQBoundbox modelBox;
        model->GetBoundingBox(modelBox);
        result.AddBox(modelBox);
    }
    if (withChildren) {
        for (KQInstanceObject* child : mChildren) {
            if (const KQNode* node = AsNode(child)) {
                KQBoundbox childBox;
                // Children are asked for their box in parent space, which is this node's space, so
                // all boxes added here share one set of axes.
                node->GetBoundingBox(childBox, true, true);
                result.AddBox(childBox);
            }
        }
    }
    if (inParentSpace) {
        // A rotated box's extent lies in its corners, not only in min and max.
        KQVector3 corners[8];
        result.GetCorners(corners);
        // Example: a box from -1 to 1 in x and y, turned 45 degrees about z. Its min and max
        // corners both land on x = 0 and would give no width, while the other two reach x = -1.41
        // and 1.41.
        KQBoundbox moved;
        for (const KQVector3& corner : corners) moved.AddPoint(mLocalTransform.TransformPoint(corner));
        result = moved;
    }
    box = result;
}

// Compares whole names without regard to case and does not test the node itself. A child's branch
// is searched before the next sibling, so a match deep under the first child wins over the second
// child.
IKQNode* KQNode::FindNode(const KQString& name) {
    const KQString lower = Lowered(name);
    for (KQInstanceObject* child : mChildren) {
        KQASSERT(child);
        KQNode* node = AsNode(child);
        if (!node) continue;
        if (Lowered(node->mName) == lower) return node;
        if (IKQNode* found = node->FindNode(name)) return found;
    }
    return nullptr;
}

// Same walk and order as FindNode, but a part of the name is enough, and the text is passed on
// without lowering.
IKQNode* KQNode::FindNodeContaining(const KQString& text) {
    for (KQInstanceObject* child : mChildren) {
        KQASSERT(child);
        KQNode* node = AsNode(child);
        if (!node) continue;
        if (node->mName.Contains(text)) return node;
        if (IKQNode* found = node->FindNodeContaining(text)) return found;
    }
    return nullptr;
}

// Direct children only; entries that are not nodes are skipped, so positions here can differ from
// child indices.
void KQNode::GetChildNodes(KQArray<IKQNode*>& nodes) {
    for (KQInstanceObject* child : mChildren) {
        if (KQNode* node = AsNode(child)) nodes.Add(node);
    }
}

void KQNode::CollectModelNodes(KQArray<IKQModel*>& models, KQArray<IKQNode*>& nodes) {
    if (IsModelNode()) {
        nodes.Add(this);
        models.Add(GetModelInterface());
    }
    for (KQInstanceObject* child : mChildren) {
        if (KQNode* node = AsNode(child)) node->CollectModelNodes(models, nodes);
    }
}

// Tries this node's own model first, then the children. outNode may be null; it receives the node
// whose model has the point and is left alone when nothing is found.
const KQHelperPoint* KQNode::FindHelperPoint(const KQString& name, IKQNode** outNode) {
    if (IsModelNode()) {
        IKQModel* own = GetModel();
        if (const KQHelperPoint* point = own ? own->FindHelperPoint(name) : nullptr) {
            if (outNode) *outNode = this;
            return point;
        }
    }
    for (KQInstanceObject* child : mChildren) {
        if (IKQModel* model = ChildModel(child)) {
            if (const KQHelperPoint* point = model->FindHelperPoint(name)) {
                if (outNode) *outNode = AsNode(child);
                return point;
            }
        }
        if (KQNode* node = AsNode(child)) {
            if (const KQHelperPoint* point = node->FindHelperPoint(name, outNode)) return point;
        }
    }
    return nullptr;
}

// Appends every match in the branch below; the model of this node itself is not searched. The
// points stay in their models, so the pointers are of use only as long as those models live.
void KQNode::FindHelperPointsByName(const KQString& name, KQArray<const KQHelperPoint*>& points) {
    const KQString lower = Lowered(name);
    for (KQInstanceObject* child : mChildren) {
        if (IKQModel* model = ChildModel(child)) {
            const std::uint16_t count = model->GetNumberOfHelperPoints();
            for (std::uint16_t i = 0; i < count; ++i) {
                const KQHelperPoint* point = model->GetHelperPoint(i);
                if (point && Lowered(point->name) == lower) points.Add(point);
            }
        }
        if (KQNode* node = AsNode(child)) node->FindHelperPointsByName(name, points);
    }
}

void KQNode::FindHelperPointsContaining(const KQString& text, KQArray<const KQHelperPoint*>& points) {
    for (KQInstanceObject* child : mChildren) {
        if (IKQModel* model = ChildModel(child)) {
            const std::uint16_t count = model->GetNumberOfHelperPoints();
            for (std::uint16_t i = 0; i < count; ++i) {
                const KQHelperPoint* point = model->GetHelperPoint(i);
                if (point && point->name.Contains(text)) points.Add(point);
            }
        }
        if (KQNode* node = AsNode(child)) node->FindHelperPointsContaining(text, points);
    }
}

// Includes this node's own model, unlike the lookups built on FindChildHelperPoint. The values are
// in the space of the model that has the point and are not carried through any node.
bool KQNode::GetHelperPointTransform(const KQString& name, KQVector3& position, KQQuat& orientation) {
    if (GetType() == kObjectType_ModelNode || GetType() == kObjectType_ItemNode) {
        IKQModel* own = GetModel();
        if (const KQHelperPoint* point = own ? own->FindHelperPoint(name) : nullptr) {
            position = point->position;
            orientation = point->orientation;
            return true;
        }
    }
    for (KQInstanceObject* child : mChildren) {
        KQNode* node = AsNode(child);
        if (node && node->GetHelperPointTransform(name, position, orientation)) return true;
    }
    return false;
}

bool KQNode::FindChildHelperPoint(const KQString& name, const KQHelperPoint*& point, KQNode*& holder) {
    for (KQInstanceObject* child : mChildren) {
        if (IKQModel* model = ChildModel(child)) {
            // Each try overwrites point, so it may be null after a failed search; holder changes
            // only on a hit. Callers must go by the result.
            if ((point = model->FindHelperPoint(name)) != nullptr) {
                holder = AsNode(child);
                return true;
            }
        }
        KQNode* node = AsNode(child);
        if (node && node->FindChildHelperPoint(name, point, holder)) return true;
    }
    return false;
}

// The position stays in the model's space; GetHelperPointWorldPosition carries it into the world.
bool KQNode::GetHelperPointPosition(const KQString& name, KQVector3& position) {
    const KQHelperPoint* point = nullptr;
    KQNode* holder = nullptr;
    if (!FindChildHelperPoint(name, point, holder)) return false;
    position = point->position;
    return true;
}

bool KQNode::GetHelperPointOrientation(const KQString& name, KQQuat& orientation) {
    const KQHelperPoint* point = nullptr;
    KQNode* holder = nullptr;
    if (!FindChildHelperPoint(name, point, holder)) return false;
    orientation = point->orientation;
    return true;
}

// Relies on the holder's world transform, so after a move the tree needs its update before this is
// asked.
bool KQNode::GetHelperPointWorldPosition(const KQString& name, KQVector3& position) {
    const KQHelperPoint* point = nullptr;
    KQNode* holder = nullptr;
    if (!FindChildHelperPoint(name, point, holder)) return false;
    // The point lies in the space of the model, placed by the node that draws it.
    position = holder->KQInstanceObject::GetWorldTransform().TransformPoint(point->position);
    return true;
}

bool KQNode::GetHelperPointWorldOrientation(const KQString& name, KQQuat& orientation) {
    const KQHelperPoint* point = nullptr;
    KQNode* holder = nullptr;
    if (!FindChildHelperPoint(name, point, holder)) return false;
    KQQuat world;
    world.FromMatrix(holder->KQInstanceObject::GetWorldTransform().GetRotation());
    // The order matters, as quaternion products cannot be swapped: the node's world rotation
    // stands left, the point's own rotation right. Only the rotation part of the placement is
    // used, so its scale plays no role.
    orientation = world * point->orientation;
    return true;
}

bool KQNode::GetHelperPoint(const KQString& name, IKQNode*& node, KQVector3& position, KQQuat& orientation) {
    const KQHelperPoint* point = FindHelperPoint(name, nullptr);
    if (!point) return false;
    node = this;
    position = point->position;
    orientation = point->orientation;
    return true;
}

bool KQNode::FindHelperPointByName(const KQString& text, KQString& name, KQVector3& position, KQQuat& orientation,
                                   IKQNode*& node, bool recurse) {
    for (KQInstanceObject* child : mChildren) {
        if (IKQModel* model = ChildModel(child)) {
            const std::uint16_t count = model->GetNumberOfHelperPoints();
            for (std::uint16_t i = 0; i < count; ++i) {
                const KQHelperPoint* point = model->GetHelperPoint(i);
                // The first point whose name contains the text ends the search, and name returns
                // its full name. Without recurse only the models of the direct children are looked
                // at.
                if (point && point->name.Contains(text)) {
                    name = point->name;
                    position = point->position;
                    orientation = point->orientation;
                    node = this;
                    return true;
                }
            }
        }
        KQNode* childNode = AsNode(child);
        if (childNode && recurse &&
            childNode->FindHelperPointByName(text, name, position, orientation, node, recurse))
            return true;
    }
    return false;
}

std::uint32_t KQNode::AttachItem(IKQModel* model) {
    if (!model) return kKQInvalidIndex;
    // This reference belongs to the item: SetModel does not take one itself, and the item's
    // destructor gives it back. The caller keeps its own.
    model->IncRefCount();
    KQItemNode* item = new KQItemNode();
    item->SetModel(model);
    return AddChild(static_cast<KQInstanceObject*>(item));
}

bool KQNode::AttachModel(const char* name) {
    IKQModelSource* source = IKQModelSource::Get();
    IKQModel* model = source ? source->GetModel(name, kMemoryBlock_Inventory) : nullptr;
    if (!model) {
        ArtistOut(std::string("KQNode: Could not load model ") + (name ? name : "") + "\n");
        return false;
    }
    AttachItem(model);
    // GetModel's reference is given back only after AttachItem has taken one for the item. Counted
    // from n, the steps are n + 1, n + 2 and n + 1; releasing first could drop the model before
    // the item holds it.
    source->ReleaseModel(model);
    return true;
}

// Meant for a node whose only child is the attached item: child 0 is deleted whatever its type,
// and an item returns its model reference as it goes. Without children nothing happens.
void KQNode::DetachItem() {
    if (GetNumberOfChildren() == 0) return;
    KQASSERT(GetNumberOfChildren() == 1);
    delete RemoveChildAt(0);
}
