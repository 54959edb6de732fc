// KQMessageSend: the one way to send a new message: KQSendMessage makes a message of an id,
// lets a fill function add its payloads (and set a destination), hands it to a route (one of
// the bus's static send and post functions, with its channel and flag) and releases it.
#pragma once

#include <cstdint>

#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"

// One of IKQGameMessageMgr's static send and post functions, with the channel and the
// immediate flag it is called with.
class KQMessageRoute {
public:
    static constexpr KQMessageRoute Send(bool immediate = false) { return {Way::kSend, 0, immediate}; }
    static constexpr KQMessageRoute Post() { return {Way::kPost, 0, false}; }
    // The manager's SendNow: delivered at once, whatever buffer requests are open.
    static constexpr KQMessageRoute SendNow(bool immediate = false) { return {Way::kSendNow, 0, immediate}; }
    static constexpr KQMessageRoute SendLocal() { return {Way::kSendLocal, 0, false}; }
    static constexpr KQMessageRoute PostLocal() { return {Way::kPostLocal, 0, false}; }
    static constexpr KQMessageRoute SendScope0(std::uint8_t channel) { return {Way::kSendScope0, channel, false}; }
    static constexpr KQMessageRoute SendScope2(std::uint8_t channel) { return {Way::kSendScope2, channel, false}; }
    static constexpr KQMessageRoute SendAll(std::uint8_t channel) { return {Way::kSendAll, channel, false}; }
    static constexpr KQMessageRoute MasterSend(std::uint8_t channel, bool immediate = false) {
        return {Way::kMasterSend, channel, immediate};
    }
    static constexpr KQMessageRoute MasterSendScope0(std::uint8_t channel) {
        return {Way::kMasterSendScope0, channel, false};
    }
    static constexpr KQMessageRoute MasterSendScope3(std::uint8_t channel, bool immediate = false) {
        return {Way::kMasterSendScope3, channel, immediate};
    }
    static constexpr KQMessageRoute MasterSendAll(std::uint8_t channel, bool immediate = false) {
        return {Way::kMasterSendAll, channel, immediate};
    }
    static constexpr KQMessageRoute MasterPostScope0(std::uint8_t channel) {
        return {Way::kMasterPostScope0, channel, false};
    }
    static constexpr KQMessageRoute MasterPostAll(std::uint8_t channel, bool immediate = false) {
        return {Way::kMasterPostAll, channel, immediate};
    }

    // Hands the message to the route's function; the caller keeps its reference.
    void Deliver(KQGameMessage* msg) const;

private:
    enum class Way : std::uint8_t {
        kSend,
        kPost,
        kSendNow,
        kSendLocal,
        kPostLocal,
        kSendScope0,
        kSendScope2,
        kSendAll,
        kMasterSend,
        kMasterSendScope0,
        kMasterSendScope3,
        kMasterSendAll,
        kMasterPostScope0,
        kMasterPostAll,
    };
    constexpr KQMessageRoute(Way way, std::uint8_t channel, bool immediate)
        : mWay(way), mChannel(channel), mImmediate(immediate) {}

    Way mWay;
    std::uint8_t mChannel;
    bool mImmediate;
};

// Makes a message of the id, calls fill(msg) to add its payloads, delivers it by the route
// and releases it. Answers false, sending nothing, when no message could be made.
template <typename Fill>
bool KQSendMessage(std::uint16_t id, KQMessageRoute route, Fill&& fill) {
    KQGameMessage* msg = KQGameMessage::Create(id);
    if (!msg) return false;
    fill(msg);
    route.Deliver(msg);
    msg->Release();
    return true;
}

// A message that carries no payload.
inline bool KQSendMessage(std::uint16_t id, KQMessageRoute route) {
    return KQSendMessage(id, route, [](KQGameMessage*) {});
}
