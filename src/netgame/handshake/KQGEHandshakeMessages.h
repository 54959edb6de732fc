// The seven network messages of the connection handshake between a host and a joining
// console: versions, the client's information, the password challenge and its proof, the
// acceptance with the assigned id, the refusal with its reason, and the client's players.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "core/containers/KQArray.h"
#include "core/containers/KQMemoryPool.h"
#include "core/object/KQObject.h"
#include "core/streams/KQCommBuffer.h"
#include "core/version/KQGameVersion.h"
#include "state/rules/VokPasswordProof.h"
#include "transport/control/KQControlMessage.h"
#include "transport/control/ServerVersionMessage.h"

class VokPlayerInfo;

inline constexpr std::uint16_t kMessageType_ClientInfo = 3003;
inline constexpr std::uint16_t kMessageType_PlayerInfo = 3005;
inline constexpr std::uint16_t kMessageType_ConnectionAccepted = 3006;
inline constexpr std::uint16_t kMessageType_Disconnection = 3007;
inline constexpr std::uint16_t kMessageType_Password = 3008;
inline constexpr std::uint16_t kMessageType_PasswordRequest = 3009;

// Disconnection reasons the handshake sends and records.
inline constexpr std::int16_t kDisconnect_ConnectionFailure = 0;
inline constexpr std::int16_t kDisconnect_Unknown = 1;
inline constexpr std::int16_t kDisconnect_BadClientVersion = 2;
inline constexpr std::int16_t kDisconnect_BadServerVersion = 3;
inline constexpr std::int16_t kDisconnect_BadPassword = 4;
inline constexpr std::int16_t kDisconnect_GameInProgress = 5;
inline constexpr std::int16_t kDisconnect_Ejected = 6;
inline constexpr std::int16_t kDisconnect_GameFull = 12;
inline constexpr std::int16_t kDisconnect_ServerLocked = 16;
// A console sends the records of at most this many local players.
inline constexpr std::uint32_t kMaxPlayersPerConsole = 4;

// "Connection Failure" ... for the reasons the game names, else "Unfamiliar Disconnection
// Message - <n>".
void KQGEAppendDisconnectionText(std::int16_t reason, KQString* text);
// Whether a is an older version than b: major, then minor, then the patch letter.
bool KQGEIsOlderVersion(const KQGameVersion& a, const KQGameVersion& b);

// The frame of the handshake classes: the control message's fields and texts with a
// decoder that refuses a sender known only by address and a message that did not decode
// whole, so that only complete messages reach Process.
template <typename Derived, std::uint16_t kTypeID>
class KQGEHandshakeMessage : public KQControlMessage<Derived, kTypeID> {
public:
    static constexpr KQControlSource kSource = KQControlSource::kAnyNetworkID;

    static KQMessage* CreateFromCommBuffer(std::int8_t sourceID, KQAddress* sourceAddress, KQCommBuffer* buffer) {
        delete sourceAddress;
        if (!buffer || sourceID == kUnknownNetworkID) return nullptr;
        Derived* message = new (std::nothrow) Derived(sourceID, buffer);
        if (message && (!message->IsInitialized() || message->Type() != kTypeID)) {
            KQChannelLine(1, Derived::kName, " from ", static_cast<int>(sourceID), " did not decode, discarded");
            delete message;
            return nullptr;
        }
        return message;
    }
    static void Register(KQNetwork* network) {
        if (KQVERIFY_TEXT(network, "network")) network->RegisterMessageType(kTypeID, &CreateFromCommBuffer);
    }

    // Decoded and cloned messages live in slots of a pool of the class's own, so that a
    // step of the handshake costs no heap allocation.
    static void* operator new(std::size_t size) {
        void* slot = operator new(size, std::nothrow);
        if (!slot) throw std::bad_alloc();
        return slot;
    }
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
        if (!KQVERIFY(size <= sizeof(Slot<sizeof(Derived)>))) return nullptr;
        return SlotPool().Allocate();
    }
    static void operator delete(void* slot) noexcept { SlotPool().Free(static_cast<Slot<sizeof(Derived)>*>(slot)); }
    static void operator delete(void* slot, const std::nothrow_t&) noexcept { operator delete(slot); }

protected:
    using KQControlMessage<Derived, kTypeID>::KQControlMessage;
    KQGEHandshakeMessage() = default;

private:
    template <std::size_t kSize>
    struct alignas(std::max_align_t) Slot {
        unsigned char bytes[kSize];
    };
    static auto& SlotPool() {
        static KQMemoryPool<Slot<sizeof(Derived)>> pool;
        if (pool.GetBlockSize() == 0) pool.Init(4, 1, 1, Derived::kName);
        return pool;
    }
};

// 1008: the host's installed and required versions; the client compares them with its own.
class KQGEServerInfoMessage final : public ServerVersionMessage {
public:
    // The network manager's game version and required version.
    KQGEServerInfoMessage();
    KQGEServerInfoMessage(const KQGameVersion& version, const KQGameVersion& requiredVersion)
        : ServerVersionMessage(version, requiredVersion) {}
    KQGEServerInfoMessage(std::int8_t source, KQCommBuffer* buffer) : ServerVersionMessage(source, buffer) {}
    KQGEServerInfoMessage(const KQGEServerInfoMessage&) = default;

    void Describe(KQString* description) const override;
    KQMessage* Clone() const override { return new (std::nothrow) KQGEServerInfoMessage(*this); }
    void Process(KQConnection* connection) override;

    static KQMessage* CreateFromCommBuffer(std::int8_t sourceID, KQAddress* sourceAddress, KQCommBuffer* buffer);
    static void Register(KQNetwork* network);
};

// 3003: the client's game code, version and users (their online ids on an online game).
class KQGEClientInfoMessage final : public KQGEHandshakeMessage<KQGEClientInfoMessage, kMessageType_ClientInfo> {
public:
    static constexpr const char* kName = "KQGEClientInfoMessage";
    // This console's: the network manager's game code and version, its active local players.
    KQGEClientInfoMessage();
    KQGEClientInfoMessage(std::int32_t gameCode, const KQGameVersion& version, std::int32_t users, bool online,
                          const std::uint64_t* userIDs);
    KQGEClientInfoMessage(std::int8_t source, KQCommBuffer* buffer) : KQGEHandshakeMessage(source, buffer) {
        this->DecodeAll(buffer);
    }
    KQGEClientInfoMessage(const KQGEClientInfoMessage&) = default;
    void Process(KQConnection* connection) override;

    std::int32_t GetGameCode() const { return mGameCode; }
    const KQGameVersion& GetVersion() const { return mVersion; }
    std::int32_t GetNumberOfUsers() const { return mNumberOfUsers; }
    bool IsOnline() const { return mOnline; }
    std::uint64_t GetUserID(std::uint32_t index) const { return index < kMaxPlayersPerConsole ? mUserIDs[index] : 0; }

private:
    friend KQControlMessage;
    bool EncodeFields(KQCommBuffer* buffer) const;
    bool DecodeFields(KQCommBuffer* buffer);
    void DescribeFields(KQString* description) const;

    std::int32_t mGameCode = -1;
    KQGameVersion mVersion;
    std::uint64_t mUserIDs[kMaxPlayersPerConsole] = {};
    std::int32_t mNumberOfUsers = 0;
    bool mOnline = false;
};

// 3005: the records of the client's active local players, as a class-registry object stream.
class KQGEPlayerInfoMessage final : public KQGEHandshakeMessage<KQGEPlayerInfoMessage, kMessageType_PlayerInfo> {
public:
    static constexpr const char* kName = "KQGEPlayerInfoMessage";
    // The records of this console's active local players (ports 0 to 3).
    KQGEPlayerInfoMessage();
    // The given records, each with a reference of the message's own.
    explicit KQGEPlayerInfoMessage(const KQArray<VokPlayerInfo*>& records);
    KQGEPlayerInfoMessage(std::int8_t source, KQCommBuffer* buffer) : KQGEHandshakeMessage(source, buffer) {
        this->DecodeAll(buffer);
    }
    KQGEPlayerInfoMessage(const KQGEPlayerInfoMessage& other);
    ~KQGEPlayerInfoMessage() override;
    void Process(KQConnection* connection) override;

    const KQArray<KQObject*>& GetRecords() const { return mInfoRec; }

private:
    friend KQControlMessage;
    bool EncodeFields(KQCommBuffer* buffer) const;
    bool DecodeFields(KQCommBuffer* buffer);
    void DescribeFields(KQString* description) const;
    void ReleaseRecords();

    KQArray<KQObject*> mInfoRec{4};
};

// 3006: the host accepts the client and names its system id.
class KQGEConnectionAcceptedMessage final
    : public KQGEHandshakeMessage<KQGEConnectionAcceptedMessage, kMessageType_ConnectionAccepted> {
public:
    static constexpr const char* kName = "KQGEConnectionAcceptedMessage";
    explicit KQGEConnectionAcceptedMessage(std::uint8_t assignedID) : mAssignedID(assignedID) {}
    KQGEConnectionAcceptedMessage(std::int8_t source, KQCommBuffer* buffer) : KQGEHandshakeMessage(source, buffer) {
        this->DecodeAll(buffer);
    }
    KQGEConnectionAcceptedMessage(const KQGEConnectionAcceptedMessage&) = default;
    void Process(KQConnection* connection) override;

    std::uint8_t GetAssignedID() const { return mAssignedID; }

private:
    friend KQControlMessage;
    bool EncodeFields(KQCommBuffer* buffer) const { return buffer->Encode(static_cast<std::int8_t>(mAssignedID)); }
    bool DecodeFields(KQCommBuffer* buffer);
    void DescribeFields(KQString* description) const;

    std::uint8_t mAssignedID = 250;
};

// 3007: the host ends the connection and says why.
class KQGEDisconnectionMessage final : public KQGEHandshakeMessage<KQGEDisconnectionMessage, kMessageType_Disconnection> {
public:
    static constexpr const char* kName = "KQGEDisconnectionMessage";
    explicit KQGEDisconnectionMessage(std::int16_t reason);
    KQGEDisconnectionMessage(std::int8_t source, KQCommBuffer* buffer) : KQGEHandshakeMessage(source, buffer) {
        this->DecodeAll(buffer);
    }
    KQGEDisconnectionMessage(const KQGEDisconnectionMessage&) = default;
    void Process(KQConnection* connection) override;

    std::int16_t GetReason() const { return mReason; }

private:
    friend KQControlMessage;
    bool EncodeFields(KQCommBuffer* buffer) const { return buffer->Encode(static_cast<std::int8_t>(mReason)); }
    bool DecodeFields(KQCommBuffer* buffer);
    void DescribeFields(KQString* description) const;

    std::int16_t mReason = -1;
};

// 3008: the client's answer to a password request: the type and the proof of the password
// (VokPasswordProof.h), never the password.
class KQGEPasswordMessage final : public KQGEHandshakeMessage<KQGEPasswordMessage, kMessageType_Password> {
public:
    static constexpr const char* kName = "KQGEPasswordMessage";
    KQGEPasswordMessage(std::uint8_t type, const char* proof) : mType(type), mProof(proof ? proof : "") {}
    KQGEPasswordMessage(std::int8_t source, KQCommBuffer* buffer) : KQGEHandshakeMessage(source, buffer) {
        this->DecodeAll(buffer);
    }
    KQGEPasswordMessage(const KQGEPasswordMessage&) = default;
    void Process(KQConnection* connection) override;

    std::uint8_t GetPasswordType() const { return mType; }
    const KQString& GetProof() const { return mProof; }

private:
    friend KQControlMessage;
    bool EncodeFields(KQCommBuffer* buffer) const {
        return buffer->Encode(static_cast<std::int8_t>(mType)) && buffer->Encode(mProof);
    }
    bool DecodeFields(KQCommBuffer* buffer);
    void DescribeFields(KQString* description) const;

    std::uint8_t mType = 255;
    KQString mProof;
};

// 3009: the host asks for the password of a type, with a fresh random challenge.
class KQGEPasswordRequestMessage final
    : public KQGEHandshakeMessage<KQGEPasswordRequestMessage, kMessageType_PasswordRequest> {
public:
    static constexpr const char* kName = "KQGEPasswordRequestMessage";
    KQGEPasswordRequestMessage(std::uint8_t type, const std::uint8_t challenge[kPasswordChallengeSize]);
    KQGEPasswordRequestMessage(std::int8_t source, KQCommBuffer* buffer) : KQGEHandshakeMessage(source, buffer) {
        this->DecodeAll(buffer);
    }
    KQGEPasswordRequestMessage(const KQGEPasswordRequestMessage&) = default;
    void Process(KQConnection* connection) override;

    std::uint8_t GetPasswordType() const { return mType; }
    const std::uint8_t* GetChallenge() const { return mChallenge; }

private:
    friend KQControlMessage;
    bool EncodeFields(KQCommBuffer* buffer) const {
        return buffer->Encode(static_cast<std::int8_t>(mType)) &&
               buffer->Encode(mChallenge, static_cast<std::uint16_t>(kPasswordChallengeSize));
    }
    bool DecodeFields(KQCommBuffer* buffer);
    void DescribeFields(KQString* description) const;

    std::uint8_t mType = 255;
    std::uint8_t mChallenge[kPasswordChallengeSize] = {};
};
