// ThreatDisplay: the four dark red marks round the centre of a player's view (front, left,
// right, behind) that flash up when a weapon of the other side fires and fade within half a
// second; one model shared by the split-screen views, its marks kept per local player.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "render/model/KQScreenSpaceModel.h"

class KQGameMessage;
class VokDisplayStandIn;

class ThreatDisplay : public KQScreenSpaceModel {
public:
    static constexpr std::uint32_t kMaxPlayers = 4;
    static constexpr std::int32_t kFront = 0, kLeft = 1, kRight = 2, kBehind = 3;
    static constexpr float kStartIntensity = 0.4f;
    static constexpr float kFadeSeconds = 0.5f;

    ThreatDisplay() = default;
    ~ThreatDisplay() override;
    ThreatDisplay(const ThreatDisplay&) = delete;
    ThreatDisplay& operator=(const ThreatDisplay&) = delete;

    // The quads on "threat.kqb" and the handler of kMsgID_ControllerFiredWeapon, which finds
    // the shooter and the local players' soldiers through the display's view drawer.
    void Initialize(const VokDisplayStandIn* display);
    // Every mark off, the quads placed for the HUD area.
    void Reset();
    // The model's own draw of its quads, beside the marks'.
    using KQScreenSpaceModel::Draw;
    // One view's marks: placed again in split screen, faded by the frame's time (seconds) and
    // drawn while one shows.
    void Draw(std::uint32_t playerIndex, std::uint32_t viewCount, float frameTime);

    // The sector of a shot from that direction for a soldier of that facing (radians).
    static std::int32_t GetSector(float facing, const KQVector3& direction);
    float GetIntensity(std::uint32_t player, std::int32_t sector) const {
        return player < kMaxPlayers && sector >= 0 && sector < 4 ? mIntensity[player][sector] : 0.0f;
    }

    // kMsgID_ControllerFiredWeapon (shooter id, inventory slot): the marks of every local
    // player whose soldier is of another team than the shooter; a silenced firearm, a slot
    // without an item and an unknown shooter light nothing.
    void OnControllerFiredWeapon(KQGameMessage* msg);

private:
    void Place();

    const VokDisplayStandIn* mDisplay = nullptr;
    float mIntensity[kMaxPlayers][4] = {};
    bool mRegistered = false;
};
