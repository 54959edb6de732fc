// KQClockMgr: the game clock (scaled, clamped to 0.1 s a frame, stopped while suspended) and
// the real clock (unscaled, never stopped), stepped once a frame. A new one has a paused game clock.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "frame/clock/KQClock.h"
#include "frame/manager/KQManager.h"
#include "frame/manager/KQServiceSlot.h"

inline constexpr std::uint16_t kClassID_KQClockMgr = 22;

// Where the clocks read the millisecond tick; tests install their own.
using KQTickSource = std::uint32_t (*)();

class KQClockMgr : public KQServiceSlot<KQClockMgr>, public KQManager {
public:
    // The clock manager, made on the first call.
    static KQClockMgr* Create();
    // Replaces the tick source (null restores KQGetTimeMs); answers the previous one.
    static KQTickSource SetTickSource(KQTickSource source);
    static std::uint32_t ReadTicks();
    // The fixed step of a repeatable run: the ticks no longer follow the wall clock but
    // the clock manager's own updates, 1000/60 ms each (whole ticks, so 16 or 17 a frame,
    // 1000 every 60 frames, without drift), counted from 0 when it is turned on; the game
    // clock counts the frames it runs, so that after a pause its steps go on as if there had
    // been none. Off puts KQGetTimeMs back. A tick source set afterwards replaces it.
    static void UseFixedStep(bool on);
    static bool IsFixedStep();

    ~KQClockMgr() override;

    // Resets both clocks and pauses the clamped game clock; runs none of the base's
    // phases. Answers 0.
    std::int32_t Initialize() override;
    KQClockMgr* GetManager() override { return this; }
    std::int32_t RegisterMessageHandlers() override { return 0; }
    const char* GetName() const override { return "Clock"; }

    // The game clock, then the real clock.
    void Update() override;
    // Pause and resume the game clock; the run-state word stays as it is.
    void Suspend() override;
    void Unsuspend() override;
    // Initialize again: the game clock ends up paused.
    void Reset() override;

    std::uint16_t GetClassID() const override { return kClassID_KQClockMgr; }
    // The game clock's 38 bytes, then the real clock's.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    // A saved game's clocks: their bytes are kept until applied, when they count on from
    // the ticks of that moment.
    bool ReadSaved(std::istream& in) override;
    void ApplySaved() override;
    void DropSaved() override { mSaved.clear(); }

    float GetCurrentTime() const { return mGameClock.GetCurrentTime(); }
    float GetFrameTime() const { return mGameClock.GetFrameTime(); }
    std::uint32_t GetCurrentTicks() const { return mGameClock.GetCurrentTicks(); }
    float GetUnscaledTime() const { return mGameClock.GetRunningTime(); }
    bool IsClockPaused() const { return mGameClock.IsPaused(); }
    // Negative scales are held at 0.
    void SetTimeScale(float scale) { mGameClock.SetTimeScale(scale); }
    float GetTimeScale() const { return mGameClock.GetTimeScale(); }

    float GetRealTime() const { return mRealClock.GetCurrentTime(); }
    std::uint32_t GetRealTicks() const { return mRealClock.GetTotalTicks(); }
    float GetRealFrameTime() const { return mRealClock.GetFrameTime(); }

    const KQClock& GetGameClock() const { return mGameClock; }
    const KQClock& GetRealClock() const { return mRealClock; }

    // The game clock's time and its last frame's length, 0 while no clock manager exists:
    // what the simulated objects read each frame (and every new message), in one load.
    static float GameTime() { return sGameClock->GetCurrentTime(); }
    static float GameFrameTime() { return sGameClock->GetFrameTime(); }
    // Installs as the slot's Set does, and has GameTime read the installed one's clock.
    static KQClockMgr* Set(KQClockMgr* clock);

protected:
    KQClockMgr();

private:
    // The installed manager's game clock, or, while none is installed, a clock that stays
    // at 0; moved wherever the slot changes.
    static constexpr KQClock kNoGameClock{};
    static inline constinit const KQClock* sGameClock = &kNoGameClock;
    static void FollowSlot() { sGameClock = Get() ? &Get()->mGameClock : &kNoGameClock; }

    KQClock mGameClock;
    KQClock mRealClock;
    std::string mSaved;
};
