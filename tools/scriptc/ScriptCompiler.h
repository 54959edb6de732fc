// ScriptCompiler: our text form of a mission script, compiled into the "ScriptCompiled" text and
// the dependency list of the mission's script data, and a compiled script turned back into it.
//
// The form, one item a line ('#' starts a comment; blank lines separate paragraphs):
//   depend <kind> <script id> <name>      a setup entity the script binds by name (kind Actor,
//                                          Team, Platoon, Company, Vehicle, Plan, Zone, Object,
//                                          Effect or Barrage; the name is the rest of the line)
//   table <n>                             the string table its localised strings are entries 0, 1, ...
//                                          of, in the order of their ids (without it: none, -1)
//   string <id> <prefix><text>            a string table entry (prefix L: localised; in a block
//                                          too, when it has a text)
//   block <id> <trigger> [param ...]      a block: trigger by name (TimeElapsed) or number; an
//                                          integer parameter, or a float written with a point
//   then one operation a line:            nop | int N | float F | bool true|false | string N
//                                          | query N | response N   (queries and responses by id,
//                                          or by a name without spaces)
#pragma once

#include <string>

class ScriptData;

namespace scriptc {

// Compiles the source into the script data (its compiled text, dependency list and source);
// false with the line and the reason in error, the data unchanged.
bool Compile(const std::string& source, ScriptData& data, std::string& error);

// The source of the data's compiled script and dependency list, as Compile reads it; false
// when the compiled text does not decode.
bool Decompile(const ScriptData& data, std::string& source, std::string& error);

}  // namespace scriptc
