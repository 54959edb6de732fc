/*
 * Keeps the found games in an array of slots. UpdateGameInfo looks a host up by address and
 * refreshes its record, or has AddGameInfo put the game in a free slot. MarkGameInfoStale starts a
 * record ageing, a later StoreInfo ends that, and Update clears a record that has aged past the
 * purge interval. Clearing empties a slot without moving the others, so the record count covers
 * cleared slots below it as well as used ones. Selecting a record gives its host to the network
 * manager and remembers it as the last game joined.
 */
#include "netgame/info/KQGameInfoMgr.h"

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "netgame/VokNetworkMgr.h"
#include "state/records/VokGameInfo.h"
#include "transport/address/KQAddress.h"
#include "transport/settings/KQXboxQDPNetworkInfo.h"

namespace {

// The host's reliable game address a client joins by.
constexpr std::uint16_t kHostGamePort = 1000;

// The caller owns the clone and has to release it; null when none could be created.
VokGameInfo* CloneInfo(const VokGameInfo& info) {
    VokGameInfo* copy = VokGameInfo::Create();
    if (copy) copy->Copy(info);
    return copy;
}

}  // namespace

// --- InfoRec

KQGameInfoMgr::InfoRec& KQGameInfoMgr::InfoRec::operator=(const InfoRec& other) {
    if (this == &other) return *this;
    mAddress = other.mAddress;
    mInUse = other.mInUse;
    mHasInfo = other.mHasInfo;
    mStaleTime = other.mStaleTime;
    mHost = other.mHost;
    if (other.mGameInfo) {
        // Overwrites the description already held, so two records never share one and each
        // destructor releases its own.
        if (mGameInfo) mGameInfo->Copy(*other.mGameInfo);
        else mGameInfo = CloneInfo(*other.mGameInfo);
    } else if (mGameInfo) {
        // The source has no description, so the old one must go or it would stay attached to
        // another host.
        mGameInfo->Release();
        mGameInfo = nullptr;
    }
    return *this;
}

KQGameInfoMgr::InfoRec::~InfoRec() {
    if (mGameInfo) mGameInfo->Release();
}

void KQGameInfoMgr::InfoRec::Clear() {
    mAddress = XNADDR{};
    mInUse = 0;
    mHasInfo = 0;
    mStaleTime = 0.0f;
    mHost.Clear();
    // Keeping the object lets the next StoreInfo copy into it instead of creating another.
    if (mGameInfo) mGameInfo->SetDefaults();
}

void KQGameInfoMgr::InfoRec::StoreInfo(const VokGameInfo& info) {
    if (mGameInfo) mGameInfo->Copy(info);
    else mGameInfo = CloneInfo(info);
    // The name follows the description, so a host that renames its game is listed under the new
    // name at its next refresh.
    mHost.mName = info.GetGameName();
    // Ends any ageing: Update only purges records without this flag, and mStaleTime is not read
    // while it is set.
    mHasInfo = 1;
}

// --- The manager

KQGameInfoMgr::KQGameInfoMgr(std::uint16_t type) : mInfoRecArray(kRecordStep), mInfoMgrType(type) {
    // Sixteen empty slots exist while the count is still 0; AddGameInfo uses them up before it
    // grows the array.
    mInfoRecArray.SetSize(kRecordStep);
}

float KQGameInfoMgr::Now() {
    // The front end, where the game list searches, keeps the game clock stopped: there the
    // searches and purges are timed by the real clock, as the game list's own refresh is.
    const KQClockMgr* clock = KQClockMgr::Get();
    if (clock && clock->IsClockPaused()) return clock->GetRealTime();
    return KQClockMgr::GameTime();
}

std::int32_t KQGameInfoMgr::RegisterMessageHandlers() {
    using Handler = KQGameMessageHandler<KQGameInfoMgr>;
    Handler::Register(this, kMsgID_GameStateChanged, &KQGameInfoMgr::IgnoreMessage);
    Handler::Register(this, kMsgID_Reset, &KQGameInfoMgr::IgnoreMessage);
    return 0;
}

// Tests against the array's size, not the record count: with 3 records in 16 slots, index 10
// passes. Callers must still check InUse().
bool KQGameInfoMgr::IsIndexInArray(const KQArray<InfoRec>& list, std::int32_t index) const {
    return KQVERIFY_TEXT(index >= 0 && static_cast<std::uint32_t>(index) < list.Size(), "index < mSize");
}

const KQGameInfoMgr::InfoRec* KQGameInfoMgr::GetRecord(std::int32_t index) const {
    if (index < 0 || static_cast<std::uint32_t>(index) >= mInfoRecArray.Size()) return nullptr;
    return &mInfoRecArray[static_cast<std::uint32_t>(index)];
}

// Differs from GetNumGameInfos once slots have been cleared: 5 records of which 2 were purged give
// 3 here and 5 there.
std::int32_t KQGameInfoMgr::GetNumValidGameInfos() const {
    std::int32_t valid = 0;
    for (std::uint32_t i = 0; i < mInfoRecCount; ++i) valid += mInfoRecArray[i].InUse() ? 1 : 0;
    return valid;
}

bool KQGameInfoMgr::IsGameInfoValid(std::int32_t index) const {
    return IsIndexInArray(mInfoRecArray, index) && mInfoRecArray[static_cast<std::uint32_t>(index)].InUse();
}

bool KQGameInfoMgr::GetHostAddressAt(const KQArray<InfoRec>& list, std::int32_t index, XNADDR& address) const {
    if (!IsIndexInArray(list, index)) return false;
    const InfoRec& record = list[static_cast<std::uint32_t>(index)];
    if (!record.InUse()) return false;
    address = record.mAddress;
    return true;
}

// The first match wins, so of several records sharing an address only the lowest is ever found and
// refreshed.
bool KQGameInfoMgr::FindHostIn(const KQArray<InfoRec>& list, const XNADDR& address, std::int32_t& index) const {
    for (std::uint32_t i = 0; i < list.Size(); ++i) {
        if (list[i].InUse() && KQSameHostAddress(list[i].mAddress, address)) {
            index = static_cast<std::int32_t>(i);
            return true;
        }
    }
    index = -1;
    return false;
}

bool KQGameInfoMgr::HasGameInfoAt(const KQArray<InfoRec>& list, std::int32_t index) const {
    if (!IsIndexInArray(list, index)) return false;
    const InfoRec& record = list[static_cast<std::uint32_t>(index)];
    return record.InUse() && record.mHasInfo;
}

// The pointer stays the record's own and no reference is added for the caller. A stale record
// still hands out its last description.
VokGameInfo* KQGameInfoMgr::GetHostInfoAt(const KQArray<InfoRec>& list, std::int32_t index) const {
    if (!IsIndexInArray(list, index)) return nullptr;
    const InfoRec& record = list[static_cast<std::uint32_t>(index)];
    if (!KQVERIFY_TEXT(record.InUse(), "list[index].InUse()")) return nullptr;
    return record.mGameInfo;
}

void KQGameInfoMgr::UpdateGameInfo(const XNADDR& address, const XNKEY& key, const XNKID& keyID, const VokGameInfo& info) {
    std::int32_t index = -1;
    if (FindHost(address, index)) {
        mInfoRecArray[static_cast<std::uint32_t>(index)].StoreInfo(info);
        return;
    }
    // At the record limit the add is refused and the new game is left out, while hosts already
    // listed are still refreshed above.
    AddGameInfo(info.GetGameName(), KQGameHostAddress(address, key, keyID), info);
}

// Does not look for the address first; UpdateGameInfo does that, and DuplicateGameInfos relies on
// equal addresses being accepted.
bool KQGameInfoMgr::AddGameInfo(const KQString& name, const KQGameHostAddress& address, const VokGameInfo& info) {
    auto fill = [&](InfoRec& record) {
        record.mHost.Set(name, address);
        record.mAddress = address.mAddress;
        record.mInUse = 1;
        record.StoreInfo(info);
    };
    for (std::uint32_t i = 0; i < mInfoRecCount; ++i) {
        if (!mInfoRecArray[i].InUse()) {
            fill(mInfoRecArray[i]);
            return true;
        }
    }
    if (mMaxInfoRecs != kNoInfoRecLimit && mInfoRecCount >= mMaxInfoRecs) return false;
    // Grows by one step only when every slot is counted: a count of 16 in 16 slots makes 32.
    if (mInfoRecCount >= mInfoRecArray.Size()) {
        const std::uint32_t size = mInfoRecArray.Size();
        if (!KQVERIFY_TEXT(mInfoRecArray.SetSize(size + kRecordStep), "newArray != NULL")) return false;
        for (std::uint32_t i = size; i < mInfoRecArray.Size(); ++i) mInfoRecArray[i].Clear();
    }
    fill(mInfoRecArray[mInfoRecCount]);
    ++mInfoRecCount;
    KQASSERT_TEXT(mInfoRecCount <= mInfoRecArray.Size(), "mInfoRecCount <= mInfoRecArray.Size()");
    return true;
}

void KQGameInfoMgr::MarkGameInfoStale(std::int32_t index) {
    if (!IsIndexInArray(mInfoRecArray, index)) return;
    InfoRec& record = mInfoRecArray[static_cast<std::uint32_t>(index)];
    record.mHasInfo = 0;
    record.mStaleTime = Now();
}

void KQGameInfoMgr::Update() {
    const float now = Now();
    if (now - mLastPurgeTime <= mPurgeInterval) return;
    for (std::uint32_t i = 0; i < mInfoRecCount; ++i) {
        InfoRec& record = mInfoRecArray[i];
        if (record.InUse() && !record.mHasInfo && now - record.mStaleTime > mPurgeInterval) record.Clear();
    }
    mLastPurgeTime = now;
}

void KQGameInfoMgr::ClearGameInfos(KQArray<InfoRec>& list, std::uint32_t& count) {
    for (InfoRec& record : list) record.Clear();
    count = 0;
}

void KQGameInfoMgr::SelectHostAt(KQArray<InfoRec>& list, std::int32_t index) {
    if (!IsIndexInArray(list, index)) return;
    InfoRec& record = list[static_cast<std::uint32_t>(index)];
    if (!KQVERIFY_TEXT(record.InUse(), "list[index].InUse()")) return;
    // The host listens on the game port every console of the game uses (this console's own).
    VokNetworkMgr* network = VokNetworkMgr::Get();
    const KQAddress host(kQDPOrderedReliable, network ? network->GetGamePort() : kHostGamePort, kQDPHostReliablePort,
                         record.mAddress, record.mHost.mHostAddress.mKeyID);
    if (network) network->SetSelectedHost(record.mHost.mName, record.mHost.mHostAddress.mKey, host);
    // A copy, so the host stays known after its record is purged or the list is cleared.
    mLastGameJoined.Set(record.mHost.mName, record.mHost.mHostAddress);
}

bool KQGameInfoMgr::SelectLastHost() {
    KQASSERT_TEXT(mLastGameJoined.mIsValid, "mLastGameJoined.mIsValid");
    if (mLastGameJoined.mIsValid) return true;
    KQChannelLine(0, "KQGameInfoMgr::SelectLastHost - Not valid operation");
    return false;
}

std::int32_t KQGameInfoMgr::DuplicateGameInfos(std::int32_t times) {
    // Fixed before the first copy, so appended records are not copied in turn: 3 records in use
    // and 2 passes end at 9, if the limit allows.
    const std::uint32_t count = mInfoRecCount;
    for (std::int32_t pass = 0; pass < times; ++pass) {
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!mInfoRecArray[i].InUse() || !mInfoRecArray[i].mGameInfo) continue;
            // Copies first: adding may move the array.
            const KQString name = mInfoRecArray[i].mHost.mName;
            const KQGameHostAddress address = mInfoRecArray[i].mHost.mHostAddress;
            VokGameInfo* info = CloneInfo(*mInfoRecArray[i].mGameInfo);
            if (!info) continue;
            AddGameInfo(name, address, *info);
            // AddGameInfo stored its own copy, so this one is released whether or not the game was
            // added.
            info->Release();
        }
    }
    return GetNumGameInfos();
}
