#include "frame/clock/KQClockMgr.h"

#include "core/debug/KQDebugger.h"

namespace {
KQTickSource gTickSource = nullptr;
}  // namespace

KQClockMgr* KQClockMgr::Create() {
    return Fill<KQClockMgr>([] { return new KQClockMgr; });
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

void KQClockMgr::Write(std::ostream& out) const {
    mGameClock.Write(out);
    mRealClock.Write(out);
}
