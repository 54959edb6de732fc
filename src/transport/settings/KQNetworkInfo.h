// KQNetworkInfo: the settings of one network type: its capabilities, the addresses of its
// well-known logical ports, how its ports are made, and the transport's tuning constants.
#pragma once

#include <cstdint>

class KQAddress;
class KQCommPort;
class KQHostPort;

// The base answers every operation a network type may not offer with "not supported":
// the assertion "false" and failure (no address is set).
class KQNetworkInfo {
public:
    virtual ~KQNetworkInfo() = default;

    // The transport's input/output thread; true when it runs.
    virtual bool StartThread() { return false; }
    virtual void StopThread() {}
    virtual std::int32_t Type() const = 0;
    virtual bool IsInitialized() const { return true; }
    virtual bool CanMulticast() const { return false; }
    virtual bool SupportsSpecificVoiceChannel() const { return false; }
    virtual bool SupportsUnreliableData() const { return false; }
    virtual bool SupportsDiagnostics() const { return false; }
    virtual bool SupportsMessageBundling() const { return false; }
    virtual std::uint16_t MaxBundleSize() const { return 0; }

    virtual bool GetLocalOrderedReliableAddress(KQAddress* address) const;
    virtual bool GetLocalUnorderedReliableAddress(KQAddress* address) const;
    virtual bool GetLocalUnreliableAddress(KQAddress* address) const;
    virtual bool GetLocalVoiceAddress(KQAddress* address) const;
    virtual bool GetBroadcastAddress(KQAddress* address) const;
    virtual bool GetGameInfoAddress(KQAddress* address) const;
    virtual bool GetHostOrderedReliableAddress(KQAddress* address) const;
    virtual bool GetHostUnorderedReliableAddress(KQAddress* address) const;
    virtual bool GetHostUnreliableAddress(KQAddress* address) const;
    virtual bool GetAuxiliaryUnreliableAddress(KQAddress* address) const;
    virtual bool GetHostVoiceAddress(KQAddress* address) const;
    virtual bool GetDiagnosticsAddress(KQAddress* address) const;
    virtual bool GetMulticastAddress(KQAddress* address) const;
    virtual bool GetServerOrderedReliableAddress(const KQAddress& peer, KQAddress* address) const;
    virtual bool GetServerUnorderedReliableAddress(const KQAddress& peer, KQAddress* address) const;
    virtual bool GetServerUnreliableAddress(const KQAddress& peer, KQAddress* address) const;
    virtual bool GetServerVoiceAddress(const KQAddress& peer, KQAddress* address) const;

    // The caller owns what is made; none when the type cannot make it.
    virtual KQHostPort* CreateHostPort(const KQAddress& address) = 0;
    virtual KQCommPort* CreateCommPort(const KQAddress& address, std::uint16_t bufferSize) = 0;
    virtual KQCommPort* CreateCommPort(const KQAddress& address) = 0;

    virtual bool GetMulticastPeerAddress(const KQAddress& address, KQAddress* other) const;

protected:
    // The answer of an operation this network type does not offer.
    static bool NotSupported();
};
