// ISimVehicleRespawn: what the respawn of a vehicle reads of it to build its init message
// again: its vehicle file, its awareness number and its place in its company. The vehicle
// classes implement it.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"

class ISimVehicleRespawn {
public:
    virtual const KQString& GetVehicleFileName() const = 0;
    virtual std::int32_t GetAwarenessNumber() const = 0;
    virtual std::uint32_t GetCompanyIndex() const = 0;
    virtual std::uint32_t GetIndexInCompany() const = 0;

protected:
    ~ISimVehicleRespawn() = default;
};
