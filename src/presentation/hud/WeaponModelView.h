// WeaponModelView: one item model drawn inside a screen rectangle with a camera of its own,
// for the screens and panels that show a weapon (the equipment screen's four slots): the
// placed-object model loaded by file name, seen from the side under a flat grey light.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "scene/camera/KQCamera.h"

class Actor;
class KQNode;

class WeaponModelView {
public:
    // Item models share the weapons' memory block.
    static constexpr std::uint32_t kModelBlock = 3;

    WeaponModelView() = default;
    ~WeaponModelView() { Release(); }
    WeaponModelView(const WeaponModelView&) = delete;
    WeaponModelView& operator=(const WeaponModelView&) = delete;

    // The rectangle in 640 x 480 pixels.
    void SetRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    const KQViewportRect& GetRect() const { return mRect; }
    // Loads the named model: the one already held, nothing; an empty name, Release. The
    // name is kept even without a renderer or the file, so the view knows what it shows.
    void SetModel(const KQString& model);
    void Release();
    const KQString& GetModelName() const { return mModelName; }
    bool HasModel() const { return mActor != nullptr; }
    // Draws the model in its rectangle and gives the viewport (and the fixed path) back to
    // the display's view; false when there is nothing to draw.
    bool Draw();

private:
    KQViewportRect mRect{0, 0, 0, 0};
    KQString mModelName;
    Actor* mActor = nullptr;
    KQNode* mModelNode = nullptr;
    float mHeight = 0.0f;
    KQCamera mCamera;
};
