// KQGameNetwork: the base of a game's server and client: the whole outward interface of
// an end point, the per-second byte throttle its connections' ports count down, the ports'
// buffer size override, the hand-over to another end point, and the logging hooks.
#pragma once

#include <cstdint>

#include "core/containers/KQSet.h"
#include "transport/network/KQNetwork.h"

class KQAddress;
class KQMessage;

using KQDestinationSet = KQSet<std::int8_t>;

// The base refuses every send: the assertion "false" and false.
class KQGameNetwork : public KQNetwork {
public:
    KQGameNetwork(KQNetworkInfo* info, void* userValue);
    ~KQGameNetwork() override;

    // Refill the throttle's budgets once per calendar second.
    void ProcessOutgoing() override;
    void ProcessIncoming() override;
    virtual KQGameNetwork* TakeOver(KQGameNetwork* otherNetwork) = 0;
    virtual bool SendMulticast(KQMessage* message, const KQDestinationSet& destinations);
    virtual bool SendReliable(KQMessage* message, std::int8_t destination);
    virtual bool ReservedSend8(KQMessage* message, std::int32_t value);
    virtual bool SendUnreliableToAll(KQMessage* message, const KQDestinationSet& destinations);
    virtual bool SendUnreliable(KQMessage* message, std::int8_t destination);
    virtual bool SendVoice(KQMessage* message, std::int8_t destination);
    virtual bool ReservedSend12(KQMessage* message, std::int32_t value);
    virtual bool SendVoiceToAll(KQMessage* message, const KQDestinationSet& destinations);
    virtual bool SupportsUnreliableData() const;
    virtual std::int8_t MachineNetworkID() const = 0;
    virtual void AssociateUnreliablePort(std::int8_t networkID, const KQAddress& address);
    virtual void SetDataThrottle(std::uint16_t rate);
    virtual void ClearDataThrottle();
    virtual void HandleConnection(std::int8_t networkID);
    virtual void HandleDisconnection(std::int8_t networkID);
    virtual void HandleSwitchToBegin();
    virtual void HandleSwitchToEnd();
    virtual void CheckDestination(KQGameNetwork* newNetwork);
    virtual void HandleSwitchFromBegin();
    virtual void HandleSwitchFromEnd();

    // Each sends, deletes the message (also when the send failed) and answers the send.
    bool SendMulticastAndDelete(KQMessage* message, const KQDestinationSet& destinations);
    bool SendReliableAndDelete(KQMessage* message, std::int8_t destination);
    bool ReservedSend8AndDelete(KQMessage* message, std::int32_t value);
    bool SendUnreliableToAllAndDelete(KQMessage* message, const KQDestinationSet& destinations);
    bool SendUnreliableAndDelete(KQMessage* message, std::int8_t destination);
    bool SendVoiceAndDelete(KQMessage* message, std::int8_t destination);
    bool ReservedSend12AndDelete(KQMessage* message, std::int32_t value);
    bool SendVoiceToAllAndDelete(KQMessage* message, const KQDestinationSet& destinations);

    bool IsThrottlingIO() const { return mThrottling; }
    std::uint16_t ThrottleRate() const { return mThrottleRate; }
    // The budgets the connections' ports count down (SetDataBudgets of a connection).
    std::uint16_t* ReceiveBudget() { return &mReceiveBudget; }
    std::uint16_t* TransmitBudget() { return &mTransmitBudget; }
    // This network's budgets while it throttles, else none, on a connection with a port.
    void ApplyDataBudgets(KQConnection* connection);

    // 0 changes nothing.
    void SetOverrideBufferSize(std::uint16_t newBufferSize);
    bool OverideBufferSize() const { return mOverrideBufferSize; }
    std::uint16_t OverrideBufferSizeValue() const { return mBufferSize; }

    // This end point's throttle, override and pause state onto the one taking its place.
    void TakeOverState(KQGameNetwork* otherNetwork);

private:
    void RefillBudgets();
    // The log line of a hook, with the end point's address.
    void LogHook(const char* text, bool withID, std::int8_t networkID) const;

    bool mThrottling = false;
    std::uint32_t mLastRefill = 0;
    std::uint16_t mThrottleRate = 0;
    std::uint16_t mReceiveBudget = 0;
    std::uint16_t mTransmitBudget = 0;
    bool mOverrideBufferSize = false;
    std::uint16_t mBufferSize = 0;
};
