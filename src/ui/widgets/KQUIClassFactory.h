// KQUIClassFactory: the framework's own classes of the UI resource file by class id (the
// component, container, root, button, button list, the texts, the images, the game's three
// buttons, the boxes, the shell widgets, the save list, the text input circle, the console
// screen and the barrel list), and the factory that makes them while no front end fills the
// slot with the full table.
#pragma once

#include <cstdint>

#include "ui/IKQComponentFactory.h"

class KQComponent;

// A new object of a framework class; null for any other id.
KQComponent* KQCreateFrameworkComponent(std::uint32_t classId);

class KQFrameworkComponentFactory : public IKQComponentFactory {
public:
    KQComponent* CreateComponentByType(std::uint32_t classId) override { return KQCreateFrameworkComponent(classId); }
    // The one factory; Install fills the slot with it when nothing else does.
    static KQFrameworkComponentFactory& Instance();
    static void Install();
    static void Uninstall();
};
