// Test helpers of the data manager's tests: d: pointed at a directory of data files with
// a mod file system over it, fresh directories of files, and the sample data/ directory.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/files/KQModSystem.h"
#include "platform/kernel/KernelDrives.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace data_test {

namespace fs = std::filesystem;

// d: pointed at a directory with a mod file system over it, both put back afterwards.
class DataRoot {
public:
    explicit DataRoot(const fs::path& root) : mPrevious(plat::GetDriveRoot('d')) {
        plat::SetDriveRoot('d', root.string().c_str());
        mMods = std::make_unique<KQModSystem>();
        mMods->AddDiscMod();
    }
    ~DataRoot() {
        mMods.reset();
        plat::SetDriveRoot('d', mPrevious.c_str());
    }

private:
    std::string mPrevious;
    std::unique_ptr<KQModSystem> mMods;
};

// A fresh directory of files (name below the root, text).
using Files = std::vector<std::pair<std::string, std::string>>;
inline fs::path MakeDir(const Files& files) {
    static std::atomic<int> next{0};
    const fs::path root = fs::path(tavrin::test::UseTemporaryDrives()) / ("datamgr" + std::to_string(next++));
    fs::create_directories(root);
    for (const auto& [name, text] : files) {
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name, std::ios::binary) << text;
    }
    return root;
}

// The sample data directory of the source tree (empty when ctest did not say where).
inline fs::path SourceData() {
    const std::string source = tavrin::test::SourceDir();
    return source.empty() ? fs::path() : fs::path(source) / "data";
}

// How many mission files (.mis) the sample data directory holds: each is one lobby.
inline std::size_t SampleMissionFiles() {
    std::size_t count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(SourceData()))
        if (entry.is_regular_file() && entry.path().extension() == ".mis") ++count;
    return count;
}

}  // namespace data_test
