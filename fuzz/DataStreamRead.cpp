// Reads arbitrary bytes as the binary forms of the campaign state and of mission script
// data (full and objective forms). A read either succeeds, and then writes back exactly
// GetStreamSize bytes, or fails the stream without raising the file error; every actor
// data record is given back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "data/campaign/CampaignStateFile.h"
#include "data/script/ScriptData.h"
#include "state/IVokDataMgr.h"
#include "core/files/KQFileException.h"

class ActorData {};

namespace {

// Knows one character game set, "a.cgs", with its model set "a_woods.cms".
class FuzzDataMgr : public IVokDataMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    ActorData* CreateActorData() override {
        ActorData* actor = new ActorData;
        mLive.insert(actor);
        return actor;
    }
    void DestroyActorData(ActorData* actor) override {
        if (actor && mLive.erase(actor) != 1) std::abort();
        delete actor;
    }
    std::uint16_t GetCharacterGameSetIndex(const KQString& path) override {
        if (path == "a.cgs") return 0;
        throw KQFileException();
    }
    void GetCharacterModelSetNameForGameSet(const KQString&, KQString& modelSet) override { modelSet = "a_woods.cms"; }
    std::uint16_t GetCharacterModelSetIndex(const KQString&) override { return 0; }
    bool FillActorData(ActorData* actor, const KQString&, std::uint16_t, std::uint16_t) override { return actor != nullptr; }
    std::size_t Live() const { return mLive.size(); }

private:
    std::set<ActorData*> mLive;
};

template <typename Object, typename ReadFn, typename WriteFn, typename SizeFn>
void Check(const std::string& bytes, ReadFn read, WriteFn write, SizeFn size) {
    Object object;
    std::istringstream in(bytes);
    read(object, in);
    if (!in) return;
    std::ostringstream out;
    write(object, out);
    if (out.str().size() != size(object)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    static FuzzDataMgr manager;
    IVokDataMgr::Set(&manager);
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    Check<CampaignStateFile>(
        bytes, [](CampaignStateFile& s, std::istream& in) { s.Read(in); },
        [](const CampaignStateFile& s, std::ostream& out) { s.Write(out); },
        [](const CampaignStateFile& s) { return s.GetStreamSize(); });
    if (manager.Live() != 0) std::abort();

    Check<ScriptData>(
        bytes, [](ScriptData& s, std::istream& in) { s.Read(in); },
        [](const ScriptData& s, std::ostream& out) { s.Write(out); },
        [](const ScriptData& s) { return s.GetStreamSize(); });
    Check<ScriptData>(
        bytes, [](ScriptData& s, std::istream& in) { s.ReadObjectiveStream(in); },
        [](const ScriptData& s, std::ostream& out) { s.WriteObjectiveStream(out); },
        [](const ScriptData& s) { return s.GetObjectiveStreamSize(); });
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
