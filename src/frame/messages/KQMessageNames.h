// Names of the message ids, for logs and debugging output: the text of each id's
// constant ("kMsgID_Forward"), or "unknown message" for any id that has no constant.
#pragma once

#include <cstdint>

#include "frame/messages/KQMessageIDs.h"

// The highest named id and the number of named ids below it.
inline constexpr std::uint32_t kMessageNameCount = 1224;
inline constexpr std::uint32_t kNamedMessageIDCount = 616;

// A constant table without state; the message manager holds one for GetMessageName.
class KQMessageNames {
public:
    // Constant text of a named id; "unknown message" for 0, the gaps and ids above 1224.
    const char* GetMessageName(std::uint32_t id) const;

    // True when the id has a constant.
    bool IsNamed(std::uint32_t id) const;
};
