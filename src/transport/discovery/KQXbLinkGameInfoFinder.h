// KQXbLinkGameInfoClient and KQXbLinkGameInfoServer: the discovery of games hosted on the
// local network: a searching console's broadcast requests, the hosts' answers and their
// shutdown notices, and the table of games found.
#pragma once

#include <cstdint>

#include "core/containers/KQMap.h"
#include "core/text/KQString.h"
#include "transport/address/KQAddress.h"
#include "transport/address/KQAddressTypes.h"
#include "transport/control/KQControlMessage.h"
#include "transport/discovery/GameInfoMessage.h"
#include "transport/network/KQNetwork.h"

class KQConnection;

inline constexpr std::uint16_t kXboxReportServerShutdownMessage = 1015;
inline constexpr std::uint16_t kRequestXboxGameInfoMessage = 1016;

// Type 1016, broadcast by a searching console: the game it looks for (kAnyGID: any), its
// tick count, and a fresh random nonce the answers must carry.
class RequestXboxGameInfoMessage final : public KQControlMessage<RequestXboxGameInfoMessage, kRequestXboxGameInfoMessage> {
public:
    static constexpr const char* kName = "RequestXboxGameInfoMessage";
    static constexpr KQControlSource kSource = KQControlSource::kAddress;
    RequestXboxGameInfoMessage(std::uint32_t gameID, std::uint32_t timestamp);
    RequestXboxGameInfoMessage(std::int8_t source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    RequestXboxGameInfoMessage(KQAddress* source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    // A discovery server answers a request for its game or for any.
    void Process(KQConnection* connection) override;

    std::uint32_t GameID() const { return mGameID; }
    std::uint32_t Timestamp() const { return mTimestamp; }
    const std::uint8_t (&Nonce() const)[kNonceSize] { return mNonce; }

private:
    friend KQControlMessage;
    bool EncodeFields(KQCommBuffer* buffer) const;
    bool DecodeFields(KQCommBuffer* buffer);
    void DescribeFields(KQString* description) const;

    std::uint32_t mTimestamp = 0;
    std::uint8_t mNonce[kNonceSize] = {};
    std::uint32_t mGameID = 0;
};

// Type 1015, broadcast by a host that stops serving: its server address.
class XboxReportServerShutdownMessage final
    : public KQControlMessage<XboxReportServerShutdownMessage, kXboxReportServerShutdownMessage> {
public:
    static constexpr const char* kName = "XboxReportServerShutdownMessage";
    static constexpr KQControlSource kSource = KQControlSource::kAddress;
    explicit XboxReportServerShutdownMessage(const KQAddress& serverAddress) : mServerAddress(serverAddress) {}
    XboxReportServerShutdownMessage(std::int8_t source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    XboxReportServerShutdownMessage(KQAddress* source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    // A discovery client forgets that server.
    void Process(KQConnection* connection) override;

    const KQAddress& ServerAddress() const { return mServerAddress; }

private:
    friend KQControlMessage;
    bool EncodeFields(KQCommBuffer* buffer) const { return mServerAddress.Encode(buffer); }
    bool DecodeFields(KQCommBuffer* buffer) { return mServerAddress.Decode(buffer) && mServerAddress.IsInitialized(); }
    void DescribeFields(KQString* description) const;

    KQAddress mServerAddress;
};

// One game found.
struct GameInformationData {
    std::uint32_t gameID = 0;
    KQString name;  // the library leaves it empty
    KQAddress serverAddress;
    XNKEY key{};
    XNKID keyID{};
};

using KQGameInfoTable = KQMap<XNADDRIDX, GameInformationData*>;

// The searching console's network. The game supplies the creator of its answer class
// (type 1014, derived from XboxGameInfoMessage), whose Process calls AcceptInto.
class KQXbLinkGameInfoClient : public KQNetwork {
public:
    // The table holds at most this many games; later answers wait for room.
    static constexpr std::int32_t kMaxGames = 64;
    // The requests whose answers are still taken. A search repeats on this console's clock,
    // which another console's answer does not follow: where the repeat is quicker than the
    // way there and back (a front end on the fixed step runs its frames as fast as it can),
    // an answer taken only for the latest request would always be one request late.
    static constexpr std::int32_t kRememberedRequests = 16;

    KQXbLinkGameInfoClient(std::uint32_t gameID, KQNetworkInfo* info, KQMessageCreator answerCreator, bool sendNow);
    ~KQXbLinkGameInfoClient() override;

    void Shutdown() override;
    void ProcessOutgoing() override;
    void ProcessIncoming() override;
    bool IsActive() const override;

    // One broadcast request with a fresh nonce; clears the changed flag.
    void SendRequest();
    void AddOrUpdateGame(std::uint32_t gameID, const KQAddress& serverAddress, const XNKEY& key, const XNKID& keyID);
    void RemoveGame(const XNADDR& address);
    bool HasGame(const XNADDR& address) const;
    // The table; clears the changed flag.
    const KQGameInfoTable& GetGames();
    bool HasGameListChanged() const { return mGamesChanged; }
    std::uint32_t GameID() const { return mGameID; }
    const std::uint8_t (&GetLastNonce() const)[kNonceSize] { return mLastNonce; }
    // True when the nonce is that of one of the last kRememberedRequests requests sent.
    bool IsRecentNonce(const std::uint8_t (&nonce)[kNonceSize]) const;

private:
    void DeleteGames();

    std::uint32_t mGameID;
    KQGameInfoTable mGames;
    bool mGamesChanged = false;
    bool mTableFullLogged = false;
    KQConnection* mDataConnection = nullptr;
    KQAddress mBroadcastAddress;
    KQAddress mLocalAddress;
    std::uint8_t mLastNonce[kNonceSize] = {};
    // The nonces of the latest requests, oldest overwritten first; mNumRecent of them are set.
    std::uint8_t mRecentNonces[kRememberedRequests][kNonceSize] = {};
    std::int32_t mNumRecent = 0;
    std::int32_t mNextRecent = 0;
};

// Builds the game's answer: a new message the server takes over.
using KQGameInfoBuilder = XboxGameInfoMessage* (*)(std::uint32_t timestamp, const std::uint8_t (&nonce)[kNonceSize],
                                                   const KQAddress& serverAddress, const XNKEY& key, const XNKID& keyID);

// The hosting console's network; the host session must be registered before it is made.
class KQXbLinkGameInfoServer : public KQNetwork {
public:
    // How many output passes Shutdown gives the shutdown notice to leave.
    static constexpr int kShutdownFlushes = 100;

    KQXbLinkGameInfoServer(std::uint32_t gameID, KQGameInfoBuilder infoBuilder, KQNetworkInfo* info);
    ~KQXbLinkGameInfoServer() override;

    void Shutdown() override;
    void ProcessOutgoing() override;
    void ProcessIncoming() override;
    bool IsActive() const override;

    // The builder's answer broadcast, with the request's timestamp and nonce.
    void SendGameInfo(std::uint32_t timestamp, const std::uint8_t (&nonce)[kNonceSize]);
    void BroadcastShutdown();
    std::uint32_t GameID() const;
    const KQAddress& ServerAddress() const { return mServerAddress; }

protected:
    // The connection the notices leave by (tests hold its output back).
    KQConnection* DataConnection() const { return mDataConnection; }

private:
    std::uint32_t mGameID;
    KQAddress mServerAddress;
    XNKEY mHostKey{};
    XNKID mHostKeyID{};
    KQGameInfoBuilder mInfoBuilder;
    KQConnection* mDataConnection = nullptr;
    KQAddress mLocalAddress;
    KQAddress mBroadcastAddress;
};

// True when the two nonces are equal.
bool NonceMatches(const std::uint8_t* nonce, const std::uint8_t* other, std::uint16_t nonceSize);
