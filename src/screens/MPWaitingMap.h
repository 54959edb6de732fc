// MPWaitingMap: "WAITING_MAP", a plain screen a joined client waits on for the map; it keeps
// the message boxes off while shown.
#pragma once

#include <cstdint>

#include "presentation/shell/VokSceneContainer.h"

class MPWaitingMap : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 60;

    ~MPWaitingMap() override = default;
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    // Hiding leaves the message boxes as they are.
    void Show(bool visible) override;
};
