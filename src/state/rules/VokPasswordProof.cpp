#include "state/rules/VokPasswordProof.h"

#include <cstring>

#include "platform/kernel/KernelHmac.h"
#include "state/IVokRulesMgr.h"

bool VokMakePasswordProof(const char* password, const std::uint8_t* challenge, std::size_t challengeSize,
                          char out[kPasswordProofSize]) {
    out[0] = '\0';
    const char* key = password ? password : "";
    std::uint8_t mac[plat::kHmacSha256Size];
    if (!challenge || !plat::HmacSha256(key, std::strlen(key), challenge, challengeSize, mac)) return false;
    static const char kDigits[] = "0123456789abcdef";
    // The high half of each byte comes first: 0xA7 becomes the characters a and 7.
    for (std::size_t i = 0; i < plat::kHmacSha256Size; ++i) {
        out[2 * i] = kDigits[mac[i] >> 4];
        out[2 * i + 1] = kDigits[mac[i] & 0xF];
    }
    out[2 * plat::kHmacSha256Size] = '\0';
    return true;
}

bool VokCheckPasswordProof(const char* password, const std::uint8_t* challenge, std::size_t challengeSize,
                           const char* proof) {
    char expected[kPasswordProofSize];
    if (!proof || !VokMakePasswordProof(password, challenge, challengeSize, expected)) return false;
    // The length is tested first because the comparison reads 64 characters from both texts.
    if (std::strlen(proof) != kPasswordProofSize - 1) return false;
    return plat::ConstantTimeEqual(expected, proof, kPasswordProofSize - 1);
}

bool VokRulesStandIn::MatchesPasswordProof(int type, const std::uint8_t* challenge, std::size_t challengeSize,
                                           const char* proof) const {
    // The range test must come first, since type indexes mPasswords.
    return type >= 0 && type < kPasswordType_Count &&
           VokCheckPasswordProof(mPasswords[type].CStr(), challenge, challengeSize, proof);
}
