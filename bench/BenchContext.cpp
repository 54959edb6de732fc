// Notes every benchmark program prints in its context block, so that its figures are read
// the right way.
#include <benchmark/benchmark.h>

namespace {

// Registered before main runs; the library prints the notes with the machine's details.
[[maybe_unused]] const bool kNotesAdded = [] {
    benchmark::AddCustomContext(
        "allocation",
        "every operator new of the program goes through the memory tracker, in the standard-library "
        "counterparts too (std::map, std::function, std::string ...); heap-free ones (pugixml's pages, "
        "malloc) do not pay it");
    benchmark::AddCustomContext(
        "heap",
        "counterparts that give whole pages back to the C library each run (pugixml) also pay for the "
        "kernel's page faults; MALLOC_TRIM_THRESHOLD_=100000000 MALLOC_MMAP_THRESHOLD_=100000000 in the "
        "environment takes that out");
    return true;
}();

}  // namespace
