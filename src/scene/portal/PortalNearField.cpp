#include "scene/portal/PortalNearField.h"

// The grass nodes are not built yet: a definitions file adds nothing.
void KQLoadNearFieldDefinitions(Room&, const KQString&) {}
