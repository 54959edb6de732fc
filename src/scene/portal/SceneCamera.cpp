/*
 * Hands the camera itself to its scene's visibility pass, so SetScene must come first.
 */
#include "scene/portal/SceneCamera.h"

#include "core/debug/KQAssert.h"
#include "scene/portal/Scene.h"

void SceneCamera::DetermineVisibility() {
    if (!KQVERIFY(mScene)) return;
    mScene->DetermineVisibility(this);
}

void SceneCamera::Translate(const KQVector3& offset) { SetPosition(GetPosition() + offset); }
