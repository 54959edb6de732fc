#include "scene/effect/DecalEffect.h"

// Stand-ins until the portal scene's rooms and actors exist.
void DecalSceneLinks::ProjectOntoRoom(DecalEffect&, Room&) {}
KQNode* DecalSceneLinks::GetActorNode(Actor*) { return nullptr; }
