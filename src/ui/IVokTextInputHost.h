// IVokTextInputHost: the root container's side of the on-screen keyboard: the focused text
// input circle registers itself (null when it loses the focus), and the root feeds it the
// owning player's raw stick values each frame (TextInputCircle::UpdateSelection).
#pragma once

#include "frame/manager/KQServiceSlot.h"

class TextInputCircle;

class IVokTextInputHost : public KQServiceSlot<IVokTextInputHost> {
public:
    virtual ~IVokTextInputHost() = default;
    virtual void SetTextInputCircle(TextInputCircle* circle) = 0;
};
