#include "platform/kernel/KernelCrypto.h"

#include <dlfcn.h>

namespace plat {

namespace {

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const CryptoFunctions* Load() {
    void* library = dlopen(KQ_CRYPTO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    // Kept loaded for the rest of the run, as a linked library would be.
    static CryptoFunctions functions;
    CryptoFunctions& f = functions;
    const bool found = Find(library, "EVP_MD_CTX_new", f.MD_CTX_new) && Find(library, "EVP_MD_CTX_free", f.MD_CTX_free) &&
                       Find(library, "EVP_sha1", f.sha1) && Find(library, "EVP_DigestInit_ex", f.DigestInit_ex) &&
                       Find(library, "EVP_DigestUpdate", f.DigestUpdate) &&
                       Find(library, "EVP_DigestFinal_ex", f.DigestFinal_ex) &&
                       Find(library, "EVP_MAC_fetch", f.MAC_fetch) && Find(library, "EVP_MAC_CTX_new", f.MAC_CTX_new) &&
                       Find(library, "EVP_MAC_CTX_free", f.MAC_CTX_free) && Find(library, "EVP_MAC_init", f.MAC_init) &&
                       Find(library, "EVP_MAC_update", f.MAC_update) && Find(library, "EVP_MAC_final", f.MAC_final) &&
                       Find(library, "OSSL_PARAM_construct_utf8_string", f.PARAM_construct_utf8_string) &&
                       Find(library, "OSSL_PARAM_construct_end", f.PARAM_construct_end) &&
                       Find(library, "RAND_bytes", f.RAND_bytes);
    return found ? &functions : nullptr;
}

}  // namespace

const CryptoFunctions* Crypto() {
    static const CryptoFunctions* const functions = Load();
    return functions;
}

}  // namespace plat
