// LightEffect: a dynamic scene light whose colour, radius and hotspot follow keyed tracks,
// which fades over its lifetime and can travel from a start point to an end point, each
// optionally carried by a placed object. It joins the scene in a room's dynamic lights or
// in the lights of an owner's scene node from its first update after the delay, and leaves
// when released; it draws nothing itself. Kinds are templates read from definition files
// (root "LightEffect"); live lights are pooled copies (at most 50). Times are effect-clock
// milliseconds, "Speed" world units a second. Main thread only.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "effects/kinds/EffectKind.h"
#include "effects/kinds/EffectTracks.h"
#include "scene/effect/EffectsBase.h"
#include "scene/light/KQLight.h"

class Actor;
class KQInstanceObject;
class KQNode;
class KQXMLTag;
class Room;

class LightEffect final : public EffectsBase, public KQLight, public EffectKindLinks<LightEffect>,
                                 public EffectRun {
public:
    static constexpr const char* kClassName = "LightEffect";
    static constexpr std::int32_t kMaxLive = 50;

    LightEffect();
    ~LightEffect() override;
    LightEffect(const LightEffect&) = delete;
    LightEffect& operator=(const LightEffect&) = delete;

    // ---- the kind
    static void InitPool() {}
    static void ShutdownPool() {}
    // A live light from the named template, started; null without the template or when all
    // 50 live lights are protected. A light at one point gives it as both points.
    static LightEffect* Create(const KQString& name, const KQVector3& startPoint, const KQVector3& endPoint,
                               KQInstanceObject* sourceObject, KQInstanceObject* targetObject, Room* room,
                               Actor* owner, float scale, float delay, float lifetime, float fadeIn, float fadeOut);
    static void Release(LightEffect* effect);
    static void UpdateAll(float now);
    static EffectKind<LightEffect>& Kind();

    // ---- one light
    void Start(const KQVector3& startPoint, const KQVector3& endPoint, KQInstanceObject* sourceObject,
               KQInstanceObject* targetObject, Room* room, Actor* owner, float scale, float delay, float lifetime,
               float fadeIn, float fadeOut);
    void Reset();
    void FirstStart();
    void Update(float now);
    void ReadXML(const KQXMLTag& root);
    void CopyFrom(const LightEffect& source);
    // A carrier, or the owner's node, goes away.
    void OnObjectChanged(KQInstanceObject* object) override;

    // Name and SetName are the light's; the effect's name is the template's.
    using KQLight::GetName;
    using KQLight::SetName;
    const KQString& GetEffectName() const { return EffectRun::GetName(); }

    void PrepareTemplate() {}
    void DestroyTemplate() {}

    bool IsStarted() const { return mStarted; }
    float GetSpeed() const { return mSpeed; }
    const KQVector3& GetStartPoint() const { return mStartPoint; }
    const KQVector3& GetEndPoint() const { return mEndPoint; }
    bool GetUseSpeed() const { return mUseSpeed; }
    // The room the light is in, while it is still there (see mRoomIndex).
    Room* GetRoom() const;
    Actor* GetOwner() const { return mOwner; }
    KQNode* GetOwnerNode() const { return mOwnerNode; }
    const EffectColorTrack& GetColorTrack() const { return mColors; }
    const EffectFloatTrack& GetRadiusTrack() const { return mRadii; }
    const EffectFloatTrack& GetHotspotTrack() const { return mHotspots; }

private:
    // Takes the light out of its room's and its owner node's lists.
    void LeaveScene();

    bool mStarted = false;
    bool mUseSpeed = true;
    float mSpeed = 100.0f;
    // A start without a usable speed: the next update ends the light, looping or not.
    bool mEndAtUpdate = false;
    KQVector3 mStartPoint{0.0f, 0.0f, 0.0f};
    KQVector3 mEndPoint{1.0f, 0.0f, 0.0f};
    KQInstanceObject* mSourceObject = nullptr;
    KQInstanceObject* mTargetObject = nullptr;
    // A room of the scene is held by its place there and looked up when used: at the end of a
    // run the scene and its rooms go before the effects are let go. A room that no scene
    // holds (one a test makes) is held as given.
    Room* mRoom = nullptr;
    bool mRoomInScene = false;
    std::uint32_t mRoomIndex = 0;
    Actor* mOwner = nullptr;
    // The owner's node while the light is in its list (the light is attached to it too, so
    // that the node's going takes it off).
    KQNode* mOwnerNode = nullptr;
    EffectFloatTrack mRadii{1.0f};
    EffectFloatTrack mHotspots{0.0f};
    EffectColorTrack mColors;
};
