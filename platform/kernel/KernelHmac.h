// The keyed hash and the random bytes of the network handshake's password proof:
// HMAC-SHA-256 and the system's cryptographic random source, through libcrypto.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

inline constexpr std::size_t kHmacSha256Size = 32;

// HMAC-SHA-256 of data under key into out (kHmacSha256Size bytes); false, out zeroed, when
// libcrypto cannot be had or the hash fails.
bool HmacSha256(const void* key, std::size_t keySize, const void* data, std::size_t dataSize,
                std::uint8_t out[kHmacSha256Size]);

// size bytes from libcrypto's random generator; false when it cannot give them.
bool CryptoRandomBytes(void* out, std::size_t size);

// Compares two byte runs in a time that depends only on their size.
bool ConstantTimeEqual(const void* a, const void* b, std::size_t size);

}  // namespace plat
