// ColorRemapEffect: the member of a combination effect that starts a full-screen colour
// remap (an explosion's flash seen by the players near it). It draws nothing: a timed,
// positioned marker that is started once its delay has passed and that the registry applies
// to the players who see its position. Templates are made by the lower-case base name of
// their "preset" file, which is not opened; the registry gives each its remap preset. At
// most 20 live triggers. Effect times are milliseconds. Main thread only.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "effects/kinds/EffectKind.h"
#include "effects/kinds/EffectTracks.h"
#include "scene/effect/EffectsBase.h"

class ColorRemapEffect final : public EffectsBase, public EffectKindLinks<ColorRemapEffect>, public EffectRun {
public:
    static constexpr const char* kClassName = "ColorRemapEffect";
    static constexpr std::int32_t kMaxLive = 20;

    ColorRemapEffect();
    virtual ~ColorRemapEffect() = default;
    ColorRemapEffect(const ColorRemapEffect&) = delete;
    ColorRemapEffect& operator=(const ColorRemapEffect&) = delete;

    // ---- the kind
    // The template of the file's lower-case base name, made when there is none (the file
    // is not read).
    static ColorRemapEffect* LoadTemplate(const char* path);
    // A live trigger from the named template, started; null without the template or when
    // all 20 live triggers are protected.
    static ColorRemapEffect* Create(const KQString& name, const KQVector3& position, float scale, float delay,
                                    float duration, float fadeIn, float fadeOut);
    static void Release(ColorRemapEffect* effect);
    static void UpdateAll(float now);
    static EffectKind<ColorRemapEffect>& Kind();

    // ---- one trigger
    void Start(const KQVector3& position, float scale, float delay, float duration, float fadeIn, float fadeOut);
    void Reset();
    void Update(float now);
    void CopyFrom(const ColorRemapEffect& source);

    void PrepareTemplate() { mLifetime = kDefaultLifetime; }
    void DestroyTemplate() {}
    void ReadXML(const KQXMLTag&) {}

    bool IsStarted() const { return mStarted; }
    bool IsApplied() const { return mApplied; }
    void SetApplied(bool applied) { mApplied = applied; }
    const KQVector3& GetPosition() const { return mPosition; }
    std::int32_t GetRemapType() const { return mRemapType; }
    void SetRemapType(std::int32_t type) { mRemapType = type; }
    float GetScale() const { return mScale; }

private:
    static constexpr float kDefaultLifetime = 1000.0f;

    bool mStarted = false;
    KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    std::int32_t mRemapType = 0;
    bool mApplied = false;
};
