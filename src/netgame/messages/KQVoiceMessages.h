// KQVoiceFromClientMessage and KQVoiceToClientMessage: voice chat on the wire: a talker's block
// of voice data from the talking console to the chat master, and from the master to the
// consoles of those who hear it. The game message's data payload aims into the message's own
// 256-byte buffer.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "netgame/messages/KQAdapterMessage.h"

inline constexpr std::uint16_t kMessageType_VoiceFromClient = 3011;
inline constexpr std::uint16_t kMessageType_VoiceToClient = 3012;
inline constexpr std::uint16_t kClassID_KQVoiceFromClientMessage = 174;
inline constexpr std::uint16_t kClassID_KQVoiceToClientMessage = 175;
// A block holds 1 to 255 bytes of voice.
inline constexpr std::uint32_t kVoiceDataSize = 256;
inline constexpr std::uint32_t kMaxVoiceBlock = kVoiceDataSize - 1;

// A block of voice bytes as a payload of its own: the message that holds it keeps its voice
// whatever becomes of the message it was copied from. It never travels (no class registers it).
class KQVoiceBlock : public KQObject {
public:
    static constexpr std::uint16_t kClassID = 176;
    // A new block with one reference, holding a copy of the size bytes (at most 255).
    static KQVoiceBlock* Create(const void* data, std::uint32_t size);
    std::uint16_t GetClassID() const override { return kClassID; }
    void Read(std::istream&) override {}
    void Write(std::ostream&) const override {}
    std::uint8_t* Data() { return mData; }

protected:
    KQVoiceBlock() = default;

private:
    std::uint8_t mData[kVoiceDataSize] = {};
};

// What the two share: the voice buffer, their pool of slots, and the reading and writing of
// the talker, the size and the bytes.
class KQVoiceMessage : public KQAdapterMessage {
public:
    bool IsUnreliable() const override { return false; }
    bool IsVoice() const override { return true; }
    const std::uint8_t* GetVoiceData() const { return mVoiceData; }

    static void* operator new(std::size_t size);
    static void operator delete(void* slot);

protected:
    using KQAdapterMessage::KQAdapterMessage;
    // The payloads from first on are (talker u8, size u8, data pointer) with a size of 1 to
    // 255 and a data pointer.
    static bool HoldsVoice(const KQGameMessage* msg, std::uint32_t first);
    // Header, the leading payloads (chars or bytes), talker, size and the bytes.
    void WriteVoice(std::ostream& out, std::uint32_t first) const;
    // A new game message of the id: header, a group char when asked, talker, size and the
    // bytes into mVoiceData, and the pointer payload to it. False for a size of 0, bytes the
    // body does not hold, or a cut header.
    bool ReadVoice(std::istream& in, std::uint16_t id, bool withGroup);
    // A copy of the game message whose data payload aims at this message's buffer.
    void TakeVoiceCopy(const KQVoiceMessage& other, std::uint32_t dataIndex);

    std::uint8_t mVoiceData[kVoiceDataSize] = {};
};

// kMsgID_LocalVoiceChat (106) from a client to the host; a copy or clone holds its own bytes. After the header the sender byte
// (the talking console) stands where the other classes have the scope flags; the host takes
// the message only when that byte names the console whose connection it came on.
class KQVoiceFromClientMessage : public KQVoiceMessage,
                                 public KQAdapterRegistration<KQVoiceFromClientMessage, kMessageType_VoiceFromClient> {
public:
    KQVoiceFromClientMessage() : KQVoiceMessage(kMessageType_VoiceFromClient) {}
    KQVoiceFromClientMessage(std::int8_t source, KQCommBuffer* buffer);
    KQVoiceFromClientMessage(const KQVoiceFromClientMessage& other);
    KQVoiceFromClientMessage& operator=(const KQVoiceFromClientMessage&) = delete;

    std::uint16_t GetClassID() const override { return kClassID_KQVoiceFromClientMessage; }
    KQMessage* Clone() const override { return new KQVoiceFromClientMessage(*this); }
    void Describe(KQString* description) const override { DescribeAs("KQVoiceFromClientMessage", description); }
    bool CanCarry(const KQGameMessage* msg) const override { return HoldsVoice(msg, 0); }
    bool Encode(KQCommBuffer* buffer) const override;
    void WriteBin(std::ostream& out) const override { WriteVoice(out, 0); }
    bool ReadBin(std::istream& in) override;
};

// kMsgID_RemoteVoiceChat (107) from the host: talker group, talker, size and the bytes. A copy
// or clone holds its own bytes. Only the master of the chat channel's messages are delivered.
class KQVoiceToClientMessage : public KQVoiceMessage,
                               public KQAdapterRegistration<KQVoiceToClientMessage, kMessageType_VoiceToClient> {
public:
    KQVoiceToClientMessage() : KQVoiceMessage(kMessageType_VoiceToClient) {}
    KQVoiceToClientMessage(std::int8_t source, KQCommBuffer* buffer);
    KQVoiceToClientMessage(const KQVoiceToClientMessage& other);
    KQVoiceToClientMessage& operator=(const KQVoiceToClientMessage&) = delete;

    std::uint16_t GetClassID() const override { return kClassID_KQVoiceToClientMessage; }
    KQMessage* Clone() const override { return new KQVoiceToClientMessage(*this); }
    void Describe(KQString* description) const override { DescribeAs("KQVoiceToClientMessage", description); }
    bool CanCarry(const KQGameMessage* msg) const override;
    void WriteBin(std::ostream& out) const override { WriteVoice(out, 1); }
    bool ReadBin(std::istream& in) override;
    void Process(KQConnection* connection) override;
};

// The creators of both classes in the class registry.
void VokRegisterVoiceClasses();
