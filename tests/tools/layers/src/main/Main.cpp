#include "main/IMain.h"
#include "state/State.h"
  #  include "frame/Frame.h"
