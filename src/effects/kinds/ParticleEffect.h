// ParticleEffect: a particle system placed at a point, pointed along a direction,
// optionally carried by a placed object, run for a lifetime with an optional fade of its
// particles' size and speed. Kinds are templates read from definition files (root
// "ParticleEffect") whose settings are the template system's; live effects are pooled
// copies (at most 200), each with its own scene node and system made once at start-up,
// sized to the largest particle count of the loaded templates. Effect times are
// milliseconds; the system runs on seconds ("KeyEndTime" is seconds, the template's
// lifetime that times 1000). Main thread only.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "effects/kinds/EffectKind.h"
#include "effects/kinds/EffectTracks.h"
#include "scene/effect/EffectsBase.h"

class KQCamera;
class KQInstanceObject;
class KQParticleSystem;
class KQStaticParticleNode;
class KQXMLTag;

class ParticleEffect final : public EffectsBase, public EffectKindLinks<ParticleEffect>,
                                 public EffectRun {
public:
    static constexpr const char* kClassName = "ParticleEffect";
    static constexpr std::int32_t kMaxLive = 200;
    // The particles a pooled system holds until a definition asks for more, and the most a
    // definition may ask for.
    static constexpr std::uint32_t kDefaultParticles = 100;
    static constexpr std::uint32_t kMaxParticles = 1000;

    ParticleEffect();
    virtual ~ParticleEffect();
    ParticleEffect(const ParticleEffect&) = delete;
    ParticleEffect& operator=(const ParticleEffect&) = delete;

    // ---- the kind
    // Gives every pooled effect its node and system.
    static void InitPool();
    static void ShutdownPool();
    static ParticleEffect* LoadTemplate(const char* path);
    // A live effect from the named template, started; null without the template, for a
    // zero direction, or when all 200 live effects are protected.
    static ParticleEffect* Create(const KQString& name, const KQVector3& position, const KQVector3& direction,
                                  KQInstanceObject* object, float scale, float delay, float lifetime, float fadeIn,
                                  float fadeOut);
    static void Release(ParticleEffect* effect);
    static void UpdateAll(float now);
    static void DrawAll(KQCamera* camera);
    // Inline: every create and release goes through it.
    static EffectKind<ParticleEffect>& Kind() {
        static EffectKind<ParticleEffect> kind(10, 20);
        return kind;
    }
    // The particles every pooled system holds.
    static std::uint32_t GetItemCapacity();

    // ---- one effect
    void CreateSystem(std::uint32_t capacity = kDefaultParticles);
    void DestroySystem();
    // False, with the assertion "!direction.IsZero()", for a zero direction (nothing set).
    bool Start(const KQVector3& position, const KQVector3& direction, KQInstanceObject* object, float scale,
               float delay, float lifetime, float fadeIn, float fadeOut);
    void Reset();
    void FirstStart();
    void Update(float now);
    void Draw(KQCamera* camera);
    void ReadXML(const KQXMLTag& root);
    void CopyFrom(const ParticleEffect& source);
    void OnObjectChanged(KQInstanceObject* object) override;

    void PrepareTemplate() { CreateSystem(); }
    void DestroyTemplate() { DestroySystem(); }

    bool IsStarted() const { return mStarted; }
    const KQVector3& GetPosition() const { return mPosition; }
    const KQVector3& GetDirection() const { return mDirection; }
    KQInstanceObject* GetObject() const { return mObject; }
    KQStaticParticleNode* GetNode() const { return mNode; }
    KQParticleSystem* GetSystem() const { return mSystem; }
    float GetBaseSize() const { return mBaseSize; }
    float GetBaseSpeed() const { return mBaseSpeed; }

private:
    bool mStarted = false;
    KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mOffset{0.0f, 0.0f, 0.0f};
    KQVector3 mWorldPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mDirection{0.0f, 0.0f, 1.0f};
    KQVector3 mLocalDirection{0.0f, 0.0f, 1.0f};
    KQVector3 mWorldDirection{0.0f, 0.0f, 1.0f};
    KQInstanceObject* mObject = nullptr;
    KQStaticParticleNode* mNode = nullptr;
    KQParticleSystem* mSystem = nullptr;
    // The serial number of the template last copied whole into the system.
    bool mCopied = false;
    // Reset and not started since (a start need not reset it again).
    bool mReset = false;
    std::uint32_t mCopiedSerial = 0;
    bool mBaseSaved = false;
    float mBaseSize = 0.0f;
    float mBaseSizeVar = 0.0f;
    float mBaseSpeed = 0.0f;
    float mBaseSpeedVar = 0.0f;
};
