#include "DataTestSupport.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/kernel/KernelDrives.h"
#include "core/files/KQFileException.h"
#include "support/TestDrives.h"

namespace tavrin::test {

namespace {
// The position is the index into mRoots and mPrevious: 0 is d:, 1 is z:. Read and Write rely on
// this order.
constexpr char kDrives[2] = {'d', 'z'};
// Numbers the directories data0, data1 and so on, so fixtures in one process do not see each
// other's files.
std::atomic<int> gNextDrive{0};
}  // namespace

DataDrive::DataDrive(std::initializer_list<File> files) {
    const std::string base = UseTemporaryDrives() + "/data" + std::to_string(gNextDrive++);
    for (int i = 0; i < 2; ++i) {
        // Has to be read before SetDriveRoot below replaces it.
        mPrevious[i] = plat::GetDriveRoot(kDrives[i]);
        mRoots[i] = base + "/" + kDrives[i];
        std::filesystem::create_directories(mRoots[i]);
        plat::SetDriveRoot(kDrives[i], mRoots[i].c_str());
    }
    for (const auto& [name, text] : files) Write(name, text);
    mMods = std::make_unique<KQModSystem>();
    mMods->AddDiscMod();
}

DataDrive::~DataDrive() {
    // The mod system goes first, while the drives still point at the directories it was built
    // over.
    mMods.reset();
    for (int i = 0; i < 2; ++i) plat::SetDriveRoot(kDrives[i], mPrevious[i].c_str());
}

// Binary mode keeps line ends as they were written. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string DataDrive::Read(char drive, const std::string& name) const {
    std::ifstream in(mRoots[drive == 'z' ? 1 : 0] + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void DataDrive::Write(const std::string& name, const std::string& text) {
    std::ofstream out(mRoots[0] + "/" + name, std::ios::binary);
    out << text;
}

FakeActorSource::FakeActorSource(std::vector<std::string> gameSets)
    : mGameSets(std::move(gameSets)), mPrevious(IKQActorSource::Set(this)) {}

FakeActorSource::~FakeActorSource() {
    IKQActorSource::Set(mPrevious);
    EXPECT_TRUE(mLive.empty()) << mLive.size() << " actor data records were never given back";
    for (ActorData* actor : mLive) delete actor;
}

ActorData* FakeActorSource::CreateActorData() {
    ActorData* actor = new ActorData;
    mLive.insert(actor);
    return actor;
}

// Null is accepted and ignored. The fill entry goes with the record, so a later record at the same
// address does not inherit its indices.
void FakeActorSource::DestroyActorData(ActorData* actor) {
    if (!actor) return;
    EXPECT_EQ(mLive.erase(actor), 1u) << "a record given back twice or never handed out";
    mFilled.erase(actor);
    delete actor;
}

std::uint16_t FakeActorSource::GetCharacterGameSetIndex(const KQString& path) {
    for (std::size_t i = 0; i < mGameSets.size(); ++i) {
        if (mGameSets[i] + ".cgs" == path.CStr()) return static_cast<std::uint16_t>(i);
    }
    throw KQFileException();
}

// Model set indices start at 100, so they cannot pass for game set indices in a short list: the
// second set has game index 1 and model index 101. A dropped model set throws although its game
// set is still found.
std::uint16_t FakeActorSource::GetCharacterModelSetIndex(const KQString& path) {
    for (std::size_t i = 0; i < mGameSets.size(); ++i) {
        const std::string name = mGameSets[i] + "_woods.cms";
        if (name == path.CStr() && !mMissingModelSets.count(name)) return static_cast<std::uint16_t>(100 + i);
    }
    throw KQFileException();
}

void FakeActorSource::GetCharacterModelSetNameForGameSet(const KQString& gameSet, KQString& modelSet) {
    std::string name = gameSet.CStr();
    // Replaces the extension, so "a.cgs" gives "a_woods.cms". Without a dot, rfind answers npos
    // and the whole name is kept.
    name = name.substr(0, name.rfind('.')) + "_woods.cms";
    modelSet = name.c_str();
}

bool FakeActorSource::FillActorData(ActorData* actor, const KQString& gameSetName, std::uint16_t gameSetIndex,
                                std::uint16_t modelSetIndex) {
    if (!actor) return false;
    actor->SetFileName(gameSetName);
    mFilled[actor] = {gameSetIndex, modelSetIndex};
    return true;
}

// A record that was not filled, or was already given back, answers kNullDataIndex.
std::uint16_t FakeActorSource::GameSetOf(const ActorData* actor) const {
    const auto found = mFilled.find(actor);
    return found == mFilled.end() ? kNullDataIndex : found->second.first;
}

std::uint16_t FakeActorSource::ModelSetOf(const ActorData* actor) const {
    const auto found = mFilled.find(actor);
    return found == mFilled.end() ? kNullDataIndex : found->second.second;
}

}  // namespace tavrin::test
