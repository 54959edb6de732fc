// ActionPanel: the ring of four quarters round an action's icon that stands in for the
// reticule while a player's soldier performs a timed action (reloading, changing or placing
// an item, climbing, using a supply point); it fills clockwise with the action's progress.
// One model shared by the split-screen views, its values kept per local player.
#pragma once

#include <cstdint>

#include "render/model/KQScreenSpaceModel.h"

class ISimHuman;
class VokDisplayStandIn;

class ActionPanel : public KQScreenSpaceModel {
public:
    static constexpr std::uint32_t kMaxPlayers = 4;
    static constexpr std::int32_t kIconKinds = 14;

    // The quads on "reticle_misc.kqb" in the primary player's colour, placed; once. The
    // soldiers are found through the display's view drawer.
    void Initialize(const VokDisplayStandIn* display);
    bool IsInitialized() const { return mInitialized; }
    // Every player's panel hidden and empty, the tokens from 0.
    void Reset();
    // The quads laid out for the HUD area.
    void Place();
    // An action's progress (0 to 1) and icon kind (0 picks one from the soldier's state and
    // item) for every local player whose view follows the object; the token that shows or
    // hides it, one no player holds when none follows it.
    std::int32_t SetProgress(float progress, std::int32_t kind, std::uint32_t objectID);
    // Every player holding the token shows or hides his panel.
    void SetShown(bool shown, std::int32_t token);
    // Every player whose view follows the object hides his panel.
    void Hide(std::uint32_t objectID);
    bool IsShown(std::uint32_t player) const { return player < kMaxPlayers && mPlayers[player].shown; }
    // The model's own draw of its quads, beside the panel's.
    using KQScreenSpaceModel::Draw;
    // The player's ring and icon, when his camera aims with the reticule; white while the
    // view's vision flag is set.
    void Draw(std::uint32_t player, std::uint32_t viewCount, bool reticuleCamera, bool vision);

    // The kind an action of kind 0 shows for the soldier: 4 for a sniper rifle, 3 for a
    // grenade launcher, else 0.
    static std::int32_t PickKind(const ISimHuman* soldier);
    // The fill level (0 to 4) of quarter 0 to 3 for a progress.
    static std::int32_t QuarterLevel(float progress, std::uint32_t quarter);

    float GetProgress(std::uint32_t player) const { return player < kMaxPlayers ? mPlayers[player].progress : 0.0f; }
    std::int32_t GetKind(std::uint32_t player) const { return player < kMaxPlayers ? mPlayers[player].kind : -1; }
    bool IsWhite() const { return mWhite; }

private:
    struct PerPlayer {
        std::int32_t token = 0;
        bool shown = false;
        float progress = 0.0f;
        std::int32_t kind = -1;
        bool vision = false;
    };
    void Colour(std::uint32_t player, bool white);

    const VokDisplayStandIn* mDisplay = nullptr;
    PerPlayer mPlayers[kMaxPlayers];
    std::int32_t mTokens = 0;
    bool mInitialized = false;
    bool mWhite = false;
};
