// The display manager's text over a player's view about what lies under his reticule
// (DrawFriendlyIFFInfo): the name of the soldier there and the hint of what his own soldier
// may handle.
#include "data/character/ActorData.h"
#include "presentation/display/FriendlyIFF.h"
#include "presentation/display/VokDisplayMgr.h"
#include "presentation/hud/HUDLayout.h"
#include "render/KQColor.h"
#include "render/font/KQFontMgr.h"
#include "sim/objects/ISimHuman.h"
#include "sim/objects/IVokSimController.h"
#include "simulation/controller/VokSimController.h"
#include "state/IVokStateMgr.h"
#include "state/player/VokPlayerOptions.h"
#include "state/records/VokGameInfo.h"
#include "state/statemgr/VokStateMgr.h"

// The console's switch of the manipulation hints (VokDisplayCommands.cpp).
extern bool gShowManipText;

namespace {

const KQColor kYellow(255, 214, 17, 255);

}  // namespace

void VokDisplayMgr::DrawFriendlyIFFInfo(KQRenderer& renderer, const ISimHuman& soldier) {
    (void)renderer;
    KQPixEvent event("VokDisplayMgr::DrawFriendlyIFFInfo");
    mIdentifiedName = nullptr;
    KQFontMgr* fonts = KQFontMgr::Get();
    const KQFont* font = fonts ? fonts->GetFont(0) : nullptr;
    if (!font || mPaneViewport.width <= 0 || mPaneViewport.height <= 0) return;
    const IVokStateMgr* state = IVokStateMgr::Get();
    const VokGameInfo* info = state ? state->GetGameDescription() : nullptr;
    // Single play identifies by names; a multiplayer game by its own setting.
    const std::int32_t iff = !state || state->InSinglePlayerMode() || !info ? kIFFNames : info->GetIFFType();
    const VokReticuleTarget& picked = GetReticuleTarget();
    const IVokSimController* object = GetAimTarget();
    const ISimHuman* human = object && object->IsSimHuman() ? object->GetSimHumanInterfaceConst() : nullptr;
    FriendlyIFFTarget target;
    target.range = picked.mRange;
    target.exists = object != nullptr;
    target.soldier = human != nullptr;
    target.friendly = picked.mFriendly;
    if (human) {
        target.dead = human->IsDead();
        const VokSimController* controller = human->GetVokSimControllerConst();
        target.active = !controller || controller->IsActive();
        const ActorData* actor = human->GetActorDataConst();
        target.refugee = actor && actor->GetName() == KQString("Refugee");
    }
    if (human && FriendlyIFFShowsName(target, iff, mShowRange) && !human->GetUnicodeDisplayName().IsEmpty()) {
        KQColor colour = kYellow;
        if (target.friendly) {
            if (VokStateMgr* manager = VokStateMgr::Get()) {
                const VokPlayerOptions& options = manager->GetPlayerOptions(mCurrentPlayerNdx);
                colour = KQColor(options.mFriendlyColor[0], options.mFriendlyColor[1], options.mFriendlyColor[2], 255);
            }
        }
        const char16_t* name = human->GetUnicodeDisplayName().CStr();
        std::int32_t x = 0, y = 0;
        FriendlyIFFNamePlace(font->GetStringWidth(name), font->GetHeight(), mNumCameras, mPaneViewport.width,
                             mPaneViewport.height, x, y);
        fonts->DrawText(name, mPaneViewport.x + x, mPaneViewport.y + y, colour, *font);
        mIdentifiedName = name;
    }
    const char16_t* hint = gShowManipText ? FriendlyIFFManipulationHint(soldier.GetManipulationType()) : nullptr;
    if (hint) {
        const float width = static_cast<float>(font->GetStringWidth(hint));
        const float height = static_cast<float>(font->GetHeight());
        const float x = HUDCentreX((320.0f - width / 2.0f) / 640.0f) * static_cast<float>(mPaneViewport.width);
        const float y = HUDCentreY((290.0f - height / 2.0f) / 480.0f) * static_cast<float>(mPaneViewport.height);
        fonts->DrawText(hint, mPaneViewport.x + static_cast<std::int32_t>(x), mPaneViewport.y + static_cast<std::int32_t>(y),
                        kYellow, *font);
    }
}
