/*
 * Packs the answer to a game discovery request for the wire, unpacks it on arrival and checks it
 * before it reaches the searching client's table. The work is layered: the base part is written
 * and read first, the console part follows, and Encode and DecodeFields must keep the same field
 * order. A failed read marks the message uninitialised, and later steps test that state since
 * constructors return nothing. AcceptInto is the last step on the receiving side, handing address
 * and keys to the client once nonce and game match.
 */
#include "transport/discovery/GameInfoMessage.h"

#include <cstring>
#include <new>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/streams/KQCommBuffer.h"
#include "core/text/KQString.h"
#include "transport/control/KQControlMessage.h"
#include "transport/discovery/KQXbLinkGameInfoFinder.h"

// Success from Decode is not enough, because it reports the delivered length separately: 5 bytes
// where the 8 of a nonce are wanted give read == 5 and a false result.
bool KQDecodeExactBlock(KQCommBuffer* buffer, void* block, std::uint16_t size) {
    std::uint16_t read = 0;
    return buffer->Decode(block, size, &read) && read == size;
}

// ---- GameInfoMessage

GameInfoMessage::GameInfoMessage(std::uint16_t type, std::uint32_t gameType, const KQGameVersion& firstVersion,
                                 const KQGameVersion& secondVersion, std::uint32_t timestamp)
    : KQMessage(type, kLocalNetworkID), mGameType(gameType), mFirstVersion(firstVersion), mSecondVersion(secondVersion),
      mFlag(true), mTimestamp(timestamp) {
    // The assertion reports the misuse; the test after it keeps the rule where assertions do not
    // stop the program.
    KQASSERT_TEXT(gameType != kAnyGID, "gameType != kAnyGID");
    if (gameType == kAnyGID) SetUninitialized();
}

GameInfoMessage::GameInfoMessage(std::int8_t source, KQCommBuffer* buffer) : KQMessage(source, buffer) {
    DecodeFields(buffer);
}

GameInfoMessage::GameInfoMessage(KQAddress* source, KQCommBuffer* buffer) : KQMessage(source, buffer) {
    DecodeFields(buffer);
}

// Not virtual, so each constructor runs its own class's version: the base reads its five fields,
// then the derived constructor reads on from where the buffer stands.
void GameInfoMessage::DecodeFields(KQCommBuffer* buffer) {
    if (!IsInitialized()) return;
    if (!buffer->Decode(&mGameType) || !mFirstVersion.Decode(buffer) || !mSecondVersion.Decode(buffer) ||
        !buffer->Decode(&mFlag) || !buffer->Decode(&mTimestamp))
        SetUninitialized();
}

bool GameInfoMessage::Encode(KQCommBuffer* buffer) const {
    if (!IsInitialized() || !KQVERIFY_TEXT(buffer, "buffer")) return false;
    // The chain stops at the first failure, so on false the buffer may already hold the earlier
    // fields.
    const bool dataEncoded = KQMessage::Encode(buffer) && buffer->Encode(mGameType) && mFirstVersion.Encode(buffer) &&
                             mSecondVersion.Encode(buffer) && buffer->Encode(mFlag) && buffer->Encode(mTimestamp);
    KQASSERT_TEXT(dataEncoded, "dataEncoded");
    return dataEncoded;
}

void GameInfoMessage::Describe(KQString* description) const {
    if (!KQVERIFY_TEXT(description, "description != NULL")) return;
    description->Set(IsInitialized() ? "GameInfoMessage object" : "Uninitialized GameInfoMessage object");
}

// Null when memory runs out. A derived class needs its own override, or the copy would keep just
// the base fields.
KQMessage* GameInfoMessage::Clone() const { return new (std::nothrow) GameInfoMessage(*this); }

void GameInfoMessage::Process(KQConnection*) { KQLogUnhandledMessage(*this); }

// ---- XboxGameInfoMessage

XboxGameInfoMessage::XboxGameInfoMessage(std::uint32_t gameType, const KQGameVersion& firstVersion,
                                         const KQGameVersion& secondVersion, std::uint32_t timestamp,
                                         const KQAddress& serverAddress, const XNKEY& key, const XNKID& keyId,
                                         const std::uint8_t (&nonce)[kNonceSize])
    : GameInfoMessage(kXboxGameInfoMessage, gameType, firstVersion, secondVersion, timestamp),
      mServerAddress(serverAddress), mKey(key), mKeyID(keyId) {
    std::memcpy(mNonce, nonce, kNonceSize);
}

XboxGameInfoMessage::XboxGameInfoMessage(std::int8_t source, KQCommBuffer* buffer) : GameInfoMessage(source, buffer) {
    DecodeFields(buffer);
}

XboxGameInfoMessage::XboxGameInfoMessage(KQAddress* source, KQCommBuffer* buffer) : GameInfoMessage(source, buffer) {
    DecodeFields(buffer);
}

void XboxGameInfoMessage::DecodeFields(KQCommBuffer* buffer) {
    if (!IsInitialized()) return;
    // An address that decodes but is not initialised is refused too, as its Xbox address later
    // becomes the key of the client's table.
    if (!mServerAddress.Decode(buffer) || !mServerAddress.IsInitialized() ||
        !KQDecodeExactBlock(buffer, mKey.bytes, sizeof mKey.bytes) ||
        !KQDecodeExactBlock(buffer, mKeyID.bytes, sizeof mKeyID.bytes) || !KQDecodeExactBlock(buffer, mNonce, kNonceSize))
        SetUninitialized();
}

bool XboxGameInfoMessage::Encode(KQCommBuffer* buffer) const {
    // The base call also turns away an uninitialised message or a null buffer, so neither is
    // tested again here.
    if (!GameInfoMessage::Encode(buffer)) return false;
    const bool dataEncoded = mServerAddress.Encode(buffer) && buffer->Encode(mKey.bytes, sizeof mKey.bytes) &&
                             buffer->Encode(mKeyID.bytes, sizeof mKeyID.bytes) && buffer->Encode(mNonce, kNonceSize);
    KQASSERT_TEXT(dataEncoded, "dataEncoded");
    return dataEncoded;
}

void XboxGameInfoMessage::Describe(KQString* description) const {
    if (!KQVERIFY_TEXT(description, "description != NULL")) return;
    description->Set(IsInitialized() ? "XboxGameInfoMessage object" : "Uninitialized XboxGameInfoMessage object");
}

KQMessage* XboxGameInfoMessage::Clone() const { return new (std::nothrow) XboxGameInfoMessage(*this); }

void XboxGameInfoMessage::Process(KQConnection*) { KQLogUnhandledMessage(*this); }

bool XboxGameInfoMessage::AcceptInto(KQNetwork* network) const {
    if (!KQVERIFY_TEXT(network && network->IsInitialized(), "network->IsInitialized()")) return false;
    auto* client = dynamic_cast<KQXbLinkGameInfoClient*>(network);
    if (!KQVERIFY_TEXT(client, "client != NULL")) return false;
    // The nonce may belong to any request the client still remembers: with 16 kept, an answer to
    // request 3 is still taken after request 10 has gone out.
    if (!IsInitialized() || !client->IsRecentNonce(mNonce) || GameType() != client->GameID())
        return false;
    client->AddOrUpdateGame(GameType(), mServerAddress, mKey, mKeyID);
    return true;
}
