// Inside the kernel layer: the few functions of OpenSSL's libcrypto behind the content and
// saved-game signatures, the library loaded on the first signature rather than at start.
#pragma once

#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

namespace plat {

// Loading libcrypto with the program costs some 1.4 MB of resident pages (the loader's
// work on its tables), and most runs make and check no signature.
struct CryptoFunctions {
    decltype(&::EVP_MD_CTX_new) MD_CTX_new;
    decltype(&::EVP_MD_CTX_free) MD_CTX_free;
    decltype(&::EVP_sha1) sha1;
    decltype(&::EVP_DigestInit_ex) DigestInit_ex;
    decltype(&::EVP_DigestUpdate) DigestUpdate;
    decltype(&::EVP_DigestFinal_ex) DigestFinal_ex;
    decltype(&::EVP_MAC_fetch) MAC_fetch;
    decltype(&::EVP_MAC_CTX_new) MAC_CTX_new;
    decltype(&::EVP_MAC_CTX_free) MAC_CTX_free;
    decltype(&::EVP_MAC_init) MAC_init;
    decltype(&::EVP_MAC_update) MAC_update;
    decltype(&::EVP_MAC_final) MAC_final;
    decltype(&::OSSL_PARAM_construct_utf8_string) PARAM_construct_utf8_string;
    decltype(&::OSSL_PARAM_construct_end) PARAM_construct_end;
    decltype(&::RAND_bytes) RAND_bytes;
};

// The functions, the library loaded on the first call (thread-safe); null when it or one
// of them cannot be had.
const CryptoFunctions* Crypto();

}  // namespace plat
