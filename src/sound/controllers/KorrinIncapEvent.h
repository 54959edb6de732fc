// KorrinIncapEvent: the timetable of one incapacitated member of the player's squad: while he
// is down he moans at intervals and his squad calls for him until a call late in his time
// down; when he dies the squad reports it; healed, the timetable ends.
#pragma once

#include <cstdint>

class IKQSpeechRequests;
class KQAudioController;
class KQRandom;

class KorrinIncapEvent {
public:
    // The cues: the moan, the squad's call for him, the report of his death.
    static constexpr std::int32_t kMoanCue = 5;
    static constexpr std::int32_t kCallCue = 0;
    static constexpr std::int32_t kDiedCue = 1;
    // A call due later than this after he went down is the last.
    static constexpr float kLastCall = 24.0f;

    KorrinIncapEvent() { Reset(); }

    // Bound to the soldier's controller and the speech; an active event is an assertion.
    void Begin(KQAudioController* controller, IKQSpeechRequests* speech, KQRandom* random);
    // He went down: the first moan in 3.5-4 s, the first call in 5.5-6 s (once).
    void Start();
    void Update(float dt);
    // For his id: the death reported after 1.5-2 s, and the event ends; false for another.
    bool OnDied(std::int32_t gameObjectID);
    // For his id while started: the event ends; false otherwise.
    bool OnRevived(std::int32_t gameObjectID);
    // Before he goes down: true for his id (the event will not run), false for another.
    bool MarkHandled(std::int32_t gameObjectID);
    void Reset();
    // Bound to the soldier of that id.
    bool IsFor(std::int32_t gameObjectID) const;

    bool IsActive() const { return mActive != 0; }
    bool IsStarted() const { return mStarted != 0; }
    bool IsHandled() const { return mHandled != 0; }
    float GetElapsed() const { return mElapsed; }
    float GetNextMoan() const { return mNextMoan; }
    float GetNextCall() const { return mNextCall; }

private:
    float Draw(float low, float high);

    std::uint8_t mActive = 0;
    std::uint8_t mStarted = 0;
    std::uint8_t mHandled = 0;
    float mElapsed = 0.0f;
    float mNextMoan = 0.0f;
    float mNextCall = 0.0f;
    KQAudioController* mController = nullptr;
    IKQSpeechRequests* mSpeech = nullptr;
    KQRandom* mRandom = nullptr;
};
