/*
 * Reads the device's current value before overwriting it and keeps it until Restore, with mArmed
 * telling whether a value is waiting to be put back.
 */
#include "render/KQSavedRenderState.h"

#include "render/KQRenderDevice.h"

void KQSavedRenderState::Set(std::uint32_t state, std::uint32_t value) {
    Restore();
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!device) return;
    mState = state;
    mSaved = device->GetRenderState(state);
    mArmed = true;
    device->SetRenderState(state, value);
}

void KQSavedRenderState::Restore() {
    if (!mArmed) return;
    // Cleared before the device is asked for, so a saved value is written back at most once; if
    // the device is gone by then, the value is dropped.
    mArmed = false;
    if (plat::GfxDevice* device = KQGetRenderDevice()) device->SetRenderState(mState, mSaved);
}

void KQSavedTextureStageState::Set(std::uint32_t stage, std::uint32_t state, std::uint32_t value) {
    Restore();
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!device) return;
    mStage = stage;
    mState = state;
    mSaved = device->GetTextureStageState(stage, state);
    mArmed = true;
    device->SetTextureStageState(stage, state, value);
}

void KQSavedTextureStageState::Restore() {
    if (!mArmed) return;
    mArmed = false;
    if (plat::GfxDevice* device = KQGetRenderDevice()) device->SetTextureStageState(mStage, mState, mSaved);
}
