// DecalEffect: a texture laid on a room's static geometry by a projected light (bullet
// holes, scorch marks). Definitions come from XML files (root "DecalEffect") and stay loaded
// as templates, found again by their lower-case name; each decal in the world is a pooled
// copy of a template with its own position, direction, room, actor, delay and duration. At
// most 50 decals are active: the oldest unprotected one makes room for a new one, and when
// every one is protected the request is refused. Times are the effect time in milliseconds.
// A decal stuck to an actor is listed in the actor's node, which releases it when it goes.
// Main thread only.
#pragma once

#include <cstdint>
#include <istream>

#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "render/IKQSurface.h"
#include "render/KQColor.h"
#include "render/KQComPtr.h"
#include "render/shader/family/KQShaderDecal.h"
#include "scene/decal/KQProjectedLight.h"
#include "scene/decal/KQProjector.h"
#include "scene/effect/EffectsBase.h"
#include "scene/node/KQNode.h"

class Actor;
class KQCamera;
class KQXMLTag;
class Room;

class DecalEffect final : public EffectsBase, public KQProjectedLight, public IKQNodeDecal {
public:
    static constexpr std::int32_t kMaxDecals = 50;
    static constexpr std::uint32_t kMaxVertices = 600;
    // Surfaces a definition may list.
    static constexpr std::uint32_t kMaxSurfaces = 32;

    // Pooled decals and templates are made by the class itself; the pool needs a public
    // constructor.
    DecalEffect();
    ~DecalEffect() override;
    DecalEffect(const DecalEffect&) = delete;
    DecalEffect& operator=(const DecalEffect&) = delete;

    // ---- program-wide
    // Gives every pooled decal its vertex buffer.
    static void Initialize();
    // Frees the pooled decals' vertex buffers; call after ReleaseAll.
    static void Shutdown();
    // Releases every active decal (oldest first), then deletes every template.
    static bool ReleaseAll();
    // The template of a definition file (a game path), loading it once; null with a log
    // line when the file is missing, not XML or not a decal definition.
    static DecalEffect* LoadTemplate(const char* path);
    // The template whose lower-case name (its file's base name, or its "Name") is the
    // lower-case name given; null when none.
    static DecalEffect* FindTemplate(const KQString& name);
    // A new active decal from the named template; null when there is no such template or
    // all kMaxDecals active decals are protected. The scale is accepted and not used.
    static DecalEffect* Create(const KQString& name, const KQVector3& position, const KQVector3& direction,
                               Room* room, Actor* actor, float scale, float delay, float duration, float fadeInKey,
                               float fadeOutKey);
    // Updates every active decal, oldest first (an update may release its decal).
    static void UpdateAll(float timeMs);
    // Draws every active decal, oldest first.
    static void DrawAll(KQCamera* camera);
    static std::int32_t GetActiveCount() { return sActiveCount; }
    static std::uint32_t GetNumTemplates();
    // The active decal at position `index` from the oldest; null past the end.
    static DecalEffect* GetActive(std::uint32_t index);
    // Takes a decal back to the pool (telling its parent effect); null does nothing.
    static void Release(DecalEffect* decal);

    // ---- per decal
    void AllocateVertices();
    void FreeVertices();
    // Reads a definition from an XML stream; false (decal unchanged but for the fields read
    // before a refusal) with a line on channel 0 when the text is not a decal definition.
    bool Load(std::istream& in, const char* fileName);
    // Reads the definition's elements from its root; false for a root not "DecalEffect".
    bool Load(const KQXMLTag* root);
    static void CopyFromTemplate(const DecalEffect& source, DecalEffect& decal);
    void Init(const KQVector3& position, const KQVector3& direction, Room* room, Actor* actor, float scale,
              float delay, float duration, float fadeInKey, float fadeOutKey);
    void Reset();
    using KQInstanceObject::Update;
    void Update(float timeMs);
    void Activate();
    // Projects the decal onto its room's static geometry (nothing without a room).
    void BuildGeometry();
    // Appends the decal triangles of one mesh placed with the transform.
    void ProjectMesh(const KQProjectorMesh& mesh, const KQTransform& transform);
    void Draw(KQCamera* camera) override;
    // What the projection shader draws for the decal at the given effect time.
    KQShaderDecal GetShaderDecal(float timeMs) const;

    // IKQNodeDecal: the node that lists the decal goes away.
    void Release() override { Release(this); }

    // The definition's name (the light's name too is the decal's).
    void SetName(const KQString& name) { mName = name; }
    void SetName(const char* name) override { mName = name ? name : ""; }
    const KQString& GetName() const { return mName; }
    float GetDuration() const { return mDuration; }
    float GetDelay() const { return mDelay; }
    float GetFadeInKey() const { return mFadeInKey; }
    float GetFadeOutKey() const { return mFadeOutKey; }
    bool IsActivated() const { return mActivated != 0; }
    bool IsGeometryBuilt() const { return mGeometryBuilt != 0; }
    bool GetPersist() const { return mPersist != 0; }
    bool GetAlphaOnly() const { return mAlphaOnly != 0; }
    float GetStartTime() const { return mStartTime; }
    float GetAge() const { return mAge; }
    Room* GetRoom() const { return mRoom; }
    Actor* GetActor() const { return mActor; }
    const KQVector3& GetForward() const { return mForward; }
    const KQVector3& GetRight() const { return mRight; }
    std::uint32_t GetNumVertices() const { return mNumVertices; }
    const KQDecalVertex* GetVertices() const { return mVertices; }
    std::uint32_t GetNumColorKeys() const { return mNumColorKeys; }
    const KQColor& GetColorKey(std::uint32_t i) const { return mColorKeys[i < kMaxKeys ? i : 0]; }
    float GetColorKeyTime(std::uint32_t i) const { return mColorKeyTimes[i < kMaxKeys ? i : 0]; }
    std::uint32_t GetNumAlphaKeys() const { return mNumAlphaKeys; }
    float GetAlphaKey(std::uint32_t i) const { return mAlphaKeys[i < kMaxKeys ? i : 0]; }
    float GetAlphaKeyTime(std::uint32_t i) const { return mAlphaKeyTimes[i < kMaxKeys ? i : 0]; }
    std::uint32_t GetNumSurfaces() const { return mNumSurfaces; }
    IKQSurface* GetSurface(std::uint32_t i) const { return i < mSurfaces.Size() ? mSurfaces[i].Get() : nullptr; }
    float GetSurfacePeriod() const { return mSurfacePeriod; }

    // The surface index shown `elapsed` ms after the delay, with `count` surfaces over the
    // period; always below count (0 for a period that is not positive).
    static std::uint32_t SurfaceIndex(float elapsed, float period, std::uint32_t count);

private:
    void ReadElement(const KQXMLTag& tag);
    // The key and surface elements: an index as the content, the values as attributes.
    void ReadColorKey(const KQString& content, const KQXMLTag& tag);
    void ReadAlphaKey(const KQString& content, const KQXMLTag& tag);
    void ReadSurfaceCount(const KQString& content);
    void ReadSurface(const KQString& content, const KQXMLTag& tag);
    // Whether this decal is a template (not pooled).
    bool IsTemplate() const { return mTemplateKey.LengthGreaterThanZero(); }

    KQString mName;
    // Templates: the lower-case base name of the file they were loaded from.
    KQString mTemplateKey;
    std::uint8_t mActivated = 0;
    std::uint8_t mGeometryBuilt = 0;
    float mStartTime = -1.0f;
    float mAge = -1.0f;
    float mDelay = 0.0f;
    std::uint8_t mPersist = 0;
    float mDuration = 0.0f;
    float mFadeInKey = 0.0f;
    float mFadeOutKey = 1.0f;
    KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mDirection{0.0f, 0.0f, -1.0f};
    Room* mRoom = nullptr;
    Actor* mActor = nullptr;
    // The node the decal is listed in (its actor's, while activated).
    KQNode* mActorNode = nullptr;
    KQProjector mProjector;
    std::uint32_t mNumVertices = 0;
    KQDecalVertex* mVertices = nullptr;
    std::uint8_t mAlphaOnly = 0;
    float mColorPeriod = 1000.0f;
    std::uint32_t mNumColorKeys = 1;
    KQColor mColorKeys[kMaxKeys] = {KQColor(1.0f, 1.0f, 1.0f, 1.0f), KQColor(1.0f, 1.0f, 1.0f, 1.0f),
                                    KQColor(1.0f, 1.0f, 1.0f, 1.0f), KQColor(1.0f, 1.0f, 1.0f, 1.0f)};
    float mColorKeyTimes[kMaxKeys] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t mColorCycle = 1;
    float mAlphaPeriod = 1000.0f;
    std::uint32_t mNumAlphaKeys = 1;
    float mAlphaKeys[kMaxKeys] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mAlphaKeyTimes[kMaxKeys] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t mAlphaCycle = 1;
    float mSurfacePeriod = 1000.0f;
    std::uint32_t mNumSurfaces = 0;
    KQArray<KQComPtr<IKQSurface>> mSurfaces{4};
    std::int32_t mSurfaceCycle = 1;
    KQVector3 mForward{1.0f, 0.0f, 0.0f};
    KQVector3 mRight{0.0f, 0.0f, 1.0f};

    // The active list, oldest first.
    DecalEffect* mPreviousActive = nullptr;
    DecalEffect* mNextActive = nullptr;

    static std::int32_t sActiveCount;
};

// What a decal needs of the room it lies in and the actor it sticks to; the portal scene
// provides them.
namespace DecalSceneLinks {
// Projects the decal onto every static node of the room, in order.
void ProjectOntoRoom(DecalEffect& decal, Room& room);
// The actor's node, or null.
KQNode* GetActorNode(Actor* actor);
}  // namespace DecalSceneLinks
