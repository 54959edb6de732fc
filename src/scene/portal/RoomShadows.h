// The projected shadows of a room: the renderer's projected-shadow manager draws every
// caster's shadow on the room's static geometry as the camera sees it.
#pragma once

class KQCamera;
class Room;

// Nothing without a renderer or a projected-shadow manager.
void KQRenderRoomShadows(Room& room, KQCamera* camera);
