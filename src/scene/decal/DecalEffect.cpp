/*
 * Projects textured decals onto scene geometry and runs them from a fixed pool. LoadTemplate reads
 * an XML file into a template kept in a list; Create takes a decal from the pool, copies a
 * template into it and appends it to the active list. UpdateAll then starts the decal's clock,
 * waits out its delay, places it, builds its vertices once, picks the current texture and releases
 * it when its time is up; DrawAll hands what was built to the projection shader. The pool, both
 * lists and the active count are program-wide state with no lock, so calls must not overlap
 * between threads.
 */
#include "scene/decal/DecalEffect.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/containers/KQMemoryPool.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQMMFile.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "core/math/KQMatrix.h"
#include "core/text/KQNamedTable.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "render/KQRenderer.h"
#include "render/shader/KQShaderConstants.h"
#include "render/shader/family/KQShaderFamily.h"
#include "scene/camera/KQCamera.h"
#include "scene/model/KQShaderJoin.h"

// Length of the active list: raised at the end of Create, lowered in Release. Initialize and
// Shutdown work out from it how many decals are still in the pool, so it must stay in step with
// the list.
std::int32_t DecalEffect::sActiveCount = 0;

namespace {

// The load option textures of decals are read with.
constexpr std::uint32_t kDecalTextureOption = 6;
// Shown by Update when a decal has no surfaces of its own.
constexpr const char* kNoSurfaceTexture = "white.kqb";

// 50 decals in blocks of 10, never more.
KQMemoryPool<DecalEffect>& Pool() {
    static KQMemoryPool<DecalEffect> pool(10, DecalEffect::kMaxDecals / 10, 0, "DecalEffect");
    return pool;
}

// Doubly linked list of the active decals in order of creation. Create appends at the tail and
// looks for a decal to evict from the head, so the oldest goes first.
DecalEffect* gFirstActive = nullptr;
DecalEffect* gLastActive = nullptr;

// Owns its templates: they come from new, not from the pool, and ReleaseAll deletes them.
KQArray<DecalEffect*>& Templates() {
    static KQArray<DecalEffect*> templates(4);
    return templates;
}

KQString Lower(const KQString& text) {
    KQString lower(text.CStr());
    lower.ToLower();
    return lower;
}

// Text without a leading number gives 0. strtof also accepts "inf" and "nan", so a period or key
// can be non-finite; SurfaceIndex and GetShaderDecal handle that case.
float ReadFloat(const KQString& text) { return std::strtof(text.CStr(), nullptr); }

// An integer of the file; out-of-range text gives the nearest 32-bit value.
std::int64_t ReadInteger(const KQString& text) { return std::strtoll(text.CStr(), nullptr, 10); }
// The low 32 bits of the file's integer.
std::int32_t ReadInt32(const KQString& text) { return static_cast<std::int32_t>(ReadInteger(text)); }

// A count of the file held to 0..limit.
std::uint32_t ReadCount(const KQString& text, std::uint32_t limit, const char* what) {
    // Compared as 64-bit before narrowing, so a huge number cannot wrap into the range. With limit
    // 8, "-3" gives 0 and "20" gives 8, both with a log line.
    const std::int64_t value = ReadInteger(text);
    if (value < 0 || value > static_cast<std::int64_t>(limit)) {
        KQChannelLine(0, "DecalEffect: ", what, " ", text.CStr(), " is outside 0 to ", limit);
        return value < 0 ? 0u : limit;
    }
    return static_cast<std::uint32_t>(value);
}

// An index of the file below count, or -1 (with a log line) when it is not.
std::int32_t ReadIndex(const KQString& text, std::uint32_t count, const char* what) {
    // With a count of 0 no index passes, so a caller must have set its count before it reads
    // indexed elements.
    const std::int64_t value = ReadInteger(text);
    if (value < 0 || value >= static_cast<std::int64_t>(count)) {
        KQChannelLine(0, "DecalEffect: ", what, " index ", text.CStr(), " is not below ", count);
        return -1;
    }
    return static_cast<std::int32_t>(value);
}

// An empty pointer without a renderer or a name, so a template can still be loaded when there is
// nothing to create textures with.
KQComPtr<IKQSurface> DecalSurface(const char* name) {
    if (!KQRenderer::Get() || !name) return KQComPtr<IKQSurface>();
    return KQRenderer::Get()->GetSurface(name, kDecalTextureOption);
}

}  // namespace

DecalEffect::DecalEffect() { mEffectType = kEffectType_Decal; }

DecalEffect::~DecalEffect() {
    delete[] mVertices;
    mVertices = nullptr;
}

// ---- program-wide

void DecalEffect::Initialize() {
    // Take every pooled decal out once to give it its buffer, then put them all back in order.
    DecalEffect* taken[kMaxDecals] = {};
    std::int32_t count = 0;
    // Active decals are outside the pool, so only the remainder can be taken. They are held until
    // the loop ends; freeing inside it could hand out the same decal again.
    const std::int32_t free = kMaxDecals - sActiveCount;
    for (; count < free; ++count) {
        taken[count] = Pool().Allocate();
        if (!taken[count]) break;
        if (!taken[count]->mVertices) taken[count]->AllocateVertices();
    }
    for (std::int32_t i = count; i-- > 0;) Pool().Free(taken[i]);
}

// Reaches only decals lying in the pool. Call ReleaseAll first, or the buffers of decals still
// active are not freed here.
void DecalEffect::Shutdown() {
    DecalEffect* taken[kMaxDecals] = {};
    std::int32_t count = 0;
    const std::int32_t free = kMaxDecals - sActiveCount;
    for (; count < free; ++count) {
        taken[count] = Pool().Allocate();
        if (!taken[count]) break;
        taken[count]->FreeVertices();
    }
    for (std::int32_t i = count; i-- > 0;) Pool().Free(taken[i]);
}

// Empties the active list, then deletes the templates. The first loop ends because Release moves
// gFirstActive on with every call.
bool DecalEffect::ReleaseAll() {
    while (gFirstActive) Release(gFirstActive);
    KQArray<DecalEffect*>& templates = Templates();
    for (DecalEffect* t : templates) {
        if (!t) continue;
        t->FreeVertices();
        delete t;
    }
    templates.Clear();
    return true;
}

std::uint32_t DecalEffect::GetNumTemplates() { return Templates().Size(); }

// Walks from the oldest decal (index 0) and answers null past the end. Indices shift when an
// earlier decal is released.
DecalEffect* DecalEffect::GetActive(std::uint32_t index) {
    DecalEffect* decal = gFirstActive;
    for (; decal && index != 0; --index) decal = decal->mNextActive;
    return decal;
}

// Matches, without regard to case, either the file's base name or the "Name" element inside it.
// The first match in load order wins.
DecalEffect* DecalEffect::FindTemplate(const KQString& name) {
    const KQString key = Lower(name);
    for (DecalEffect* t : Templates()) {
        if (t && (t->mTemplateKey == key || Lower(t->mName) == key)) return t;
    }
    return nullptr;
}

DecalEffect* DecalEffect::LoadTemplate(const char* path) {
    if (!path) return nullptr;
    // Paths may use either separator; the content is indexed by lower-case file name.
    KQString fileName = KQGetFileName(KQString(path));
    const std::uint16_t slash = fileName.ReverseFind('/');
    if (slash != KQString::kNotFound) fileName = fileName.Mid(static_cast<std::uint16_t>(slash + 1), fileName.Length());
    const KQString baseName = KQGetFileBaseName(fileName);
    // A second load of the same file answers the existing template. The search also compares
    // "Name" elements, so a file whose base name equals another template's name is not read.
    if (DecalEffect* found = FindTemplate(baseName)) return found;
    fileName.ToLower();
    KQModSystem* mods = KQModSystem::Get();
    KQString fullPath;
    if (!mods || !mods->FindFile(fileName, &fullPath)) {
        KQChannelLine(0, "DecalEffect: Could not find ", path);
        return nullptr;
    }
    KQMMFile file(fullPath.CStr());
    if (!file.GetStreamPtr()) {
        KQChannelLine(0, "DecalEffect: Could not read ", path);
        return nullptr;
    }
    // The unique_ptr deletes the template on each early return below; ownership passes to the list
    // only after Add has succeeded.
    auto decal = std::make_unique<DecalEffect>();
    if (!decal->Load(*file.GetStreamPtr(), path)) return nullptr;
    decal->mTemplateKey = Lower(baseName);
    if (!decal->mTemplateKey.LengthGreaterThanZero()) decal->mTemplateKey = "?";
    decal->AllocateVertices();
    if (Templates().Add(decal.get()) == kKQInvalidIndex) return nullptr;
    return decal.release();
}

// Answers null for an unknown name, when all active decals are protected, or when the pool gives
// nothing. The pointer remains the pool's: once the decal expires or is evicted, the same object
// can come back from a later Create as a different decal, so don't delete it or rely on it after
// that.
DecalEffect* DecalEffect::Create(const KQString& name, const KQVector3& position, const KQVector3& direction,
                                 Room* room, Actor* actor, float scale, float delay, float duration, float fadeInKey,
                                 float fadeOutKey) {
    const DecalEffect* source = FindTemplate(name);
    if (!source) return nullptr;
    if (sActiveCount >= kMaxDecals) {
        DecalEffect* oldest = gFirstActive;
        while (oldest && oldest->IsProtected()) oldest = oldest->mNextActive;
        // Every active decal is protected: nothing may be taken for the new one.
        if (!oldest) return nullptr;
        Release(oldest);
    }
    DecalEffect* decal = Pool().Allocate();
    if (!decal) return nullptr;
    if (!decal->mVertices) decal->AllocateVertices();
    decal->mPreviousActive = gLastActive;
    decal->mNextActive = nullptr;
    if (gLastActive) gLastActive->mNextActive = decal;
    else gFirstActive = decal;
    gLastActive = decal;
    // The copy must come before Init, which compares the requested duration with the one taken
    // from the template.
    CopyFromTemplate(*source, *decal);
    decal->Init(position, direction, room, actor, scale, delay, duration, fadeInKey, fadeOutKey);
    ++sActiveCount;
    return decal;
}

void DecalEffect::Release(DecalEffect* decal) {
    if (!decal) return;
    // Only active pooled decals go back; a template or a decal already released stays.
    const bool active = decal->mPreviousActive || gFirstActive == decal;
    // The oldest active decal has no predecessor, which is why the list head is tested too. Both
    // links are cleared at the end of a release, so a second call for the same decal stops here.
    if (!active) return;
    --sActiveCount;
    // The parent is told while the decal still has its name, position and place in the list;
    // everything after this line takes those away.
    if (decal->mParentEffect) decal->mParentEffect->OnChildDone(decal);
    // Takes the decal off its actor node as well, so the node does not keep a decal that is back
    // in the pool. The list links are left alone and are still needed below.
    decal->Reset();
    decal->mName = "";
    decal->mSurfaces.Clear();
    decal->mNumSurfaces = 0;
    decal->SetTexture(KQComPtr<IKQSurface>());
    decal->mParentEffect = nullptr;
    decal->mHold = 0;
    decal->mProtected = 0;
    if (decal->mPreviousActive) decal->mPreviousActive->mNextActive = decal->mNextActive;
    else gFirstActive = decal->mNextActive;
    if (decal->mNextActive) decal->mNextActive->mPreviousActive = decal->mPreviousActive;
    else gLastActive = decal->mPreviousActive;
    decal->mPreviousActive = decal->mNextActive = nullptr;
    Pool().Free(decal);
}

void DecalEffect::UpdateAll(float timeMs) {
    for (DecalEffect* decal = gFirstActive; decal;) {
        // Read before Update, which may release the decal and clear its links.
        DecalEffect* next = decal->mNextActive;
        decal->Update(timeMs);
        decal = next;
    }
}

void DecalEffect::DrawAll(KQCamera* camera) {
    for (DecalEffect* decal = gFirstActive; decal; decal = decal->mNextActive) decal->Draw(camera);
}

// ---- per decal

void DecalEffect::AllocateVertices() {
    mNumVertices = 0;
    // A failed allocation leaves mVertices null; BuildGeometry, ProjectMesh and Draw then do
    // nothing for this decal.
    if (!mVertices) mVertices = new (std::nothrow) KQDecalVertex[kMaxVertices];
}

void DecalEffect::FreeVertices() {
    mNumVertices = 0;
    delete[] mVertices;
    mVertices = nullptr;
}

bool DecalEffect::Load(std::istream& in, const char* fileName) {
    KQXMLFile document;
    if (!document.Parse(in, fileName)) {
        KQChannelLine(0, "DecalEffect: ", document.GetErrorText());
        return false;
    }
    return Load(document.GetRootTag("DecalEffect"));
}

bool DecalEffect::Load(const KQXMLTag* root) {
    if (!root) {
        KQChannelLine(0, "DecalEffect: Invalid XML root node");
        return false;
    }
    // Elements take effect in file order. This matters for "NumSurfaces", which has to precede the
    // "Surface" elements. Unknown or missing elements do not make the load fail.
    for (const KQXMLTag* tag = root->GetFirstChild(); tag; tag = tag->GetNext()) ReadElement(*tag);
    return true;
}

void DecalEffect::ReadElement(const KQXMLTag& tag) {
    // One reader per element the file may hold; "Version" and "BlendMode" are read and
    // ignored, and so is any other name.
    using Text = const KQString&;
    using Tag = const KQXMLTag&;
    using Reader = void (*)(DecalEffect&, Text content, Tag tag);
    // The lambdas capture nothing, so they convert to plain function pointers and the table can be
    // constexpr. A new element needs just one more row. The two flags become 1 for the content
    // TRUE and 0 for other text.
    static constexpr KQNamed<Reader> kElements[] = {
        {"Version", [](DecalEffect&, Text, Tag) {}},
        {"BlendMode", [](DecalEffect&, Text, Tag) {}},
        {"Name", [](DecalEffect& d, Text c, Tag) { d.mName = c; }},
        {"Duration", [](DecalEffect& d, Text c, Tag) { d.mDuration = ReadFloat(c); }},
        {"NumColorKeys", [](DecalEffect& d, Text c, Tag) { d.mNumColorKeys = ReadCount(c, kMaxKeys, "NumColorKeys"); }},
        {"ColorPeriod", [](DecalEffect& d, Text c, Tag) { d.mColorPeriod = ReadFloat(c); }},
        {"ColorCycle", [](DecalEffect& d, Text c, Tag) { d.mColorCycle = ReadInt32(c); }},
        {"Color", [](DecalEffect& d, Text c, Tag t) { d.ReadColorKey(c, t); }},
        {"NumAlphaKeys", [](DecalEffect& d, Text c, Tag) { d.mNumAlphaKeys = ReadCount(c, kMaxKeys, "NumAlphaKeys"); }},
        {"AlphaPeriod", [](DecalEffect& d, Text c, Tag) { d.mAlphaPeriod = ReadFloat(c); }},
        {"AlphaCycle", [](DecalEffect& d, Text c, Tag) { d.mAlphaCycle = ReadInt32(c); }},
        {"Alpha", [](DecalEffect& d, Text c, Tag t) { d.ReadAlphaKey(c, t); }},
        {"Length", [](DecalEffect& d, Text c, Tag) { d.SetHeight(ReadFloat(c)); }},
        {"Width", [](DecalEffect& d, Text c, Tag) { d.SetWidth(ReadFloat(c)); }},
        {"ClipNear", [](DecalEffect& d, Text c, Tag) { d.SetNearDistance(ReadFloat(c)); }},
        {"ClipFar", [](DecalEffect& d, Text c, Tag) { d.SetFarDistance(ReadFloat(c)); }},
        {"AlphaOnly", [](DecalEffect& d, Text c, Tag) { d.mAlphaOnly = c == "TRUE" ? 1 : 0; }},
        {"Persist", [](DecalEffect& d, Text c, Tag) { d.mPersist = c == "TRUE" ? 1 : 0; }},
        {"CullMode", [](DecalEffect& d, Text c, Tag) { d.SetFacingTest(ReadInt32(c)); }},
        {"ClipMode", [](DecalEffect& d, Text c, Tag) { d.SetClipTest(ReadInt32(c)); }},
        {"NumSurfaces", [](DecalEffect& d, Text c, Tag) { d.ReadSurfaceCount(c); }},
        {"SurfacePeriod", [](DecalEffect& d, Text c, Tag) { d.mSurfacePeriod = ReadFloat(c); }},
        {"SurfaceCycle", [](DecalEffect& d, Text c, Tag) { d.mSurfaceCycle = ReadInt32(c); }},
        {"Surface", [](DecalEffect& d, Text c, Tag t) { d.ReadSurface(c, t); }},
    };
    if (const KQNamed<Reader>* element = KQFindNamed(kElements, tag.GetName())) {
        element->read(*this, tag.GetContent(), tag);
    }
}

void DecalEffect::ReadColorKey(const KQString& content, const KQXMLTag& tag) {
    // The element's content is the key's index and its attributes hold the data: content "2" with
    // KeyValue "0.5" sets mColorKeyTimes[2] to 0.5. The index is checked against the array size,
    // not mNumColorKeys, so keys may come before their count.
    const std::int32_t index = ReadIndex(content, kMaxKeys, "Color");
    if (index < 0) return;
    KQString value;
    if (tag.GetAttributeValue("ColorValue", value)) {
        const KQVector3 rgb = KQXMLFile::ReadFloatList(value);
        // Alpha here is a placeholder; GetShaderDecal replaces it with the value from the alpha
        // keys.
        mColorKeys[index] = KQColor(rgb.x, rgb.y, rgb.z, 1.0f);
    }
    if (tag.GetAttributeValue("KeyValue", value)) mColorKeyTimes[index] = ReadFloat(value);
}

void DecalEffect::ReadAlphaKey(const KQString& content, const KQXMLTag& tag) {
    const std::int32_t index = ReadIndex(content, kMaxKeys, "Alpha");
    if (index < 0) return;
    KQString value;
    // Either attribute may be missing; its slot then keeps what it had.
    if (tag.GetAttributeValue("AlphaValue", value)) mAlphaKeys[index] = ReadFloat(value);
    if (tag.GetAttributeValue("KeyValue", value)) mAlphaKeyTimes[index] = ReadFloat(value);
}

// A new count drops the surfaces read before it.
void DecalEffect::ReadSurfaceCount(const KQString& content) {
    mNumSurfaces = ReadCount(content, kMaxSurfaces, "NumSurfaces");
    mSurfaces.Clear();
    // When the array cannot be sized the count drops to 0, so ReadSurface refuses later indices
    // instead of writing past the array.
    if (mNumSurfaces != 0 && !mSurfaces.SetSize(mNumSurfaces)) mNumSurfaces = 0;
}

void DecalEffect::ReadSurface(const KQString& content, const KQXMLTag& tag) {
    const std::int32_t index = ReadIndex(content, mNumSurfaces, "Surface");
    if (index < 0) return;
    KQString value;
    if (tag.GetAttributeValue("Texture", value)) {
        mSurfaces[static_cast<std::uint32_t>(index)] = DecalSurface(value.CStr());
    }
}

void DecalEffect::CopyFromTemplate(const DecalEffect& source, DecalEffect& decal) {
    decal.mName = source.mName;
    decal.mPersist = source.mPersist;
    decal.mDuration = source.mDuration;
    decal.mFadeInKey = source.mFadeInKey;
    decal.mFadeOutKey = source.mFadeOutKey;
    decal.mAlphaOnly = source.mAlphaOnly;
    decal.SetHeight(source.GetHeight());
    decal.SetWidth(source.GetWidth());
    decal.SetNearDistance(source.GetNearDistance());
    decal.SetFarDistance(source.GetFarDistance());
    decal.SetProjectionMode(source.GetProjectionMode());
    decal.SetClipTest(source.GetClipTest());
    decal.SetFacingTest(source.GetFacingTest());
    decal.mColorPeriod = source.mColorPeriod;
    // Held to the array size, since the count bounds the copy loop below. Slots past the count
    // keep values from the decal's earlier use, and the count keeps them from being read.
    decal.mNumColorKeys = source.mNumColorKeys < kMaxKeys ? source.mNumColorKeys : kMaxKeys;
    for (std::uint32_t i = 0; i < decal.mNumColorKeys; ++i) {
        decal.mColorKeys[i] = source.mColorKeys[i];
        decal.mColorKeyTimes[i] = source.mColorKeyTimes[i];
    }
    decal.mAlphaPeriod = source.mAlphaPeriod;
    decal.mNumAlphaKeys = source.mNumAlphaKeys < kMaxKeys ? source.mNumAlphaKeys : kMaxKeys;
    for (std::uint32_t i = 0; i < decal.mNumAlphaKeys; ++i) {
        decal.mAlphaKeys[i] = source.mAlphaKeys[i];
        decal.mAlphaKeyTimes[i] = source.mAlphaKeyTimes[i];
    }
    decal.mSurfacePeriod = source.mSurfacePeriod;
    // Emptied first, so if SetSize fails the decal has no surfaces and Update falls back to the
    // plain texture.
    decal.mSurfaces.Clear();
    decal.mNumSurfaces = 0;
    if (source.mNumSurfaces != 0 && decal.mSurfaces.SetSize(source.mNumSurfaces)) {
        decal.mNumSurfaces = source.mNumSurfaces;
        for (std::uint32_t i = 0; i < decal.mNumSurfaces; ++i) decal.mSurfaces[i] = source.mSurfaces[i];
    }
    decal.mSurfaceCycle = source.mSurfaceCycle;
}

// The scale argument is unnamed and has no effect; the size comes from the template.
void DecalEffect::Init(const KQVector3& position, const KQVector3& direction, Room* room, Actor* actor, float,
                       float delay, float duration, float fadeInKey, float fadeOutKey) {
    Reset();
    mPosition = position;
    mDirection = direction;
    mRoom = room;
    mActor = actor;
    mDelay = delay;
    // A request can lengthen the template's duration but not shorten it, and the fade keys change
    // only together with it. With a template duration of 500, a request for 300 keeps 500 and the
    // template's fades, while 800 takes 800 and the caller's fades.
    if (duration > mDuration) {
        mDuration = duration;
        mFadeInKey = fadeInKey;
        mFadeOutKey = fadeOutKey;
    }
}

// Clears placement and timing but keeps the look (keys, surfaces, size, duration) and the list
// links. Init relies on this, as it runs after the template has been copied and the decal linked.
void DecalEffect::Reset() {
    mActivated = mGeometryBuilt = 0;
    if (mActorNode) {
        mActorNode->RemoveDecal(this);
        mActorNode = nullptr;
    }
    mNumVertices = 0;
    mPosition = mDirection = KQVector3(0.0f, 0.0f, 0.0f);
    mRoom = nullptr;
    mActor = nullptr;
    mDelay = 0.0f;
    // A negative start time means the clock has not started; the next Update sets it.
    mStartTime = mAge = -1.0f;
}

// Spreads count surfaces evenly over one period and repeats. With 4 surfaces and a period of 1000,
// an elapsed time of 1250 leaves 250, and 4 * 250 / 1000 gives index 1. A zero, negative or
// non-finite period shows surface 0.
std::uint32_t DecalEffect::SurfaceIndex(float elapsed, float period, std::uint32_t count) {
    if (count == 0 || !(period > 0.0f) || !std::isfinite(period) || !std::isfinite(elapsed)) return 0;
    const float s = std::fmod(elapsed, period);
    const float position = static_cast<float>(count) * s / period;
    // Written as a negation so that NaN is caught along with negative values before the cast to
    // unsigned.
    if (!(position >= 0.0f)) return 0;
    const std::uint32_t index = static_cast<std::uint32_t>(position);
    // Guards against rounding that brings the position up to count just before the period ends.
    return index < count ? index : count - 1;
}

void DecalEffect::Update(float timeMs) {
    // The clock starts at the first Update, not at Create. If that comes at 10000 with delay 200
    // and duration 1000, the decal activates once the time passes 10200 and expires once it passes
    // 11200.
    if (mStartTime < 0.0f) mStartTime = timeMs;
    mAge = timeMs - mStartTime;
    if (!(mAge > mDelay)) return;
    Activate();
    // A non-zero mHold suspends expiry. After Release the object belongs to the pool again, so the
    // function must return without touching its members.
    if (mHold == 0 && mAge > mDuration + mDelay) {
        // A decal owned by a combination effect waits for its owner to release it.
        if (!mParentEffect) Release(this);
        return;
    }
    if (mNumSurfaces != 0 && mSurfaces.Size() >= mNumSurfaces) {
        const std::uint32_t index = SurfaceIndex(timeMs - mStartTime - mDelay, mSurfacePeriod, mNumSurfaces);
        SetTexture(mSurfaces[index]);
    } else {
        SetTexture(DecalSurface(kNoSurfaceTexture));
    }
}

// Runs its work once per use of the decal; Reset clears mActivated for the next one.
void DecalEffect::Activate() {
    if (mActivated) return;
    GetLocalTransform().SetTranslation(mPosition);
    mForward = SafeUnit(mDirection);
    // A zero direction falls back to straight down along -z.
    if (mForward.IsZero()) mForward = KQVector3(0.0f, 0.0f, -1.0f);
    const float ax = std::fabs(mForward.x), ay = std::fabs(mForward.y), az = std::fabs(mForward.z);
    // The reference axis must not be parallel to forward, or the cross product would vanish. For
    // forward (0, 0, -1) z dominates, so x is used: right becomes (0, -1, 0) and up (1, 0, 0).
    const KQVector3 reference = (az > ax && az > ay) ? KQVector3(1.0f, 0.0f, 0.0f) : KQVector3(0.0f, 0.0f, 1.0f);
    mRight = SafeUnit(mForward.Cross(reference));
    const KQVector3 up = SafeUnit(mRight.Cross(mForward));
    GetLocalTransform().SetRotation(KQMatrix33(mForward.x, mForward.y, mForward.z, up.x, up.y, up.z, mRight.x,
                                               mRight.y, mRight.z));
    // Must follow the translation and rotation above and precede BuildGeometry, which hands this
    // object to the projector.
    UpdateAndPropagate();
    // Without a room mGeometryBuilt stays 0, and Draw skips the decal.
    if (mRoom && !mGeometryBuilt) {
        BuildGeometry();
        mGeometryBuilt = 1;
    }
    if (mActor && !mActorNode) {
        mActorNode = DecalSceneLinks::GetActorNode(mActor);
        if (mActorNode) mActorNode->AddDecal(this);
    }
    mActivated = 1;
}

void DecalEffect::BuildGeometry() {
    mProjector.SetLight(this);
    if (!mRoom) return;
    // The count restarts here and not in ProjectMesh, which passes the running count on to the
    // projector.
    mNumVertices = 0;
    if (!mVertices) return;
    DecalSceneLinks::ProjectOntoRoom(*this, *mRoom);
}

void DecalEffect::ProjectMesh(const KQProjectorMesh& mesh, const KQTransform& transform) {
    // kMaxVertices must match the size allocated in AllocateVertices, as it is the capacity the
    // projector is given.
    if (!mVertices) return;
    mProjector.SetLight(this);
    mProjector.Project(mesh, transform, mAlphaOnly != 0, mVertices, mNumVertices, kMaxVertices);
}

// The result borrows the vertex buffer and the texture as raw pointers, so use it before the decal
// is updated or released.
KQShaderDecal DecalEffect::GetShaderDecal(float timeMs) const {
    KQShaderDecal out;
    out.vertices = mVertices;
    out.vertexCount = mVertices ? mNumVertices : 0;
    out.texture = GetTexture().Get();
    // Time since the delay ran out, the same base Update uses for surfaces; 0 for a decal whose
    // clock has not started.
    const float shown = mStartTime >= 0.0f ? timeMs - mStartTime - mDelay : 0.0f;
    const std::uint32_t colorKeys = mNumColorKeys < kMaxKeys ? mNumColorKeys : kMaxKeys;
    const std::uint32_t alphaKeys = mNumAlphaKeys < kMaxKeys ? mNumAlphaKeys : kMaxKeys;
    KQColor color = ComputeKeyedColor(shown, colorKeys, mColorKeys, mColorKeyTimes, mColorPeriod);
    float alpha = ComputeKeyedValue(shown, alphaKeys, mAlphaKeys, mAlphaKeyTimes, mAlphaPeriod);
    // The fade scales the keyed alpha: 0.8 at intensity 0.5 gives 0.4. A duration of 0 or less
    // skips the fade, leaving the keyed alpha as it is.
    if (mDuration > 0.0f) alpha *= ComputeIntensity(shown, mDuration, mFadeInKey, mFadeOutKey);
    // Holds a channel to 0..1; a NaN or infinite value becomes 1.
    auto unit = [](float v) { return std::isfinite(v) ? (v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v)) : 1.0f; };
    color = KQColor(unit(color.r), unit(color.g), unit(color.b), unit(alpha));
    out.color = color;
    return out;
}

void DecalEffect::Draw(KQCamera* camera) {
    if (!camera || !mActivated || !mGeometryBuilt || mNumVertices == 0 || !mVertices) return;
    KQSetObjectTransform(KQMatrix(), KQTransform(), KQMakeShaderCamera(*camera));
    // mStartTime + mAge is the time of the last Update, so the colours drawn match the texture
    // chosen there.
    const KQShaderDecal decal = GetShaderDecal(mAge >= 0.0f ? mStartTime + mAge : 0.0f);
    if (gProjectionShader) gProjectionShader->DrawDecal(decal);
}
