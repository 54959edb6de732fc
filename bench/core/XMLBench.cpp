// The XML reader against pugixml on the same texts: one mission-sized document (a few
// thousand placed units with attributes) and a set of small data files, each parsed
// whole into a tree and walked; the mission also with every value read. Pairs are registered side by side (…/KQXMLFile, …/pugixml).
// The pugixml half is built only when the library is installed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "core/text/KQXMLFile.h"

#if defined(TAVRIN_HAVE_PUGIXML)
#include <pugixml.hpp>
#endif

namespace {

// A read-only stream over text that is already in memory, so that no copy is timed.
class MemoryBuffer : public std::streambuf {
public:
    // Points the get area straight at the string's characters, so the string must outlive the
    // buffer and stay unchanged. The const_cast is there because setg takes char*; no put area is
    // set, so nothing is written through it. Reading past the last character gives end of file, as
    // underflow isn't overridden.
    explicit MemoryBuffer(const std::string& text) {
        char* begin = const_cast<char*>(text.data());
        setg(begin, begin, begin + text.size());
    }
};

// Makes three numbers, each closed by a semicolon, that vary with i: 123 gives
// "123.23;-123.50;4.00;". The different moduli keep neighbouring entries from sharing the same
// text.
std::string Vector(int i) {
    return std::to_string(i % 500) + "." + std::to_string(i % 100) + ";" + std::to_string(-(i % 300)) + ".50;" +
           std::to_string(i % 7) + ".00;";
}

// A mission-like document in the writer's layout: companies of platoons of teams of
// actors, then zones and waypoints, every entry with its attributes. Scale 1 gives some
// 290 KB, scale 10 some 3 MB.
std::string MakeMission(int scale = 1) {
    std::string text = "<MissionFile>\n\t<VersionNumber>2.000000</VersionNumber>\n\t<Units>\n";
    // One counter runs through units, waypoints and zones, so no VeskId repeats within a document.
    int id = 1;
    // Each company holds 4 platoons, 16 teams and 64 actors, 85 units with itself. Scale 1 thus
    // has 1020 units, and with 1500 waypoints and 300 zones the ids run from 1 to 2820.
    for (int c = 0; c < 12 * scale; ++c) {
        text += "\t\t<Company VeskId = \"" + std::to_string(id++) + "\" ScriptId = \"0\" Name = \"Company " +
                std::to_string(c) + "\" Allied = \"" + (c % 2 ? "Enemy" : "Allied") + "\">\n";
        for (int p = 0; p < 4; ++p) {
            text += "\t\t\t<Platoon VeskId = \"" + std::to_string(id++) + "\" Name = \"Platoon\">\n";
            for (int t = 0; t < 4; ++t) {
                // The &amp; entity gives the reader an escape to handle in each team's name.
                text += "\t\t\t\t<Team VeskId = \"" + std::to_string(id++) + "\" Name = \"Team &amp; co\" Plan = \"7\">\n";
                for (int a = 0; a < 4; ++a) {
                    text += "\t\t\t\t\t<Actor VeskId = \"" + std::to_string(id) + "\" Name = \"Soldier " +
                            std::to_string(id) +
                            "\" CharacterModelSetFile = \"rifleman_woodland\" WeaponSetFile = \"rifleman\" Pos = \"" +
                            Vector(id) + "\" Facing = \"1.5708\" Lvl = \"0\"/>\n";
                    // Advanced only after the entry is complete, because the actor's VeskId, name
                    // and position all use the same id. The first actor gets 4, after its company,
                    // platoon and team.
                    ++id;
                }
                text += "\t\t\t\t</Team>\n";
            }
            text += "\t\t\t</Platoon>\n";
        }
        text += "\t\t</Company>\n";
    }
    text += "\t</Units>\n\t<WaypointList>\n";
    for (int w = 0; w < 1500 * scale; ++w) {
        text += "\t\t<Waypoint VeskId = \"" + std::to_string(id++) + "\" Pos = \"" + Vector(w) + "\" Radius = \"2.5\"/>\n";
    }
    text += "\t</WaypointList>\n\t<ZoneList>\n";
    for (int z = 0; z < 300 * scale; ++z) {
        // Zones carry their values as text in child elements, where units and waypoints use
        // attributes, so both forms are parsed.
        text += "\t\t<Zone VeskId = \"" + std::to_string(id++) + "\">\n\t\t\t<Name>Zone " + std::to_string(z) +
                "</Name>\n\t\t\t<Pos>" + Vector(z) + "</Pos>\n\t\t\t<Extent>" + Vector(z + 1) +
                "</Extent>\n\t\t</Zone>\n";
    }
    text += "\t</ZoneList>\n</MissionFile>\n";
    return text;
}

// Small data files like a projectile or gun file: a dozen text elements and one group.
std::vector<std::string> MakeSmallFiles() {
    std::vector<std::string> files;
    // Each file has 18 elements and no attributes, so the cost of starting and ending a parse
    // weighs far more than in the mission.
    for (int f = 0; f < 200; ++f) {
        std::string text = "<ProjectileFile>\n\t<VersionNumber>2.1</VersionNumber>\n";
        text += "\t<Type>" + std::to_string(f % 2) + "</Type>\n";
        text += "\t<NameToken>PRJ_ITEM_" + std::to_string(f) + "</NameToken>\n";
        text += "\t<ModelFileName>item_" + std::to_string(f) + ".pob</ModelFileName>\n";
        const char* floats[] = {"Weight", "AirResistanceConstant", "DelayTime", "InitialVelocity", "BlastRadius"};
        for (const char* name : floats) {
            // The std::string around the first literal is needed: two const char* operands can't
            // be joined with +.
            text += std::string("\t<") + name + ">" + std::to_string(f % 13) + ".250000</" + name + ">\n";
        }
        text += "\t<IsDirectional>FALSE</IsDirectional>\n\t<CombatCoefficient>\n";
        for (int k = 0; k < 6; ++k) text += "\t\t<CombatCoefficientV" + std::to_string(k) + ">0.500000</CombatCoefficientV" + std::to_string(k) + ">\n";
        text += "\t</CombatCoefficient>\n</ProjectileFile>\n";
        files.push_back(text);
    }
    return files;
}

// Made on the first call and kept, so the readers of both libraries get identical text.
const std::string& Mission() {
    static const std::string text = MakeMission();
    return text;
}
// Scale 10 multiplies the companies, waypoints and zones, not the depth of the tree, so comparing
// it with Mission shows how parsing scales with length.
const std::string& LargeMission() {
    static const std::string text = MakeMission(10);
    return text;
}
const std::vector<std::string>& SmallFiles() {
    static const std::vector<std::string> files = MakeSmallFiles();
    return files;
}
// Gives the bytes of one pass over all the files, which is what one iteration of the small-file
// benchmarks parses.
std::int64_t Bytes(const std::vector<std::string>& files) {
    std::int64_t total = 0;
    for (const std::string& file : files) total += static_cast<std::int64_t>(file.size());
    return total;
}

// Elements and attributes of a tree, read the way a data-file reader walks it.
std::uint32_t Walk(const KQXMLTag* tag) {
    // Counts the tag itself and its attributes, then recurses into the children. Siblings are
    // followed only from a first child, so those of the starting tag aren't counted. Recursion
    // goes as deep as the tree, six levels for an actor in the mission.
    std::uint32_t count = 1 + tag->GetNumAttributes();
    for (const KQXMLTag* child = tag->GetFirstChild(); child; child = child->GetNext()) count += Walk(child);
    return count;
}

// The same walk reading every attribute value and content, as a data-file reader does:
// values are made when first read, so this is the whole cost of a loaded document.
std::uint32_t WalkValues(const KQXMLTag* tag) {
    // Adds text lengths to the count so that each value read affects the result. The sum is
    // therefore no node count and isn't reported as one.
    std::uint32_t count = 1 + tag->GetContent().Length();
    for (std::uint32_t i = 0; i < tag->GetNumAttributes(); ++i) count += tag->GetAttribute(i).GetValue().Length();
    for (const KQXMLTag* child = tag->GetFirstChild(); child; child = child->GetNext()) count += WalkValues(child);
    return count;
}

// Parses the text, finds the named root and walks it, all within the caller's timing, as is the
// destruction of the tree. Returns 0 when the parse fails or the root is missing; a successful
// walk gives at least 1, so a "nodes" counter of 0 reveals a failure.
std::uint32_t ParseKQ(const std::string& text, const char* rootName, bool readValues = false) {
    // Declared in order of dependence: the stream reads from the buffer, and the file, declared
    // last, is destroyed first.
    MemoryBuffer buffer(text);
    std::istream in(&buffer);
    KQXMLFile file;
    if (!file.Parse(in)) return 0;
    const KQXMLTag* root = file.GetRootTag(rootName);
    if (!root) return 0;
    return readValues ? WalkValues(root) : Walk(root);
}

void MissionKQXMLFile(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ParseKQ(Mission(), "MissionFile"));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Mission().size()));
    // One more parse after the loop, outside the timing, to report the size of the tree.
    state.counters["nodes"] = ParseKQ(Mission(), "MissionFile");
}
void SmallFilesKQXMLFile(benchmark::State& state) {
    for (auto _ : state) {
        // One iteration covers all 200 files, so the reported time is for the whole set, not for
        // one file.
        for (const std::string& file : SmallFiles()) benchmark::DoNotOptimize(ParseKQ(file, "ProjectileFile"));
    }
    state.SetBytesProcessed(state.iterations() * Bytes(SmallFiles()));
}
BENCHMARK(MissionKQXMLFile)->Name("XMLParse/Mission/KQXMLFile")->Unit(benchmark::kMicrosecond);
void LargeMissionKQXMLFile(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ParseKQ(LargeMission(), "MissionFile"));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(LargeMission().size()));
    state.counters["nodes"] = ParseKQ(LargeMission(), "MissionFile");
}
BENCHMARK(LargeMissionKQXMLFile)->Name("XMLParse/Mission3MB/KQXMLFile")->Unit(benchmark::kMicrosecond);
// Passing true selects WalkValues. The difference from MissionKQXMLFile is the price of reading
// the values.
void MissionValuesKQXMLFile(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ParseKQ(Mission(), "MissionFile", true));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Mission().size()));
}
BENCHMARK(MissionValuesKQXMLFile)->Name("XMLParseAndReadValues/Mission/KQXMLFile")->Unit(benchmark::kMicrosecond);

#if defined(TAVRIN_HAVE_PUGIXML)
// Overload of Walk for pugixml, counting the same things. Text is a node of its own there, so
// children other than elements are skipped. The scale 1 mission comes to 14,621: 2,820 units,
// waypoints and zones, 900 zone children, 5 enclosing elements and 10,896 attributes.
std::uint32_t Walk(const pugi::xml_node& node) {
    std::uint32_t count = 1;
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) ++count;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) count += Walk(child);
    }
    return count;
}

// pugixml hands out values as C strings, so strlen stands in for the Length calls of the other
// version and touches each character.
std::uint32_t WalkValues(const pugi::xml_node& node) {
    std::uint32_t count = 1;
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute())
        count += static_cast<std::uint32_t>(std::strlen(attribute.value()));
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            count += WalkValues(child);
        } else if (child.type() == pugi::node_pcdata) {
            // An element's text sits in child nodes here, so it is added while walking the
            // children and not through a content call on the element.
            count += static_cast<std::uint32_t>(std::strlen(child.value()));
        }
    }
    return count;
}

std::uint32_t ParsePugi(const std::string& text, const char* rootName, bool readValues = false) {
    pugi::xml_document document;
    // load_buffer parses a private copy and leaves the shared text unchanged for the next
    // iteration; load_buffer_inplace would modify it.
    if (!document.load_buffer(text.data(), text.size())) return 0;
    const pugi::xml_node root = document.child(rootName);
    // child returns an empty node when the name isn't found, and that tests as false.
    if (!root) return 0;
    return readValues ? WalkValues(root) : Walk(root);
}

void MissionPugixml(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ParsePugi(Mission(), "MissionFile"));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Mission().size()));
    // Should agree with the KQXMLFile counter for the same text; a difference means that the two
    // walks don't do the same work.
    state.counters["nodes"] = ParsePugi(Mission(), "MissionFile");
}
void SmallFilesPugixml(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& file : SmallFiles()) benchmark::DoNotOptimize(ParsePugi(file, "ProjectileFile"));
    }
    state.SetBytesProcessed(state.iterations() * Bytes(SmallFiles()));
}
BENCHMARK(MissionPugixml)->Name("XMLParse/Mission/pugixml")->Unit(benchmark::kMicrosecond);
void LargeMissionPugixml(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ParsePugi(LargeMission(), "MissionFile"));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(LargeMission().size()));
    state.counters["nodes"] = ParsePugi(LargeMission(), "MissionFile");
}
BENCHMARK(LargeMissionPugixml)->Name("XMLParse/Mission3MB/pugixml")->Unit(benchmark::kMicrosecond);
// Counterpart of MissionValuesKQXMLFile, without a "nodes" counter because the walk returns summed
// lengths.
void MissionValuesPugixml(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ParsePugi(Mission(), "MissionFile", true));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Mission().size()));
}
BENCHMARK(MissionValuesPugixml)->Name("XMLParseAndReadValues/Mission/pugixml")->Unit(benchmark::kMicrosecond);
#endif

// Registered down here so that the small-file pair stands together in the results, as benchmarks
// run in the order of registration.
BENCHMARK(SmallFilesKQXMLFile)->Name("XMLParse/200SmallFiles/KQXMLFile")->Unit(benchmark::kMicrosecond);
#if defined(TAVRIN_HAVE_PUGIXML)
BENCHMARK(SmallFilesPugixml)->Name("XMLParse/200SmallFiles/pugixml")->Unit(benchmark::kMicrosecond);
#endif

// Writing the mission tree back in the engine's layout.
void MissionWrite(benchmark::State& state) {
    // The mission is parsed once before the loop, so only writing is timed. The buffer refers to
    // the static string that Mission keeps.
    MemoryBuffer buffer(Mission());
    std::istream in(&buffer);
    KQXMLFile file;
    file.Parse(in);
    // The tree comes from file, which therefore stays in scope until the last write.
    const KQXMLTag* root = file.GetRootTag("MissionFile");
    for (auto _ : state) {
        std::string out;
        // Room for the whole text is set aside first and moved into the stream, to spare it
        // growing step by step where the library's constructor takes over the buffer.
        out.reserve(Mission().size());
        std::ostringstream stream(std::move(out));
        KQXMLFile::WriteTree(stream, root);
        // The write position depends on all that was written, so using it keeps the output from
        // being discarded.
        benchmark::DoNotOptimize(stream.tellp());
    }
    // The rate is based on the size of the source text, not on the bytes written.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Mission().size()));
}
BENCHMARK(MissionWrite)->Name("XMLWrite/Mission/KQXMLFile")->Unit(benchmark::kMicrosecond);

}  // namespace
