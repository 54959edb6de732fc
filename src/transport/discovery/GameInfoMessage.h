// GameInfoMessage and XboxGameInfoMessage: a hosting console's answer to a discovery
// request: the game, two versions, the request's timestamp, and where and how to reach it.
#pragma once

#include <cstdint>

#include "core/version/KQGameVersion.h"
#include "transport/address/KQAddress.h"
#include "transport/address/KQAddressTypes.h"
#include "transport/network/KQMessage.h"

class KQNetwork;

inline constexpr std::uint32_t kAnyGID = 0;
inline constexpr std::uint16_t kNonceSize = 8;
inline constexpr std::uint16_t kXboxGameInfoMessage = 1014;

// What every network type knows of a hosted game. A concrete answer class supplies Process.
class GameInfoMessage : public KQMessage {
public:
    // A game type of kAnyGID leaves the message uninitialised.
    GameInfoMessage(std::uint16_t type, std::uint32_t gameType, const KQGameVersion& firstVersion,
                    const KQGameVersion& secondVersion, std::uint32_t timestamp);
    GameInfoMessage(std::int8_t source, KQCommBuffer* buffer);
    GameInfoMessage(KQAddress* source, KQCommBuffer* buffer);
    GameInfoMessage(const GameInfoMessage& other) = default;

    bool Encode(KQCommBuffer* buffer) const override;
    void Describe(KQString* description) const override;
    KQMessage* Clone() const override;
    void Process(KQConnection* connection) override;

    std::uint32_t GameType() const { return mGameType; }
    const KQGameVersion& FirstVersion() const { return mFirstVersion; }
    const KQGameVersion& SecondVersion() const { return mSecondVersion; }
    bool Flag() const { return mFlag; }
    std::uint32_t Timestamp() const { return mTimestamp; }

private:
    void DecodeFields(KQCommBuffer* buffer);

    std::uint32_t mGameType = 0xFFFFFFFFu;
    KQGameVersion mFirstVersion;
    KQGameVersion mSecondVersion;
    bool mFlag = false;
    std::uint32_t mTimestamp = 0;
};

// The console form: the host's server address, its session key and key id, and the nonce
// of the request answered. The key travels in clear (the system link's design) and is never
// logged or shown.
class XboxGameInfoMessage : public GameInfoMessage {
public:
    XboxGameInfoMessage(std::uint32_t gameType, const KQGameVersion& firstVersion, const KQGameVersion& secondVersion,
                        std::uint32_t timestamp, const KQAddress& serverAddress, const XNKEY& key, const XNKID& keyId,
                        const std::uint8_t (&nonce)[kNonceSize]);
    XboxGameInfoMessage(std::int8_t source, KQCommBuffer* buffer);
    XboxGameInfoMessage(KQAddress* source, KQCommBuffer* buffer);
    XboxGameInfoMessage(const XboxGameInfoMessage& other) = default;

    bool Encode(KQCommBuffer* buffer) const override;
    void Describe(KQString* description) const override;
    KQMessage* Clone() const override;
    void Process(KQConnection* connection) override;

    // Adds or refreshes the server's record in a discovery client when the nonce is the
    // client's last and the game is the client's; false otherwise (nothing changes).
    bool AcceptInto(KQNetwork* network) const;

    const KQAddress& ServerAddress() const { return mServerAddress; }
    const XNKEY& Key() const { return mKey; }
    const XNKID& KeyID() const { return mKeyID; }
    const std::uint8_t* Nonce() const { return mNonce; }

private:
    void DecodeFields(KQCommBuffer* buffer);

    KQAddress mServerAddress;
    XNKEY mKey{};
    XNKID mKeyID{};
    std::uint8_t mNonce[kNonceSize] = {};
};

// A block of exactly size bytes from the buffer.
bool KQDecodeExactBlock(KQCommBuffer* buffer, void* block, std::uint16_t size);
