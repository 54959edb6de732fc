/*
 * Keeps one process-wide record of the network stack: the started and secure flags, a bind host
 * and a table of keys, changed under one mutex. The started flag is only recorded: no other
 * function here tests it before working, so keys and addresses can be used before start-up too.
 * The console's own address comes from the bind host when one is set, otherwise from a scan of the
 * system's interfaces, and the link status consults the same two sources. Clean-up empties the key
 * table but leaves the bind host as it was.
 */
#include "platform/kernel/KernelNetStack.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace plat {

namespace {

struct NetStackState {
    std::mutex lock;
    bool started = false;
    bool secure = true;
    bool haveBindHost = false;
    Ipv4Address bindHost{};
    char bindHostText[INET_ADDRSTRLEN] = "";
    struct Registration {
        KeyId id;
        Key key;
    };
    // Slots 0 to keyCount - 1 are in use, in no fixed order. An id occurs there at most once,
    // because RegisterKey searches before it adds.
    Registration keys[kMaxRegisteredKeys];
    int keyCount = 0;
};

NetStackState& State() {
    static NetStackState state;
    return state;
}

bool IsZero(const void* bytes, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < size; ++i)
        if (p[i] != 0) return false;
    return true;
}

bool IsLoopback(const Ipv4Address& address) { return address.bytes[0] == 127; }

// The first IPv4 address of an interface that is up, loopback excluded; with running,
// only one that is also running.
bool FirstInterfaceAddress(bool running, Ipv4Address* out) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        // ifa_addr may be null for an interface without an address, so it is tested before its
        // family is read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        const unsigned flags = entry->ifa_flags;
        if (!(flags & IFF_UP) || (flags & IFF_LOOPBACK)) continue;
        if (running && !(flags & IFF_RUNNING)) continue;
        sockaddr_in inet;
        // Copied rather than cast, so the alignment of the list's storage does not matter.
        // sin_addr is already in network byte order.
        std::memcpy(&inet, entry->ifa_addr, sizeof(inet));
        if (out) std::memcpy(out->bytes, &inet.sin_addr, 4);
        found = true;
    }
    freeifaddrs(list);
    return found;
}

}  // namespace

int NetStackStartup(bool secure) {
    NetStackState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    state.started = true;
    state.secure = secure;
    return 0;
}

int NetStackCleanup() {
    NetStackState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    state.started = false;
    state.keyCount = 0;
    return 0;
}

bool NetStackStarted() {
    NetStackState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.started;
}

bool NetStackSecure() {
    NetStackState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.secure;
}

int SocketLayerStartup(std::uint16_t requestedVersion, std::uint16_t* grantedVersion) {
    // 0x0101 is major 1, minor 1 and passes; 0x0002 is version 2.0 and passes too, but is granted
    // 1.1; 0x0001 is version 1.0 and gets EINVAL with grantedVersion not written.
    const unsigned major = requestedVersion & 0xFF;
    const unsigned minor = requestedVersion >> 8;
    if (major < 1 || (major == 1 && minor < 1)) return EINVAL;
    if (grantedVersion) *grantedVersion = kSocketVersion11;
    return 0;
}

int SocketLayerCleanup() { return 0; }

bool SetNetBindHost(const char* dottedAddress) {
    NetStackState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    if (!dottedAddress || !*dottedAddress) {
        state.haveBindHost = false;
        state.bindHost = Ipv4Address{};
        state.bindHostText[0] = '\0';
        return true;
    }
    // Parsed into a local first, so text that inet_pton refuses leaves the old setting whole. An
    // all-zero address parses and counts as set, yet GetTitleAddress then turns to the interfaces
    // as if there were none.
    in_addr parsed;
    if (inet_pton(AF_INET, dottedAddress, &parsed) != 1) return false;
    std::memcpy(state.bindHost.bytes, &parsed, 4);
    inet_ntop(AF_INET, &parsed, state.bindHostText, sizeof(state.bindHostText));
    state.haveBindHost = true;
    return true;
}

const char* GetNetBindHost() { return State().bindHostText; }

bool GetTitleAddress(ConsoleAddress* out) {
    if (!out) return false;
    // Cleared before the lookup, so that the failing returns below leave zeros.
    std::memset(out->bytes, 0, sizeof(out->bytes));
    Ipv4Address address{};
    {
        // The setting is copied under the lock, which is released before the interface scan and
        // its system calls.
        NetStackState& state = State();
        std::lock_guard<std::mutex> hold(state.lock);
        if (state.haveBindHost) address = state.bindHost;
    }
    if (IsZero(address.bytes, 4) && !FirstInterfaceAddress(false, &address)) return false;
    if (IsZero(address.bytes, 4)) return false;
    std::memcpy(out->bytes, address.bytes, 4);
    return true;
}

bool ConsoleAddressToIpv4(const ConsoleAddress& address, const KeyId&, Ipv4Address* out) {
    if (!out || IsZero(address.bytes, sizeof(address.bytes))) return false;
    // Only the first four bytes carry anything; a console address with more is not ours.
    if (!IsZero(address.bytes + 4, sizeof(address.bytes) - 4)) return false;
    std::memcpy(out->bytes, address.bytes, 4);
    return true;
}

bool Ipv4ToConsoleAddress(const Ipv4Address& address, ConsoleAddress* out, KeyId* keyId) {
    if (!out || IsZero(address.bytes, 4)) return false;
    std::memset(out->bytes, 0, sizeof(out->bytes));
    std::memcpy(out->bytes, address.bytes, 4);
    if (keyId) std::memset(keyId->bytes, 0, sizeof(keyId->bytes));
    return true;
}

// Makes the pair without registering it; that takes a call to RegisterKey. When only the second
// draw fails, keyId has already been overwritten.
int CreateKey(KeyId* keyId, Key* key) {
    if (!keyId || !key) return EINVAL;
    if (!RandomBytes(keyId->bytes, sizeof(keyId->bytes)) || !RandomBytes(key->bytes, sizeof(key->bytes)))
        return kKeyNoRandom;
    return 0;
}

int RegisterKey(const KeyId& keyId, const Key& key) {
    NetStackState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    // The search comes before the capacity test, so an id already present can get a new key even
    // when all 64 slots are taken.
    for (int i = 0; i < state.keyCount; ++i) {
        if (std::memcmp(state.keys[i].id.bytes, keyId.bytes, sizeof(keyId.bytes)) == 0) {
            state.keys[i].key = key;
            return 0;
        }
    }
    if (state.keyCount >= kMaxRegisteredKeys) return kKeyTableFull;
    state.keys[state.keyCount++] = {keyId, key};
    return 0;
}

int UnregisterKey(const KeyId& keyId) {
    NetStackState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    for (int i = 0; i < state.keyCount; ++i) {
        if (std::memcmp(state.keys[i].id.bytes, keyId.bytes, sizeof(keyId.bytes)) == 0) {
            // The last entry fills the gap: with three keys, removing slot 0 moves slot 2 there
            // and leaves a count of 2. Slot numbers are therefore not stable across calls.
            state.keys[i] = state.keys[--state.keyCount];
            return 0;
        }
    }
    return kKeyNotRegistered;
}

int RegisteredKeyCount() {
    NetStackState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.keyCount;
}

bool RandomBytes(void* out, std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(out);
    std::size_t filled = 0;
    while (filled < size) {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // asks again for the rest. A size of 0 succeeds without a call.
        const ssize_t got = getrandom(bytes + filled, size - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

bool IsLinkActive() {
    {
        NetStackState& state = State();
        std::lock_guard<std::mutex> hold(state.lock);
        if (state.haveBindHost && IsLoopback(state.bindHost)) return true;
    }
    return FirstInterfaceAddress(true, nullptr);
}

}  // namespace plat
