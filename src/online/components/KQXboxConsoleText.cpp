/*
 * Gives the Live console commands their formatted output and their conversion from wide to plain
 * text.
 */
#include "online/components/KQXboxConsoleText.h"

#include <cstdarg>
#include <cstdio>

#include "core/console/KQConsole.h"

void KQXboxConsolePrint(const char* format, ...) {
    KQConsole* console = KQConsole::GetInstancePointer();
    if (!console) return;
    char text[kConsolePrintSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Passed as an argument, so a percent sign in a name is printed and not read as a format.
    console->Print("%s", text);
}

std::string KQXboxConsoleNarrow(const KQUnicodeString& text) {
    std::string out;
    out.reserve(text.Length());
    for (std::uint16_t i = 0; i < text.Length(); ++i) {
        const char16_t c = text[i];
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return out;
}
