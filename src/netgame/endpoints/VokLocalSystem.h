// The system id this console plays as, set by the handshake in the rules it runs with.
#pragma once

#include "frame/system/KQSystemID.h"

// The rules manager's local system id (or the stand-in rules' before one exists).
void VokSetLocalSystemID(KQSystemIDValue id);
