// Splits arbitrary bytes as a console line and runs them through the console: the
// words and the pending text must stay inside the line's buffers, each pending text
// must be shorter than the command it came from, and running the line (variables of
// every type, aliases, nesting) must neither crash nor grow without bound. The bytes
// also follow the name of a variable of each type, so that every type handler parses
// arbitrary words.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "core/console/KQConsole.h"
#include "core/console/KQConsoleLine.h"
#include "frame/perf/TavPerfCounters.h"
#include "platform/kernel/KernelDrives.h"

namespace {

float gFuzzFloat = 1.0f;
std::int32_t gFuzzInt = 1;
bool gFuzzBool = false;
KQString gFuzzString;
KQConsoleVariable gFuzzFloatVar("fuzzFloat", &gFuzzFloat, "float", 0);
KQConsoleVariable gFuzzIntVar("fuzzInt", &gFuzzInt, "int", 0);
KQConsoleVariable gFuzzBoolVar("fuzzBool", &gFuzzBool, "bool", 0);
KQConsoleVariable gFuzzStringVar("fuzzString", &gFuzzString, "KQConsoleString", 0);
float gFuzzVector2[2] = {};
float gFuzzVector3[3] = {};
float gFuzzVector4[4] = {};
float gFuzzColor[4] = {};
KQConsoleVariable gFuzzVector2Var("fuzzVector2", gFuzzVector2, "KQVector2", 0);
KQConsoleVariable gFuzzVector3Var("fuzzVector3", gFuzzVector3, "KQVector3", 0);
KQConsoleVariable gFuzzVector4Var("fuzzVector4", gFuzzVector4, "KQVector4", 0);
KQConsoleVariable gFuzzColorVar("fuzzColor", gFuzzColor, "KQColor", 0);
// A variable of a type no handler reads.
std::int32_t gFuzzUnknown = 0;
KQConsoleVariable gFuzzUnknownVar("fuzzUnknown", &gFuzzUnknown, "KQNoSuchType", 0);

// Every type's variable, each given the input as the words after its name.
constexpr const char* kVariables[] = {"fuzzFloat",   "fuzzInt",     "fuzzBool",    "fuzzString", "fuzzVector2",
                                      "fuzzVector3", "fuzzVector4", "fuzzColor",   "fuzzUnknown"};

void CheckLine(const KQConsoleLine& line, std::size_t length) {
    const char* begin = line.mCommand;
    const char* end = line.mCommand + kConsoleLineSize;
    if (line.mNumWords < 0 || line.mNumWords > kConsoleMaxWords) std::abort();
    const char* previous = begin;
    for (std::int32_t i = 0; i < line.mNumWords; ++i) {
        const char* word = line.mWords[i];
        if (word < previous || word >= end) std::abort();
        // Terminated inside the buffer.
        if (std::memchr(word, '\0', static_cast<std::size_t>(end - word)) == nullptr) std::abort();
        previous = word + std::strlen(word);
    }
    const std::size_t pending = std::strlen(line.mPending);
    if (pending >= kConsoleLineSize || (length > 0 && pending >= length)) std::abort();
}

KQConsole& Console() {
    static KQConsole* console = [] {
        tavrin::fuzz::IgnoreAssertsAndFatalErrors();
        // Command files named by the input are looked for where there are none.
        plat::SetDriveRoot('d', "/nonexistent/tavrin-fuzz");
        KQConsole::Create();
        KQConsole* c = KQConsole::Instance();
        c->RegisterPending(c);
        c->DisableHistory();
        return c;
    }();
    return *console;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KQConsole& console = Console();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const char* text = bytes.c_str();
    const std::size_t length = std::strlen(text);

    KQConsoleLine line;
    const bool fits = KQSplitConsoleLine(text, line);
    if (fits != (length < kConsoleLineSize)) std::abort();
    if (!fits) {
        if (line.mNumWords != 0 || line.mPending[0] != '\0') std::abort();
    } else {
        // Follow the line command by command, as the console does.
        std::size_t commandLength = length;
        for (int commands = 0; commands <= static_cast<int>(kConsoleLineSize); ++commands) {
            CheckLine(line, commandLength);
            if (line.mPending[0] == '\0') break;
            commandLength = std::strlen(line.mPending);
            std::memcpy(line.mCommand, line.mPending, sizeof line.mCommand);
            KQSplitConsoleCommand(line);
        }
    }

    KQConsole::GetAliasMap()->Clear();
    console.Execute(false, "%s", text);
    for (const char* variable : kVariables) console.Execute(false, "%s %s", variable, text);
    if (console.GetHistorySize() != 0) std::abort();
    // The handlers store what they parse: a bool stays one or zero.
    unsigned char boolByte;
    std::memcpy(&boolByte, &gFuzzBool, 1);
    if (boolByte > 1) std::abort();
    // The vector handlers live in the perf counters' unit: a read of its global links it.
    const volatile bool* profile = &gSendProfileData;
    (void)*profile;
    return 0;
}
