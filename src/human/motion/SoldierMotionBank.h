// SoldierMotionBank: the motion bank every soldier's motion manager plays from
// ("motion\motion.dat"), read on first use and shared by all soldiers until the program ends.
#pragma once

class MotionBank;

// The bank, or null (with one log line, and no second try) when it cannot be read.
MotionBank* GetSoldierMotionBank();
// The bank is let go and read afresh at its next use (the data drive changed: a new game data
// set, or a test's own). No soldier may still play from it.
void ForgetSoldierMotionBank();
