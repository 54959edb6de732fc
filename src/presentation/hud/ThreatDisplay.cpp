/*
 * Marks the side from which an enemy's shot came with one of four red quads around the screen
 * centre, and fades it out. OnControllerFiredWeapon checks each shot message, finds the sector for
 * every active player on another team and sets that player's entry in mIntensity. Draw lowers the
 * entries of the player whose view it draws and uses them as the quads' alpha. Initialize must run
 * first, as it registers the handler and builds the quads that Draw colours.
 */
#include "presentation/hud/ThreatDisplay.h"

#include <cmath>

#include "core/debug/KQAssertText.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "hud/IVokDisplayMgr.h"
#include "human/inventory/Inventory.h"
#include "presentation/hud/HUDLayout.h"
#include "render/KQColor.h"
#include "sim/objects/IInventory.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/objects/ISimHuman.h"
#include "sim/objects/IVokSimController.h"
#include "simulation/controller/VokSimController.h"
#include "simulation/shots/SimCombatChecks.h"
#include "state/IVokStateMgr.h"

namespace {

constexpr const char* kTexture = "threat.kqb";
constexpr float kPi = 3.14159265f;

// Left, top, right, bottom in pixels of the 640 x 480 screen, front, left, right, behind.
constexpr float kRects[4][4] = {{296, 181, 344, 199}, {261, 216, 279, 264}, {361, 216, 379, 264}, {296, 281, 344, 299}};

}  // namespace

// The message manager was given this object as a processor, so it has to be taken out before the
// object goes. The manager may already be gone by then, hence the test.
ThreatDisplay::~ThreatDisplay() {
    if (!mRegistered) return;
    if (IKQGameMessageMgr* messages = IKQGameMessageMgr::Get()) {
        messages->UnregisterProcessor(kMsgID_ControllerFiredWeapon, this);
        KQASSERT_TEXT(!messages->IsProcessorRegistered(this), "!IKQGameMessageMgr::Get()->IsProcessorRegistered(this)");
    }
}

void ThreatDisplay::Initialize(const VokDisplayStandIn* display) {
    mDisplay = display;
    // Registers once, however often Initialize is called; if there is no message manager yet, a
    // later call can still do it.
    if (!mRegistered && IKQGameMessageMgr::Get()) {
        // Shots come from the host and from the shooter's console: the owner is checked below.
        KQGameMessageHandler<ThreatDisplay>::Register(this, kMsgID_ControllerFiredWeapon,
                                                      &ThreatDisplay::OnControllerFiredWeapon, KQSenderRights::HostOrOwner());
        mRegistered = true;
    }
    HUDCreateQuadModel(*this, 4, kTexture);
    // All four quads show the same part of the texture. The front and back marks are 48 x 18
    // pixels and the side ones 18 x 48, so the flags differ to fit the picture to each side.
    const KQScreenRectF uv{0.0f, 0.0f, 0.75f, 0.5625f};
    HUDSetQuadTexCoords(*this, 0, uv, false, false, false, false);
    HUDSetQuadTexCoords(*this, 4, uv, false, false, true, false);
    HUDSetQuadTexCoords(*this, 8, uv, false, false, false, true);
    HUDSetQuadTexCoords(*this, 12, uv, false, true, false, false);
    Reset();
}

void ThreatDisplay::Reset() {
    for (auto& player : mIntensity)
        for (float& sector : player) sector = 0.0f;
    Place();
}

void ThreatDisplay::Place() {
    for (std::uint32_t q = 0; q < 4; ++q) {
        const KQVector4 r = HUDRectCentre(
            KQScreenRectF{kRects[q][0] / 640.0f, kRects[q][1] / 480.0f, kRects[q][2] / 640.0f, kRects[q][3] / 480.0f});
        HUDSetQuadRect(*this, q * 4, KQScreenRectF{r.x, r.y, r.z, r.w});
    }
}

// The angle is shifted so that straight ahead comes out as pi, with a quarter turn for each
// sector. Facing 0 looks along +x, so a shooter towards +y gives pi / 2 + pi = 3 pi / 2, which is
// left. Only one full turn is ever added, so the facing should lie between 0 and 2 pi. The exact
// diagonals go to front or behind, and a shooter at the same x and y counts as front.
std::int32_t ThreatDisplay::GetSector(float facing, const KQVector3& direction) {
    if (direction.x == 0.0f && direction.y == 0.0f) return kFront;
    float a = std::atan2(direction.y, direction.x) + kPi - facing;
    if (a < 0.0f) a += 2.0f * kPi;
    a = std::fmin(std::fmax(a, 0.0f), 2.0f * kPi);
    if (a >= 3.0f * kPi / 4.0f && a <= 5.0f * kPi / 4.0f) return kFront;
    if (a > kPi / 4.0f && a < 3.0f * kPi / 4.0f) return kRight;
    if (a > 5.0f * kPi / 4.0f && a < 7.0f * kPi / 4.0f) return kLeft;
    return kBehind;
}

void ThreatDisplay::OnControllerFiredWeapon(KQGameMessage* msg) {
    static constexpr const char* kWho = "ThreatDisplay::OnControllerFiredWeapon";
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQChar}, kWho)) return;
    const IVokViewDrawer* objects = mDisplay ? mDisplay->GetViewDrawer() : nullptr;
    IVokSimController* shooter = objects ? objects->FindViewObject(msg->GetPayloadUInt(0)) : nullptr;
    if (!shooter) return;
    const VokSimController* owned = shooter->GetVokSimControllerConst();
    using sim_combat::kSimMaster;
    // Registration admits any host or owner; this narrows it to the owner of this very shooter or
    // the master. Without a VokSimController to name an owner, only the master will do.
    if (owned ? !KQMaySend(msg, {sim_combat::OwnerOfObject(*owned), kSimMaster}, kWho) : !KQMaySend(msg, {kSimMaster}, kWho))
        return;
    if (shooter->IsSimHuman()) {
        // A soldier's shot names the slot of a firearm he holds; a silenced one gives nothing away.
        const std::int32_t slot = msg->GetPayloadChar(1);
        ISimHuman* soldier = shooter->GetSimHumanInterface();
        IInventory* inventory = soldier ? soldier->GetInventory() : nullptr;
        // The slot comes from the message, so its range is checked before it is used to look up
        // the inventory.
        if (slot < 0 || slot >= static_cast<std::int32_t>(Inventory::kNumSlots) || !inventory) return;
        const auto* item = dynamic_cast<const IInventoryItem*>(inventory->GetItem(slot));
        if (!item) return;
        const IFirearm* firearm = item->IsFirearm() ? item->GetFirearmConst() : nullptr;
        if (firearm && firearm->IsSilenced()) return;
    }
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (!state) return;
    const KQVector3 from = shooter->GetWorldPosition();
    for (std::uint32_t player = 0; player < kMaxPlayers; ++player) {
        if (!state->IsPlayerActive(player)) continue;
        // A shot from another console may come before this player has a soldier, or to a
        // player who has none this round: nobody to mark.
        const IVokSimController* me = objects->FindViewObject(state->GetAvatarID(player));
        // The team test also leaves out the shooter himself.
        if (!me || me->GetTeam() == shooter->GetTeam()) continue;
        const ISimHuman* human = me->IsSimHuman() ? me->GetSimHumanInterfaceConst() : nullptr;
        // A player whose object is not a human has no facing, so his sectors are measured from the
        // +x axis.
        const float facing = human ? human->GetFacingAngle() : 0.0f;
        // The mark is set, not added to, so repeated shots from one side restart the fade and
        // never exceed kStartIntensity.
        mIntensity[player][GetSector(facing, from - me->GetWorldPosition())] = kStartIntensity;
    }
}

void ThreatDisplay::Draw(std::uint32_t playerIndex, std::uint32_t viewCount, float frameTime) {
    if (playerIndex >= kMaxPlayers) return;
    // With a single view the placing done by Reset still stands.
    if (viewCount > 1) Place();
    float* marks = mIntensity[playerIndex];
    bool lit = false;
    for (std::uint32_t q = 0; q < 4; ++q) {
        // Falls evenly from kStartIntensity to zero over kFadeSeconds and stops there. Only this
        // player's marks fade, so each view's draw must pass the time since its own last one.
        if (marks[q] > 0.0f) marks[q] = std::fmax(marks[q] - frameTime * kStartIntensity / kFadeSeconds, 0.0f);
        HUDSetQuadColor(*this, q * 4, KQColor(181.0f / 255.0f, 0.0f, 0.0f, marks[q]));
        lit = lit || marks[q] > 0.0f;
    }
    // Four clear quads show nothing: they are not drawn.
    if (lit) KQScreenSpaceModel::Draw();
}
