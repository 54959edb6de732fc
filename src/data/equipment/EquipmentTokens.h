// The info-token rule shared by guns, projectiles and hand-held items: a name token of
// the form prefix_rest gives the info token "IN_rest" while no info token is set.
#pragma once

#include "core/text/KQString.h"

// Derives the info token from the name token when the info token is still empty and the
// name token holds an underscore; otherwise leaves it alone.
inline void KQDeriveInfoToken(const KQString& nameToken, KQString& infoToken) {
    if (!infoToken.IsEmpty() || nameToken.IsEmpty()) return;
    const std::uint16_t underscore = nameToken.Find('_');
    if (underscore == KQString::kNotFound) return;
    infoToken = "IN";
    infoToken += nameToken.CStr() + underscore;
}
