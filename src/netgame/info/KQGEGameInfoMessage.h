// KQGEGameInfoMessage: a system-link host's answer to a searching console: the versions, the
// host's address and session key, and the host's whole game description, which the searcher
// lists among the games it can join.
#pragma once

#include <cstdint>

#include "transport/discovery/GameInfoMessage.h"

class KQCommBuffer;
class KQConnection;
class KQGameVersion;
class VokGameInfo;

// A game description stream is shorter than this.
inline constexpr std::uint32_t kGameInfoStreamLimit = 16384;

class KQGEGameInfoMessage final : public XboxGameInfoMessage {
public:
    // For sending: the network manager's game code and versions, the request's timestamp and
    // nonce, the host's address and key; the description is written from the state manager's.
    KQGEGameInfoMessage(std::uint32_t timestamp, const std::uint8_t (&nonce)[kNonceSize], const KQAddress& hostAddress,
                        const XNKEY& key, const XNKID& keyID);
    // From the wire: the fields, the version and game checks, then the description (Decode);
    // anything that fails leaves the message uninitialised.
    KQGEGameInfoMessage(KQAddress* source, KQCommBuffer* buffer);
    KQGEGameInfoMessage(const KQGEGameInfoMessage& other);
    ~KQGEGameInfoMessage() override;
    KQGEGameInfoMessage& operator=(const KQGEGameInfoMessage&) = delete;

    // The discovery server's reply builder and the discovery client's decoder. The decoder
    // builds only from an address (a broadcast reply) and answers null for a reply that does
    // not decode whole, is for another game or has versions this console cannot play with.
    static XboxGameInfoMessage* Build(std::uint32_t timestamp, const std::uint8_t (&nonce)[kNonceSize],
                                      const KQAddress& hostAddress, const XNKEY& key, const XNKID& keyID);
    static KQMessage* CreateFromCommBuffer(std::int8_t sourceID, KQAddress* sourceAddress, KQCommBuffer* buffer);

    bool Encode(KQCommBuffer* buffer) const override;
    void Describe(KQString* description) const override;
    KQMessage* Clone() const override;
    // Accepted by the discovery client it arrived on: the system-link manager's record of the
    // host is added or refreshed.
    void Process(KQConnection* connection) override;
    // The description block into a new description (only a VokGameInfo is taken), stamped with
    // the ping, the two version texts, the available bit and the host's address and keys.
    bool Decode(KQCommBuffer* buffer);

    VokGameInfo* GetInfoRec() const { return mInfoRec; }

    // Whether a host of these versions can be played with here: its version is not below the
    // required one, and its required version not above the local one.
    static bool VersionsAccepted(const KQGameVersion& hostVersion, const KQGameVersion& hostRequired,
                                 const KQGameVersion& localVersion, const KQGameVersion& localRequired);

private:
    VokGameInfo* mInfoRec = nullptr;
};
