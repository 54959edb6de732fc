// VokScreenFactory: the one creator of the interface's classes by the type code of the UI
// resource file: the front-end screens of this subsystem itself, every other code handed to
// the presentation's creator, nothing for a code above the last one.
#pragma once

#include <cstdint>

#include "ui/IKQComponentFactory.h"

class KQComponent;

// A new object of the class of that code (0-73); null for any other code.
KQComponent* CreateComponentByType(std::uint32_t code);

// The component name of a screen code of this subsystem, null for another code.
const char* VokScreenName(std::uint32_t code);

class VokScreenFactory : public IKQComponentFactory {
public:
    KQComponent* CreateComponentByType(std::uint32_t code) override { return ::CreateComponentByType(code); }
    static VokScreenFactory& Instance();
    // Fills the slot with it (ahead of the presentation's, which fills an empty slot only);
    // Uninstall empties it if it is there.
    static void Install();
    static void Uninstall();
};
