// ObserverBox: the name box of the soldier a player's view follows while the player observes a
// multiplayer game ("OBSBOX" with its text "OBSNAME"), and the small icon of that soldier drawn
// while the view looks through the sight.
#pragma once

#include <cstdint>

#include "render/model/KQScreenSpaceModel.h"

class ISimHuman;
class KQComponent;
class KQContainer;
class KQTextComponent;

class ObserverBox {
public:
    // Binds "OBSBOX" under the root and "OBSNAME" under it (either may be missing: then it is
    // not drawn) and builds the icon on "hud 2.kqb", once; enabled.
    void Initialize(KQContainer* root);
    // Laid out for one view, the box at y 45, the icon's colour (faint with several local
    // players).
    void Reset();
    // Off in the single-player vehicle missions ("sp_vehicle_"), on in the others.
    void SetEnabled(bool on) { mEnabled = on; }
    bool IsEnabled() const { return mEnabled; }
    // The top left of the pane the next split-screen draws centre the box in, in pixels of
    // the whole screen (the interface draws in whole-screen pixels).
    void SetPaneOrigin(std::int32_t x, std::int32_t y) {
        mPaneX = x;
        mPaneY = y;
    }
    // The icon for view `view` of viewCount (HUD pixels, anchored left and bottom).
    void Place(std::uint32_t view, std::uint32_t viewCount);
    // One view's box and icon: the icon while the view looks through the sight; the name only
    // while the player observes a game that is not single player.
    void Draw(const ISimHuman* soldier, bool sightView, std::uint32_t player, std::uint32_t view, std::uint32_t viewCount,
              float viewWidth, float viewHeight);

    // What the last Draw drew.
    bool DrewIcon() const { return mDrewIcon; }
    bool DrewName() const { return mDrewName; }
    std::int32_t GetIconIndex() const { return mIconIndex; }
    const KQScreenSpaceModel& GetIcon() const { return mIcon; }
    KQComponent* GetBox() const { return mBox; }

private:
    void SetIconPicture(std::int32_t index);

    KQComponent* mBox = nullptr;
    KQTextComponent* mName = nullptr;
    std::int32_t mIconIndex = 0;
    std::int32_t mPaneX = 0, mPaneY = 0;
    KQScreenSpaceModel mIcon;
    bool mEnabled = false;
    bool mInitialized = false;
    bool mDrewIcon = false;
    bool mDrewName = false;
};
