// The game's end points, one per screen that needs the network: each accepts exactly the
// network messages of its screen, and the host's announce a new console's players in the
// form their screen needs.
#pragma once

#include "netgame/endpoints/KQGEClient.h"
#include "netgame/endpoints/KQGEServer.h"

// The lobby's host (and an unattended host's first screen).
class VokSetupServer final : public KQGEServer {
public:
    using KQGEServer::KQGEServer;
    void AddPlayers(std::uint8_t systemID, const KQArray<KQObject*>& playerInfos, bool isLocal) override;
    void HandleSwitchFromBegin() override {}
    static KQGameNetwork* Create(KQXboxQDPNetworkInfo* info);
};

// The host in the action: the simulation events travel.
class VokActionServer final : public KQGEServer {
public:
    explicit VokActionServer(KQXboxQDPNetworkInfo* info);
    void AddPlayers(std::uint8_t systemID, const KQArray<KQObject*>& playerInfos, bool isLocal) override;
    static KQGameNetwork* Create(KQXboxQDPNetworkInfo* info);
};

// The host on the review screen after a mission.
class VokReviewServer final : public KQGEServer {
public:
    using KQGEServer::KQGEServer;
    void AddPlayers(std::uint8_t systemID, const KQArray<KQObject*>& playerInfos, bool isLocal) override;
    static KQGameNetwork* Create(KQXboxQDPNetworkInfo* info);
};

// Split-screen play on one console: a server that takes no connection.
class LocalSplitScreen final : public KQGEServer {
public:
    using KQGEServer::KQGEServer;
    static KQGameNetwork* Create(KQXboxQDPNetworkInfo* info);
};

// A joining console in the lobby: the host's data downloads arrive.
class VokSetupClient final : public KQGEClient {
public:
    explicit VokSetupClient(KQXboxQDPNetworkInfo* info);
    ~VokSetupClient() override;
    static KQGameNetwork* Create(KQXboxQDPNetworkInfo* info);
};

// A joining console in the action: the simulation events and the host's object changes.
class VokActionClient final : public KQGEClient {
public:
    explicit VokActionClient(KQXboxQDPNetworkInfo* info);
    static KQGameNetwork* Create(KQXboxQDPNetworkInfo* info);
};
