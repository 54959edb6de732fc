#include "presentation/hud/WeaponModelView.h"

#include <algorithm>

#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "core/math/KQBoundbox.h"
#include "render/KQRenderer.h"
#include "render/KQRoomLights.h"
#include "render/shader/KQShaderDevice.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Actor.h"

namespace {

const KQColor kAmbient(0.7f, 0.7f, 0.7f, 1.0f);

// Whether the game data has the model, as written or in its converted form.
bool HasModelFile(const KQString& model) {
    const KQModSystem* mods = KQModSystem::Get();
    if (!mods || model.IsEmpty()) return false;
    KQString name = KQGetFileName(model);
    name.ToLower();
    if (mods->FindFile(name, nullptr)) return true;
    KQChangeFileExtension(name, KQString("xpob"));
    return mods->FindFile(name, nullptr);
}

}  // namespace

void WeaponModelView::SetRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    mRect = KQViewportRect{x, y, width, height};
}

void WeaponModelView::SetModel(const KQString& model) {
    if (model.IsEmpty()) {
        Release();
        return;
    }
    if (model == mModelName && (mActor || !KQRenderer::Get())) return;
    Release();
    mModelName = model;
    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer) return;
    if (!HasModelFile(model)) {
        KQChannelLine(2, "ARTIST_OUT: ", "WeaponModelView: no model ", model.CStr());
        return;
    }
    IKQNode* loaded = renderer->LoadPOB(model.CStr(), kModelBlock, false);
    if (!loaded || !loaded->GetNode()) {
        KQChannelLine(0, "WeaponModelView: could not load ", model.CStr());
        return;
    }
    mActor = new Actor(0);
    mActor->SetName(model);
    auto* node = new KQNode();
    mActor->SetNode(node);
    mModelNode = loaded->GetNode();
    node->AddChild(mModelNode);
    KQBoundbox box;
    mModelNode->GetBoundingBox(box, true, true);
    mHeight = box.GetMax().z - box.GetMin().z;
}

void WeaponModelView::Release() {
    delete mActor;  // the actor's node and the model under it go with it
    mActor = nullptr;
    mModelNode = nullptr;
    mModelName = KQString();
    mHeight = 0.0f;
}

bool WeaponModelView::Draw() {
    KQRenderer* renderer = KQRenderer::Get();
    if (!mActor || !renderer || mRect.width <= 0 || mRect.height <= 0) return false;
    KQBoundbox box;
    mModelNode->GetBoundingBox(box, true, true);
    const KQVector3 centre = box.GetCenter();
    const float radius = std::max((box.GetMax() - box.GetMin()).Length() * 0.5f, 0.01f);
    const float aspect = static_cast<float>(mRect.width) / static_cast<float>(mRect.height);
    // Orthographic, 2r across (or the model's height scaled to the rectangle when that is
    // more), from 2r behind the centre with z up.
    const float size = std::max(2.0f * radius, mHeight * aspect);
    mCamera.SetOrthographic(size, size / aspect, radius, 3.0f * radius);
    // A model longer across x than across y is seen from the side along y, so a gun shows
    // its length rather than its muzzle.
    const KQVector3 extent = box.GetMax() - box.GetMin();
    const KQVector3 back = extent.x > extent.y ? KQVector3(0.0f, 2.0f * radius, 0.0f) : KQVector3(2.0f * radius, 0.0f, 0.0f);
    mCamera.LookAt(centre - back, centre, KQVector3(0.0f, 0.0f, 1.0f));
    mCamera.SetViewport(mRect);
    mCamera.UpdateMatrices();
    const float sx = renderer->GetScreenWidth() ? renderer->GetScreenWidth() / 640.0f : 1.0f;
    const float sy = renderer->GetScreenHeight() ? renderer->GetScreenHeight() / 480.0f : 1.0f;
    renderer->SetViewport(static_cast<std::uint32_t>(mRect.x * sx), static_cast<std::uint32_t>(mRect.y * sy),
                          static_cast<std::uint32_t>(mRect.width * sx), static_cast<std::uint32_t>(mRect.height * sy));
    renderer->Clear(true, false, 0);
    KQRoomLights* lights = KQRoomLights::Get();
    KQColor* ambient = lights ? lights->GetAmbientColor() : nullptr;
    const KQColor kept = ambient ? *ambient : KQColor();
    if (ambient) *ambient = kAmbient;
    mCamera.BeginAccumulating();
    mActor->Draw(&mCamera);
    mCamera.EndAccumulating();
    if (ambient) *ambient = kept;
    // The interface drawn after the model has the whole screen again, and the fixed path: a
    // program the model's draw left set would take the interface's quads for its vertices.
    renderer->SetViewport(0, 0, renderer->GetScreenWidth(), renderer->GetScreenHeight());
    KQSetVertexShaderProgram(nullptr, nullptr, 0);
    KQSetPixelShaderDefinition(nullptr);
    return true;
}
