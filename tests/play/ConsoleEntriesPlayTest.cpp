// The program's console entries against their list (tests/play/console-entries.txt): the
// game is started on m01, and once it runs, "Listtypes", "Listcmds" and "Listvars" must show
// every listed entry that is not pending, with its kind, the case of its name, its type and
// its starting value, and nothing the list does not hold. A registration unit the linker
// dropped shows here as a missing entry. The same run ends with status 0 and no sanitizer
// report at exit.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "play/ConsolePlayRun.h"
#include "play/M01Names.h"
#include "support/RemoteConsoleLink.h"
#include "support/TestEnvironment.h"

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    return text;
}

std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// One line of the list.
struct ListedEntry {
    int line = 0;
    std::string section;
    std::string kind;  // "type", "command" or "variable"
    std::string name;
    std::string type;   // a variable's
    std::string value;  // a variable's, as "Listvars" prints it
    std::string pending;
    std::string now;  // the starting value the program has until its owner's issue lands
    bool changes = false;
    bool second = false;  // a second registration of its name: the console reaches the first
    std::string purpose;  // an entry of [own]
};

// The list, or a failure naming the line that cannot be read.
std::vector<ListedEntry> ReadList(const std::string& path) {
    std::vector<ListedEntry> entries;
    std::ifstream in(path);
    EXPECT_TRUE(in.is_open()) << path;
    std::string text, section;
    for (int number = 1; std::getline(in, text); ++number) {
        if (text.empty() || text[0] == '#') continue;
        if (text[0] == '[') {
            section = text.substr(1, text.find(']') - 1);
            continue;
        }
        std::vector<std::string> fields;
        std::istringstream split(text);
        for (std::string field; std::getline(split, field, '|');) fields.push_back(Trim(field));
        ListedEntry entry;
        entry.line = number;
        entry.section = section;
        const bool variable = !fields.empty() && fields[0] == "variable";
        const bool known = !fields.empty() && (fields[0] == "type" || fields[0] == "command" || variable);
        if (!known || fields.size() < (variable ? 4u : 2u) || section.empty()) {
            ADD_FAILURE() << "console-entries.txt:" << number << " cannot be read: " << text;
            continue;
        }
        entry.kind = fields[0];
        entry.name = fields[1];
        std::size_t next = 2;
        if (variable) {
            entry.type = fields[2];
            entry.value = fields[3];
            next = 4;
        }
        for (; next < fields.size(); ++next) {
            const std::string& note = fields[next];
            if (note == "changes") {
                entry.changes = true;
            } else if (note == "second") {
                entry.second = true;
            } else if (note.rfind("pending ", 0) == 0) {
                entry.pending = note.substr(8);
            } else if (note.rfind("now ", 0) == 0) {
                entry.now = note.substr(4, note.find(' ', 4) - 4);
            } else if (note.rfind("for: ", 0) == 0) {
                entry.purpose = note.substr(5);
            } else if (note.rfind("flags ", 0) != 0) {
                ADD_FAILURE() << "console-entries.txt:" << number << " has an unknown note: " << note;
            }
        }
        if (section == "own" && entry.purpose.empty())
            ADD_FAILURE() << "console-entries.txt:" << number << ": an entry of [own] says what it is for";
        entries.push_back(entry);
    }
    return entries;
}

// What the listings show: the registered name and, for a variable, its printed value.
struct Registered {
    std::map<std::string, std::string> types, commands;                          // key: lower case
    std::map<std::string, std::pair<std::string, std::string>> variables;       // name, value
};

// The type a variable's printed value shows.
std::string PrintedType(const std::string& value) {
    if (value == "true" || value == "false") return "bool";
    if (!value.empty() && value[0] == '"') return "KQConsoleString";
    if (!value.empty() && value[0] == '<') {
        const std::size_t commas = tavrin::test::CountOf(value, ",");
        return commas == 1 ? "KQVector2" : commas == 2 ? "KQVector3" : "KQVector4";
    }
    return value.find('.') != std::string::npos ? "float" : "int";
}

// The registered entries from the three listings.
Registered ReadRegistered(tavrin::test::ConsolePlayRun& run) {
    Registered registered;
    for (const std::string& line : run.Lines("Listtypes")) {
        const std::string name = Trim(line);
        registered.types[Lower(name)] = name;
    }
    for (const std::string& line : run.Lines("Listcmds")) {
        const std::string name = Trim(line);
        registered.commands[Lower(name)] = name;
    }
    for (const std::string& line : run.Lines("Listvars")) {
        // " name = value"
        const std::size_t equals = line.find(" = ");
        if (line.empty() || line[0] != ' ' || equals == std::string::npos) {
            ADD_FAILURE() << "a \"Listvars\" line of no variable: " << line;
            continue;
        }
        const std::string name = line.substr(1, equals - 1);
        registered.variables[Lower(name)] = {name, line.substr(equals + 3)};
    }
    return registered;
}

TEST(PlayConsoleEntries, TheProgramRegistersExactlyTheListedEntries) {
    const std::string source = tavrin::test::SourceDir();
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::vector<ListedEntry> list = ReadList(source + "/tests/play/console-entries.txt");

    // The list's own totals: the registrations of the program's subsystems ("shadowMapSize"
    // twice), without the entries beyond them in [own].
    std::map<std::string, int> totals;
    for (const ListedEntry& entry : list) {
        if (entry.section == "own") continue;
        ++totals[entry.kind];
        if (entry.kind == "variable") ++totals[entry.type];
    }
    EXPECT_EQ(totals["type"], 8);
    EXPECT_EQ(totals["command"], 244);
    EXPECT_EQ(totals["variable"], 239);
    EXPECT_EQ(totals["float"], 110);
    EXPECT_EQ(totals["bool"], 90);
    EXPECT_EQ(totals["int"], 38);
    EXPECT_EQ(totals["KQVector4"], 1);

    tavrin::test::ConsolePlayRun run("console-entries");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(run.Start({"-mission", tavrin::test::m01::kMission})) << run.Program().StandardError();
    ASSERT_TRUE(tavrin::test::WaitForLog(run.Program(), "Status is Running", 240)) << run.Program().StandardError();
    const Registered registered = ReadRegistered(run);
    EXPECT_EQ(registered.types.size(), 8u);

    // Every listed entry against the listings: its kind, its case, its type and its value.
    std::set<std::string> listed[3];  // types, commands, variables; lower case
    for (const ListedEntry& entry : list) {
        const std::string key = Lower(entry.name);
        const int kind = entry.kind == "type" ? 0 : entry.kind == "command" ? 1 : 2;
        listed[kind].insert(key);
        SCOPED_TRACE("console-entries.txt:" + std::to_string(entry.line) + " " + entry.kind + " " + entry.name);
        const std::map<std::string, std::string>& names = kind == 0 ? registered.types : registered.commands;
        const bool present = kind == 2 ? registered.variables.count(key) != 0 : names.count(key) != 0;
        if (!entry.pending.empty()) {
            EXPECT_FALSE(present) << entry.name << " is registered: move it out of pending (" << entry.pending << ")";
            continue;
        }
        if (!present) {
            ADD_FAILURE() << entry.name << " is not registered (its unit missing from the program?)";
            continue;
        }
        if (kind != 2) {
            EXPECT_EQ(names.at(key), entry.name) << "registered in another case";
            continue;
        }
        // A second registration of a name is not reached: the first one's value shows.
        if (entry.second) continue;
        const auto& [name, value] = registered.variables.at(key);
        EXPECT_EQ(name, entry.name) << "registered in another case";
        EXPECT_EQ(PrintedType(value), entry.type == "KQColor" ? "KQVector4" : entry.type) << value;
        if (entry.changes) continue;
        EXPECT_EQ(value, entry.now.empty() ? entry.value : entry.now);
        if (!entry.now.empty()) {
            EXPECT_NE(value, entry.value) << "its value is right now: drop the \"now\" note";
        }
    }
    // Nothing registered beyond the list.
    for (const auto& [key, name] : registered.types) EXPECT_EQ(listed[0].count(key), 1u) << name << ": in no section";
    for (const auto& [key, name] : registered.commands)
        EXPECT_EQ(listed[1].count(key), 1u) << name << ": a command in no section of console-entries.txt";
    for (const auto& [key, variable] : registered.variables)
        EXPECT_EQ(listed[2].count(key), 1u) << variable.first << ": a variable in no section of console-entries.txt";

    // The name two units register reaches the first registration, the asset loader's.
    EXPECT_EQ(run.Send("shadowMapSize = 512; SHADOWMAPSIZE"), " shadowMapSize = 512");
    EXPECT_EQ(run.Send("shadowMapSize 400; shadowMapSize"), " shadowMapSize = 400");
    EXPECT_EQ(run.Send("Listvars rumble"), " rumbleOff = false");
    // Its access flag shares no bit with the console's mask, which is 0: it runs.
    EXPECT_EQ(run.Send("playinputscript"), "Usage: playinputscript <script file>");

    // The end as the game's quit: status 0, and nothing at exit for the sanitizers.
    EXPECT_EQ(run.Stop(SIGTERM), 0);
    const std::string err = run.Program().StandardError();
    EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
    EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
}

}  // namespace
