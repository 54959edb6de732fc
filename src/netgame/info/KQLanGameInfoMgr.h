// KQLanGameInfoMgr: the system-link session manager: on a host it answers the broadcast
// searches of the local network; on a searching console it repeats the search, keeps the list
// of games in step with the hosts that answer or announce their shutdown, tells the front end
// when the first search is over, and joins the chosen game.
#pragma once

#include <cstdint>

#include "netgame/info/IKQLanGameInfoMgr.h"
#include "netgame/info/KQGameInfoMgr.h"
#include "transport/discovery/KQXbLinkGameInfoFinder.h"

class KQGameMessage;

inline constexpr std::uint16_t kClassID_KQLanGameInfoMgr = 177;
// The list a broadcast search fills, unless the activation sets a smaller limit.
inline constexpr std::uint32_t kLanInfoRecLimit = 64;

class KQLanGameInfoMgr : public IKQLanGameInfoMgr, public KQGameInfoMgr {
public:
    static constexpr float kDefaultSearchInterval = 2.0f;

    // The one manager, made on the first call.
    static KQLanGameInfoMgr* Create();
    static KQLanGameInfoMgr* Get() { return IKQLanGameInfoMgr::InstalledAs<KQLanGameInfoMgr>(); }
    ~KQLanGameInfoMgr() override;

    // --- IKQLanGameInfoMgr
    bool SelectLastHost() override;
    void SelectHost(std::int32_t index) override;
    void RefreshGameList() override { RequestGameInfo(); }
    void RequestGameInfo() override;
    bool IsClientActive() const override { return mClientActive != 0; }

    // --- The network manager's passes: the active side's receive and send passes.
    bool IsActivated() const { return mClientActive || mServerActive; }
    void ProcessInput();
    void ProcessOutput();

    // --- The two sides; each refuses while the other runs.
    virtual bool ActivateInfoServer();
    virtual void DeactivateInfoServer();
    // kMsgID_ActivateInfoClient: first request now, repeat (interval), record limit, purge interval.
    virtual void ActivateInfoClient(KQGameMessage* msg);
    virtual void OnDeactivateInfoClient(KQGameMessage* msg);
    virtual void DeactivateInfoClient();
    bool IsServerActive() const { return mServerActive != 0; }
    bool IsAutoRefresh() const { return mAutoRefresh != 0; }
    float GetSearchInterval() const { return mSearchInterval; }
    float GetLastSearchTime() const { return mLastSearchTime; }
    KQXbLinkGameInfoClient* GetClient() const { return mGameInfoClient; }
    KQXbLinkGameInfoServer* GetServer() const { return mGameInfoServer; }

    // The console command "duplicateNetGames": its answer lines for the words given.
    void DuplicateNetGamesCommand(std::int32_t argc, char** argv);

    // --- KQManager
    void Update() override;
    void Shutdown() override;
    std::int32_t RegisterMessageHandlers() override;
    const char* GetName() const override { return "LanInfo"; }
    std::uint16_t GetClassID() const override { return kClassID_KQLanGameInfoMgr; }

private:
    KQLanGameInfoMgr();
    // The network manager's game code and its settings, made if there are none.
    static bool NetworkInfoReady();
    // The client's table entry of the host address; null when the host is not listed.
    const GameInformationData* FindListedHost(const XNADDR& address);

    std::uint8_t mClientActive = 0;
    KQXbLinkGameInfoClient* mGameInfoClient = nullptr;
    KQMessageCreator mReplyDecoder;
    float mSearchInterval = kDefaultSearchInterval;
    float mLastSearchTime = 0.0f;
    std::uint8_t mAutoRefresh = 0;
    std::uint8_t mSearchDoneSent = 0;
    std::uint8_t mServerActive = 0;
    KQXbLinkGameInfoServer* mGameInfoServer = nullptr;
    KQGameInfoBuilder mReplyBuilder;
};
