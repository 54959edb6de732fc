/*
 * Keeps one static light at a fixed address, so the light set needs the pointer only when it holds
 * another sun; later calls just rewrite the light.
 */
#include "scene/portal/SceneSun.h"

#include "render/KQLightSet.h"
#include "render/KQRenderer.h"
#include "scene/light/KQLight.h"

KQLight& KQGetSceneSun() {
    static KQLight sun;
    return sun;
}

void KQSetSceneSun(const KQVector3& direction, const KQColor& color) {
    KQLight& sun = KQGetSceneSun();
    if (KQRenderer::Get()) {
        KQLightSet& set = KQRenderer::Get()->GetLightSet();
        if (set.GetSunLight() != &sun) set.SetSunLight(&sun);
    }
    sun.SetType(kLightDirectional);
    sun.SetDirection(direction);
    sun.SetColor(color);
}
