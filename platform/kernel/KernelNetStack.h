// The console network stack over Linux: start-up and clean-up of the stack and of the
// socket layer, the console's own address, address conversions, key exchange keys,
// random bytes and the link status. The datagram sockets themselves are not here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

// A console address: the IPv4 address (network byte order) in the first four bytes,
// zeros after. All zeros is no address.
struct ConsoleAddress {
    std::uint8_t bytes[36];
};
// The key id of a session under which a console is reached, and its key.
struct KeyId {
    std::uint8_t bytes[8];
};
struct Key {
    std::uint8_t bytes[16];
};
// An IPv4 address in network byte order, and a UDP end point with its port in host order.
struct Ipv4Address {
    std::uint8_t bytes[4];
};
struct Ipv4Endpoint {
    Ipv4Address address;
    std::uint16_t port;
};

// Starts and stops the stack: 0 on success. The secure flag is recorded; Linux has
// nothing to start and no security layer to bypass.
int NetStackStartup(bool secure);
int NetStackCleanup();
bool NetStackStarted();
bool NetStackSecure();

// The socket layer's version words: the major version in the low byte, the minor one in
// the high byte (1.1 is 0x0101). Start-up grants the asked version when it is 1.1 or
// later (1.1 at most), and answers 0; an older one is refused with a non-zero code.
inline constexpr std::uint16_t kSocketVersion11 = 0x0101;
int SocketLayerStartup(std::uint16_t requestedVersion, std::uint16_t* grantedVersion);
int SocketLayerCleanup();

// The network bind host: the address the console calls its own. "" or null clears it,
// so that the first IPv4 address of an interface that is up (loopback excluded) is
// taken. False, leaving the setting as it was, for text that is not a dotted IPv4 address.
bool SetNetBindHost(const char* dottedAddress);
// The dotted text of the setting, "" when none is set.
const char* GetNetBindHost();

// The console's own address: the bind host, else the first IPv4 address of an interface
// that is up other than loopback. False, with out all zeros, when none is known.
bool GetTitleAddress(ConsoleAddress* out);

// Exact conversions both ways. A console address that is all zeros, or the address
// 0.0.0.0, does not convert (false, out untouched). The key id of a converted IPv4
// address is all zeros.
bool ConsoleAddressToIpv4(const ConsoleAddress& address, const KeyId& keyId, Ipv4Address* out);
bool Ipv4ToConsoleAddress(const Ipv4Address& address, ConsoleAddress* out, KeyId* keyId);

// Key exchange keys, as bookkeeping only: they protect nothing here. Create answers 0 with
// a fresh id and key from the system's random source; Register answers 0, or
// kKeyTableFull once kMaxRegisteredKeys are registered (a registered id again replaces its
// key); Unregister answers 0, or kKeyNotRegistered.
inline constexpr int kMaxRegisteredKeys = 64;
inline constexpr int kKeyTableFull = 1;
inline constexpr int kKeyNotRegistered = 2;
inline constexpr int kKeyNoRandom = 3;
int CreateKey(KeyId* keyId, Key* key);
int RegisterKey(const KeyId& keyId, const Key& key);
int UnregisterKey(const KeyId& keyId);
int RegisteredKeyCount();

// Fills size bytes from the system's random source; false when it cannot.
bool RandomBytes(void* out, std::size_t size);

// An interface other than loopback is up and running; always true while the bind host
// is a loopback address.
bool IsLinkActive();

}  // namespace plat
