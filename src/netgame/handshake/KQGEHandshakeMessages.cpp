/*
 * Carries the handshake between the host and a joining console: the messages encode and decode
 * their fields and act on the network manager in Process. The client compares versions and goes to
 * PendingInfo, the host checks the client information, a password request and its proof may
 * follow, then the host enters the client's players and the client takes the system id assigned to
 * it. A disconnection message can end this on the client. Process drops a message that arrives at
 * the wrong end, except for the client information, whose role check sits in KQGEAdmitClient.
 */
#include "netgame/handshake/KQGEHandshakeMessages.h"

#include <cstring>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/classes/IKQClassUtils.h"
#include "netgame/VokNetworkMgr.h"
#include "netgame/handshake/KQGEAdmission.h"
#include "netgame/messages/KQAdapterMessage.h"
#include "netgame/sets/KQGEClientSet.h"
#include "netgame/sets/KQGEServerSet.h"
#include "state/IVokRulesMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

constexpr std::uint8_t kServerUser = 255;

// The sender as the connection-state operations name it: a client's user id on the host,
// 255 for the host on a client.
std::uint8_t Sender(const KQMessage& message) { return static_cast<std::uint8_t>(message.Source()); }

KQArray<KQObject*> NoArguments() { return KQArray<KQObject*>(); }

// Low byte first: the bytes A8 00 read as 168. On a short read id keeps its old value, so the
// result has to be tested before id is used.
bool ReadClassID(std::istream& in, std::uint16_t* id) {
    std::uint8_t bytes[2];
    if (!in.read(reinterpret_cast<char*>(bytes), 2)) return false;
    *id = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

}  // namespace

void KQGEAppendDisconnectionText(std::int16_t reason, KQString* text) {
    // Text is appended, so whatever the caller already wrote stays in front. Reasons without a
    // case still show up, as a decimal number behind the fixed words.
    switch (reason) {
        case kDisconnect_ConnectionFailure: *text += "Connection Failure"; return;
        case kDisconnect_Unknown: *text += "Unknown Reason"; return;
        case kDisconnect_BadClientVersion: *text += "Bad Client Version"; return;
        case kDisconnect_BadPassword: *text += "Bad Password"; return;
        case kDisconnect_GameInProgress: *text += "Game in Progress"; return;
        case kDisconnect_Ejected: *text += "Ejected by Server"; return;
        case 9: *text += "Mission Not On Client"; return;
        case 10: *text += "Wrong Version of Mission on Client"; return;
        default: break;
    }
    *text += "Unfamiliar Disconnection Message - ";
    char number[16];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(reason));
    *text += number;
}

bool KQGEIsOlderVersion(const KQGameVersion& a, const KQGameVersion& b) {
    // The first part that differs decides: 1.2 is older than 1.10 because 2 < 10, whatever the
    // patch levels. Equal versions are not older, so a console exactly at the required version
    // passes.
    if (a.GetMajorVersion() != b.GetMajorVersion()) return a.GetMajorVersion() < b.GetMajorVersion();
    if (a.GetMinorVersion() != b.GetMinorVersion()) return a.GetMinorVersion() < b.GetMinorVersion();
    return static_cast<unsigned char>(a.GetPatchLevel()) < static_cast<unsigned char>(b.GetPatchLevel());
}

// --- 1008

KQGEServerInfoMessage::KQGEServerInfoMessage()
    : ServerVersionMessage(VokNetworkMgr::Get() ? KQGameVersion(VokNetworkMgr::Get()->GetGameVersion()) : KQGameVersion(),
                           VokNetworkMgr::Get() ? KQGameVersion(VokNetworkMgr::Get()->GetRequiredVersion())
                                                : KQGameVersion()) {}

void KQGEServerInfoMessage::Describe(KQString* description) const {
    ServerVersionMessage::Describe(description);
    if (description && IsInitialized()) *description += " [KQGEServerVersionMessage subclass]";
}

KQMessage* KQGEServerInfoMessage::CreateFromCommBuffer(std::int8_t sourceID, KQAddress* sourceAddress,
                                                        KQCommBuffer* buffer) {
    // The address belongs to this function and is not needed, since the source is known by its id;
    // it is freed first so that no return path leaks it.
    delete sourceAddress;
    if (!buffer || sourceID == kUnknownNetworkID) return nullptr;
    auto* message = new (std::nothrow) KQGEServerInfoMessage(sourceID, buffer);
    // The decoding constructor cannot return an error, so a failed decode shows in IsInitialized()
    // and the message is deleted here. A message that is returned passes to the caller.
    if (message && (!message->IsInitialized() || message->Type() != kServerVersionMessage)) {
        KQChannelLine(1, "KQGEServerInfoMessage from ", static_cast<int>(sourceID), " did not decode, discarded");
        delete message;
        return nullptr;
    }
    return message;
}

void KQGEServerInfoMessage::Register(KQNetwork* network) {
    if (KQVERIFY_TEXT(network, "network")) network->RegisterMessageType(kServerVersionMessage, &CreateFromCommBuffer);
}

void KQGEServerInfoMessage::Process(KQConnection*) {
    VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    if (!KQVERIFY_TEXT(netMgr, "netMgr") || !IVokRulesMgr::Get()->IsClient()) return;
    const KQGameVersion& installed = netMgr->GetGameVersion();
    const KQGameVersion& required = netMgr->GetRequiredVersion();
    // Both directions are tested: the installed game against what the host requires, then the
    // host's game against what this console requires. A pair of versions can satisfy one side
    // only, so neither test replaces the other.
    if (KQGEIsOlderVersion(installed, RequiredVersion())) {
        // ToString reuses one buffer, so the two versions go out in separate calls; within one
        // call both would print the same text.
        KQChannelText(0, "[NETWORKING] Disconnection due to bad version. Installed version: ", installed.ToString());
        KQChannelLine(0, " Required: ", RequiredVersion().ToString());
        netMgr->Disconnect(Sender(*this), kDisconnect_BadClientVersion);
        return;
    }
    if (KQGEIsOlderVersion(Version(), required)) {
        KQChannelText(0, "[NETWORKING] Disconnection due to bad server version. Server version: ", Version().ToString());
        KQChannelLine(0, " Required: ", required.ToString());
        netMgr->Disconnect(Sender(*this), kDisconnect_BadServerVersion);
        return;
    }
    netMgr->SetConnectionState(kServerUser, kUserConnectState_PendingInfo, NoArguments());
}

// --- 3003

KQGEClientInfoMessage::KQGEClientInfoMessage() {
    const VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    if (netMgr) {
        mGameCode = netMgr->GetGameCode();
        mVersion = netMgr->GetGameVersion();
        mOnline = netMgr->IsOnlineGame();
    }
    // mOnline has to be settled before this loop, which stores a 0 id for each user of an offline
    // game. Active ports are packed without gaps: ports 0 and 2 fill entries 0 and 1, and the
    // count becomes 2.
    if (VokStateMgr* state = VokStateMgr::Get()) {
        for (std::uint32_t port = 0; port < kMaxPlayersPerConsole; ++port) {
            if (!state->IsPlayerActive(port)) continue;
            const KQXbOnlineUserInfo& user = state->GetLocalPlayerInfo(port).GetOnlineUserInfo();
            mUserIDs[mNumberOfUsers++] = mOnline ? user.GetOnlineUserId().qwUserID : 0;
        }
    }
    KQASSERT_TEXT(mNumberOfUsers > 0, "mNumberOfUsers > 0");
}

KQGEClientInfoMessage::KQGEClientInfoMessage(std::int32_t gameCode, const KQGameVersion& version, std::int32_t users,
                                             bool online, const std::uint64_t* userIDs)
    : mGameCode(gameCode), mVersion(version), mNumberOfUsers(users), mOnline(online) {
    if (mNumberOfUsers < 0) mNumberOfUsers = 0;
    if (mNumberOfUsers > static_cast<std::int32_t>(kMaxPlayersPerConsole)) mNumberOfUsers = kMaxPlayersPerConsole;
    for (std::int32_t i = 0; userIDs && i < mNumberOfUsers; ++i) mUserIDs[i] = userIDs[i];
}

// Writes game code, version, flags and, for an online game only, the ids, each as two 32-bit
// halves with the low one first. Three online users give flags 1 | (3 << 1) = 7. DecodeFields has
// to read in exactly this order.
bool KQGEClientInfoMessage::EncodeFields(KQCommBuffer* buffer) const {
    // Bit 0: an online game; bits 1-3: the number of users (0 to 4).
    const auto flags = static_cast<std::uint8_t>((mOnline ? 1 : 0) | ((mNumberOfUsers & 7) << 1));
    if (!buffer->Encode(static_cast<std::uint32_t>(mGameCode)) || !mVersion.Encode(buffer) || !buffer->Encode(flags))
        return false;
    for (std::int32_t i = 0; mOnline && i < mNumberOfUsers; ++i) {
        if (!buffer->Encode(static_cast<std::uint32_t>(mUserIDs[i])) ||
            !buffer->Encode(static_cast<std::uint32_t>(mUserIDs[i] >> 32)))
            return false;
    }
    return true;
}

bool KQGEClientInfoMessage::DecodeFields(KQCommBuffer* buffer) {
    std::uint32_t code = 0;
    std::uint8_t flags = 0;
    if (!buffer->Decode(&code) || !mVersion.Decode(buffer) || !buffer->Decode(&flags)) return false;
    const std::int32_t users = (flags >> 1) & 7;
    // Three bits can say up to 7 users while a console has at most 4, so the count is tested
    // before it drives the loop that fills mUserIDs. A set bit in the upper half of the flags
    // fails too.
    if ((flags & 0xF0) != 0 || users > static_cast<std::int32_t>(kMaxPlayersPerConsole)) return false;
    mGameCode = static_cast<std::int32_t>(code);
    mOnline = (flags & 1) != 0;
    mNumberOfUsers = users;
    for (std::int32_t i = 0; mOnline && i < users; ++i) {
        std::uint32_t low = 0, high = 0;
        if (!buffer->Decode(&low) || !buffer->Decode(&high)) return false;
        // The cast comes before the shift, because shifting a 32-bit value by 32 is undefined. A
        // low half of 5 and a high half of 1 give 4294967301.
        mUserIDs[i] = low | (static_cast<std::uint64_t>(high) << 32);
    }
    return true;
}

void KQGEClientInfoMessage::DescribeFields(KQString* description) const {
    char line[96];
    std::snprintf(line, sizeof line, "KQGEClientInfoMessage object: Game ID %d, Version %s", mGameCode,
                  mVersion.ToString());
    description->Set(line);
}

void KQGEClientInfoMessage::Process(KQConnection*) {
    VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    if (!KQVERIFY_TEXT(netMgr, "netMgr")) return;
    // No role test is needed before this call: KQGEAdmitClient itself refuses the user when this
    // console is not the server.
    KQGEAdmitClient(*netMgr, Sender(*this), *this);
}

// --- 3005

KQGEPlayerInfoMessage::KQGEPlayerInfoMessage() {
    if (VokStateMgr* state = VokStateMgr::Get()) {
        for (std::uint32_t port = 0; port < kMaxPlayersPerConsole; ++port) {
            if (!state->IsPlayerActive(port)) continue;
            VokPlayerInfo* record = &state->GetLocalPlayerInfo(port);
            // The message holds a reference of its own beside the state manager's, and
            // ReleaseRecords gives it back.
            record->AddRef();
            mInfoRec.Add(record);
        }
    }
}

KQGEPlayerInfoMessage::KQGEPlayerInfoMessage(const KQArray<VokPlayerInfo*>& records) {
    for (std::uint32_t i = 0; i < records.Size(); ++i) {
        VokPlayerInfo* record = records.Get(i);
        if (!record) continue;
        record->AddRef();
        mInfoRec.Add(record);
    }
}

KQGEPlayerInfoMessage::KQGEPlayerInfoMessage(const KQGEPlayerInfoMessage& other) : KQGEHandshakeMessage(other) {
    // The copy shares the records instead of cloning them, so a change made through one message
    // shows in the other.
    for (std::uint32_t i = 0; i < other.mInfoRec.Size(); ++i) {
        KQObject* record = other.mInfoRec.Get(i);
        record->AddRef();
        mInfoRec.Add(record);
    }
}

KQGEPlayerInfoMessage::~KQGEPlayerInfoMessage() { ReleaseRecords(); }

void KQGEPlayerInfoMessage::ReleaseRecords() {
    // Clearing the array after the releases lets this run twice, as when a failed decode is
    // followed by the destructor.
    for (std::uint32_t i = 0; i < mInfoRec.Size(); ++i) mInfoRec[i]->Release();
    mInfoRec.Clear();
}

bool KQGEPlayerInfoMessage::EncodeFields(KQCommBuffer* buffer) const {
    IKQClassUtils* classes = IKQClassUtils::Get();
    if (!classes) return false;
    // The block is the count as a KQUChar object, then the records, each object led by its class
    // id. The stream is reached through static functions and so is shared; its content must be
    // encoded before anything else begins a write.
    std::ostream& out = KQAdapterStream::BeginWrite();
    KQUChar* count = KQUChar::Create(static_cast<std::uint8_t>(mInfoRec.Size()));
    classes->WriteObject(count, out);
    count->Release();
    for (std::uint32_t i = 0; i < mInfoRec.Size(); ++i) classes->WriteObject(mInfoRec.Get(i), out);
    const std::uint32_t size = KQAdapterStream::PutPosition();
    KQASSERT_TEXT(size < KQAdapterStream::kSize, "mSize < kStreamBufferSize");
    // The size is tested before it is narrowed to 16 bits; a failed or overfull stream makes the
    // encoding fail instead of sending a cut-off block.
    if (KQAdapterStream::WriteFailed() || size >= KQAdapterStream::kSize) return false;
    return buffer->Encode(KQAdapterStream::Data(), static_cast<std::uint16_t>(size));
}

bool KQGEPlayerInfoMessage::DecodeFields(KQCommBuffer* buffer) {
    KQASSERT_TEXT((mInfoRec.Size() == 0), "(mInfoRec.Size() == 0)");
    if (!KQAdapterStream::ReadBlock(buffer)) return false;
    std::istream& in = KQAdapterStream::Body();
    // Only the two classes the stream may hold are ever made from it.
    std::uint16_t id = 0;
    std::uint8_t count = 0;
    // Expects two bytes of class id, then one byte of count. A count of 0 decodes;
    // KQGEArePlayerRecordsValid refuses it later.
    if (!ReadClassID(in, &id) || id != kClassID_KQUChar || !in.read(reinterpret_cast<char*>(&count), 1)) return false;
    if (count > kMaxPlayersPerConsole) return false;
    for (std::uint8_t i = 0; i < count; ++i) {
        if (!ReadClassID(in, &id) || id != kClassID_VokPlayerInfo) {
            ReleaseRecords();
            return false;
        }
        // Create hands over one reference. A failed read gives it back, together with the records
        // already collected, so a rejected message keeps none; a good record passes it to
        // mInfoRec, which is why no AddRef follows.
        VokPlayerInfo* record = VokPlayerInfo::Create();
        if (!record->ReadChecked(in)) {
            record->Release();
            ReleaseRecords();
            return false;
        }
        mInfoRec.Add(record);
    }
    return true;
}

void KQGEPlayerInfoMessage::DescribeFields(KQString* description) const {
    description->Set(kName);
    *description += " object";
    *description += " [KQGEPlayerInfoMessage]";
}

void KQGEPlayerInfoMessage::Process(KQConnection*) {
    VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    if (!KQVERIFY_TEXT(netMgr, "netMgr") || !IVokRulesMgr::Get()->IsServer()) return;
    KQGEEnterClientPlayers(*netMgr, Sender(*this), mInfoRec);
}

// --- 3006

bool KQGEConnectionAcceptedMessage::DecodeFields(KQCommBuffer* buffer) {
    std::int8_t id = 0;
    if (!buffer->Decode(&id)) return false;
    // The id crosses as a signed byte: 200 is read as -56 and turns back into 200 here, which
    // Process then finds above 17.
    mAssignedID = static_cast<std::uint8_t>(id);
    return true;
}

void KQGEConnectionAcceptedMessage::DescribeFields(KQString* description) const {
    char line[80];
    std::snprintf(line, sizeof line, "KQGEConnectionAcceptedMessage object: Assigned ID %u",
                  static_cast<unsigned>(mAssignedID));
    description->Set(line);
}

void KQGEConnectionAcceptedMessage::Process(KQConnection*) {
    VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    if (!KQVERIFY_TEXT(netMgr, "netMgr") || !IVokRulesMgr::Get()->IsClient()) return;
    // The host hands out the remote consoles' ids 1 to 17; anything else would index past
    // the system tables.
    if (mAssignedID < 1 || mAssignedID > kVokLastWireSystem) {
        KQChannelLine(0, "[NETWORKING] Host assigned the system id ", static_cast<int>(mAssignedID),
                      ", outside 1 to 17: disconnecting");
        netMgr->Disconnect(kServerUser, kDisconnect_ConnectionFailure);
        return;
    }
    KQGESetConnectionState(kServerUser, kUserConnectState_Connected, mAssignedID);
}

// --- 3007

KQGEDisconnectionMessage::KQGEDisconnectionMessage(std::int16_t reason) : mReason(reason) {
    // The reason travels in one signed byte, so a value outside -128 to 127 would arrive changed.
    KQASSERT_TEXT(reason >= -128 && reason <= 127, "( (int) mReason >= SCHAR_MIN ) && ( (int) mReason <= SCHAR_MAX )");
}

bool KQGEDisconnectionMessage::DecodeFields(KQCommBuffer* buffer) {
    std::int8_t reason = 0;
    if (!buffer->Decode(&reason)) return false;
    mReason = reason;
    return true;
}

void KQGEDisconnectionMessage::DescribeFields(KQString* description) const {
    description->Set("KQGEDisconnectionMessage object: ");
    KQGEAppendDisconnectionText(mReason, description);
}

void KQGEDisconnectionMessage::Process(KQConnection*) {
    VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    if (!KQVERIFY_TEXT(netMgr, "netMgr") || !IVokRulesMgr::Get()->IsClient()) return;
    netMgr->Disconnect(Sender(*this), static_cast<std::uint8_t>(mReason));
}

// --- 3008

bool KQGEPasswordMessage::DecodeFields(KQCommBuffer* buffer) {
    std::int8_t type = 0;
    if (!buffer->Decode(&type) || !buffer->Decode(&mProof)) return false;
    mType = static_cast<std::uint8_t>(type);
    return true;
}

void KQGEPasswordMessage::DescribeFields(KQString* description) const {
    // The proof stays out of every text.
    description->Set("KQGEPasswordMessage type: ");
    *description += static_cast<char>('0' + mType % 10);
}

void KQGEPasswordMessage::Process(KQConnection*) {
    VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    if (!KQVERIFY_TEXT(netMgr, "netMgr") || !IVokRulesMgr::Get()->IsServer()) return;
    // CheckPasswordProof is called on the server's set only; with another kind of set in place the
    // proof is ignored and the user's state stays as it is.
    if (auto* set = dynamic_cast<KQGEServerSet*>(netMgr->GetNetworkSet()))
        set->CheckPasswordProof(Sender(*this), mType, mProof.CStr());
}

// --- 3009

KQGEPasswordRequestMessage::KQGEPasswordRequestMessage(std::uint8_t type,
                                                       const std::uint8_t challenge[kPasswordChallengeSize])
    : mType(type) {
    std::memcpy(mChallenge, challenge, kPasswordChallengeSize);
}

bool KQGEPasswordRequestMessage::DecodeFields(KQCommBuffer* buffer) {
    std::int8_t type = 0;
    std::uint16_t length = 0;
    // A challenge of another length fails, as a shorter one would leave the rest of mChallenge
    // unfilled. mType is taken over only once everything has decoded.
    if (!buffer->Decode(&type) ||
        !buffer->Decode(mChallenge, static_cast<std::uint16_t>(kPasswordChallengeSize), &length) ||
        length != kPasswordChallengeSize)
        return false;
    mType = static_cast<std::uint8_t>(type);
    return true;
}

void KQGEPasswordRequestMessage::DescribeFields(KQString* description) const {
    description->Set("KQGEPasswordRequestMessage type: ");
    *description += static_cast<char>('0' + mType % 10);
}

void KQGEPasswordRequestMessage::Process(KQConnection*) {
    VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    if (!KQVERIFY_TEXT(netMgr, "netMgr") || !IVokRulesMgr::Get()->IsClient()) return;
    auto* set = dynamic_cast<KQGEClientSet*>(netMgr->GetNetworkSet());
    if (!set) return;
    // The challenge goes into the set before the state changes, so whatever PendingPassword starts
    // finds it there. The type travels as the state's argument.
    set->SetPasswordChallenge(mChallenge);
    KQGESetConnectionState(kServerUser, kUserConnectState_PendingPassword, mType);
}
