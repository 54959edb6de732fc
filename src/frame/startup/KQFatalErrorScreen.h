// The fatal-error screen hook: start-up and the game show the memory-error or disc-error
// picture for good after a fatal error through the presenter the renderer installs. It never
// returns; without a presenter (no display yet, or a headless run) the program ends with the
// screen's exit status.
#pragma once

#include "platform/kernel/KernelSignals.h"

// Exit statuses of a program that ended on the fatal-error screen.
inline constexpr int kExitStatusDiscError = 3;
inline constexpr int kExitStatusMemoryError = 4;

// Shows the screen ("memerr" when memoryError, else "discerr") and keeps presenting it.
using KQFatalScreenPresenter = void (*)(bool memoryError);

// The renderer installs its presenter here once it has a device; null removes it.
inline KQFatalScreenPresenter& KQFatalScreenPresenterSlot() {
    static KQFatalScreenPresenter presenter = nullptr;
    return presenter;
}

[[noreturn]] inline void KQShowFatalErrorScreen(bool memoryError) {
    if (KQFatalScreenPresenter presenter = KQFatalScreenPresenterSlot()) presenter(memoryError);
    plat::ExitProcess(memoryError ? kExitStatusMemoryError : kExitStatusDiscError);
}
