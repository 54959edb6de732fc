// IKQComponentFactory: the UI class factory the resource loader asks for each record's
// class id (0-73); the front end fills the slot with the creator of every class. While
// nothing fills it, the framework's own classes are made by KQCreateUIComponent's fallback.
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"

class KQComponent;

class IKQComponentFactory : public KQServiceSlot<IKQComponentFactory> {
public:
    static constexpr std::uint32_t kLastClassID = 73;

    virtual ~IKQComponentFactory() = default;

    // A new object of the class with that id, or null for an id it does not create.
    virtual KQComponent* CreateComponentByType(std::uint32_t classId) = 0;
};
