// The awareness manager's stored form in saved games: a flag, the next sound key, each
// image's entries field by field (their links are not stored), sorted back onto the lists,
// and where the sight and team-mate passes stand, so that a loaded game sees as the saved one.
#include <cmath>
#include <cstring>

#include "core/debug/KQDebugger.h"
#include "world/awareness/AwarenessMgr.h"
#include "world/awareness/IAwarenessUnit.h"
#include "world/awareness/IAwarenessWorld.h"

namespace {

template <typename T>
bool ReadValue(std::istream& in, T& value) {
    char bytes[sizeof(T)];
    in.read(bytes, sizeof(T));
    if (in.gcount() != static_cast<std::streamsize>(sizeof(T))) return false;
    std::memcpy(&value, bytes, sizeof(T));
    return true;
}

template <typename T>
void WriteValue(std::ostream& out, const T& value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.write(bytes, sizeof(T));
}

// The team-mate cursor's object id when the sweep starts anew.
constexpr std::uint32_t kNoCursor = 0xFFFFFFFFu;

bool Refuse(const char* why) {
    KQChannelLine(0, "AwarenessMgr::Read - ", why, ", the awareness is cleared");
    return false;
}

}  // namespace

void AwarenessMgr::Write(std::ostream& out) const {
    const std::uint8_t inited = mInited ? 1 : 0;
    WriteValue(out, inited);
    if (!mInited) return;
    WriteValue(out, mNextSoundID);
    WriteValue(out, mBrainArraySize);
    for (std::int32_t i = 0; i < mBrainArraySize; ++i) {
        const AwarenessImage* im = mImages[static_cast<std::uint32_t>(i)];
        std::int32_t count = 0;
        for (const AwarenessEntry* e = im->mHeads[kALTAll]; e; e = e->GetNext(kALTAll)) ++count;
        WriteValue(out, count);
        for (const AwarenessEntry* e = im->mHeads[kALTAll]; e; e = e->GetNext(kALTAll)) {
            const std::uint32_t links[kALTCount] = {};
            for (std::uint32_t link : links) WriteValue(out, link);
            WriteValue(out, e->GetLocation().x);
            WriteValue(out, e->GetLocation().y);
            WriteValue(out, e->GetLocation().z);
            WriteValue(out, e->GetTimeStamp());
            WriteValue(out, e->GetFirstTime());
            WriteValue(out, e->GetValue());
            WriteValue(out, e->GetKey());
            WriteValue(out, e->GetTargetID());
            AwarenessEntry copy = *e;
            if (copy.GetState() == kAwareState_Noticed && im->Contains(kALTSeen, e)) copy.SetState(kAwareState_StoredSeen);
            WriteValue(out, copy.GetFlags());
        }
    }
    WriteValue(out, mLastSightTime);
    WriteValue(out, mLastTeammateTime);
    WriteValue(out, mLookPointCycle);
    const std::uint8_t reversed = mSightPassReversed ? 1 : 0;
    WriteValue(out, reversed);
    const std::uint32_t cursor = mTeammateCursor ? mTeammateCursor->GetGameObjectID() : kNoCursor;
    WriteValue(out, cursor);
}

bool AwarenessMgr::Read(std::istream& in) {
    std::uint8_t inited = 0;
    if (!ReadValue(in, inited)) return Refuse("no flag");
    if (inited != 1) return true;
    std::int32_t nextSoundID = 0;
    std::int32_t count = 0;
    ReleaseImages();
    mInited = false;
    mTeammateCursor = nullptr;
    if (!ReadValue(in, nextSoundID) || !ReadValue(in, count)) return Refuse("short form");
    if (count < 0 || count > kMaxBrains) return Refuse("image count out of range");
    mNextSoundID = nextSoundID;
    for (std::int32_t i = 0; i < count; ++i) {
        AwarenessImage* im = GetImage(AddBrain());
        std::int32_t entries = 0;
        if (!ReadValue(in, entries) || entries < 0) {
            ReleaseImages();
            return Refuse("bad entry count");
        }
        // Every entry is read before it is taken from the pool, so a count larger than the
        // bytes behind it ends at the stream's end.
        for (std::int32_t k = 0; k < entries; ++k) {
            std::uint32_t links[kALTCount];
            float v[6];
            std::int32_t key = 0;
            std::int32_t source = 0;
            std::uint32_t flags = 0;
            bool ok = true;
            for (std::uint32_t& link : links) ok = ok && ReadValue(in, link);
            for (float& f : v) ok = ok && ReadValue(in, f);
            ok = ok && ReadValue(in, key) && ReadValue(in, source) && ReadValue(in, flags);
            if (!ok) {
                ReleaseImages();
                return Refuse("short entry");
            }
            AwarenessEntry* e = NewPoolEntry();
            if (!e) {
                ReleaseImages();
                return Refuse("no pool entry");
            }
            e->Restore(KQVector3(v[0], v[1], v[2]), v[3], v[4], v[5], key, source, flags);
            im->PushFront(kALTAll, e);
        }
        // The all list was rebuilt in reverse; turn it back so that it is newest first again,
        // then sort onto the other lists. Heard entries go in oldest first.
        AwarenessEntry* reversed = nullptr;
        for (AwarenessEntry* e = im->mHeads[kALTAll]; e;) {
            AwarenessEntry* next = e->GetNext(kALTAll);
            e->SetNext(kALTAll, reversed);
            reversed = e;
            e = next;
        }
        im->mHeads[kALTAll] = reversed;
        AwarenessEntry* seenTail = nullptr;
        for (AwarenessEntry* e = im->mHeads[kALTAll]; e; e = e->GetNext(kALTAll)) {
            const std::uint32_t state = e->GetState();
            if (state == kAwareState_Seen || state == kAwareState_StoredSeen) {
                if (state == kAwareState_StoredSeen) e->SetState(kAwareState_Noticed);
                if (seenTail) seenTail->SetNext(kALTSeen, e);
                else im->mHeads[kALTSeen] = e;
                seenTail = e;
            } else if (state == kAwareState_Noticed) {
                // Newest first on the all list: each one goes before the older ones.
                e->SetNext(kALTHeard, im->mHeads[kALTHeard]);
                im->mHeads[kALTHeard] = e;
                if (!im->mLastSound) im->mLastSound = e;
            }
        }
    }
    float sightTime = 0.0f;
    float teammateTime = 0.0f;
    std::uint32_t cycle = 0;
    std::uint8_t reversed = 0;
    std::uint32_t cursorID = kNoCursor;
    if (!ReadValue(in, sightTime) || !ReadValue(in, teammateTime) || !ReadValue(in, cycle) ||
        !ReadValue(in, reversed) || !ReadValue(in, cursorID)) {
        ReleaseImages();
        return Refuse("short pass times");
    }
    if (!std::isfinite(sightTime) || !std::isfinite(teammateTime)) {
        ReleaseImages();
        return Refuse("a pass time that is not a number");
    }
    if (reversed > 1) {
        ReleaseImages();
        return Refuse("a sight pass direction that is neither flag value");
    }
    // The sweep's next soldier is found among the world's objects; read without a world (a
    // check of the form) the sweep starts anew.
    IAwarenessUnit* cursor = nullptr;
    if (cursorID != kNoCursor && mWorld) {
        cursor = mWorld->FindAwarenessUnit(static_cast<std::int32_t>(cursorID));
        if (!cursor) {
            ReleaseImages();
            return Refuse("a team-mate pass at an object that does not exist");
        }
    }
    mLastSightTime = sightTime;
    mLastTeammateTime = teammateTime;
    mLookPointCycle = cycle;
    mSightPassReversed = reversed != 0;
    mTeammateCursor = cursor;
    mInited = true;
    mSoundPropagation.Reset();
    return true;
}
