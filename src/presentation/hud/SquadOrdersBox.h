// SquadOrdersBox: the HUD's squad box ("SQUAD"): the order the player's target would give, the
// platoon's state icon, the hold-fire icon and one status icon for each of up to three
// teammates, over a bar of three quads that widens while the state icon shows and narrows
// when it goes, over 333 ms of the game clock.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "ui/component/KQContainer.h"

class KQTextComponent;

class SquadOrdersBox : public KQContainer {
public:
    static constexpr std::uint8_t kUIClassID = 29;
    static constexpr std::uint32_t kBlinkMs = 333;
    static constexpr std::int32_t kNarrow = 33, kWide = 69;
    static constexpr std::int32_t kLeftPiece = 2, kRightPiece = 10;
    // Member status values.
    static constexpr std::int32_t kIncapacitated = 0, kWounded = 1, kHealthy = 2, kDead = 3, kNone = 4;

    SquadOrdersBox() { SetQuadCount(3); }
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    // Binds the children ("ORDER", "FADE", "ORDER_ICON", "FIRE_ICON", "HEALTH0"-"HEALTH2")
    // and nothing else; a missing one is left out of what the box shows.
    void Finish() override;
    // The bar: its three pieces in the colour of values entry 0.
    void UpdateGeometry() override;
    // The container's record, then its texture rectangles in texture units; a box without a
    // texture, or with fewer than three rectangles, draws no bar.
    bool Load(std::istream& in) override;

    // The title; its background shows while the title is not empty.
    void SetTitle(const KQUnicodeString& text);
    // The platoon's state (0 none): a first state starts the bar widening and shows its icon
    // when it has; 0 hides the icon at once and narrows the bar; another state while the icon
    // shows swaps it at once.
    void SetPlatoonState(std::int32_t state);
    void SetHoldFire(bool on);
    // Teammate j (0 to 2; another j changes nothing) takes the status.
    void SetMemberStatus(std::int32_t j, std::int32_t status);
    // No animation, no state icon, hold fire off; the title and the members stay.
    void Reset();
    // The frame's draw: an animation past its 333 ms ends (the state icon shown), then the box.
    void Draw();

    // The bar's middle piece now, in interface pixels.
    std::int32_t GetMiddleWidth() const;
    bool IsAnimating() const { return mBlinkStart != 0; }
    KQComponent* GetOrderIcon() const { return mOrderIcon; }
    KQComponent* GetFireIcon() const { return mFireIcon; }
    KQComponent* GetMember(std::uint32_t j) const { return j < 3 ? mHealth[j] : nullptr; }
    KQComponent* GetTitleBackground() const { return mFade; }

private:
    std::uint32_t mBlinkStart = 0;
    KQTextComponent* mTitle = nullptr;
    KQComponent* mFade = nullptr;
    KQComponent* mOrderIcon = nullptr;
    KQComponent* mFireIcon = nullptr;
    KQComponent* mHealth[3] = {};
    bool mDrawable = false;
};
