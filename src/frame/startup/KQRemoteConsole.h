// The remote console "KQCMD": a tool on the development computer sends console command
// lines through the debug monitor, and the console's output goes back as notifications.
// Commands arrive on the monitor's thread and run on the main thread, one per frame.
#pragma once

#include <cstddef>
#include <cstdint>

class KQRemoteConsole {
public:
    static constexpr const char* kProcessorName = "KQCMD";
    static constexpr std::size_t kPendingSize = 6144;  // pending command, terminator included
    static constexpr std::size_t kLineSize = 1024;     // one sent line, terminator included

    // Registers "KQCMD" with the debug monitor and makes Send the console's output
    // callback. True when connected (also when already connected); false when the
    // monitor refuses the processor (or does not run).
    static bool Connect();
    // Clears the connected flag. Always true.
    static bool Disconnect();
    static bool IsConnected();

    // The monitor's callback: "KQCMD!<command>". "__connect__" is answered with
    // "Connected."; another command waits for the main thread unless one already
    // waits (the busy status). A command longer than the pending buffer is cut.
    static std::uint32_t ProcessCommand(const char* command, char* response, std::size_t responseSize);

    // Runs the pending command, if any, as a console command line, after logging any
    // tool the monitor dropped for not reading its output. Main thread, once a frame.
    // True when a command ran.
    static bool Poll();

    // Sends a text to the tools, one notification "KQCMD!<line>" per line; lines longer
    // than 1023 characters are cut. Never waits for a tool.
    static void Send(const char* text);
    static void SendText(const char* text);
};
