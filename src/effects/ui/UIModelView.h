// UIModelView: one 3D model of the menus drawn inside a screen rectangle: a placed-object
// model loaded by file name, turned to show its longest side and framed to fill the
// rectangle; the equipment screen shows a soldier's four items with four of these.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "scene/camera/KQCamera.h"

class Actor;
class KQNode;

class UIModelView {
public:
    // Menu item models share the weapons' memory block.
    static constexpr std::uint32_t kModelBlock = 3;

    UIModelView() = default;
    ~UIModelView() { Release(); }
    UIModelView(const UIModelView&) = delete;
    UIModelView& operator=(const UIModelView&) = delete;

    // The rectangle in 640 x 480 pixels.
    void SetRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    const KQViewportRect& GetRect() const { return mRect; }
    // Loads the named model (the one already loaded: nothing; empty: Release). The name is
    // kept even when no renderer or file is there, so the view knows what it should show.
    void Load(const KQString& model);
    void Release();
    const KQString& GetModelName() const { return mModelName; }
    bool IsLoaded() const { return mActor != nullptr; }
    // Draws the model in its rectangle; false when there is nothing to draw.
    bool Draw();

private:
    void Frame();

    KQViewportRect mRect{0, 0, 0, 0};
    KQString mModelName;
    Actor* mActor = nullptr;
    KQNode* mModelNode = nullptr;
    KQCamera mCamera;
};
