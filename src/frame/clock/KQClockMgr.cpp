#include "frame/clock/KQClockMgr.h"

#include <sstream>
#include <utility>

#include "core/debug/KQDebugger.h"

namespace {
KQTickSource gTickSource = nullptr;

// The fixed step: the frames the clock manager has stepped since it was turned on, and
// the tick they make; the game clock's own count of the frames it ran, so that a pause of
// any length leaves the same 16 and 17 ms steps to follow it.
constexpr std::uint64_t kFixedStepsPerSecond = 60;
std::uint64_t gFixedSteps = 0;
std::uint64_t gGameFixedSteps = 0;
std::uint32_t StepTicks(std::uint64_t steps) { return static_cast<std::uint32_t>(steps * 1000u / kFixedStepsPerSecond); }
std::uint32_t FixedStepTicks() { return StepTicks(gFixedSteps); }
bool IsFixedStep() { return gTickSource == &FixedStepTicks; }
std::uint32_t GameTicks() { return IsFixedStep() ? StepTicks(gGameFixedSteps) : KQClockMgr::ReadTicks(); }
}  // namespace

KQClockMgr* KQClockMgr::Create() {
    KQClockMgr* clock = Fill<KQClockMgr>([] { return new KQClockMgr; });
    FollowSlot();
    return clock;
}

KQClockMgr* KQClockMgr::Set(KQClockMgr* clock) {
    KQClockMgr* previous = KQServiceSlot::Set(clock);
    FollowSlot();
    return previous;
}

KQTickSource KQClockMgr::SetTickSource(KQTickSource source) {
    KQTickSource previous = gTickSource;
    gTickSource = source;
    return previous;
}

void KQClockMgr::UseFixedStep(bool on) {
    gFixedSteps = 0;
    gGameFixedSteps = 0;
    gTickSource = on ? &FixedStepTicks : nullptr;
}

bool KQClockMgr::IsFixedStep() { return ::IsFixedStep(); }

std::uint32_t KQClockMgr::ReadTicks() { return gTickSource ? gTickSource() : KQGetTimeMs(); }

KQClockMgr::KQClockMgr() { Initialize(); }

KQClockMgr::~KQClockMgr() {
    Vacate(this);
    FollowSlot();
}

std::int32_t KQClockMgr::Initialize() {
    mGameClock.Reset(GameTicks());
    mGameClock.SetClamped(true);
    mGameClock.Pause();
    mRealClock.Reset(ReadTicks());
    return 0;
}

void KQClockMgr::Update() {
    if (::IsFixedStep()) {
        ++gFixedSteps;
        if (!mGameClock.IsPaused()) ++gGameFixedSteps;
    }
    mGameClock.Update(GameTicks());
    mRealClock.Update(ReadTicks());
}

void KQClockMgr::Suspend() { mGameClock.Pause(); }

void KQClockMgr::Unsuspend() { mGameClock.Resume(); }

void KQClockMgr::Reset() { Initialize(); }

void KQClockMgr::Read(std::istream& in) {
    if (!mGameClock.Read(in, GameTicks())) return;  // the real clock stays with the game clock
    mRealClock.Read(in, ReadTicks());
}

bool KQClockMgr::ReadSaved(std::istream& in) {
    // Both clocks' stored forms.
    std::string bytes(2 * kClockStreamSize, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    mSaved.clear();
    if (!in || static_cast<std::size_t>(in.gcount()) != bytes.size()) {
        in.setstate(std::ios::failbit);
        return false;
    }
    mSaved = std::move(bytes);
    return true;
}

void KQClockMgr::ApplySaved() {
    if (mSaved.empty()) return;
    std::istringstream in(mSaved);
    mSaved.clear();
    Read(in);
}

void KQClockMgr::Write(std::ostream& out) const {
    mGameClock.Write(out);
    mRealClock.Write(out);
}
