// ComboEffect: several world effects played as one (an explosion's flash, smoke and light,
// a bullet impact's sparks and dust): each entry names a member's definition file and its
// delay, scale, offset, duration and fade keys. Templates are read from ".cbo" files (root
// "ComboEffect") or made of one ".eft" definition, keyed by the lower-case base name of
// their file; a live combination is a pooled copy (at most 200) that owns one live member
// of the member's own kind per entry, starts them together from one point and ends them
// when its own time is up. Effect times are milliseconds. Main thread only.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "effects/kinds/EffectKind.h"
#include "effects/kinds/EffectTracks.h"
#include "scene/effect/EffectsBase.h"

class Actor;
class KQInstanceObject;
class Room;

// One member of a combination: in a template its member's template, in a live combination
// its live member (which belongs to its kind's pool).
struct ComboEntry {
    KQString mFileName;
    float mDelay = 0.0f;
    float mScale = 1.0f;
    float mEntryDuration = 0.0f;
    float mFadeInKey = 0.25f;
    float mFadeOutKey = 0.75f;
    KQVector3 mOffset{0.0f, 0.0f, 0.0f};
    EffectsBase* mEffect = nullptr;
};

class ComboEffect final : public EffectsBase, public EffectKindLinks<ComboEffect>, public EffectRun {
public:
    static constexpr const char* kClassName = "ComboEffect";
    static constexpr std::int32_t kMaxLive = 200;

    ComboEffect() = default;
    virtual ~ComboEffect() = default;
    ComboEffect(const ComboEffect&) = delete;
    ComboEffect& operator=(const ComboEffect&) = delete;

    // ---- the kind
    // The template of a ".cbo" or ".eft" file (the extension compared exactly), read once;
    // null with a line when the extension is another, the file is missing, does not parse,
    // has a wrong root or (a single effect) names no kind.
    static ComboEffect* LoadTemplate(const char* path);
    // A live combination from the named template, copied and started; null without the
    // template or when all 200 live combinations are protected.
    static ComboEffect* Create(const KQString& name, const KQVector3& position, const KQVector3& point,
                               KQInstanceObject* object, Room* room, Actor* owner, float scale, float delay,
                               float duration, float fadeIn, float fadeOut);
    // The form whose members run from one point or object to another: lights and tracers
    // only (other entries get no member).
    static ComboEffect* CreateBetween(const KQString& name, const KQVector3& position, const KQVector3& point,
                                      KQInstanceObject* object, KQInstanceObject* object2, Room* room, Actor* owner,
                                      float scale, float delay, float duration, float fadeIn, float fadeOut);
    // Ends a live combination and all its members.
    static void Release(ComboEffect* effect);
    static void UpdateAll(float now);
    static EffectKind<ComboEffect>& Kind();

    // ---- one combination
    void CopyFrom(const ComboEffect& source);
    void CopyFromBetween(const ComboEffect& source);
    void Start(const KQVector3& position, const KQVector3& point, KQInstanceObject* object, Room* room, Actor* owner,
               float scale, float delay, float duration, float fadeIn, float fadeOut);
    void StartBetween(const KQVector3& position, const KQVector3& point, KQInstanceObject* object,
                      KQInstanceObject* object2, Room* room, Actor* owner, float scale, float delay, float duration,
                      float fadeIn, float fadeOut);
    void Reset();
    void Update(float now);
    // A member released while it still belongs here: its entry goes.
    void OnChildDone(EffectsBase* child) override;

    // Reads a ".cbo" definition's entries and resolves their members.
    void ReadXML(const KQXMLTag& root);
    void PrepareTemplate() {}
    void DestroyTemplate() { mEntries.Resize(0); }

    std::uint32_t GetNumEntries() const { return mEntries.Size(); }
    const ComboEntry& GetEntry(std::uint32_t index) const { return mEntries[index]; }
    bool IsOverride() const { return mOverride; }
    void SetLifetime(float lifetime) { mLifetime = lifetime; }
    // A template's entry of one member template, with the entry defaults.
    void AddTemplateEntry(const char* path, EffectsBase* member);

private:
    // Gives each template entry a live member: every kind, or lights and tracers only.
    void CopyEntries(const ComboEffect& source, bool between);
    void ReleaseMembers();

    bool mOverride = false;
    KQArray<ComboEntry> mEntries{4};
};
