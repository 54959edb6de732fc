#include "human/motion/SoldierMotionBank.h"

#include <memory>

#include "assets/anim/MotionBank.h"
#include "core/text/KQString.h"
#include "hud/IVokUIDataMgr.h"

namespace {

// The bank once read, and whether it was tried (a bank that could not be read is not tried again).
struct SharedBank {
    std::unique_ptr<MotionBank> bank;
    bool tried = false;
};

SharedBank& Shared() {
    static SharedBank shared;
    return shared;
}

}  // namespace

MotionBank* GetSoldierMotionBank() {
    // The UI data manager's bank once it has one; the program's own read until then.
    if (IVokUIDataMgr* data = IVokUIDataMgr::Get(); data && data->GetMotionBank()) return data->GetMotionBank();
    SharedBank& shared = Shared();
    if (!shared.tried) {
        shared.tried = true;
        auto bank = std::make_unique<MotionBank>();
        if (bank->ReadMotionDataBank(KQString("motion\\motion.dat"))) shared.bank = std::move(bank);
    }
    return shared.bank.get();
}

void ForgetSoldierMotionBank() {
    SharedBank& shared = Shared();
    shared.bank.reset();
    shared.tried = false;
}
