#include "scene/portal/Room.h"

// The choice of the shadow-mapped lights that render shadow maps for this room and camera.
void Room::UpdateRoom(KQCamera*) {}
