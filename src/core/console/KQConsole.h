// The developer console: commands and typed variables registered by static records,
// lines such as "snowlength *= 2" run against them, aliases, command files and the
// output history. Records registered before the game manager moves them with
// RegisterPending are pending and not found; names are matched ignoring case.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/containers/KQMap.h"
#include "core/text/KQString.h"

class KQConsoleVariable;
class KQConsolePeer;

// Every command and type handler: the variable record (null for a command), the
// number of words and the words (word 0 is the name as typed, at most 32 words).
using KQConsoleCallback = void (*)(KQConsoleVariable* argvar, std::int32_t argc, char** argv);
// Receives every text the console prints.
using KQConsoleOutputCallback = void (*)(const char* text);

// Registration record of a command, or of a variable type handler (handler flag true).
// Made as a static object by its owner; registering it appends it to a pending set.
class KQConsoleFunction {
public:
    KQConsoleFunction(const char* name, KQConsoleCallback callback, std::uint32_t accessFlags, bool isHandler);
    ~KQConsoleFunction();
    KQConsoleFunction(const KQConsoleFunction&) = delete;
    KQConsoleFunction& operator=(const KQConsoleFunction&) = delete;

    const char* mName;  // as registered, in its own case ("Echo", "float")
    KQConsoleCallback mCallback;
    std::uint32_t mAccessFlags;  // refused for checked callers when it shares a bit with the restriction mask
};

// Registration record of a typed variable: the address of a global the type handler
// reads and writes ("float" float, "int" 32-bit int, "bool" one byte, "KQConsoleString"
// KQString). The handler is resolved on first use.
class KQConsoleVariable {
public:
    KQConsoleVariable(const char* name, void* address, const char* typeName, std::uint32_t accessFlags);
    ~KQConsoleVariable();
    KQConsoleVariable(const KQConsoleVariable&) = delete;
    KQConsoleVariable& operator=(const KQConsoleVariable&) = delete;

    const char* mName;
    const char* mTypeName;
    void* mAddress;
    std::uint32_t mAccessFlags;
    KQConsoleFunction* mHandler;  // null until resolved
};

// Registrations of one kind a pending set holds; more are refused with an assertion. The
// program's own commands beside the listed ones pass 256.
inline constexpr std::int32_t kConsoleMaxPending = 512;
// Aliases and command files that may run inside one another before a line is stopped.
inline constexpr std::int32_t kConsoleMaxNesting = 16;
// Print's buffer: longer texts are cut to 2047 characters.
inline constexpr std::uint32_t kConsolePrintSize = 2048;
// A command file's line buffer: a line of 511 characters or more ends the file.
inline constexpr std::uint32_t kConsoleFileLineSize = 512;

class KQConsole {
public:
    using VariableMap = KQMap<KQString, KQConsoleVariable*>;
    using FunctionMap = KQMap<KQString, KQConsoleFunction*>;
    using AliasMap = KQMap<KQString, KQString>;

    // The singleton. Create answers true when it made one; Instance asserts it exists.
    static bool Create();
    static KQConsole* GetInstancePointer() { return s_instance; }
    static KQConsole* Instance();
    static void SetInstance(KQConsole* console);
    static void Destroy();

    // Registration (made by the records' constructors): appends to a pending set,
    // creating the console first. Lookups see nothing until RegisterPending.
    static void AddVariable(KQConsoleVariable* var);
    static void AddFunction(KQConsoleFunction* func);
    static void AddVarHandler(KQConsoleFunction* varHandler);
    // The handler registered under a type name (any case); null when there is none.
    static KQConsoleFunction* FindVarHandler(const char* typeName);

    // The maps, keyed by lower-case name, in ascending byte order; made on first use
    // and shared by every console object.
    static VariableMap* GetVariableMap();
    static FunctionMap* GetFunctionMap();
    static FunctionMap* GetHandlerMap();
    static AliasMap* GetAliasMap();

    KQConsole();
    ~KQConsole();
    KQConsole(const KQConsole&) = delete;
    KQConsole& operator=(const KQConsole&) = delete;

    // Moves source's pending sets into the maps; the first registration of a name wins.
    void RegisterPending(KQConsole* source);
    // Forgets what a run of the game left, for the next run in this process: the aliases,
    // the output history and the output callback. The registrations stay in the maps and
    // the pending sets: the static records made them once, before main.
    void EndSession();

    // Formats a line and runs it. A formatted line longer than 79 characters is
    // refused. False when the last command run had no words, when the line was
    // refused or when it was stopped for nesting too deep. A text the caller did not
    // build must be an argument ("%s"), never the format.
    bool Execute(bool checkAccess, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Runs every line of a text file (a game path: d:\ when it names no drive).
    bool ExecFile(const char* path);
    // The entry for lines from outside the process: runs the line as literal text only
    // when it came from a local development link, otherwise refuses it with a line on
    // channel 0 and answers false. Call it on the main thread.
    bool ExecuteFromLink(const KQConsolePeer& peer, const char* line);

    // Formatted output (cut to 2047 characters) to the output callback and the history.
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void SetOutputCallback(KQConsoleOutputCallback callback) { mOutputCallback = callback; }

    void EnableHistory() { mHistoryEnabled = true; }
    void DisableHistory() { mHistoryEnabled = false; }
    std::uint32_t GetHistorySize() const { return mHistory.Size(); }
    // Entry index (0 = newest); null when index is not below the size.
    const char* GetHistoryLine(std::uint32_t index) const;

    // The n-th name (counting from 0, wrapping round the matches) among the variables,
    // commands and aliases whose first prefixLength characters equal prefix ignoring
    // case; null when none matches.
    const char* CompleteName(const char* prefix, std::uint32_t prefixLength, std::uint32_t n) const;

    // Entries whose access flags share a bit with the mask are refused to checked
    // callers. 0 at construction; the game never changes it.
    std::uint32_t GetRestrictionMask() const { return mRestrictionMask; }
    void SetRestrictionMask(std::uint32_t mask) { mRestrictionMask = mask; }

private:
    template <typename Record>
    struct PendingSet {
        std::int32_t mCount = 0;
        Record* mRecords[kConsoleMaxPending] = {};
        KQString mNames[kConsoleMaxPending];
    };

    template <typename Record>
    static void AddPending(PendingSet<Record>& set, Record* record);

    // Runs a line that is already text (never a format).
    bool ExecuteText(bool checkAccess, const char* text);
    // Runs one split command: a variable, else a command, else an alias.
    void RunCommand(bool checkAccess, std::int32_t argc, char** argv);
    // Enter and leave an alias or a command file; Enter refuses past the nesting limit.
    bool EnterNested(const char* kind, const char* name);
    void LeaveNested() { --mNesting; }
    // Entry and exit of every public run: the outermost clears the stop flag.
    void BeginRun();
    void EndRun();
    bool ExecFileLines(const char* path);

    void AddHistory(const char* text);

    VariableMap* mVariables;
    FunctionMap* mFunctions;
    FunctionMap* mHandlers;
    AliasMap* mAliases;
    PendingSet<KQConsoleVariable> mPendingVariables;
    PendingSet<KQConsoleFunction> mPendingFunctions;
    PendingSet<KQConsoleFunction> mPendingHandlers;
    bool mHistoryEnabled;
    // Oldest first, so that adding is an append; GetHistoryLine counts from the newest.
    KQArray<KQString> mHistory;
    std::uint32_t mRestrictionMask;
    KQConsoleOutputCallback mOutputCallback;
    std::int32_t mNesting;   // aliases and command files running inside one another
    std::int32_t mRunDepth;  // public runs in progress (commands may run lines themselves)
    bool mStopLine;          // the nesting limit was hit: unwind to the outermost run

    static KQConsole* s_instance;
};

inline KQConsole* KQConsole::Instance() {
    if (s_instance == nullptr) {
        static std::atomic<bool> fired{false};
        KQVerifyAt(false, fired, __FILE__, __LINE__, "KQConsole::Instance() != NULL");
    }
    return s_instance;
}
