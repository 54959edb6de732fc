/*
 * Draws the weapon panel of a player's view: rounds, spare ammunition, fire mode, health light and
 * a box that opens to show the weapon's model. Draw turns the soldier into a Reading; DrawReading
 * compares it with the values kept per view, writes them again when one differs or mDirty is set,
 * then moves the opening box and draws. One quad model serves all the views, so in split screen
 * the quads are placed and filled again for each view. ApplyLayout chooses between full and
 * compact texels, and quads are written only after Initialize has built the model.
 */
#include "presentation/hud/WeaponPanel.h"

#include <algorithm>

#include "core/object/KQPrimitives.h"
#include "data/equipment/GunFile.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "presentation/hud/HUDLayout.h"
#include "render/KQColor.h"
#include "render/KQRenderer.h"
#include "render/font/KQFontMgr.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/objects/ISimHuman.h"
#include "ui/component/KQColorTable.h"

namespace {

constexpr const char* kTexture = "hud 2.kqb";

struct Rect {
    float left, top, right, bottom;
};

// Rectangles in pixels of the 640 x 480 reference screen; an empty one shows nothing.
constexpr Rect kEmpty{496, 412, 496, 412};
// Indexed by quad number, so the order must match the quad constants. The box is closed here: the
// opening filler is one pixel high and the opening side has no height (403 to 403) until
// WeaponModelStep stretches them upward.
constexpr Rect kFullRects[WeaponPanel::kQuads] = {
    {476, 430, 592, 445}, {548, 403, 592, 430}, {476, 429, 548, 430}, {476, 403, 548, 429}, {548, 403, 592, 403},
    {482, 405, 505, 427}, {503, 405, 526, 427}, {524, 405, 547, 427}, {552, 419, 566, 431}, {564, 419, 578, 431},
    {576, 419, 590, 431}, {527, 434, 536, 440}, {540, 434, 549, 440}, {553, 434, 562, 440}, {566, 434, 575, 440},
    {579, 434, 588, 440}, {553, 403, 592, 417}};
// Same order as the full table. Parts the compact panel lacks stay as kEmpty entries, so Place can
// run over either table without a special case.
constexpr Rect kCompactRects[WeaponPanel::kQuads] = {
    {496, 412, 596, 445}, kEmpty, {496, 412, 596, 412}, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty,
    {500, 438, 509, 444}, {513, 438, 522, 444}, {526, 438, 535, 444}, {539, 438, 548, 444}, {552, 438, 561, 444},
    {575, 412, 596, 420}};

// Texels of the 256 x 256 "hud 2.kqb".
constexpr Rect kNone{0, 0, 0, 0};
// One texel, stretched over a whole quad to give a flat colour.
constexpr Rect kFlatFill{180, 220, 181, 221};
constexpr Rect kCompactBaseFill{160, 220, 161, 221};
constexpr Rect kBaseTexels{140, 239, 255, 254};
constexpr Rect kSideTexels{211, 212, 255, 239};
constexpr Rect kFaceTexels{140, 212, 211, 238};
constexpr Rect kHealthTexels{97, 240, 136, 254};
constexpr Rect kCompactHealthTexels{114, 231, 135, 239};
constexpr Rect kEmptyBullet{1, 124, 10, 130};
// Both marks are 9 x 6 texels, the size of a bullet quad in either layout, so switching them
// changes only the texture coordinates.
constexpr Rect kFullBullet{14, 124, 23, 130};
// Large digits 23 x 22 and small ones 14 x 12 by their top left corners; the small dash.
constexpr float kLargeDigits[10][2] = {{233, 123}, {137, 100}, {161, 100}, {185, 100}, {209, 100},
                                       {233, 100}, {137, 123}, {161, 123}, {185, 123}, {209, 123}};
// Tops by digit: 1 to 9 run down from 45 in steps of 13, and 0 comes last at 149 + 13 = 162.
constexpr float kSmallDigitY[10] = {162, 45, 58, 71, 84, 97, 110, 123, 136, 149};
constexpr float kSmallDigitX = 116;
constexpr float kDash[2] = {101, 162};
// The cell value just past the digits 0 to 9, meaning a dash; -1 means a blank cell.
constexpr std::int32_t kDashCell = 10;

// The offsets of an offset view, and the weapon model's rectangles by the number of views.
constexpr float kViewOffsets[WeaponPanel::kViews][2] = {{43, 30}, {0, 30}, {43, 0}, {0, 0}};
// Indexed by the number of views less one, then by view, as x, y, width, height. These are places
// on the whole 640 x 480 screen, not within a view, so no view offset is added: view 2 of four has
// its model at 219, 412.
constexpr std::int32_t kModelRects[4][WeaponPanel::kViews][4] = {
    {{484, 364, 105, 38}, {484, 364, 105, 38}, {484, 364, 105, 38}, {484, 364, 105, 38}},
    {{496, 170, 100, 32}, {496, 380, 100, 32}, {496, 380, 100, 32}, {496, 380, 100, 32}},
    {{219, 170, 100, 32}, {496, 170, 100, 32}, {496, 380, 100, 32}, {496, 380, 100, 32}},
    {{219, 170, 100, 32}, {496, 170, 100, 32}, {219, 412, 100, 32}, {496, 412, 100, 32}}};
// How far the box opens (reference pixels).
constexpr float kOpening = 40.0f;
// The compact text's places, cells and colours.
constexpr float kCompactRounds[2] = {499, 407};
constexpr float kCompactSpare[2] = {567, 416};
constexpr std::int32_t kRoundsCell = 20, kSpareCell = 13;
constexpr std::uint32_t kRoundsFont = 4, kSpareFont = 3, kTextColour = 74;

// Indexed by the soldier's health status, 0 to 3.
const KQColor kHealthColours[4] = {KQColor(0.0f, 1.0f, 0.0f, 1.0f), KQColor(1.0f, 1.0f, 0.0f, 1.0f),
                                   KQColor(1.0f, 0.0f, 0.0f, 1.0f), KQColor(0.0f, 0.0f, 0.0f, 1.0f)};
const KQColor kLevelColours[3] = {KQColor(204 / 255.0f, 79 / 255.0f, 54 / 255.0f, 1.0f),
                                  KQColor(218 / 255.0f, 202 / 255.0f, 61 / 255.0f, 1.0f),
                                  KQColor(204 / 255.0f, 235 / 255.0f, 186 / 255.0f, 1.0f)};
const KQColor kBulletColour(204 / 255.0f, 235 / 255.0f, 186 / 255.0f, 1.0f);
const KQColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const KQColor kBlack(0.0f, 0.0f, 0.0f, 1.0f);

// Texels to fractions of the 256-texel texture: 128 becomes 0.5.
KQScreenRectF Texels(const Rect& r) { return KQScreenRectF{r.left / 256, r.top / 256, r.right / 256, r.bottom / 256}; }
Rect LargeDigit(std::int32_t d) {
    if (d == kDashCell) return Rect{kDash[0], kDash[1], kDash[0] + 14, kDash[1] + 12};
    if (d < 0 || d > 9) return kNone;
    return Rect{kLargeDigits[d][0], kLargeDigits[d][1], kLargeDigits[d][0] + 23, kLargeDigits[d][1] + 22};
}
Rect SmallDigit(std::int32_t d) {
    if (d == kDashCell) return Rect{kDash[0], kDash[1], kDash[0] + 14, kDash[1] + 12};
    if (d < 0 || d > 9) return kNone;
    return Rect{kSmallDigitX, kSmallDigitY[d], kSmallDigitX + 14, kSmallDigitY[d] + 12};
}

// Whether the view's rectangles take its offset, and which offset.
bool ViewOffset(std::uint32_t view, std::uint32_t viewCount, float& dx, float& dy) {
    // With two views only the first is offset, and it borrows entry 1 (0, 30); with three, views 0
    // and 1 use their own entries; with four, all do, though the last entry is zero. A single view
    // gets 0, 0.
    const bool offset = viewCount == 4 || (viewCount == 3 && view < 2) || (viewCount == 2 && view == 0);
    const std::uint32_t from = viewCount == 2 && view == 0 ? 1 : view;
    dx = offset && from < WeaponPanel::kViews ? kViewOffsets[from][0] : 0.0f;
    dy = offset && from < WeaponPanel::kViews ? kViewOffsets[from][1] : 0.0f;
    return offset;
}

// The option's fire mode as bullet marks: five full automatic, else one, two or three by the
// rounds of a pull.
std::int32_t BulletsOf(const SelectiveOption& option) {
    // Full automatic wins over the rounds of a pull. A count of 0 or 1 gives one mark, and
    // anything above two gives three.
    if (option.mIsFullAuto) return 5;
    if (option.mRoundsPerPull < 2) return 1;
    return option.mRoundsPerPull == 2 ? 2 : 3;
}

}  // namespace

WeaponPanel::~WeaponPanel() { Shutdown(); }

// May be called again: the two flags keep the handlers from being registered twice and the model
// from being built twice. If the message manager did not exist at the first call, a later one
// registers.
void WeaponPanel::Initialize() {
    if (!mRegistered && IKQGameMessageMgr::Get()) {
        // The soldier a view follows is the host's choice; the weapons display is switched by
        // the mission's scripts on the host.
        const KQSenderRights host = KQSenderRights::Host();
        KQGameMessageHandler<WeaponPanel>::Register(this, kMsgID_FollowHuman, &WeaponPanel::OnMessage, host);
        KQGameMessageHandler<WeaponPanel>::Register(this, kMsgID_ToggleWeaponsDisplay, &WeaponPanel::OnMessage, host);
        mRegistered = true;
    }
    if (!mInitialized) {
        mInitialized = true;
        HUDCreateQuadModel(mModel, kQuads, kTexture);
        for (std::uint32_t q = 0; q < kQuads; ++q) HUDSetQuadColor(mModel, 4 * q, kWhite);
    }
    // Set directly and followed by ApplyLayout, because SetCompact returns early when the panel is
    // already full size and would leave fresh quads without texels.
    mCompact = false;
    ApplyLayout();
    mEnabled = true;
    Place(0, 1);
}

// Also run by the destructor, so it must bear a second call: the models are then already released
// and mRegistered is false. The handlers are removed because they were registered with this
// panel's pointer.
void WeaponPanel::Shutdown() {
    // The models go back before the renderer that made them.
    for (WeaponModelView& view : mModelViews) view.Release();
    if (!mRegistered) return;
    mRegistered = false;
    if (IKQGameMessageMgr* messages = IKQGameMessageMgr::Get()) {
        messages->UnregisterProcessor(kMsgID_FollowHuman, this);
        messages->UnregisterProcessor(kMsgID_ToggleWeaponsDisplay, this);
    }
}

// The layout is rewritten only on a real change; mDirty then makes the next DrawReading put the
// values back, since ApplyLayout blanks the digits.
void WeaponPanel::SetCompact(bool compact) {
    if (compact == mCompact) return;
    mCompact = compact;
    ApplyLayout();
    mDirty = true;
}

// Sets texture coordinates and colours only; the quads' positions come from Place and
// WeaponModelStep. Nothing is done before the model exists.
void WeaponPanel::ApplyLayout() {
    if (!mInitialized) return;
    const auto tex = [&](std::uint32_t quad, const Rect& r) {
        HUDSetQuadTexCoords(mModel, 4 * quad, Texels(r), false, false, false, false);
    };
    if (mCompact) {
        tex(kBase, kCompactBaseFill);
        for (std::uint32_t q = kSide; q < kBullet; ++q) tex(q, kNone);
        tex(kHealthLight, kCompactHealthTexels);
    } else {
        tex(kBase, kBaseTexels);
        tex(kSide, kSideTexels);
        tex(kOpeningFiller, kFlatFill);
        tex(kFace, kFaceTexels);
        tex(kOpeningSide, kFlatFill);
        for (std::uint32_t q = kRoundsDigit; q < kBullet; ++q) tex(q, kNone);
        tex(kHealthLight, kHealthTexels);
    }
    for (std::uint32_t q = kBullet; q < kHealthLight; ++q) {
        tex(q, kEmptyBullet);
        HUDSetQuadColor(mModel, 4 * q, kBulletColour);
    }
    HUDSetQuadColor(mModel, 4 * kHealthLight, kHealthColours[0]);
    // The marks have just been drawn empty, so the remembered counts no longer hold. SetBullets
    // never gets below 0, so -1 matches no count and forces a rewrite.
    for (std::uint32_t v = 0; v < kViews; ++v) mBullets[v] = -1;
}

// Forgets what each view showed. The null soldier makes the next one drawn start the flash, and -1
// stands for values not yet read. The layout and the enabled state are left as they are.
void WeaponPanel::Reset() {
    for (std::uint32_t v = 0; v < kViews; ++v) {
        mRounds[v] = -1;
        mSpare[v] = -1;
        mFlashActive[v] = false;
        mFlashStart[v] = 0.0f;
        mLastSoldier[v] = nullptr;
        mSlot[v] = kNoSlot;
        mHealth[v] = 0;
        mMode[v] = 0;
        mLevel[v] = 0;
        mBullets[v] = -1;
        mMotion[v] = 0;
        mModelViews[v].Release();
    }
    // The pane goes back to the whole screen before Place, which works out positions from it.
    SetPane(0, 0, 0, 0);
    Place(0, 1);
}

// Takes reference pixels, turns them into fractions of the view, then into fractions of the screen
// through mPane. With a pane of 0.5, 0.5, 0.5, 0.5, a fraction of 0.75 lands at 0.5 + 0.75 * 0.5 =
// 0.875. A quad owns four vertices, hence 4 * quad.
void WeaponPanel::SetQuadPixels(std::uint32_t quad, float left, float top, float right, float bottom) {
    const KQScreenRectF r = HUDRectRightBottom(KQScreenRectF{left / 640, top / 480, right / 640, bottom / 480});
    // Fractions of the view's HUD area, drawn on the whole screen.
    HUDSetQuadRect(mModel, 4 * quad,
                   KQScreenRectF{mPane[0] + r.left * mPane[2], mPane[1] + r.top * mPane[3], mPane[0] + r.right * mPane[2],
                                 mPane[1] + r.bottom * mPane[3]});
}

void WeaponPanel::SetPane(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    const KQRenderer* renderer = KQRenderer::Get();
    const float w = renderer && renderer->GetScreenWidth() ? static_cast<float>(renderer->GetScreenWidth()) : 640.0f;
    const float h = renderer && renderer->GetScreenHeight() ? static_cast<float>(renderer->GetScreenHeight()) : 480.0f;
    // An empty viewport stands for the whole screen.
    if (width <= 0 || height <= 0) {
        mPane[0] = mPane[1] = 0.0f;
        mPane[2] = mPane[3] = 1.0f;
        return;
    }
    // On a 640 x 480 screen a view at 320, 240 of size 320 x 240 gives 0.5 for all four.
    mPane[0] = static_cast<float>(x) / w;
    mPane[1] = static_cast<float>(y) / h;
    mPane[2] = static_cast<float>(width) / w;
    mPane[3] = static_cast<float>(height) / h;
}

// Puts the quads at their closed positions for one view. It marks the panel dirty even before
// Initialize, so the values are written again at the next reading.
void WeaponPanel::Place(std::uint32_t view, std::uint32_t viewCount) {
    if (mInitialized) {
        float dx = 0.0f, dy = 0.0f;
        ViewOffset(view, viewCount, dx, dy);
        const Rect* rects = mCompact ? kCompactRects : kFullRects;
        for (std::uint32_t q = 0; q < kQuads; ++q) {
            const Rect& r = rects[q];
            SetQuadPixels(q, r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
        }
    }
    mDirty = true;
}

void WeaponPanel::OnMessage(KQGameMessage* msg) {
    if (!msg) return;
    // The payload is read only when the message carries a bool; without one the toggle counts as
    // false.
    const bool toggle = msg->HasPayloads({kClassID_KQBool}) && msg->GetPayloadBool(0);
    HandleMessageID(msg->GetMessageID(), toggle);
}

void WeaponPanel::HandleMessageID(std::uint16_t id, bool toggle) {
    if (id == kMsgID_FollowHuman) {
        mDirty = true;
    } else if (id == kMsgID_ToggleWeaponsDisplay) {
        // A true payload flips the state rather than switching it on, so two such messages cancel
        // out; a false one changes nothing.
        if (toggle) mEnabled = !mEnabled;
    }
}

// Gathers one frame's values without touching the panel, so DrawReading can compare them with the
// stored ones.
WeaponPanel::Reading WeaponPanel::Read(const ISimHuman& soldier) {
    Reading reading;
    reading.slot = soldier.GetSelectedSlot();
    const auto* item = dynamic_cast<const IInventoryItem*>(soldier.GetSelectedItem());
    // The slot is already filled in here, but hasItem stays unset, and DrawReading then keeps its
    // stored values.
    if (reading.slot == kNoSlot || !item) return reading;
    reading.hasItem = true;
    if (const IFirearm* firearm = item->IsFirearm() ? item->GetFirearmConst() : nullptr) {
        if (const SelectiveOption* option = firearm->GetSelectiveOption()) reading.bullets = BulletsOf(*option);
    }
    reading.model = item->GetModelFileName();
    HUDGetAmmoStatus(&soldier, item, reading.rounds, reading.spare, reading.level, reading.mode);
    reading.health = std::clamp(soldier.GetHealthStatus(), 0, 3);
    reading.motion = soldier.GetMotionChannelState();
    return reading;
}

void WeaponPanel::Draw(const ISimHuman* soldier, std::uint32_t view, std::uint32_t viewCount, float now,
                       std::int32_t viewportX, std::int32_t viewportY, std::int32_t viewportWidth,
                       std::int32_t viewportHeight) {
    // A view without a soldier has nothing to show.
    mDrewPanel = false;
    if (!mEnabled || !soldier) return;
    const Reading reading = Read(*soldier);
    DrawReading(&reading, soldier, view, viewCount, now, viewportX, viewportY, viewportWidth, viewportHeight);
}

void WeaponPanel::DrawReading(const Reading* reading, const void* soldierKey, std::uint32_t view,
                              std::uint32_t viewCount, float now, std::int32_t viewportX, std::int32_t viewportY,
                              std::int32_t viewportWidth, std::int32_t viewportHeight) {
    // Cleared before the checks, so it stays false whenever nothing is drawn. The range checks
    // matter because view indexes arrays of kViews entries.
    mDrewPanel = false;
    if (!mEnabled || view >= kViews || viewCount == 0 || viewCount > kViews) return;
    // Update: the values, and the flash when the weapon changed.
    const auto drawValues = [&] {
        if (mCompact) DrawValuesAsText(view, viewCount, viewportX, viewportY, viewportWidth, viewportHeight);
        else DrawValuesAsQuads(view);
    };
    // The shared quads still hold the view drawn before. Place also sets mDirty, so the values
    // below are written again for this view even if its own reading has not changed.
    if (viewCount >= 2) {
        SetPane(viewportX, viewportY, viewportWidth, viewportHeight);
        Place(view, viewCount);
    }
    if (reading && reading->hasItem && reading->slot >= 0) {
        const Reading& r = *reading;
        // Called with each reading; SetModel returns at once when it already holds the model of
        // that name.
        if (!r.model.IsEmpty()) mModelViews[view].SetModel(r.model);
        const bool same = static_cast<std::int32_t>(mSlot[view]) == r.slot && mRounds[view] == r.rounds &&
                          mSpare[view] == r.spare && mHealth[view] == r.health && mBullets[view] == r.bullets &&
                          mMode[view] == r.mode && mLevel[view] == r.level;
        if (!mDirty && same) {
            // Quads keep their contents between frames, but the compact text is drawn straight
            // through the font manager and has to be drawn every frame.
            if (mCompact) drawValues();
        } else {
            // Compared before the new values are stored below. A change of slot or fire mode
            // starts the flash unless one is running; a different soldier restarts it in any case.
            // The soldier key is only compared, never followed.
            const bool changed = mBullets[view] != r.bullets || static_cast<std::int32_t>(mSlot[view]) != r.slot;
            if ((changed && !mFlashActive[view]) || mLastSoldier[view] != soldierKey) {
                mFlashActive[view] = true;
                mFlashStart[view] = now;
            }
            mSlot[view] = static_cast<std::uint8_t>(std::clamp(r.slot, 0, 255));
            mRounds[view] = r.rounds;
            mSpare[view] = r.spare;
            mHealth[view] = static_cast<std::uint8_t>(std::clamp(r.health, 0, 3));
            mMode[view] = r.mode;
            mLevel[view] = r.level;
            mLastSoldier[view] = soldierKey;
            if (!mCompact) SetBullets(view, r.bullets);
            else mBullets[view] = r.bullets;
            drawValues();
            // Cleared after the values are written, because SetBullets reads it to decide whether
            // to write.
            mDirty = false;
        }
    } else {
        drawValues();
    }
    // A new motion of the soldier's arms (a reload, a change of weapon) draws the values
    // again next frame.
    if (reading && reading->motion != mMotion[view]) {
        mMotion[view] = reading->motion;
        mDirty = true;
    }
    // In split screen the step runs every frame, since Place has just closed the box. With one
    // view it runs while the flash lasts, including the frame that ends it, which puts the box
    // back to its closed place.
    const bool show = mFlashActive[view] || viewCount >= 2;
    if (show) WeaponModelStep(view, viewCount, now);
    // The step comes first because it moves quads of this model; the weapon is drawn after the
    // panel so that it appears on top of it.
    mModel.Draw();
    mDrewPanel = true;
    if (show) mModelViews[view].Draw();
}

void WeaponPanel::SetBullets(std::uint32_t view, std::int32_t count) {
    count = std::max(count, 0);
    // A dirty panel is written even when the count is the same, as the shared quads may show
    // another view's marks.
    if (!mDirty && count == mBullets[view]) return;
    mBullets[view] = count;
    for (std::int32_t b = 0; b < 5; ++b)
        HUDSetQuadTexCoords(mModel, 4 * (kBullet + static_cast<std::uint32_t>(b)),
                            Texels(b < count ? kFullBullet : kEmptyBullet), false, false, false, false);
}

// Fills three cells from the right, with no leading zeros: 7 gives blank, blank, 7; 30 gives
// blank, 3, 0; 1500 is held to 999. A negative count is a dash in the middle cell.
void WeaponPanel::RoundsCells(std::int32_t rounds, std::int32_t cells[3]) {
    cells[0] = cells[1] = cells[2] = -1;
    if (rounds < 0) {
        cells[1] = kDashCell;
        return;
    }
    rounds = std::min(rounds, 999);
    cells[2] = rounds % 10;
    if (rounds >= 10) cells[1] = rounds / 10 % 10;
    if (rounds >= 100) cells[0] = rounds / 100;
}

// Unlike the rounds, a single digit sits in the middle: 5 gives blank, 5, blank, and 42 gives
// blank, 4, 2. Mode 2 leaves all three blank, and mode 1 shows a dash whatever the count.
void WeaponPanel::SpareCells(std::int32_t spare, std::int32_t mode, std::int32_t cells[3]) {
    cells[0] = cells[1] = cells[2] = -1;
    if (mode == 2) return;
    if (mode == 1 || spare < 0) {
        cells[1] = kDashCell;
        return;
    }
    spare = std::min(spare, 999);
    if (spare < 10) {
        cells[1] = spare;
    } else if (spare < 100) {
        cells[1] = spare / 10;
        cells[2] = spare % 10;
    } else {
        cells[0] = spare / 100;
        cells[1] = spare / 10 % 10;
        cells[2] = spare % 10;
    }
}

// Writes the stored values, not the reading, so DrawReading must store them first. Blank cells get
// kNone texels, which also wipes digits left from a longer number.
void WeaponPanel::DrawValuesAsQuads(std::uint32_t view) {
    HUDSetQuadColor(mModel, 4 * kHealthLight, kHealthColours[mHealth[view] & 3u]);
    std::int32_t cells[3];
    RoundsCells(mRounds[view], cells);
    const KQColor& level = kLevelColours[std::clamp(mLevel[view], 0, 2)];
    for (std::uint32_t c = 0; c < 3; ++c) {
        HUDSetQuadTexCoords(mModel, 4 * (kRoundsDigit + c), Texels(LargeDigit(cells[c])), false, false, false, false);
        HUDSetQuadColor(mModel, 4 * (kRoundsDigit + c), level);
    }
    SpareCells(mSpare[view], mMode[view], cells);
    for (std::uint32_t c = 0; c < 3; ++c) {
        HUDSetQuadTexCoords(mModel, 4 * (kSpareDigit + c), Texels(SmallDigit(cells[c])), false, false, false, false);
        HUDSetQuadColor(mModel, 4 * (kSpareDigit + c), kBlack);
    }
}

// Keeps leading zeros, unlike RoundsCells: 7 becomes 007 and 30 becomes 030. Three digits and the
// ending zero fill the buffer exactly.
void WeaponPanel::CompactRoundsText(std::int32_t rounds, char16_t out[4]) {
    if (rounds < 0) {
        out[0] = u'-';
        out[1] = 0;
        return;
    }
    rounds = std::min(rounds, 999);
    out[0] = static_cast<char16_t>(u'0' + rounds / 100);
    out[1] = static_cast<char16_t>(u'0' + rounds / 10 % 10);
    out[2] = static_cast<char16_t>(u'0' + rounds % 10);
    out[3] = 0;
}

// Mode 2 gives an empty text, which draws nothing. Otherwise 5 becomes 05 and 150 becomes 99.
void WeaponPanel::CompactSpareText(std::int32_t spare, std::int32_t mode, char16_t out[3]) {
    out[0] = out[1] = out[2] = 0;
    if (mode == 2) return;
    if (mode == 1 || spare < 0) {
        out[0] = u'-';
        return;
    }
    // Two cells: the last two digits, and 99 for any count past them.
    spare = std::min(spare, 99);
    out[0] = static_cast<char16_t>(u'0' + spare / 10);
    out[1] = static_cast<char16_t>(u'0' + spare % 10);
}

void WeaponPanel::TextOrigin(bool spare, std::uint32_t view, std::uint32_t viewCount, std::int32_t viewWidth,
                             std::int32_t viewHeight, std::int32_t& x, std::int32_t& y) {
    float dx = 0.0f, dy = 0.0f;
    ViewOffset(view, viewCount, dx, dy);
    // Anchored to the view's right and bottom edges, in the view's pixels.
    const float* p = spare ? kCompactSpare : kCompactRounds;
    // The distance to the view's right and bottom edges stays as on the reference screen. In view
    // 0 of four, 320 x 240 in size, the rounds start at 320 + 499 + 43 - 640 = 222 and 240 + 407 +
    // 30 - 480 = 197.
    x = viewWidth + static_cast<std::int32_t>(p[0] + dx) - 640;
    y = viewHeight + static_cast<std::int32_t>(p[1] + dy) - 480;
}

void WeaponPanel::DrawValuesAsText(std::uint32_t view, std::uint32_t viewCount, std::int32_t viewportX,
                                   std::int32_t viewportY, std::int32_t viewportWidth, std::int32_t viewportHeight) {
    HUDSetQuadColor(mModel, 4 * kHealthLight, kHealthColours[mHealth[view] & 3u]);
    CompactRoundsText(mRounds[view], mRoundsText);
    CompactSpareText(mSpare[view], mMode[view], mSpareText);
    KQFontMgr* fonts = KQFontMgr::Get();
    // A game with fewer fonts writes them in its first.
    const KQFont* first = fonts ? fonts->GetFont(0) : nullptr;
    const KQFont* roundsFont = fonts && fonts->GetFont(kRoundsFont) ? fonts->GetFont(kRoundsFont) : first;
    const KQFont* spareFont = fonts && fonts->GetFont(kSpareFont) ? fonts->GetFont(kSpareFont) : first;
    // Without a font or a viewport only the text is left out; the health light above is already
    // set.
    if (fonts && roundsFont && spareFont && viewportWidth > 0 && viewportHeight > 0) {
        const auto at = [&](bool spare, std::int32_t& x, std::int32_t& y) {
            TextOrigin(spare, view, viewCount, viewportWidth, viewportHeight, x, y);
            x += viewportX;
            y += viewportY;
        };
        const KQColor textColour = KQColorTableMgr::ColorOrWhite(kTextColour);
        const auto cells = [&](const char16_t* text, const KQFont& font, std::int32_t cell, std::int32_t x,
                               std::int32_t y, const KQColor& colour) {
            for (std::int32_t k = 0; text[k]; ++k) {
                const char16_t one[2] = {text[k], 0};
                // Right-aligned in its cell, ending one pixel short of the edge: a glyph 9 wide in
                // the second cell of 20 starts at 40 - 9 - 1 = 30.
                const std::int32_t left = cell * (k + 1) - font.GetGlyphWidth(text[k]) - 1;
                fonts->DrawText(one, x + left, y, colour, font);
            }
        };
        std::int32_t x = 0, y = 0;
        at(false, x, y);
        const KQColor& level = kLevelColours[std::clamp(mLevel[view], 0, 2)];
        if (mRounds[view] < 0) {
            fonts->DrawText(u"-", x + kRoundsCell - roundsFont->GetGlyphWidth(u' ') - 1, y, level, *roundsFont);
        } else {
            cells(mRoundsText, *roundsFont, kRoundsCell, x, y, level);
        }
        // The slash follows the three rounds cells, 60 pixels from their start.
        fonts->DrawText(u"/", x + 3 * kRoundsCell, y, textColour, *roundsFont);
        at(true, x, y);
        if (mSpareText[0] == u'-') fonts->DrawText(u"-", x + kSpareCell, y, textColour, *spareFont);
        else cells(mSpareText, *spareFont, kSpareCell, x, y, textColour);
    }
    SetBullets(view, mBullets[view]);
}

void WeaponPanel::WeaponModelStep(std::uint32_t view, std::uint32_t viewCount, float now) {
    // Stays at 1 through the show time, where min cuts off the larger values, then falls evenly to
    // 0 over the close time; halfway through closing it is 0.5 and the box stands 20 pixels open.
    float t = std::min(1.0f, 1.0f - (now - (mFlashStart[view] + kFlashShowSeconds)) / kFlashCloseSeconds);
    if (!mFlashActive[view] || now > mFlashStart[view] + kFlashShowSeconds + kFlashCloseSeconds) {
        mFlashActive[view] = false;
        t = 0.0f;
    }
    const std::uint32_t set = std::clamp(viewCount, 1u, kViews) - 1;
    const std::int32_t* m = kModelRects[set][view];
    // The model is shown only in a fully open box: a height of 0 makes WeaponModelView::Draw
    // return without drawing as soon as closing begins.
    mModelViews[view].SetRect(m[0], m[1], m[2], t < 1.0f ? 0 : m[3]);
    float dx = 0.0f, dy = 0.0f;
    ViewOffset(view, viewCount, dx, dy);
    const Rect* rects = mCompact ? kCompactRects : kFullRects;
    const float rise = t >= 0.001f ? kOpening * t : 0.0f;
    // The compact box has no face or side to move, so only the filler grows, from a line at 412 up
    // to 372. Its texels are taken away when closed.
    if (mCompact) {
        HUDSetQuadTexCoords(mModel, 4 * kOpeningFiller, Texels(rise > 0.0f ? kFlatFill : kNone), false, false, false,
                            false);
        const Rect& r = rects[kOpeningFiller];
        SetQuadPixels(kOpeningFiller, r.left + dx, r.top + dy - rise, r.right + dx, r.bottom + dy);
        return;
    }
    for (std::uint32_t q : {kOpeningFiller, kFace, kOpeningSide}) {
        const Rect& r = rects[q];
        // The face moves as a whole while the other two only stretch their tops. Fully open, the
        // face's bottom is at 429 - 40 = 389, which is also the filler's top, so no gap appears
        // between them.
        SetQuadPixels(q, r.left + dx, r.top + dy - rise, r.right + dx, r.bottom + dy - (q == kFace ? rise : 0.0f));
    }
}
