// The effects manager's full-screen part: the night-vision switch of each local player, the
// screen overlay's fades, the colour-remap pass they colour, the zoom blur, and the fade
// commands of the console.
#include <cmath>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
#include "effects/VokEffectsMgr.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "hud/IVokDisplayMgr.h"
#include "render/KQRenderer.h"
#include "scene/camera/KQCamera.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/ISimHuman.h"
#include "sim/objects/IVokSimController.h"
#include "sim/objects/KQGameObject.h"
#include "state/IVokStateMgr.h"

namespace {

// The pixel-centre offset, x and y, the full-screen overlays shift their quads by (each as a
// share of the screen's width or height).
constexpr float kPixelCentreX = 0.53125f;
constexpr float kPixelCentreY = 0.53125f;

// The least time between two shifts of the grain, in the clock's own unit. JitterNoise adds it to
// now, so a slow frame gives one shift, not several.
float gNightVisionUpdateTime = 0.025f;
// A switch of night vision takes this time to go dark and gNightVisionFadeInTime to come back.
// Started at 10.0, the picture is fully black at 10.35 and clear again at 10.70.
// GetColorRemapValues skips a phase whose time is 0.
float gNightVisionFadeOutTime = 0.35f;
float gNightVisionFadeInTime = 0.35f;
bool gNightVisionNoise = true;
// Lets DrawScreenEffects blur a zoomed view that is not scoped; an unzoomed view still gets a
// strength of 0.
bool gSniperZoomAlways = false;
KQConsoleVariable gNightVisionUpdateTimeVariable("nightVisionUpdateTime", &gNightVisionUpdateTime, "float", 0);
KQConsoleVariable gNightVisionFadeOutTimeVariable("nightVisionFadeOutTime", &gNightVisionFadeOutTime, "float", 0);
KQConsoleVariable gNightVisionFadeInTimeVariable("nightVisionFadeInTime", &gNightVisionFadeInTime, "float", 0);
KQConsoleVariable gNightVisionNoiseVariable("nightVisionNoise", &gNightVisionNoise, "bool", 0);
KQConsoleVariable gSniperZoomAlwaysVariable("sniperZoomAlways", &gSniperZoomAlways, "bool", 0);

// The bound every player index is checked against before it reaches mNightVision, so it must not
// exceed that array's length.
constexpr std::int32_t kPlayers = 4;
// The field of view of an unzoomed view, against which a camera's zoom is measured.
constexpr float kUnzoomedFieldOfView = 0.7853982f;

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
// f is not clamped here: the callers pass a share already held between 0 and 1.
float Lerp(float a, float b, float f) { return a + (b - a) * f; }
// How far into a phase from start to end now is; a phase of no length is over at once.
float Progress(float now, float start, float end) { return end > start ? Clamp01((now - start) / (end - start)) : 1.0f; }

// Gives an index that can be used as it is: with no display manager, or with an index outside 0 to
// 3, player 0 stands in.
std::int32_t CurrentPlayer() {
    const IVokDisplayMgr* display = IVokDisplayMgr::Get();
    const std::int32_t player = display ? display->GetCurrentPlayerIndex() : 0;
    return player >= 0 && player < kPlayers ? player : 0;
}

// Whether the soldier the local player controls has night vision on.
bool NightVisionOn(std::int32_t player) {
    // A missing manager, an inactive player or an avatar without a human all read as off, so
    // losing the soldier starts the same fade as switching night vision off.
    IVokStateMgr* state = IVokStateMgr::Get();
    IVokObjectMgr* objects = IVokObjectMgr::Get();
    if (!state || !objects || !state->IsPlayerActive(static_cast<std::uint32_t>(player))) return false;
    KQGameObject* object = objects->GetGameObject(state->GetAvatarID(static_cast<std::uint32_t>(player)));
    const IVokSimController* controller = object ? object->GetSimControllerInterface() : nullptr;
    const ISimHuman* human = controller ? controller->GetSimHumanInterfaceConst() : nullptr;
    return human && human->IsNightVisionOn();
}

KQPostViewport ViewportOf(const KQCamera& camera) {
    const KQViewportRect& v = camera.GetViewport();
    KQPostViewport out;
    out.x = v.x;
    out.y = v.y;
    out.width = v.width;
    out.height = v.height;
    return out;
}

// The overlay commands: 752 to the simulation's systems in scope 0.
void SendOverlay(std::uint32_t mode, float phase, float hold, float fadeIn, bool black) {
    // The payloads go out by position: mode, phase length, hold, fade-in, colour. A change of
    // order or type here has to be made in the message's readers too.
    KQSendMessage(kMsgID_TriggerOverlay, KQMessageRoute::SendScope0(kSystemChannel_Sim), [&](KQGameMessage* msg) {
        msg->AddPayload(mode);
        msg->AddPayload(phase);
        msg->AddPayload(hold);
        msg->AddPayload(fadeIn);
        msg->AddPayload(black);
    });
}

KQConsoleFunction gFadeToBlack("fadeToBlack", [](KQConsoleVariable*, std::int32_t, char**) {
    // Read as the overlay modes of GetColorRemapValues, 2 is a fade to the colour that does not
    // end by itself, 1 a fade back from it, and 3 a fade out, a hold and a fade in.
    SendOverlay(2, 1.0f, 0.0f, 0.0f, true);
}, 0, false);
KQConsoleFunction gFadeToWhite("fadeToWhite", [](KQConsoleVariable*, std::int32_t, char**) {
    SendOverlay(2, 1.0f, 0.0f, 0.0f, false);
}, 0, false);
KQConsoleFunction gFadeFromBlack("fadeFromBlack", [](KQConsoleVariable*, std::int32_t, char**) {
    SendOverlay(1, 1.0f, 0.0f, 0.0f, true);
}, 0, false);
KQConsoleFunction gFadeFromWhite("fadeFromWhite", [](KQConsoleVariable*, std::int32_t, char**) {
    SendOverlay(1, 1.0f, 0.0f, 0.0f, false);
}, 0, false);
KQConsoleFunction gFadeOutInBlack("fadeOutInBlack", [](KQConsoleVariable*, std::int32_t, char**) {
    // One unit of time going out, half a unit held and one coming back: 2.5 in all.
    SendOverlay(3, 1.0f, 0.5f, 1.0f, true);
}, 0, false);
KQConsoleFunction gFadeOutInWhite("fadeOutInWhite", [](KQConsoleVariable*, std::int32_t, char**) {
    SendOverlay(3, 1.0f, 0.5f, 1.0f, false);
}, 0, false);
KQConsoleFunction gReloadRemapEffects("ReloadRemapEffects", [](KQConsoleVariable*, std::int32_t, char**) {
    if (VokEffectsMgr* effects = VokEffectsMgr::Get()) effects->GetEffectManager().ReloadRemapPresets();
}, 0, false);

// The noise grid: vertex 3 x row + column, two triangles a cell.
constexpr std::uint32_t kNoiseFaces[8][3] = {{0, 3, 4}, {0, 4, 1}, {1, 4, 5}, {1, 5, 2},
                                             {3, 6, 7}, {3, 7, 4}, {4, 7, 8}, {4, 8, 5}};
// Repeats a cell, not a screen: the grid is two cells wide, so the coordinates run 0, 4, 8 and the
// grain repeats eight times each way.
constexpr float kNoiseRepeats = 4.0f;
constexpr std::uint32_t kNoiseSurfaceKind = 6;
const char* const kNoiseTexture = "nvnoise.kqb";

}  // namespace

// Sets up all of the grid but its positions, which hang on the screen's size and are set at each
// DrawNoise. It may run again: the model is kept and refilled.
void VokEffectsMgr::BuildNoiseModel() {
    if (!mNoiseModel) mNoiseModel = new KQScreenSpaceModel();
    KQScreenSpaceModel& model = *mNoiseModel;
    model.SetVertexCount(9);
    model.SetFaceCount(8);
    // v % 3 is the column and v / 3 the row: vertex 5 is column 2 of row 1, with the coordinates
    // (8, 4).
    for (std::uint32_t v = 0; v < 9; ++v) {
        model.SetVertexTexCoord(v, static_cast<float>(v % 3) * kNoiseRepeats, static_cast<float>(v / 3) * kNoiseRepeats, 0);
        model.SetVertexColor(v, KQColor(1.0f, 1.0f, 1.0f, 1.0f));
    }
    for (std::uint32_t f = 0; f < 8; ++f) {
        model.SetFace(f, KQScreenFace{{kNoiseFaces[f][0], kNoiseFaces[f][1], kNoiseFaces[f][2]}});
    }
    // The grain multiplies the picture, over everything, with no depth test.
    model.SetBlendState(KQBlendState{kBlend_On, kBlendFactor_Zero, kBlendFactor_SrcColor});
    model.SetDepthState(KQDepthState{kDepth_Off, kCompare_LessEqual, kDepthWrite_Off, 0, 0});
    mNoiseOffset = 0.0f;
    mNoiseTextureAsked = false;
}

void VokEffectsMgr::LoadNoiseTexture() {
    // The manager starts before the renderer: the grain is asked for once there is one.
    KQRenderer* renderer = KQRenderer::Get();
    if (mNoiseTextureAsked || !renderer || !mNoiseModel) return;
    // Marked before the request, so a surface that fails is not asked for again at every draw;
    // only BuildNoiseModel clears the mark.
    mNoiseTextureAsked = true;
    const KQComPtr<IKQSurface> surface = renderer->GetSurface(kNoiseTexture, kNoiseSurfaceKind);
    KQASSERT_TEXT(surface.Get() != nullptr, "surface");
    // The address mode has to wrap, as the coordinates run far beyond 1.
    mNoiseStage.Set(surface, kAddress_Wrap, 1.0f, 1.0f, 0.0f, 0.0f, kFilter_Linear);
    mNoiseModel->SetTextureStage(mNoiseStage);
}

// The two flags differ exactly while the grain belongs on the screen. Turning on, mSwitched goes
// from false to true against a false mTurningOff, so the grain appears at the switch; turning off,
// it shows until the switch. With a fade-out time above 0, both changes thus fall where the
// picture is black.
bool VokEffectsMgr::IsNightVisionShown(std::int32_t player) const {
    const NightVision& vision = GetNightVision(player);
    return vision.mActive && vision.mSwitched != vision.mTurningOff;
}

void VokEffectsMgr::JitterNoise(std::int32_t player, float now) {
    if (!mNoiseModel || !GetNightVision(player).mActive || !(now > mNextNoiseJitter)) return;
    mNextNoiseJitter = now + gNightVisionUpdateTime;
    // The result is dropped, yet the call still draws from gEffectsRandom: without it, the offsets
    // that follow would differ.
    gEffectsRandom.FloatRange(-1.0f, 1.0f);
    const float offset = gEffectsRandom.FloatRange(-1.0f, 1.0f);
    // The texture repeats every unit: the offset is kept within one so that the coordinates
    // never drift out of a float's precision.
    mNoiseOffset += offset;
    // floor also brings a negative sum back into range: 0.3 - 0.8 = -0.5, less its floor of -1,
    // gives 0.5.
    mNoiseOffset -= std::floor(mNoiseOffset);
    for (std::uint32_t v = 0; v < 9; ++v) {
        // Every column moves by the same amount, so the grain slides sideways without stretching;
        // the rows stay as BuildNoiseModel set them.
        mNoiseModel->SetVertexTexCoord(v, static_cast<float>(v % 3) * kNoiseRepeats + mNoiseOffset,
                                       static_cast<float>(v / 3) * kNoiseRepeats, 0);
    }
}

void VokEffectsMgr::DrawNoise() {
    if (!mNoiseModel) return;
    LoadNoiseTexture();
    const KQRenderer* renderer = KQRenderer::Get();
    const float width = renderer ? static_cast<float>(renderer->GetScreenWidth()) : 640.0f;
    const float height = renderer ? static_cast<float>(renderer->GetScreenHeight()) : 480.0f;
    // At a width of 640 the shift is 0.53125 / 640, about 0.00083 of the screen. A size of 0 gives
    // no shift instead of a division by zero.
    const float du = width > 0.0f ? kPixelCentreX / width : 0.0f;
    const float dv = height > 0.0f ? kPixelCentreY / height : 0.0f;
    for (std::uint32_t v = 0; v < 9; ++v) {
        const float x = static_cast<float>(v % 3) * 0.5f;
        const float y = static_cast<float>(v / 3) * 0.5f;
        mNoiseModel->SetVertexPosition(v, KQVector3(x - du, y - dv, 0.01f));
    }
    mNoiseModel->Draw();
    ++mNoiseDrawn;
}

// An index out of range reads player 0's record, whereas UpdateNightVisionState ignores such an
// index.
const VokEffectsMgr::NightVision& VokEffectsMgr::GetNightVision(std::int32_t player) const {
    return mNightVision[player >= 0 && player < kPlayers ? player : 0];
}

// Follows the current player alone; another player's record waits until that player is the current
// one.
void VokEffectsMgr::UpdateNightVisionState() {
    const std::int32_t player = CurrentPlayer();
    UpdateNightVisionState(player, NightVisionOn(player), KQClockMgr::GameTime());
}

void VokEffectsMgr::UpdateNightVisionState(std::int32_t player, bool on, float now) {
    if (player < 0 || player >= kPlayers) return;
    NightVision& record = mNightVision[player];
    // Only a change starts a fade; repeated calls with the same state do nothing. Switching on
    // during a fade to off is not taken at once: it waits until GetColorRemapValues has cleared
    // mActive, and the next call then starts it.
    if ((on && !record.mActive) || (!on && record.mActive && !record.mTurningOff)) {
        record.mActive = true;
        record.mSwitched = false;
        record.mStart = now;
        record.mTurningOff = !on;
    }
}

// More than a getter: it moves the night-vision record and the overlay through their phases, and
// swaps the base preset. While a fade runs it has to be called regularly, or the fade neither
// switches nor ends.
KQColorRemapValues VokEffectsMgr::GetColorRemapValues(std::int32_t player, float now) {
    if (player < 0 || player >= kPlayers) player = 0;
    bool override = false;
    bool black = true;
    float f = 0.0f;
    NightVision& vision = mNightVision[player];
    if (vision.mActive) {
        const float t1 = vision.mStart + gNightVisionFadeOutTime;
        const float t2 = t1 + gNightVisionFadeInTime;
        // With a fade-out time of 0, now can still equal t1; the second test then sends the call
        // straight on to the switch.
        if (now <= t1 && t1 > vision.mStart) {
            override = true;
            f = Progress(now, vision.mStart, t1);
        } else {
            // The preset is swapped once, at the first call after the fade-out. A call so late
            // that it is past t2 as well still swaps it here before the record ends below.
            if (!vision.mSwitched) {
                vision.mSwitched = true;
                mEffectManager.SetBaseRemap(vision.mTurningOff ? 0 : 1, player);
            }
            if (now <= t2 && t2 > t1) {
                override = true;
                f = 1.0f - Progress(now, t1, t2);
            } else if (vision.mTurningOff) {
                // Only turning off ends the record. After turning on it stays active with no
                // override, which is what marks night vision as on.
                vision.mActive = false;
            }
        }
    }
    // There is one overlay for all players, and while it runs its f and colour take the place of
    // the night-vision fade's.
    Overlay& o = mOverlay;
    if (o.mMode != 0) {
        // Each phase starts where the last one ended, not at now, so a late frame does not
        // lengthen the fade. Started at 10 with 1, 0.5 and 1, the hold begins at 11, the way back
        // at 11.5, and the end is 12.5. As the two tests stand in this order, a single call at
        // 11.7 passes from 3 through 4 to 1.
        if (o.mMode == 3 && now > o.mStartTime + o.mPhaseDuration) {
            o.mMode = 4;
            o.mStartTime += o.mPhaseDuration;
            o.mPhaseDuration = o.mHoldTime;
        }
        if (o.mMode == 4 && now > o.mStartTime + o.mPhaseDuration) {
            o.mMode = 1;
            o.mStartTime += o.mPhaseDuration;
            o.mPhaseDuration = o.mFadeInTime;
        }
        f = 1.0f;
        if (o.mMode != 4) {
            // In mode 2 this stays at 1 after the phase, and no branch leaves the mode, so the
            // colour holds until mOverlay is set anew.
            f = Progress(now, o.mStartTime, o.mStartTime + o.mPhaseDuration);
            if (o.mMode == 1) {
                if (f >= 1.0f) o.mMode = 0;
                f = 1.0f - f;
            }
        }
        // Asked again because a finished mode 1 has just been set to 0.
        if (o.mMode != 0) {
            override = true;
            black = o.mBlack;
        }
    }
    // Read after the switch above, so that the fade back already starts from the new preset. The
    // changes below are made to this local p.
    EffectRemapParameters p = mEffectManager.GetRemapParameters(player);
    if (override) {
        // The pass is forced on even where the preset leaves it off, as the fade is carried by its
        // scale and bias. Halfway to black, a scale of 2 and a bias of 0 become 1.5 and -0.5.
        p.mRemapOn = 1;
        p.mRemap[1] = Lerp(p.mRemap[1], black ? -1.0f : 1.0f, f);
        p.mRemap[0] = Lerp(p.mRemap[0], 1.0f, f);
        // Bloom has to fade along with the picture, or its share would still be added over the
        // full colour.
        if (p.mBloomOn) {
            p.mCombine[0] = Lerp(p.mCombine[0], 0.0f, f);
            p.mCombine[1] = Lerp(p.mCombine[1], black ? 0.0f : 1.0f, f);
        }
    }
    KQColorRemapValues v;
    v.remapOn = p.mRemapOn != 0;
    v.remapRow1 = p.mRemapSelectorA;
    v.remapRow2 = p.mRemapSelectorB;
    v.remapBlend = p.mWeight;
    v.remapScale = p.mRemap[0];
    v.remapBias = p.mRemap[1];
    v.remapDesat = p.mRemap[2];
    v.bloomOn = p.mBloomOn != 0;
    v.bloomRow1 = p.mBloomSelectorA;
    v.bloomRow2 = p.mBloomSelectorB;
    v.bloomBlend = p.mBloomWeight;
    v.bloomScale = p.mBloom[0];
    v.bloomBias = p.mBloom[1];
    v.bloomDesat = p.mBloom[2];
    v.combineBlend = p.mCombine[0];
    v.combineAdd = p.mCombine[1];
    return v;
}

// A zoom of 1 or less gives 0, 1.75 gives 0.5, and 2.5 or more gives 1.
float VokEffectsMgr::ZoomBlurStrength(float zoom) { return Clamp01((zoom - 1.0f) / (2.5f - 1.0f)); }

void VokEffectsMgr::DrawColorRemap(KQCamera* camera) {
    if (!camera) return;
    // Worked out before the renderer is looked up, so the fades go on even when there is nothing
    // to draw them with.
    const KQColorRemapValues values = GetColorRemapValues(CurrentPlayer(), KQClockMgr::GameTime());
    KQRenderer* renderer = KQRenderer::Get();
    if (KQPostProcessingManager* post = renderer ? renderer->GetPostProcessingManager() : nullptr) {
        post->ColorRemap(ViewportOf(*camera), values);
    }
}

void VokEffectsMgr::DrawScreenEffects(KQCamera* sceneCamera, KQCamera*, bool scoped) {
    // While night vision shows, its noise overlay is the view's screen effect.
    if (IsNightVisionShown(CurrentPlayer())) {
        // The return below is taken with the noise switched off too: night vision and the zoom
        // blur never share a view.
        if (gNightVisionNoise) DrawNoise();
        return;
    }
    if (!sceneCamera || !(scoped || gSniperZoomAlways)) return;
    const float fov = sceneCamera->GetFieldOfView();
    // Half the unzoomed field of view is a zoom of 2 and a strength of about 0.67. A field of view
    // of 0 or less counts as unzoomed, which draws no blur.
    const float s = ZoomBlurStrength(fov > 0.0f ? kUnzoomedFieldOfView / fov : 1.0f);
    KQRenderer* renderer = KQRenderer::Get();
    KQPostProcessingManager* post = renderer ? renderer->GetPostProcessingManager() : nullptr;
    if (s > 0.0f && post) post->ZoomBlur(ViewportOf(*sceneCamera), s);
}
