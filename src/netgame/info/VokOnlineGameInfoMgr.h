// VokOnlineGameInfoMgr: the online session manager: fills the list of joinable games from the
// online service's searches (quick match, optimatch, the check of one game before joining
// it, a friend's game), ranks the hosts found by a quality-of-service probe and keeps those
// reachable well enough; it also measures the host's own upstream to recommend player limits.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "netgame/info/IVokOnlineGameInfoMgr.h"
#include "netgame/info/KQGameInfoMgr.h"
#include "platform/online/OnlineMatch.h"

class KQGameMessage;

inline constexpr std::uint16_t kClassID_VokOnlineGameInfoMgr = 145;
// The task pump's owner id of the online searches.
inline constexpr std::uint16_t kOnlineTaskOwner_Search = 6;

enum VokOnlineSearchType : std::uint32_t {
    kSearchQuickMatch = 0,
    kSearchOptiMatch = 1,
    kSearchVerifyJoin = 2,
    kSearchJoinFriend = 3,
};

class VokOnlineGameInfoMgr : public IVokOnlineGameInfoMgr, public KQGameInfoMgr {
public:
    static constexpr std::uint32_t kMaxCandidates = 50;
    static constexpr std::uint32_t kQuickMatchResults = 25;
    static constexpr std::uint32_t kOptiMatchResults = 50;
    static constexpr std::uint32_t kVerifyJoinResults = 50;
    static constexpr std::int32_t kMaxSearchPlayers = 16;
    static constexpr std::uint32_t kMaxSearchRank = 5;
    static constexpr std::uint32_t kProbes = 8;
    static constexpr std::uint32_t kProbeBitsPerSecond = 32768;
    static constexpr std::uint32_t kMaxJoinableRtt = 700;
    static constexpr std::uint32_t kMinJoinableBandwidth = 65536;
    static constexpr float kBandwidthProbeLimit = 10.0f;

    // One result parser: the attributes it expects, described, and the values a result fills.
    class ResultParser {
    public:
        virtual ~ResultParser() = default;
        bool IsInitialized() const { return mInitialized; }
        // Parses the result; a count or a parse that fails leaves the values and writes the line.
        bool Set(const plat::OnlineSearchResult& result);
        const plat::OnlineAttributeSpec* Specs() const { return mSpecs; }
        std::uint32_t NumSpecs() const { return mNumSpecs; }

    protected:
        ResultParser(const plat::OnlineAttributeSpec* specs, std::uint32_t count, const char* failure)
            : mSpecs(specs), mNumSpecs(count), mFailure(failure) {}
        virtual void Take(const std::uint8_t* values) = 0;
        static KQString Text(const std::uint8_t* values, std::uint32_t bytes);
        static std::uint64_t Integer(const std::uint8_t* values);

    private:
        const plat::OnlineAttributeSpec* mSpecs;
        std::uint32_t mNumSpecs;
        const char* mFailure;
        bool mInitialized = false;
    };
    class QuickMatchInfo : public ResultParser {
    public:
        QuickMatchInfo();
        KQString mGameName;
        std::uint64_t mPackages = 0;

    protected:
        void Take(const std::uint8_t* values) override;
    };
    class OptiMatchInfo : public ResultParser {
    public:
        OptiMatchInfo();
        KQString mGameName;
        float mElapsedTime = 0.0f;
        std::int32_t mNumPlayers = 0, mMaxPlayers = 0, mRank = 0;
        KQUnicodeString mGameType;
        KQString mGameTypeName;  // the same, narrowed for the description
        std::uint64_t mPackages = 0, mUnused = 0;

    protected:
        void Take(const std::uint8_t* values) override;
    };
    class VerifyJoinMatchInfo : public ResultParser {
    public:
        VerifyJoinMatchInfo();
        std::int32_t mMaxPlayers = 0, mNumPlayers = 0;
        bool mServerLocked = false;
        std::uint64_t mPackages = 0;

    protected:
        void Take(const std::uint8_t* values) override;
    };

    static VokOnlineGameInfoMgr* Create();
    static VokOnlineGameInfoMgr* Get() { return IVokOnlineGameInfoMgr::InstalledAs<VokOnlineGameInfoMgr>(); }
    ~VokOnlineGameInfoMgr() override;

    // --- IVokOnlineGameInfoMgr
    bool IsHostJoinable(std::int32_t index) const override;
    bool IsSearching() const override { return mOptiMatchPending || mSearchActive || mProbeIsActive; }
    void StartBandwidthProbe() override;
    void CancelBandwidthProbe() override;
    std::int32_t GetRecommendedMaxPlayers(std::int32_t lobbyConfig) const override;
    std::int32_t GetDefaultRecommendedPlayers() const override { return 2; }
    std::int32_t GetMaxPlayers(std::int32_t lobbyConfig) const override;

    // --- The handlers.
    void HandleStartOnlineSearch(KQGameMessage* msg);
    void HandleCancelOnlineSearch(KQGameMessage* msg);
    void HandleSearchResultsAvailable(KQGameMessage* msg);
    void HandleTaskShutdown(KQGameMessage* msg);
    void HandleXboxOnlineStatusUpdate(KQGameMessage* msg);

    bool IsProbeActive() const { return mProbeIsActive; }
    bool IsBandwidthProbeActive() const { return mGWProbeIsActive; }
    std::uint32_t GetNumCandidates() const { return mNumCandidates; }
    std::uint32_t GetSearchType() const { return mSearchType; }

    // --- KQManager
    void Update() override;
    std::int32_t RegisterMessageHandlers() override;
    const char* GetName() const override { return "OnlineGameInfo"; }
    std::uint16_t GetClassID() const override { return kClassID_VokOnlineGameInfoMgr; }

private:
    struct Candidate {
        VokGameInfo* mInfo = nullptr;
        KQGameHostAddress mHost;
    };

    VokOnlineGameInfoMgr();
    void ClearCandidates();
    void AddCandidate(const VokGameInfo& info, const plat::OnlineSearchResult& result);
    // The task handed to the pump, or closed with the report when it did not start.
    bool StartedTask(std::int32_t rc, plat::OnlineTaskHandle task, const char* failure);
    void StartOptiMatch();
    void StartCandidateProbe();
    void PollCandidateProbe();
    void ProcessProbeResults();
    void PollBandwidthProbe();
    void FinishBandwidthProbe();
    void ReleaseProbe();
    void CloseSearchTask();
    static void Post(std::uint16_t id);
    static void PostResults(std::uint32_t kind);

    std::uint8_t mSearchActive = 0;
    std::uint8_t mCancelling = 0;
    std::uint32_t mSearchType = kSearchQuickMatch;
    plat::OnlineTaskHandle mSearchTask = nullptr;
    QuickMatchInfo mQuickMatchInfo;
    OptiMatchInfo mOptiMatchInfo;
    VerifyJoinMatchInfo mVerifyJoinMatchInfo;
    std::uint8_t mOptiMatchPending = 0;
    std::int32_t mOptiMatchGameType = 0;
    std::int32_t mOptiMatchValueA = 0;
    std::int32_t mOptiMatchValueB = 0;
    std::uint32_t mOptiMatchRank = 0;
    std::uint8_t mOptiMatchChoice = 0;
    std::uint8_t mOptiMatchTeamID[8] = {};
    std::int32_t mVerifyJoinIndex = -1;
    Candidate mCandidates[kMaxCandidates];
    const plat::ConsoleAddress* mQOSAddresses[kMaxCandidates] = {};
    const plat::KeyId* mQOSKeyIDs[kMaxCandidates] = {};
    const plat::Key* mQOSKeys[kMaxCandidates] = {};
    std::uint32_t mNumCandidates = 0;
    plat::Ipv4Address mGatewayAddress{};
    std::uint32_t mGatewayServiceID = 0;
    std::uint8_t mProbeIsActive = 0;
    std::uint8_t mGWProbeIsActive = 0;
    float mLastProbeCheckTime = 0.0f;
    float mProbeStartTime = 0.0f;
    plat::QosResults* mQOSResults = nullptr;
    KQArray<std::uint8_t> mJoinableFlags;
    std::int32_t mRecommendedCoopPlayers = 2;
    std::int32_t mRecommendedTeamPlayers = 2;
    std::int32_t mRecommendedSoloPlayers = 2;
};
