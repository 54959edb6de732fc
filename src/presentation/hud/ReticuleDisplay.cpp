/*
 * Turns the human's state and current item into a reticule type, builds the quads for that type,
 * then places, colours and draws them each frame. UpdatePosition comes first for a view: it
 * settles the centre and raises kFlagRebuild when the quads no longer match. Draw then takes the
 * view's pane, runs SetType if the type changed or a rebuild is due, shifts the pips by the
 * spread, and draws the reticule, the overlay and the marker. SetType writes the centre into the
 * quads, so a moved centre shows only after a rebuild. mFlags carries this state from one call to
 * the next.
 */
#include "presentation/hud/ReticuleDisplay.h"

#include <cmath>
#include <cstring>

#include "data/equipment/GunFile.h"
#include "presentation/hud/HUDLayout.h"
#include "render/KQRenderer.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/objects/ISimHuman.h"
#include "state/IVokDataMgr.h"

namespace {

constexpr const char* kMiscTexture = "reticle_misc.kqb";
constexpr const char* kFriendTexture = "reticle_friend.kqb";
constexpr const char* kAT4Texture = "reticle_at4.kqb";
constexpr std::uint32_t kReticuleSurfaceBlock = 7;
// The field of view at which the spread is taken as it is: Draw divides this by the actual one, so
// half the angle doubles the pips' travel.
constexpr float kHalfPi = 1.5707964f;

// The fixed pictures of "reticle_misc.kqb" in texels: left, top, right, bottom.
constexpr KQScreenRectF kPlacingPicture{0.0f, 76.0f, 30.0f, 94.0f};
constexpr KQScreenRectF kThrownPicture{84.0f, 93.0f, 98.0f, 107.0f};
constexpr KQScreenRectF kHandHeldPictures[3] = {{31.0f, 76.0f, 61.0f, 94.0f},   // type 0 (reticule 6)
                                                {0.0f, 57.0f, 30.0f, 75.0f},    // type 1 (5)
                                                {31.0f, 57.0f, 61.0f, 75.0f}};  // type 2 (4)
constexpr KQScreenRectF kEmpty{0.0f, 0.0f, 0.0f, 0.0f};

const IInventoryItem* CurrentItem(const ISimHuman* human) {
    return human ? dynamic_cast<const IInventoryItem*>(human->GetSelectedItem()) : nullptr;
}

bool HoldsAT4(const ISimHuman* human) {
    const IInventoryItem* item = CurrentItem(human);
    const IFirearm* firearm = item && item->IsFirearm() ? item->GetFirearmConst() : nullptr;
    return firearm && firearm->IsAT4();
}

// These types take texture, pictures and pip offsets from a GunFile. Type 1 also comes from a
// hand-held item, for which GetGunForHuman finds no gun, so SetType must cope with a null one.
bool UsesGunData(std::int32_t type) { return type == 0 || type == 1 || type == 7; }

// A texel rectangle that lies within a texture of w x h texels and covers some of it.
bool FitsTexture(const float* r, float w, float h) {
    // The strict comparisons make an empty rectangle fail, which is how SetType turns away the
    // all-zero pictures left when there is no gun.
    return r[2] > r[0] && r[3] > r[1] && r[0] >= 0.0f && r[1] >= 0.0f && r[2] <= w && r[3] <= h;
}

KQScreenRectF Moved(const KQScreenRectF& r, float dx, float dy) {
    return KQScreenRectF{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

KQScreenRectF CentreRect(const KQScreenRectF& r) {
    const KQVector4 v = HUDRectCentre(r);
    return KQScreenRectF{v.x, v.y, v.z, v.w};
}

}  // namespace

bool ReticuleDisplay::sCentered = true;
bool ReticuleDisplay::sFilterEnabled = true;
float ReticuleDisplay::sFilterTime = 0.2f;

// The windows given here are only a start: UpdatePosition sets them again before each sample, so a
// changed sFilterTime counts from the next aimed update.
ReticuleDisplay::ReticuleDisplay() : mFilterX(sFilterTime), mFilterY(sFilterTime) {}

void ReticuleDisplay::Initialize() {
    // Quad 0 is the centre picture and quads 1 to 4 are the pips, four vertices each, which is why
    // kLeftPip is 4 and kBottomPip 16.
    HUDCreateQuadModel(*this, 5, kMiscTexture);
    HUDCreateQuadModel(mOverlay, 8, kMiscTexture);
    HUDCreateQuadModel(mMarker, 1, kFriendTexture);
    HUDSetQuadTexCoords(mMarker, 0, KQScreenRectF{0.0f, 0.0f, 0.75f, 0.875f}, false, false, false, false);
    mCentreX = mCentreY = 0.5f;
    // GetTypeForHuman does not return -1, so the first Draw finds a different type and builds the
    // quads.
    mType = -1;
}

const GunFile* ReticuleDisplay::GetGunForHuman(const ISimHuman* human) {
    if (!human) return nullptr;
    // The manned gun goes before the item in the hands, in the same order as in GetTypeForHuman;
    // otherwise type 7 would be drawn with the held firearm's data.
    if (human->IsManningGun()) return human->GetMannedGunValue();
    const IInventoryItem* item = CurrentItem(human);
    IVokDataMgr* data = IVokDataMgr::Get();
    return item && item->IsFirearm() && data ? data->GetGun(item->GetDataIndex()) : nullptr;
}

std::int32_t ReticuleDisplay::GetTypeForHuman(const ISimHuman* human) {
    if (!human) return kTypeNone;
    if (human->IsManningGun()) return 7;
    if (human->IsPlacingItemFromSlot2()) return 3;
    const IInventoryItem* item = CurrentItem(human);
    if (!item) return kTypeNone;
    if (item->IsFirearm()) {
        const IFirearm* firearm = item->GetFirearmConst();
        // A firearm without an IFirearm interface counts as type 1, not as none.
        return firearm && firearm->GetWeaponMotionType() == kSniperRifleWeaponMotionType ? 0 : 1;
    }
    if (item->IsThrownItem()) return 2;
    if (!item->IsHandHeldItem()) return kTypeNone;
    switch (item->GetItemType()) {
        case 0: return 6;
        case 1: return 5;
        case 2: return 4;
        case 3: return 1;
        default: return kTypeNone;
    }
}

KQComPtr<IKQSurface> ReticuleDisplay::LoadSurface(const char* name) {
    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer || !name || !*name) return KQComPtr<IKQSurface>();
    KQComPtr<IKQSurface> surface = renderer->GetSurface(name, kReticuleSurfaceBlock);
    if (!surface.Get()) return surface;
    // Surfaces are compared by pointer, so one that is already held does not take a second slot. A
    // filled slot keeps its reference for as long as the display lives.
    for (KQComPtr<IKQSurface>& slot : mSurfaceCache) {
        if (slot.Get() == surface.Get()) return surface;
    }
    // Held while a slot is free; past six the surface is used without being kept.
    for (KQComPtr<IKQSurface>& slot : mSurfaceCache) {
        if (!slot.Get()) {
            slot = surface;
            break;
        }
    }
    return surface;
}

// Maps fractions of the pane to fractions of the screen. With a pane of {0.5, 0, 0.5, 1}, a pane x
// of 0.5 becomes 0.5 + 0.5 x 0.5 = 0.75. It reads mPane, so Draw must copy the view's pane before
// any quad is set.
KQScreenRectF ReticuleDisplay::ToScreen(const KQScreenRectF& r) const {
    return KQScreenRectF{mPane[0] + r.left * mPane[2], mPane[1] + r.top * mPane[3], mPane[0] + r.right * mPane[2],
                         mPane[1] + r.bottom * mPane[3]};
}

void ReticuleDisplay::SetQuad(std::uint32_t firstVertex, const KQScreenRectF& paneRect) {
    HUDSetQuadRect(*this, firstVertex, ToScreen(paneRect));
}

// Rebuilds everything that depends on type, gun, centre or pane. The pips get only their texture
// coordinates and rest rectangles here, and their quads stay empty until Draw places them. When
// nothing can be drawn it clears kFlagPicture and returns early.
void ReticuleDisplay::SetType(std::int32_t type, const ISimHuman* human) {
    mType = type;
    const GunFile* gun = UsesGunData(type) ? GetGunForHuman(human) : nullptr;
    KQComPtr<IKQSurface> surface =
        LoadSurface(UsesGunData(type) ? (gun ? gun->GetReticuleTextureName().CStr() : "") : kMiscTexture);
    // Without a surface a size of 128 is assumed. The fixed pictures reach no further than 107, so
    // they still pass FitsTexture and the geometry is built.
    mTextureWidth = surface.Get() ? static_cast<float>(surface->GetWidth()) : 128.0f;
    mTextureHeight = surface.Get() ? static_cast<float>(surface->GetHeight()) : 128.0f;
    float base[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float pip[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    auto copy = [](float* to, const KQScreenRectF& r) { to[0] = r.left, to[1] = r.top, to[2] = r.right, to[3] = r.bottom; };
    if (UsesGunData(type)) {
        if (gun) {
            std::memcpy(base, gun->GetReticuleBase(), sizeof base);
            std::memcpy(pip, gun->GetReticulePip(), sizeof pip);
        }
    } else if (type >= 3 && type <= 6) {
        // The table runs against the type: type 6 takes entry 0 and type 4 takes entry 2.
        copy(base, type == 3 ? kPlacingPicture : kHandHeldPictures[6 - type]);
        // Draw gives pips no area for types 2 to 6, so this picture only fills their texture
        // coordinates.
        copy(pip, kPlacingPicture);
    } else {
        // kTypeNone lands here too and gets a valid picture, so the test for drawable has to name
        // that type itself.
        copy(base, kThrownPicture);
        copy(pip, kThrownPicture);
    }
    // A gun whose pictures are missing or lie outside its texture shows no reticule rather
    // than the last one's coordinates.
    const bool drawable = type != kTypeNone && FitsTexture(base, mTextureWidth, mTextureHeight) &&
                          (!UsesGunData(type) || FitsTexture(pip, mTextureWidth, mTextureHeight));
    // All five quads are emptied before the early return and before the new layout, so no picture
    // or pip of the previous type stays behind.
    for (std::uint32_t q = 0; q < 5; ++q) SetQuad(q * 4, kEmpty);
    mPipMaxOffset = 0.0f;
    for (KQScreenRectF& rest : mPipRects) rest = kEmpty;
    if (!drawable) {
        mFlags &= static_cast<std::uint8_t>(~kFlagPicture);
        return;
    }
    mFlags |= kFlagPicture;
    KQTextureStage stage = GetTextureStage();
    stage.SetSurface(surface);
    stage.SetAddressMode(kAddress_Clamp);
    SetTextureStage(stage);
    const float w = mTextureWidth, h = mTextureHeight;
    HUDSetQuadTexCoords(*this, 0, KQScreenRectF{base[0] / w, base[1] / h, base[2] / w, base[3] / h}, false, false, false, false);
    const float cx = mCentreX, cy = mCentreY;
    // One texel covers one pixel of a 640 x 480 screen. A picture of 30 x 18 texels gives half
    // sizes of 15 / 640 and 9 / 480, before HUDCentreX, HUDCentreY and the pane are applied.
    const float hw = (base[2] - base[0]) / 2.0f / 640.0f;
    const float hh = (base[3] - base[1]) / 2.0f / 480.0f;
    SetQuad(0, KQScreenRectF{HUDCentreX(cx - hw), HUDCentreY(cy - hh), HUDCentreX(cx + hw), HUDCentreY(cy + hh)});
    // One pip picture serves all four sides; only the flags passed with it differ from quad to
    // quad.
    const KQScreenRectF pipUV{pip[0] / w, pip[1] / h, pip[2] / w, pip[3] / h};
    HUDSetQuadTexCoords(*this, kLeftPip, pipUV, false, false, false, false);
    HUDSetQuadTexCoords(*this, kTopPip, pipUV, false, false, true, false);
    HUDSetQuadTexCoords(*this, kRightPip, pipUV, true, false, false, false);
    HUDSetQuadTexCoords(*this, kBottomPip, pipUV, false, true, false, true);
    if (UsesGunData(type)) {
        // The gun cannot be null here: without one the base picture stays all zero, and the
        // function has already returned.
        mPipMaxOffset = gun->GetReticulePipMaxOffset();
        // e is the gap from the centre to a pip's inner edge, f and g half the pip picture's width
        // and height, all in pixels. The picture's width points outwards on every side. With a 10
        // x 4 picture and e = 8, the left pip spans cx - 18 to cx - 8 and is 4 high; the top pip
        // spans cy - 18 to cy - 8 and is 4 wide.
        const float e = gun->GetReticulePipBaseOffset();
        const float f = (pip[2] - pip[0]) / 2.0f;
        const float g = (pip[3] - pip[1]) / 2.0f;
        mPipRects[0] = {cx - g / 640.0f, cy - e / 480.0f - 2.0f * f / 480.0f, cx + g / 640.0f, cy - e / 480.0f};
        mPipRects[1] = {cx - e / 640.0f - 2.0f * f / 640.0f, cy - g / 480.0f, cx - e / 640.0f, cy + g / 480.0f};
        mPipRects[2] = {cx - g / 640.0f, cy + e / 480.0f, cx + g / 640.0f, cy + e / 480.0f + 2.0f * f / 480.0f};
        mPipRects[3] = {cx + e / 640.0f, cy - g / 480.0f, cx + e / 640.0f + 2.0f * f / 640.0f, cy + g / 480.0f};
    }
    const bool marker = (mFlags & kFlagFriend) != 0 || (human && human->IsLazing());
    if (marker) {
        // Half of 12 and half of 14 pixels: the 0.75 and 0.875 are the parts of the texture that
        // Initialize gave the marker, taken of 16.
        const float mx = 0.75f * 16.0f / 2.0f / 640.0f;
        const float my = 0.875f * 16.0f / 2.0f / 480.0f;
        HUDSetQuadRect(mMarker, 0,
                       ToScreen(KQScreenRectF{HUDCentreX(cx - mx), HUDCentreY(cy - my), HUDCentreX(cx + mx), HUDCentreY(cy + my)}));
    }
    if (HoldsAT4(human)) {
        // Each rebuild starts from the plain overlay. Draw then compares this flag with the
        // variant it was given and builds the overlay again if they differ.
        mFlags &= static_cast<std::uint8_t>(~kFlagOverlayVariant);
        BuildOverlay();
    }
}

// Only the first of the eight quads gets an area. The picture is a quarter of the texture wide and
// half of it high, so a 64 x 64 texture gives 16 x 32 pixels; the variant lies a quarter further
// right.
void ReticuleDisplay::BuildOverlay() {
    for (std::uint32_t q = 0; q < 8; ++q) HUDSetQuadRect(mOverlay, q * 4, kEmpty);
    KQComPtr<IKQSurface> surface = LoadSurface(kAT4Texture);
    KQTextureStage stage = mOverlay.GetTextureStage();
    stage.SetSurface(surface);
    stage.SetAddressMode(kAddress_Clamp);
    mOverlay.SetTextureStage(stage);
    const float w = surface.Get() ? static_cast<float>(surface->GetWidth()) : 64.0f;
    const float h = surface.Get() ? static_cast<float>(surface->GetHeight()) : 64.0f;
    const bool variant = (mFlags & kFlagOverlayVariant) != 0;
    const KQScreenRectF uv = variant ? KQScreenRectF{0.75f, 0.0f, 1.0f, 0.5f} : KQScreenRectF{0.5f, 0.0f, 0.75f, 0.5f};
    HUDSetQuadTexCoords(mOverlay, 0, uv, false, false, false, false);
    const float hw = (uv.right - uv.left) * w / 2.0f / 640.0f;
    const float hh = (uv.bottom - uv.top) * h / 2.0f / 480.0f;
    const float cx = mCentreX, cy = mCentreY;
    HUDSetQuadRect(mOverlay, 0,
                   ToScreen(KQScreenRectF{HUDCentreX(cx - hw), HUDCentreY(cy - hh), HUDCentreX(cx + hw), HUDCentreY(cy + hh)}));
}

void ReticuleDisplay::UpdatePosition(std::uint32_t numViews, std::int32_t objectID, const ISimHuman* human,
                                     bool friendUnderReticule, bool aiming, bool hasPoint, float pointX, float pointY,
                                     float now) {
    // No human counts as slot -1, so gaining or losing one also shows as a change of slot.
    const std::int32_t slot = human ? static_cast<std::int32_t>(human->GetSelectedSlot()) : -1;
    if (objectID == mLastObjectID && numViews < 2) {
        if (slot != mLastSlot) {
            mLastSlot = slot;
            mFlags |= kFlagRebuild;
        }
    } else {
        mLastObjectID = objectID;
        mLastSlot = slot;
        mFlags |= kFlagRebuild;
    }
    mFlags = static_cast<std::uint8_t>(friendUnderReticule ? (mFlags | kFlagFriend) : (mFlags & ~kFlagFriend));
    // Compares the friend flag with its value at the last change, so a rebuild is asked for once
    // on entering and once on leaving. SetType needs that rebuild to put the marker at the current
    // centre.
    if (((mFlags & kFlagFriend) != 0) != ((mFlags & kFlagFriendBefore) != 0)) {
        mFlags = static_cast<std::uint8_t>((mFlags & ~kFlagFriendBefore) | ((mFlags & kFlagFriend) ? kFlagFriendBefore : 0));
        mFlags |= kFlagRebuild;
    }
    if (!aiming) {
        // kFlagPositioned records that the last update was an aimed one. The first update without
        // aiming therefore rebuilds once at the screen centre, and later ones leave the quads
        // alone.
        if (mFlags & kFlagPositioned) mFlags |= kFlagRebuild;
        mFlags &= static_cast<std::uint8_t>(~kFlagPositioned);
        mCentreX = mCentreY = 0.5f;
        return;
    }
    if (hasPoint) {
        mCentreX = pointX;
        mCentreY = pointY;
    } else {
        mCentreX = mCentreY = 0.5f;
    }
    if (sFilterEnabled) {
        mFilterX.SetWindows(sFilterTime, sFilterTime);
        mFilterY.SetWindows(sFilterTime, sFilterTime);
        // The value has to be set before AddSample stores it, and the mean read after. Held
        // samples of 0.4 and 0.6 give a centre of 0.5. Nothing is fed while not aiming; the next
        // sample drops those that have grown too old.
        mFilterX.SetValue(mCentreX);
        mFilterX.AddSample(now);
        mCentreX = mFilterX.GetMean();
        mFilterY.SetValue(mCentreY);
        mFilterY.AddSample(now);
        mCentreY = mFilterY.GetMean();
    }
    // This comes after the filters so that they keep receiving the aim point, and their history is
    // current when the setting is turned off.
    if (sCentered) mCentreX = mCentreY = 0.5f;
    mFlags |= kFlagRebuild | kFlagPositioned;
}

void ReticuleDisplay::Draw(float spread, std::uint8_t overlayVariant, float fieldOfView, const ISimHuman* human,
                           std::uint32_t pane, std::uint32_t numViews, bool white, const ReticuleLook& look) {
    // With no picture, only a rebuild request gets past this test, so until UpdatePosition raises
    // one the type is not looked at again.
    if ((mFlags & (kFlagPicture | kFlagRebuild)) == 0) return;
    std::memcpy(mPane, look.mPane, sizeof mPane);
    const bool friendUnder = (mFlags & kFlagFriend) != 0;
    const bool lazing = human && human->IsLazing();
    const bool at4 = HoldsAT4(human);
    const std::int32_t type = GetTypeForHuman(human);
    if (type != mType || (mFlags & kFlagRebuild)) {
        SetType(type, human);
        mFlags &= static_cast<std::uint8_t>(~kFlagRebuild);
    }
    if (!(mFlags & kFlagPicture)) return;
    // Type 8 has no picture and has already returned, which leaves 0, 1 and 7, the types with
    // pips.
    if (type < 2 || type > 6) {
        const bool variant = overlayVariant != 0;
        if (at4 && variant != ((mFlags & kFlagOverlayVariant) != 0)) {
            mFlags = static_cast<std::uint8_t>(variant ? (mFlags | kFlagOverlayVariant) : (mFlags & ~kFlagOverlayVariant));
            BuildOverlay();
        }
        if (friendUnder || lazing) {
            for (std::uint32_t v : {kLeftPip, kTopPip, kRightPip, kBottomPip}) SetQuad(v, kEmpty);
        } else {
            // A field of view of zero or less leaves the pips at rest instead of dividing by it. A
            // spread of 0.5 at pi / 4 gives d = 1, the full mPipMaxOffset.
            float d = fieldOfView > 0.0f ? kHalfPi / fieldOfView * spread : 0.0f;
            if (numViews > 1) d /= 2.0f;
            // Truncated to whole pixels before scaling, so an offset of 4.95 moves a pip by 4.
            const float vertical = std::trunc(d * mPipMaxOffset) / 480.0f;
            // mPipRects runs top, left, bottom, right while the quads run left, top, right,
            // bottom, so the indices here are not the quad numbers. The shift is added after
            // CentreRect, and y grows downwards.
            SetQuad(kTopPip, Moved(CentreRect(mPipRects[0]), 0.0f, -vertical));
            SetQuad(kBottomPip, Moved(CentreRect(mPipRects[2]), 0.0f, vertical));
            // Halves d a second time once the vertical shift is done, so only the sideways one
            // shrinks. With two views, d = 1 and a maximum of 20 pixels, the pips move 10 up and
            // down but 5 sideways.
            if (numViews == 2 || (numViews == 3 && pane == 2)) d /= 2.0f;
            const float horizontal = std::trunc(d * mPipMaxOffset) / 640.0f;
            SetQuad(kLeftPip, Moved(CentreRect(mPipRects[1]), -horizontal, 0.0f));
            SetQuad(kRightPip, Moved(CentreRect(mPipRects[3]), horizontal, 0.0f));
        }
    }
    // The player's reticule colour; a friend's colour over a friend, red while lazing, or
    // white when the view asks.
    auto byte = [](std::int32_t v) { return static_cast<float>(v < 0 ? 0 : (v > 255 ? 255 : v)) / 255.0f; };
    KQColor color(byte(look.mColor[0]), byte(look.mColor[1]), byte(look.mColor[2]), 1.0f);
    mMarkerShown = friendUnder || lazing;
    // A friend goes before lazing, and both before white. The marker takes its colour only in the
    // two cases that show it.
    if (friendUnder) {
        color = KQColor(byte(look.mFriendlyColor[0]), byte(look.mFriendlyColor[1]), byte(look.mFriendlyColor[2]), 1.0f);
        mMarker.SetColor(color);
    } else if (lazing) {
        color = KQColor(1.0f, 0.0f, 0.0f, 1.0f);
        mMarker.SetColor(color);
    } else if (white) {
        color = KQColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
    SetColor(color);
    mOverlay.SetColor(at4 ? KQColor(0.0f, 0.0f, 0.0f, 1.0f) : color);
    KQScreenSpaceModel::Draw();
    // HoldsAT4 looks only at the selected item and stays true while the human mans a gun, so that
    // case is ruled out here.
    if (at4 && human && !human->IsManningGun()) mOverlay.Draw();
    if (mMarkerShown) mMarker.Draw();
}
