/*
 * Turns a description into recipes and applies one recipe to a base mission. ParseDescription
 * joins lines into statements, which ParseStatement stores as edits in the open recipe. For
 * MakeMission, EditBase parses the base and the added elements, and Editor copies the base into a
 * new document, editing on the way. Its Survey must run before the copy, since dropped plan ids
 * and moved elements have to be known before the first tag is written. Each edit counts its
 * matches, and one without a match fails the mission. The edited text is loaded as a mission
 * before a script is compiled into it.
 */
#include "MissionMaker.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "ScriptCompiler.h"
#include "core/math/KQVector.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "data/mission/MissionFile.h"
#include "data/script/ScriptData.h"

namespace missionmake {

// The verbs place and zone have no value here because they become Attr edits of position
// attributes; script is kept in the recipe and makes no statement.
enum class Op { Set, Drop, Move, Attr, Add, Replace };

// An element of the mission named by its kind and, when given, its Name attribute.
struct Target {
    std::string mKind;
    std::string mName;
    // False lets the target match every element of its kind. When true, an element without a Name
    // attribute does not match.
    bool mNamed = false;

    bool Matches(const KQXMLTag& tag) const {
        if (mKind != tag.GetName().CStr()) return false;
        if (!mNamed) return true;
        KQString name;
        return tag.GetAttributeValue("Name", name) && mName == name.CStr();
    }
    std::string Describe() const { return mNamed ? mKind + " \"" + mName + "\"" : mKind; }
};

// One edit of a recipe. EditBase resets the working fields at the end for each mission it makes,
// which a const Recipe allows because it holds its statements by pointer. mSnippet and mMoved
// point into documents local to EditBase, so they must not be followed after it returns.
struct Statement {
    Op mOp = Op::Set;
    int mLine = 0;
    Target mTarget;
    Target mInto;            // move: the new holder
    std::string mAttribute;  // attr: its name; set: the field
    std::string mValue;      // attr: its value; set: the text
    std::string mAfter;      // add: the child it follows
    std::string mXml;        // add, replace: the elements
    // While a mission is made: what the edit found, and its snippet's parsed elements.
    int mMatches = 0;
    // Set once the elements are in place, so an add with "after" lands behind the first such child
    // and not behind each one.
    bool mAfterFound = false;
    const KQXMLTag* mSnippet = nullptr;
    const KQXMLTag* mMoved = nullptr;
};

// These are defined here because Statement is a complete type here, and destroying the unique_ptr
// elements of mStatements needs that. The recipes cannot be copied, so the vector that holds them
// relies on the moves to grow.
Recipe::Recipe() = default;
Recipe::~Recipe() = default;
Recipe::Recipe(Recipe&&) noexcept = default;
Recipe& Recipe::operator=(Recipe&&) noexcept = default;

namespace {

// ------------------------------------------------------------------ the description

// The words of a line up to its first '<' (quoted words keep their spaces); the rest from
// the '<' on goes to xml.
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& xml) {
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // Newline separates words too, since ParseDescription joins element lines to their
        // statement with it.
        if (c == ' ' || c == '\t' || c == '\n') {
            ++i;
        } else if (c == '<') {
            xml = line.substr(i);
            return true;
        } else if (c == '"') {
            // A quote groups words only where a word starts: Team "Red One" gives Team and Red
            // One, while a"b stays one word with its quote. A pair of quotes with nothing between
            // gives an empty word, which attr uses to take an attribute away.
            const std::size_t end = line.find('"', i + 1);
            if (end == std::string::npos) return false;
            words.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            std::size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\n' && line[end] != '<') ++end;
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

std::string Trimmed(const std::string& text) {
    // Stripping the carriage return lets a description with CRLF line ends read like one with
    // plain newlines.
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool ReadNumber(const std::string& word, float& value) {
    char* end = nullptr;
    value = std::strtof(word.c_str(), &end);
    // The whole word has to be a number: "12" and "-1.5" pass, "12m" and an empty word do not.
    // value is overwritten even when the result is false.
    return !word.empty() && end && *end == '\0';
}

std::string FormatPoint(float x, float y, float z) {
    char buffer[96];
    KQXMLFile::FormatVector3(KQVector3(x, y, z), buffer);
    return buffer;
}

// The result is false in every case, so a caller can report and leave with a single return.
bool Fail(std::string& error, int line, const std::string& reason) {
    error = "line " + std::to_string(line) + ": " + reason;
    return false;
}

// One statement of a mission's lines into the recipe: its words, the elements after them,
// and the line without its verb (set takes its text from there).
bool ParseStatement(const std::vector<std::string>& words, const std::string& xml, const std::string& rest, int line,
                    Recipe& recipe, std::string& error) {
    const std::string& verb = words[0];
    const std::size_t n = words.size();
    auto statement = std::make_unique<Statement>();
    statement->mLine = line;
    statement->mXml = xml;
    const auto usage = [&](const char* form) { return Fail(error, line, std::string("expected: ") + form); };
    if (verb == "script") {
        if (n != 2 || !xml.empty()) return usage("script <source.txt> | none");
        if (!recipe.mScript.empty()) return Fail(error, line, "a second script");
        recipe.mScript = words[1];
        return true;
    }
    if (verb == "set") {
        // The field, then the rest of the line as it stands.
        const std::string body = Trimmed(rest.substr(verb.size()));
        // Quotes and inner spaces are part of the text: "set Title Night  raid" gives the field
        // Title and the text "Night  raid" with both spaces. With nothing after the field, space
        // is npos and the text is empty, which blanks the field. SplitWords has already read the
        // line, so a word that opens with a quote still needs its closing one.
        const std::size_t space = body.find_first_of(" \t");
        // The field name is cut at the first blank, so a quoted name could not be taken whole and
        // is refused.
        if (n < 2 || !xml.empty() || body[0] == '"') return usage("set <Field> <text>");
        statement->mOp = Op::Set;
        statement->mAttribute = body.substr(0, space);
        statement->mValue = space == std::string::npos ? std::string() : Trimmed(body.substr(space));
    } else if (verb == "drop") {
        if (n < 2 || n > 3 || !xml.empty()) return usage("drop <Element> [<name>]");
        statement->mOp = Op::Drop;
        statement->mTarget = {words[1], n == 3 ? words[2] : std::string(), n == 3};
    } else if (verb == "move") {
        if (n != 6 || words[3] != "into" || !xml.empty()) return usage("move <Element> <name> into <Element> <name>");
        statement->mOp = Op::Move;
        statement->mTarget = {words[1], words[2], true};
        statement->mInto = {words[4], words[5], true};
    } else if (verb == "place" || verb == "zone") {
        const bool zone = verb == "zone";
        const std::size_t first = zone ? 2 : 3;
        float v[4] = {};
        bool numbers = xml.empty() && (zone ? n == 6 : n == 5 || n == 6);
        // A wrong word count makes numbers false before the loop starts, which keeps the index
        // inside v. A zone fills v[0] to v[3] from words 2 to 5; a place fills v[0], v[1] and
        // perhaps v[2] from word 3 on, and a z left out stays 0.
        for (std::size_t i = first; numbers && i < n; ++i) numbers = ReadNumber(words[i], v[i - first]);
        if (!numbers) return usage(zone ? "zone <name> <x0> <y0> <x1> <y1>" : "place <Element> <name> <x> <y> [<z>]");
        statement->mOp = Op::Attr;
        statement->mTarget = zone ? Target{"Zone", words[1], true} : Target{words[1], words[2], true};
        statement->mAttribute = zone ? "Pos0" : "Pos";
        statement->mValue = FormatPoint(v[0], v[1], zone ? 0.0f : v[2]);
        if (zone) {
            // One zone line makes two edits, one for each corner, and both have to find the zone.
            // The copy must be taken before the first statement is moved into the recipe; the
            // second is pushed by the shared code at the end. "zone Gate 0 0 50 80" puts (0, 0, 0)
            // in Pos0 and (50, 80, 0) in Pos1.
            auto corner = std::make_unique<Statement>(*statement);
            corner->mAttribute = "Pos1";
            corner->mValue = FormatPoint(v[2], v[3], 0.0f);
            recipe.mStatements.push_back(std::move(statement));
            statement = std::move(corner);
        }
    } else if (verb == "attr") {
        if (n != 5 || !xml.empty()) return usage("attr <Element> <name> <Attribute> <value>");
        statement->mOp = Op::Attr;
        statement->mTarget = {words[1], words[2], true};
        statement->mAttribute = words[3];
        statement->mValue = words[4];
    } else if (verb == "add") {
        std::size_t end = n;
        // Counting from the back tells the optional name from the optional child. "add Team Alpha
        // after Plan" has 5 words, so end is 3 and words[2] is the name; "add Team after Plan" has
        // 4, so end is 2 and the target is unnamed. At least 4 words are needed so that the
        // element's kind is not taken for "after".
        if (n >= 4 && words[n - 2] == "after") {
            statement->mAfter = words[n - 1];
            end = n - 2;
        }
        if (end < 2 || end > 3 || xml.empty()) return usage("add <Element> [<name>] [after <Child>] <xml>");
        statement->mOp = Op::Add;
        statement->mTarget = {words[1], end == 3 ? words[2] : std::string(), end == 3};
    } else if (verb == "replace") {
        if (n != 3 || xml.empty()) return usage("replace <Element> <name> <xml>");
        statement->mOp = Op::Replace;
        statement->mTarget = {words[1], words[2], true};
    } else {
        return Fail(error, line, "unknown statement \"" + verb + "\"");
    }
    recipe.mStatements.push_back(std::move(statement));
    return true;
}

// ------------------------------------------------------------------ the edits

// The edits of one mission while its base is copied into the new document.
class Editor {
public:
    Editor(const Recipe& recipe, KQXMLFile& out) : mRecipe(recipe), mOut(out) {}

    // The ids of the plans the drops take away, those dropped and those of dropped holders (a
    // holder's "Plan" link to a dropped plan goes too), and the elements the moves take.
    void Survey(const KQXMLTag& tag, bool dropped) {
        // dropped is passed by value, so once set it covers everything below this tag but not its
        // siblings. A move takes the first match in document order.
        for (const auto& statement : mRecipe.mStatements) {
            if (statement->mOp == Op::Move && statement->mTarget.Matches(tag) && !statement->mMoved) statement->mMoved = &tag;
            if (statement->mOp == Op::Drop && statement->mTarget.Matches(tag)) dropped = true;
        }
        KQString id;
        if (dropped && tag.GetName() == "Plan" && tag.GetAttributeValue("VeskId", id)) mDroppedPlans.insert(id.CStr());
        // An id in the set works in both directions in CopyEdited. Dropping a Team whose Plan is
        // "12" leaves out the Plan element whose VeskId is "12", and dropping that element takes
        // the link off a holder that stays.
        if (dropped && IsPlanHolder(tag) && tag.GetAttributeValue("Plan", id)) mDroppedPlans.insert(id.CStr());
        for (const KQXMLTag* child = tag.GetFirstChild(); child; child = child->GetNext()) Survey(*child, dropped);
    }

    // Copies the tag's children into the copy, edited.
    void CopyChildren(const KQXMLTag& from, KQXMLTag& to) {
        for (const KQXMLTag* child = from.GetFirstChild(); child; child = child->GetNext()) {
            CopyEdited(*child, to, IsFieldSection(from), nullptr);
            for (const auto& statement : mRecipe.mStatements) {
                // The child is looked up in the base, not in the copy, so a child that another
                // statement drops or replaces still marks the place.
                if (statement->mOp == Op::Add && !statement->mAfter.empty() && statement->mTarget.Matches(from) &&
                    statement->mAfter == child->GetName().CStr() && !statement->mAfterFound) {
                    statement->mAfterFound = true;
                    ++statement->mMatches;
                    CopySnippet(*statement, to);
                }
            }
        }
        // What is added here follows the last copied child, in the order of the statements, and
        // goes into each element that matches, not just the first.
        for (const auto& statement : mRecipe.mStatements) {
            if (statement->mOp == Op::Add && statement->mAfter.empty() && statement->mTarget.Matches(from)) {
                ++statement->mMatches;
                CopySnippet(*statement, to);
            }
            if (statement->mOp == Op::Move && statement->mMoved && statement->mInto.Matches(from)) {
                ++statement->mMatches;
                // The moved element is copied with its edits, so an attr aimed at it or at
                // something inside it still takes effect. Passing the statement as landing stops
                // this same move from taking the element out again.
                CopyEdited(*statement->mMoved, to, false, statement.get());
            }
        }
        // A list that the engine section lacks is made at its end.
        if (from.GetName() == "Engine") {
            // This has to follow the copying of the section's children, because a count of 0 then
            // shows that no such list was among them. "add WaypointList" with elements makes a
            // WaypointList here if the section has none. The size test comes first so that size()
            // - 4 cannot wrap around, and it keeps out a kind that is just "List".
            for (const auto& statement : mRecipe.mStatements) {
                const std::string& kind = statement->mTarget.mKind;
                if (statement->mOp == Op::Add && statement->mMatches == 0 && !statement->mTarget.mNamed &&
                    statement->mAfter.empty() && kind.size() > 4 && kind.compare(kind.size() - 4, 4, "List") == 0) {
                    KQXMLTag* list = mOut.NewTag(kind.c_str());
                    to.AddChild(list);
                    ++statement->mMatches;
                    CopySnippet(*statement, *list);
                }
            }
        }
    }

    // The first edit that found nothing, or null.
    const Statement* Unmatched() const {
        // Statements are searched in description order, so the error names the earliest one.
        for (const auto& statement : mRecipe.mStatements) {
            if (statement->mMatches == 0) return statement.get();
        }
        return nullptr;
    }

private:
    // A set finds its field among the direct children of these two sections and nowhere deeper.
    static bool IsFieldSection(const KQXMLTag& tag) { return tag.GetName() == "Shell" || tag.GetName() == "Engine"; }
    static bool IsPlanHolder(const KQXMLTag& tag) {
        return tag.GetName() == "Team" || tag.GetName() == "Vehicle" || tag.GetName() == "Waypoint";
    }

    // field: the tag is one of a field section's; landing: the move that puts it here.
    void CopyEdited(const KQXMLTag& from, KQXMLTag& parent, bool field, const Statement* landing) {
        Statement* set = nullptr;
        for (const auto& statement : mRecipe.mStatements) {
            // The first matching drop, move or replace in description order decides what happens
            // to the element, and later statements are not counted for it. landing exempts just
            // the move being carried out, so a drop of the same element still applies where it
            // lands.
            const bool matches = statement->mTarget.Matches(from) && statement.get() != landing;
            if ((statement->mOp == Op::Drop || statement->mOp == Op::Move) && matches) {
                // A moved element leaves its place; the move counts where it lands.
                if (statement->mOp == Op::Drop) ++statement->mMatches;
                return;
            }
            if (statement->mOp == Op::Replace && matches) {
                ++statement->mMatches;
                CopySnippet(*statement, parent);
                return;
            }
            // An element with children is not a text field and is passed over. If several
            // statements set one field, the last gives the text and is the one counted.
            if (statement->mOp == Op::Set && field && statement->mAttribute == from.GetName().CStr() &&
                !from.GetFirstChild())
                set = statement.get();
        }
        // The plan of a dropped holder goes with it.
        KQString id;
        // Checked after the statements, so that a drop naming this plan itself has been counted
        // before the element is left out.
        if (from.GetName() == "Plan" && from.GetAttributeValue("VeskId", id) && mDroppedPlans.count(id.CStr())) return;
        KQXMLTag* copy = mOut.NewTag(from.GetName().CStr());
        parent.AddChild(copy);
        const bool holder = IsPlanHolder(from);
        std::set<std::string> written;
        for (std::uint32_t i = 0; i < from.GetNumAttributes(); ++i) {
            const KQXMLAttribute& attribute = from.GetAttributes()[i];
            const std::string name = attribute.GetName().CStr();
            std::string value = attribute.GetValue().CStr();
            // The skipped link is not entered in written, so an attr statement for Plan can still
            // give the holder a new one further down.
            if (holder && name == "Plan" && mDroppedPlans.count(value)) continue;
            for (const auto& statement : mRecipe.mStatements) {
                // Every statement for this attribute is counted, and the last one gives the value.
                if (statement->mOp == Op::Attr && statement->mAttribute == name && statement->mTarget.Matches(from)) {
                    ++statement->mMatches;
                    value = statement->mValue;
                }
            }
            written.insert(name);
            // An empty value leaves the attribute out, which is how attr removes one. An attribute
            // that is empty in the base is left out as well.
            if (!value.empty()) copy->AddAttribute(KQString(name.c_str()), KQString(value.c_str()));
        }
        for (const auto& statement : mRecipe.mStatements) {
            // Attributes the element did not have are appended after the base's own. One with an
            // empty value still counts as a match, though nothing is written for it.
            if (statement->mOp == Op::Attr && !written.count(statement->mAttribute) && statement->mTarget.Matches(from)) {
                ++statement->mMatches;
                written.insert(statement->mAttribute);
                if (!statement->mValue.empty())
                    copy->AddAttribute(KQString(statement->mAttribute.c_str()), KQString(statement->mValue.c_str()));
            }
        }
        // A set with empty text also takes this branch, so the base's content is not copied back.
        if (set) {
            ++set->mMatches;
            copy->SetContent(set->mValue.c_str());
        } else if (!from.GetContent().IsEmpty()) {
            copy->SetContent(from.GetContent());
        }
        // Elements inside a dropped or replaced one are not reached, so an edit aimed at them
        // finds nothing there.
        CopyChildren(from, *copy);
    }

    // A tree as it stands (a snippet's, or a moved element's).
    void CopyPlain(const KQXMLTag& from, KQXMLTag& parent) {
        // No statement is consulted here, so added elements go in exactly as the description gives
        // them, and an attr or drop cannot match them. A moved element goes through CopyEdited
        // instead.
        KQXMLTag* copy = mOut.NewTag(from.GetName().CStr());
        parent.AddChild(copy);
        for (std::uint32_t i = 0; i < from.GetNumAttributes(); ++i)
            copy->AddAttribute(from.GetAttributes()[i].GetName(), from.GetAttributes()[i].GetValue());
        if (!from.GetContent().IsEmpty()) copy->SetContent(from.GetContent());
        for (const KQXMLTag* child = from.GetFirstChild(); child; child = child->GetNext()) CopyPlain(*child, *copy);
    }

    void CopySnippet(const Statement& statement, KQXMLTag& parent) {
        // The Snippet wrapper itself is not copied, just its child elements, so one add can bring
        // in several siblings.
        for (const KQXMLTag* child = statement.mSnippet ? statement.mSnippet->GetFirstChild() : nullptr; child;
             child = child->GetNext())
            CopyPlain(*child, parent);
    }

    const Recipe& mRecipe;
    KQXMLFile& mOut;
    std::set<std::string> mDroppedPlans;
};

// The edited base as the mission file's text.
bool EditBase(const Recipe& recipe, const std::string& baseText, std::string& edited, std::string& error) {
    KQXMLFile base;
    std::istringstream baseIn(baseText);
    if (!base.Parse(baseIn, recipe.mBase.c_str()))
        return Fail(error, recipe.mLine, recipe.mBase + ": " + base.GetErrorText());
    // Survey keeps pointers into this tree, so base has to live until the copy is finished.
    const KQXMLTag* root = base.GetRootTag("MissionFile");
    if (!root) return Fail(error, recipe.mLine, recipe.mBase + " is no mission file");
    // Every statement's elements in one document, each under an element of its own.
    KQXMLFile snippets;
    std::string text = "<Snippets>";
    // Statements without elements get an empty Snippet too. That keeps the wrappers in step with
    // the statements, so the loop below can pair them by position.
    for (const auto& statement : recipe.mStatements) text += "<Snippet>" + statement->mXml + "</Snippet>";
    text += "</Snippets>";
    std::istringstream snippetIn(text);
    if (!snippets.Parse(snippetIn, recipe.mOutput.c_str()))
        return Fail(error, recipe.mLine, std::string("the elements of ") + recipe.mOutput + ": " + snippets.GetErrorText());
    // This is null when the recipe has no statements, but then the loop does not run and the
    // pointer is not followed.
    const KQXMLTag* snippet = snippets.GetRootTag("Snippets")->GetFirstChild();
    for (const auto& statement : recipe.mStatements) {
        statement->mMatches = 0;
        statement->mAfterFound = false;
        statement->mMoved = nullptr;
        statement->mSnippet = snippet;
        snippet = snippet->GetNext();
    }
    KQXMLFile out("MissionFile");
    Editor editor(recipe, out);
    // One pass would not do: a plan may stand before the team whose drop takes it away, and a
    // move's new holder before the element it receives.
    editor.Survey(*root, false);
    editor.CopyChildren(*root, *out.GetRoot());
    if (const Statement* unmatched = editor.Unmatched()) {
        // For a move, the message names the holder if the element was found and the element if it
        // was not, so it points at the half that failed. An add with "after" yields a text like:
        // no Team "Alpha" with a child Plan in base.mis.
        const std::string what = unmatched->mOp == Op::Set ? unmatched->mAttribute
                                 : unmatched->mOp == Op::Move && unmatched->mMoved ? unmatched->mInto.Describe()
                                                                                     : unmatched->mTarget.Describe();
        const std::string after = unmatched->mAfter.empty() ? "" : " with a child " + unmatched->mAfter;
        return Fail(error, unmatched->mLine, "no " + what + after + " in " + recipe.mBase);
    }
    std::ostringstream written;
    out.Write(written);
    edited = written.str();
    return true;
}

}  // namespace

bool ParseDescription(const std::string& text, std::vector<Recipe>& recipes, std::string& error) {
    // The statements, each with the lines of elements after it joined on.
    std::vector<std::pair<int, std::string>> statements;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // '#' starts a comment, but not inside elements.
        std::string trimmed = Trimmed(line);
        const std::size_t hash = trimmed.find('#');
        // Without a '<' the second find gives npos, the largest value, so any '#' on such a line
        // starts a comment. Trimming again removes the blanks that stood before it.
        if (hash != std::string::npos && hash < trimmed.find('<')) trimmed = Trimmed(trimmed.substr(0, hash));
        if (trimmed.empty()) continue;
        if (trimmed[0] != '<') {
            statements.emplace_back(number, trimmed);
        } else if (statements.empty()) {
            return Fail(error, number, "elements without an add or replace");
        } else {
            statements.back().second += "\n" + trimmed;
        }
    }
    // Points into recipes. The vector grows only while this is null, so a reallocation cannot
    // leave it dangling.
    Recipe* open = nullptr;
    for (const auto& [at, trimmed] : statements) {
        number = at;
        std::vector<std::string> words;
        std::string xml;
        if (!SplitWords(trimmed, words, xml)) return Fail(error, number, "an unclosed quote");
        if (words.empty()) return Fail(error, number, "elements without an add or replace");
        if (words[0] == "mission") {
            if (open) return Fail(error, number, "mission inside mission " + open->mOutput);
            if (words.size() != 4 || words[2] != "from" || !xml.empty())
                return Fail(error, number, "mission <out.mis> from <base.mis>");
            for (const Recipe& made : recipes) {
                // Output names have to be unique because a later mission can name an earlier
                // output as its base.
                if (made.mOutput == words[1]) return Fail(error, number, "mission " + words[1] + " a second time");
            }
            recipes.emplace_back();
            open = &recipes.back();
            open->mOutput = words[1];
            open->mBase = words[3];
            open->mLine = number;
        } else if (words[0] == "end") {
            if (!open || words.size() != 1) return Fail(error, number, open ? "end takes nothing" : "end without mission");
            open = nullptr;
        } else if (!open) {
            return Fail(error, number, words[0] + " outside a mission");
        } else if (!ParseStatement(words, xml, trimmed, number, *open, error)) {
            return false;
        }
    }
    // The error gives the line where the mission began, not the end of the text.
    if (open) return Fail(error, open->mLine, "mission " + open->mOutput + " without its end");
    return true;
}

bool MakeMission(const Recipe& recipe, const std::string& baseText, const std::string& scriptDirectory,
                 MissionFile& mission, std::string& error) {
    std::string edited;
    if (!EditBase(recipe, baseText, edited, error)) return false;
    std::istringstream in(edited);
    if (!mission.LoadFromStream(in)) return Fail(error, recipe.mLine, recipe.mOutput + " does not read as a mission");
    // With no script line, the mission keeps the script data it was loaded with.
    if (recipe.mScript.empty()) return true;
    std::string source;
    // "none" leaves source empty and still goes through the compiler, so the base's script is
    // replaced by what an empty source compiles to. Other names are relative to scriptDirectory
    // unless they start with '/'.
    if (recipe.mScript != "none") {
        const std::string path = recipe.mScript[0] == '/' ? recipe.mScript : scriptDirectory + "/" + recipe.mScript;
        std::ifstream file(path, std::ios::binary);
        if (!file) return Fail(error, recipe.mLine, "cannot read the script " + path);
        std::ostringstream text;
        text << file.rdbuf();
        source = text.str();
    }
    std::string reason;
    // Compiles straight into the loaded mission, so this has to come after LoadFromStream. When it
    // fails, mission is already filled, and the caller should go by the result.
    if (!scriptc::Compile(source, mission.GetScriptData(), reason))
        return Fail(error, recipe.mLine, "the script of " + recipe.mOutput + ": " + reason);
    return true;
}

}  // namespace missionmake
