#include "ScriptCompiler.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "core/streams/KQMemoryStream.h"
#include "data/script/ScriptData.h"
#include "script/VokScriptMgr.h"
#include "script/VokScriptQueries.h"
#include "script/VokScriptResponses.h"

namespace scriptc {
namespace {

using Op = VokScriptMgr::Op;

// The trigger names of the source: the class names without "Trig".
struct TriggerName {
    std::uint32_t type;
    const char* name;
};
// The macro turns each class name into a string literal and points at its fifth character;
// literals live as long as the program, so the pointers stay valid.
constexpr TriggerName kTriggerNames[] = {
#define SCRIPTC_TRIGGER_NAME(type, name) {type, &#name[4]},
    VOK_SCRIPT_TRIGGERS(SCRIPTC_TRIGGER_NAME)
#undef SCRIPTC_TRIGGER_NAME
};

// The parameters the triggers read as floats: TimeElapsed's seconds, the proximity radii, the
// demolition charge's radius.
bool IsFloatParam(std::uint32_t type, int index) {
    if (type == 1) return index == 0;
    if (type == 4 || type == 5 || type == 6 || type == 7 || type == 16) return index == 2;
    if (type == 15) return index == 1;
    return false;
}

struct Word {
    const char* name;
    std::int32_t opcode;
};
constexpr Word kOpWords[] = {{"nop", VokScriptMgr::kOp_Nop},         {"int", VokScriptMgr::kOp_PushInt},
                             {"float", VokScriptMgr::kOp_PushFloat}, {"bool", VokScriptMgr::kOp_PushBool},
                             {"string", VokScriptMgr::kOp_PushString}, {"query", VokScriptMgr::kOp_Query},
                             {"response", VokScriptMgr::kOp_Response}};

// Appends the value's four bytes in the machine's own byte order.
void Put(std::string& out, std::int32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }

// Takes a decimal number that fills the whole word, and leaves value alone on failure. The empty
// word needs its own test, since strtoll would stop at its end at once and look like a good 0.
// Numbers beyond long long come back clamped to its limits, so the range test refuses them too.
bool ParseInt(const std::string& word, std::int32_t& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    const long long parsed = std::strtoll(word.c_str(), &end, 10);
    if (*end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX) return false;
    value = static_cast<std::int32_t>(parsed);
    return true;
}

// Gives the float's bit pattern, so 1.0 yields 1065353216. The finite test refuses "inf" and
// "nan", and also numbers too large for a float, such as 1e39, which strtof turns into infinity.
bool ParseFloat(const std::string& word, std::int32_t& bits) {
    char* end = nullptr;
    const float value = std::strtof(word.c_str(), &end);
    if (word.empty() || *end != '\0' || !std::isfinite(value)) return false;
    bits = std::bit_cast<std::int32_t>(value);
    return true;
}

// Nine significant digits are enough for a float to read back to the same bits. A whole number
// gets ".0" because Compile tells a float parameter by its point: "5" would come back as the
// integer 5, not as 5.0.
std::string FloatText(std::int32_t bits) {
    std::ostringstream out;
    out.precision(9);
    out << std::bit_cast<float>(bits);
    std::string text = out.str();
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// A parsed block before it is packed; params holds integers and float bits alike, with nothing to
// tell them apart.
struct Block {
    std::int32_t id = 0;
    std::uint32_t type = 0;
    std::vector<std::int32_t> params;
    std::vector<Op> ops;
};

}  // namespace

// Everything is parsed and packed into locals first, and data is changed only after the last
// check, so a failed compile leaves the mission's script as it was.
bool Compile(const std::string& source, ScriptData& data, std::string& error) {
    struct Dependency {
        ScriptDependencyKind kind;
        std::uint32_t id;
        std::string name;
    };
    std::vector<Dependency> dependencies;
    // A list and not a map: entries are written in source order, and an id given twice is written
    // twice.
    std::vector<std::pair<std::int32_t, std::string>> strings;
    std::vector<Block> blocks;
    std::int32_t stringTable = -1;
    std::istringstream lines(source);
    std::string line;
    int number = 0;
    // Returns false so that a caller can set the message and leave in one statement.
    const auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        // The cut comes before any parsing, so a '#' starts a comment even inside a string's text
        // or a dependency's name. Blank and comment-only lines still count in the line number.
        if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        std::string word;
        if (first == "table") {
            std::int32_t table = -1;
            words >> word;
            if (!ParseInt(word, table) || table < 0 || table > 15) return fail("a table is: table <0 to 15>");
            stringTable = table;
        } else if (first == "depend") {
            std::string kindName;
            std::int32_t id = 0;
            words >> kindName >> word;
            std::string name;
            // The name is the rest of the line, so it may hold spaces; the loop below trims blanks
            // left before a comment and the carriage return of a CRLF line.
            std::getline(words >> std::ws, name);
            while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
            std::uint32_t kind = 0;
            while (kind < kScriptDep_KindCount && kindName != ScriptData::GetKindName(static_cast<ScriptDependencyKind>(kind))) ++kind;
            // Reaching the count means the search ran through the kinds without a match.
            if (kind == kScriptDep_KindCount) return fail("no dependency kind " + kindName);
            if (!ParseInt(word, id) || id < 0 || name.empty()) return fail("a dependency is: depend <kind> <id> <name>");
            dependencies.push_back({static_cast<ScriptDependencyKind>(kind), static_cast<std::uint32_t>(id), name});
        } else if (first == "string" && [&] {
                       // "string <id> <text>" is a table entry; "string <id>" in a block pushes the id.
                       std::istringstream rest(line);
                       // Three words make a table entry even after a block has begun. Before the
                       // first block the short form comes here too, and is refused for its missing
                       // text.
                       std::string a, b, c;
                       return static_cast<bool>(rest >> a >> b >> c) || blocks.empty();
                   }()) {
            std::int32_t id = 0;
            words >> word;
            std::string text;
            std::getline(words >> std::ws, text);
            if (!ParseInt(word, id) || text.empty()) return fail("a string is: string <id> <prefix><text>");
            // The prefix counts towards the length.
            if (text.size() >= static_cast<std::size_t>(kMaxScriptStringLength)) return fail("a string of 512 characters or more");
            strings.emplace_back(id, text);
        } else if (first == "block") {
            Block block;
            std::string trigger;
            words >> word >> trigger;
            if (!ParseInt(word, block.id)) return fail("a block is: block <id> <trigger> [param ...]");
            std::int32_t type = -1;
            for (const TriggerName& t : kTriggerNames) {
                if (trigger == t.name) type = static_cast<std::int32_t>(t.type);
            }
            // A trigger can also be given by its number. The type must be proved valid here,
            // because it indexes kTriggerParamCounts below.
            if (type < 0 && (!ParseInt(trigger, type) || !IsScriptTriggerType(static_cast<std::uint32_t>(type))))
                return fail("no trigger " + trigger);
            block.type = static_cast<std::uint32_t>(type);
            while (words >> word) {
                std::int32_t value = 0;
                // The point decides the reading: "5" is stored as 5, "5.0" as the bits 1084227584.
                if (!(word.find('.') != std::string::npos ? ParseFloat(word, value) : ParseInt(word, value)))
                    return fail("a parameter is an integer or a float: " + word);
                block.params.push_back(value);
            }
            // The count must match exactly: the packed form stores parameters without a count, so
            // one too many or too few would shift everything after them.
            if (static_cast<std::int32_t>(block.params.size()) != kTriggerParamCounts[block.type])
                return fail("trigger " + trigger + " takes " + std::to_string(kTriggerParamCounts[block.type]) + " parameters");
            blocks.push_back(block);
        } else {
            // Operations have no block id of their own; they join the block opened last.
            if (blocks.empty()) return fail("an operation outside a block: " + first);
            const Word* op = nullptr;
            for (const Word& w : kOpWords) {
                if (first == w.name) op = &w;
            }
            if (!op) return fail("no operation " + first);
            std::int32_t operand = 0;
            const bool hasOperand = static_cast<bool>(words >> word);
            if (op->opcode == VokScriptMgr::kOp_Nop) {
                if (hasOperand) return fail("nop takes nothing");
            } else if (!hasOperand) {
                return fail(first + " takes a value");
            } else if (op->opcode == VokScriptMgr::kOp_PushBool) {
                if (word != "true" && word != "false") return fail("bool is true or false");
                operand = word == "true";
            } else if (op->opcode == VokScriptMgr::kOp_Response && FindScriptResponse(word.c_str()) >= 0) {
                operand = FindScriptResponse(word.c_str());
            } else if (op->opcode == VokScriptMgr::kOp_Query && FindScriptQuery(word.c_str()) >= 0) {
                operand = FindScriptQuery(word.c_str());
            } else if (!(op->opcode == VokScriptMgr::kOp_PushFloat ? ParseFloat(word, operand) : ParseInt(word, operand))) {
                return fail("not a value: " + word);
            }
            // Queries and responses may be given by number as well as by name, so the range is
            // checked after either reading.
            if ((op->opcode == VokScriptMgr::kOp_Query && (operand < 0 || operand >= kScriptQueryCount)) ||
                (op->opcode == VokScriptMgr::kOp_Response && (operand < 0 || operand >= kScriptResponseCount)))
                return fail("no query or response " + word);
            // A block holds at most kMaxScriptBlockOps - 1 operations.
            if (blocks.back().ops.size() + 1 >= static_cast<std::size_t>(kMaxScriptBlockOps)) return fail("a block of 10000 operations");
            blocks.back().ops.push_back({op->opcode, operand});
        }
    }
    // The form is the string count and strings, then the block count and blocks. With neither it
    // is just two zero counts, 8 bytes.
    std::string bytes;
    Put(bytes, static_cast<std::int32_t>(strings.size()));
    for (const auto& [id, text] : strings) {
        Put(bytes, id);
        Put(bytes, static_cast<std::int32_t>(text.size()));
        bytes += text;
    }
    Put(bytes, static_cast<std::int32_t>(blocks.size()));
    for (const Block& block : blocks) {
        // A block with one parameter and two operations takes 32 bytes: id, type, parameter and
        // operation count at 4 each, and 8 for each operation. A nop writes its operand too, as 0.
        Put(bytes, block.id);
        Put(bytes, static_cast<std::int32_t>(block.type));
        for (std::int32_t p : block.params) Put(bytes, p);
        Put(bytes, static_cast<std::int32_t>(block.ops.size()));
        for (const Op& op : block.ops) {
            Put(bytes, op.opcode);
            Put(bytes, op.operand);
        }
    }
    // The head with the check value of the form, in front of it.
    std::uint8_t head[VokScriptMgr::kCompiledHeadSize];
    // The head is worked out from the form alone, so this must run before the head is inserted
    // into the same buffer.
    VokScriptMgr::WriteCompiledHead(head, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    bytes.insert(0, reinterpret_cast<const char*>(head), sizeof head);
    std::string text;
    // Each byte becomes two letters from A to P, the low half first: 0x1C gives "MB". The unsigned
    // type keeps the shift from going negative for bytes of 0x80 and above.
    for (unsigned char b : bytes) {
        text += static_cast<char>('A' + (b & 0xF));
        text += static_cast<char>('A' + (b >> 4));
    }
    // At two letters a byte, this allows 32767 bytes, head included.
    if (text.size() > 65534) return fail("the compiled script is longer than a mission's text can hold");
    // The old dependencies go first, so that the new list replaces them instead of adding to them.
    // The source is stored as given, comments included.
    data.ClearDependencies();
    for (const Dependency& d : dependencies) data.AddDependency(d.kind, d.name.c_str(), d.id);
    data.SetScriptCompiled(text.c_str());
    data.SetScriptSource(source.c_str());
    data.SetTable(stringTable);
    return true;
}

// Sets source only on success and error only on failure.
bool Decompile(const ScriptData& data, std::string& source, std::string& error) {
    KQArray<std::uint8_t> bytes;
    if (!VokScriptMgr::DecodeCompiledText(data.GetScriptCompiled().CStr(), bytes)) {
        error = "the compiled text is too long";
        return false;
    }
    if (!VokScriptMgr::HasSoundCompiledHead(bytes.Ptr(), bytes.Size())) {
        error = "the compiled script is damaged or has no check value";
        return false;
    }
    KQMemoryStream in;
    in.Reset(bytes.Ptr() + VokScriptMgr::kCompiledHeadSize, bytes.Size() - VokScriptMgr::kCompiledHeadSize);
    KQMap<std::int32_t, KQString> strings;
    KQList<VokScriptMgr::Block*> blocks;
    const bool read = VokScriptMgr::ReadCompiledForm(in, strings, blocks);
    // The blocks read are owned here, so they are freed after a failed read too, which may have
    // left some in the list.
    const auto free = [&] {
        for (KQListIter<VokScriptMgr::Block*> it = blocks.Begin(); !it.AtEnd(); ++it) delete *it;
    };
    if (!read) {
        free();
        error = "the compiled script does not read";
        return false;
    }
    std::ostringstream out;
    // The table entries are printed ahead of the first block, in the map's order and not that of
    // the source first compiled.
    if (data.GetTable() != -1) out << "table " << data.GetTable() << '\n';
    for (std::uint32_t kind = 0; kind < kScriptDep_KindCount; ++kind) {
        const auto k = static_cast<ScriptDependencyKind>(kind);
        for (std::uint32_t i = 0; i < data.GetNumDependencies(k); ++i)
            out << "depend " << ScriptData::GetKindName(k) << ' ' << data.GetDependencyId(k, i) << ' '
                << data.GetDependency(k, i).mTag.CStr() << '\n';
    }
    for (auto it = strings.Begin(); it != strings.End(); ++it)
        out << "string " << it.GetKey() << ' ' << it.GetValue().CStr() << '\n';
    for (KQListIter<VokScriptMgr::Block*> it = blocks.Begin(); !it.AtEnd(); ++it) {
        const VokScriptMgr::Block& block = **it;
        out << "\nblock " << block.id << ' ';
        const char* name = nullptr;
        for (const TriggerName& t : kTriggerNames) {
            if (t.type == block.triggerType) name = t.name;
        }
        out << name;
        for (int p = 0; p < kTriggerParamCounts[block.triggerType]; ++p)
            out << ' ' << (IsFloatParam(block.triggerType, p) ? FloatText(block.params[p]) : std::to_string(block.params[p]));
        out << '\n';
        for (std::int32_t i = 0; i < block.mNumOps; ++i) {
            const Op& op = block.ops[i];
            const Word* word = nullptr;
            for (const Word& w : kOpWords) {
                if (w.opcode == op.opcode) word = &w;
            }
            if (!word) {
                // The unknown opcode stands behind a '#', so the line compiles as a plain nop and
                // the operations after it keep their places.
                out << "nop  # opcode " << op.opcode << '\n';
            } else if (op.opcode == VokScriptMgr::kOp_Nop) {
                out << "nop\n";
            } else if (op.opcode == VokScriptMgr::kOp_PushBool) {
                out << "bool " << (op.operand ? "true" : "false") << '\n';
            } else if (op.opcode == VokScriptMgr::kOp_PushFloat) {
                out << "float " << FloatText(op.operand) << '\n';
            } else if (const VokScriptResponseInfo* response = GetScriptResponseInfo(op.operand);
                       op.opcode == VokScriptMgr::kOp_Response && response && *response->mName) {
                out << "response " << response->mName << '\n';
            } else if (const VokScriptQueryInfo* query = GetScriptQueryInfo(op.operand);
                       op.opcode == VokScriptMgr::kOp_Query && query && *query->mName && !std::strchr(query->mName, ' ')) {
                // Compile reads a name as a single word, so a query whose name holds a space is
                // left to the numeric form below.
                out << "query " << query->mName << '\n';
            } else {
                // Integers and string ids end here, as do queries and responses without a usable
                // name.
                out << word->name << ' ' << op.operand << '\n';
            }
        }
    }
    free();
    source = out.str();
    return true;
}

}  // namespace scriptc
