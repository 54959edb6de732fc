/*
 * Runs one online search at a time, from the start message to a list of games or a failure
 * message. A start message launches a service task; its status update turns the results into
 * candidates, a network probe measures them, and Update polls that probe until the hosts can be
 * listed, nearest first. A verify search skips the probe and refreshes one listed game, whose
 * results message leads this same class to join it. The candidate probe and the host's own
 * bandwidth probe share mQOSResults and the probe times, so only one of them can run at once.
 */
#include "netgame/info/VokOnlineGameInfoMgr.h"

#include <cstring>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/object/KQPrimitives.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "netgame/info/VokMatchQueries.h"
#include "state/IVokDataMgr.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokRulesMgr.h"
#include "state/IVokStateMgr.h"
#include "state/records/VokGameInfo.h"

namespace {

constexpr std::uint32_t kSearchScreen = 25;
constexpr std::uint8_t kModeClient = 3;

constexpr const char* kWho = "VokOnlineGameInfoMgr";

// The probes are polled on the wall clock: a search runs in the menus, where the game clock
// stands still.
float ProbeNow() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetRealTime() : 0.0f;
}

std::uint64_t ProgramVersion() { return IVokRulesMgr::Get()->GetVersion(); }

// Byte i takes bits 8*i to 8*i+7, lowest first: 0x0102 gives packages[0] = 2 and packages[1] = 1.
// LocalPackages packs the bytes in the same order, so both words can be compared bit by bit.
void PackagesOf(std::uint64_t bits, std::uint8_t packages[8]) {
    for (int i = 0; i < 8; ++i) packages[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// Without a mod system the word is 0, and then only hosts that run no packages pass
// ContentMatches.
std::uint64_t LocalPackages() {
    std::uint8_t active[8] = {};
    if (const KQModSystem* mods = KQModSystem::Get()) mods->GetActivePackageBits(active);
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= std::uint64_t{active[i]} << (8 * i);
    return bits;
}

// Every package the host runs must be active here.
bool ContentMatches(std::uint64_t host, std::uint64_t local) {
    // Extra packages on this side do no harm: host 0101 against local 0111 leaves 0 and passes,
    // while host 0101 against local 0100 leaves 0001 and is rejected.
    if ((host & ~local) == 0) return true;
    KQChannelLine(0, "Rejecting server due to incompatible downloadable content");
    return false;
}

// The session this console hosts: the service lists it to its own host as to any other
// console, but a console never lists or joins its own game.
bool IsOwnSession(const plat::KeyId& session) {
    // The key ID is compared only while a host session is registered; with none, no result counts
    // as this console's own.
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    if (!network || !network->IsHostSessionRegistered()) return false;
    const XNKID own = network->GetHostSessionKeyID();
    return std::memcmp(own.bytes, session.bytes, sizeof own.bytes) == 0;
}

}  // namespace

// --- The parsers

bool VokOnlineGameInfoMgr::ResultParser::Set(const plat::OnlineSearchResult& result) {
    // The column table fixes the layout of the parsed values, packed without gaps, and Take reads
    // them at fixed offsets. The widest row, optimatch, fills 148 of the 256 bytes. After a failed
    // parse the fields still hold the previous result, so callers must test the return value
    // before they read them.
    KQASSERT_TEXT(result.attributes.size() == mNumSpecs, "searchRecord->dwNumAttributes == kNumOfReturnVals");
    std::uint8_t values[256] = {};
    if (plat::OnlineMatchSearchParse(result, mNumSpecs, mSpecs, values) < 0) {
        KQChannelLine(0, mFailure);
        return false;
    }
    Take(values);
    mInitialized = true;
    return true;
}

KQString VokOnlineGameInfoMgr::ResultParser::Text(const std::uint8_t* values, std::uint32_t bytes) {
    // At most 30 wide characters, the last one always the end.
    char16_t wide[32] = {};
    std::memcpy(wide, values, bytes < 62 ? bytes : 62);
    char narrow[32] = {};
    // Stops at the first zero and keeps ASCII only; any other character becomes a question mark,
    // so "Café" reads "Caf?". The last element of narrow is never written and ends the text.
    for (int i = 0; i < 31 && wide[i]; ++i) narrow[i] = wide[i] < 0x80 ? static_cast<char>(wide[i]) : '?';
    return KQString(narrow);
}

// Copied rather than read through a cast pointer, because a value may lie unaligned: the optimatch
// package word starts at byte 132, which is not a multiple of 8.
std::uint64_t VokOnlineGameInfoMgr::ResultParser::Integer(const std::uint8_t* values) {
    std::uint64_t value = 0;
    std::memcpy(&value, values, sizeof value);
    return value;
}

VokOnlineGameInfoMgr::QuickMatchInfo::QuickMatchInfo()
    : ResultParser(matchquery::kQuickMatch.columns, matchquery::kQuickMatch.numColumns, "VokOnlineGameInfoMgr::QuickMatchInfo::Set - could not parse results") {}

void VokOnlineGameInfoMgr::QuickMatchInfo::Take(const std::uint8_t* values) {
    mGameName = Text(values, 40);
    mPackages = Integer(values + 40);
}

VokOnlineGameInfoMgr::OptiMatchInfo::OptiMatchInfo()
    : ResultParser(matchquery::kOptiMatch.columns, matchquery::kOptiMatch.numColumns, "VokOnlineGameInfoMgr::QuickMatchInfo::Set - could not parse results") {}

// The offsets follow kOptiMatchColumns: a name of 40 bytes, four integers at 40, 48, 56 and 64, a
// type string of 60 bytes at 72, then integers at 132 and 140.
void VokOnlineGameInfoMgr::OptiMatchInfo::Take(const std::uint8_t* values) {
    mGameName = Text(values, 40);
    mElapsedTime = static_cast<float>(static_cast<std::int64_t>(Integer(values + 40)));
    mNumPlayers = static_cast<std::int32_t>(Integer(values + 48));
    mMaxPlayers = static_cast<std::int32_t>(Integer(values + 56));
    mRank = static_cast<std::int32_t>(Integer(values + 64));
    // One element more than the column's 30 characters, so a string that fills the column still
    // ends in a zero.
    char16_t type[31] = {};
    std::memcpy(type, values + 72, 60);
    mGameType = KQUnicodeString(type);
    mGameTypeName = Text(values + 72, 60);
    mPackages = Integer(values + 132);
    mUnused = Integer(values + 140);
}

VokOnlineGameInfoMgr::VerifyJoinMatchInfo::VerifyJoinMatchInfo()
    : ResultParser(matchquery::kSessionCheck.columns, matchquery::kSessionCheck.numColumns, "VokOnlineGameInfoMgr::VerifyJoinMatchInfo::Set - could not parse results") {}

void VokOnlineGameInfoMgr::VerifyJoinMatchInfo::Take(const std::uint8_t* values) {
    mMaxPlayers = static_cast<std::int32_t>(Integer(values));
    mNumPlayers = static_cast<std::int32_t>(Integer(values + 8));
    // Only the value 1 means locked; any other number reads as open.
    mServerLocked = Integer(values + 16) == 1;
    mPackages = Integer(values + 24);
}

// --- The manager

VokOnlineGameInfoMgr* VokOnlineGameInfoMgr::Create() {
    return IVokOnlineGameInfoMgr::Fill<VokOnlineGameInfoMgr>([] { return new VokOnlineGameInfoMgr(); });
}

VokOnlineGameInfoMgr::VokOnlineGameInfoMgr() : KQGameInfoMgr(kInfoMgrType_Online), mJoinableFlags(16) {
    mJoinableFlags.SetSize(16);
    for (std::uint8_t& flag : mJoinableFlags) flag = 0;
    // Each candidate owns one info object for the manager's whole life. The three pointer arrays
    // that the probe takes are set just once: they point into the candidates' own members, and
    // later searches assign new hosts in place, so the pointers stay valid.
    for (std::uint32_t i = 0; i < kMaxCandidates; ++i) {
        mCandidates[i].mInfo = VokGameInfo::CreateWithDefaults();
        mQOSAddresses[i] = &mCandidates[i].mHost.mAddress;
        mQOSKeyIDs[i] = &mCandidates[i].mHost.mKeyID;
        mQOSKeys[i] = &mCandidates[i].mHost.mKey;
    }
}

VokOnlineGameInfoMgr::~VokOnlineGameInfoMgr() {
    // The message manager may already be gone when this one is destroyed, hence the test.
    if (IKQGameMessageMgr* bus = IKQGameMessageMgr::Get())
        for (std::uint16_t id : {kMsgID_GameStateChanged, kMsgID_Reset, kMsgID_StartOnlineSearch,
                                 kMsgID_CancelOnlineSearch, kMsgID_OnlineSearchResultsAvailable,
                                 kMsgID_XboxOnlineTaskShutdown, kMsgID_XboxOnlineStatusUpdate})
            bus->UnregisterProcessor(id, this);
    if (mSearchTask) plat::OnlineTaskClose(mSearchTask);
    ReleaseProbe();
    for (Candidate& candidate : mCandidates)
        if (candidate.mInfo) candidate.mInfo->Release();
    IVokOnlineGameInfoMgr::Vacate(this);
}

std::int32_t VokOnlineGameInfoMgr::RegisterMessageHandlers() {
    KQGameInfoMgr::RegisterMessageHandlers();
    using Handler = KQGameMessageHandler<VokOnlineGameInfoMgr>;
    Handler::Register(this, kMsgID_StartOnlineSearch, &VokOnlineGameInfoMgr::HandleStartOnlineSearch);
    Handler::Register(this, kMsgID_CancelOnlineSearch, &VokOnlineGameInfoMgr::HandleCancelOnlineSearch);
    Handler::Register(this, kMsgID_OnlineSearchResultsAvailable, &VokOnlineGameInfoMgr::HandleSearchResultsAvailable);
    Handler::Register(this, kMsgID_XboxOnlineTaskShutdown, &VokOnlineGameInfoMgr::HandleTaskShutdown);
    Handler::Register(this, kMsgID_XboxOnlineStatusUpdate, &VokOnlineGameInfoMgr::HandleXboxOnlineStatusUpdate);
    return 0;
}

// ProcessProbeResults raises these flags for a friend search only; after a quick match or
// optimatch they stay 0, even though the listed hosts passed the probe. An index out of range
// asserts and reads as not joinable.
bool VokOnlineGameInfoMgr::IsHostJoinable(std::int32_t index) const {
    if (!KQVERIFY_TEXT(index >= 0 && static_cast<std::uint32_t>(index) < mJoinableFlags.Size(), "index < mSize"))
        return false;
    return mJoinableFlags[static_cast<std::uint32_t>(index)] != 0;
}

// The values come from FinishBandwidthProbe; configuration 2 takes the coop figure, 4 the team
// figure and any other the solo one.
std::int32_t VokOnlineGameInfoMgr::GetRecommendedMaxPlayers(std::int32_t lobbyConfig) const {
    if (lobbyConfig == 2) return mRecommendedCoopPlayers;
    if (lobbyConfig == 4) return mRecommendedTeamPlayers;
    return mRecommendedSoloPlayers;
}

// The fixed ceilings, independent of bandwidth; the highest recommendations of
// FinishBandwidthProbe, 6, 8 and 8, stay within them.
std::int32_t VokOnlineGameInfoMgr::GetMaxPlayers(std::int32_t lobbyConfig) const {
    if (lobbyConfig == 2) return 6;
    if (lobbyConfig == 4) return 12;
    return 16;
}

void VokOnlineGameInfoMgr::Post(std::uint16_t id) { KQSendMessage(id, KQMessageRoute::SendLocal()); }

// The kind travels as the payload so that HandleSearchResultsAvailable can pick out the verify
// search, the one kind it acts on.
void VokOnlineGameInfoMgr::PostResults(std::uint32_t kind) {
    KQSendMessage(kMsgID_OnlineSearchResultsAvailable, KQMessageRoute::SendLocal(),
                  [&](KQGameMessage* msg) { msg->AddPayload(static_cast<int>(kind)); });
}

// Resets the info objects instead of releasing them, since the candidates keep them for reuse and
// AddCandidate copies into them without a null test.
void VokOnlineGameInfoMgr::ClearCandidates() {
    for (Candidate& candidate : mCandidates) {
        candidate.mInfo->SetDefaults();
        candidate.mHost.Clear();
    }
    mNumCandidates = 0;
    for (std::uint8_t& flag : mJoinableFlags) flag = 0;
}

// Takes over the handle on success and closes it on failure, so callers never close it themselves.
// The task is registered under kOnlineTaskOwner_Search, the owner by which the status and shutdown
// handlers recognise their messages.
bool VokOnlineGameInfoMgr::StartedTask(std::int32_t rc, plat::OnlineTaskHandle task, const char* failure) {
    if (rc < 0 || !task) {
        KQChannelLine(0, failure);
        if (task) plat::OnlineTaskClose(task);
        mSearchTask = nullptr;
        return false;
    }
    mSearchTask = task;
    if (IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get()) online->AddTask(task, kOnlineTaskOwner_Search, false);
    mSearchActive = 1;
    return true;
}

// --- Starting searches

void VokOnlineGameInfoMgr::HandleStartOnlineSearch(KQGameMessage* msg) {
    constexpr const char* kStart = "VokOnlineGameInfoMgr::HandleStartOnlineSearch";
    if (!KQHasPayloads(msg, {kClassID_KQInt}, kStart)) return;
    // The cast makes one comparison catch both ends: a payload of -1 becomes 4294967295 and is
    // refused as unknown.
    const auto kind = static_cast<std::uint32_t>(msg->GetPayloadInt(0));
    if (kind > kSearchJoinFriend) {
        KQChannelLine(0, kStart, " - unknown search kind ", msg->GetPayloadInt(0), ", ignored");
        return;
    }
    // Each kind's payloads are checked before anything changes.
    if ((kind == kSearchQuickMatch || kind == kSearchVerifyJoin) && !KQHasPayloads(msg, {kClassID_KQInt, kClassID_KQInt}, kStart))
        return;
    if (kind == kSearchOptiMatch &&
        !KQHasPayloads(msg, {kClassID_KQInt, kClassID_KQInt, kClassID_KQInt, kClassID_KQInt, kClassID_KQUInt,
                             kClassID_KQInt, kClassID_KQBool},
                       kStart))
        return;
    mSearchActive = 0;
    mSearchType = kind;
    IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    plat::OnlineTaskHandle task = nullptr;
    switch (kind) {
        case kSearchQuickMatch: {
            const std::int32_t rc = matchquery::SearchQuickMatch(msg->GetPayloadInt(1), ProgramVersion(), &task);
            if (!StartedTask(rc, task, "VokOnlineGameInfoMgr::HandleStartOnlineSearch -  Could not start quick match search"))
                return;
            break;
        }
        case kSearchOptiMatch: {
            // The criteria go to the service as they are: bounded to what a search can ask
            // (players 1-16, rank 0-5, voice -1 any, 0 or 1).
            const auto bound = [](std::int32_t value, std::int32_t low, std::int32_t high) {
                return value < low ? low : value > high ? high : value;
            };
            // The criteria are only stored here; the search itself starts from StartOptiMatch on
            // the next Update.
            mOptiMatchGameType = msg->GetPayloadInt(1);
            mOptiMatchValueA = bound(msg->GetPayloadInt(2), 1, kMaxSearchPlayers);
            mOptiMatchValueB = bound(msg->GetPayloadInt(3), 1, kMaxSearchPlayers);
            mOptiMatchRank = msg->GetPayloadUInt(4) > kMaxSearchRank ? kMaxSearchRank : msg->GetPayloadUInt(4);
            // Stored in an unsigned byte, so -1 is kept as 255; StartOptiMatch turns it back.
            mOptiMatchChoice = static_cast<std::uint8_t>(bound(msg->GetPayloadInt(5), -1, 1));
            std::memset(mOptiMatchTeamID, 0, sizeof mOptiMatchTeamID);
            // The team filter is used only when the message asks for it. If no current team can be
            // read, the ID is cleared again, and an ID of 0 searches every game.
            if (msg->GetPayloadBool(6)) {
                const bool team = online && online->GetCurrentTeamID(mOptiMatchTeamID);
                KQASSERT_TEXT(team, "NULL != team");
                if (!team) std::memset(mOptiMatchTeamID, 0, sizeof mOptiMatchTeamID);
            }
            mOptiMatchPending = 1;
            break;
        }
        case kSearchVerifyJoin: {
            mVerifyJoinIndex = msg->GetPayloadInt(1);
            // The index comes from a message and the list may have changed since, so the record
            // must exist and be in use before its session ID is read.
            const InfoRec* record = GetRecord(mVerifyJoinIndex);
            if (!record || !record->InUse()) {
                KQChannelLine(0, kStart, " - no listed game ", mVerifyJoinIndex, " to verify");
                return;
            }
            std::uint64_t session = 0;
            std::memcpy(&session, record->mHost.mHostAddress.mKeyID.bytes, sizeof session);
            const std::int32_t rc = matchquery::SearchSessionCheck(session, &task);
            StartedTask(rc, task, "VokOnlineGameInfoMgr::HandleStartOnlineSearch -  Could not start verify join match search");
            // Returns instead of breaking, because the clearing after the switch would wipe the
            // very record this search is to verify.
            return;
        }
        case kSearchJoinFriend: {
            std::uint32_t size = 0;
            const std::uint8_t* join = online ? online->GetFriendJoinData(size) : nullptr;
            // Starts as an error so that missing or short join data takes the same failure path in
            // StartedTask as a refused search.
            std::int32_t rc = plat::kOnline_Error;
            // The session ID is the 8 bytes from offset 10, so the data must hold at least 10 + 8
            // = 18.
            if (join && size >= 18) {
                std::uint64_t session = 0;
                std::memcpy(&session, join + 10, sizeof session);
                rc = plat::OnlineMatchSessionFindFromID(session, &task);
            }
            StartedTask(rc, task, "VokOnlineGameInfoMgr::HandleStartOnlineSearch -  Could not start session from ID match search");
            break;
        }
        default: return;
    }
    // Reached by a started quick match, a stored optimatch and a friend search, the last even if
    // its task did not start. A quick match that fails to start has returned earlier and leaves
    // the old list standing.
    ClearGameInfos();
    ClearCandidates();
}

void VokOnlineGameInfoMgr::StartOptiMatch() {
    // Cleared before the start is tried, so a failed start is not repeated on every frame.
    mOptiMatchPending = 0;
    std::uint64_t team = 0;
    std::memcpy(&team, mOptiMatchTeamID, sizeof team);
    plat::OnlineTaskHandle task = nullptr;
    const std::int32_t voice = mOptiMatchChoice == 255 ? -1 : mOptiMatchChoice;
    // The second stored value goes out as the minimum number of players and the first as the
    // maximum.
    const std::int32_t rc = matchquery::SearchOptiMatch(mOptiMatchValueB, mOptiMatchValueA, mOptiMatchRank, voice,
                                                        mOptiMatchGameType, ProgramVersion(), team, &task);
    StartedTask(rc, task, "VokOnlineGameInfoMgr::HandleStartOnlineSearch -  Could not start optimatch search");
}

// --- Results

void VokOnlineGameInfoMgr::AddCandidate(const VokGameInfo& info, const plat::OnlineSearchResult& result) {
    // Whatever the service returns, no more than the candidates' room is taken.
    if (mNumCandidates >= kMaxCandidates) return;
    // A skipped session takes no slot, so the candidates stay packed from 0 to mNumCandidates - 1,
    // the range that the probe and its results are indexed by.
    if (IsOwnSession(result.sessionID)) {
        KQChannelLine(0, kWho, " - skipping this console's own session");
        return;
    }
    Candidate& candidate = mCandidates[mNumCandidates];
    // Copies the contents into the candidate's own object; the caller still owns info and releases
    // it.
    candidate.mInfo->Copy(info);
    candidate.mHost = KQGameHostAddress(result.hostAddress, result.keyExchangeKey, result.sessionID);
    ++mNumCandidates;
}

void VokOnlineGameInfoMgr::HandleXboxOnlineStatusUpdate(KQGameMessage* msg) {
    constexpr const char* kStatus = "VokOnlineGameInfoMgr::HandleXboxOnlineStatusUpdate";
    if (!KQHasPayloads(msg, {kClassID_KQUShort, kClassID_KQLong, kClassID_KQVoidPtr}, kStatus)) return;
    // The message carries owner, status and task. Updates for other owners are dropped, and so is
    // a late one for a search already closed or replaced, whose handle no longer equals
    // mSearchTask.
    if (msg->GetPayloadUShort(0) != kOnlineTaskOwner_Search) return;
    const std::int32_t status = msg->GetPayloadLong(1);
    auto* task = static_cast<plat::OnlineTaskHandle>(msg->GetPayloadVoidPtr(2));
    if (!task || task != mSearchTask) return;
    if (status == XONLINETASK_S_SUCCESS) {
        KQChannelLine(0, "VokOnlineGameInfoMgr::HandleXboxOnlineStatusUpdate - Search Results are in");
        const std::uint64_t local = LocalPackages();
        const plat::OnlineSearchResult* const* results = nullptr;
        std::uint32_t count = 0;
        plat::OnlineMatchSearchGetResults(task, &results, &count);
        // The service is outside the program: no more results are taken than the query asked.
        const std::uint32_t most = mSearchType == kSearchQuickMatch  ? matchquery::kQuickMatch.maxResults
                                   : mSearchType == kSearchOptiMatch ? matchquery::kOptiMatch.maxResults
                                                                     : matchquery::kSessionCheck.maxResults;
        if (count > most) count = most;
        bool verifiedLost = false;
        // Remembered so that the end of the loop can tell whether this batch added anything worth
        // probing.
        const std::uint32_t candidatesBefore = mNumCandidates;
        for (std::uint32_t i = 0; i < count; ++i) {
            const plat::OnlineSearchResult& result = *results[i];
            // A scratch object for one result. Each break below leaves only the switch, so the
            // release at the end of the loop body runs for rejected results too.
            VokGameInfo* info = VokGameInfo::CreateWithDefaults();
            std::uint8_t packages[8];
            switch (mSearchType) {
                case kSearchQuickMatch:
                    // The order of the tests matters: mPackages belongs to this result only once
                    // Set has succeeded.
                    if (mQuickMatchInfo.Set(result) && ContentMatches(mQuickMatchInfo.mPackages, local)) {
                        info->SetGameName(mQuickMatchInfo.mGameName);
                        PackagesOf(mQuickMatchInfo.mPackages, packages);
                        info->SetPackagesActive(packages);
                        AddCandidate(*info, result);
                    }
                    break;
                case kSearchOptiMatch:
                    if (mOptiMatchInfo.Set(result) && ContentMatches(mOptiMatchInfo.mPackages, local)) {
                        info->SetGameName(mOptiMatchInfo.mGameName);
                        info->SetMultiplayerGameType(mOptiMatchInfo.mGameTypeName);
                        info->SetElapsedTime(mOptiMatchInfo.mElapsedTime);
                        info->SetMaxPlayers(mOptiMatchInfo.mMaxPlayers);
                        info->SetNumPlayersInGame(mOptiMatchInfo.mNumPlayers);
                        PackagesOf(mOptiMatchInfo.mPackages, packages);
                        info->SetPackagesActive(packages);
                        AddCandidate(*info, result);
                    }
                    break;
                case kSearchVerifyJoin: {
                    std::int32_t index = -1;
                    if (!mVerifyJoinMatchInfo.Set(result)) break;
                    // The host is looked up by address, not by mVerifyJoinIndex, and must still be
                    // listed, because its current info is the base for the update.
                    if (!FindHost(result.hostAddress, index)) {
                        verifiedLost = true;
                        break;
                    }
                    // Starts from the listed info so that what the check does not return, such as
                    // the game name, survives; only the player counts, the lock and the packages
                    // are replaced.
                    info->Copy(*GetHostInfo(index));
                    info->SetMaxPlayers(mVerifyJoinMatchInfo.mMaxPlayers);
                    info->SetNumPlayersInGame(mVerifyJoinMatchInfo.mNumPlayers);
                    info->SetServerLocked(mVerifyJoinMatchInfo.mServerLocked);
                    PackagesOf(mVerifyJoinMatchInfo.mPackages, packages);
                    info->SetPackagesActive(packages);
                    UpdateGameInfo(result.hostAddress, result.keyExchangeKey, result.sessionID, *info);
                    break;
                }
                case kSearchJoinFriend:
                    // A search by session ID has no column table here, so nothing is parsed: the
                    // game gets a fixed name and its packages are not compared with the local
                    // ones.
                    info->SetGameName("JoinFriend Game");
                    AddCandidate(*info, result);
                    break;
                default: break;
            }
            info->Release();
        }
        // An empty answer means the service no longer knows the session. A verify search also
        // marks the listed game stale; a friend search has no listed game to mark.
        if (count == 0 && mSearchType == kSearchVerifyJoin) {
            MarkGameInfoStale(mVerifyJoinIndex);
            Post(kMsgID_CannotJoinOnlineGame);
        } else if (count == 0 && mSearchType == kSearchJoinFriend) {
            Post(kMsgID_CannotJoinOnlineGame);
        } else if (verifiedLost) {
            // The game to verify left the list meanwhile: it cannot be joined.
            Post(kMsgID_CannotJoinOnlineGame);
        } else if (mNumCandidates > candidatesBefore) {
            StartCandidateProbe();
        } else {
            // Nothing to probe: either the verified game was refreshed, or every result was
            // rejected or none came, and the front end is told at once.
            PostResults(mSearchType);
        }
    } else {
        Post(kMsgID_OnlineSearchFailed);
    }
    // Closed only now, since the results read in the loop were obtained from this task. A probe
    // started above runs on without it, under mProbeIsActive.
    CloseSearchTask();
}

void VokOnlineGameInfoMgr::CloseSearchTask() {
    // The member is emptied first, so any update that still arrives for this handle fails the
    // comparison in HandleXboxOnlineStatusUpdate.
    plat::OnlineTaskHandle task = mSearchTask;
    mSearchTask = nullptr;
    mSearchActive = 0;
    // A cancel during the probe gets here with no task, because the task was closed when its
    // results came in.
    if (!task) return;
    if (IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get()) online->RemoveTask(task);
    else plat::OnlineTaskClose(task);
}

// --- The candidate probe

void VokOnlineGameInfoMgr::StartCandidateProbe() {
    // The pointer may still belong to the bandwidth probe; a second lookup would overwrite it, and
    // the first result set could no longer be released.
    KQASSERT_TEXT(mQOSResults == nullptr, "mQOSResults == NULL");
    if (mQOSResults) return;
    mProbeIsActive = 1;
    // Only the first mNumCandidates entries of the pointer arrays are probed, and no service
    // address; entry i of the results therefore belongs to candidate i.
    const std::int32_t rc = plat::NetQosLookup(mNumCandidates, mQOSAddresses, mQOSKeyIDs, mQOSKeys, 0, nullptr, nullptr,
                                               kProbes, kProbeBitsPerSecond, &mQOSResults);
    if (rc < 0 || !mQOSResults) {
        // Nothing to poll: the search ends as failed rather than waiting for ever.
        KQChannelLine(0, kWho, " - the probe of the hosts found could not start");
        mQOSResults = nullptr;
        mProbeIsActive = 0;
        Post(kMsgID_OnlineSearchFailed);
        return;
    }
    mProbeStartTime = mLastProbeCheckTime = ProbeNow();
}

void VokOnlineGameInfoMgr::PollCandidateProbe() {
    const float now = ProbeNow();
    // Polls at most once a second: the check time moves only when a poll finds hosts still
    // pending.
    if (now - mLastProbeCheckTime < 1.0f) return;
    plat::NetQosPoll(mQOSResults);
    if (mQOSResults && mQOSResults->pending > 0) {
        mLastProbeCheckTime = now;
        return;
    }
    KQChannelLine(0, "QOS Probe complete - QOS Probe ran for ", now - mProbeStartTime, " seconds.");
    ProcessProbeResults();
}

void VokOnlineGameInfoMgr::ProcessProbeResults() {
    // Lists the hosts that passed the limits, by rising round-trip time, then tells the front end
    // and frees the probe. A cancel or a task shutdown can call it before all hosts have answered,
    // so it must cope with partial results.
    KQChannelLine(0, "===QOS Stats - Maximum RTT: ", kMaxJoinableRtt);
    KQChannelLine(0, "===QOS Stats - Minimum Upstream Bandwidth: ", kMinJoinableBandwidth);
    KQChannelLine(0, "===QOS Stats - Minimum Downstream Bandwidth: ", kMinJoinableBandwidth);
    const std::uint32_t entries = mQOSResults ? static_cast<std::uint32_t>(mQOSResults->entries.size()) : 0;
    const std::uint32_t count = entries < mNumCandidates ? entries : mNumCandidates;
    bool available[kMaxCandidates] = {};
    bool joinable[kMaxCandidates] = {};
    for (std::uint32_t i = 0; i < count; ++i) {
        const plat::QosEntry& entry = mQOSResults->entries[i];
        // A host that has not finished, or was never probed, stays neither available nor joinable
        // and is not listed.
        if (!entry.completed || entry.probesSent == 0) continue;
        KQChannelLine(0, "***QOS Stats for Game: ", mCandidates[i].mInfo->GetGameName().CStr());
        KQChannelLine(0, "QOS Stat - Median RTT: ", entry.medianRttMs);
        KQChannelLine(0, "QOS Stat - Upstream Bandwidth: ", entry.upBitsPerSecond);
        KQChannelLine(0, "QOS Stat - Downstream Bandwidth: ", entry.downBitsPerSecond);
        joinable[i] = entry.medianRttMs <= kMaxJoinableRtt && entry.upBitsPerSecond >= kMinJoinableBandwidth &&
                      entry.downBitsPerSecond >= kMinJoinableBandwidth;
        // available is used up as hosts are taken, while joinable keeps the verdict for the second
        // loop.
        available[i] = joinable[i];
    }
    const std::uint32_t pending = mQOSResults ? mQOSResults->pending : 0;
    // Runs one pass for each host that has answered: with 5 candidates and 2 pending, 3 passes.
    for (std::uint32_t pass = 0; pass + pending < count; ++pass) {
        // Picks the available host with the lowest median time; on a tie the later one wins. Times
        // of 80, 40 and 40 are taken in the order 2, 1, 0.
        std::int32_t best = -1;
        for (std::uint32_t i = 0; i < count; ++i)
            if (available[i] && (best < 0 || mQOSResults->entries[i].medianRttMs <= mQOSResults->entries[best].medianRttMs))
                best = static_cast<std::int32_t>(i);
        // Hosts that failed the limits leave fewer to take than there are passes; the remaining
        // passes do nothing.
        if (best < 0) continue;
        Candidate& candidate = mCandidates[best];
        if (mSearchType != kSearchJoinFriend) {
            if (joinable[best]) {
                candidate.mInfo->SetPingTime(mQOSResults->entries[best].medianRttMs);
                UpdateGameInfo(candidate.mHost.mAddress, candidate.mHost.mKey, candidate.mHost.mKeyID, *candidate.mInfo);
            }
        } else {
            UpdateGameInfo(candidate.mHost.mAddress, candidate.mHost.mKey, candidate.mHost.mKeyID, *candidate.mInfo);
            std::int32_t index = -1;
            // The flag is kept by list position, not by candidate number, so the host has to be
            // found again after it was listed.
            if (FindHost(candidate.mHost.mAddress, index)) {
                if (static_cast<std::uint32_t>(index) >= mJoinableFlags.Size()) {
                    // The flags start at 16 entries and grow on demand; the new ones are zeroed so
                    // that positions in between do not read as joinable. Index 20 grows the array
                    // to 21 and clears 16 to 20.
                    const std::uint32_t size = mJoinableFlags.Size();
                    mJoinableFlags.SetSize(static_cast<std::uint32_t>(index) + 1);
                    for (std::uint32_t f = size; f < mJoinableFlags.Size(); ++f) mJoinableFlags[f] = 0;
                }
                mJoinableFlags[static_cast<std::uint32_t>(index)] = joinable[best] ? 1 : 0;
            }
        }
        available[best] = false;
    }
    // A cancelled search still lists the hosts measured so far but sends no results message.
    if (!mCancelling) PostResults(mSearchType);
    ReleaseProbe();
    mProbeIsActive = 0;
}

void VokOnlineGameInfoMgr::ReleaseProbe() {
    // Emptying the pointer is what allows the next probe to start, as both start functions refuse
    // while it is set.
    if (mQOSResults) plat::NetQosRelease(mQOSResults);
    mQOSResults = nullptr;
}

// --- Verify join, cancel, shutdown

void VokOnlineGameInfoMgr::HandleSearchResultsAvailable(KQGameMessage* msg) {
    constexpr const char* kResults = "VokOnlineGameInfoMgr::HandleSearchResultsAvailable";
    if (!KQHasPayloads(msg, {kClassID_KQInt}, kResults)) return;
    // The other kinds need no action here; a verify search goes on to join the game or to refuse
    // it.
    if (static_cast<std::uint32_t>(msg->GetPayloadInt(0)) != kSearchVerifyJoin) return;
    const InfoRec* record = GetRecord(mVerifyJoinIndex);
    const VokGameInfo* info = record && record->InUse() ? record->mGameInfo : nullptr;
    // Tested on the info that the verify search has just refreshed. A game with 8 of 8 players is
    // full and refused, 7 of 8 is joined.
    if (info && !info->IsFlagSet(kGameInfoFlag_ServerLocked) && info->GetNumPlayersInGame() < info->GetMaxPlayers()) {
        // The host is selected and the content set to its packages before the state change that
        // moves the game to the client mode is sent.
        SelectHost(mVerifyJoinIndex);
        if (IVokDataMgr* data = IVokDataMgr::Get()) data->ConfigureContent(info->GetPackagesActive());
        const IVokStateMgr* state = IVokStateMgr::Get();
        const std::uint32_t word = state ? state->GetGameState() : 0;
        // Only the mode and the screen are replaced; phase and status are carried over from the
        // current state word, or from 0 without a state manager.
        const std::uint32_t joined = IVokStateMgr::MakeGameState(IVokStateMgr::GetStatePhase(word), kModeClient,
                                                                 kSearchScreen, IVokStateMgr::GetGameStateStatus(word));
        KQSendMessage(kMsgID_ChangeGameStates, KQMessageRoute::SendLocal(),
                      [&](KQGameMessage* change) { change->AddPayloadULong(joined); });
        return;
    }
    if (record && record->InUse()) MarkGameInfoStale(mVerifyJoinIndex);
    Post(kMsgID_CannotJoinOnlineGame);
}

void VokOnlineGameInfoMgr::HandleCancelOnlineSearch(KQGameMessage* msg) {
    // The two flags cover the two stages: mSearchActive while the service task runs,
    // mProbeIsActive once its results are being measured.
    if (!mSearchActive && !mProbeIsActive) return;
    CloseSearchTask();
    mOptiMatchPending = 0;
    if (mProbeIsActive) {
        mCancelling = 1;
        ProcessProbeResults();
        mCancelling = 0;
    }
}

void VokOnlineGameInfoMgr::HandleTaskShutdown(KQGameMessage* msg) {
    constexpr const char* kShutdown = "VokOnlineGameInfoMgr::HandleTaskShutdown";
    if (!KQHasPayloads(msg, {kClassID_KQUShort}, kShutdown)) return;
    if (msg->GetPayloadUShort(0) != kOnlineTaskOwner_Search) return;
    // The handle is only forgotten, neither closed nor removed as CloseSearchTask would do, since
    // the message announces the shutdown of the task itself.
    mSearchTask = nullptr;
    mSearchActive = 0;
    // Unlike a cancel, this leaves mCancelling at 0, so the hosts measured so far are listed and
    // the results are announced.
    if (mProbeIsActive) ProcessProbeResults();
}

// --- The host's own bandwidth

void VokOnlineGameInfoMgr::StartBandwidthProbe() {
    KQASSERT_TEXT(mQOSResults == nullptr, "mQOSResults == NULL");
    if (mQOSResults) return;
    mGWProbeIsActive = 1;
    if (IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get()) online->GetServiceAddress(mGatewayAddress, mGatewayServiceID);
    // No hosts and one service address: the probe measures this console's own line, and its
    // figures arrive as entry 0.
    const std::int32_t rc = plat::NetQosLookup(0, nullptr, nullptr, nullptr, 1, &mGatewayAddress, &mGatewayServiceID,
                                               kProbes, kProbeBitsPerSecond, &mQOSResults);
    // A failed start sends no message and leaves the recommended player numbers as they were.
    if (rc < 0 || !mQOSResults) {
        KQChannelLine(0, kWho, " - the probe of the upstream could not start");
        mQOSResults = nullptr;
        mGWProbeIsActive = 0;
        return;
    }
    mProbeStartTime = mLastProbeCheckTime = ProbeNow();
}

void VokOnlineGameInfoMgr::CancelBandwidthProbe() {
    // Drops the probe without evaluating it, so the recommendations do not change.
    mGWProbeIsActive = 0;
    ReleaseProbe();
}

void VokOnlineGameInfoMgr::PollBandwidthProbe() {
    const float now = ProbeNow();
    if (now - mLastProbeCheckTime < 1.0f) return;
    plat::NetQosPoll(mQOSResults);
    // Unlike the candidate probe this one has a time limit; once it is reached, whatever has been
    // measured is evaluated even if the probe is still pending.
    if (mQOSResults && mQOSResults->pending > 0 && now - mProbeStartTime < kBandwidthProbeLimit) {
        mLastProbeCheckTime = now;
        return;
    }
    FinishBandwidthProbe();
}

void VokOnlineGameInfoMgr::FinishBandwidthProbe() {
    struct Row {
        std::uint32_t limit;
        std::int32_t coop, team, solo;
    };
    // The first row whose limit is not below the measured rate applies. 200000 bits per second
    // exceeds 0x20000 (131072) but not 0x40000 (262144), giving 2 coop, 4 team and 4 solo players.
    static constexpr Row kRows[] = {{0x20000, 2, 3, 3}, {0x40000, 2, 4, 4}, {0x80000, 4, 6, 6}, {0x80001, 6, 8, 8}};
    // Without a result the rate counts as 0, which selects the lowest row: 2, 3 and 3 players.
    const std::uint32_t up =
        mQOSResults && !mQOSResults->entries.empty() ? mQOSResults->entries[0].upBitsPerSecond : 0;
    // The default for rates above the last limit, which no row in the loop would match.
    const Row* row = &kRows[3];
    for (const Row& candidate : kRows)
        if (up <= candidate.limit) {
            row = &candidate;
            break;
        }
    mRecommendedCoopPlayers = row->coop;
    mRecommendedTeamPlayers = row->team;
    mRecommendedSoloPlayers = row->solo;
    KQChannelLine(0, "***Host Upstream bandwidth: ", up, " Recommended number coop players: ", row->coop,
                  " Recommended number team players: ", row->team, " Recommended number solo players: ", row->solo);
    mGWProbeIsActive = 0;
    ReleaseProbe();
    Post(kMsgID_RecommendedMaxPlayersForLiveFound);
}

// --- The frame

void VokOnlineGameInfoMgr::Update() {
    KQGameInfoMgr::Update();
    // Starts the optimatch that HandleStartOnlineSearch stored, outside the message handler.
    if (mOptiMatchPending) StartOptiMatch();
    // Only one probe is polled in a frame, as both work on mQOSResults and mLastProbeCheckTime;
    // the bandwidth probe goes first.
    if (mGWProbeIsActive) PollBandwidthProbe();
    else if (mProbeIsActive) PollCandidateProbe();
}
