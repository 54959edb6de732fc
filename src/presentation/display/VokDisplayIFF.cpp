// The display manager's text over a player's view about what lies under his reticule
// (DrawFriendlyIFFInfo): the name of the soldier there, the hint of what his own soldier
// may handle, the debug rows of what the surface there stops; and the names overlay of the
// soldiers around the camera.
#include "data/character/ActorData.h"
#include "data/surfaces/VokSurfacePropertiesMgr.h"
#include "presentation/display/FriendlyIFF.h"
#include "presentation/display/VokDisplayMgr.h"
#include "presentation/hud/HUDLayout.h"
#include "render/KQColor.h"
#include "render/font/KQFontMgr.h"
#include "scene/portal/SceneCamera.h"
#include "sim/IVokSimulationMgr.h"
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

// Colour of the debug rows and the hint, and of a name under the reticule unless a friendly
// soldier's colour from the player's options replaces it.
const KQColor kYellow(255, 214, 17, 255);
const KQColor kNamesGreen(0, 255, 128, 255);

}  // namespace

// Walks the controller list, keeps the human soldiers near and in front of the scene camera, and
// projects a point above each to place a centred name. Without a simulation, list, camera or font
// it draws nothing.
void VokDisplayMgr::DrawNamesOverlay() {
    IVokSimulationMgr* sim = IVokSimulationMgr::Get();
    KQFontMgr* fonts = KQFontMgr::Get();
    const KQFont* font = fonts ? fonts->GetFont(0) : nullptr;
    if (!sim || !sim->GetControllerListHead() || !mSceneCamera || !font) return;
    const KQVector3 eye = mSceneCamera->GetPosition();
    const KQVector3 axis = mSceneCamera->GetForward();
    IVokSimController* end = sim->GetControllerListEnd();
    // The walk starts at the node after the head and stops before the end node, so neither of
    // those two is ever labelled. The null test also ends it if the chain runs out first.
    for (IVokSimController* c = sim->GetControllerListHead()->GetNextController(); c && c != end; c = c->GetNextController()) {
        const ISimHuman* human = c->IsSimHuman() ? c->GetSimHumanInterfaceConst() : nullptr;
        if (!human) continue;
        const KQVector3 at = c->GetWorldPosition();
        const KQVector3 offset = at - eye;
        // Comparing squared lengths spares a square root: an offset of (30, 40, 0) gives 2500,
        // which is skipped when mNamesRangeSquared is 2500 or less. A dot product of zero or below
        // means the soldier is beside or behind the camera.
        if (offset.Dot(offset) >= mNamesRangeSquared || axis.Dot(offset) <= 0.0f) continue;
        const VokSimController* object = c->GetVokSimControllerConst();
        // A controller that offers no VokSimController counts as active, so only its death can
        // make it not living.
        const bool living = !c->IsDead() && (!object || object->IsActive());
        if (!living && !mHideCorpses) continue;
        KQUnicodeString label;
        label.Append(human->GetUnicodeDisplayName().CStr());
        if (!living) label += u"'s corpse";
        float screen[4];
        // The label is anchored 2.0 above the position of a living soldier but 0.5 above a body. A
        // point that fails to project gets no label.
        if (!mSceneCamera->Project(at + KQVector3(0.0f, 0.0f, living ? 2.0f : 0.5f), screen)) continue;
        const std::int32_t half = font->GetStringWidth(label.CStr()) / 2;
        fonts->DrawText(label.CStr(), static_cast<std::int32_t>(screen[0]) - half, static_cast<std::int32_t>(screen[1]),
                        kNamesGreen, *font);
    }
}

// Relies on its caller, DrawFriendlyIFFInfo, having checked the font and the pane's size.
// Everything shown comes from the reticule target.
void VokDisplayMgr::DrawCollisionData(KQFontMgr& fonts, const KQFont& font) {
    const VokReticuleTarget& picked = GetReticuleTarget();
    const float width = static_cast<float>(mPaneViewport.width);
    const float height = static_cast<float>(mPaneViewport.height);
    // Takes x and y as fractions of the pane, passes them through the HUD's centring, scales them
    // to pixels and adds the pane's origin, so the rows stay inside a split screen's own view.
    const auto draw = [&](const char16_t* text, float x, float y) {
        fonts.DrawText(text, mPaneViewport.x + static_cast<std::int32_t>(HUDCentreX(x) * width),
                       mPaneViewport.y + static_cast<std::int32_t>(HUDCentreY(y) * height), kYellow, font);
    };
    // On the 640 by 480 layout this is 360, or 40 to the right of the centre.
    constexpr float kRowsX = 0.5625f;
    // CollisionDataRows must never return more than this array holds, as the loop reads as many
    // entries as it reports.
    CollisionDataRow rows[7];
    const std::uint32_t count = CollisionDataRows(picked.mHitFlags, rows);
    for (std::uint32_t i = 0; i < count; ++i) draw(rows[i].text, kRowsX, rows[i].y);
    KQUnicodeString line;
    line.Set(VokSurfacePropertiesMgr::GetPropertyName(picked.mSurface));
    draw(line.CStr(), kRowsX, 0.4375f);
    // The part's name sits at 195 of 480, just above the surface's name at 210. With no object, or
    // an empty part name, the row is left out.
    if (const IVokSimController* object = GetAimTarget()) {
        const KQString part = object->GetHitLocationName(static_cast<std::uint32_t>(picked.mHitPart));
        if (part.LengthGreaterThanZero()) {
            line.Set(part.CStr());
            draw(line.CStr(), kRowsX, 0.40625f);
        }
    }
    char16_t range[16];
    CollisionDataRange(picked.mRange, range);
    // Half the text's width is taken off the centre: a text 40 wide starts at (320 - 20) / 640 =
    // 0.46875.
    draw(range, (320.0f - static_cast<float>(font.GetStringWidth(range)) / 2.0f) / 640.0f, 0.5729167f);
}

// Gathers what is known of the reticule target, lets FriendlyIFFShowsName decide on the name, then
// adds the hint and the debug rows. The three are independent, so a hint can show with no target.
void VokDisplayMgr::DrawFriendlyIFFInfo(KQRenderer& renderer, const ISimHuman& soldier) {
    (void)renderer;
    KQPixEvent event("VokDisplayMgr::DrawFriendlyIFFInfo");
    // Cleared before the early return, so a name from a previous call cannot linger when this one
    // draws none.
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
    // Only a human target fills in these fields; for anything else they keep the defaults of
    // FriendlyIFFTarget.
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
            // Without a state manager a friendly name stays yellow.
            if (VokStateMgr* manager = VokStateMgr::Get()) {
                const VokPlayerOptions& options = manager->GetPlayerOptions(mCurrentPlayerNdx);
                colour = KQColor(options.mFriendlyColor[0], options.mFriendlyColor[1], options.mFriendlyColor[2], 255);
            }
        }
        const char16_t* name = human->GetUnicodeDisplayName().CStr();
        std::int32_t x = 0, y = 0;
        // The place is relative to the pane, so the viewport's origin is added when drawing.
        FriendlyIFFNamePlace(font->GetStringWidth(name), font->GetHeight(), mNumCameras, mPaneViewport.width,
                             mPaneViewport.height, x, y);
        fonts->DrawText(name, mPaneViewport.x + x, mPaneViewport.y + y, colour, *font);
        mIdentifiedName = name;
    }
    // The hint depends on the viewing player's own soldier, not on the target.
    const char16_t* hint = gShowManipText ? FriendlyIFFManipulationHint(soldier.GetManipulationType()) : nullptr;
    if (hint) {
        const float width = static_cast<float>(font->GetStringWidth(hint));
        const float height = static_cast<float>(font->GetHeight());
        // A hint 100 wide gives (320 - 50) / 640 = 0.421875 before the HUD's centring, and the
        // pane's width then turns the result into pixels.
        const float x = HUDCentreX((320.0f - width / 2.0f) / 640.0f) * static_cast<float>(mPaneViewport.width);
        const float y = HUDCentreY((290.0f - height / 2.0f) / 480.0f) * static_cast<float>(mPaneViewport.height);
        fonts->DrawText(hint, mPaneViewport.x + static_cast<std::int32_t>(x), mPaneViewport.y + static_cast<std::int32_t>(y),
                        kYellow, *font);
    }
    if (mShowCollisionData) DrawCollisionData(*fonts, *font);
}
