// KQXboxOnlineStats: the Live statistics: the ratings upload at the end of a ranked game (read
// the ratings, rate the game, write the new ratings and the host's game record), and the
// leaderboard, friends and local-users downloads the front end and the logon ask for.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/containers/KQMap.h"
#include "core/text/KQString.h"
#include "online/stats/ELO.h"
#include "platform/online/OnlineStats.h"
#include "state/records/VokGameInfo.h"

class KQGameMessage;

using LeaderBoardID = std::uint32_t;
inline constexpr std::int32_t kLeaderBoard_UniversalELO = 1;
inline constexpr std::uint16_t kLeaderBoardStat_ELOScore = 0xFFFE;
inline constexpr std::uint16_t kLeaderBoardStat_Rank = 0xFFFF;
inline constexpr std::uint32_t kInitialELOScore = 500000;

// A user and the leaderboard whose stats are asked for.
struct StatUserRequest {
    plat::XUID first{};
    std::int32_t second = -1;
};

// Where a download is: its state, the requesting port of a friends download, the leaderboard of
// a friends or local-users download, and the friends' gamertags by user id.
struct StatDownloadState {
    static constexpr std::uint32_t kIdle = 0;
    static constexpr std::uint32_t kDownloadingFriends = 1;
    static constexpr std::uint32_t kDownloading = 2;
    static constexpr std::uint8_t kNoPort = 4;

    bool InProgress() const { return state != kIdle; }
    void Reset() {
        state = kIdle;
        port = kNoPort;
        leaderBoardID = -1;
        gamerTagCache.Clear();
    }

    std::uint32_t state = kIdle;
    std::uint8_t port = kNoPort;
    std::int32_t leaderBoardID = -1;
    KQMap<std::uint64_t, KQUnicodeString> gamerTagCache;
};

// One row of a download's result.
struct UserStatistic {
    plat::XUID xuid{};
    KQUnicodeString gamertag;
    std::int32_t rank = 0;
    std::uint64_t rating = 0;
    std::int32_t rankRange = 0;
    bool isFriend = false;
    bool isRequester = false;
    bool isHighlighted = false;
};

class KQXboxOnlineStats {
public:
    // The request kinds of kMsgID_DownloadStatsFromOnlineService.
    static constexpr std::int32_t kStatDownload_Top = 0;
    static constexpr std::int32_t kStatDownload_AroundUser = 1;
    static constexpr std::int32_t kStatDownload_Friends = 2;
    static constexpr std::int32_t kStatDownload_LocalUsers = 5;
    static constexpr std::uint32_t kStatUploadState_Idle = 0;
    static constexpr std::uint32_t kStatUploadState_Downloading = 1;
    static constexpr std::uint32_t kStatUploadState_Downloaded = 2;
    static constexpr std::uint32_t kStatUploadState_Uploading = 3;
    // A message 1200 names at most this many leaderboards.
    static constexpr std::uint32_t kMaxUploadLeaderBoards = 8;
    static constexpr std::uint32_t kLeaderPageSize = 101;
    static constexpr std::uint32_t kMaxFriends = 100;
    static constexpr std::uint32_t kMaxGameInfoBytes = 8 * plat::XONLINE_STAT_MAX_STATS_IN_GROUP;

    KQXboxOnlineStats() = default;
    ~KQXboxOnlineStats();
    KQXboxOnlineStats(const KQXboxOnlineStats&) = delete;
    KQXboxOnlineStats& operator=(const KQXboxOnlineStats&) = delete;

    // Reads the rank ranges of "elorankings.xml"; false when it cannot be read.
    bool Initialize();
    // 1179, 1200 (from this console or the simulation's master) and 1201 (this console's).
    std::int32_t RegisterMessageHandlers();
    void Update() {}

    const KQArray<UserStatistic>& GetLeaderBoardEntries() const { return mLeaderBoardEntries; }
    bool IsDownloadInProgress() const { return mStatDownloadState.InProgress(); }

    // --- For the tests.
    std::uint32_t GetUploadState() const { return mStatUploadState; }
    const KQArray<plat::OnlineStatGroup>& GetStatRequests() const { return mStatRequests; }
    const ELO& GetELO() const { return mELO; }
    ELO& GetELO() { return mELO; }
    const StatDownloadState& GetDownloadState() const { return mStatDownloadState; }
    bool IsUploadingGameInfo() const { return mUploadGameInfo; }
    // An upload of these game scores on these leaderboards, as message 1200 starts it once it
    // has collected the rated players; false when one runs or it did not start.
    bool StartUpload(const KQArray<ELOScore>& gameScores, const KQArray<std::int32_t>& boards);
    // The stat list of a leaderboard: 64 stats of the game record on the usage tracker, the
    // rating and the rank on any other.
    static void BuildStatList(std::int32_t leaderBoardID, KQArray<plat::OnlineStat>& statList);
    // The text StatRead writes for a failed read's status.
    static const char* StatReadFailureText(std::int32_t status);
    // The game description's stream form, at most kMaxGameInfoBytes (false when longer).
    static bool PackGameInfo(const VokGameInfo& info, KQArray<std::uint8_t>& buffer);

private:
    void OnStatusUpdate(KQGameMessage* msg);
    void OnTaskShutdown(KQGameMessage* msg);
    void SendStatsToOnlineService(KQGameMessage* msg);
    void DownloadStatsFromOnlineService(KQGameMessage* msg);

    // The upload: the requests of the collected players on each leaderboard, then the read.
    void StartUpload(const KQArray<std::int32_t>& boards);
    bool StartStatRead(const KQArray<StatUserRequest>& requests);
    void StatRead(plat::OnlineTaskHandle task, std::int32_t status);
    void UploadStats();
    void ResetUpload();
    bool IsStatReadRunning() const { return mStatRequests.Size() != 0; }

    // The downloads.
    void StartLeaderEnumerate(const plat::XUID* pivot, std::int32_t leaderBoardID);
    void StatLeaderEnumerate(plat::OnlineTaskHandle task, std::int32_t status);
    void StartFriendsEnumerate(std::uint8_t port, std::int32_t leaderBoardID);
    void FriendsEnumerate(plat::OnlineTaskHandle task, std::int32_t status);
    void DownloadLocalUsersStats(std::int32_t leaderBoardID);
    void FillEntriesFromStatRead();
    // The download ends: the state resets and 1202 goes with the outcome.
    void EndDownload(bool rebuilt);
    void SetRating(UserStatistic& row, std::uint64_t rating) const;

    ELO mELO;
    KQArray<ELOScore> mGameScores;
    KQArray<std::int32_t> mLeaderBoardRequests;
    KQArray<plat::OnlineStatGroup> mStatRequests;
    KQArray<KQArray<plat::OnlineStat>> mStatRequestsStatLists;
    std::uint32_t mStatUploadState = kStatUploadState_Idle;
    StatDownloadState mStatDownloadState;
    KQArray<UserStatistic> mLeaderBoardEntries;
    bool mUploadGameInfo = false;
    VokGameInfo mGameInfo;
    bool mHandlersRegistered = false;
};
