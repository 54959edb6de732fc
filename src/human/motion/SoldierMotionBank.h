// SoldierMotionBank: the motion bank every soldier's motion manager plays from
// ("motion\motion.dat"), read on first use and shared by all soldiers until the program ends.
#pragma once

class MotionBank;

// The bank, or null (with one log line, and no second try) when it cannot be read.
MotionBank* GetSoldierMotionBank();
