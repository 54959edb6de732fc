#include "frame/clock/KQClockMgr.h"

#include <sstream>
#include <utility>

#include "core/debug/KQDebugger.h"

namespace {
KQTickSource gTickSource = nullptr;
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

std::uint32_t KQClockMgr::ReadTicks() { return gTickSource ? gTickSource() : KQGetTimeMs(); }

KQClockMgr::KQClockMgr() { Initialize(); }

KQClockMgr::~KQClockMgr() {
    Vacate(this);
    FollowSlot();
}

std::int32_t KQClockMgr::Initialize() {
    mGameClock.Reset(ReadTicks());
    mGameClock.SetClamped(true);
    mGameClock.Pause();
    mRealClock.Reset(ReadTicks());
    return 0;
}

void KQClockMgr::Update() {
    mGameClock.Update(ReadTicks());
    mRealClock.Update(ReadTicks());
}

void KQClockMgr::Suspend() { mGameClock.Pause(); }

void KQClockMgr::Unsuspend() { mGameClock.Resume(); }

void KQClockMgr::Reset() { Initialize(); }

void KQClockMgr::Read(std::istream& in) {
    if (!mGameClock.Read(in, ReadTicks())) return;  // the real clock stays with the game clock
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
