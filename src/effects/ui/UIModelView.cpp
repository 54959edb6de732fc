/*
 * Shows one model inside a menu rectangle. Load checks that the file exists, has the renderer load
 * it, hangs it under a new actor and calls Frame, which chooses the viewing side and distance from
 * the bounding box. Draw then maps the camera onto the rectangle and draws the actor. Frame runs
 * only from Load and uses the rectangle's shape at that moment, so SetRect belongs before Load; a
 * later SetRect moves the picture without framing it again.
 */
#include "effects/ui/UIModelView.h"

#include <algorithm>
#include <cmath>

#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "core/math/KQBoundbox.h"
#include "render/KQRenderer.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Actor.h"

namespace {

// The view's field of view, in radians.
constexpr float kFieldOfView = 0.6f;

// Whether the game data has the model, as written or in its converted form.
bool HasModelFile(const KQString& model) {
    const KQModSystem* mods = KQModSystem::Get();
    if (!mods || model.IsEmpty()) return false;
    KQString name = KQGetFileName(model);
    name.ToLower();
    if (mods->FindFile(name, nullptr)) return true;
    // The second search keeps the base name and changes only the extension.
    KQChangeFileExtension(name, KQString("xpob"));
    return mods->FindFile(name, nullptr);
}

}  // namespace

void UIModelView::SetRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    mRect = KQViewportRect{x, y, width, height};
}

void UIModelView::Load(const KQString& model) {
    if (model.IsEmpty()) {
        Release();
        return;
    }
    // A name whose earlier load failed has no actor, so the same call tries again once a renderer
    // exists. Without a renderer there is nothing to gain from repeating it.
    if (model == mModelName && (mActor || !KQRenderer::Get())) return;
    Release();
    // Set after Release, which clears the name, and before the checks that may return early.
    mModelName = model;
    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer) return;
    if (!HasModelFile(model)) {
        KQChannelLine(2, "ARTIST_OUT: ", "UIModelView: no model ", model.CStr());
        return;
    }
    IKQNode* loaded = renderer->LoadPOB(model.CStr(), kModelBlock, false);
    if (!loaded || !loaded->GetNode()) {
        KQChannelLine(0, "UIModelView: could not load ", model.CStr());
        return;
    }
    mActor = new Actor(0);
    mActor->SetName(model);
    auto* node = new KQNode();
    mActor->SetNode(node);
    mModelNode = loaded->GetNode();
    node->AddChild(mModelNode);
    Frame();
}

void UIModelView::Release() {
    delete mActor;  // the actor's node and the model under it go with it
    mActor = nullptr;
    mModelNode = nullptr;
    mModelName = KQString();
}

// Needs mModelNode, so Load calls it last.
void UIModelView::Frame() {
    KQBoundbox box;
    mModelNode->GetBoundingBox(box, true, true);
    const KQVector3 centre = box.GetCenter();
    const KQVector3 size = box.GetMax() - box.GetMin();
    // Looked at along the model's thinnest axis, so its profile faces the viewer.
    KQVector3 axis(0.0f, 1.0f, 0.0f), up(0.0f, 0.0f, 1.0f);
    float across = std::max(size.x, size.z), high = size.z;
    // On a tie x wins over y and z, and y wins over z, because z must be strictly the thinnest to
    // be chosen.
    if (size.x <= size.y && size.x <= size.z) {
        axis = KQVector3(1.0f, 0.0f, 0.0f);
        across = std::max(size.y, size.z);
    } else if (size.z < size.y && size.z < size.x) {
        axis = KQVector3(0.0f, 0.0f, 1.0f);
        // Looking along z, the usual up vector would be parallel to the view, so y becomes up and
        // the height is measured along it.
        up = KQVector3(0.0f, 1.0f, 0.0f);
        across = std::max(size.x, size.y);
        high = size.y;
    }
    const float aspect = mRect.height > 0 ? static_cast<float>(mRect.width) / static_cast<float>(mRect.height) : 1.0f;
    // The width is divided by the aspect to compare it with the height. The 0.01 keeps the
    // distance above zero for a model with an empty box.
    const float extent = std::max({across / aspect, high, 0.01f});
    // Half the extent over the tangent of half the angle just fits the model, and 1.15 adds a
    // margin. A size of (4, 1, 2) in a rectangle of aspect 2 gives max(4 / 2, 2) = 2 and a
    // distance of about 3.72.
    const float distance = extent * 0.5f / std::tan(kFieldOfView * 0.5f) * 1.15f;
    const KQVector3 eye = centre - axis * distance;
    mCamera.LookAt(eye, centre, up);
    // The clip planes scale with the distance, so small and large models are both kept between
    // them.
    mCamera.SetPerspectiveFov(kFieldOfView, aspect, distance * 0.05f, distance * 4.0f);
}

bool UIModelView::Draw() {
    KQRenderer* renderer = KQRenderer::Get();
    if (!mActor || !renderer || mRect.width <= 0 || mRect.height <= 0) return false;
    // The window set next takes the size as a share of the screen and the centre on a -1 to 1
    // scale with y upward: the rectangle 320, 240, 160, 120 gives 0.25, 0.25, 0.25, -0.25.
    mCamera.SetViewport(mRect);
    // The device maps the projection onto the whole screen: the rectangle is its window.
    mCamera.SetScreenWindow(mRect.width / 640.0f, mRect.height / 480.0f, (2.0f * mRect.x + mRect.width) / 640.0f - 1.0f,
                            1.0f - (2.0f * mRect.y + mRect.height) / 480.0f);
    mCamera.UpdateMatrices();
    // The renderer wants real screen pixels, so the 640 x 480 units are scaled; a screen size of 0
    // counts as a factor of 1.
    const float sx = renderer->GetScreenWidth() ? renderer->GetScreenWidth() / 640.0f : 1.0f;
    const float sy = renderer->GetScreenHeight() ? renderer->GetScreenHeight() / 480.0f : 1.0f;
    renderer->SetViewport(static_cast<std::uint32_t>(mRect.x * sx), static_cast<std::uint32_t>(mRect.y * sy),
                          static_cast<std::uint32_t>(mRect.width * sx), static_cast<std::uint32_t>(mRect.height * sy));
    // Depth left by earlier drawing in this rectangle would otherwise hide the model.
    renderer->Clear(true, false, 0);
    mCamera.BeginAccumulating();
    mActor->Draw(&mCamera);
    mCamera.EndAccumulating();
    return true;
}
