// VehicleEngineAudioController: what the helicopter's and the ground vehicles' audio
// controllers share: an engine switched on and off with fades (refused while a fade runs), a
// start that waits for the first position, one mix-in target for every positioned sound of the
// vehicle, and up to four weapons chosen by their key, heard only while the engine runs.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "sound/controllers/AudioControllerWeapon.h"
#include "sound/controllers/KQAudioController.h"

class Emitter;
class XBMixin3DTarget;

class VehicleEngineAudioController : public KQObjectAudioController {
public:
    static constexpr std::uint32_t kNumWeapons = 4;
    static constexpr std::int32_t kExplosionSound = 383;
    static constexpr std::int32_t kDestroyedSound = 689;
    static constexpr float kDestroyedSoundDelay = 1.75f;
    // A fade this long or shorter is none.
    static constexpr float kShortestFade = 0.1f;

    void AttachTo(IVokSimController* object) override;
    // Owner gone, weapons stopped at once, the fresh state.
    void Shutdown() override;
    // Engine on: refused (a line) when wrecked or while a fade runs; starts now when the
    // vehicle has a position, else at the next update. A fade above kShortestFade fades in.
    void Enable(float fadeTime) override;
    // Engine off: refused (a line) when already off, wrecked or while a fade runs; a fade above
    // kShortestFade fades the engine out and lets it go when it ends, else it goes at once.
    void Disable(float fadeTime) override;
    void Update(float dt) override;
    void SetPaused(bool pause) override;
    void RefreshSpatial() override;
    // Unsupported: an assertion.
    void StopAll() override;
    // The weapon of the key (or the first free one); silent until the engine runs.
    void StartFiring(const SelectiveOption* option, const KQVector3& point, bool localPlayer,
                     std::uint32_t item) override;
    void StopFiring(std::uint32_t item) override;
    void SetPosition(const KQVector3& point) override;

    bool IsBusy() const { return mCrashing || mFadingIn || mFadingOut; }
    bool IsFadingIn() const { return mFadingIn != 0; }
    bool IsFadingOut() const { return mFadingOut != 0; }
    bool IsStartPending() const { return mStartPending != 0; }
    bool HasPosition() const { return mHasPosition != 0; }
    float GetFadeTime() const { return mFadeTime; }
    XBMixin3DTarget* GetMixinTarget() const { return mTarget; }
    const AudioControllerWeapon& GetWeapon(std::uint32_t index) const;
    // The key's weapon while it fires, or null.
    const AudioControllerWeapon* FindFiringWeapon(std::uint32_t item) const;

protected:
    // Wrecked (ground) or finished (helicopter): the engine takes no more calls.
    virtual bool IsOver() const = 0;
    virtual const char* EnableRefusal() const = 0;
    virtual const char* DisableRefusal() const = 0;
    virtual void StartEngine() = 0;
    // Every engine emitter fades out over the fade time.
    virtual void FadeOutEngine() = 0;
    // Weapons reset, engine emitters and target given back.
    virtual void ReleaseEngine();
    void ResetEngineState();
    // The target at the position with the sound's distances, handed to the weapons; false
    // (an assertion) when none can be had.
    bool CreateTarget(const KQVector3& position, const KQVector3& velocity, std::int32_t distancesOf);
    AudioControllerWeapon* FindWeapon(std::uint32_t item);
    // A one-shot of the manual panner at the position, after the delay.
    void PlayPanned(std::int32_t soundID, const KQVector3& position, float spread, float delay);
    static void Give(Emitter*& emitter);
    static void FadeIn(Emitter* emitter, float seconds);

    std::uint8_t mCrashing = 0;
    std::uint8_t mFadingIn = 0;
    std::uint8_t mFadingOut = 0;
    std::uint8_t mStartPending = 0;
    std::uint8_t mHasPosition = 0;
    float mFadeTime = -1.0f;
    XBMixin3DTarget* mTarget = nullptr;
    AudioControllerWeapon mWeapons[kNumWeapons];
};
