#include "unitai/PathFinder.h"

void PathFinder::FreeBuffers() {
    mOpen.Clear();
    mPath.Clear();
}
