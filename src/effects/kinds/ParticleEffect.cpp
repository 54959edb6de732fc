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

std::uint32_t gItemCapacity = ParticleEffect::kDefaultParticles;

KQVector3 ReadVector(const KQString& text) {
    const KQVector3 v = KQXMLFile::ReadFloatList(text);
    const auto finite = [](float f) { return std::isfinite(f) ? f : 0.0f; };
    return KQVector3(finite(v.x), finite(v.y), finite(v.z));
}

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
    KQString value;
    if (tag.GetAttributeValue("ColorValue", value)) d.colorKeyValue[index] = ReadVector(value);
    EffectRead::FloatAttribute(tag, "KeyValue", d.colorKeyTime[index]);
}

// Resizes a pooled system, keeping the count of the definition it holds.
void Resize(KQParticleSystem* system, std::uint32_t capacity) {
    if (!system || system->GetParticleCapacity() >= capacity) return;
    const std::uint32_t count = system->GetNumberOfParticles();
    system->SetNumberOfParticles(capacity);
    system->LimitNumberOfParticles(count);
}

}  // namespace

EffectKind<ParticleEffect>& ParticleEffect::Kind() {
    static EffectKind<ParticleEffect> kind(10, 20);
    return kind;
}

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
    effect->Reset();
    effect->mName = "";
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
        {"AnimationType", [](ParticleEffect&, Def d, Tag t) { d.animationType = EffectRead::Int32(t.GetContent()); }},
        {"CycleType",
         [](ParticleEffect&, Def d, Tag t) {
             const std::int32_t type = EffectRead::Int32(t.GetContent());
             if (type >= 0 && type <= 2) d.cycleType = type;
             else KQChannelLine(0, kClassName, ": CycleType ", t.GetContent().CStr(), " is not 0, 1 or 2; ignored");
         }},
        {"DefaultTime", [](ParticleEffect&, Def d, Tag t) { d.defaultTime = EffectRead::Float(t.GetContent()); }},
        {"KeyStartTime", [](ParticleEffect&, Def d, Tag t) { d.keyStartTime = EffectRead::Float(t.GetContent()); }},
        {"KeyEndTime", [](ParticleEffect&, Def d, Tag t) { d.keyEndTime = EffectRead::Float(t.GetContent()); }},
        {"AnimationFrequency",
         [](ParticleEffect&, Def d, Tag t) { d.animationFrequency = EffectRead::Float(t.GetContent()); }},
        {"AnimationPhase", [](ParticleEffect&, Def d, Tag t) { d.animationPhase = EffectRead::Float(t.GetContent()); }},
        {"FirstUpdate", [](ParticleEffect&, Def d, Tag t) { d.firstUpdate = EffectRead::Flag(t.GetContent()); }},
        {"AutoUpdate", [](ParticleEffect&, Def d, Tag t) { d.autoUpdate = EffectRead::Flag(t.GetContent()); }},
        {"SceneGraphUpdate",
         [](ParticleEffect&, Def d, Tag t) { d.sceneGraphUpdate = EffectRead::Flag(t.GetContent()); }},
        {"SystemType", [](ParticleEffect&, Def d, Tag t) { d.systemType = EffectRead::Int32(t.GetContent()); }},
        {"EmitterSize", [](ParticleEffect&, Def d, Tag t) { d.emitterSize = ReadVector(t.GetContent()); }},
        {"EmitterOffset", [](ParticleEffect&, Def d, Tag t) { d.emitterOffset = EffectRead::Float(t.GetContent()); }},
        {"EmitterStart", [](ParticleEffect&, Def d, Tag t) { d.emitterStart = EffectRead::Float(t.GetContent()); }},
        {"EmitterStop", [](ParticleEffect&, Def d, Tag t) { d.emitterStop = EffectRead::Float(t.GetContent()); }},
        {"HideEmitter", [](ParticleEffect&, Def d, Tag t) { d.hideEmitter = EffectRead::Int32(t.GetContent()) != 0; }},
        {"AnimStart", [](ParticleEffect&, Def d, Tag t) { d.animStart = EffectRead::Float(t.GetContent()); }},
        {"AnimStop", [](ParticleEffect&, Def d, Tag t) { d.animStop = EffectRead::Float(t.GetContent()); }},
        {"NumParticles",
         [](ParticleEffect& e, Def, Tag t) {
             std::uint32_t n = 0;
             if (EffectRead::Count(t.GetContent(), kMaxParticles, kClassName, "NumParticles", n)) {
                 e.mSystem->SetNumberOfParticles(n);
             }
         }},
        {"Speed", [](ParticleEffect&, Def d, Tag t) { d.speed = EffectRead::Float(t.GetContent()); }},
        {"SpeedVar", [](ParticleEffect&, Def d, Tag t) { d.speedVar = EffectRead::Float(t.GetContent()); }},
        {"Life", [](ParticleEffect&, Def d, Tag t) { d.life = EffectRead::Float(t.GetContent()); }},
        {"LifeVar", [](ParticleEffect&, Def d, Tag t) { d.lifeVar = EffectRead::Float(t.GetContent()); }},
        {"Size", [](ParticleEffect&, Def d, Tag t) { d.size = EffectRead::Float(t.GetContent()); }},
        {"SizeVar", [](ParticleEffect&, Def d, Tag t) { d.sizeVar = EffectRead::Float(t.GetContent()); }},
        {"BirthRate", [](ParticleEffect&, Def d, Tag t) { d.birthRate = EffectRead::Float(t.GetContent()); }},
        {"BirthMethod", [](ParticleEffect&, Def d, Tag t) { d.birthMethod = EffectRead::Int32(t.GetContent()); }},
        {"SpinTime", [](ParticleEffect&, Def d, Tag t) { d.spinTime = EffectRead::Float(t.GetContent()); }},
        {"SpinTimeVar", [](ParticleEffect&, Def d, Tag t) { d.spinTimeVar = EffectRead::Float(t.GetContent()); }},
        {"SpinPhase", [](ParticleEffect&, Def d, Tag t) { d.spinPhase = EffectRead::Float(t.GetContent()); }},
        {"SpinPhaseVar", [](ParticleEffect&, Def d, Tag t) { d.spinPhaseVar = EffectRead::Float(t.GetContent()); }},
        {"PartClass", [](ParticleEffect&, Def d, Tag t) { d.partClass = EffectRead::Int32(t.GetContent()); }},
        {"SpawnType", [](ParticleEffect&, Def d, Tag t) { d.spawnType = EffectRead::Int32(t.GetContent()); }},
        {"MaxGens", [](ParticleEffect&, Def d, Tag t) { d.maxGens = EffectRead::Int32(t.GetContent()); }},
        {"Axis", [](ParticleEffect& e, Def, Tag t) { e.mSystem->SetAxis(ReadVector(t.GetContent())); }},
        {"AxisEntered", [](ParticleEffect&, Def d, Tag t) { d.axisEntered = EffectRead::Int32(t.GetContent()); }},
        {"AxisVar", [](ParticleEffect&, Def d, Tag t) { d.axisVar = EffectRead::Float(t.GetContent()); }},
        {"Direction",
         [](ParticleEffect& e, Def, Tag t) {
             const KQVector3 direction = ReadVector(t.GetContent());
             if (direction.IsZero()) {
                 KQChannelLine(0, kClassName, ": Direction ", t.GetContent().CStr(), " has no direction; ignored");
                 return;
             }
             e.mSystem->SetDirection(direction);
         }},
        {"DirectionVar", [](ParticleEffect&, Def d, Tag t) { d.directionVar = EffectRead::Float(t.GetContent()); }},
        {"DirectionMethod",
         [](ParticleEffect&, Def d, Tag t) { d.directionMethod = EffectRead::Int32(t.GetContent()); }},
        {"V1",
         [](ParticleEffect& e, Def, Tag t) {
             e.mSystem->SetPlaneAxes(ReadVector(t.GetContent()), e.mSystem->GetPlaneAxis2());
         }},
        {"V2",
         [](ParticleEffect& e, Def, Tag t) {
             e.mSystem->SetPlaneAxes(e.mSystem->GetPlaneAxis1(), ReadVector(t.GetContent()));
         }},
        {"OffAxis", [](ParticleEffect&, Def d, Tag t) { d.offAxis = EffectRead::Float(t.GetContent()); }},
        {"OffAxisSpread", [](ParticleEffect&, Def d, Tag t) { d.offAxisSpread = EffectRead::Float(t.GetContent()); }},
        {"OffPlane", [](ParticleEffect&, Def d, Tag t) { d.offPlane = EffectRead::Float(t.GetContent()); }},
        {"OffPlaneSpread",
         [](ParticleEffect&, Def d, Tag t) { d.offPlaneSpread = EffectRead::Float(t.GetContent()); }},
        {"NumSizeKeys", [](ParticleEffect&, Def d, Tag t) { ReadKeyCount(t, d.numSizeKeys); }},
        {"SizePeriod", [](ParticleEffect&, Def d, Tag t) { d.sizePeriod = EffectRead::Float(t.GetContent()); }},
        {"SizeCycle", [](ParticleEffect&, Def d, Tag t) { d.sizeCycle = EffectRead::Int32(t.GetContent()); }},
        {"SizeKey", [](ParticleEffect&, Def d, Tag t) { ReadKey(t, "SizeValue", d.sizeKeyValue, d.sizeKeyTime); }},
        {"NumColorKeys", [](ParticleEffect&, Def d, Tag t) { ReadKeyCount(t, d.numColorKeys); }},
        {"ColorPeriod", [](ParticleEffect&, Def d, Tag t) { d.colorPeriod = EffectRead::Float(t.GetContent()); }},
        {"ColorCycle", [](ParticleEffect&, Def d, Tag t) { d.colorCycle = EffectRead::Int32(t.GetContent()); }},
        {"ColorKey", [](ParticleEffect&, Def d, Tag t) { ReadColorKey(t, d); }},
        {"NumAlphaKeys", [](ParticleEffect&, Def d, Tag t) { ReadKeyCount(t, d.numAlphaKeys); }},
        {"AlphaPeriod", [](ParticleEffect&, Def d, Tag t) { d.alphaPeriod = EffectRead::Float(t.GetContent()); }},
        {"AlphaCycle", [](ParticleEffect&, Def d, Tag t) { d.alphaCycle = EffectRead::Int32(t.GetContent()); }},
        {"AlphaKey",
         [](ParticleEffect&, Def d, Tag t) { ReadKey(t, "AlphaValue", d.alphaKeyValue, d.alphaKeyTime); }},
        {"Gravity", [](ParticleEffect&, Def d, Tag t) { d.gravity = EffectRead::Flag(t.GetContent()); }},
        {"Wind", [](ParticleEffect&, Def d, Tag t) { d.wind = EffectRead::Flag(t.GetContent()); }},
        {"Accelerate", [](ParticleEffect&, Def d, Tag t) { d.accelerate = EffectRead::Flag(t.GetContent()); }},
        {"GravityMult", [](ParticleEffect&, Def d, Tag t) { d.gravityMult = EffectRead::Float(t.GetContent()); }},
        {"WindMult", [](ParticleEffect&, Def d, Tag t) { d.windMult = EffectRead::Float(t.GetContent()); }},
        {"AccelerationMult",
         [](ParticleEffect&, Def d, Tag t) { d.accelerationMult = EffectRead::Float(t.GetContent()); }},
        {"Texture", [](ParticleEffect& e, Def, Tag t) { e.mSystem->SetTexture(t.GetContent().CStr()); }},
        {"BlendMode", [](ParticleEffect& e, Def, Tag t) { e.mSystem->SetBlendMode(EffectRead::Int32(t.GetContent())); }},
        {"GridTexture", [](ParticleEffect&, Def d, Tag t) { d.gridTexture = EffectRead::Flag(t.GetContent()); }},
        {"NumFrames", [](ParticleEffect&, Def d, Tag t) { d.numFrames = EffectRead::Int32(t.GetContent()); }},
        {"GridTexturePeriod",
         [](ParticleEffect&, Def d, Tag t) { d.gridTexturePeriod = EffectRead::Float(t.GetContent()); }},
    };
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        if (const KQNamed<Reader>* element = KQFindNamed(kElements, tag->GetName())) {
            element->read(*this, mSystem->Definition(), *tag);
        }
    }
    // The system counts seconds, the effect milliseconds.
    const float end = mSystem->Definition().keyEndTime * 1000.0f;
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
    if (mCopied && mCopiedSerial == source.GetSerialNumber()) {
        // The item holds this very template's definition from its last use (templates never
        // change, and a new one has a new serial number): only what a run changes goes back.
        d.animationType = t.animationType;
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
    mStartTime = mElapsed = -1.0f;
    if (mSystem) mSystem->Restart();
}

bool ParticleEffect::Start(const KQVector3& position, const KQVector3& direction, KQInstanceObject* object,
                           float scale, float delay, float lifetime, float fadeIn, float fadeOut) {
    Reset();
    KQASSERT(!direction.IsZero());
    if (direction.IsZero()) return false;
    mOffset = mWorldPosition = mPosition = position;
    mLocalDirection = mWorldDirection = mDirection = direction;
    mObject = object;
    if (mObject) mObject->AddAttachedEffect(this);
    mScale = scale;
    if (delay > mDelay) mDelay = delay;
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
    if (mElapsed < mDelay) return;
    if (!mStarted) FirstStart();
    if (mHold == 0 && mElapsed > mLifetime + mDelay) {
        if (!mParentEffect) Release(this);
        return;
    }
    if (!mSystem || !mNode) return;
    if (KQPointModel* points = mSystem->GetPointModel()) {
        const KQParticleDefinition& d = mSystem->Definition();
        points->SetGridTexture(d.gridTexture, d.gridTexture ? d.numFrames : 0);
    }

    if (mObject) {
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
    if (std::fabs(dir.Dot(KQVector3(0.0f, 0.0f, 1.0f))) < 0.99998f) {
        right = EffectUnit(dir.Cross(KQVector3(0.0f, 0.0f, 1.0f)));
        up = EffectUnit(right.Cross(dir));
    } else {
        right = EffectUnit(dir.Cross(KQVector3(0.0f, -1.0f, 0.0f)));
        up = EffectUnit(dir.Cross(right));
    }
    KQMatrix33 rotation(right.x, right.y, right.z, up.x, up.y, up.z, dir.x, dir.y, dir.z);
    if (mObject) KQMatrix33::Multiply(rotation, rotation, mObject->GetWorldTransform().GetRotation());
    transform.SetRotation(rotation);
    mNode->UpdateMatrix();

    const float t = now - mStartTime - mDelay;
    float g = 1.0f;
    const bool fades = mFadeIn != 0.0f || mFadeOut != 0.0f;
    if (mHold == 0 && fades && mLifetime > 0.0f) {
        // Not looping, so the run time lies within the lifetime: its end is the fraction 1.
        float f = t / mLifetime;
        f = f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f;
        if (mFadeOut != 0.0f && f >= mFadeOut) g = mFadeOut < 1.0f ? 1.0f - (f - mFadeOut) / (1.0f - mFadeOut) : 1.0f;
        else if (mFadeIn != 0.0f && f <= mFadeIn) g = f / mFadeIn;
        if (!(g > 0.0f)) g = 0.0f;
    }
    KQParticleDefinition& d = mSystem->Definition();
    d.size = mScale * g * mBaseSize;
    d.sizeVar = mScale * g * mBaseSizeVar;
    d.speed = mScale * g * mBaseSpeed;
    d.speedVar = mScale * g * mBaseSpeedVar;

    mSystem->Update((t > 0.0f ? t : 0.0f) / 1000.0f, transform);
}

void ParticleEffect::Draw(KQCamera* camera) {
    if (mStarted && mNode && camera) mNode->Draw(camera);
}

void ParticleEffect::OnObjectChanged(KQInstanceObject* object) {
    if (!object) return;
    EffectDropCarrier(object, mObject, mOffset, mWorldPosition, *this);
    if (!mObject) {
        mHold = 0;
        mLifetime = mElapsed + 5000.0f;
        if (mSystem) {
            mSystem->Definition().emitterStart = 0.0f;
            mSystem->Definition().emitterStop = 0.0f;
        }
    }
}
