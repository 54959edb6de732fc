// KQRoomLights: the lights of the first room of the scene, as the renderer's console
// commands change them. The scene installs it; before that there is no room.
#pragma once

#include "core/math/KQVector.h"
#include "render/KQColor.h"

class KQRoomLights {
public:
    virtual ~KQRoomLights() = default;
    // The colour of room 0's ambient light / sun light, and the sun's direction; null when
    // there is no room 0 or it lacks that light.
    virtual KQColor* GetAmbientColor() = 0;
    virtual KQColor* GetSunColor() = 0;
    virtual KQVector3* GetSunDirection() = 0;
    // The ambient colour of the room being drawn; null when none is current.
    virtual const KQColor* GetCurrentAmbientColor() = 0;

    static KQRoomLights* Get() { return Slot(); }
    static KQRoomLights* Set(KQRoomLights* lights) {
        KQRoomLights* previous = Slot();
        Slot() = lights;
        return previous;
    }

private:
    static KQRoomLights*& Slot() {
        static KQRoomLights* slot = nullptr;
        return slot;
    }
};
