/*
 * Switches the root's message boxes off on a real change to visible, after the base has shown the
 * screen.
 */
#include "screens/MPWaitingMap.h"

#include "presentation/root/VokRootContainer.h"

void MPWaitingMap::Show(bool visible) {
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    if (!visible) return;
    if (VokRootContainer* root = VokRootContainer::Get()) root->SetMessageBoxesEnabled(false);
}
