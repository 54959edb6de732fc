// KQXboxMessageMgr: the Live mailbox of the local users: messages, invitations, voice mail.
// Empty until its requests land: it initialises, registers and updates without effect.
#pragma once

#include <cstdint>

#include "online/components/IKQXboxMessageMgr.h"

class KQXboxMessageMgr : public IKQXboxMessageMgr {
public:
    std::int32_t Initialize() { return 0; }
    std::int32_t RegisterMessageHandlers() { return 0; }
    void Update() {}
};
