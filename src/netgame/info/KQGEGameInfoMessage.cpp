/*
 * Carries one console's game description to another console searching for games. On the sending
 * side, Build makes a message with the local game code and versions, and Encode writes the base
 * fields followed by the state manager's current description. On the receiving side,
 * CreateFromCommBuffer constructs the message from the buffer; the constructor checks versions and
 * game code, then Decode rebuilds the description and completes it from the base fields. Process
 * passes the result to the system-link manager. Encode and Decode both work through the static
 * KQAdapterStream.
 */
#include "netgame/info/KQGEGameInfoMessage.h"

#include <cstring>
#include <new>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/streams/KQCommBuffer.h"
#include "core/text/KQString.h"
#include "frame/classes/IKQClassUtils.h"
#include "netgame/VokNetworkMgr.h"
#include "netgame/info/KQLanGameInfoMgr.h"
#include "netgame/messages/KQAdapterMessage.h"
#include "state/IVokStateMgr.h"
#include "state/records/VokGameInfo.h"
#include "transport/library/KQTransportClock.h"
#include "transport/network/KQConnection.h"

namespace {

// Without a network manager the code falls back to kAnyGID.
std::uint32_t LocalGameCode() {
    const VokNetworkMgr* network = VokNetworkMgr::Get();
    return network ? static_cast<std::uint32_t>(network->GetGameCode()) : kAnyGID;
}

KQGameVersion LocalVersion() {
    const VokNetworkMgr* network = VokNetworkMgr::Get();
    return network ? KQGameVersion(network->GetGameVersion()) : KQGameVersion();
}

KQGameVersion LocalRequiredVersion() {
    const VokNetworkMgr* network = VokNetworkMgr::Get();
    return network ? KQGameVersion(network->GetRequiredVersion()) : KQGameVersion();
}

// Major, then minor, then the patch letter, each as an unsigned byte.
int CompareVersions(const KQGameVersion& a, const KQGameVersion& b) {
    // Packing the parts into one number makes a single comparison enough: 1.2 with letter c gives
    // 65536 + 512 + 99 = 66147, below 1.3 with letter a at 66401. The cast to an unsigned byte
    // keeps a negative patch char from spreading its sign over the higher parts.
    const unsigned ka = (unsigned{a.GetMajorVersion()} << 16) | (unsigned{a.GetMinorVersion()} << 8) |
                        static_cast<std::uint8_t>(a.GetPatchLevel());
    const unsigned kb = (unsigned{b.GetMajorVersion()} << 16) | (unsigned{b.GetMinorVersion()} << 8) |
                        static_cast<std::uint8_t>(b.GetPatchLevel());
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

}  // namespace

bool KQGEGameInfoMessage::VersionsAccepted(const KQGameVersion& hostVersion, const KQGameVersion& hostRequired,
                                           const KQGameVersion& localVersion, const KQGameVersion& localRequired) {
    return CompareVersions(hostVersion, localRequired) >= 0 && CompareVersions(hostRequired, localVersion) <= 0;
}

KQGEGameInfoMessage::KQGEGameInfoMessage(std::uint32_t timestamp, const std::uint8_t (&nonce)[kNonceSize],
                                         const KQAddress& hostAddress, const XNKEY& key, const XNKID& keyID)
    : XboxGameInfoMessage(LocalGameCode(), LocalVersion(), LocalRequiredVersion(), timestamp, hostAddress, key, keyID,
                          nonce) {}

KQGEGameInfoMessage::KQGEGameInfoMessage(KQAddress* source, KQCommBuffer* buffer) : XboxGameInfoMessage(source, buffer) {
    if (!IsInitialized()) return;
    // Decode stands last so that the object stream is not parsed for a host of another game or an
    // unacceptable version.
    if (!VersionsAccepted(FirstVersion(), SecondVersion(), LocalVersion(), LocalRequiredVersion()) ||
        GameType() != LocalGameCode() || !Decode(buffer))
        SetUninitialized();
}

// The copy shares the description instead of duplicating it, so it takes a reference of its own
// for the destructor to release.
KQGEGameInfoMessage::KQGEGameInfoMessage(const KQGEGameInfoMessage& other)
    : XboxGameInfoMessage(other), mInfoRec(other.mInfoRec) {
    if (mInfoRec) mInfoRec->AddRef();
}

KQGEGameInfoMessage::~KQGEGameInfoMessage() {
    if (mInfoRec) mInfoRec->Release();
}

XboxGameInfoMessage* KQGEGameInfoMessage::Build(std::uint32_t timestamp, const std::uint8_t (&nonce)[kNonceSize],
                                                const KQAddress& hostAddress, const XNKEY& key, const XNKID& keyID) {
    return new (std::nothrow) KQGEGameInfoMessage(timestamp, nonce, hostAddress, key, keyID);
}

KQMessage* KQGEGameInfoMessage::CreateFromCommBuffer(std::int8_t sourceID, KQAddress* sourceAddress,
                                                     KQCommBuffer* buffer) {
    // Unlike the handshake messages, this one needs a sender without a network id, known by its
    // address.
    if (sourceID != kUnknownNetworkID || !sourceAddress || !buffer) {
        delete sourceAddress;
        return nullptr;
    }
    auto* constructed = new (std::nothrow) KQGEGameInfoMessage(sourceAddress, buffer);
    if (!constructed) return nullptr;
    if (!constructed->IsInitialized()) {
        delete constructed;
        return nullptr;
    }
    KQASSERT_TEXT(constructed->Type() == kXboxGameInfoMessage,
                  "constructedMessage && constructedMessage->Type() == kXboxGameInfoMessage");
    return constructed;
}

bool KQGEGameInfoMessage::Encode(KQCommBuffer* buffer) const {
    if (!IsInitialized() || !XboxGameInfoMessage::Encode(buffer)) return false;
    // The description is fetched at encoding time and mInfoRec is not consulted, so even a clone
    // of a received message would send this console's own game.
    const IVokStateMgr* state = IVokStateMgr::Get();
    const VokGameInfo* description = state ? state->GetGameDescription() : nullptr;
    IKQClassUtils* classes = IKQClassUtils::Get();
    if (!description || !classes) {
        KQChannelLine(1, "KQGEGameInfoMessage: no game description to answer with");
        return false;
    }
    std::ostream& out = KQAdapterStream::BeginWrite();
    classes->WriteObject(description, out);
    const std::uint32_t size = KQAdapterStream::PutPosition();
    // The largest size that passes is kGameInfoStreamLimit - 2.
    if (KQAdapterStream::WriteFailed() || size >= kGameInfoStreamLimit - 1) {
        KQASSERT_TEXT(false, "mSize < kStreamBufferSize");
        return false;
    }
    const bool dataEncoded = buffer->Encode(KQAdapterStream::Data(), static_cast<std::uint16_t>(size));
    KQASSERT_TEXT(dataEncoded, "dataEncoded");
    return dataEncoded;
}

bool KQGEGameInfoMessage::Decode(KQCommBuffer* buffer) {
    KQASSERT_TEXT(mInfoRec == nullptr, "mInfoRec == NULL");
    IKQClassUtils* classes = IKQClassUtils::Get();
    if (mInfoRec || !classes || !KQAdapterStream::ReadBlock(buffer)) return false;
    // Only a game description is made from a peer's bytes: the class id is looked at before
    // the registry makes anything.
    std::istream& in = KQAdapterStream::Body();
    // The class id is stored low byte first: bytes 0x34, 0x12 read as 0x1234.
    std::uint8_t id[2] = {};
    if (!in.read(reinterpret_cast<char*>(id), 2) ||
        static_cast<std::uint16_t>(id[0] | (id[1] << 8)) != kClassID_VokGameInfo)
        return false;
    // The registry reads the object from its start, id included, so the two bytes just consumed
    // must be given back.
    in.seekg(0);
    KQStreamable* made = classes->ReadStreamable(in);
    auto* info = dynamic_cast<VokGameInfo*>(made);
    if (!info || in.fail()) {
        // A failed read can still have produced an object, perhaps of another class, so it is
        // released through KQObject.
        if (auto* object = dynamic_cast<KQObject*>(made)) object->Release();
        return false;
    }
    // The reference that came with the new object passes to the message; no AddRef is needed.
    mInfoRec = info;
    // The ping is this console's clock minus the message's timestamp, so it means something only
    // if that timestamp came from the same clock.
    info->SetPingTime(static_cast<std::int32_t>(KQTransportMs() - Timestamp()));
    info->SetVersion(FirstVersion().ToString());
    info->SetRequiredVersion(SecondVersion().ToString());
    info->SetFlag(kGameInfoFlag_Initialized, Flag());
    // Address, session id and key are taken from the base message's fields, replacing what the
    // decoded record held.
    std::memcpy(info->GetHostAddress(), ServerAddress().XboxAddress().bytes, sizeof(XNADDR));
    std::memcpy(info->GetSessionID(), KeyID().bytes, sizeof(XNKID));
    std::memcpy(info->GetSessionKey(), Key().bytes, sizeof(XNKEY));
    return true;
}

void KQGEGameInfoMessage::Describe(KQString* description) const {
    XboxGameInfoMessage::Describe(description);
    if (description) *description += " [KQGEGameInfoMessage subclass]";
}

KQMessage* KQGEGameInfoMessage::Clone() const { return new (std::nothrow) KQGEGameInfoMessage(*this); }

void KQGEGameInfoMessage::Process(KQConnection* connection) {
    // A message made by Build has no mInfoRec and stops here.
    if (!connection || !mInfoRec || !AcceptInto(connection->Network())) return;
    if (KQLanGameInfoMgr* lan = KQLanGameInfoMgr::Get())
        lan->UpdateGameInfo(ServerAddress().XboxAddress(), Key(), KeyID(), *mInfoRec);
}
