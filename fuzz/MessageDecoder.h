// Fuzz bytes as game messages: each message an index into the target's table of ids, then
// up to seven typed payloads (a kind byte, then its value); nested messages one level deep.
#pragma once

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "core/math/KQVector.h"
#include "frame/messages/KQGameMessage.h"
#include "sim/payloads/TeamMemberInfo.h"

namespace tavrin::fuzz {

// Builds game messages by drawing every choice from the one read position inherited from
// ByteReader, so each byte taken shifts the meaning of all that follow. Message picks an id from
// the table and hands over to MessageOf, which creates the message and calls Payload for each
// value. Payload may call Message again for a nested message, with the depth passed along to stop
// the recursion.
class MessageDecoder : public ByteReader {
public:
    // The table is kept by pointer, not copied, so it must outlive the decoder. It must hold at
    // least one id, even for callers that use only MessageOf, because nested messages are drawn
    // from it.
    MessageDecoder(const std::uint8_t* data, std::size_t size, const std::uint16_t* ids, std::size_t numIDs)
        : ByteReader(data, size), mIDs(ids), mNumIDs(numIDs) {}
    // A new message (one reference, the caller's).
    KQGameMessage* Message(int depth = 0) { return MessageOf(mIDs[Byte() % mNumIDs], depth); }
    // The same with an id the caller chose.
    KQGameMessage* MessageOf(std::uint16_t id, int depth = 0) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        const int payloads = Byte() % 8;
        // Ends early when the bytes run out, so a message can carry fewer payloads than its count
        // announced.
        for (int i = 0; i < payloads && More(); ++i) Payload(msg, depth);
        return msg;
    }

private:
    void Payload(KQGameMessage* msg, int depth) {
        switch (Byte() % 14) {
            case 0: msg->AddPayload(Byte() != 0); break;
            case 1: msg->AddPayload(static_cast<char>(Byte())); break;
            case 2: msg->AddPayload(static_cast<unsigned char>(Byte())); break;
            case 3: msg->AddPayload(Value<unsigned short>()); break;
            case 4: msg->AddPayload(Value<int>()); break;
            // The remainder keeps the value within 0 to 69999, a little past the 16-bit range:
            // 70005 becomes 5, while 65536 stays.
            case 5: msg->AddPayload(static_cast<unsigned int>(Value<std::uint32_t>() % 70000)); break;
            case 6: msg->AddPayloadULong(Value<std::uint32_t>()); break;
            case 7: msg->AddPayload(Value<float>()); break;
            case 8: msg->AddPayload(KQVector3(Value<float>(), Value<float>(), Value<float>())); break;
            case 9: {
                char text[64] = {};
                // At most 63 characters, so the last byte of the zeroed buffer stays the
                // terminator.
                const std::size_t length = Byte() % sizeof(text);
                for (std::size_t k = 0; k < length && More(); ++k) text[k] = static_cast<char>(Byte());
                msg->AddPayload(static_cast<const char*>(text));
                break;
            }
            case 10:
                // At depth 1 this kind adds nothing but still uses up one of the payload turns.
                if (depth == 0) {
                    KQGameMessage* inner = Message(1);
                    msg->AddPayload(static_cast<KQObject*>(inner));
                    inner->Release();
                }
                break;
            case 11: msg->AddPayloadInt64(Value<std::int64_t>()); break;
            case 12: {
                // A fire-team member record, as a force creation or a respawn sends it.
                TeamMemberInfo* member = TeamMemberInfo::Create();
                member->SetGameObjectID(Value<std::uint32_t>());
                member->SetCompany(Value<std::uint32_t>());
                member->SetPlatoon(Value<std::uint32_t>());
                member->SetFireTeam(Value<std::uint32_t>());
                member->SetMemberIndex(Value<std::uint32_t>());
                member->SetPlayer(static_cast<std::uint8_t>(Byte()));
                const std::uint8_t flags = static_cast<std::uint8_t>(Byte());
                // Three low bits are used: 5 sets respawned and player controlled, but not platoon
                // leader.
                member->SetRespawned(flags & 1);
                member->SetPlatoonLeader(flags & 2);
                member->SetPlayerControlled(flags & 4);
                msg->AddPayload(static_cast<KQObject*>(member));
                member->Release();
                break;
            }
            default: msg->AddPayload(KQVector2(Value<float>(), Value<float>())); break;
        }
    }

    const std::uint16_t* mIDs;
    std::size_t mNumIDs;
};

}  // namespace tavrin::fuzz
