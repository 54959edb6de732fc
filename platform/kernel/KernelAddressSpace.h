// The process's address space as the memory report shows it: its whole size and the
// part that is mapped now.
#pragma once

#include <cstdint>

namespace plat {

struct AddressSpaceStatus {
    std::uint64_t total = 0;      // bytes a process may map (its limit, else the user address space)
    std::uint64_t available = 0;  // bytes of it not mapped now
};

// False (and zeros) when the figures cannot be read.
bool GetAddressSpaceStatus(AddressSpaceStatus& status);

}  // namespace plat
