// KQMessageRights: the checks a processor makes before it acts on a message that may come
// from another console: who may send it, and whether its payloads are the expected ones.
// A refusal writes one line on channel 0; the processor then returns without acting.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "frame/system/KQSystemID.h"

class KQGameMessage;

// Who may send a message. A message made on this console passes every rule; the rules
// sort the messages that arrived from other consoles.
enum class KQSenderRule : std::uint8_t {
    kLocalOnly,       // none from another console
    kMasterOfChannel, // the master system of the channel
    kOwnerOfPlayer,   // the system the player belongs to
    kAnyone,
};

struct KQSenderRight {
    KQSenderRule mRule = KQSenderRule::kLocalOnly;
    std::uint8_t mArgument = 0;  // the channel, or the player's byte

    static constexpr KQSenderRight LocalOnly() { return {KQSenderRule::kLocalOnly, 0}; }
    static constexpr KQSenderRight MasterOf(std::uint8_t channel) { return {KQSenderRule::kMasterOfChannel, channel}; }
    static constexpr KQSenderRight OwnerOf(std::uint8_t playerID) { return {KQSenderRule::kOwnerOfPlayer, playerID}; }
    static constexpr KQSenderRight Anyone() { return {KQSenderRule::kAnyone, 0}; }
};

// True when the message's sender may send it under one of the rights. Otherwise writes
// "<processor> - dropped <message name> (<id>) from system <sender>: <rule>" on channel
// 0 and answers false. An incoming message that names this console as its sender
// passes no rule but kAnyone.
bool KQMaySend(const KQGameMessage* msg, std::initializer_list<KQSenderRight> rights, const char* processor);
inline bool KQMaySend(const KQGameMessage* msg, KQSenderRight right, const char* processor) {
    return KQMaySend(msg, {right}, processor);
}

// True when the message holds at least these payloads with these classes, in order.
// Otherwise writes "<processor> - malformed <message name> (<id>), ignored" on channel 0,
// once per message id for the run, and answers false.
bool KQHasPayloads(const KQGameMessage* msg, std::initializer_list<std::uint16_t> classIDs, const char* processor);

// Forgets which refusals and malformed messages have been written: the message manager
// calls it as it starts, so that each run of the game in a process writes its own lines.
void KQForgetReportedMessages();
