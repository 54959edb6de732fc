// KQNetwork: the base of every network end point: its settings, the registry of the message
// types it can receive, the pause switch, and the dispatch of what arrived on a connection.
#pragma once

#include <cstdint>

#include "transport/network/KQMessage.h"

class KQAddress;
class KQConnection;
class KQNetworkInfo;

class KQNetwork {
public:
    KQNetwork(KQNetworkInfo* info, void* userValue);
    virtual ~KQNetwork();
    KQNetwork(const KQNetwork&) = delete;
    KQNetwork& operator=(const KQNetwork&) = delete;

    virtual void Shutdown() = 0;
    virtual void ProcessOutgoing() = 0;
    virtual void ProcessIncoming() = 0;
    virtual bool IsActive() const = 0;

    bool IsInitialized() const { return mInitialized; }
    KQNetworkInfo* NetworkInfo() const { return mNetworkInfo; }
    void* UserValue() const { return mUserValue; }

    // The same creator again changes nothing; another one for a registered type makes
    // every later message of the type a logged drop until the type is unregistered.
    void RegisterMessageType(std::uint16_t type, KQMessageCreator creator);
    void UnregisterMessageType(std::uint16_t type);
    const KQMessageRegistry& Registry() const { return mRegistry; }

    void PauseMessageProcessing() { mMessageProcessingPaused = true; }
    void ResumeMessageProcessing() { mMessageProcessingPaused = false; }
    bool IsMessageProcessingPaused() const { return mMessageProcessingPaused; }

    // Services the connection once, then processes its waiting messages while this network
    // is active, *connection is set (a Process may clear it) and processing is not paused.
    void ProcessConnection(KQConnection** connection);

protected:
    // The network id of a peer whose message came on a shared connection by its address
    // (kUnknownNetworkID: none, and the message keeps its address).
    virtual std::int8_t NetworkIDOfSource(const KQConnection& connection, const KQAddress& source) const;

    bool mInitialized = false;
    KQNetworkInfo* mNetworkInfo = nullptr;

private:
    // What a type registered with two creators builds: nothing, and a log line.
    static KQMessage* DuplicateHandler(std::int8_t sourceID, KQAddress* sourceAddress, KQCommBuffer* buffer);

    void* mUserValue = nullptr;
    KQMessageRegistry mRegistry;
    bool mMessageProcessingPaused = false;
};
