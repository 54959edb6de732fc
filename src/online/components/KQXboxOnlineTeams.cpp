#include "online/components/KQXboxOnlineTeams.h"

#include "online/messages/KQXboxMessage.h"

bool IKQXboxOnlineTeams::RecruitMember(std::uint32_t, const plat::XUID&, const KQUnicodeString&,
                                       KQXboxMessage* message) {
    delete message;
    return false;
}
