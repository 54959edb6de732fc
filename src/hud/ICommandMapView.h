// ICommandMapView: the map pane of the HUD's command map: the mission's overhead map shown
// in a fixed rectangle of the screen at one of two zoom levels, scrolled and clamped to the
// map, with the world-to-screen conversion the command map's markers are drawn through. The
// effects subsystem fills the slot that makes one; the display hands it the map-loading
// message until the command map panel owns it. Main thread only.
#pragma once

#include <cstdint>

class ICommandMapView {
public:
    virtual ~ICommandMapView() = default;

    // The map image and the world rectangle it covers: (left, top) the world position of
    // the image's top-left corner, (right, bottom) of its bottom-right corner.
    virtual void SetMap(const char* image, float left, float top, float right, float bottom) = 0;
    virtual void ClearMap() = 0;
    virtual void SetCenter(float x, float y, bool snap) = 0;
    virtual void Scroll(float dx, float dy, bool snap) = 0;
    virtual std::int32_t GetZoomLevel() const = 0;
    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    // The stick's direction, each -1, 0 or 1.
    virtual void SetScrollX(std::int32_t direction) = 0;
    virtual void SetScrollY(std::int32_t direction) = 0;
    virtual void StopScrolling() = 0;
    virtual void Update(float frameTime) = 0;
    virtual void Draw() = 0;
    // The pixel of the 640 x 480 screen a world position shows at.
    virtual void WorldToScreen(float x, float y, std::int32_t& pixelX, std::int32_t& pixelY) const = 0;

    // The slot through which a view is made; null until the effects subsystem fills it.
    using Maker = ICommandMapView* (*)();
    static void SetMaker(Maker maker) { sMaker = maker; }
    static ICommandMapView* Make() { return sMaker ? sMaker() : nullptr; }

private:
    static inline Maker sMaker = nullptr;
};
