#include "scene/portal/RoomShadows.h"

void KQRenderRoomShadows(Room&, KQCamera*) {}
