// KQGameHostAddress and KQGameHostRecord: where a found game's host is and how to reach it:
// the host console's address, the session's key and key id as one raw 60-byte block, and the
// host's name beside it.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/text/KQString.h"
#include "transport/address/KQAddressTypes.h"

// Copied as raw bytes: address 36, key 16, key id 8.
struct KQGameHostAddress {
    XNADDR mAddress{};
    XNKEY mKey{};
    XNKID mKeyID{};

    KQGameHostAddress() = default;
    KQGameHostAddress(const XNADDR& address, const XNKEY& key, const XNKID& keyID)
        : mAddress(address), mKey(key), mKeyID(keyID) {}
    void Clear() { *this = KQGameHostAddress(); }
};
static_assert(sizeof(KQGameHostAddress) == 60, "the host address block is 60 raw bytes");

struct KQGameHostRecord {
    KQString mName;
    std::uint8_t mIsValid = 0;
    KQGameHostAddress mHostAddress;

    void Set(const KQString& name, const KQGameHostAddress& address) {
        mName = name;
        mHostAddress = address;
        mIsValid = 1;
    }
    void Clear() {
        mName = "";
        mHostAddress.Clear();
        mIsValid = 0;
    }
};

// Console addresses compare byte for byte, all 36 bytes.
inline bool KQSameHostAddress(const XNADDR& a, const XNADDR& b) { return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0; }
