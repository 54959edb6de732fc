// IKQGameInfoMgr: the list of joinable games a session information manager keeps (system
// link or online), as the front end reads it: counts, records by index, and joining one.
#pragma once

#include <cstdint>

#include "transport/address/KQAddressTypes.h"

class KQManager;
class VokGameInfo;

class IKQGameInfoMgr {
public:
    virtual ~IKQGameInfoMgr() = default;

    // 0 on success.
    virtual std::int32_t Initialize() = 0;
    virtual KQManager* GetManager() = 0;
    // Joins the last game joined again; false (with a line) when there is none or it is gone.
    virtual bool SelectLastHost() = 0;
    // Records used so far, cleared ones among them.
    virtual std::int32_t GetNumGameInfos() const = 0;
    // Records in use.
    virtual std::int32_t GetNumValidGameInfos() const = 0;
    // The record's host address; false for a record not in use.
    virtual bool GetHostAddress(std::int32_t index, XNADDR& address) const = 0;
    // The first record in use of the address; false and -1 when none.
    virtual bool FindHost(const XNADDR& address, std::int32_t& index) const = 0;
    virtual bool IsGameInfoValid(std::int32_t index) const = 0;
    // In use and its description current.
    virtual bool HasGameInfo(std::int32_t index) const = 0;
    // The record's description; null for a record not in use.
    virtual VokGameInfo* GetHostInfo(std::int32_t index) const = 0;
    // Hands the record's host to the network manager as the game to join.
    virtual void SelectHost(std::int32_t index) = 0;
    // 0 the system-link manager, 1 the online one.
    virtual std::uint16_t GetInfoMgrType() const = 0;
};
