// The console's own registrations: the type handlers "float", "int", "bool" and
// "KQConsoleString", and the commands "Rem", "Echo", "Help", "Exec", "Alias",
// "Listvars", "Listcmds" and "Listtypes". Linked into every program (nothing refers
// to these records by name).
#include <cstdint>
#include <cstring>

#include "core/console/KQConsole.h"
#include "core/console/KQConsoleLine.h"
#include "core/console/KQConsoleWords.h"

namespace {

// The join buffers of "Echo" and "Alias", and of the string handler.
constexpr std::size_t kJoinSize = kConsoleLineSize;
// Only HandleString joins into this size; "Echo" and "Alias" use the line-sized buffer.
constexpr std::size_t kStringJoinSize = 256;

// A record may carry a null name, and a null pointer must not reach a "%s", so it prints as empty
// text.
const char* Name(const KQConsoleVariable* var) { return var->mName ? var->mName : ""; }

// Case matters here, unlike the keyword tests. A null word matches nothing, so the handlers can
// pass an argument without testing it first.
bool IsExactly(const char* word, const char* text) { return word != nullptr && std::strcmp(word, text) == 0; }

// An operator as the last word: the value is left as it is.
void MissingValue(KQConsole* console, const KQConsoleVariable* var, const char* op) {
    console->Print("Missing value after %s %s\n", Name(var), op);
}

// ---------------------------------------------------------------------------------
// Type handlers: with one word they print the value, otherwise word 1 is an operator
// (compared exactly) or a keyword (ignoring case) and word 2 the operand.

void HandleFloat(KQConsoleVariable* argvar, std::int32_t argc, char** argv) {
    // Commands are called with a null record, but a handler has nothing to work on without one, so
    // it leaves before touching any value.
    if (!KQVERIFY(argvar)) return;
    KQConsole* console = KQConsole::Instance();
    if (console == nullptr || !KQVERIFY(argvar->mAddress != NULL)) return;
    float& value = *static_cast<float*>(argvar->mAddress);
    // The count includes the name, so 1 means that the name was typed alone.
    if (argc < 2) {
        console->Print(" %s = %.4f\n", Name(argvar), static_cast<double>(value));
        return;
    }
    if (!KQVERIFY(argv)) return;
    const char* word = argv[1];
    // An operator is recognised only as a word of its own. "snowlength *= 2" arrives as three
    // words, while "snowlength*=2" is a single word and is looked up as a name.
    const bool isOperator = IsExactly(word, "=") || IsExactly(word, "+=") || IsExactly(word, "-=") ||
                            IsExactly(word, "*=") || IsExactly(word, "/=");
    // Without an operator, word 1 is itself the new value: "snowlength 2.5" does the same as
    // "snowlength = 2.5". Later words are ignored.
    if (!isOperator) {
        value = KQConsoleReadFloat(word);
        return;
    }
    if (argc < 3) {
        MissingValue(console, argvar, word);
        return;
    }
    // The operand is read once, before the operator is chosen. With the value at 1.5, "*= 2" reads
    // 2 and stores 3.
    const float operand = KQConsoleReadFloat(argv[2]);
    if (IsExactly(word, "=")) {
        value = operand;
    } else if (IsExactly(word, "+=")) {
        value += operand;
    } else if (IsExactly(word, "-=")) {
        value -= operand;
    } else if (IsExactly(word, "*=")) {
        value *= operand;
    } else {
        // Only "/=" can arrive here, because isOperator let through just the five operators. An
        // operator added to that test needs its own branch above, or it would divide.
        value /= operand;
    }
}

// Finds the operator's index in a table and switches on it; a word outside the table is a keyword
// or the new value itself. The result goes straight into the variable's global.
void HandleInt(KQConsoleVariable* argvar, std::int32_t argc, char** argv) {
    if (!KQVERIFY(argvar)) return;
    KQConsole* console = KQConsole::Instance();
    if (console == nullptr || !KQVERIFY(argvar->mAddress != NULL)) return;
    std::int32_t& value = *static_cast<std::int32_t*>(argvar->mAddress);
    if (argc < 2) {
        console->Print(" %s = %d\n", Name(argvar), value);
        return;
    }
    if (!KQVERIFY(argv)) return;
    const char* word = argv[1];

    // The position in this table is the case number in the switch below: "/=" is 4 and "%=" is 8.
    // Reordering or inserting entries means renumbering the cases, and the loop's bound of 9 must
    // match the number of entries.
    static const char* const kOperators[] = {"=", "+=", "-=", "*=", "/=", "&=", "|=", "^=", "%="};
    int op = -1;
    for (int i = 0; i < 9; ++i) {
        if (IsExactly(word, kOperators[i])) op = i;
    }
    // The keywords are tried before the number, so "on", "off" and "tog" never reach
    // KQConsoleReadInt.
    if (op < 0) {
        if (KQConsoleEqualsIgnoreCase(word, "on")) {
            value = 1;
        } else if (KQConsoleEqualsIgnoreCase(word, "off")) {
            value = 0;
        } else if (KQConsoleEqualsIgnoreCase(word, "tog")) {
            // Any non-zero value counts as on: 5 toggles to 0, and the next toggle gives 1, not 5.
            value = value == 0 ? 1 : 0;
        } else {
            value = KQConsoleReadInt(word);
        }
        return;
    }
    if (argc < 3) {
        MissingValue(console, argvar, word);
        return;
    }
    const std::int32_t operand = KQConsoleReadInt(argv[2]);
    // Sums and products wrap round in 32 bits, as the machine's arithmetic does.
    const std::uint32_t a = static_cast<std::uint32_t>(value);
    // Signed overflow is undefined in C++, so the arithmetic is done unsigned and converted back.
    // 2147483647 "+=" 1 gives 0x80000000, which is stored as -2147483648.
    const std::uint32_t b = static_cast<std::uint32_t>(operand);
    switch (op) {
    case 0: value = operand; break;
    case 1: value = static_cast<std::int32_t>(a + b); break;
    case 2: value = static_cast<std::int32_t>(a - b); break;
    case 3: value = static_cast<std::int32_t>(a * b); break;
    // Division and remainder share this case because both need the same two operands, 0 and -1,
    // taken out before the machine divides.
    case 4:
    case 8:
        // An integer division by zero is undefined, so the value is kept and a message is printed
        // instead.
        if (operand == 0) {
            console->Print("Division by zero: %s stays %d\n", Name(argvar), value);
        } else if (operand == -1) {
            // The one quotient that does not fit (the lowest value by -1) wraps to itself.
            value = op == 4 ? static_cast<std::int32_t>(0u - a) : 0;
        } else {
            // Both round toward zero: with the value at -7, "/= 2" stores -3 and "%= 2" stores -1.
            value = op == 4 ? value / operand : value % operand;
        }
        break;
    case 5: value = value & operand; break;
    case 6: value = value | operand; break;
    case 7: value = value ^ operand; break;
    default: break;
    }
}

// Works on the variable as one byte and stores 0 or 1 whichever form was typed. The operators are
// "=" and "^="; other words are keywords or numbers.
void HandleBool(KQConsoleVariable* argvar, std::int32_t argc, char** argv) {
    if (!KQVERIFY(argvar)) return;
    KQConsole* console = KQConsole::Instance();
    if (console == nullptr || !KQVERIFY(argvar->mAddress != NULL)) return;
    // Read as a byte: any non-zero byte counts as true.
    unsigned char& value = *static_cast<unsigned char*>(argvar->mAddress);
    if (argc < 2) {
        // Both possible formats are literals that take the name as their one argument, so choosing
        // between them keeps the format and its arguments matched.
        console->Print(value != 0 ? " %s = true\n" : " %s = false\n", Name(argvar));
        return;
    }
    if (!KQVERIFY(argv)) return;
    const char* word = argv[1];
    if (IsExactly(word, "=") || IsExactly(word, "^=")) {
        if (argc < 3) {
            MissingValue(console, argvar, word);
            return;
        }
        // "^=" assigns as "=" does: it does not combine with the old value.
        value = KQConsoleReadInt(argv[2]) != 0;
    } else if (KQConsoleEqualsIgnoreCase(word, "on") || KQConsoleEqualsIgnoreCase(word, "true")) {
        value = 1;
    } else if (KQConsoleEqualsIgnoreCase(word, "off") || KQConsoleEqualsIgnoreCase(word, "false")) {
        value = 0;
    } else if (KQConsoleEqualsIgnoreCase(word, "tog")) {
        // A byte of 7 counts as true and so toggles to 0, not to some other non-zero value.
        value = value == 0 ? 1 : 0;
    } else {
        // Words that are not keywords are read as numbers, and a non-zero result is true: "2"
        // stores 1.
        value = KQConsoleReadInt(word) != 0;
    }
    if (value != 0) value = 1;
}

// Joins the words after the name into one text. "=" is the only operator and is optional; there is
// no appending form, so "+=" would become part of the text.
void HandleString(KQConsoleVariable* argvar, std::int32_t argc, char** argv) {
    if (!KQVERIFY(argvar)) return;
    KQConsole* console = KQConsole::Instance();
    if (console == nullptr || !KQVERIFY(argvar->mAddress != NULL)) return;
    KQString& value = *static_cast<KQString*>(argvar->mAddress);
    if (argc < 2) {
        console->Print(" %s = \"%s\"\n", Name(argvar), value.CStr());
        return;
    }
    if (!KQVERIFY(argv)) return;
    char text[kStringJoinSize];
    // The join starts after the "=" when there is one: "name = big tree" joins from word 2 and
    // "name big tree" from word 1, and both give "big tree".
    KQConsoleJoinWords(text, sizeof text, argv, IsExactly(argv[1], "=") ? 2 : 1, argc);
    value = text;
}

// The true flag marks these records as type handlers; the commands further down pass false. Access
// flags of 0 share no bit with any restriction mask, so checked callers are not refused them.
KQConsoleFunction gFloatHandler("float", &HandleFloat, 0, true);
KQConsoleFunction gIntHandler("int", &HandleInt, 0, true);
KQConsoleFunction gBoolHandler("bool", &HandleBool, 0, true);
KQConsoleFunction gStringHandler("KQConsoleString", &HandleString, 0, true);

// ---------------------------------------------------------------------------------
// Built-in commands

void CommandRem(KQConsoleVariable*, std::int32_t argc, char** argv) {
    // The words of a remark are ignored. The splitter still cuts at an unquoted ";", so in "rem a;
    // echo b" the echo is a command of its own.
    KQASSERT(argv);
    KQASSERT(argc);
}

void CommandEcho(KQConsoleVariable*, std::int32_t argc, char** argv) {
    KQConsole* console = KQConsole::Instance();
    if (console == nullptr) return;
    if (argc < 2) {
        console->Print("\n");
        return;
    }
    char text[kJoinSize];
    KQConsoleJoinWords(text, sizeof text, argv, 1, argc);
    // The typed text goes in as an argument, never as the format, so a "%" in it prints as it is.
    console->Print("%s\n", text);
}

void CommandHelp(KQConsoleVariable*, std::int32_t, char**) {
    KQConsole* console = KQConsole::Instance();
    if (console == nullptr) return;
    console->Print("Help: Executing \"listcmds\"\n");
    // Runs as a nested line, without the access check, and finds "Listcmds" because names match in
    // any case.
    console->Execute(false, "listcmds");
}

void CommandExec(KQConsoleVariable*, std::int32_t argc, char** argv) {
    KQConsole* console = KQConsole::Instance();
    if (console == nullptr) return;
    if (argc < 2) {
        console->Print("[?] EXEC filename.cfg\n");
        return;
    }
    // Only word 1 is used, so a path with blanks must be quoted to stay one word.
    if (!console->ExecFile(argv[1])) console->Print("EXEC: Unable to execute %s\n", argv[1]);
}

void CommandAlias(KQConsoleVariable*, std::int32_t argc, char** argv) {
    KQConsole* console = KQConsole::Instance();
    if (console == nullptr) return;
    // A name and at least one word of text are required, so "alias x" prints the usage line and
    // leaves an existing alias alone.
    if (argc < 3) {
        console->Print("[?] ALIAS <aliasname> <command string>\n");
        return;
    }
    char text[kJoinSize];
    // Several commands need quotes: alias go "echo a; echo b" stores both, while without the
    // quotes the ";" ends the alias text at "echo a" and "echo b" is run as the next command.
    KQConsoleJoinWords(text, sizeof text, argv, 2, argc);
    KQString name(argv[1]);
    // The alias map is keyed by lower-case name, so the key must be lowered before both the search
    // and the insertion.
    name.ToLower();
    KQConsole::AliasMap* aliases = KQConsole::GetAliasMap();
    KQConsole::AliasMap::Iterator it = aliases->Find(name);
    // Defining an alias again replaces its text in place, so the last definition wins, unlike
    // registrations.
    if (it != aliases->End()) {
        it.GetValue() = text;
    } else {
        aliases->Insert(name, KQString(text));
    }
}

void CommandListvars(KQConsoleVariable*, std::int32_t argc, char** argv) {
    KQConsole* console = KQConsole::Instance();
    if (console == nullptr) return;
    const char* prefix = argc > 1 ? argv[1] : "";
    KQConsole::VariableMap* variables = KQConsole::GetVariableMap();
    for (KQConsole::VariableMap::Iterator it = variables->Begin(); it != variables->End(); ++it) {
        const KQConsoleVariable* var = it.GetValue();
        if (var && var->mName && KQConsoleStartsWithIgnoreCase(var->mName, prefix)) {
            // Running the name alone prints the value through its type handler.
            console->Execute(false, "%s", var->mName);
        }
    }
}

// Serves both the command map and the handler map, which hold the same kind of record. It prints
// the name as registered, not the map's lower-case key.
void ListFunctions(KQConsole::FunctionMap* functions, std::int32_t argc, char** argv) {
    KQConsole* console = KQConsole::Instance();
    if (console == nullptr) return;
    const char* prefix = argc > 1 ? argv[1] : "";
    for (KQConsole::FunctionMap::Iterator it = functions->Begin(); it != functions->End(); ++it) {
        const KQConsoleFunction* func = it.GetValue();
        if (func && func->mName && KQConsoleStartsWithIgnoreCase(func->mName, prefix)) {
            console->Print("  %s\n", func->mName);
        }
    }
}

void CommandListcmds(KQConsoleVariable*, std::int32_t argc, char** argv) {
    ListFunctions(KQConsole::GetFunctionMap(), argc, argv);
}

void CommandListtypes(KQConsoleVariable*, std::int32_t argc, char** argv) {
    ListFunctions(KQConsole::GetHandlerMap(), argc, argv);
}

// The console keeps pointers to these records, so they must be static objects and not temporaries.
KQConsoleFunction gRemCommand("Rem", &CommandRem, 0, false);
KQConsoleFunction gEchoCommand("Echo", &CommandEcho, 0, false);
KQConsoleFunction gHelpCommand("Help", &CommandHelp, 0, false);
KQConsoleFunction gExecCommand("Exec", &CommandExec, 0, false);
KQConsoleFunction gAliasCommand("Alias", &CommandAlias, 0, false);
KQConsoleFunction gListvarsCommand("Listvars", &CommandListvars, 0, false);
KQConsoleFunction gListcmdsCommand("Listcmds", &CommandListcmds, 0, false);
KQConsoleFunction gListtypesCommand("Listtypes", &CommandListtypes, 0, false);

}  // namespace
