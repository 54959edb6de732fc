// IKQXboxMessageMgr: the Live mailbox as the screens reach it, through the Live manager.
// Its operations come with their requests.
#pragma once

class IKQXboxMessageMgr {
public:
    virtual ~IKQXboxMessageMgr() = default;
};
