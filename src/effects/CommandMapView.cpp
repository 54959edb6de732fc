/*
 * Keeps a square window onto the mission's map and turns world positions into pane pixels through
 * one centre and one scale. SetMap fixes bounds, scales and texture, then SetCenter clamps the
 * window and writes the texture coordinates; zooming and scrolling both end in SetCenter. Draw
 * empties the label and marker lists, refills them from the simulation and the mission file, and
 * draws background, markers and text in that order. Two console flags shared by the file switch on
 * the extra labels and markers. Until SetMap succeeds the scale is 0, so every conversion lands
 * off the pane.
 */
#include "effects/CommandMapView.h"

#include <algorithm>
#include <cmath>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "data/mission/MissionFile.h"
#include "data/mission/SetupFileData.h"
#include "hud/IVokDisplayMgr.h"
#include "render/KQRenderer.h"
#include "render/font/KQFont.h"
#include "render/font/KQFontMgr.h"
#include "sim/IVokSimulationMgr.h"
#include "sim/objects/IVokSimController.h"
#include "state/IVokDataMgr.h"
#include "state/IVokRulesMgr.h"
#include "ui/IKQStringTable.h"

namespace {

bool gBehaviourLabels = false;

// The flag flips even when there is no console; a null console only loses the printed 0 or 1.
void BehaviourLabelsCommand(KQConsoleVariable*, std::int32_t, char**) {
    gBehaviourLabels = !gBehaviourLabels;
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%d", gBehaviourLabels ? 1 : 0);
}
KQConsoleFunction gBehaviourLabelsFunction("cmbehavior", BehaviourLabelsCommand, 0, false);

// "magic8ball": the all-seeing map, every unit drawn whether the player's side knows of it.
bool gAllSeeing = false;

void AllSeeingCommand(KQConsoleVariable*, std::int32_t, char**) {
    gAllSeeing = !gAllSeeing;
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%d", gAllSeeing ? 1 : 0);
}
KQConsoleFunction gAllSeeingFunction("magic8ball", AllSeeingCommand, 0, false);

// The pixel edges less the half-pixel offset, over the 640 x 480 screen.
constexpr float kHalfPixel = 0.53125f;
constexpr float kScreenWidth = 640.0f, kScreenHeight = 480.0f;
constexpr std::uint32_t kMapTextureBlock = 9;
// The zone labels have ids of their own: 0xE000A8 and 0xE000A9 are the overwrite questions.
constexpr std::int32_t kInsertionString = static_cast<std::int32_t>(0xE00600);
constexpr std::int32_t kExtractionString = static_cast<std::int32_t>(0xE00601);
constexpr std::int32_t kLabelledWaypointAction = 5;
const KQColor kLabelColour(229, 229, 229, 255);
// Indexed by Relation, so the order must follow that enum. Self and friend have the same green
// here and in the dim table.
const KQColor kRelationColours[CommandMapView::kNumRelations] = {
    KQColor(229, 229, 229, 255), KQColor(57, 151, 61, 255), KQColor(57, 151, 61, 255), KQColor(204, 79, 54, 255)};
const KQColor kDimRelationColours[CommandMapView::kNumRelations] = {
    KQColor(229, 229, 229, 255), KQColor(55, 81, 39, 255), KQColor(55, 81, 39, 255), KQColor(117, 41, 21, 255)};
const KQColor kHighlightEnemyColour(255, 255, 0, 255);
// The command map's icons in their bitmap: (left, top, right, bottom) in 1/256 of its side.
constexpr float kIconUnit = 1.0f / 256.0f;
KQVector4 Icon(int left, int top, int right, int bottom) {
    return KQVector4(static_cast<float>(left) * kIconUnit, static_cast<float>(top) * kIconUnit,
                     static_cast<float>(right) * kIconUnit, static_cast<float>(bottom) * kIconUnit);
}
const KQVector4 kIconRects[13] = {
    Icon(134, 38, 150, 54),   Icon(152, 38, 168, 54),
    Icon(236, 111, 254, 129), Icon(227, 210, 234, 217),
    Icon(218, 210, 226, 218), Icon(215, 76, 221, 82),
    Icon(200, 68, 214, 82),   Icon(198, 238, 213, 253),
    Icon(214, 238, 229, 253), Icon(230, 238, 244, 252),
    Icon(26, 184, 52, 210),   Icon(54, 184, 80, 209),
    Icon(236, 96, 250, 110)};
// The map's small dot icon, whose size a unit marker takes.
constexpr std::uint32_t kDotIcon = 5;

// An icon's width in pixels: its width in 1/256 units less one.
std::int32_t IconWidth(std::uint32_t icon) {
    // For the dot icon, 221 - 215 gives 6 units, less one is 5 pixels. The result is an index into
    // kIconRects without a range check, so the icon must be below 13.
    return static_cast<std::int32_t>((kIconRects[icon].z - kIconRects[icon].x) / kIconUnit) - 1;
}

KQUnicodeString Wide(const char* text) {
    KQUnicodeString wide;
    // Going through unsigned char keeps bytes above 127 positive: 0xE9 becomes 0x00E9, where a
    // signed char would be sign-extended to 0xFFE9. A null text gives an empty string.
    for (const char* c = text; c && *c; ++c) wide += static_cast<char16_t>(static_cast<unsigned char>(*c));
    return wide;
}

// Without a string table the answer is an empty string, which PutLabel still accepts as a label.
KQUnicodeString UIString(std::int32_t id) {
    KQUnicodeString text;
    if (const IKQStringTable* table = IKQStringTable::Get()) table->GetText(id, text);
    return text;
}

}  // namespace

bool CommandMapView::AreBehaviourLabelsOn() { return gBehaviourLabels; }

bool CommandMapView::IsAllSeeingOn() { return gAllSeeing; }

KQColor CommandMapView::GetRelationColour(std::int32_t relation, bool dim, bool highlight) {
    KQASSERT_TEXT(relation >= 0 && relation < kNumRelations, "relation >= 0 && relation < kNumRelations");
    if (relation < 0 || relation >= kNumRelations) relation = kRelationNeutral;
    // Highlighting is tested before dimming, so a highlighted enemy is yellow even when dim is
    // set. For the other relations the highlight flag changes nothing.
    if (highlight && relation == kRelationEnemy) return kHighlightEnemyColour;
    return dim ? kDimRelationColours[relation] : kRelationColours[relation];
}

CommandMapView::CommandMapView() {
    // The pane's pixel edges become fractions of the screen: the left edge is (46 - 0.53125) /
    // 640, about 0.0710, and the right edge (594 - 0.53125) / 640, about 0.9273.
    mNormalizedScreenRect.left = (static_cast<float>(kPaneLeft) - kHalfPixel) / kScreenWidth;
    mNormalizedScreenRect.top = (static_cast<float>(kPaneTop) - kHalfPixel) / kScreenHeight;
    mNormalizedScreenRect.right = (static_cast<float>(kPaneLeft + kPaneWidth) - kHalfPixel) / kScreenWidth;
    mNormalizedScreenRect.bottom = (static_cast<float>(kPaneTop + kPaneHeight) - kHalfPixel) / kScreenHeight;
    // Room for all 128 markers is made here, 512 vertices and 256 faces, so DrawMarkers only
    // rewrites quads and changes the active counts. With both active counts at 0 nothing is drawn
    // until then.
    mMarkerQuads.SetVertexCount(4 * kMaxMarkers);
    mMarkerQuads.SetFaceCount(2 * kMaxMarkers);
    mMarkerQuads.BuildQuadFaces();
    mMarkerQuads.SetActiveVertexCount(0);
    mMarkerQuads.SetActiveFaceCount(0);
}

void CommandMapView::SetMap(const char* image, float left, float top, float right, float bottom) {
    // World y grows upwards, so the top is expected to be the larger value and the height is top
    // less bottom. The negated comparisons below also turn away NaN, which a plain equality test
    // with 0 would let through.
    const float width = right - left, height = top - bottom;
    // A map of no width or height has no scale to show it at.
    if (!(std::fabs(width) > 0.0f) || !(std::fabs(height) > 0.0f) || !std::isfinite(width) || !std::isfinite(height)) {
        KQChannelLine(0, "CommandMapView::SetMap - the map ", image ? image : "", " covers no area, not shown");
        return;
    }
    // Must be set before the SetCenter call below, which returns without writing texture
    // coordinates while no map is set.
    mMapSet = true;
    mScrollX = mScrollY = 0;
    mMapSize = KQVector2(width, height);
    const float size = std::max(width, height);
    // A scale is half the side of the visible square in world units. A map of 300 by 240 gives 150
    // at level 0, showing 300 units, and 50 at level 1, showing 100.
    mZoomScales[0] = size / 2.0f;
    mZoomScales[1] = size / 3.0f / 2.0f;
    // The zoom level is carried over from the previous map; only the scale belonging to it is
    // renewed.
    mScale = mZoomScales[mZoomLevel];
    mScrollSpeeds[0] = 300.0f;
    mScrollSpeeds[1] = 100.0f;
    mBounds = KQBoundbox(KQVector3(std::min(left, right), std::min(top, bottom), 0.0f),
                         KQVector3(std::max(left, right), std::max(top, bottom), 0.0f));
    mBackground = KQScreenSpaceModel();
    mBackground.SetVertexCount(4);
    mBackground.SetFaceCount(2);
    mBackground.BuildQuadFaces();
    mBackground.SetBlendState(KQBlendState{kBlend_On, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha});
    KQComPtr<IKQSurface> texture;
    // Without a renderer or an image name the texture stays null, yet the map still counts as set
    // and positions convert as usual.
    if (KQRenderer* renderer = KQRenderer::Get(); renderer && image && *image) {
        texture = renderer->GetSurface(image, kMapTextureBlock);
    }
    mBackground.SetTextureStage(KQTextureStage(texture, kAddress_Clamp, 1.0f, 1.0f, 0.0f, 0.0f, kFilter_Linear));
    mBackground.SetQuadPositions(0, mNormalizedScreenRect, 0.001f);
    // Starts in the middle of the map, which also writes the first texture coordinates into the
    // model rebuilt above.
    const KQVector3 middle = mBounds.GetCenter();
    SetCenter(middle.x, middle.y, false);
    mBackground.SetQuadColor(0, KQColor(1.0f, 1.0f, 1.0f, 0.7f));
}

// The empty stage replaces the one holding the map's texture. Scale, centre and bounds stay, so
// WorldToScreen goes on converting with the old map's values while Draw shows nothing.
void CommandMapView::ClearMap() {
    mBackground.SetTextureStage(KQTextureStage());
    mMapSet = false;
}

void CommandMapView::RefreshBackground() {
    if (mMapSet) mBackground.SetQuadPositions(0, mNormalizedScreenRect, 0.001f);
}

// Two centres are kept: the one asked for and the one clamped so that the square stays on the map.
// On a 300 by 300 map from the origin at scale 50, asking for (20, 150) leaves mRequestedCenter
// there and puts mCenter at (50, 150).
void CommandMapView::SetCenter(float x, float y, bool snap) {
    mRequestedCenter = KQVector2(x, y);
    const float s = mScale;
    const KQVector3& min = mBounds.GetMin();
    const KQVector3& max = mBounds.GetMax();
    // When the square is larger than the map the lower bound wins.
    if (min.y > y - s) y = min.y + s;
    else if (max.y < y + s) y = max.y - s;
    if (min.x > x - s) x = min.x + s;
    else if (max.x < x + s) x = max.x - s;
    mCenter = KQVector2(x, y);
    // Snapping forgets the part of the request beyond the edge. Scrolling relies on it: otherwise
    // pushing against an edge would pile up distance that has to be scrolled back before the map
    // moves.
    if (snap) mRequestedCenter = mCenter;
    if (!mMapSet) return;
    KQScreenRectF uv;
    // The visible square as fractions of the image, v running down from the map's top. For the
    // centre (50, 150) above, u goes from 0 to 1/3 and v from 1/3 to 2/3.
    uv.left = (x - s - min.x) / mMapSize.x;
    uv.right = (x + s - min.x) / mMapSize.x;
    uv.top = (max.y - (y + s)) / mMapSize.y;
    uv.bottom = (max.y - (y - s)) / mMapSize.y;
    mBackground.SetQuadTexCoords(0, uv);
}

void CommandMapView::ZoomIn() {
    if (mZoomLevel >= kZoomLevels - 1) return;
    ++mZoomLevel;
    mScale = mZoomScales[mZoomLevel];
    // Starts again from the requested centre, not the clamped one, because the smaller square may
    // reach a point near the edge that the larger one could not be centred on.
    SetCenter(mRequestedCenter.x, mRequestedCenter.y, false);
}

void CommandMapView::ZoomOut() {
    if (mZoomLevel <= 0) return;
    --mZoomLevel;
    KQASSERT_TEXT(mZoomLevel >= 0 && mZoomLevel < kZoomLevels, "mZoomLevel >= 0 && mZoomLevel < kZoomLevels");
    mScale = mZoomScales[mZoomLevel];
    SetCenter(mRequestedCenter.x, mRequestedCenter.y, false);
}

void CommandMapView::Update(float frameTime) {
    if (mScrollX == 0 && mScrollY == 0) return;
    // The speeds of 300 and 100 stand in the same 3 to 1 ratio as the zoom scales, so the image
    // crosses the pane equally fast at both levels.
    const float speed = mScrollSpeeds[mZoomLevel];
    Scroll(static_cast<float>(mScrollX) * speed * frameTime, static_cast<float>(mScrollY) * speed * frameTime, true);
}

KQVector2 CommandMapView::WorldToNormalized(float x, float y) const {
    // Before a map there is no scale: every point is off the pane.
    if (!(mScale > 0.0f)) return KQVector2(-1.0f, -1.0f);
    // The centre maps to 0.5 on both axes and y is turned over. With the centre at (100, 100) and
    // scale 50, the world point (125, 125) becomes (0.75, 0.25).
    return KQVector2((x - mCenter.x) / (2.0f * mScale) + 0.5f, (mCenter.y - y) / (2.0f * mScale) + 0.5f);
}

// No clipping is done here, so callers test the result against the pane. The point (0.75, 0.25)
// gives pixel (457, 141); before any map, (-1, -1) gives (-502, -375).
void CommandMapView::WorldToScreen(float x, float y, std::int32_t& pixelX, std::int32_t& pixelY) const {
    const KQVector2 n = WorldToNormalized(x, y);
    pixelX = kPaneLeft + static_cast<std::int32_t>(static_cast<float>(kPaneWidth) * n.x);
    pixelY = kPaneTop + static_cast<std::int32_t>(static_cast<float>(kPaneHeight) * n.y);
}

void CommandMapView::PutLabel(const KQUnicodeString& text, float x, float y) {
    const KQVector2 n = WorldToNormalized(x, y);
    KQFontMgr* fonts = KQFontMgr::Get();
    const KQFont* font = fonts ? fonts->GetFont(0) : nullptr;
    const std::int32_t width = font ? font->GetStringWidth(text.CStr()) : 0;
    const std::int32_t px = kPaneLeft + static_cast<std::int32_t>(static_cast<float>(kPaneWidth) * n.x) - width / 2;
    const std::int32_t py = kPaneTop + static_cast<std::int32_t>(static_cast<float>(kPaneHeight) * n.y) + 5;
    // The test is on the text's top left corner after centring, not on the world point. A wide
    // label near the left edge can therefore be dropped although its point is inside the pane.
    if (px < kPaneLeft || px >= kPaneLeft + kPaneWidth || py < kPaneTop || py >= kPaneTop + kPaneHeight) return;
    // With 64 labels stored, further ones are neither kept nor drawn, so those put first have
    // precedence.
    if (mLabelCount == kMaxLabels) return;
    Label& label = mLabels[mLabelCount++];
    std::uint32_t i = 0;
    // At most 47 characters are copied, leaving room for the closing zero. The width used for
    // centring was measured on the whole text.
    for (const char16_t* c = text.CStr(); c && *c && i + 1 < kLabelLength; ++c) label.text[i++] = *c;
    label.text[i] = 0;
    label.x = px;
    label.y = py;
    // Draws from the member copy, which outlasts this call, rather than from the caller's string.
    if (font) fonts->DrawText(label.text, px, py, kLabelColour, *font);
}

void CommandMapView::PutWorldLabels() {
    if (gBehaviourLabels) {
        if (IVokSimulationMgr* sim = IVokSimulationMgr::Get()) {
            IVokSimController* end = sim->GetControllerListEnd();
            IVokSimController* head = sim->GetControllerListHead();
            // The walk starts after the list's head and stops before its end, so neither of those
            // two is ever treated as a soldier. A null link ends it as well.
            for (IVokSimController* c = head ? head->GetNextController() : nullptr; c && c != end;
                 c = c->GetNextController()) {
                if (!c->IsSimHuman()) continue;
                const KQString behaviour = sim->GetAIBehaviorString(c->GetGameObjectID());
                if (behaviour.IsEmpty()) continue;
                const KQVector3 at = c->GetWorldPosition();
                PutLabel(Wide(behaviour.CStr()), at.x, at.y);
            }
        }
    }
}

// Every living soldier and vehicle at its true position, known to the player's side or not:
// the local player's team are friends (the player himself his own colour), the rest enemies.
void CommandMapView::PutAllUnits() {
    IVokSimulationMgr* sim = IVokSimulationMgr::Get();
    if (!sim) return;
    IVokSimController* end = sim->GetControllerListEnd();
    IVokSimController* head = sim->GetControllerListHead();
    IVokSimController* first = head ? head->GetNextController() : nullptr;
    // A separate flag is needed because 0 may be a real team. If no controller is the local
    // player's, haveSide stays false and every unit is marked as an enemy.
    bool haveSide = false;
    std::int32_t side = 0;
    for (IVokSimController* c = first; c && c != end; c = c->GetNextController()) {
        // The first locally controlled object found decides the side, even when several local
        // players take part.
        if (c->IsLocalPlayerControlled()) {
            side = c->GetTeam();
            haveSide = true;
            break;
        }
    }
    // The marker limit is part of the loop condition, so mMarkers can't be overrun; units later in
    // the list go unmarked once 128 are stored.
    for (IVokSimController* c = first; c && c != end && mMarkerCount < kMaxMarkers; c = c->GetNextController()) {
        if (!(c->IsSimHuman() || c->IsSimVehicle()) || c->IsDead()) continue;
        const KQVector3 at = c->GetWorldPosition();
        std::int32_t x = 0, y = 0;
        WorldToScreen(at.x, at.y, x, y);
        if (x < kPaneLeft || x >= kPaneLeft + kPaneWidth || y < kPaneTop || y >= kPaneTop + kPaneHeight) continue;
        Marker& marker = mMarkers[mMarkerCount++];
        marker.objectId = c->GetGameObjectID();
        marker.x = x;
        marker.y = y;
        marker.relation = c->IsLocalPlayerControlled()                 ? kRelationSelf
                          : haveSide && c->GetTeam() == side ? kRelationFriend
                                                             : kRelationEnemy;
    }
}

// The markers as opaque squares centred on their pixels, over the map image.
void CommandMapView::DrawMarkers() {
    if (mMarkerCount == 0) return;
    const std::int32_t size = IconWidth(kDotIcon);
    for (std::uint32_t i = 0; i < mMarkerCount; ++i) {
        const Marker& marker = mMarkers[i];
        KQScreenRectF rect;
        // A marker at pixel 100 with size 5 starts at 100 - 2 = 98, and its right edge lies 5
        // pixels further, so it covers columns 98 to 102. The size is added after the offset so
        // that it stays exact.
        rect.left = (static_cast<float>(marker.x - size / 2) - kHalfPixel) / kScreenWidth;
        rect.top = (static_cast<float>(marker.y - size / 2) - kHalfPixel) / kScreenHeight;
        rect.right = rect.left + static_cast<float>(size) / kScreenWidth;
        rect.bottom = rect.top + static_cast<float>(size) / kScreenHeight;
        mMarkerQuads.SetQuadPositions(4 * i, rect, 0.0005f);
        mMarkerQuads.SetQuadColor(4 * i, GetRelationColour(marker.relation, false, false));
    }
    // Cuts the model down to this frame's markers; the quads beyond still hold the positions of
    // earlier frames.
    mMarkerQuads.SetActiveVertexCount(4 * mMarkerCount);
    mMarkerQuads.SetActiveFaceCount(2 * mMarkerCount);
    mMarkerQuads.Draw();
}

void CommandMapView::Draw() {
    KQFontMgr* fonts = KQFontMgr::Get();
    if (fonts) fonts->Flush();
    // Both counts are cleared before the map test, so that after ClearMap the getters report no
    // labels or markers instead of the last ones drawn.
    mLabelCount = 0;
    mMarkerCount = 0;
    if (!mMapSet) return;
    // Behaviour labels are put before the zone and waypoint labels and so take the shared 64
    // places first.
    PutWorldLabels();
    if (gAllSeeing) PutAllUnits();
    // The background is blended, so it goes before the markers that have to lie over it. The
    // closing Flush comes after both.
    mBackground.Draw();
    DrawMarkers();
    if (mZoomLevel == 1) {
        IVokDataMgr* data = IVokDataMgr::Get();
        const MissionFile* mission = data ? data->GetMission() : nullptr;
        KQASSERT_TEXT(mission != nullptr, "sfd");
        if (mission) {
            const SetupFileData& setup = mission->GetSetupFileData();
            const IVokRulesMgr* rules = IVokRulesMgr::Get();
            // Zones are labelled only when no game type is set. The waypoint labels below don't
            // depend on it.
            if (!rules || !rules->HasGameType()) {
                for (std::uint32_t i = 0; i < setup.GetNumZones(); ++i) {
                    const SetupFileZoneEntry& zone = setup.GetZone(i);
                    // The midpoint of two opposite corners: (0, 0) and (40, 20) give (20, 10). A
                    // zone flagged as both insertion and extraction gets just the insertion label.
                    const KQVector3 middle = (zone.mCorner0 + zone.mCorner1) * 0.5f;
                    if (zone.mInsertion) PutLabel(UIString(kInsertionString), middle.x, middle.y);
                    else if (zone.mExtraction) PutLabel(UIString(kExtractionString), middle.x, middle.y);
                }
            }
            for (std::uint32_t i = 0; i < setup.GetNumWaypoints(); ++i) {
                const SetupFileWaypointEntry& waypoint = setup.GetWaypoint(i);
                if (waypoint.mAction != kLabelledWaypointAction) continue;
                const KQUnicodeString text =
                    waypoint.mTextId != -1 ? UIString(waypoint.mTextId) : Wide(waypoint.mText.CStr());
                PutLabel(text, waypoint.mPosition.x, waypoint.mPosition.y);
            }
        }
    }
    if (fonts) fonts->Flush();
}
