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
    const bool found = FindLibraryFunction(library, "EVP_MD_CTX_new", f.MD_CTX_new) && FindLibraryFunction(library, "EVP_MD_CTX_free", f.MD_CTX_free) &&
                       FindLibraryFunction(library, "EVP_sha1", f.sha1) && FindLibraryFunction(library, "EVP_DigestInit_ex", f.DigestInit_ex) &&
                       FindLibraryFunction(library, "EVP_DigestUpdate", f.DigestUpdate) &&
                       FindLibraryFunction(library, "EVP_DigestFinal_ex", f.DigestFinal_ex) &&
                       FindLibraryFunction(library, "EVP_MAC_fetch", f.MAC_fetch) && FindLibraryFunction(library, "EVP_MAC_CTX_new", f.MAC_CTX_new) &&
                       FindLibraryFunction(library, "EVP_MAC_CTX_free", f.MAC_CTX_free) && FindLibraryFunction(library, "EVP_MAC_init", f.MAC_init) &&
                       FindLibraryFunction(library, "EVP_MAC_update", f.MAC_update) && FindLibraryFunction(library, "EVP_MAC_final", f.MAC_final) &&
                       FindLibraryFunction(library, "OSSL_PARAM_construct_utf8_string", f.PARAM_construct_utf8_string) &&
                       FindLibraryFunction(library, "OSSL_PARAM_construct_end", f.PARAM_construct_end) &&
                       FindLibraryFunction(library, "RAND_bytes", f.RAND_bytes);
    return found ? &functions : nullptr;
}

}  // namespace

const CryptoFunctions* Crypto() {
    static const CryptoFunctions* const functions = Load();
    return functions;
}

}  // namespace plat
