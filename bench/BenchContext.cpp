// Notes every benchmark program prints in its context block, so that its figures are read
// the right way.
#include <benchmark/benchmark.h>

namespace {

// Registered before main runs; the library prints the notes with the machine's details.
[[maybe_unused]] const bool kNotesAdded = [] {
    benchmark::AddCustomContext(
        "allocation",
        "every operator new of the program goes through the memory tracker; the core containers' "
        "standard-library counterparts (std::vector, std::map, std::string) allocate from the C library's "
        "heap as in a program without it (bench/SystemAllocator.h), the others (std::function ...) still "
        "pay it; heap-free ones (pugixml's pages, malloc) do not");
    benchmark::AddCustomContext(
        "heap",
        "counterparts that give whole pages back to the C library each run (pugixml) also pay for the "
        "kernel's page faults; MALLOC_TRIM_THRESHOLD_=100000000 MALLOC_MMAP_THRESHOLD_=100000000 in the "
        "environment takes that out");
    return true;
}();

}  // namespace
