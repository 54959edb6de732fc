/*
 * Maps a class id to a newly allocated component: six shell classes are matched here and the
 * remaining ids go to the framework. One shared instance is put into the global factory slot by
 * Install and taken out by Uninstall.
 */
#include "presentation/shell/VokShellClassFactory.h"

#include "presentation/hud/SquadOrdersBox.h"
#include "presentation/hud/VokActionMenuBox.h"
#include "presentation/shell/MovieScreen.h"
#include "presentation/shell/StartScreen.h"
#include "presentation/shell/VokActionBox.h"
#include "presentation/shell/VokDialog.h"
#include "ui/widgets/KQUIClassFactory.h"

KQComponent* VokShellClassFactory::CreateComponentByType(std::uint32_t classId) {
    switch (classId) {
        case VokDialog::kUIClassID: return new VokDialog();
        case VokActionBox::kUIClassID: return new VokActionBox();
        case VokActionMenuBox::kUIClassID: return new VokActionMenuBox();
        case SquadOrdersBox::kUIClassID: return new SquadOrdersBox();
        case MovieScreen::kUIClassID: return new MovieScreen();
        case StartScreen::kUIClassID: return new StartScreen();
        default: return KQCreateFrameworkComponent(classId);
    }
}

VokShellClassFactory& VokShellClassFactory::Instance() {
    // Built on the first call and kept until the program exits, so the slot can hold a bare
    // pointer to it.
    static VokShellClassFactory factory;
    return factory;
}

void VokShellClassFactory::Install() {
    // A factory already in the slot stays there, so calling this again changes nothing.
    if (!IKQComponentFactory::Get()) IKQComponentFactory::Set(&Instance());
}

void VokShellClassFactory::Uninstall() { IKQComponentFactory::Vacate(&Instance()); }
