#include "presentation/hud/ObserverBox.h"

#include "presentation/hud/HUDLayout.h"
#include "render/KQColor.h"
#include "sim/objects/ISimHuman.h"
#include "state/IVokStateMgr.h"
#include "ui/component/KQComponent.h"
#include "ui/component/KQContainer.h"
#include "ui/text/KQTextComponent.h"

namespace {

constexpr const char* kTexture = "hud 2.kqb";
// The box's top in its view.
constexpr std::int16_t kBoxY = 45;
// The icon's rectangle in pixels of the 640 x 480 screen and its offsets per view.
constexpr float kIconRect[4] = {48, 408, 109, 442};
constexpr float kOffsetX[4] = {0, -38, 0, -38};
constexpr float kOffsetY[4] = {33, 33, 0, 0};
// The three icons' top left corners in "hud 2.kqb", 48 x 34 texels.
constexpr float kIcons[3][2] = {{0, 131}, {0, 166}, {0, 201}};

}  // namespace

void ObserverBox::Initialize(KQContainer* root) {
    mEnabled = true;
    if (mInitialized) return;
    mInitialized = true;
    mBox = root ? root->FindChild("OBSBOX") : nullptr;
    if (mBox) {
        mBox->CreateRenderNode();
        mBox->Show(false);
        KQComponent* name = mBox->IsContainer() ? static_cast<KQContainer*>(mBox)->FindChild("OBSNAME") : nullptr;
        mName = dynamic_cast<KQTextComponent*>(name);
    }
    HUDCreateQuadModel(mIcon, 1, kTexture);
    SetIconPicture(0);
    Place(0, 1);
}

void ObserverBox::SetIconPicture(std::int32_t index) {
    mIconIndex = index >= 0 && index < 3 ? index : 0;
    const float* corner = kIcons[mIconIndex];
    HUDSetQuadTexCoords(mIcon, 0,
                        KQScreenRectF{corner[0] / 256.0f, corner[1] / 256.0f, (corner[0] + 48.0f) / 256.0f,
                                      (corner[1] + 34.0f) / 256.0f},
                        false, false, false, false);
}

void ObserverBox::Reset() {
    Place(0, 1);
    if (mBox) {
        mBox->SetRelativePosition(mBox->GetX(), kBoxY);
        mBox->UpdatePosition();
    }
    const IVokStateMgr* state = IVokStateMgr::Get();
    std::uint32_t players = 0;
    for (std::uint32_t c = 0; state && c < 4; ++c) players += state->IsPlayerActive(c) ? 1u : 0u;
    HUDSetQuadColor(mIcon, 0, KQColor(204.0f / 255.0f, 235.0f / 255.0f, 186.0f / 255.0f, players > 1 ? 0.25f : 1.0f));
}

void ObserverBox::Place(std::uint32_t view, std::uint32_t viewCount) {
    const bool offset = viewCount == 4 || (viewCount == 3 && view < 2) || (viewCount == 2 && view == 0);
    const float dx = offset && view < 4 ? kOffsetX[view] : 0.0f;
    const float dy = offset && view < 4 ? kOffsetY[view] : 0.0f;
    HUDSetQuadRect(mIcon, 0,
                   HUDRectLeftBottom(KQScreenRectF{(kIconRect[0] + dx) / 640.0f, (kIconRect[1] + dy) / 480.0f,
                                                   (kIconRect[2] + dx) / 640.0f, (kIconRect[3] + dy) / 480.0f}));
}

void ObserverBox::Draw(const ISimHuman* soldier, bool sightView, std::uint32_t player, std::uint32_t view,
                       std::uint32_t viewCount, float viewWidth, float viewHeight) {
    mDrewIcon = mDrewName = false;
    if (!mEnabled) return;
    if (sightView) {
        if (viewCount >= 2) Place(view, viewCount);
        // The soldiers give no icon of their own yet: the first stands for every one.
        const std::int32_t index = 0;
        if (index != mIconIndex) SetIconPicture(index);
        mIcon.Draw();
        mDrewIcon = true;
    }
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (!state || !soldier || !state->InObserverMode(player) || state->InSinglePlayerMode()) return;
    if (!mBox || !mName) return;
    mName->SetText(soldier->GetUnicodeDisplayName());
    const auto width = static_cast<std::int16_t>(mName->GetTextWidth() + 26);
    mBox->SetSize(width, mBox->GetHeight());
    mDrewName = true;
    if (viewCount <= 1) {
        mBox->Update();
        return;
    }
    // Centred across the view, at the box's height below the view's top. The interface
    // draws in whole-screen pixels, so the pane's origin places it (a coordinate scale of
    // the view's size would stretch the box over the whole screen).
    (void)viewHeight;
    mBox->SetRelativePosition(static_cast<std::int16_t>(mPaneX + (static_cast<std::int32_t>(viewWidth) - width) / 2),
                              static_cast<std::int16_t>(mPaneY + kBoxY));
    mBox->UpdatePosition();
    mBox->Update();
}
