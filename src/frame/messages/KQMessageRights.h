// KQMessageRights: who may send a message that may come from another console (declared at
// a processor's registration and applied by the message manager; a processor checks only the
// owner of the subject its payload names), and whether its payloads are the expected ones.
// A refusal writes one line on channel 0; the processor then returns without acting.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "frame/system/IKQSystemDirectory.h"
#include "frame/system/KQSystemID.h"

class KQGameMessage;

// Who may send a message. A message made on this console passes every rule; the rules
// sort the messages that arrived from other consoles.
enum class KQSenderRule : std::uint8_t {
    kLocalOnly,       // none from another console
    kMasterOfChannel, // the master system of the channel
    kOwnerOfPlayer,   // the system the player belongs to
    kAnyone,
    // a system of the session other than this console, which the processor then checks
    // against the owner of the player or object the payload names: only in a registration
    kOwnerOfSubject,
};

struct KQSenderRight {
    KQSenderRule mRule = KQSenderRule::kLocalOnly;
    std::uint8_t mArgument = 0;  // the channel, or the player's byte

    static constexpr KQSenderRight LocalOnly() { return {KQSenderRule::kLocalOnly, 0}; }
    static constexpr KQSenderRight MasterOf(std::uint8_t channel) { return {KQSenderRule::kMasterOfChannel, channel}; }
    static constexpr KQSenderRight OwnerOf(std::uint8_t playerID) { return {KQSenderRule::kOwnerOfPlayer, playerID}; }
    static constexpr KQSenderRight Anyone() { return {KQSenderRule::kAnyone, 0}; }
    static constexpr KQSenderRight Owner() { return {KQSenderRule::kOwnerOfSubject, 0}; }
};

// Who may send a message to one processor, as its registration declares it: up to three
// rights, of which the sender must pass one. The default is this console only, so that a
// processor registered without rights cannot be reached from another console. The
// message manager applies them before it calls the processor.
class KQSenderRights {
public:
    static constexpr std::uint32_t kMaxRights = 3;

    constexpr KQSenderRights() = default;
    constexpr KQSenderRights(KQSenderRight a) : mRights{a}, mCount(1) {}
    constexpr KQSenderRights(KQSenderRight a, KQSenderRight b) : mRights{a, b}, mCount(2) {}
    constexpr KQSenderRights(KQSenderRight a, KQSenderRight b, KQSenderRight c) : mRights{a, b, c}, mCount(3) {}

    // This console's own systems alone; also the host (the master of the simulation
    // channel); also the owner of the subject, which the processor then checks; anyone.
    static constexpr KQSenderRights LocalOnly() { return {}; }
    static constexpr KQSenderRights Host() { return {KQSenderRight::MasterOf(kSystemChannel_Sim)}; }
    static constexpr KQSenderRights HostOrOwner() {
        return {KQSenderRight::MasterOf(kSystemChannel_Sim), KQSenderRight::Owner()};
    }
    static constexpr KQSenderRights Owner() { return {KQSenderRight::Owner()}; }
    static constexpr KQSenderRights Anyone() { return {KQSenderRight::Anyone()}; }

    std::uint32_t Count() const { return mCount; }
    const KQSenderRight* begin() const { return mRights; }
    const KQSenderRight* end() const { return mRights + mCount; }
    // True when no message is refused: one of the rights is kAnyone.
    constexpr bool AdmitsAll() const {
        for (std::uint32_t i = 0; i < mCount; ++i)
            if (mRights[i].mRule == KQSenderRule::kAnyone) return true;
        return false;
    }

private:
    KQSenderRight mRights[kMaxRights] = {};
    std::uint8_t mCount = 1;
};

// True when the message's sender may send it under one of the rights. Otherwise writes
// "<processor> - dropped <message name> (<id>) from system <sender>: <rule>" on channel
// 0 and answers false. An incoming message that names this console as its sender
// passes no rule but kAnyone.
bool KQMaySend(const KQGameMessage* msg, std::initializer_list<KQSenderRight> rights, const char* processor);
inline bool KQMaySend(const KQGameMessage* msg, KQSenderRight right, const char* processor) {
    return KQMaySend(msg, {right}, processor);
}
// The same for the rights of a registration: the message manager's check.
bool KQMaySend(const KQGameMessage* msg, const KQSenderRights& rights, const char* processor);

// True when the message holds at least these payloads with these classes, in order.
// Otherwise writes "<processor> - malformed <message name> (<id>), ignored" on channel 0,
// once per message id for the run, and answers false.
bool KQHasPayloads(const KQGameMessage* msg, std::initializer_list<std::uint16_t> classIDs, const char* processor);

// Forgets which refusals and malformed messages have been written: the message manager
// calls it as it starts, so that each run of the game in a process writes its own lines.
void KQForgetReportedMessages();
