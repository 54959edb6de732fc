/*
 * Computes HMAC-SHA-256 and draws random bytes through the libcrypto function table that Crypto()
 * returns, failing when there is none. The byte comparison needs no library.
 */
#include "platform/kernel/KernelHmac.h"

#include <climits>
#include <cstring>

#include <openssl/core_names.h>

#include "platform/kernel/KernelCrypto.h"

namespace plat {

bool HmacSha256(const void* key, std::size_t keySize, const void* data, std::size_t dataSize,
                std::uint8_t out[kHmacSha256Size]) {
    std::memset(out, 0, kHmacSha256Size);
    const CryptoFunctions* crypto = Crypto();
    if (!crypto) return false;
    // Fetched on the first call and kept for the run; a failed fetch is kept too, so later calls
    // also fail.
    static EVP_MAC* const algorithm = crypto->MAC_fetch(nullptr, "HMAC", nullptr);
    if (!algorithm) return false;
    char digest[] = "SHA256";
    // A length of 0 makes libcrypto measure the string itself.
    OSSL_PARAM params[] = {crypto->PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                           crypto->PARAM_construct_end()};
    EVP_MAC_CTX* context = crypto->MAC_CTX_new(algorithm);
    // An empty key is a key of no bytes; libcrypto wants a pointer all the same.
    static const unsigned char kNoKey = 0;
    const auto* keyBytes = keySize ? static_cast<const unsigned char*>(key) : &kNoKey;
    std::size_t written = 0;
    // The chain stops at the first failure, a null context included.
    const bool done = context && crypto->MAC_init(context, keyBytes, keySize, params) == 1 &&
                      crypto->MAC_update(context, static_cast<const unsigned char*>(data), dataSize) == 1 &&
                      crypto->MAC_final(context, out, &written, kHmacSha256Size) == 1 &&
                      written == kHmacSha256Size;
    crypto->MAC_CTX_free(context);
    if (!done) std::memset(out, 0, kHmacSha256Size);
    return done;
}

bool CryptoRandomBytes(void* out, std::size_t size) {
    const CryptoFunctions* crypto = Crypto();
    // RAND_bytes takes an int, so a larger size would not survive the cast.
    if (!crypto || size > static_cast<std::size_t>(INT_MAX)) return false;
    return crypto->RAND_bytes(static_cast<unsigned char*>(out), static_cast<int>(size)) == 1;
}

bool ConstantTimeEqual(const void* a, const void* b, std::size_t size) {
    const auto* x = static_cast<const volatile std::uint8_t*>(a);
    const auto* y = static_cast<const volatile std::uint8_t*>(b);
    std::uint8_t difference = 0;
    // Differences accumulate without an early exit: 0x41 against 0x43 leaves 0x02, which later
    // equal bytes cannot clear. Size 0 compares equal.
    for (std::size_t i = 0; i < size; ++i) difference = static_cast<std::uint8_t>(difference | (x[i] ^ y[i]));
    return difference == 0;
}

}  // namespace plat
