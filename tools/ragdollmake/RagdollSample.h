// The sample soldier's ragdoll: eleven bodies over the boxes of our soldier character in its
// bind pose (tools/charmake/characters.txt) and the joints between them.
#pragma once

#include "human/motion/RagdollData.h"

RagdollData MakeSampleRagdoll();
