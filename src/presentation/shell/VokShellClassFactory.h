// VokShellClassFactory: the UI class factory of the game's interface until the front end's
// screens fill it: the dialog box, the action box, the action menu box and the movie and
// start screens by their class ids, every other id the framework's classes.
#pragma once

#include <cstdint>

#include "ui/IKQComponentFactory.h"

class VokShellClassFactory : public IKQComponentFactory {
public:
    KQComponent* CreateComponentByType(std::uint32_t classId) override;
    static VokShellClassFactory& Instance();
    // Fills the slot with it when nothing else does; Uninstall empties it if it is there.
    static void Install();
    static void Uninstall();
};
