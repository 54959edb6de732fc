/*
 * Runs pooled particle effects, each a static particle node with a particle system whose
 * definition is copied from a template. LoadTemplate may raise the shared particle capacity of the
 * pooled systems; CopyFrom then fills an effect from its template and Start places it. Update
 * waits out the delay, saves the base size and speed through FirstStart, places and turns the
 * node, scales size and speed by fade and scale, and steps the system, while DrawAll draws what
 * has started. Release returns the effect and resets it, so the next Start can skip that. Effect
 * times are milliseconds, system times seconds.
 */
#include "effects/kinds/ParticleEffect.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/math/KQMatrix33.h"
#include "core/text/KQNamedTable.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "effects/kinds/EffectTracks.h"
#include "scene/model/KQPointModel.h"
#include "scene/objects/KQInstanceObject.h"
#include "scene/particles/KQParticleSystem.h"
#include "scene/particles/KQStaticParticleNode.h"

namespace {

// Only LoadTemplate changes this, and only upwards, so a system made later by CreateSystem from
// this value has room for the largest template loaded so far.
std::uint32_t gItemCapacity = ParticleEffect::kDefaultParticles;

// A key count of the definition, 0 to 4.
void ReadKeyCount(const KQXMLTag& tag, std::int32_t& count) {
    std::uint32_t n = 0;
    if (EffectRead::Count(tag.GetContent(), EffectsBase::kMaxKeys, ParticleEffect::kClassName, tag.GetName().CStr(), n)) {
        count = static_cast<std::int32_t>(n);
    }
}

// A key element: the index as its content, the value and "KeyValue" as attributes.
void ReadKey(const KQXMLTag& tag, const char* valueAttribute, float* values, float* times) {
    std::uint32_t index = 0;
    // The index has to pass this test before it is used as a subscript into the key arrays; a
    // refused one leaves the keys unchanged.
    if (!EffectRead::Index(tag.GetContent(), EffectsBase::kMaxKeys, ParticleEffect::kClassName, tag.GetName().CStr(),
                           index)) {
        return;
    }
    EffectRead::FloatAttribute(tag, valueAttribute, values[index]);
    EffectRead::FloatAttribute(tag, "KeyValue", times[index]);
}

void ReadColorKey(const KQXMLTag& tag, KQParticleDefinition& d) {
    std::uint32_t index = 0;
    if (!EffectRead::Index(tag.GetContent(), EffectsBase::kMaxKeys, ParticleEffect::kClassName, "ColorKey", index)) {
        return;
    }
    EffectRead::VectorAttribute(tag, "ColorValue", d.colorKeyValue[index]);
    EffectRead::FloatAttribute(tag, "KeyValue", d.colorKeyTime[index]);
}

// Resizes a pooled system, keeping the count of the definition it holds.
void Resize(KQParticleSystem* system, std::uint32_t capacity) {
    if (!system || system->GetParticleCapacity() >= capacity) return;
    // The count is taken before SetNumberOfParticles raises it. A system of 100 limited to 30 and
    // grown to 200 is limited to 30 again.
    const std::uint32_t count = system->GetNumberOfParticles();
    system->SetNumberOfParticles(capacity);
    system->LimitNumberOfParticles(count);
}

}  // namespace


std::uint32_t ParticleEffect::GetItemCapacity() { return gItemCapacity; }

ParticleEffect::ParticleEffect() { mEffectType = kEffectType_Particle; }

ParticleEffect::~ParticleEffect() { DestroySystem(); }

// ---- the kind

void ParticleEffect::InitPool() {
    Kind().ForEachFree([](ParticleEffect& effect) {
        if (!effect.mNode) effect.CreateSystem(gItemCapacity);
    });
}

void ParticleEffect::ShutdownPool() {
    Kind().ForEachFree([](ParticleEffect& effect) { effect.DestroySystem(); });
}

ParticleEffect* ParticleEffect::LoadTemplate(const char* path) {
    const std::uint32_t before = Kind().GetNumTemplates();
    ParticleEffect* made = Kind().LoadTemplate(path);
    // An unchanged count means the call added no template, so there is no new particle count to
    // make room for.
    if (!made || Kind().GetNumTemplates() == before || !made->mSystem) return made;
    // A definition asking for more particles than the pooled systems hold: they are all made
    // larger now, once, rather than at a create.
    const std::uint32_t wanted = made->mSystem->GetNumberOfParticles();
    if (wanted > gItemCapacity) {
        gItemCapacity = wanted;
        // A system made anew takes the next copy whole.
        const auto resize = [](ParticleEffect& effect) {
            Resize(effect.mSystem, gItemCapacity);
            effect.mCopied = false;
        };
        Kind().ForEachFree(resize);
        // Live effects are grown too, since they go back to the pool with the same system.
        // gItemCapacity has to be set before both walks, as the lambda reads it.
        Kind().ForEachLive(resize);
    }
    return made;
}

ParticleEffect* ParticleEffect::Create(const KQString& name, const KQVector3& position, const KQVector3& direction,
                                       KQInstanceObject* object, float scale, float delay, float lifetime,
                                       float fadeIn, float fadeOut) {
    return CreateStarted(name, position, direction, object, scale, delay, lifetime, fadeIn, fadeOut);
}

void ParticleEffect::Release(ParticleEffect* effect) {
    if (!effect || !effect->IsLive()) return;
    Kind().Return(effect);
    effect->ReleaseBase();
    // Resetting here rather than at the next start means that a pooled effect does not stay
    // attached to an object that may go away.
    effect->Reset();
    // The name stays until the next copy: the pooled effect is no longer found by it, and
    // a copy of the same template then leaves the shared name's count alone.
}

void ParticleEffect::UpdateAll(float now) {
    Kind().ForEachLive([&](ParticleEffect& effect) { effect.Update(now); });
}

void ParticleEffect::DrawAll(KQCamera* camera) {
    if (!camera) return;
    Kind().ForEachLive([&](ParticleEffect& effect) { effect.Draw(camera); });
}


// ---- one effect

void ParticleEffect::CreateSystem(std::uint32_t capacity) {
    DestroySystem();
    mCopied = false;
    mNode = new KQStaticParticleNode();
    mSystem = new KQParticleSystem();
    mNode->SetParticleSystem(mSystem);
    mSystem->SetNumberOfParticles(capacity);
    mSystem->LimitNumberOfParticles(kDefaultParticles);
}

void ParticleEffect::DestroySystem() {
    if (!mNode) return;
    delete mNode;
    mNode = nullptr;
    // CreateSystem and DestroySystem set and clear both pointers together, so neither is left to
    // be used without the other.
    mSystem = nullptr;
}

void ParticleEffect::ReadXML(const KQXMLTag& root) {
    if (!mSystem) return;
    using Tag = const KQXMLTag&;
    using Def = KQParticleDefinition&;
    using Reader = void (*)(ParticleEffect&, Def d, Tag tag);
    static constexpr KQNamed<Reader> kElements[] = {
        {"Version", [](ParticleEffect&, Def, Tag) {}},
        {"Name", [](ParticleEffect& e, Def, Tag t) { e.mName = t.GetContent(); }},
        {"AnimationType", [](ParticleEffect&, Def d, Tag t) { EffectRead::Int32(t, d.animationType); }},
        {"CycleType",
         [](ParticleEffect&, Def d, Tag t) {
             std::int32_t type = 0;
             if (!EffectRead::Int32(t, type)) return;
             if (type >= 0 && type <= 2) d.cycleType = type;
             else KQChannelLine(0, kClassName, ": CycleType ", t.GetContent().CStr(), " is not 0, 1 or 2; ignored");
         }},
        {"DefaultTime", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.defaultTime); }},
        {"KeyStartTime", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.keyStartTime); }},
        {"KeyEndTime", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.keyEndTime); }},
        {"AnimationFrequency",
         [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.animationFrequency); }},
        {"AnimationPhase", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.animationPhase); }},
        {"FirstUpdate", [](ParticleEffect&, Def d, Tag t) { d.firstUpdate = EffectRead::Flag(t.GetContent()); }},
        {"AutoUpdate", [](ParticleEffect&, Def d, Tag t) { d.autoUpdate = EffectRead::Flag(t.GetContent()); }},
        {"SceneGraphUpdate",
         [](ParticleEffect&, Def d, Tag t) { d.sceneGraphUpdate = EffectRead::Flag(t.GetContent()); }},
        {"SystemType", [](ParticleEffect&, Def d, Tag t) { EffectRead::Int32(t, d.systemType); }},
        {"EmitterSize", [](ParticleEffect&, Def d, Tag t) { EffectRead::Vector(t, d.emitterSize); }},
        {"EmitterOffset", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.emitterOffset); }},
        {"EmitterStart", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.emitterStart); }},
        {"EmitterStop", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.emitterStop); }},
        {"HideEmitter", [](ParticleEffect&, Def d, Tag t) { EffectRead::IntFlag(t, d.hideEmitter); }},
        {"AnimStart", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.animStart); }},
        {"AnimStop", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.animStop); }},
        {"NumParticles",
         [](ParticleEffect& e, Def, Tag t) {
             std::uint32_t n = 0;
             if (EffectRead::Count(t.GetContent(), kMaxParticles, kClassName, "NumParticles", n)) {
                 // This goes through the system rather than the definition; LoadTemplate later
                 // reads the count back to decide whether the pooled systems must grow.
                 e.mSystem->SetNumberOfParticles(n);
             }
         }},
        {"Speed", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.speed); }},
        {"SpeedVar", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.speedVar); }},
        {"Life", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.life); }},
        {"LifeVar", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.lifeVar); }},
        {"Size", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.size); }},
        {"SizeVar", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.sizeVar); }},
        {"BirthRate", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.birthRate); }},
        {"BirthMethod", [](ParticleEffect&, Def d, Tag t) { EffectRead::Int32(t, d.birthMethod); }},
        {"SpinTime", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.spinTime); }},
        {"SpinTimeVar", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.spinTimeVar); }},
        {"SpinPhase", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.spinPhase); }},
        {"SpinPhaseVar", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.spinPhaseVar); }},
        {"PartClass", [](ParticleEffect&, Def d, Tag t) { EffectRead::Int32(t, d.partClass); }},
        {"SpawnType", [](ParticleEffect&, Def d, Tag t) { EffectRead::Int32(t, d.spawnType); }},
        {"MaxGens", [](ParticleEffect&, Def d, Tag t) { EffectRead::Int32(t, d.maxGens); }},
        {"Axis",
         [](ParticleEffect& e, Def, Tag t) {
             KQVector3 axis;
             if (EffectRead::Vector(t, axis)) e.mSystem->SetAxis(axis);
         }},
        {"AxisEntered", [](ParticleEffect&, Def d, Tag t) { EffectRead::Int32(t, d.axisEntered); }},
        {"AxisVar", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.axisVar); }},
        {"Direction",
         [](ParticleEffect& e, Def, Tag t) {
             KQVector3 direction;
             if (!EffectRead::Vector(t, direction)) return;
             if (direction.IsZero()) {
                 KQChannelLine(0, kClassName, ": Direction ", t.GetContent().CStr(), " has no direction; ignored");
                 return;
             }
             e.mSystem->SetDirection(direction);
         }},
        {"DirectionVar", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.directionVar); }},
        {"DirectionMethod",
         [](ParticleEffect&, Def d, Tag t) { EffectRead::Int32(t, d.directionMethod); }},
        {"V1",
         [](ParticleEffect& e, Def, Tag t) {
             KQVector3 axis;
             // SetPlaneAxes takes both axes at once, so V1 and V2 each pass the other's present
             // value back. They may therefore come in either order or alone.
             if (EffectRead::Vector(t, axis)) e.mSystem->SetPlaneAxes(axis, e.mSystem->GetPlaneAxis2());
         }},
        {"V2",
         [](ParticleEffect& e, Def, Tag t) {
             KQVector3 axis;
             if (EffectRead::Vector(t, axis)) e.mSystem->SetPlaneAxes(e.mSystem->GetPlaneAxis1(), axis);
         }},
        {"OffAxis", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.offAxis); }},
        {"OffAxisSpread", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.offAxisSpread); }},
        {"OffPlane", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.offPlane); }},
        {"OffPlaneSpread",
         [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.offPlaneSpread); }},
        {"NumSizeKeys", [](ParticleEffect&, Def d, Tag t) { ReadKeyCount(t, d.numSizeKeys); }},
        {"SizePeriod", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.sizePeriod); }},
        {"SizeCycle", [](ParticleEffect&, Def d, Tag t) { EffectRead::Int32(t, d.sizeCycle); }},
        {"SizeKey", [](ParticleEffect&, Def d, Tag t) { ReadKey(t, "SizeValue", d.sizeKeyValue, d.sizeKeyTime); }},
        {"NumColorKeys", [](ParticleEffect&, Def d, Tag t) { ReadKeyCount(t, d.numColorKeys); }},
        {"ColorPeriod", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.colorPeriod); }},
        {"ColorCycle", [](ParticleEffect&, Def d, Tag t) { EffectRead::Int32(t, d.colorCycle); }},
        {"ColorKey", [](ParticleEffect&, Def d, Tag t) { ReadColorKey(t, d); }},
        {"NumAlphaKeys", [](ParticleEffect&, Def d, Tag t) { ReadKeyCount(t, d.numAlphaKeys); }},
        {"AlphaPeriod", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.alphaPeriod); }},
        {"AlphaCycle", [](ParticleEffect&, Def d, Tag t) { EffectRead::Int32(t, d.alphaCycle); }},
        {"AlphaKey",
         [](ParticleEffect&, Def d, Tag t) { ReadKey(t, "AlphaValue", d.alphaKeyValue, d.alphaKeyTime); }},
        {"Gravity", [](ParticleEffect&, Def d, Tag t) { d.gravity = EffectRead::Flag(t.GetContent()); }},
        {"Wind", [](ParticleEffect&, Def d, Tag t) { d.wind = EffectRead::Flag(t.GetContent()); }},
        {"Accelerate", [](ParticleEffect&, Def d, Tag t) { d.accelerate = EffectRead::Flag(t.GetContent()); }},
        {"GravityMult", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.gravityMult); }},
        {"WindMult", [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.windMult); }},
        {"AccelerationMult",
         [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.accelerationMult); }},
        {"Texture", [](ParticleEffect& e, Def, Tag t) { e.mSystem->SetTexture(t.GetContent().CStr()); }},
        {"BlendMode",
         [](ParticleEffect& e, Def, Tag t) {
             std::int32_t mode = 0;
             if (EffectRead::Int32(t, mode)) e.mSystem->SetBlendMode(mode);
         }},
        {"GridTexture", [](ParticleEffect&, Def d, Tag t) { d.gridTexture = EffectRead::Flag(t.GetContent()); }},
        {"NumFrames", [](ParticleEffect&, Def d, Tag t) { EffectRead::Int32(t, d.numFrames); }},
        {"GridTexturePeriod",
         [](ParticleEffect&, Def d, Tag t) { EffectRead::Float(t, d.gridTexturePeriod); }},
    };
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        if (const KQNamed<Reader>* element = KQFindNamed(kElements, tag->GetName())) {
            element->read(*this, mSystem->Definition(), *tag);
        }
    }
    // The system counts seconds, the effect milliseconds.
    const float end = mSystem->Definition().keyEndTime * 1000.0f;
    // A keyEndTime of 2.5 gives 2500. A zero, negative, infinite or NaN end gives 0. It is worked
    // out after the loop so that it does not depend on where the element stands.
    mLifetime = std::isfinite(end) && end > 0.0f ? end : 0.0f;
}

void ParticleEffect::CopyFrom(const ParticleEffect& source) {
    mName = source.mName;
    mLifetime = source.mLifetime;
    mFadeIn = source.mFadeIn;
    mFadeOut = source.mFadeOut;
    if (!mNode) CreateSystem(gItemCapacity);
    if (!mSystem || !source.mSystem) return;
    KQParticleDefinition& d = mSystem->Definition();
    const KQParticleDefinition& t = source.mSystem->Definition();
    // Both tests are needed: mCopied is cleared when the system is made anew or resized, and the
    // serial number alone could still match then.
    if (mCopied && mCopiedSerial == source.GetSerialNumber()) {
        // The item holds this very template's definition from its last use (templates never
        // change, and a new one has a new serial number): only what a run changes goes back.
        d.animationType = t.animationType;
        // A definition field that a run writes has to be in this list: FirstStart sets
        // animationType and firstUpdate, Update scales size and speed, and OnObjectChanged zeroes
        // the emitter times. A field left out would carry over from the last run to the next one.
        d.firstUpdate = t.firstUpdate;
        d.animationPhase = t.animationPhase;
        d.emitterStart = t.emitterStart;
        d.emitterStop = t.emitterStop;
        d.size = t.size;
        d.sizeVar = t.sizeVar;
        d.speed = t.speed;
        d.speedVar = t.speedVar;
        return;
    }
    // The scene-graph flag stays the template's alone.
    const bool sceneGraphUpdate = d.sceneGraphUpdate;
    mSystem->CopyDefinition(*source.mSystem);
    d.sceneGraphUpdate = sceneGraphUpdate;
    mSystem->LimitNumberOfParticles(source.mSystem->GetNumberOfParticles());
    mCopied = true;
    mCopiedSerial = source.GetSerialNumber();
}

void ParticleEffect::Reset() {
    mStarted = false;
    // Update writes scaled values into the definition, so the saved ones go back first. If a fade
    // left size 4 at 2, a restart without a new copy would save 2 as its base.
    if (mBaseSaved && mSystem) {
        KQParticleDefinition& d = mSystem->Definition();
        d.size = mBaseSize;
        d.sizeVar = mBaseSizeVar;
        d.speed = mBaseSpeed;
        d.speedVar = mBaseSpeedVar;
    }
    mBaseSaved = false;
    mOffset = mWorldPosition = KQVector3(0.0f, 0.0f, 0.0f);
    mLocalDirection = mWorldDirection = KQVector3(0.0f, 0.0f, 1.0f);
    if (mObject) mObject->RemoveAttachedEffect(this);
    mObject = nullptr;
    mDelay = 0.0f;
    mScale = 1.0f;
    // A negative start time makes the next Update take its own time as the start.
    mStartTime = mElapsed = -1.0f;
    if (mSystem) mSystem->Restart();
    mReset = true;
}

bool ParticleEffect::Start(const KQVector3& position, const KQVector3& direction, KQInstanceObject* object,
                           float scale, float delay, float lifetime, float fadeIn, float fadeOut) {
    // A pooled effect comes back reset from its release: nothing has run since.
    if (!mReset) Reset();
    mReset = false;
    KQASSERT(!direction.IsZero());
    if (direction.IsZero()) return false;
    mOffset = mWorldPosition = mPosition = position;
    mLocalDirection = mWorldDirection = mDirection = direction;
    mObject = object;
    if (mObject) mObject->AddAttachedEffect(this);
    mScale = scale;
    if (delay > mDelay) mDelay = delay;
    // The fades go with the lifetime that brings them: over a template of 3000, a request of 2000
    // with fades changes none of the three values.
    if (lifetime > mLifetime) {
        mLifetime = lifetime;
        mFadeIn = fadeIn;
        mFadeOut = fadeOut;
    }
    return true;
}

void ParticleEffect::FirstStart() {
    if (mSystem) {
        KQParticleDefinition& d = mSystem->Definition();
        d.animationType = 1;
        d.firstUpdate = true;
        mSystem->Restart();
        mBaseSize = d.size;
        mBaseSizeVar = d.sizeVar;
        mBaseSpeed = d.speed;
        mBaseSpeedVar = d.speedVar;
        mBaseSaved = true;
    }
    mStarted = true;
}

void ParticleEffect::Update(float now) {
    if (mStartTime < 0.0f) mStartTime = now;
    mElapsed = now - mStartTime;
    // An elapsed time equal to the delay passes, so an effect with delay 0 starts on its first
    // update.
    if (mElapsed < mDelay) return;
    if (!mStarted) FirstStart();
    // With delay 500 and lifetime 2000 the run ends past 2500. A nonzero mHold keeps it going;
    // with a parent effect it stops updating here but is not released.
    if (mHold == 0 && mElapsed > mLifetime + mDelay) {
        if (!mParentEffect) Release(this);
        return;
    }
    // This test comes after the end check, so an effect without a system still runs out and is
    // released.
    if (!mSystem || !mNode) return;
    if (KQPointModel* points = mSystem->GetPointModel()) {
        const KQParticleDefinition& d = mSystem->Definition();
        points->SetGridTexture(d.gridTexture, d.gridTexture ? d.numFrames : 0);
    }

    if (mObject) {
        // mOffset is a point in the object's space and is turned into a world point at each
        // update, so the effect follows the object. The direction stays local here, as the
        // object's rotation is applied to the whole matrix below.
        mPosition = mObject->GetWorldTransform().TransformPoint(mOffset);
        mDirection = mLocalDirection;
    } else {
        mPosition = mWorldPosition;
        mDirection = mWorldDirection;
    }
    KQTransform& transform = mNode->GetTransform();
    transform.SetTranslation(mPosition);

    // Rows right, up and the direction; close to straight up the side comes from -y.
    KQVector3 dir = EffectUnit(mDirection);
    if (dir.IsZero()) dir = KQVector3(0.0f, 0.0f, 1.0f);
    KQVector3 right, up;
    // dir has length 1, so its dot product with the z axis is the cosine of the angle between
    // them. Within about 0.36 degrees of that axis, up or down, the cross product with z is too
    // short to give a reliable side.
    if (std::fabs(dir.Dot(KQVector3(0.0f, 0.0f, 1.0f))) < 0.99998f) {
        // For dir (0, 1, 0) this gives right (1, 0, 0) and up (0, 0, 1).
        right = EffectUnit(dir.Cross(KQVector3(0.0f, 0.0f, 1.0f)));
        up = EffectUnit(right.Cross(dir));
    } else {
        right = EffectUnit(dir.Cross(KQVector3(0.0f, -1.0f, 0.0f)));
        up = EffectUnit(dir.Cross(right));
    }
    KQMatrix33 rotation(right.x, right.y, right.z, up.x, up.y, up.z, dir.x, dir.y, dir.z);
    // The rotation is built in the object's space and then turned by the object's own, in that
    // order; swapping the factors would turn the effect about the wrong axes.
    if (mObject) KQMatrix33::Multiply(rotation, rotation, mObject->GetWorldTransform().GetRotation());
    transform.SetRotation(rotation);
    mNode->UpdateMatrix();

    const float t = now - mStartTime - mDelay;
    float g = 1.0f;
    const bool fades = mFadeIn != 0.0f || mFadeOut != 0.0f;
    if (mHold == 0 && fades && mLifetime > 0.0f) {
        // Not looping, so the run time lies within the lifetime: its end is the fraction 1.
        float f = t / mLifetime;
        // The clamp keeps the fade formulas within their ranges; a NaN fraction becomes 0 as well.
        f = f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f;
        // With mFadeOut 0.75, a fraction of 0.875 gives 1 - 0.125 / 0.25 = 0.5. An mFadeOut of 1
        // or more would make the divisor zero or negative, so it gives no fade. The fade-out is
        // tested first and wins where the two ranges overlap. With mFadeIn 0.2, a fraction of 0.1
        // gives 0.5.
        if (mFadeOut != 0.0f && f >= mFadeOut) g = mFadeOut < 1.0f ? 1.0f - (f - mFadeOut) / (1.0f - mFadeOut) : 1.0f;
        else if (mFadeIn != 0.0f && f <= mFadeIn) g = f / mFadeIn;
        // Written this way round, the test also turns a NaN into 0.
        if (!(g > 0.0f)) g = 0.0f;
    }
    KQParticleDefinition& d = mSystem->Definition();
    // The product starts from the saved base, not from the definition's present value, or the
    // factor would build up: size 4 at scale 2 would become 8, 16, 32 over three updates.
    d.size = mScale * g * mBaseSize;
    d.sizeVar = mScale * g * mBaseSizeVar;
    d.speed = mScale * g * mBaseSpeed;
    d.speedVar = mScale * g * mBaseSpeedVar;

    // The system gets the time since the delay ended, not a step since the last update: 1500
    // milliseconds go in as 1.5 seconds.
    mSystem->Update((t > 0.0f ? t : 0.0f) / 1000.0f, transform);
}

void ParticleEffect::Draw(KQCamera* camera) {
    // mStarted is still false during the delay, so a waiting effect is not drawn.
    if (mStarted && mNode && camera) mNode->Draw(camera);
}

void ParticleEffect::OnObjectChanged(KQInstanceObject* object) {
    if (!object) return;
    // With mObject null, Update places the effect at mWorldPosition instead of working from
    // mOffset, so the last world position has to be in that field after this call.
    EffectDropCarrier(object, mObject, mOffset, mWorldPosition, *this);
    if (!mObject) {
        mHold = 0;
        // The elapsed time plus 5000 gives the effect about five more seconds: at 1200 with no
        // delay it ends past 6200. mHold is cleared because a looping effect would never be ended
        // by that limit.
        mLifetime = mElapsed + 5000.0f;
        if (mSystem) {
            // CopyFrom puts both emitter times back from the template at the next use.
            mSystem->Definition().emitterStart = 0.0f;
            mSystem->Definition().emitterStop = 0.0f;
        }
    }
}
