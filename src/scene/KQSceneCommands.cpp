// The console settings of the scene: variables read at each use, so a change takes effect
// at once, and the material override commands.
#include "core/console/KQConsole.h"
#include "scene/camera/KQCamera.h"
#include "scene/effect/AnimatedTextureEffect.h"
#include "scene/geometry/KQMeshGeometry.h"
#include "scene/grass/KQNearFieldNode.h"
#include "scene/light/KQLight.h"
#include "scene/material/KQMaterial.h"

namespace {

// The console passes its variable first; these two adapters drop it, as the commands need only the
// argument list.
void SpecColorCommand(KQConsoleVariable*, std::int32_t argc, char** argv) { KQSpecColorCommand(argc, argv); }
void EmissiveColorCommand(KQConsoleVariable*, std::int32_t argc, char** argv) { KQEmissiveColorCommand(argc, argv); }

// These objects exist for their constructors, which run at program start and tie a console name to
// the address of a global. The type string describes the value behind the pointer, so changing a
// global's type means changing its string too. Switching this first one off makes
// KQCamera::ComputePixelSize answer FLT_MAX.
KQConsoleVariable gPixelSizeEnableVariable("PixelSizeEnable", &gPixelSizeEnable, "bool", 0);
KQConsoleVariable gSpecPowerOverrideVariable("specPowerOverride", &gSpecPowerOverride, "bool", 0);
KQConsoleVariable gSpecPowerVariable("specPower", &gSpecPower, "float", 0);
KQConsoleVariable gSpecOverrideVariable("specOverride", &gSpecOverride, "bool", 0);
KQConsoleVariable gEmissiveOverrideVariable("emissiveOverride", &gEmissiveOverride, "bool", 0);
KQConsoleVariable gLightingBugVariable("lightingBug", &gLightingBug, "bool", 0);
KQConsoleVariable gTangentReshareVariable("tangentReshare", &gTangentReshare, "bool", 0);
// Bound as "int", so the console handles the global as a whole number rather than as a switch like
// its neighbours.
KQConsoleVariable gMeshPrecompileMinSizeVariable("meshPrecompileMinSize", &gMeshPrecompileMinSize, "int", 0);
KQConsoleVariable gStripEnableVariable("stripEnable", &gStripEnable, "bool", 0);
KQConsoleVariable gGrassWindVelVariable("grasswindvel", &gGrassWindVelocity, "float", 0);
KQConsoleVariable gGrassAlpha2Variable("grassalpha2", &gGrassAlpha2, "int", 0);
KQConsoleVariable gGrassDistAlphaVariable("grassdistalpha", &gGrassDistAlpha, "float", 0);
KQConsoleVariable gGrassDrawBoxVariable("grassdrawbox", &gGrassDrawBox, "bool", 0);
KQConsoleVariable gGrassWashRadiusVariable("grasswashradius", &gGrassWashRadius, "float", 0);
// The two colours are functions, not bound variables: the command receives the whole argument list
// and does its own reading of it.
KQConsoleFunction gSpecColorFunction("specColor", SpecColorCommand, 0, false);
KQConsoleFunction gEmissiveColorFunction("emissiveColor", EmissiveColorCommand, 0, false);

// A texture stage set with its animated switch on gets an animated-texture effect.
const IKQAnimatedTexture::Maker gPreviousAnimatedTextureMaker =
    IKQAnimatedTexture::SetMaker(&AnimatedTextureEffect::MakeForStage);

}  // namespace
