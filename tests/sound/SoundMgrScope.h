// The game's sound manager for the life of a test's object: made and installed at construction,
// deleted at destruction. A fixture declares it before the simulated objects that attach to
// it, so that they detach first.
#pragma once

#include "sound/VokSoundMgr.h"

namespace sound_test {

class SoundMgrScope {
public:
    SoundMgrScope() : mMgr(VokSoundMgr::Create()) {}
    ~SoundMgrScope() { delete mMgr; }
    SoundMgrScope(const SoundMgrScope&) = delete;
    SoundMgrScope& operator=(const SoundMgrScope&) = delete;

    KQAudioControllerMgr& Controllers() { return mMgr->GetAudioControllerMgr(); }

private:
    VokSoundMgr* mMgr;
};

}  // namespace sound_test
