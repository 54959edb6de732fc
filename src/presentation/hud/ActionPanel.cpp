/*
 * Draws a ring of four quarters and an icon from five quads of one model, with progress, icon kind
 * and visibility held separately for each local player. SetProgress writes the values for the
 * players that follow an object and returns a token, which SetShown takes later to show or hide
 * the same players. Draw turns one player's values into texture coordinates just before the model
 * is drawn, so the shared quads carry the picture of the last player drawn. Initialize has to run
 * before Draw, and Reset clears the values but keeps the quads.
 */
#include "presentation/hud/ActionPanel.h"

#include <cmath>

#include "core/debug/KQAssertText.h"
#include "presentation/hud/HUDLayout.h"
#include "presentation/hud/ReticuleDisplay.h"
#include "render/KQColor.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/objects/ISimHuman.h"
#include "state/IVokStateMgr.h"
#include "state/player/VokPlayerOptions.h"
#include "state/statemgr/VokStateMgr.h"
#include "hud/IVokDisplayMgr.h"

namespace {

constexpr const char* kTexture = "reticle_misc.kqb";
constexpr float kTexels = 256.0f;
constexpr std::int32_t kGrenadeLauncherMotionType = 3;

// Left, top, right, bottom in pixels of the 640 x 480 screen: the quarters clockwise from the
// top right, then the icon.
constexpr float kRects[5][4] = {{320, 213, 347, 240}, {320, 240, 347, 267}, {293, 240, 320, 267},
                                {293, 213, 320, 240}, {305, 231, 335, 249}};
// The quarter's picture by fill level, 54 x 54 texels from these corners.
constexpr float kLevels[5][2] = {{0, 190}, {56, 190}, {112, 190}, {124, 130}, {180, 130}};
// The icons by kind, 60 x 36 texels from these corners (kind 10: 60 x 60).
constexpr float kIcons[ActionPanel::kIconKinds][2] = {{0, 38},   {0, 76},    {0, 114},  {62, 38}, {62, 76},
                                                      {62, 114}, {62, 152},  {62, 0},   {124, 38}, {124, 76},
                                                      {0, 0},    {186, 0},   {186, 38}, {186, 76}};
// The quarters' mirror and swap flags: x, y, middle, ends.
constexpr bool kFlags[4][4] = {{true, false, false, true}, {true, true, false, false}, {false, true, false, true},
                               {false, false, false, false}};

KQScreenRectF Texels(float left, float top, float width, float height) {
    return KQScreenRectF{left / kTexels, top / kTexels, (left + width) / kTexels, (top + height) / kTexels};
}

KQColor PlayerColour(std::uint32_t player) {
    VokStateMgr* state = VokStateMgr::Get();
    if (!state || player >= ActionPanel::kMaxPlayers) return KQColor(204.0f / 255.0f, 235.0f / 255.0f, 186.0f / 255.0f, 1.0f);
    const VokPlayerOptions& options = state->GetPlayerOptions(player);
    // Each channel is held to 0 to 255 before scaling, so 300 gives 1.0 and -5 gives 0.
    auto byte = [](std::int32_t v) { return static_cast<float>(v < 0 ? 0 : (v > 255 ? 255 : v)) / 255.0f; };
    return KQColor(byte(options.mHudColor[0]), byte(options.mHudColor[1]), byte(options.mHudColor[2]), 1.0f);
}

}  // namespace

void ActionPanel::Initialize(const VokDisplayStandIn* display) {
    mDisplay = display;
    // The display pointer is taken on each call, also after the quads exist, so a later call can
    // replace it without building the model twice.
    if (mInitialized) return;
    mInitialized = true;
    HUDCreateQuadModel(*this, 5, kTexture);
    const IVokStateMgr* state = IVokStateMgr::Get();
    SetColor(PlayerColour(state ? state->GetFirstActivePlayerNdx() : 0));
    Place();
}

void ActionPanel::Reset() {
    for (PerPlayer& p : mPlayers) p = PerPlayer();
    mTokens = 0;
}

void ActionPanel::Place() {
    for (std::uint32_t q = 0; q < 5; ++q) {
        const KQVector4 r = HUDRectCentre(
            KQScreenRectF{kRects[q][0] / 640.0f, kRects[q][1] / 480.0f, kRects[q][2] / 640.0f, kRects[q][3] / 480.0f});
        HUDSetQuadRect(*this, q * 4, KQScreenRectF{r.x, r.y, r.z, r.w});
    }
}

std::int32_t ActionPanel::PickKind(const ISimHuman* soldier) {
    if (!soldier) return 0;
    if (ReticuleDisplay::GetTypeForHuman(soldier) == 0) return 4;
    const auto* item = dynamic_cast<const IInventoryItem*>(soldier->GetSelectedItem());
    const IFirearm* firearm = item && item->IsFirearm() ? item->GetFirearmConst() : nullptr;
    return firearm && firearm->GetWeaponMotionType() == kGrenadeLauncherMotionType ? 3 : 0;
}

std::int32_t ActionPanel::SetProgress(float progress, std::int32_t kind, std::uint32_t objectID) {
    const IVokStateMgr* state = IVokStateMgr::Get();
    const IVokViewDrawer* objects = mDisplay ? mDisplay->GetViewDrawer() : nullptr;
    bool counted = false;
    for (std::uint32_t player = 0; state && player < kMaxPlayers; ++player) {
        if (!state->IsPlayerActive(player) || state->GetFollowedHumanID(player) != objectID) continue;
        // All followers of the object share one token per call, so the counter moves once, at the
        // first match. Moving it before use makes 1 the first token stored, apart from the 0 a
        // cleared player starts with.
        if (!counted) {
            ++mTokens;
            counted = true;
        }
        PerPlayer& p = mPlayers[player];
        p.token = mTokens;
        p.progress = progress;
        std::int32_t shown = kind;
        if (kind == 0) {
            // The automatic kind comes from each player's own avatar, not from objectID; without a
            // view drawer or a soldier PickKind gets null and answers 0.
            const IVokSimController* avatar = objects ? objects->FindViewObject(state->GetAvatarID(player)) : nullptr;
            shown = PickKind(avatar && avatar->IsSimHuman() ? avatar->GetSimHumanInterfaceConst() : nullptr);
        }
        // Draw indexes kIcons with the stored kind and tests only for negatives, so an
        // out-of-range kind is dropped here and the earlier one stays.
        if (shown >= 0 && shown < kIconKinds) p.kind = shown;
    }
    // No player holds a token past the counter.
    return counted ? mTokens : mTokens + 1;
}

void ActionPanel::SetShown(bool shown, std::int32_t token) {
    // A newer SetProgress replaces a player's token, so a call with the older one no longer
    // reaches him.
    for (PerPlayer& p : mPlayers) {
        if (p.token == token) p.shown = shown;
    }
}

void ActionPanel::Hide(std::uint32_t objectID) {
    const IVokStateMgr* state = IVokStateMgr::Get();
    for (std::uint32_t player = 0; state && player < kMaxPlayers; ++player) {
        // The token stays, so SetShown with it can bring the panel back.
        if (state->IsPlayerActive(player) && state->GetFollowedHumanID(player) == objectID) mPlayers[player].shown = false;
    }
}

std::int32_t ActionPanel::QuarterLevel(float progress, std::uint32_t quarter) {
    // Rounds the progress to the nearest sixteenth, as half a sixteenth is added before
    // truncating. Each quarter takes four steps: progress 0.3 gives n = 5, so quarter 0 is at
    // level 4, quarter 1 at 1 and the other two are clamped to 0.
    const auto n = static_cast<std::int32_t>((progress + 0.03125f) * 16.0f);
    const std::int32_t level = n - 4 * static_cast<std::int32_t>(quarter);
    return level < 0 ? 0 : (level > 4 ? 4 : level);
}

void ActionPanel::Colour(std::uint32_t player, bool white) {
    mWhite = white;
    SetColor(white ? KQColor(1.0f, 1.0f, 1.0f, 1.0f) : PlayerColour(player));
}

void ActionPanel::Draw(std::uint32_t player, std::uint32_t viewCount, bool reticuleCamera, bool vision) {
    KQASSERT_TEXT(mInitialized, "mInitialized == true");
    if (!mInitialized || !reticuleCamera || player >= kMaxPlayers) return;
    if (viewCount == 3) Place();
    PerPlayer& p = mPlayers[player];
    for (std::uint32_t q = 0; q < 4; ++q) {
        const float* corner = kLevels[QuarterLevel(p.progress, q)];
        const bool* f = kFlags[q];
        HUDSetQuadTexCoords(*this, q * 4, Texels(corner[0], corner[1], 54.0f, 54.0f), f[0], f[1], f[2], f[3]);
    }
    const KQScreenRectF none{0.0f, 0.0f, 0.0f, 0.0f};
    // The icon is the fifth quad, so it starts at 4 * 4 = 16. A kind of -1, which a cleared player
    // has, gets an empty texture rectangle.
    HUDSetQuadTexCoords(*this, 16,
                        p.kind >= 0 ? Texels(kIcons[p.kind][0], kIcons[p.kind][1], 60.0f, p.kind == 10 ? 60.0f : 36.0f)
                                    : none,
                        false, false, false, false);
    if (vision != p.vision || (!vision && mWhite)) {
        Colour(player, vision);
        p.vision = vision;
    }
    KQScreenSpaceModel::Draw();
}
