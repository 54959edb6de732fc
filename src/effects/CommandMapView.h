// CommandMapView: the command map's pane: a square part of the mission's map image, at zoom
// level 0 as wide as the map's larger side and at level 1 a third of that, shown in the
// 548 x 413 pane at (46, 38) of the 640 x 480 screen, clamped to the map and scrolled by the
// stick; it converts world positions to the pane for the markers drawn over it and draws the
// image 70 percent opaque with its labels (the soldiers' AI behaviours on request, the
// single-player insertion and extraction zones and the marked waypoints at zoom 1) and, while
// "magic8ball" is on, a marker for every living soldier and vehicle at its true position.
// Main thread only.
#pragma once

#include <cstdint>

#include "core/math/KQBoundbox.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "hud/ICommandMapView.h"
#include "render/KQColor.h"
#include "render/model/KQScreenSpaceModel.h"

class CommandMapView final : public ICommandMapView {
public:
    static constexpr std::int32_t kZoomLevels = 2;
    static constexpr std::int32_t kPaneLeft = 46, kPaneTop = 38, kPaneWidth = 548, kPaneHeight = 413;
    static constexpr std::uint32_t kMaxLabels = 64;
    static constexpr std::uint32_t kLabelLength = 48;
    static constexpr std::uint32_t kMaxMarkers = 128;
    // The relations a marker's colour is chosen by.
    enum Relation : std::int32_t { kRelationNeutral = 0, kRelationSelf = 1, kRelationFriend = 2, kRelationEnemy = 3, kNumRelations = 4 };
    // Whether "cmbehavior" has switched the behaviour labels on.
    static bool AreBehaviourLabelsOn();
    // Whether "magic8ball" has switched the all-seeing map on.
    static bool IsAllSeeingOn();
    // The colour of a relation, dimmed or highlighted (an enemy highlighted is yellow); the
    // neutral colour for a relation out of range.
    static KQColor GetRelationColour(std::int32_t relation, bool dim, bool highlight);

    CommandMapView();

    void SetMap(const char* image, float left, float top, float right, float bottom) override;
    void ClearMap() override;
    // The background's pane again, when a map is set.
    void RefreshBackground();
    void SetCenter(float x, float y, bool snap) override;
    void Scroll(float dx, float dy, bool snap) override { SetCenter(mRequestedCenter.x + dx, mRequestedCenter.y + dy, snap); }
    std::int32_t GetZoomLevel() const override { return mZoomLevel; }
    void ZoomIn() override;
    void ZoomOut() override;
    void SetScrollX(std::int32_t direction) override { mScrollX = direction; }
    void SetScrollY(std::int32_t direction) override { mScrollY = direction; }
    void StopScrolling() override { mScrollX = mScrollY = 0; }
    void Update(float frameTime) override;
    void Draw() override;
    void WorldToScreen(float x, float y, std::int32_t& pixelX, std::int32_t& pixelY) const override;
    // 0 to 1 across the pane, y growing downwards; before any map a point off the pane.
    KQVector2 WorldToNormalized(float x, float y) const;

    float GetScale() const { return mScale; }
    bool IsMapSet() const { return mMapSet; }
    const KQVector2& GetCenter() const { return mCenter; }
    const KQVector2& GetRequestedCenter() const { return mRequestedCenter; }
    const KQScreenSpaceModel& GetBackground() const { return mBackground; }

    // The labels of the last draw that fell inside the pane, in the order they were put.
    struct Label {
        char16_t text[kLabelLength];
        std::int32_t x, y;
    };
    std::uint32_t GetLabelCount() const { return mLabelCount; }
    const Label& GetLabel(std::uint32_t i) const { return mLabels[i < kMaxLabels ? i : 0]; }
    // A label centred under the world point, in the pane or dropped; the text's width is
    // the default font's (none without fonts).
    void PutLabel(const KQUnicodeString& text, float x, float y);

    // The unit markers of the last draw that fell inside the pane.
    struct Marker {
        std::uint32_t objectId;
        std::int32_t x, y;
        std::int32_t relation;
    };
    std::uint32_t GetMarkerCount() const { return mMarkerCount; }
    const Marker& GetMarker(std::uint32_t i) const { return mMarkers[i < kMaxMarkers ? i : 0]; }

private:
    void PutWorldLabels();
    void PutAllUnits();
    void DrawMarkers();

    KQVector2 mMapSize{0.0f, 0.0f};
    std::int32_t mZoomLevel = 0;
    KQVector2 mCenter{0.0f, 0.0f};
    KQVector2 mRequestedCenter{0.0f, 0.0f};
    float mScale = 0.0f;
    KQBoundbox mBounds;
    KQScreenRectF mNormalizedScreenRect;
    KQScreenSpaceModel mBackground;
    bool mMapSet = false;
    float mZoomScales[kZoomLevels] = {0.0f, 0.0f};
    float mScrollSpeeds[kZoomLevels] = {300.0f, 100.0f};
    std::int32_t mScrollX = 0;
    std::int32_t mScrollY = 0;
    Label mLabels[kMaxLabels];
    std::uint32_t mLabelCount = 0;
    Marker mMarkers[kMaxMarkers];
    std::uint32_t mMarkerCount = 0;
    // One opaque quad per marker, sized once for all of them.
    KQScreenSpaceModel mMarkerQuads;
};
