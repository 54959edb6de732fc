// KQXboxConsoleText: what the Live console commands write: a formatted line to the console
// (nothing without one) and a wide text as the plain ASCII the console shows.
#pragma once

#include <string>

#include "core/text/KQString.h"

// Formatted output to the console, cut to its print size; nothing when there is no console.
void KQXboxConsolePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text with every character outside ASCII shown as '?'.
std::string KQXboxConsoleNarrow(const KQUnicodeString& text);
