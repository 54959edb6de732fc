// KQAudioController: the sound side of one simulated object (a soldier, a mounted gun, a
// vehicle) or of one sound event (a bullet's impact), pooled and run by the controller manager.
// Every operation has a default here; each kind overrides what it serves, and an operation asked
// of a kind that does not serve it is an assertion. The object kinds keep the sounds they were
// asked to play, for the tests and the display to read.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "sound/controllers/IKQAudioController.h"

class Emitter;
class IVokSimController;
struct HumanSoundRecord;
struct SelectiveOption;

class KQAudioController : public IKQAudioController {
public:
    // The controller kinds, the indices of the manager's pools and lists.
    enum Kind : std::uint32_t {
        kKind_BulletHit = 0,
        kKind_Combat = 1,
        kKind_SimGun = 2,
        kKind_SimHuman = 3,
        kKind_SimJet = 4,
        kKind_SimHelicopter = 5,
        kKind_SimWhVehicle = 6,
        kKind_SimTrVehicle = 7,
        kNumKinds = 8,
    };
    // A sound the controller was asked to play: its id, where, and after what delay.
    struct PlayedSound {
        std::int32_t mSoundID = -1;
        KQVector3 mPosition{0.0f, 0.0f, 0.0f};
        float mDelay = 0.0f;
    };
    static constexpr std::uint32_t kPlayedSoundRecord = 8;

    // Enable states.
    static constexpr std::uint32_t kNeither = 0;
    static constexpr std::uint32_t kEnabled = 1;
    static constexpr std::uint32_t kDisabled = 2;
    // The voice set of a controller that has none.
    static constexpr std::int32_t kNoVoiceSet = 26;

    KQAudioController() = default;
    virtual ~KQAudioController() = default;
    KQAudioController(const KQAudioController&) = delete;
    KQAudioController& operator=(const KQAudioController&) = delete;

    virtual Kind GetKind() const = 0;

    // --- The manager's operations.
    // Gives back every emitter and target; the controller is done and bound to nothing.
    virtual void Shutdown();
    // The state of a controller fresh from its pool.
    virtual void Reset();
    virtual void Update(float dt) { (void)dt; }
    virtual void SetPaused(bool pause) { mPaused = pause ? 1 : 0; }
    bool IsPaused() const { return mPaused != 0; }
    // Position-dependent state pushed again (the propagation of its 3D targets).
    virtual void RefreshSpatial() {}
    virtual void StopAll();
    // The manager recycles a controller that answers true.
    virtual bool IsDone() const { return mDone != 0; }
    void SetEnableState(std::uint32_t state) { mEnableState = state; }
    std::uint32_t GetEnableState() const { return mEnableState; }
    bool IsEnabled() const { return mEnableState == kEnabled; }
    bool IsDisabled() const { return mEnableState == kDisabled; }
    // Bound to the object; an object kind accepts one when none is bound yet.
    virtual void AttachTo(IVokSimController* object);
    virtual IVokSimController* GetAttachedObject() const { return nullptr; }
    // The bound object's game-object id; -1 when none.
    virtual std::int32_t GetGameObjectID() const { return -1; }
    virtual bool HandleRequest(std::int32_t request) {
        (void)request;
        return false;
    }
    virtual void Speak(Emitter* emitter, float delay);
    virtual void StopSpeaking(std::int32_t value);
    virtual std::int32_t GetVoiceSet() const;
    // Whether a line of the priority (0-6) may start now.
    virtual bool CanSpeak(std::int32_t priority) const;
    virtual float GetLastSpeechTime() const;
    virtual void NotifyCombatEvent(std::int32_t value);

    // --- What the simulated objects ask: the kinds that do not serve an operation assert.
    void StartFiring(const SelectiveOption* option, const KQVector3& point, bool localPlayer,
                     std::uint32_t item) override;
    void StopFiring(std::uint32_t item) override;
    void SetPosition(const KQVector3& point) override;
    void Enable(float fadeTime) override;
    void Disable(float fadeTime) override;
    void UpdateEngineSound(const KQVector3& vehiclePosition, const KQVector3& enginePosition,
                           const KQVector3& velocity, float gas) override;
    void PlayExplosionSound() override;
    void PlayDestroyedSounds() override;
    void UpdateHelicopter(const KQVector3& position, const KQVector3& velocity, float rotor) override;
    void UpdateJet(const KQVector3& position) override;
    void OnKilled(bool byTeammate, std::int32_t attackerID) override;
    void UpdateHumanState(const HumanSoundRecord& record) override;
    bool IsSpeaking() const override;
    float GetSpeechLevel() const override;
    bool IsVoiceCueReady() const override;
    bool IsTalking() const override;

    // --- What the controller was asked to play: the count since the last reset, and the last
    // kPlayedSoundRecord of them, oldest first (an empty record past those kept).
    std::uint32_t GetPlayedSoundCount() const { return mPlayedCount; }
    const PlayedSound& GetPlayedSound(std::uint32_t index) const;
    // How many of the kept sounds had this id.
    std::uint32_t CountPlayed(std::int32_t soundID) const;

protected:
    void PlaySound(std::int32_t soundID, const KQVector3& position, float delay = 0.0f);

    std::uint8_t mDone = 0;
    std::uint8_t mPaused = 0;
    std::uint32_t mEnableState = kNeither;
    IVokSimController* mAttachedObject = nullptr;

private:
    PlayedSound mPlayed[kPlayedSoundRecord];
    std::uint32_t mPlayedCount = 0;
};

// The controllers that serve one simulated object: bound to it while attached, named by its
// game-object id.
class KQObjectAudioController : public KQAudioController {
public:
    // Accepted only when nothing is bound yet and the object is of the controller's kind.
    void AttachTo(IVokSimController* object) override;
    IVokSimController* GetAttachedObject() const override { return mAttachedObject; }
    std::int32_t GetGameObjectID() const override;
};
