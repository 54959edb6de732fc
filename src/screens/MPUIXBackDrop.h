// MPUIXBackDrop: the backdrop "UIX_BKGRND" behind the console's own Live pages (sign-in,
// friends, recent players): starts the stored page on show and takes the player back, on to
// the profiles after a sign-in from the multiplayer menu, or on to a friend's game picked.
#pragma once

#include <cstdint>

#include "presentation/shell/VokSceneContainer.h"

class MPUIXBackDrop : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 63;
    static constexpr std::uint32_t kPlayersFeature = 0;
    static constexpr std::uint32_t kFriendsFeature = 1;
    static constexpr std::uint32_t kLogonFeature = 3;
    static constexpr std::uint32_t kInvalidUIXFeature = 4;
    static constexpr std::uint32_t kConnectingText = 0xE002C5;
    static constexpr std::uint32_t kNoGameText = 0xE00383;

    ~MPUIXBackDrop() override;
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void Update() override;
    void UnregisterHandlers() override;
    void Show(bool visible) override;
    void OnBack() override;

    void HandleLogonComplete(KQGameMessage* msg);
    void HandleUIXExited(KQGameMessage* msg);
    void HandleSearchResults(KQGameMessage* msg);

    std::uint32_t GetFeature() const { return mFeature; }
    bool IsCloseRequested() const { return mCloseRequested; }

private:
    KQComponent* mLogonPanel = nullptr;
    bool mCloseRequested = false;
    std::uint32_t mFeature = kInvalidUIXFeature;
};
