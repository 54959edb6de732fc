// KQXboxQDPNetworkInfo: the console form of the QDP settings: network type 4, the game
// port, the console's own address, the well-known logical ports and the session keys.
#pragma once

#include <cstdint>

#include "core/containers/KQMap.h"
#include "transport/address/KQAddress.h"
#include "transport/address/KQAddressTypes.h"
#include "transport/settings/KQQDPNetworkInfo.h"

// The well-known logical ports.
inline constexpr std::uint8_t kQDPHostReliablePort = 254;
inline constexpr std::uint8_t kQDPHostUnreliablePort = 253;
inline constexpr std::uint8_t kQDPVoiceLogicalPort = 252;
inline constexpr std::uint8_t kQDPGameInfoPort = 251;
inline constexpr std::uint8_t kQDPAuxiliaryUnreliablePort = 250;
// Where a server listens for the development diagnostics tool, when it does.
inline constexpr std::uint8_t kQDPDiagnosticsPort = 249;
// The comm ports' default buffer size, and the voice port's always.
inline constexpr std::uint16_t kDefaultCommPortBufferSize = 4096;

// Game networking makes one, with the game port, and hands it to every network it makes.
class KQXboxQDPNetworkInfo : public KQQDPNetworkInfo {
public:
    explicit KQXboxQDPNetworkInfo(std::uint16_t gamePort);
    ~KQXboxQDPNetworkInfo() override;

    bool StartThread() override;
    void StopThread() override;
    std::int32_t Type() const override { return 4; }
    std::uint16_t MaximumPacketPayloadSize() const override { return 1300; }
    // Off unless a development build asks for it: a server then also listens for a
    // diagnostics tool on this machine (KQServer::ActivateDiagnosticsPort).
    bool SupportsDiagnostics() const override { return mDiagnosticsEnabled; }
    void EnableDiagnostics(bool enabled);

    // This console's addresses: the title address, the host key id and the game port.
    bool GetLocalOrderedReliableAddress(KQAddress* address) const override;
    bool GetLocalUnorderedReliableAddress(KQAddress* address) const override;
    bool GetLocalUnreliableAddress(KQAddress* address) const override;
    bool GetLocalVoiceAddress(KQAddress* address) const override;
    bool GetBroadcastAddress(KQAddress* address) const override;
    bool GetGameInfoAddress(KQAddress* address) const override;
    bool GetHostOrderedReliableAddress(KQAddress* address) const override;
    bool GetHostUnorderedReliableAddress(KQAddress* address) const override;
    bool GetHostUnreliableAddress(KQAddress* address) const override;
    bool GetAuxiliaryUnreliableAddress(KQAddress* address) const override;
    bool GetHostVoiceAddress(KQAddress* address) const override;
    // Own address, ordered reliable kind, kQDPDiagnosticsPort; unsupported while off.
    bool GetDiagnosticsAddress(KQAddress* address) const override;
    // A server's addresses: the peer's host and port with the kind and logical port.
    bool GetServerOrderedReliableAddress(const KQAddress& peer, KQAddress* address) const override;
    bool GetServerUnorderedReliableAddress(const KQAddress& peer, KQAddress* address) const override;
    bool GetServerUnreliableAddress(const KQAddress& peer, KQAddress* address) const override;
    bool GetServerVoiceAddress(const KQAddress& peer, KQAddress* address) const override;

    // A host port on the multiplexer; a comm port of the address's kind (ordered, unordered,
    // unreliable, voice: the voice port's buffers always kDefaultCommPortBufferSize); none
    // for another kind, an address of another network or no multiplexer.
    KQHostPort* CreateHostPort(const KQAddress& address) override;
    KQCommPort* CreateCommPort(const KQAddress& address, std::uint16_t bufferSize) override;
    KQCommPort* CreateCommPort(const KQAddress& address) override {
        return CreateCommPort(address, kDefaultCommPortBufferSize);
    }

    std::uint16_t GamePort() const { return mGamePort; }

    // The console's hosted session: a fresh key made and registered; a given pair
    // registered in place of the last one (0, or the network stack's refusal, which leaves
    // no host session registered); and the registration undone.
    void CreateHostSession();
    int RegisterHostSession(const XNKEY& key, const XNKID& keyId);
    void UnregisterHostSession();
    // A peer console's session key, under its console address (one entry per address).
    void RegisterXboxAddress(const XNADDR& address, const XNKEY& key, const XNKID& keyId);

    bool IsXboxHostSessionRegistered() const { return mHostXboxAddressRegistered; }
    // The host session's key and key id (zero until one is registered).
    const XNKEY& GetHostKey() const;
    const XNKID& GetHostKeyId() const;
    std::int32_t RegistrationCount() const { return mRegistrations.GetCount(); }

    // The console's title address, fetched once per process by the first construction.
    static bool HostLocalAddressKnown() { return sHostLocalAddressKnown; }
    static const XNADDR& HostLocalAddress() { return sHostLocalAddress; }
    // Forgets it, so that the next construction asks again (tests that change the bind host).
    static void ForgetHostLocalAddress();

private:
    struct Registration {
        XNKEY key{};
        XNKID keyId{};
    };
    // An address of this console of the kind at the logical port.
    bool GetOwnAddress(KQAddress* address, std::int32_t type, std::uint8_t logicalPort) const;
    static bool GetServerAddress(const KQAddress& peer, KQAddress* address, std::int32_t type,
                                 std::uint8_t logicalPort);

    std::uint16_t mGamePort;
    bool mDiagnosticsEnabled = false;
    bool mHostXboxAddressRegistered = false;
    XNKEY mHostKey{};
    XNKID mHostKeyId{};
    KQMap<XNADDRIDX, Registration> mRegistrations;

    static bool sHostLocalAddressKnown;
    static XNADDR sHostLocalAddress;
};
