/*
 * Runs pooled lights that move, change along keyed tracks and fade with time. A template filled by
 * ReadXML is copied into a pooled light with CopyFrom; Start then sets its place, carriers, delay
 * and lifetime, so the copy has to come first. UpdateAll drives the live lights: the first update
 * past the delay puts the light into its room's and owner node's lists, and updates from then on
 * write position, colour and attenuation to the KQLight base. Release and Reset undo those links,
 * and OnObjectChanged lets go of a carrier or owner node that goes away.
 */
#include "effects/kinds/LightEffect.h"

#include <cmath>

#include "core/text/KQNamedTable.h"
#include "core/text/KQXMLTag.h"
#include "scene/node/KQNode.h"
#include "scene/objects/KQInstanceObject.h"
#include "scene/portal/Actor.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"

EffectKind<LightEffect>& LightEffect::Kind() {
    static EffectKind<LightEffect> kind(10, 5);
    return kind;
}

LightEffect::LightEffect() { mEffectType = kEffectType_Light; }

LightEffect::~LightEffect() = default;

// ---- the kind

LightEffect* LightEffect::Create(const KQString& name, const KQVector3& startPoint, const KQVector3& endPoint,
                                 KQInstanceObject* sourceObject, KQInstanceObject* targetObject, Room* room,
                                 Actor* owner, float scale, float delay, float lifetime, float fadeIn, float fadeOut) {
    return CreateStarted(name, startPoint, endPoint, sourceObject, targetObject, room, owner, scale, delay, lifetime, fadeIn, fadeOut);
}

void LightEffect::Release(LightEffect* effect) {
    // The live test lets a null or already returned light pass without effect, since Update may
    // have released it before the caller does.
    if (!effect || !effect->IsLive()) return;
    Kind().Return(effect);
    effect->ReleaseBase();
    effect->Reset();
    effect->EffectRun::mName = "";
    effect->mEndAtUpdate = false;
}

void LightEffect::UpdateAll(float now) {
    Kind().ForEachLive([&](LightEffect& effect) { effect.Update(now); });
}


// ---- one light

void LightEffect::ReadXML(const KQXMLTag& root) {
    using Tag = const KQXMLTag&;
    using Reader = void (*)(LightEffect&, Tag tag);
    static constexpr KQNamed<Reader> kElements[] = {
        {"Version", [](LightEffect&, Tag) {}},
        {"Name", [](LightEffect& e, Tag t) { e.EffectRun::mName = t.GetContent(); }},
        {"Duration", [](LightEffect& e, Tag t) { EffectRead::Float(t, e.mLifetime); }},
        {"Speed", [](LightEffect& e, Tag t) { EffectRead::Float(t, e.mSpeed); }},
        {"UseSpeed", [](LightEffect& e, Tag t) { e.mUseSpeed = EffectRead::Flag(t.GetContent()); }},
        {"NumColorKeys",
         [](LightEffect& e, Tag t) {
             EffectRead::Count(t.GetContent(), kMaxKeys, kClassName, "NumColorKeys", e.mColors.count);
         }},
        {"ColorPeriod", [](LightEffect& e, Tag t) { EffectRead::Float(t, e.mColors.period); }},
        {"ColorCycle", [](LightEffect& e, Tag t) { EffectRead::Int32(t, e.mColors.cycle); }},
        {"Color", [](LightEffect& e, Tag t) { e.mColors.ReadKey(t, kClassName); }},
        {"NumRadiusKeys",
         [](LightEffect& e, Tag t) {
             EffectRead::Count(t.GetContent(), kMaxKeys, kClassName, "NumRadiusKeys", e.mRadii.count);
         }},
        {"RadiusPeriod", [](LightEffect& e, Tag t) { EffectRead::Float(t, e.mRadii.period); }},
        {"RadiusCycle", [](LightEffect& e, Tag t) { EffectRead::Int32(t, e.mRadii.cycle); }},
        {"Radius", [](LightEffect& e, Tag t) { e.mRadii.ReadKey(t, "RadiusValue", kClassName); }},
        {"NumHotspotKeys",
         [](LightEffect& e, Tag t) {
             EffectRead::Count(t.GetContent(), kMaxKeys, kClassName, "NumHotspotKeys", e.mHotspots.count);
         }},
        {"HotspotPeriod", [](LightEffect& e, Tag t) { EffectRead::Float(t, e.mHotspots.period); }},
        {"HotspotCycle", [](LightEffect& e, Tag t) { EffectRead::Int32(t, e.mHotspots.cycle); }},
        {"Hotspot", [](LightEffect& e, Tag t) { e.mHotspots.ReadKey(t, "HotspotValue", kClassName); }},
    };
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        // An element whose name is not in the table is skipped, and a field whose element is
        // absent keeps its value from before the read.
        if (const KQNamed<Reader>* element = KQFindNamed(kElements, tag->GetName())) element->read(*this, *tag);
    }
}

void LightEffect::CopyFrom(const LightEffect& source) {
    EffectRun::mName = source.EffectRun::mName;
    mSpeed = source.mSpeed;
    mUseSpeed = source.mUseSpeed;
    mLifetime = source.mLifetime;
    mFadeIn = source.mFadeIn;
    mFadeOut = source.mFadeOut;
    mRadii.CopyFrom(source.mRadii);
    mHotspots.CopyFrom(source.mHotspots);
    mColors.CopyFrom(source.mColors);
}

Room* LightEffect::GetRoom() const {
    // With mRoomInScene set, mRoom is not used here: it may point to a room already gone, and an
    // index past the scene's current count gives null.
    if (!mRoomInScene) return mRoom;
    Scene* scene = Scene::Get();
    return scene && mRoomIndex < scene->GetRoomCount() ? scene->GetRoom(mRoomIndex) : nullptr;
}

void LightEffect::LeaveScene() {
    if (Room* room = GetRoom()) room->RemoveDynamicLight(this);
    if (mOwnerNode) {
        mOwnerNode->RemoveLight(this);
        mOwnerNode->RemoveAttachedEffect(this);
        mOwnerNode = nullptr;
    }
}

void LightEffect::Reset() {
    mStarted = false;
    // GetRoom needs mRoom, mRoomInScene and mRoomIndex here, so the light has to leave its lists
    // before the room fields below are cleared.
    LeaveScene();
    mStartPoint = mEndPoint = KQVector3(0.0f, 0.0f, 0.0f);
    if (mSourceObject) mSourceObject->RemoveAttachedEffect(this);
    if (mTargetObject) mTargetObject->RemoveAttachedEffect(this);
    mSourceObject = mTargetObject = nullptr;
    mRoom = nullptr;
    mRoomInScene = false;
    mOwner = nullptr;
    mDelay = 0.0f;
    mScale = 1.0f;
    mStartTime = mElapsed = -1.0f;
}

void LightEffect::Start(const KQVector3& startPoint, const KQVector3& endPoint, KQInstanceObject* sourceObject,
                        KQInstanceObject* targetObject, Room* room, Actor* owner, float scale, float delay,
                        float lifetime, float fadeIn, float fadeOut) {
    Reset();
    mStartPoint = startPoint;
    mEndPoint = endPoint;
    mSourceObject = sourceObject;
    if (mSourceObject) mSourceObject->AddAttachedEffect(this);
    mTargetObject = targetObject;
    if (mTargetObject) mTargetObject->AddAttachedEffect(this);
    mRoom = room;
    const Scene* scene = Scene::Get();
    // The index alone is not enough: a room outside the scene can have index 0 too, and GetRoom
    // would then return the scene's room 0 in its place.
    mRoomInScene = room && scene && room->GetIndex() < scene->GetRoomCount() && scene->GetRoom(room->GetIndex()) == room;
    mRoomIndex = room ? room->GetIndex() : 0;
    mOwner = owner;
    mScale = scale;
    if (delay > mDelay) mDelay = delay;
    mEndAtUpdate = false;
    if (mUseSpeed) {
        const float d = (endPoint - startPoint).Length();
        if (mSpeed > 0.0f && std::isfinite(d)) {
            // Travel time in milliseconds: 250 units at speed 100 give 2500. The lifetime and fade
            // arguments are not used in this case.
            mLifetime = d * 1000.0f / mSpeed;
        } else {
            // No finite travel time: the next update ends the light.
            mLifetime = 0.0f;
            mEndAtUpdate = true;
        }
    } else if (lifetime > mLifetime) {
        // A requested lifetime only lengthens the one copied from the template, and brings its
        // fades along. Over 2000, a request of 1000 changes nothing, while 3000 replaces the
        // lifetime and both fades.
        mLifetime = lifetime;
        mFadeIn = fadeIn;
        mFadeOut = fadeOut;
    }
}

void LightEffect::FirstStart() {
    if (Room* room = GetRoom()) room->AddDynamicLight(this, true);
    if (mOwner) {
        // LeaveScene works from mOwnerNode, so the node that took the light is the one it is
        // removed from, even if the owner has another node by then.
        mOwnerNode = mOwner->GetNode();
        if (mOwnerNode) {
            mOwnerNode->AddLight(this);
            mOwnerNode->AddAttachedEffect(this);
        }
    }
    SetType(2);
    mStarted = true;
}

void LightEffect::Update(float now) {
    if (mStartTime < 0.0f) mStartTime = now;
    mElapsed = now - mStartTime;
    // With delay 200 and lifetime 1000 the light joins its room after 200 and ends after 1200.
    // mEndAtUpdate skips the delay, FirstStart and the hold.
    if (mElapsed <= mDelay && !mEndAtUpdate) return;
    if (!mStarted && !mEndAtUpdate) FirstStart();
    if (mEndAtUpdate || (mHold == 0 && mElapsed > mLifetime + mDelay)) {
        // Release resets this light's fields, so nothing may be read from them after it. With a
        // parent effect the release is not made here.
        if (!mParentEffect) Release(this);
        return;
    }
    const float t = now - mStartTime - mDelay;

    // The carried points are worked on copies: the stored ones stay in their carriers' space.
    // A lifetime of 0 places the light at its start point.
    KQVector3 start = mStartPoint, end = mEndPoint;
    const KQVector3 position = ComputePosition(t, mLifetime, start, mSourceObject, end, mTargetObject);

    // A lifetime of 0 gets this far only while mHold is not 0, and the fixed intensity avoids
    // passing a zero lifetime to the fade.
    const float intensity = mLifetime > 0.0f ? ComputeIntensity(t, mLifetime, mFadeIn, mFadeOut) : 1.0f;
    const KQColor color = mColors.At(t, mLifetime);
    const float radius = mRadii.At(t, mLifetime);
    const float hotspot = mHotspots.At(t, mLifetime);

    SetPosition(position);
    SetColor(KQColor(color.r * intensity, color.g * intensity, color.b * intensity, color.a));
    // Fade and scale both act on the reach: radius 10 at intensity 0.5 and scale 2 gives 10. The
    // colour takes the fade but not the scale, and its alpha takes neither.
    SetAttenuationStart(hotspot * intensity * mScale);
    SetAttenuationEnd(radius * intensity * mScale);
}

void LightEffect::OnObjectChanged(KQInstanceObject* object) {
    if (!object) return;
    if (object == mOwnerNode) {
        // The node empties its light list as it goes; the light only lets go of it.
        object->RemoveAttachedEffect(this);
        mOwnerNode = nullptr;
        mOwner = nullptr;
    }
    EffectDropCarrier(object, mSourceObject, KQVector3(mStartPoint), mStartPoint, *this);
    EffectDropCarrier(object, mTargetObject, KQVector3(mEndPoint), mEndPoint, *this);
    // This also holds for a light that never had a carrier, so the loss of its owner node alone
    // sets the end.
    if (!mSourceObject && !mTargetObject) {
        mHold = 0;
        // Update adds mDelay to this limit: at an elapsed time of 3000 with delay 200 the light
        // ends past 8200. Clearing mHold makes the limit apply to a looping light as well.
        mLifetime = mElapsed + 5000.0f;
        mFadeIn = 0.0f;
        mFadeOut = 0.0f;
    }
}
