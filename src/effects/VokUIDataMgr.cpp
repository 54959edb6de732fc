/*
 * Prepares the bones and motions of the menu characters and owns the characters themselves.
 * Initialize builds the bone lists and empty banks, then tries to read each bank whole; if the
 * human bank fails, LoadMotions fills it file by file from a fixed table of ids and flags, and the
 * result is written out. The message handlers come last and serve one purpose, to make the
 * characters release what they hold when the game leaves client mode. Shutdown only detaches the
 * handlers and shuts the base manager down; the destructor frees the rest.
 */
#include "effects/VokUIDataMgr.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "assets/anim/BoneList.h"
#include "assets/anim/MotionBank.h"
#include "assets/anim/MotionLoader.h"
#include "assets/anim/MotionNames.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "core/memory/KQMemoryLog.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "effects/ui/UICamera.h"
#include "effects/ui/UIHuman.h"
#include "platform/kernel/KernelFileSystem.h"

namespace {

// A name's position here becomes its bone index in mBoneList, so moving a name renumbers the bones
// for the loader.
constexpr const char* kHumanBones[VokUIDataMgr::kNumHumanBones] = {
    "root_pelvis", "L_thigh",    "L_calf",     "L_foot",    "L_toe",   "R_thigh",    "R_calf",
    "R_foot",      "R_toe",      "stomach",    "chest",     "L_clavicle", "L_upperarm", "L_forearm",
    "L_roll",      "L_hand",     "neck",       "head",      "R_clavicle", "R_upperarm", "R_forearm",
    "R_roll",      "R_hand",     "Eyes",       "Mouth",     "Forehead",
};

// The loader option bit 19 of a row's flags selects: the root's velocity taken out in x and y.
constexpr std::uint32_t kExtractVelocityFlag = 1u << 19;
// The flags of every row the table does not name otherwise: the t-pose's.
constexpr std::uint32_t kDefaultMotionFlags = 0x01C00001u;
// Compared with bits 16 to 23 of a game state in OnMessage.
constexpr std::uint8_t kClientMode = 3;

// A motion that travels (a walk, run or jog, or a side step, by its name) also has its root's
// steady movement taken out, as the bank's does.
bool Travels(const char* name) {
    // The marks are looked for anywhere in the name, not just at its end, so a name that merely
    // contains "_run" counts as travelling.
    if (!name) return false;
    for (const char* gait : {"_wlk", "_run", "_jog", "_ss"})
        if (std::strstr(name, gait)) return true;
    return false;
}

// Ids listed here take their flags as written, and their names are not looked at. 55 gets the
// default flags plus bit 19, the same 0x01C80001 a travelling motion ends up with; none of the
// other listed values has that bit.
std::uint32_t FlagsOf(std::uint16_t id) {
    switch (id) {
        case 55: return 0x01C80001u;
        case 397: return 0x01400121u;
        case 264:
        case 265:
        case 266:
        case 267:
        case 268: return 0x00A00001u;
        case 545: return 0x01402000u;
        case 546: return 0x00002000u;
        default: break;
    }
    const bool travels = Travels(GetMotionName(static_cast<MotionNameType>(id)));
    return travels ? kDefaultMotionFlags | kExtractVelocityFlag : kDefaultMotionFlags;
}

// The ids in load order: the check ids, the two death markers and 204 and 205 are never
// loaded, and 198 is loaded twice.
constexpr std::array<std::uint16_t, VokUIDataMgr::kNumMotionRows + 1> MakeMotionOrder() {
    // The size is fixed by kNumMotionRows, so the ranges below must add up to exactly 547 ids. One
    // too many writes past the array, which a constant expression does not allow; one too few
    // leaves a 0 in the last place, and the static_assert fails.
    std::array<std::uint16_t, VokUIDataMgr::kNumMotionRows + 1> ids{};
    std::uint32_t n = 0;
    // Both ends are included: add(459, 460) puts in two ids.
    const auto add = [&](std::uint16_t first, std::uint16_t last) {
        for (std::uint16_t id = first; id <= last; ++id) ids[n++] = id;
    };
    add(1, 198);
    // Starts at 198 again, which the range above has already put in; LoadMotion skips the second
    // one.
    add(198, 203);
    add(206, 395);
    add(397, 452);
    add(459, 460);
    add(487, 491);
    // The order decides only when a motion is loaded. Its slot in the bank is found by its id, so
    // 487 to 491 coming before 461 does not move them.
    add(461, 486);
    add(492, 541);
    add(544, 552);
    add(454, 454);
    add(453, 453);
    add(455, 457);
    ids[n++] = static_cast<std::uint16_t>(kMotionNameCheck_End);
    return ids;
}

constexpr std::array<std::uint16_t, VokUIDataMgr::kNumMotionRows + 1> kMotionOrder = MakeMotionOrder();
static_assert(kMotionOrder[VokUIDataMgr::kNumMotionRows] == kMotionNameCheck_End, "547 rows, then the end");

// Built on the first call, as the flags depend on the motion names, and kept for the rest of the
// run, so pointers into it stay good.
const std::array<VokUIDataMgr::MotionRow, VokUIDataMgr::kNumMotionRows + 1>& MotionTable() {
    static const auto rows = [] {
        std::array<VokUIDataMgr::MotionRow, VokUIDataMgr::kNumMotionRows + 1> table{};
        for (std::uint32_t i = 0; i < VokUIDataMgr::kNumMotionRows; ++i)
            table[i] = {kMotionOrder[i], FlagsOf(kMotionOrder[i])};
        // The end row stops the loop in LoadMotions; its flags are not used there.
        table[VokUIDataMgr::kNumMotionRows] = {static_cast<std::uint16_t>(kMotionNameCheck_End), 0};
        return table;
    }();
    return rows;
}

// Without a mod system every file counts as missing, so Initialize then goes on to load the
// motions one by one.
bool Exists(const char* name) {
    const KQModSystem* mods = KQModSystem::Get();
    return mods && mods->FindFile(KQString(name), nullptr);
}

// Whether the motion's file is there, as the loader looks for it.
bool HasMotionFile(const char* name) {
    KQString path(name);
    path.ToLower();
    KQChangeFileExtension(path, "smt");
    return Exists(path.CStr());
}

using Handler = KQGameMessageHandler<VokUIDataMgr>;

}  // namespace

// The rows run up to the one whose id is kMotionNameCheck_End, so a caller can walk them without
// knowing the count.
const VokUIDataMgr::MotionRow* VokUIDataMgr::GetMotionTable() { return MotionTable().data(); }

VokUIDataMgr* VokUIDataMgr::Create() {
    return IVokUIDataMgr::Fill<VokUIDataMgr>([] { return new VokUIDataMgr(); });
}

// The handlers go first, so that no message can reach OnMessage while the characters it walks
// through are being deleted.
VokUIDataMgr::~VokUIDataMgr() {
    UnregisterMessageHandlers();
    delete mMotionBank;
    delete mTreadsMotionBank;
    delete mBoneList;
    delete mTreadsBoneList;
    delete mUICamera;
    // The characters are expected to be gone by now, through DeleteUIHuman. Any still in the list
    // are freed here, and pointers to them held elsewhere are dead from then on.
    KQASSERT_TEXT(mUIHumans.Size() == 0, "mUIHumans.Size() == 0");
    for (UIHuman* human : mUIHumans) delete human;
    mUIHumans.Clear();
    IVokUIDataMgr::Vacate(this);
}

// Must run before the banks are read or loaded. Each list and bank is made only if it is missing,
// so those from an earlier call are kept.
void VokUIDataMgr::CreateListsAndBanks() {
    KQASSERT_TEXT(mTreadsBoneList == nullptr, "mTreadsBoneList == NULL");
    if (!mTreadsBoneList) {
        mTreadsBoneList = new BoneList();
        mTreadsBoneList->SetNumBones(kNumTreadsBones);
        mTreadsBoneList->SetBoneName(0, KQString("root_pelvis"));
        char name[8];
        // Bone 0 is the root, then each wheel takes a left and a right bone: wheel 3 has 5 and 6,
        // wheel 7 has 13 and 14. The list therefore needs 15 places. The longest name here takes 7
        // of the buffer's 8 bytes.
        for (std::uint16_t wheel = 1; wheel <= 7; ++wheel) {
            std::snprintf(name, sizeof name, "lbone%u", static_cast<unsigned>(wheel));
            mTreadsBoneList->SetBoneName(static_cast<std::uint16_t>(2 * wheel - 1), KQString(name));
            std::snprintf(name, sizeof name, "rbone%u", static_cast<unsigned>(wheel));
            mTreadsBoneList->SetBoneName(static_cast<std::uint16_t>(2 * wheel), KQString(name));
        }
    }
    KQASSERT_TEXT(mBoneList == nullptr, "mBoneList == NULL");
    if (!mBoneList) {
        mBoneList = new BoneList();
        mBoneList->SetNumBones(kNumHumanBones);
        for (std::uint16_t i = 0; i < kNumHumanBones; ++i) mBoneList->SetBoneName(i, KQString(kHumanBones[i]));
    }
    KQASSERT_TEXT(mMotionBank == nullptr, "mMotionBank == NULL");
    if (!mMotionBank) {
        mMotionBank = new MotionBank();
        mMotionBank->SetNumMotions(kNumMotions);
    }
    KQASSERT_TEXT(mTreadsMotionBank == nullptr, "mTreadsMotionBank == NULL");
    if (!mTreadsMotionBank) {
        mTreadsMotionBank = new MotionBank();
        mTreadsMotionBank->SetNumMotions(1);
    }
}

std::int32_t VokUIDataMgr::Initialize() {
    // If the base manager fails, nothing is built or registered, and its status goes back to the
    // caller.
    if (const std::int32_t status = KQManager::Initialize(); status != 0) {
        mInitialized = false;
        return status;
    }
    CreateListsAndBanks();
    // A bank that does not read whole is reported by its reader; the motions are then
    // loaded one by one.
    mMotionBankRead = Exists("motion.dat") && mMotionBank->ReadMotionDataBank(KQString("motion\\motion.dat"));
    mTreadsBankRead =
        Exists("treadsmotion.dat") && mTreadsMotionBank->ReadMotionDataBank(KQString("motion\\treadsmotion.dat"));
    // The banks' directory on d: (a write does not make it).
    if (!mMotionBankRead || !mTreadsBankRead) plat::CreateDirectory("d:\\motion");
    if (!mMotionBankRead) {
        // A failed read may have left some slots filled: start from an empty bank.
        mMotionBank->SetNumMotions(0);
        // The emptying matters because LoadMotion leaves a slot that already has frames alone: a
        // half-read motion would otherwise stay in the bank and be written out with it.
        mMotionBank->SetNumMotions(kNumMotions);
        LoadMotions();
        mMotionBank->WriteMotionDataBank(KQString(kMotionBankOut));
        mTreadsMotionBank->WriteMotionDataBank(KQString(kTreadsBankOut));
    }
    if (!mTreadsBankRead) mTreadsMotionBank->WriteMotionDataBank(KQString(kTreadsBankOut));
    if (KQIsMemoryLogOn()) KQWriteMemoryLogLine("VokUIDataMgr::Initialize: motion hash table created");
    // Initialize may run again, so the former camera is freed first; on the first run the pointer
    // is null and the delete does nothing.
    delete mUICamera;
    mUICamera = new UICamera();
    mUICamera->GetCamera().SetFieldOfView(kUICameraFieldOfView);
    RegisterMessageHandlers();
    mInitialized = true;
    return 0;
}

// Needs the bone list and the sized bank from CreateListsAndBanks. One loader serves all rows, so
// whatever is set on it holds for the rows after.
void VokUIDataMgr::LoadMotions() {
    mAnimationMemory = 0;
    MotionLoader loader;
    loader.SetBoneList(mBoneList);
    loader.SetReductionMode(MotionLoader::kReduction_ByRate);
    loader.SetReductionParameter(4.0f);
    loader.SetExtractVelocity(1, 1, 0);
    loader.SetRebaseTranslation(1, 1, 1);
    loader.SetRebaseOffset(KQVector3(0.0f, 0.0f, 0.0f));
    const struct {
        MotionNameType id;
        const char* name;
    } checks[] = {{kMotionNameCheck_1, "MotionNameCheck_1"},
                  {kMotionNameCheck_2, "MotionNameCheck_2"},
                  {kMotionNameCheck_3, "MotionNameCheck_3"},
                  {kMotionNameCheck_End, "MotionNameCheck_End"}};
    // The marker ids must still find their own names. If an entry is added to the ids or the names
    // alone, those after it no longer match, and motions would load under the wrong id. A mismatch
    // is reported, and the loading goes on.
    for (const auto& check : checks) {
        const char* name = GetMotionName(check.id);
        if (!name || std::strcmp(name, check.name) != 0) {
            KQChannelLine(0, "VokUIDataMgr::LoadMotions - motion name ", static_cast<int>(check.id), " should be ",
                          check.name);
            KQASSERT_TEXT(false, "motionNames[check] == check name");
        }
    }
    for (const MotionRow* row = MotionTable().data(); row->id != kMotionNameCheck_End; ++row) {
        // Set anew for each row, or a walk's setting would carry over to the next motion. 55 has
        // bit 19 and gives 1; 397, with 0x01400121, gives 0. The third axis stays in for both.
        const std::uint8_t b = (row->flags & kExtractVelocityFlag) != 0 ? 1 : 0;
        loader.SetExtractVelocity(b, b, 0);
        LoadMotion(loader, row->id, row->flags);
    }
    KQChannelLine(0, "***********************************");
    KQChannelLine(0, "mAnimationMemory : ", mAnimationMemory);
}

// Returns false for an id without a slot or name, and true for a motion that is already loaded,
// whose size is then not counted again.
bool VokUIDataMgr::LoadMotion(MotionLoader& loader, std::uint16_t id, std::uint32_t flags) {
    MotionData* slot = mMotionBank ? mMotionBank->GetMotionData(id) : nullptr;
    const char* name = GetMotionName(static_cast<MotionNameType>(id));
    if (!slot || !name) return false;
    // A row that names a motion again (198 comes twice) finds it loaded: reading its file
    // into it once more would thin and shift its keys a second time.
    if (slot->GetNumFrames() > 0) return true;
    const bool result = loader.Load(*slot, KQString(name), static_cast<std::int16_t>(id), flags);
    // A bare four-character motion number is a motion without a file.
    if (!result && std::strlen(name) != 4) KQChannelLine(2, "ARTIST_OUT: ", "****** Could not load motion ", name);
    // Added after a failed load too, so the total covers whatever the slot holds.
    mAnimationMemory += slot->GetMemorySize();
    // A motion whose file is there but does not read is a broken file; one without a file
    // (a data set without these motions) has had its artists' line.
    KQASSERT_TEXT(result || !HasMotionFile(name), "result == true");
    return result;
}

// Frees no lists, banks or characters: they stay until the destructor. A second call does nothing.
void VokUIDataMgr::Shutdown() {
    if (IsShutdown()) return;
    KQChannelLine(0, "VokUIDataMgr::Shutdown() IN");
    UnregisterMessageHandlers();
    KQManager::Shutdown();
    KQChannelLine(0, "VokUIDataMgr::Shutdown() OUT");
}

// The flag keeps a second Initialize from registering the same handlers twice.
std::int32_t VokUIDataMgr::RegisterMessageHandlers() {
    if (mHandlersRegistered) return 0;
    mHandlersRegistered = true;
    for (std::uint16_t id : {kMsgID_GameStateRequest, kMsgID_GameStateChanged, kMsgID_Reset}) {
        Handler::Register(this, id, &VokUIDataMgr::OnMessage);
    }
    return 0;
}

// Called by both Shutdown and the destructor; the flag makes the second call do nothing. The ids
// must be the same as in RegisterMessageHandlers, or a handler would outlive the manager.
void VokUIDataMgr::UnregisterMessageHandlers() {
    if (!mHandlersRegistered) return;
    mHandlersRegistered = false;
    IKQGameMessageMgr* messages = IKQGameMessageMgr::Get();
    if (!messages) return;
    for (std::uint16_t id : {kMsgID_GameStateRequest, kMsgID_GameStateChanged, kMsgID_Reset}) {
        messages->UnregisterProcessor(id, this);
    }
}

void VokUIDataMgr::OnMessage(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokUIDataMgr::ProcessMessage";
    if (!msg) return;
    if (msg->GetMessageID() != kMsgID_GameStateChanged) return;
    // Both payloads have to be there with the right class before they are read: the new state at
    // 0, the previous one at 1.
    if (!KQHasPayloads(msg, {kClassID_KQULong, kClassID_KQULong}, kWho)) return;
    const std::uint32_t next = msg->GetPayloadChecked(0, kClassID_KQULong)->GetULong();
    const std::uint32_t previous = msg->GetPayloadChecked(1, kClassID_KQULong)->GetULong();
    // The mode is the third byte from the bottom: 0x00030005 gives 3, whatever the lower 16 bits
    // hold.
    const auto mode = [](std::uint32_t state) { return static_cast<std::uint8_t>((state >> 16) & 0xFFu); };
    // Leaving client mode: the menu characters let go of what the host's game had loaded.
    if (mode(previous) == kClientMode && mode(next) != kClientMode) {
        // Release leaves the characters in the list, so pointers to them remain valid.
        for (UIHuman* human : mUIHumans) human->Release();
    }
}

UIHuman* VokUIDataMgr::GetUIHuman(std::uint32_t index) {
    KQASSERT_TEXT(index < mUIHumans.Size(), "index < mUIHumans.Size()");
    return index < mUIHumans.Size() ? mUIHumans[index] : nullptr;
}

// Case matters, and the first match wins, as CreateUIHuman does not refuse a name already in use.
// A null name finds nothing.
UIHuman* VokUIDataMgr::FindUIHuman(const char* name) {
    for (UIHuman* human : mUIHumans) {
        if (human && name && std::strcmp(human->GetName().CStr(), name) == 0) return human;
    }
    return nullptr;
}

// The manager keeps ownership: the caller gives the character back through DeleteUIHuman and must
// not delete it itself.
UIHuman* VokUIDataMgr::CreateUIHuman(const char* name) {
    auto* human = new UIHuman();
    human->SetName(name);
    mUIHumans.Add(human);
    return human;
}

// Looks for the pointer itself, not the name. One that is not in the list gives -1 and is left
// untouched, so only characters of this manager are freed.
std::int32_t VokUIDataMgr::DeleteUIHuman(UIHuman* human) {
    for (std::uint32_t i = 0; i < mUIHumans.Size(); ++i) {
        if (mUIHumans[i] != human) continue;
        delete human;
        mUIHumans.RemoveAt(i);
        return 0;
    }
    return -1;
}
