/*
 * Turns a RadarScene into interface components placed round a centre in pixels. Initialize binds
 * the components, Reset clears the timers and lays out a single view, and Draw then runs once per
 * view. A world point passes through MapToRadar, a range test or clamp, and Rotate before its
 * component is placed. Layout, rotation and components are shared by the views and overwritten by
 * each Draw; the static timer, pulse end and contact flag are kept per view. One component serves
 * all blips of its sort, being moved and updated again for each.
 */
#include "presentation/hud/RadarPanel.h"

#include <cmath>
#include <cstring>

#include "core/console/KQConsole.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "ui/component/KQComponent.h"
#include "ui/component/KQContainer.h"

// One flag for all views: the first contact pass to run after it is set consumes it.
bool RadarPanel::sPulseRequested = false;

namespace {

KQConsoleVariable gRadarPulseVariable("radarPulse", &RadarPanel::sPulseRequested, "bool", 0);

constexpr float kHalfPi = 1.5708f;

}  // namespace

// The order must match the Child enum, since Initialize stores each component under the index of
// its name.
const char* const RadarPanel::kChildNames[kChildCount] = {"CIRCLE0", "CIRCLE1", "STATIC0", "STATIC1", "STATIC2",
                                                          "NORTH",   "PULSECENTER", "RIPPLE", "MED", "OBJ",
                                                          "AVA",     "TEAM",    "ENEMY",   "VEH"};

// Takes the panel off the message list so that the manager keeps no pointer to a destroyed object.
// If the manager is already gone, there is nothing to undo.
RadarPanel::~RadarPanel() {
    if (mRegistered) {
        if (IKQGameMessageMgr* messages = IKQGameMessageMgr::Get())
            messages->UnregisterProcessor(kMsgID_ControllerFiredWeapon, this);
    }
}

// The flag is set before anything is looked up, so a later call with another root changes nothing,
// even if this one found no radar. The children then stay null, and the drawing code tests for
// that.
void RadarPanel::Initialize(KQContainer* root) {
    if (mInitialized) return;
    mInitialized = true;
    KQComponent* radar = root ? root->FindChild("RADAR") : nullptr;
    mRadar = radar && radar->IsContainer() ? static_cast<KQContainer*>(radar) : nullptr;
    if (mRadar) {
        mRadar->CreateRenderNode();
        mRadar->Show(false);
        for (std::uint32_t i = 0; i < kChildCount; ++i) mChildren[i] = mRadar->FindChild(kChildNames[i]);
    }
    auto hand = [](KQComponent* c) {
        if (c) c->SetStateBits(kState_CustomGeometry, true);
    };
    auto hide = [](KQComponent* c) {
        if (c) c->Show(false);
    };
    // These two get their corners from WriteQuad. Without the custom geometry bit, the rebuild in
    // Update would replace the turned corners.
    hand(mChildren[kNorth]);
    hand(mChildren[kTeam]);
    hide(mChildren[kPulseCentre]);
    hide(mChildren[kRipple]);
    hide(mChildren[kMed]);
    hide(mChildren[kTeam]);
    if (IKQGameMessageMgr::Get()) {
        KQGameMessageHandler<RadarPanel>::Register(this, kMsgID_ControllerFiredWeapon, &RadarPanel::OnControllerFiredWeapon,
                                                   KQSenderRights::Anyone());
        mRegistered = true;
    }
}

void RadarPanel::OnControllerFiredWeapon(KQGameMessage*) {}

// Gives null for an unknown or null name, and also for a known name whose component was not found.
KQComponent* RadarPanel::Find(const char* name) const {
    for (std::uint32_t i = 0; i < kChildCount; ++i) {
        if (name && std::strcmp(kChildNames[i], name) == 0) return mChildren[i];
    }
    return nullptr;
}

// Run this after Initialize so that the layout reaches the bound components. Zeroed static timers
// let the next Draw change the static frame at once, and a cleared contact flag makes the next
// enemy in range count as a new sighting.
void RadarPanel::Reset() {
    for (std::uint32_t v = 0; v < kMaxViews; ++v) {
        mNextStatic[v] = 0.0f;
        mPulseEnd[v] = 0.0f;
        mContact[v] = false;
    }
    // Draw lays out again only for two or more views, so a single view relies on the layout made
    // here.
    SetLayout(0, 1, 0.0f, 0.0f);
    if (KQComponent* own = mChildren[kAva]) own->UpdateGeometry();
}

// Sets the position, scale, radii and centre that the mapping and drawing methods read, so it has
// to come before them. For view 0 of 2 with the pane at 0, 0 and no parent offset, the corner is
// 508, 45, the radius 36 and the centre 544, 81.
void RadarPanel::SetLayout(std::uint32_t viewIndex, std::uint32_t viewCount, float viewportWidth, float viewportHeight) {
    mScale = 1.0f;
    std::int32_t x = 488, y = 58;
    if (viewCount > 1) {
        mScale = 0.75f;
        if (viewCount == 2) {
            x = 508;
            y = viewIndex == 0 ? 45 : 12;
        } else {
            static constexpr std::int32_t kThree[3][2] = {{235, 45}, {188, 45}, {508, 12}};
            static constexpr std::int32_t kFour[4][2] = {{235, 45}, {188, 45}, {235, 12}, {188, 12}};
            // An index outside the view count falls back to view 0, which keeps the table reads in
            // bounds.
            const std::uint32_t v = viewIndex < viewCount ? viewIndex : 0;
            if (viewCount == 3 && v < 3) x = kThree[v][0], y = kThree[v][1];
            else if (v < 4) x = kFour[v][0], y = kFour[v][1];
        }
        // Split views add the pane's origin; a single view ignores it.
        x += mPaneX;
        y += mPaneY;
    }
    if (mRadar) {
        mRadar->SetRelativePosition(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
        mRadar->UpdatePosition();
        // Read back after UpdatePosition because blips are placed in absolute pixels, while x and
        // y are relative to the parent.
        mLeft = mRadar->GetAbsoluteX();
        mTop = mRadar->GetAbsoluteY();
    } else {
        mLeft = x;
        mTop = y;
    }
    // The cast drops the fraction: 49 x 0.75 = 36.75 becomes 36, and 44 x 0.75 becomes 33.
    mRadius = static_cast<std::int32_t>(static_cast<float>(kRadius) * mScale);
    mInnerRadius = static_cast<std::int32_t>(static_cast<float>(kInnerRadius) * mScale);
    mInnerRadiusSquared = mInnerRadius * mInnerRadius;
    mCentreX = mLeft + mRadius;
    mCentreY = mTop + mRadius;
    // The pivot is the radar's top left corner as a fraction of the viewport, the same corner the
    // centre is measured from. A zero viewport size gives 0 instead of a division by zero.
    const float pivotX = viewportWidth > 0.0f ? static_cast<float>(mLeft) / viewportWidth : 0.0f;
    const float pivotY = viewportHeight > 0.0f ? static_cast<float>(mTop) / viewportHeight : 0.0f;
    for (Child c : {kCircle0, kCircle1, kStatic0, kStatic1, kStatic2}) {
        if (mChildren[c]) mChildren[c]->SetScale(mScale, mScale, pivotX, pivotY);
    }
    if (KQComponent* north = mChildren[kNorth]) {
        north->SetRelativePosition(static_cast<std::int16_t>(mRadius - north->GetWidth() / 2), north->GetY());
        north->UpdatePosition();
    }
    for (Child c : {kAva, kPulseCentre, kRipple}) {
        KQComponent* child = mChildren[c];
        if (!child) continue;
        child->SetRelativePosition(static_cast<std::int16_t>(mRadius - child->GetWidth() / 2),
                                   static_cast<std::int16_t>(mRadius - child->GetHeight() / 2));
        child->UpdatePosition();
    }
}

// At full scale a pixel offset is 49 / 40 = 1.225 per metre, so 20 m along x gives dx 24.5. The y
// difference is reversed because screen y grows downwards, and height plays no part.
void RadarPanel::MapToRadar(const KQVector3& player, const KQVector3& target, float& dx, float& dy) const {
    const float perMetre = static_cast<float>(mRadius) / kRange;
    dx = (target.x - player.x) * perMetre;
    dy = (player.y - target.y) * perMetre;
}

// Expects dx and dy from MapToRadar for the same two points. The pixel test is the tighter one: at
// full scale 44 / 1.225 is about 35.9 m, so a contact at 38 m is dropped although it lies within
// 40 m. Turning keeps lengths, so the test works on unturned offsets.
bool RadarPanel::IsInRange(const KQVector3& player, const KQVector3& target, float dx, float dy) const {
    const float wx = target.x - player.x, wy = target.y - player.y;
    return wx * wx + wy * wy < kRange * kRange && dx * dx + dy * dy < static_cast<float>(mInnerRadiusSquared);
}

// The direction is kept and just the length changes: a target 100 m off at full scale has an
// offset of 122.5 pixels and is pulled in to 47. One at 38 m, 46.55 pixels, already fails the
// range test and goes to 47 too.
void RadarPanel::ClampToRim(const KQVector3& player, const KQVector3& target, float& dx, float& dy) const {
    if (IsInRange(player, target, dx, dy)) return;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0.0f) return;
    const float rim = static_cast<float>(mRadius - 2) / length;
    dx *= rim;
    dy *= rim;
}

// Turns a point about the radar's centre with the cosine and sine Draw stored for this view. With
// a facing of 0, a target 20 m along +x has the offset (24.5, 0) and ends at about (0, -24.5),
// straight above the centre.
void RadarPanel::Rotate(float x, float y, float& outX, float& outY) const {
    const float cx = static_cast<float>(mCentreX), cy = static_cast<float>(mCentreY);
    outX = cx + (x - cx) * mCos - (y - cy) * mSin;
    outY = cy + (x - cx) * mSin + (y - cy) * mCos;
}

// Corners come in the order top left, top right, bottom left, bottom right of the unturned quad.
// They are rounded to whole pixels before the interface scale, which Draw must have read for this
// frame.
void RadarPanel::WriteQuad(KQComponent& c, const float (&xs)[4], const float (&ys)[4]) const {
    KQScreenSpaceModel* node = c.GetRenderNode();
    if (!node || node->GetNumberOfVertices() < 4) return;
    for (std::uint32_t i = 0; i < 4; ++i)
        node->SetVertexPosition(i, KQVector3(std::floor(xs[i] + 0.5f) * mFactorX - mOffsetX,
                                             std::floor(ys[i] + 0.5f) * mFactorY - mOffsetY, KQComponent::kDepth));
}

void RadarPanel::PlaceCentred(KQComponent* c, float x, float y) const {
    if (!c) return;
    c->SetPosition(static_cast<std::int16_t>(static_cast<std::int32_t>(x) - c->GetWidth() / 2),
                   static_cast<std::int16_t>(static_cast<std::int32_t>(y) - c->GetHeight() / 2));
}

void RadarPanel::SetColorID(KQComponent* c, std::int32_t id) const {
    if (!c || c->GetColorID() == id) return;
    c->SetColorID(id);
    // A plain component takes the colour in the rebuild of its next Update; one whose
    // vertices are written here keeps them and has only its colours set.
    if (!c->HasStateBits(kState_CustomGeometry)) return;
    KQScreenSpaceModel* node = c->GetRenderNode();
    const KQColor colour = c->GetQuadColor();
    // A colour of all zeros is not written, so the quad keeps the colours it had.
    if (node && (colour.r != 0.0f || colour.g != 0.0f || colour.b != 0.0f || colour.a != 0.0f)) node->SetQuadColor(0, colour);
}

void RadarPanel::Draw(const RadarScene& scene, std::uint32_t viewIndex, std::uint32_t viewCount, float viewportWidth,
                      float viewportHeight, float now) {
    mDrawn = Drawn();
    // The interface's coordinate scale, read once for the hand-written vertices of the frame.
    mFactorX = KQComponent::GetUIFactorX(), mFactorY = KQComponent::GetUIFactorY();
    mOffsetX = KQComponent::GetUIOffsetX(), mOffsetY = KQComponent::GetUIOffsetY();
    // Guards the per-view arrays: an index of 4 or more shares the state of view 0.
    const std::uint32_t view = viewIndex < kMaxViews ? viewIndex : 0;
    if (viewCount >= 2) SetLayout(viewIndex, viewCount, viewportWidth, viewportHeight);
    // Indexing from here relies on the three static entries standing next to each other in the
    // Child enum.
    KQComponent** s = &mChildren[kStatic0];
    if (now >= mNextStatic[view]) {
        // Counted from now and not from the old deadline, so a long frame advances the static by
        // one picture without catching up.
        mNextStatic[view] = now + kStaticFrameSeconds;
        if (s[0] && s[0]->IsVisible()) {
            s[0]->Show(false);
            if (s[1]) s[1]->Show(true);
        } else if (s[1] && s[1]->IsVisible()) {
            s[1]->Show(false);
            if (s[2]) s[2]->Show(true);
        } else {
            if (s[2]) s[2]->Show(false);
            if (s[0]) s[0]->Show(true);
        }
    }
    for (Child c : {kStatic0, kStatic1, kStatic2, kCircle0, kCircle1}) {
        if (mChildren[c] && mChildren[c]->IsVisible()) mChildren[c]->Update();
    }
    // A facing of a quarter turn gives angle 0, leaving world +y up. This must be set before the
    // first call of Rotate.
    const float angle = scene.playerFacing - kHalfPi;
    mCos = std::cos(angle);
    mSin = std::sin(angle);
    if (KQComponent* north = mChildren[kNorth]) {
        const float x = north->GetAbsoluteX(), y = north->GetAbsoluteY();
        const float w = north->GetWidth(), h = north->GetHeight();
        const float xs[4] = {x, x + w, x, x + w};
        const float ys[4] = {y, y, y + h, y + h};
        float rx[4], ry[4];
        // The corners are turned afresh from the component's unturned place, so the turn does not
        // add up from frame to frame.
        for (std::uint32_t i = 0; i < 4; ++i) Rotate(xs[i], ys[i], rx[i], ry[i]);
        WriteQuad(*north, rx, ry);
        north->Update();
    }
    // In split screen a dead player's radar stops here with its counts at zero, while a single
    // view goes on and shows the own marker in its dead colour.
    if (viewCount != 1 && (viewCount == 0 || scene.playerDead)) return;
    DrawObjectives(scene);
    // With another setting the contact flag and a requested pulse stay as they are until a pass
    // with setting 0.
    if (scene.setting == 0) {
        DrawContacts(scene, view, now);
        DrawPulse(view, viewportWidth, viewportHeight, now);
    }
    DrawPlatoon(scene);
}

void RadarPanel::DrawObjectives(const RadarScene& scene) {
    KQComponent* obj = mChildren[kObj];
    for (const RadarScene::Objective& objective : scene.objectives) {
        float dx = 0.0f, dy = 0.0f;
        MapToRadar(scene.playerPosition, objective.position, dx, dy);
        ClampToRim(scene.playerPosition, objective.position, dx, dy);
        // Counted before the component test, so the count is right even without an OBJ component.
        ++mDrawn.objectives;
        if (!obj) continue;
        const std::int32_t kind = objective.kind >= 0 && objective.kind < 3 ? objective.kind : 2;
        SetColorID(obj, kObjectiveColors[kind]);
        float x = 0.0f, y = 0.0f;
        Rotate(static_cast<float>(mCentreX) + dx, static_cast<float>(mCentreY) + dy, x, y);
        PlaceCentred(obj, x, y);
        obj->Update();
    }
}

void RadarPanel::DrawContacts(const RadarScene& scene, std::uint32_t view, float now) {
    const bool previous = mContact[view];
    mContact[view] = false;
    for (const RadarScene::Contact& contact : scene.contacts) {
        float dx = 0.0f, dy = 0.0f;
        MapToRadar(scene.playerPosition, contact.position, dx, dy);
        if (!IsInRange(scene.playerPosition, contact.position, dx, dy)) continue;
        // Noted before the blip test, so an enemy can start the pulse even when its component is
        // missing.
        if (!contact.ownSide) mContact[view] = true;
        ++mDrawn.contacts;
        KQComponent* blip = mChildren[contact.vehicle ? kVeh : kEnemy];
        if (!blip) continue;
        SetColorID(blip, contact.ownSide ? kOwnSideColor : kEnemyColor);
        float x = 0.0f, y = 0.0f;
        Rotate(static_cast<float>(mCentreX) + dx, static_cast<float>(mCentreY) + dy, x, y);
        PlaceCentred(blip, x, y);
        blip->Update();
    }
    // The pulse starts when a view goes from no enemy in range to at least one, not for each
    // further enemy. A running pulse is not restarted: begun at 10 s it ends at 11.5 s, and a
    // sighting at 11 s leaves that end alone.
    if ((!previous && mContact[view]) || sPulseRequested) {
        sPulseRequested = false;
        if (now > mPulseEnd[view]) mPulseEnd[view] = now + kPulseSeconds;
    }
}

void RadarPanel::DrawPulse(std::uint32_t view, float viewportWidth, float viewportHeight, float now) {
    if (now > mPulseEnd[view]) return;
    // t runs from 0 to 1 over the pulse. At 0.3 s it is 0.2, so the centre is scaled by 0.4 and
    // the ripple by 0.2; the centre reaches full size at 0.75 s and is then left out. The lower
    // limits keep the first frames from having no size.
    const float t = 1.0f - (mPulseEnd[view] - now) / kPulseSeconds;
    const float px = viewportWidth > 0.0f ? static_cast<float>(mCentreX) / viewportWidth : 0.0f;
    const float py = viewportHeight > 0.0f ? static_cast<float>(mCentreY) / viewportHeight : 0.0f;
    if (t <= 0.5f) {
        const float s = std::fmax(2.0f * t, 0.1f);
        if (KQComponent* centre = mChildren[kPulseCentre]) {
            centre->SetScale(s * mScale, s * mScale, px, py);
            centre->Update();
        }
        mDrawn.pulseCentre = true;
    }
    const float s = std::fmax(t, 0.05f);
    if (KQComponent* ripple = mChildren[kRipple]) {
        ripple->SetScale(s * mScale, s * mScale, px, py);
        ripple->Update();
    }
    mDrawn.ripple = true;
}

void RadarPanel::DrawPlatoon(const RadarScene& scene) {
    if (KQComponent* own = mChildren[kAva]) {
        SetColorID(own, scene.playerDead ? kOwnDeadColor : kOwnColor);
        // The own marker is not turned, since the radar turns round it. Clearing the bit lets
        // Update build its quad from the place SetLayout gave it.
        own->SetStateBits(kState_CustomGeometry, false);
        own->Update();
    }
    KQComponent* team = mChildren[kTeam];
    for (const RadarScene::Mate& mate : scene.mates) {
        float dx = 0.0f, dy = 0.0f;
        MapToRadar(scene.playerPosition, mate.position, dx, dy);
        if (!IsInRange(scene.playerPosition, mate.position, dx, dy)) continue;
        ++mDrawn.mates;
        const float cx = static_cast<float>(mCentreX) + dx, cy = static_cast<float>(mCentreY) + dy;
        if (team) {
            SetColorID(team, mate.dead ? kMateDeadColor : kMateColor);
            // The arrow turned by the mate's facing and then with the radar is its corners
            // turned once by both angles about the turned centre.
            const float arrow = mate.facing - kHalfPi;
            const float ac = std::cos(arrow), as = std::sin(arrow);
            const float tc = ac * mCos - as * mSin, ts = as * mCos + ac * mSin;
            float rx = 0.0f, ry = 0.0f;
            Rotate(cx, cy, rx, ry);
            // The corner offsets make a quad of 6 x 9 pixels in the order WriteQuad expects, and
            // mScale does not shrink it in split views.
            static constexpr float kCornerX[4] = {-3.0f, 3.0f, -3.0f, 3.0f};
            static constexpr float kCornerY[4] = {-4.5f, -4.5f, 4.5f, 4.5f};
            float xs[4], ys[4];
            for (std::uint32_t i = 0; i < 4; ++i) {
                xs[i] = rx + kCornerX[i] * tc - kCornerY[i] * ts;
                ys[i] = ry + kCornerX[i] * ts + kCornerY[i] * tc;
            }
            WriteQuad(*team, xs, ys);
        }
        if (mate.incapacitated) {
            ++mDrawn.medics;
            if (KQComponent* med = mChildren[kMed]) {
                float rx = 0.0f, ry = 0.0f;
                Rotate(cx, cy, rx, ry);
                PlaceCentred(med, rx, ry);
                med->Update();
            }
        }
        if (team) team->Update();
    }
}
