/*
 * Builds and plays groups of effects of other kinds. Loading a file picks each member's kind by
 * the root element of its definition and keeps the member templates in the entries. Creating a
 * live combination copies those entries, swaps each template for a live member from that kind's
 * pool, links it back through its parent pointer, and then starts it with the entry's delay,
 * scale, offset and fades combined with the caller's. After that the combination only watches its
 * own clock: when its time is up it releases the members it still has, and a member that ends
 * earlier drops its entry through OnChildDone.
 */
#include "effects/kinds/ComboEffect.h"

#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "effects/kinds/BillboardEffect.h"
#include "effects/kinds/ColorRemapEffect.h"
#include "effects/kinds/LightEffect.h"
#include "effects/kinds/ParticleEffect.h"
#include "effects/kinds/ProjectileEffect.h"
#include "scene/decal/DecalEffect.h"

namespace {

// The member kinds by the root element of their definition, in the order they are tried.
struct MemberRoot {
    const char* root;
    EffectsBase* (*load)(const char* path);
};
// The order matters: "preset" must stay last, because kSingleEffectRoots cuts the table off just
// before it. A new kind goes above "preset" and raises that count. "ComboEffect" is not in the
// table, so a combination cannot be a member of another.
constexpr MemberRoot kMemberRoots[] = {
    {"BillboardEffect", [](const char* p) -> EffectsBase* { return BillboardEffect::LoadTemplate(p); }},
    {"DecalEffect", [](const char* p) -> EffectsBase* { return DecalEffect::LoadTemplate(p); }},
    {"LightEffect", [](const char* p) -> EffectsBase* { return LightEffect::LoadTemplate(p); }},
    {"ParticleEffect", [](const char* p) -> EffectsBase* { return ParticleEffect::LoadTemplate(p); }},
    {"ProjectileEffect", [](const char* p) -> EffectsBase* { return ProjectileEffect::LoadTemplate(p); }},
    {"preset", [](const char* p) -> EffectsBase* { return ColorRemapEffect::LoadTemplate(p); }},
};
// A single ".eft" effect may be any kind but a trigger.
constexpr std::size_t kSingleEffectRoots = 5;

// The member template of a definition by its root (the first of `roots` kinds that the
// document has); null when it has none of them or its kind cannot load it.
EffectsBase* LoadMember(const KQXMLFile& document, const char* path, std::size_t roots) {
    for (std::size_t i = 0; i < roots; ++i) {
        // The document serves just to choose the kind; the loader gets the path. The first
        // matching root decides, so a null from its loader is final and later kinds are not tried.
        if (document.GetRootTag(kMemberRoots[i].root)) return kMemberRoots[i].load(path);
    }
    return nullptr;
}

// The run state every kind but the decal keeps.
const EffectRun* RunOf(EffectsBase* effect) {
    // The cast has to name the concrete class, since EffectRun is a separate base beside
    // EffectsBase and the pointer may need adjusting. The type value must therefore match the real
    // class of the object.
    switch (effect->GetEffectType()) {
        case kEffectType_Billboard: return static_cast<BillboardEffect*>(effect);
        case kEffectType_Light: return static_cast<LightEffect*>(effect);
        case kEffectType_Particle: return static_cast<ParticleEffect*>(effect);
        case kEffectType_Projectile: return static_cast<ProjectileEffect*>(effect);
        case kEffectType_ColorRemap: return static_cast<ColorRemapEffect*>(effect);
        default: return nullptr;
    }
}

float LifetimeOf(EffectsBase* effect) {
    // A decal has no EffectRun, so it is asked directly; a type that RunOf does not know counts as
    // 0.
    if (effect->GetEffectType() == kEffectType_Decal) return static_cast<DecalEffect*>(effect)->GetDuration();
    const EffectRun* run = RunOf(effect);
    return run ? run->GetLifetime() : 0.0f;
}

float DelayOf(EffectsBase* effect) {
    if (effect->GetEffectType() == kEffectType_Decal) return static_cast<DecalEffect*>(effect)->GetDelay();
    const EffectRun* run = RunOf(effect);
    return run ? run->GetDelay() : 0.0f;
}

// A live member of the template's kind made with neutral arguments (the combination starts
// it at once); null when its kind has no room or no template of that name.
EffectsBase* CreateMember(std::int32_t type, const KQString& name) {
    // The direction is down rather than zero because a particle effect refuses to start with a
    // zero direction. The other values are placeholders until Start or StartBetween starts the
    // member again with the real ones.
    const KQVector3 zero(0.0f, 0.0f, 0.0f), down(0.0f, 0.0f, -1.0f);
    switch (type) {
        case kEffectType_Billboard: return BillboardEffect::Create(name, zero, nullptr, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
        case kEffectType_Decal:
            return DecalEffect::Create(name, zero, down, nullptr, nullptr, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
        case kEffectType_Light:
            return LightEffect::Create(name, zero, zero, nullptr, nullptr, nullptr, nullptr, 1.0f, 0.0f, 0.0f, 0.0f,
                                       1.0f);
        case kEffectType_Particle:
            return ParticleEffect::Create(name, zero, down, nullptr, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
        case kEffectType_Projectile: return ProjectileEffect::Create(name, zero, zero, nullptr, nullptr, 1.0f, 0.0f);
        case kEffectType_ColorRemap: return ColorRemapEffect::Create(name, zero, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
        default: return nullptr;
    }
}

// Each member must go back through the Release of its own kind, as the pools are separate.
void ReleaseMember(EffectsBase* effect) {
    switch (effect->GetEffectType()) {
        case kEffectType_Billboard: BillboardEffect::Release(static_cast<BillboardEffect*>(effect)); break;
        case kEffectType_Decal: DecalEffect::Release(static_cast<DecalEffect*>(effect)); break;
        case kEffectType_Light: LightEffect::Release(static_cast<LightEffect*>(effect)); break;
        case kEffectType_Particle: ParticleEffect::Release(static_cast<ParticleEffect*>(effect)); break;
        case kEffectType_Projectile: ProjectileEffect::Release(static_cast<ProjectileEffect*>(effect)); break;
        case kEffectType_ColorRemap: ColorRemapEffect::Release(static_cast<ColorRemapEffect*>(effect)); break;
        default: break;
    }
}

// The text after the last dot ("" without one).
KQString Extension(const char* path) {
    const KQString text(path);
    // The search covers the whole path: "fx/spark.old.cbo" gives "cbo", while "fx.d/spark" gives
    // "d/spark", which matches no known extension.
    const std::uint16_t dot = text.ReverseFind('.');
    if (dot == KQString::kNotFound) return KQString();
    return text.Mid(static_cast<std::uint16_t>(dot + 1), text.Length());
}

// A single-effect template: one entry of the file's kind, lifetime the member's own.
ComboEffect* LoadEffect(const char* path) {
    KQXMLFile document;
    if (!EffectParseFile(path, ComboEffect::kClassName, "LoadEffect", document)) return nullptr;
    // The member is resolved before the template is made, so a definition without a usable kind
    // leaves no empty combination template behind.
    EffectsBase* member = LoadMember(document, path, kSingleEffectRoots);
    if (!member) return nullptr;
    ComboEffect* made = ComboEffect::Kind().MakeTemplate(EffectTemplateKey(path));
    // A template that already has an entry was filled earlier; returning it as it is keeps the
    // member from being added twice.
    if (!made || made->GetNumEntries() != 0) return made;
    made->SetName(EffectBaseName(path));
    made->SetLifetime(LifetimeOf(member));
    made->AddTemplateEntry(path, member);
    return made;
}

}  // namespace

EffectKind<ComboEffect>& ComboEffect::Kind() {
    static EffectKind<ComboEffect> kind(100, 2);
    return kind;
}

// ---- the kind

ComboEffect* ComboEffect::LoadTemplate(const char* path) {
    if (!path) return nullptr;
    KQString key = EffectTemplateKey(path);
    // Looking up the key first means a known template is returned without parsing its file again,
    // and before its extension is checked.
    if (ComboEffect* found = Kind().FindTemplate(key)) return found;
    const KQString extension = Extension(path);
    if (extension == KQString("eft")) return LoadEffect(path);
    if (extension == KQString("cbo")) return Kind().LoadTemplate(path);
    KQChannelLine(2, "ARTIST_OUT: ", "ComboEffect: Unknown effect file extension for ", path);
    return nullptr;
}

ComboEffect* ComboEffect::Create(const KQString& name, const KQVector3& position, const KQVector3& point,
                                 KQInstanceObject* object, Room* room, Actor* owner, float scale, float delay,
                                 float duration, float fadeIn, float fadeOut) {
    return CreateStarted(name, position, point, object, room, owner, scale, delay, duration, fadeIn, fadeOut);
}

ComboEffect* ComboEffect::CreateBetween(const KQString& name, const KQVector3& position, const KQVector3& point,
                                        KQInstanceObject* object, KQInstanceObject* object2, Room* room, Actor* owner,
                                        float scale, float delay, float duration, float fadeIn, float fadeOut) {
    KQString key(name.CStr());
    const ComboEffect* source = Kind().FindTemplate(key);
    if (!source) return nullptr;
    ComboEffect* effect = Kind().Take();
    // The template is looked up before Take, so an unknown name does not use up a live
    // combination.
    if (!effect) return nullptr;
    effect->CopyFromBetween(*source);
    effect->StartBetween(position, point, object, object2, room, owner, scale, delay, duration, fadeIn, fadeOut);
    return effect;
}

void ComboEffect::Release(ComboEffect* effect) {
    // Null and effects that are not live are ignored, so a repeated call on an ended combination
    // does nothing.
    if (!effect || !effect->IsLive()) return;
    Kind().Return(effect);
    effect->ReleaseBase();
    effect->Reset();
    effect->mName = "";
    effect->ReleaseMembers();
}

void ComboEffect::UpdateAll(float now) {
    // Update may release the very combination it is called on, so the walk has to cope with the
    // current one leaving the live set.
    Kind().ForEachLive([&](ComboEffect& effect) { effect.Update(now); });
}

// ---- one combination

void ComboEffect::AddTemplateEntry(const char* path, EffectsBase* member) {
    ComboEntry entry;
    entry.mFileName = path;
    entry.mEffect = member;
    mEntries.Add(entry);
}

void ComboEffect::ReadXML(const KQXMLTag& root) {
    // The first pass only collects the entries and raises the lifetime to the longest
    // EntryDuration; members are resolved afterwards. Tags other than Name and ComboEntry are
    // skipped.
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        if (tag->GetName() == KQString("Name")) {
            mName = tag->GetContent();
            continue;
        }
        if (!(tag->GetName() == KQString("ComboEntry"))) continue;
        ComboEntry entry;
        tag->GetAttributeValue("Name", entry.mFileName);
        EffectRead::FloatAttribute(*tag, "Delay", entry.mDelay);
        EffectRead::FloatAttribute(*tag, "Scale", entry.mScale);
        EffectRead::FloatAttribute(*tag, "EntryDuration", entry.mEntryDuration);
        EffectRead::FloatAttribute(*tag, "FadeInKey", entry.mFadeInKey);
        EffectRead::FloatAttribute(*tag, "FadeOutKey", entry.mFadeOutKey);
        EffectRead::VectorAttribute(*tag, "Offset", entry.mOffset);
        if (entry.mEntryDuration > mLifetime) mLifetime = entry.mEntryDuration;
        mEntries.Add(entry);
    }
    // Each entry's member by its file's root; one that cannot be had goes, with its line.
    for (std::uint32_t i = 0; i < mEntries.Size();) {
        ComboEntry& entry = mEntries[i];
        KQXMLFile document;
        if (EffectParseFile(entry.mFileName.CStr(), kClassName, kClassName, document)) {
            entry.mEffect = LoadMember(document, entry.mFileName.CStr(), sizeof kMemberRoots / sizeof kMemberRoots[0]);
        }
        if (!entry.mEffect) {
            // The index stays put because another entry now fills this slot. The entry reference
            // must not be used after the removal.
            mEntries.RemoveAt(i);
            continue;
        }
        // A member's own delay counts towards the time it needs: lifetime 800 and delay 300 raise
        // a shorter combination to 1100.
        const float span = LifetimeOf(entry.mEffect) + DelayOf(entry.mEffect);
        if (mLifetime < span) mLifetime = span;
        ++i;
    }
}

void ComboEffect::CopyEntries(const ComboEffect& source, bool between) {
    // Members left from an earlier use are released before new ones are added. The source must be
    // another object, or its entries would be gone before the loop reads them.
    ReleaseMembers();
    for (const ComboEntry& from : source.mEntries) {
        if (!from.mEffect) continue;
        const std::int32_t type = from.mEffect->GetEffectType();
        if (between && type != kEffectType_Light && type != kEffectType_Projectile) continue;
        // The live member is found by the key of the entry's file name, not by the name stored in
        // the member template.
        EffectsBase* member = CreateMember(type, EffectTemplateKey(from.mFileName.CStr()));
        // A kind whose every live effect is protected, or without the template: no entry.
        if (!member) continue;
        // The parent link lets a member that ends by itself report to OnChildDone, so the entry
        // does not keep a pointer to a released effect.
        member->SetParentEffect(this);
        ComboEntry entry = from;
        entry.mEffect = member;
        mEntries.Add(entry);
    }
}

// The fade keys are not copied: Start reads them only under mOverride, and sets them in the same
// step.
void ComboEffect::CopyFrom(const ComboEffect& source) {
    mName = source.mName;
    mDelay = source.mDelay;
    mLifetime = source.mLifetime;
    CopyEntries(source, false);
}

void ComboEffect::CopyFromBetween(const ComboEffect& source) {
    mName = source.mName;
    mDelay = source.mDelay;
    mLifetime = source.mLifetime;
    CopyEntries(source, true);
}

// The negative start time makes the next Update stamp the clock. The lifetime is left alone on
// purpose, since both start methods compare the duration with the copied value after calling this.
void ComboEffect::Reset() {
    mDelay = 0.0f;
    mStartTime = mElapsed = -1.0f;
}

void ComboEffect::Start(const KQVector3& position, const KQVector3& point, KQInstanceObject* object, Room* room,
                        Actor* owner, float scale, float delay, float duration, float fadeIn, float fadeOut) {
    Reset();
    mOverride = false;
    mDelay = delay;
    // A duration beyond the lifetime overrides the length and fades of every entry. With a
    // lifetime of 1000, a duration of 3000 gives each member 3000 and the caller's fades; 500
    // leaves the entries their own values.
    if (duration > mLifetime) {
        mLifetime = duration;
        mFadeIn = fadeIn;
        mFadeOut = fadeOut;
        mOverride = true;
    }
    for (std::uint32_t i = 0; i < mEntries.Size();) {
        const ComboEntry& entry = mEntries[i];
        // The offset is added as it stands, neither scaled nor turned. Scales multiply and delays
        // add: scale 2 with an entry scale of 0.5 gives 1, and delay 100 with an entry delay of
        // 200 gives 300.
        const KQVector3 p = position + entry.mOffset;
        const float s = scale * entry.mScale;
        const float d = delay + entry.mDelay;
        const float t = mOverride ? mLifetime : entry.mEntryDuration;
        const float in = mOverride ? mFadeIn : entry.mFadeInKey;
        const float out = mOverride ? mFadeOut : entry.mFadeOutKey;
        // It is never null in a live combination, because CopyEntries adds no entry without a
        // member.
        EffectsBase* member = entry.mEffect;
        bool started = true;
        switch (member->GetEffectType()) {
            case kEffectType_Billboard: static_cast<BillboardEffect*>(member)->Start(p, object, s, d, t, in, out); break;
            case kEffectType_Decal: static_cast<DecalEffect*>(member)->Init(p, point, room, owner, s, d, t, in, out); break;
            case kEffectType_Light:
                // Both ends get the same point and object here; StartBetween is the form that
                // gives them different ones.
                static_cast<LightEffect*>(member)->Start(p, p, object, object, room, owner, s, d, t, in, out);
                break;
            case kEffectType_Particle:
                started = static_cast<ParticleEffect*>(member)->Start(p, point, object, s, d, t, in, out);
                break;
            case kEffectType_Projectile: static_cast<ProjectileEffect*>(member)->Start(p, p, object, object, s, d); break;
            case kEffectType_ColorRemap: static_cast<ColorRemapEffect*>(member)->Start(p, s, d, t, in, out); break;
            default: break;
        }
        if (started) {
            ++i;
            continue;
        }
        // A particle member refusing a zero direction: it and its entry go.
        member->SetParentEffect(nullptr);
        // With the parent still set, OnChildDone could remove this entry during the release, and
        // the RemoveAt below would then hit a different one.
        ReleaseMember(member);
        mEntries.RemoveAt(i);
    }
}

void ComboEffect::StartBetween(const KQVector3& position, const KQVector3& point, KQInstanceObject* object,
                               KQInstanceObject* object2, Room* room, Actor* owner, float scale, float delay,
                               float duration, float fadeIn, float fadeOut) {
    Reset();
    mOverride = false;
    mDelay = delay;
    if (duration > mLifetime) mLifetime = duration;
    // Entry offsets, durations and fade keys play no part in this form: members run between the
    // caller's two points with the caller's duration and fades. Only scale and delay are combined
    // with the entry's.
    for (const ComboEntry& entry : mEntries) {
        const float s = scale * entry.mScale;
        const float d = delay + entry.mDelay;
        EffectsBase* member = entry.mEffect;
        if (member->GetEffectType() == kEffectType_Light) {
            static_cast<LightEffect*>(member)->Start(position, point, object, object2, room, owner, s, d, duration,
                                                     fadeIn, fadeOut);
        } else if (member->GetEffectType() == kEffectType_Projectile) {
            static_cast<ProjectileEffect*>(member)->Start(position, point, object, object2, s, d);
        }
        // Read after the start, which may have lengthened the member's lifetime, so that the
        // combination's lifetime is no shorter than its member's.
        const float lifetime = LifetimeOf(member);
        if (lifetime > mLifetime) mLifetime = lifetime;
    }
}

void ComboEffect::Update(float now) {
    if (mStartTime < 0.0f) mStartTime = now;
    mElapsed = now - mStartTime;
    // A hold blocks the ending but not the clock. If the time has run out meanwhile, the first
    // update after the hold drops to 0 releases the combination.
    if (mHold != 0) return;
    // With lifetime 1000 and delay 200, elapsed 1200 still lives and anything above it ends.
    // Release empties the entries and resets this object, so nothing may follow it here.
    if (mElapsed > mLifetime + mDelay) Release(this);
}

// Called for a member that ends before its combination. Only the entry goes, as the member is
// already being released; the combination lives on until its own time is up, even with no entries
// left. An unknown child changes nothing.
void ComboEffect::OnChildDone(EffectsBase* child) {
    for (std::uint32_t i = 0; i < mEntries.Size(); ++i) {
        if (mEntries[i].mEffect == child) {
            mEntries.RemoveAt(i);
            return;
        }
    }
}

void ComboEffect::ReleaseMembers() {
    // A call back into OnChildDone would remove entries from the array while this loop walks it.
    for (ComboEntry& entry : mEntries) {
        if (!entry.mEffect) continue;
        // Cleared first, so that the member does not call back.
        entry.mEffect->SetParentEffect(nullptr);
        ReleaseMember(entry.mEffect);
        entry.mEffect = nullptr;
    }
    // The emptied array makes a second call harmless, as happens when a released combination is
    // taken again and CopyEntries starts with this method.
    mEntries.Resize(0);
}
