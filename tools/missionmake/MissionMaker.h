// MissionMaker: a mission written as another mission plus a few edits of its units, forces and
// placements (our text form), through the game's own mission reader and writer.
//
// The form, one statement a line ('#' starts a comment); names with spaces are quoted:
//   mission <out.mis> from <base.mis>     a mission until "end": the base's elements, edited
//     set <Field> <text>                  a field of the shell or the engine (the rest of the line)
//     script <source.txt> | none          the script compiled from a scriptc source (relative to
//                                         the description), or no script at all
//     drop <Element> [<name>]             every element of that kind (of that Name), with what it
//                                         holds; a team, vehicle or waypoint loses a dropped plan
//     move <Element> <name> into <Element> <name>     an element, with what it holds, to the end
//                                         of another
//     place <Element> <name> <x> <y> [<z>]            its Pos
//     zone <name> <x0> <y0> <x1> <y1>     a zone's corners (Pos0 and Pos1)
//     attr <Element> <name> <Attribute> <value>       any attribute ("" removes it)
//     add <Element> [<name>] [after <Child>] <xml>    elements into another, after its first child
//                                         of that kind or at its end; a list the mission lacks
//                                         ("ReferencePointList") is made in the engine section
//     replace <Element> <name> <xml>      the element replaced by others
//   end
// The <xml> of add and replace is the mission file's own form; it goes on over the lines after
// it that start with '<'. Every edit must find what it names in the base: a change of the base
// that leaves an edit without its element fails the description rather than the mission.
#pragma once

#include <memory>
#include <string>
#include <vector>

class MissionFile;

namespace missionmake {

struct Statement;

// One mission of a description.
struct Recipe {
    Recipe();
    ~Recipe();
    Recipe(Recipe&&) noexcept;
    Recipe& operator=(Recipe&&) noexcept;

    std::string mOutput;  // the mission file's name
    std::string mBase;    // the mission it starts from
    std::string mScript;  // the script source's path, "none", or empty (the base's script)
    std::vector<std::unique_ptr<Statement>> mStatements;
    int mLine = 0;
};

// Reads a description; false with "line N: reason" in error.
bool ParseDescription(const std::string& text, std::vector<Recipe>& recipes, std::string& error);

// The base mission's text edited by the recipe, read into the mission at Editor depth, with
// the recipe's script compiled from scriptDirectory (where relative script paths start).
// False with the reason in error (an edit that finds nothing, a snippet or script that does
// not read).
bool MakeMission(const Recipe& recipe, const std::string& baseText, const std::string& scriptDirectory,
                 MissionFile& mission, std::string& error);

}  // namespace missionmake
