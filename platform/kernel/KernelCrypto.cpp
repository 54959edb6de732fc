#include "platform/kernel/KernelCrypto.h"

#include "platform/kernel/KernelLibraries.h"

namespace plat {

namespace {

const CryptoFunctions* Load() {
    void* library = OpenLibrary(KQ_CRYPTO_LIBRARY);
    if (!library) return nullptr;
    // Kept loaded for the rest of the run, as a linked library would be.
    static CryptoFunctions functions;
    CryptoFunctions& f = functions;
    const auto find = [library](const char* name, auto& function) {
        return FindLibraryFunction(library, name, function);
    };
    const bool found = find("EVP_MD_CTX_new", f.MD_CTX_new) &&
                       find("EVP_MD_CTX_free", f.MD_CTX_free) &&
                       find("EVP_sha1", f.sha1) &&
                       find("EVP_DigestInit_ex", f.DigestInit_ex) &&
                       find("EVP_DigestUpdate", f.DigestUpdate) &&
                       find("EVP_DigestFinal_ex", f.DigestFinal_ex) &&
                       find("EVP_MAC_fetch", f.MAC_fetch) &&
                       find("EVP_MAC_CTX_new", f.MAC_CTX_new) &&
                       find("EVP_MAC_CTX_free", f.MAC_CTX_free) &&
                       find("EVP_MAC_init", f.MAC_init) &&
                       find("EVP_MAC_update", f.MAC_update) &&
                       find("EVP_MAC_final", f.MAC_final) &&
                       find("OSSL_PARAM_construct_utf8_string", f.PARAM_construct_utf8_string) &&
                       find("OSSL_PARAM_construct_end", f.PARAM_construct_end) &&
                       find("RAND_bytes", f.RAND_bytes);
    return found ? &functions : nullptr;
}

}  // namespace

const CryptoFunctions* Crypto() {
    static const CryptoFunctions* const functions = Load();
    return functions;
}

}  // namespace plat
