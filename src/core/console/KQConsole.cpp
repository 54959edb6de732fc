/*
 * Runs console lines against maps of variables, commands, type handlers and aliases. Records enter
 * themselves from their constructors into pending sets of the console, and RegisterPending later
 * puts them into the maps under lower-case names. Lines from code, a link or a file all pass
 * through ExecuteText, which splits them and hands each command to RunCommand. Aliases and command
 * files lead back into ExecuteText, so a nesting count and a stop flag, shared by the whole
 * outermost run, keep the recursion finite. Messages go through Print to the output callback and
 * the history.
 */
#include "core/console/KQConsole.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>

#include "core/console/KQConsoleLine.h"
#include "core/console/KQConsolePeer.h"
#include "core/console/KQConsoleWords.h"
#include "core/debug/KQDebugger.h"
#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelFileIO.h"

// Set at compile time, so a record constructed in another source file before main can already test
// it and create the console.
KQConsole* KQConsole::s_instance = nullptr;

namespace {

// The history grows by this many entries at a time.
constexpr std::uint32_t kHistoryStep = 64;

// Turns null into an empty string, so formats and string copies get a valid pointer.
const char* Text(const char* text) { return text ? text : ""; }

}  // namespace

// ---------------------------------------------------------------------------------
// Registration records

KQConsoleFunction::KQConsoleFunction(const char* name, KQConsoleCallback callback, std::uint32_t accessFlags,
                                     bool isHandler)
    : mName(name), mCallback(callback), mAccessFlags(accessFlags) {
    // Handlers and commands share this record type but not a map. A handler is found by the type
    // name of a variable, and typing that name as a command does not reach it.
    if (isHandler) {
        KQConsole::AddVarHandler(this);
    } else {
        KQConsole::AddFunction(this);
    }
}

// Clears the record's own field only. The sets and maps keep bare pointers, so a record has to
// live as long as the console may use it.
KQConsoleFunction::~KQConsoleFunction() { mName = nullptr; }

KQConsoleVariable::KQConsoleVariable(const char* name, void* address, const char* typeName, std::uint32_t accessFlags)
    : mName(name), mTypeName(typeName), mAddress(address), mAccessFlags(accessFlags), mHandler(nullptr) {
    KQConsole::AddVariable(this);
    // Nothing is found before the pending sets are moved; the console resolves the
    // handler on first use.
    mHandler = KQConsole::FindVarHandler(typeName);
}

KQConsoleVariable::~KQConsoleVariable() {
    mName = nullptr;
    mTypeName = nullptr;
    mAddress = nullptr;
    mHandler = nullptr;
}

// ---------------------------------------------------------------------------------
// The singleton and the maps

bool KQConsole::Create() {
    // False also means that a console exists already. The registration functions ignore the answer
    // and look at s_instance instead.
    if (s_instance != nullptr) return false;
    s_instance = new (std::nothrow) KQConsole;
    return s_instance != nullptr;
}

void KQConsole::SetInstance(KQConsole* console) {
    // Replacing a console would lose it: refuse.
    if (!KQVERIFY(!s_instance)) return;
    s_instance = console;
}

void KQConsole::Destroy() {
    // The pending sets belong to the instance and go with it, so a console created afterwards does
    // not know the records registered here.
    delete s_instance;
    s_instance = nullptr;
}

KQConsole::VariableMap* KQConsole::GetVariableMap() {
    // Built on the first call, so the map is ready even for records constructed before this file's
    // own statics. The other three maps work the same way.
    static VariableMap sMap;
    return &sMap;
}

KQConsole::FunctionMap* KQConsole::GetFunctionMap() {
    static FunctionMap sMap;
    return &sMap;
}

KQConsole::FunctionMap* KQConsole::GetHandlerMap() {
    static FunctionMap sMap;
    return &sMap;
}

KQConsole::AliasMap* KQConsole::GetAliasMap() {
    static AliasMap sMap;
    return &sMap;
}

// Each console points at the same four maps, so names registered through one are found by another.
KQConsole::KQConsole()
    : mVariables(GetVariableMap()),
      mFunctions(GetFunctionMap()),
      mHandlers(GetHandlerMap()),
      mAliases(GetAliasMap()),
      mHistoryEnabled(true),
      mHistory(kHistoryStep),
      mRestrictionMask(0),
      mOutputCallback(nullptr),
      mNesting(0),
      mRunDepth(0),
      mStopLine(false) {}

KQConsole::~KQConsole() {
    // The maps outlive the console (they are statics); it leaves them empty.
    mVariables->Clear();
    mFunctions->Clear();
    mHandlers->Clear();
    mAliases->Clear();
    mVariables = nullptr;
    mFunctions = nullptr;
    mHandlers = nullptr;
    mAliases = nullptr;
}

template <typename Record>
void KQConsole::AddPending(PendingSet<Record>& set, Record* record) {
    // A full set refuses the registration rather than write past its slots.
    if (!KQVERIFY(set.mCount < kConsoleMaxPending)) return;
    // Only the record and a copy of its name are kept here. A variable may thus register before
    // the handler of its type.
    set.mRecords[set.mCount] = record;
    set.mNames[set.mCount] = Text(record->mName);
    ++set.mCount;
}

void KQConsole::AddVariable(KQConsoleVariable* var) {
    if (!KQVERIFY(var)) return;
    // The order in which static records of different files are constructed is not fixed, so
    // whichever comes first creates the console.
    Create();
    if (s_instance) AddPending(s_instance->mPendingVariables, var);
}

void KQConsole::AddFunction(KQConsoleFunction* func) {
    if (!KQVERIFY(func)) return;
    Create();
    if (s_instance) AddPending(s_instance->mPendingFunctions, func);
}

void KQConsole::AddVarHandler(KQConsoleFunction* varHandler) {
    if (!KQVERIFY(varHandler)) return;
    Create();
    if (s_instance) AddPending(s_instance->mPendingHandlers, varHandler);
}

KQConsoleFunction* KQConsole::FindVarHandler(const char* typeName) {
    if (typeName == nullptr) return nullptr;
    // Lowered like the keys in RegisterPending, so the case of a type name does not matter.
    KQString key(typeName);
    key.ToLower();
    KQConsoleFunction* handler = nullptr;
    return GetHandlerMap()->Lookup(key, handler) ? handler : nullptr;
}

void KQConsole::RegisterPending(KQConsole* source) {
    if (!KQVERIFY(source != NULL)) return;
    // An existing key is never replaced, so a second call changes nothing.
    for (std::int32_t i = 0; i < source->mPendingVariables.mCount; ++i) {
        // A reference, so the name is lowered inside the set itself. RunCommand lowers the typed
        // word too: "AssertOnlyOnce" is stored and found as "assertonlyonce". Of two records with
        // one name, the one registered first stays.
        KQString& name = source->mPendingVariables.mNames[i];
        name.ToLower();
        mVariables->Insert(name, source->mPendingVariables.mRecords[i]);
    }
    for (std::int32_t i = 0; i < source->mPendingFunctions.mCount; ++i) {
        KQString& name = source->mPendingFunctions.mNames[i];
        name.ToLower();
        mFunctions->Insert(name, source->mPendingFunctions.mRecords[i]);
    }
    for (std::int32_t i = 0; i < source->mPendingHandlers.mCount; ++i) {
        KQString& name = source->mPendingHandlers.mNames[i];
        name.ToLower();
        mHandlers->Insert(name, source->mPendingHandlers.mRecords[i]);
    }
}

void KQConsole::EndSession() {
    // Only what a session adds is dropped; variables, commands and handlers stay registered.
    mAliases->Clear();
    mHistory.Clear();
    mHistoryEnabled = true;
    mOutputCallback = nullptr;
}

// ---------------------------------------------------------------------------------
// Running lines

void KQConsole::BeginRun() {
    // Only the outermost run resets the state. A command that calls Execute from its callback
    // keeps the count of the line it runs in, so recursion through callbacks is bounded too.
    if (mRunDepth++ == 0) {
        mNesting = 0;
        mStopLine = false;
    }
}

void KQConsole::EndRun() {
    // An inner run leaves the stop flag set, so the runs around it stop as well.
    if (--mRunDepth == 0) mStopLine = false;
}

bool KQConsole::EnterNested(const char* kind, const char* name) {
    if (mNesting >= kConsoleMaxNesting) {
        // An alias or command file that runs itself, directly or through others,
        // would recurse without end: stop the whole line here.
        Print("%s %s: more than %d aliases and command files inside one another; line stopped\n", kind, Text(name),
              kConsoleMaxNesting);
        mStopLine = true;
        return false;
    }
    // Each true answer needs one LeaveNested; after a false one the count is unchanged and must
    // not be lowered.
    ++mNesting;
    return true;
}

bool KQConsole::Execute(bool checkAccess, const char* format, ...) {
    char text[kConsoleLineSize];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof text, Text(format), args);
    va_end(args);
    if (length < 0) {
        Print("Console line could not be formatted\n");
        return false;
    }
    // vsnprintf answers the full length without the terminator, so a length equal to the buffer
    // size already means that the last character was cut.
    if (static_cast<std::size_t>(length) >= kConsoleLineSize) {
        // Cutting the line could run a different command than the one written.
        Print("Console line too long (%d characters, at most %u): %.24s...\n", length,
              static_cast<unsigned>(kConsoleLineSize - 1), text);
        return false;
    }
    BeginRun();
    const bool result = ExecuteText(checkAccess, text);
    EndRun();
    return result;
}

bool KQConsole::ExecuteText(bool checkAccess, const char* text) {
    // Local to this call, so an alias that runs from here does not disturb the commands still
    // pending in the outer line.
    KQConsoleLine line;
    if (!KQSplitConsoleLine(text, line)) {
        Print("Console line too long (%u characters, at most %u): %.24s...\n", static_cast<unsigned>(std::strlen(text)),
              static_cast<unsigned>(kConsoleLineSize - 1), text);
        return false;
    }
    // The commands of a line one after the other, each split from the previous one's
    // pending text; a command without words ends the line.
    for (;;) {
        // Also reached when nothing but blanks follows the last command: the answer is then false
        // although the earlier commands ran.
        if (line.mNumWords == 0) return false;
        RunCommand(checkAccess, line.mNumWords, line.mWords);
        if (mStopLine) return false;
        // True says only that the line was worked through. An unknown name or a refused access is
        // printed, not answered.
        if (line.mPending[0] == '\0') return true;
        // Copies the full size of mCommand, so mPending must not be smaller than it.
        std::memcpy(line.mCommand, line.mPending, sizeof line.mCommand);
        KQSplitConsoleCommand(line);
    }
}

// Needs at least one word. The order of the look-ups sets the precedence: variables, then
// commands, then aliases, so an alias with the name of a variable does not run.
void KQConsole::RunCommand(bool checkAccess, std::int32_t argc, char** argv) {
    KQString key(argv[0]);
    key.ToLower();

    KQConsoleVariable* var = nullptr;
    if (mVariables->Lookup(key, var) && var != nullptr) {
        // One shared bit is enough to refuse: flags 4 under mask 6 give 4 and are refused, flags 1
        // give 0 and pass.
        if (checkAccess && (var->mAccessFlags & mRestrictionMask) != 0) {
            Print("Access to %s is restricted\n", Text(var->mName));
            return;
        }
        // A handler that is found is kept in the record; one that is missing is looked up again at
        // the next use.
        if (var->mHandler == nullptr) var->mHandler = FindVarHandler(var->mTypeName);
        if (var->mHandler == nullptr) {
            Print("Unknown data type %s\n", Text(var->mTypeName));
            return;
        }
        if (var->mHandler->mCallback) var->mHandler->mCallback(var, argc, argv);
        return;
    }

    KQConsoleFunction* func = nullptr;
    // The record's own name has to match as well; if it does not, the search goes on to the
    // aliases.
    if (mFunctions->Lookup(key, func) && func != nullptr && KQConsoleEqualsIgnoreCase(func->mName, argv[0])) {
        if (checkAccess && (func->mAccessFlags & mRestrictionMask) != 0) {
            Print("Access to %s is restricted\n", Text(func->mName));
            return;
        }
        if (func->mCallback) func->mCallback(nullptr, argc, argv);
        return;
    }

    KQString alias;
    if (mAliases->Lookup(key, alias)) {
        // The words after the alias name are not used. The copy keeps the text alive
        // should the alias redefine itself while it runs.
        if (!EnterNested("Alias", key.CStr())) return;
        // The access check is passed on, so an alias opens nothing that the line calling it could
        // not reach.
        ExecuteText(checkAccess, alias.CStr());
        LeaveNested();
        return;
    }

    Print("Unknown variable/cmd: %s\n", key.CStr());
}

bool KQConsole::ExecuteFromLink(const KQConsolePeer& peer, const char* line) {
    if (!peer.IsLocalDevelopmentLink()) {
        if (KQDebugger::Get(0)) {
            char from[64];
            peer.Describe(from, sizeof from);
            KQChannelLine(0, "KQConsole: refused a console line from ", from,
                          ": only local development links may run console lines");
        }
        return false;
    }
    BeginRun();
    // The text is not a format here, so percent signs stay as typed. Access flags are not looked
    // at, which leaves the test of the peer as the only condition.
    const bool result = ExecuteText(false, Text(line));
    EndRun();
    return result;
}

bool KQConsole::ExecFile(const char* path) {
    // The file gets a run of its own when called from outside, and joins the current one when a
    // console command calls it.
    BeginRun();
    const bool result = ExecFileLines(path);
    EndRun();
    return result;
}

bool KQConsole::ExecFileLines(const char* path) {
    const char* shown = Text(path);
    std::ifstream in;
    char hostPath[2048];
    if (path && plat::MapPath(path, plat::PathUse::Read, hostPath, sizeof hostPath)) {
        // Opened as binary because the loop below handles the line ends itself.
        plat::OpenRegularFileStream(hostPath, in, std::ios::in | std::ios::binary);
    }
    if (!in.is_open()) {
        Print("Cannot open \"%s\"\n", shown);
        return false;
    }
    // Comes after the opening, so a file that cannot be opened takes no nesting level.
    if (!EnterNested("Exec", shown)) return false;
    Print("Execing \"%s\"\n", shown);

    char buffer[kConsoleFileLineSize];
    std::uint32_t lineNumber = 0;
    for (;;) {
        // One line, its end read as a single line feed (a carriage return before the
        // line feed is dropped, as a text stream does).
        std::size_t length = 0;
        // Tells an empty line, where a line feed was read, from the end of the file, where nothing
        // was. A last line without a line feed still runs.
        bool any = false;
        bool tooLong = false;
        for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
            any = true;
            // Only a carriage return directly before a line feed is dropped; any other stays in
            // the line.
            if (c == '\r' && in.peek() == '\n') continue;
            if (c == '\n') break;
            // If the size were 8, 6 characters would fit and the 7th would end the reading, which
            // is the size - 1 that the message names.
            if (length == kConsoleFileLineSize - 2) {
                tooLong = true;
                break;
            }
            buffer[length++] = static_cast<char>(c);
        }
        if (!any || in.bad()) break;
        ++lineNumber;
        if (tooLong) {
            Print("Exec %s: line %u is %u characters or longer; the rest of the file is skipped\n", shown, lineNumber,
                  static_cast<unsigned>(kConsoleFileLineSize - 1));
            break;
        }
        buffer[length] = '\0';
        // The answer is ignored, since it is false for an empty line too. Commands from a file run
        // without the access check.
        ExecuteText(false, buffer);
        // The stop flag ends the file as well, not just the line that raised it.
        if (mStopLine) break;
    }
    LeaveNested();
    // True means that the file was opened and read, not that its commands succeeded.
    return true;
}

// ---------------------------------------------------------------------------------
// Output and history

void KQConsole::Print(const char* format, ...) {
    // Longer output is cut to fit, while Execute refuses a command line that is too long.
    char text[kConsolePrintSize];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof text, Text(format), args);
    va_end(args);
    // After a format error the callback still gets an empty text, and the history keeps nothing.
    if (length < 0) text[0] = '\0';

    if (mOutputCallback) mOutputCallback(text);
    if (mHistoryEnabled) AddHistory(text);
}

void KQConsole::AddHistory(const char* text) {
    // The whole text, then the text from each later line on, so that the newest entry
    // starts at the last line. Texts that begin with a line end are not kept.
    if (text[0] != '\0' && text[0] != '\n') mHistory.Add(KQString(text));
    // "a\nb\n" gives the entries "a\nb\n" and "b\n"; "\nx" gives only "x".
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\n' && p[1] != '\0' && p[1] != '\n') mHistory.Add(KQString(p + 1));
    }
}

const char* KQConsole::GetHistoryLine(std::uint32_t index) const {
    const std::uint32_t size = mHistory.Size();
    if (index >= size) return nullptr;
    // Index 0 is the newest entry: of 3 entries it picks element 2. The pointer belongs to the
    // entry, so use it before the history changes.
    return mHistory[size - 1 - index].CStr();
}

// ---------------------------------------------------------------------------------
// Name completion

const char* KQConsole::CompleteName(const char* prefix, std::uint32_t prefixLength, std::uint32_t n) const {
    if (prefix == nullptr) return nullptr;
    auto matches = [&](const char* name) { return name && KQConsoleEqualsIgnoreCaseN(name, prefix, prefixLength); };

    // Walks variables, commands and aliases in map order; visit answers true to stop.
    auto walk = [&](auto&& visit) -> const char* {
        for (auto it = mVariables->Begin(); it != mVariables->End(); ++it) {
            const KQConsoleVariable* var = it.GetValue();
            // visit is called only after a match, so a counter inside it counts matches alone.
            if (var && matches(var->mName) && visit()) return var->mName;
        }
        for (auto it = mFunctions->Begin(); it != mFunctions->End(); ++it) {
            const KQConsoleFunction* func = it.GetValue();
            if (func && matches(func->mName) && visit()) return func->mName;
        }
        for (auto it = mAliases->Begin(); it != mAliases->End(); ++it) {
            if (matches(it.GetKey().CStr()) && visit()) return it.GetKey().CStr();
        }
        return nullptr;
    };

    std::uint32_t total = 0;
    // The first pass never stops and so counts every match; the second stops at the wanted one.
    walk([&] {
        ++total;
        return false;
    });
    // Also keeps the remainder below from dividing by zero.
    if (total == 0) return nullptr;
    // n wraps round the matches.
    std::uint32_t left = n % total;
    // With 3 matches and n = 5, left starts at 2 and the third match is answered. The name belongs
    // to its record or alias key and is valid only as long as that.
    return walk([&] { return left-- == 0; });
}
