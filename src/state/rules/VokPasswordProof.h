// The proof a joining console gives of the host's password without sending it: the hex
// HMAC-SHA-256 of the host's random challenge under the password.
#pragma once

#include <cstddef>
#include <cstdint>

// The challenge a password request carries.
inline constexpr std::size_t kPasswordChallengeSize = 16;
// 64 hex digits and the terminator.
inline constexpr std::size_t kPasswordProofSize = 65;

// The proof of challenge under password into out (lower-case hex); false, out empty, when
// the hash cannot be made.
bool VokMakePasswordProof(const char* password, const std::uint8_t* challenge, std::size_t challengeSize,
                          char out[kPasswordProofSize]);
// Whether proof is the proof of challenge under password, compared in constant time.
bool VokCheckPasswordProof(const char* password, const std::uint8_t* challenge, std::size_t challengeSize,
                           const char* proof);
