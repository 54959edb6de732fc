// SimJetAudioController: the audio controller of a jet: bound to it and told its position, it
// makes no sound; a flyby would play its two emitters and finish when the first stops. It notes
// at attach whether more than one local player plays (a flyby shakes each one's camera).
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "sound/controllers/KQAudioController.h"

class Emitter;

class SimJetAudioController : public KQObjectAudioController {
public:
    SimJetAudioController() { Reset(); }
    Kind GetKind() const override { return kKind_SimJet; }
    // Bound to the jet (null: an assertion), the split-screen flag taken from the local players.
    void AttachTo(IVokSimController* object) override;
    void Shutdown() override;
    void Reset() override;
    void Update(float dt) override;
    void SetPaused(bool pause) override { mPaused = pause ? 1 : 0; }
    // Unsupported: an assertion.
    void StopAll() override;
    bool IsDone() const override { return mDone != 0; }
    // A jet's sound is not switched.
    void Enable(float) override {}
    void Disable(float) override {}
    // Nothing while no flyby runs.
    void UpdateJet(const KQVector3& position) override;

    bool IsMoving() const { return mMoving != 0; }
    bool IsSplitScreen() const { return mSplitScreen != 0; }
    const KQVector3& GetPosition() const { return mPosition; }

private:
    void GiveEmitters();

    std::uint8_t mMoving = 0;
    std::uint8_t mTwoEmitters = 0;
    std::uint8_t mSplitScreen = 0;
    KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    Emitter* mEmitters[2] = {};
};
