/*
 * Runs timed markers that draw nothing: a template is made from a file's key alone, a live copy is
 * started with a place and a scale, and each update checks the elapsed time against delay and
 * lifetime. A marker with a parent effect is left for that parent to release.
 */
#include "effects/kinds/ColorRemapEffect.h"

EffectKind<ColorRemapEffect>& ColorRemapEffect::Kind() {
    static EffectKind<ColorRemapEffect> kind(10, 2);
    return kind;
}

ColorRemapEffect::ColorRemapEffect() {
    mEffectType = kEffectType_ColorRemap;
    mLifetime = kDefaultLifetime;
}

ColorRemapEffect* ColorRemapEffect::LoadTemplate(const char* path) {
    if (!path) return nullptr;
    ColorRemapEffect* made = Kind().MakeTemplate(EffectTemplateKey(path));
    if (made && !made->mName.LengthGreaterThanZero()) made->mName = made->GetTemplateKey();
    return made;
}

ColorRemapEffect* ColorRemapEffect::Create(const KQString& name, const KQVector3& position, float scale, float delay,
                                           float duration, float fadeIn, float fadeOut) {
    return CreateStarted(name, position, scale, delay, duration, fadeIn, fadeOut);
}

void ColorRemapEffect::Release(ColorRemapEffect* effect) {
    if (!effect || !effect->IsLive()) return;
    Kind().Return(effect);
    effect->ReleaseBase();
    effect->Reset();
    effect->mName = "";
}

void ColorRemapEffect::UpdateAll(float now) {
    Kind().ForEachLive([&](ColorRemapEffect& effect) { effect.Update(now); });
}

void ColorRemapEffect::CopyFrom(const ColorRemapEffect& source) {
    mName = source.mName;
    mLifetime = source.mLifetime;
    mFadeIn = source.mFadeIn;
    mFadeOut = source.mFadeOut;
    mRemapType = source.mRemapType;
}

void ColorRemapEffect::Reset() {
    mStarted = false;
    mApplied = false;
    mDelay = 0.0f;
    mScale = 1.0f;
    mStartTime = mElapsed = -1.0f;
}

void ColorRemapEffect::Start(const KQVector3& position, float scale, float delay, float duration, float fadeIn,
                             float fadeOut) {
    Reset();
    mScale = scale;
    mPosition = position;
    if (delay > mDelay) mDelay = delay;
    // A longer duration replaces the lifetime together with both fade keys. With a lifetime of
    // 1000, a duration of 0 changes nothing, while 1500 takes over all three values.
    if (duration > mLifetime) {
        mLifetime = duration;
        mFadeIn = fadeIn;
        mFadeOut = fadeOut;
    }
}

void ColorRemapEffect::Update(float now) {
    // The first update after Reset stamps the start, so elapsed is 0 and even a zero delay starts
    // nothing until a later time.
    if (mStartTime < 0.0f) mStartTime = now;
    mElapsed = now - mStartTime;
    if (mElapsed <= mDelay) return;
    mStarted = true;
    // With delay 200 and lifetime 1000, the release comes once elapsed passes 1200.
    if (mHold == 0 && mElapsed > mLifetime + mDelay && !mParentEffect) Release(this);
}
