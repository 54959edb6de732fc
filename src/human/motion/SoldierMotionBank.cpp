#include "human/motion/SoldierMotionBank.h"

#include "assets/anim/MotionBank.h"
#include "core/text/KQString.h"

MotionBank* GetSoldierMotionBank() {
    static MotionBank bank;
    static const bool loaded = bank.ReadMotionDataBank(KQString("motion\\motion.dat"));
    return loaded ? &bank : nullptr;
}
