// SkinScaleModes: the two joke body scales (paper-thin characters, a swollen head) that the
// simulation switches for everyone; every motion manager reads them when it builds skins.
#pragma once

struct SkinScaleModes {
    bool paperMode = false;
    bool megaNogginMode = false;
};
