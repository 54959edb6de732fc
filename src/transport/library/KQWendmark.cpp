/*
 * Starts and stops the network stack and socket layer through a replaceable table of calls, and
 * remembers in gStarted whether there is anything to stop. Only the socket layer's result decides
 * that flag.
 */
#include "transport/library/KQWendmark.h"

#include <atomic>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "platform/kernel/KernelNetStack.h"

namespace {

int PlatformNetStartup(const KQNetStackStartParams& params) {
    // The platform call takes the opposite sense of the flag: flags of 0 pass true, the bypass
    // flag passes false.
    return plat::NetStackStartup((params.flags & kNetStartBypassSecurity) == 0);
}

constexpr KQNetStackCalls kPlatformCalls = {PlatformNetStartup, plat::NetStackCleanup, plat::SocketLayerStartup,
                                            plat::SocketLayerCleanup};

const KQNetStackCalls* gCalls = &kPlatformCalls;
bool gStarted = false;
std::atomic<bool> gMessageLogging{false};

}  // namespace

// Start and stop both read this pointer when they run, so swap it while the library is stopped;
// otherwise one table starts what another stops.
void KQSetNetStackCalls(const KQNetStackCalls* calls) { gCalls = calls ? calls : &kPlatformCalls; }

bool WendmarkInit(bool secureNetwork) {
    KQNetStackStartParams params{12, secureNetwork ? 0u : kNetStartBypassSecurity};
    const int error = gCalls->netStartup(params);
    KQASSERT_TEXT(error == 0, "error == 0");
    if (error != 0) KQChannelLine(0, "WendmarkInit - XNetStartup failed");

    gMessageLogging.store(false, std::memory_order_relaxed);

    std::uint16_t granted = 0;
    if (gCalls->socketStartup(plat::kSocketVersion11, &granted) == 0) {
        if (granted == plat::kSocketVersion11) {
            gStarted = true;
        } else {
            // The layer did start, only with another version, so it is stopped again to balance
            // the call.
            gCalls->socketCleanup();
        }
    }
    return gStarted;
}

void WendmarkShutdown() {
    if (!gStarted) return;
    gStarted = false;
    gCalls->netCleanup();
    gCalls->socketCleanup();
}

bool WendmarkIsStarted() { return gStarted; }

bool WendmarkIsLinkActive() { return plat::IsLinkActive(); }

void WendmarkSetMessageLogging(bool on) { gMessageLogging.store(on, std::memory_order_relaxed); }

bool WendmarkMessageLogging() { return gMessageLogging.load(std::memory_order_relaxed); }

void WendmarkLocatedLine(const char* file, int line, const char* text) {
    KQChannelText(0, file, "(", line, ") : ", text);
}
