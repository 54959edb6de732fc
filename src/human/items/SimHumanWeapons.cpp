// The soldier's use of the firearm in hand: the firearm found through the inventory, the
// selector and magazine changes the owner makes and tells the other consoles, their remote
// side, the refill rule, the weapon motion type, the zoom steps of a sight, and the arrival
// of the whole kit (the item in hand and a player's preferred fire mode).
#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "data/equipment/GunFile.h"
#include "frame/input/IVokInputMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "human/soldier/SimHuman.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/payloads/HumanChangedMagazineData.h"
#include "sound/controllers/KQAudioController.h"
#include "state/IVokDataMgr.h"
#include "state/IVokRulesMgr.h"
#include "state/IVokStateMgr.h"
#include "state/player/VokPlayerOptions.h"
#include "state/statemgr/VokStateMgr.h"
#include "state/VokConstants.h"
#include "state/records/VokGameInfo.h"

namespace {

// 255 asks for the next selector position; as a slot it is none.
constexpr std::uint8_t kNextSelector = 255;

// In radians, as the tangents in the zoom methods need it. This view counts as zoom 1, and the
// fallback is 90 degrees.
float DefaultFieldOfView() {
    const VokConstants* constants = VokConstants::Get();
    return constants ? constants->GetDefaultFieldOfView() : 1.5707964f;
}

}  // namespace

// Looked up on each call, so the result follows the selection and the inventory at once. Null
// covers an empty hand, an empty slot and an item that is no firearm.
const IFirearm* SimHuman::GetSelectedFirearmConst() const {
    const std::int8_t slot = mCurrentState.GetSelectedItem();
    if (slot < 0) return nullptr;
    const auto* item = dynamic_cast<const IInventoryItem*>(mInventory.GetItem(static_cast<std::uint32_t>(slot)));
    return item ? item->GetFirearmConst() : nullptr;
}

// Shares the lookup with the const version. The cast gives back write access that this non-const
// method has to its own inventory anyway.
IFirearm* SimHuman::GetSelectedFirearm() { return const_cast<IFirearm*>(GetSelectedFirearmConst()); }

// Works on the owner's console only; the other consoles follow through the message at the end. The
// requested position in the state decides between a step to the next position and a jump to a
// given one.
void SimHuman::AdvanceSelector() {
    if (!IsLocalOwner()) return;
    IFirearm* firearm = GetSelectedFirearm();
    if (!firearm) {
        KQChannelLine(0, "SimHuman: ", *this,
                      ": tried to advance weapon to next selector position but had no gun selected");
        return;
    }
    // The burst's firing sound is of the old fire mode.
    if (mCurrentState.IsFiringWeapon() && mAudioController)
        mAudioController->StopFiring(static_cast<std::uint32_t>(mCurrentState.GetSelectedItem()));
    const std::uint8_t requested = mCurrentState.GetRequestedSelectorPosition();
    if (requested == kNextSelector) {
        firearm->CycleSelective();
    } else if (!firearm->SetSelectivePosition(requested)) {
        // A position the gun does not have leaves the selector where it is.
        KQChannelLine(0, "SimHuman: ", *this, ": selector position ", static_cast<unsigned>(requested),
                      " out of range, ignored");
        return;
    }
    // Read back from the gun instead of sending the request: after a step, the request is still
    // 255 and says nothing about where the selector ended up.
    SendSelectorChanged(firearm->GetSelectivePosition());
}

// The ID goes first and the position second, as one byte.
void SimHuman::SendSelectorChanged(std::uint8_t position) const {
    const std::uint32_t id = GetGameObjectID();
    KQSendMessage(kMsgID_HumanChangedSelector, KQMessageRoute::Send(), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(id));
        msg->AddPayload(static_cast<unsigned char>(position));
        // This console and the host, which passes it on to the others.
        msg->AddDestinationScope2(kSystemChannel_Sim);
    });
}

// Chooses by preference: 0 or less takes a single shot, 1 the longest burst, 2 or more the fastest
// automatic setting. With options of 1, 3 and 0 rounds per pull, the last fully automatic, the
// preferences 0, 1 and 2 give positions 0, 1 and 2. Each stage overwrites the one before, so a gun
// without an automatic setting keeps the longest burst at preference 2.
std::uint32_t SimHuman::PreferredSelectorPosition(const GunFile& gun, std::uint32_t current, std::int32_t preference) {
    const std::uint32_t count = gun.GetNumSelectiveOptions();
    if (count == 0) return current;
    // The starting value for a gun without a single-shot option: the current position if the gun
    // has it, else the first.
    std::uint32_t position = current < count ? current : 0;
    // No break, so the last of several single-shot options wins.
    for (std::uint32_t i = 0; i < count; ++i)
        if (gun.GetSelectiveOption(i).mRoundsPerPull == 1) position = i;
    if (preference > 0) {
        // Strictly greater is asked for, so among equal bursts the lowest position wins.
        std::uint32_t longest = 0;
        for (std::uint32_t i = 1; i < count; ++i)
            if (gun.GetSelectiveOption(i).mRoundsPerPull > gun.GetSelectiveOption(longest).mRoundsPerPull) longest = i;
        position = longest;
    }
    if (preference > 1) {
        // -1 means no automatic option found yet; it also keeps the rate comparison from indexing
        // with it.
        std::int32_t fastest = -1;
        for (std::uint32_t i = 0; i < count; ++i) {
            const SelectiveOption& option = gun.GetSelectiveOption(i);
            if (option.mIsFullAuto &&
                (fastest < 0 || option.mRateOfFire > gun.GetSelectiveOption(static_cast<std::uint32_t>(fastest)).mRateOfFire))
                fastest = static_cast<std::int32_t>(i);
        }
        if (fastest >= 0) position = static_cast<std::uint32_t>(fastest);
    }
    return position;
}

// Acts only on a message whose sender has the simulation master's right, whose payloads have the
// expected types and whose ID is this soldier's. Every soldier then takes the slot in hand; the
// fire mode below is set just for a local player.
void SimHuman::HandleEntireKitSent(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimHuman::HandleEntireKitSent";
    if (!msg || !KQMaySend(msg, KQSenderRight::MasterOf(kSystemChannel_Sim), kWho)) return;
    // The slot comes as a byte of either sign.
    const std::uint16_t slotClass = msg->GetPayloadChecked(1, kClassID_KQUChar) ? kClassID_KQUChar : kClassID_KQChar;
    // The ID may come as either of two integer classes; the one found here decides which getter
    // reads it below.
    const std::uint16_t idClass = msg->GetPayloadChecked(0, kClassID_KQUInt) ? kClassID_KQUInt : kClassID_KQULong;
    // Both payloads are checked before either is read; a message that matches neither class is
    // dropped here.
    if (!KQHasPayloads(msg, {idClass, slotClass}, kWho)) return;
    const std::uint32_t target = idClass == kClassID_KQUInt ? msg->GetPayloadUInt(0) : static_cast<std::uint32_t>(msg->GetPayloadULong(0));
    if (target != GetGameObjectID()) {
        KQChannelLine(0, kWho, " - the kit is soldier ", target, "'s, not ", GetGameObjectID(), "'s, ignored");
        return;
    }
    // The same byte reads as 255 unsigned and as -1 signed. Both fall outside the kit and mean an
    // empty hand, so neither is logged as out of range.
    const std::int32_t slot =
        slotClass == kClassID_KQUChar ? msg->GetPayloadUChar(1) : static_cast<std::int32_t>(msg->GetPayloadChar(1));
    // -1 (255) is no item in hand; any other slot past the kit is refused as that.
    const bool inKit = slot >= 0 && slot < static_cast<std::int32_t>(Inventory::kNumSlots);
    if (!inKit && slot != SimHumanState::kNoItem && slot != kNextSelector)
        KQChannelLine(0, kWho, " - slot ", slot, " out of range, nothing in hand");
    // A kit that arrives ends the put-away state before the slot is selected.
    mItemPutAway = false;
    SelectItem(inKit ? slot : SimHumanState::kNoItem);
    if (!IsLocalPlayerControlled() || mControllerIdx >= kMaxSplitScreenViews) return;
    // The preference goes to the firearm in slot 0, whichever slot was just taken in hand.
    const auto* first = dynamic_cast<IInventoryItem*>(mInventory.GetItem(0));
    IFirearm* firearm = first ? const_cast<IInventoryItem*>(first)->GetFirearm() : nullptr;
    IVokDataMgr* data = IVokDataMgr::Get();
    const GunFile* gun = firearm && data ? data->GetGun(first->GetDataIndex()) : nullptr;
    auto* states = IVokStateMgr::InstalledAs<VokStateMgr>();
    if (!gun || gun->GetNumSelectiveOptions() == 0 || !states) return;
    const std::int32_t preference = states->GetPlayerOptions(mControllerIdx).mOptionValueB;
    const std::uint32_t position = PreferredSelectorPosition(*gun, firearm->GetSelectivePosition(), preference);
    // A refused position leaves the selector alone, so there is nothing to tell the other
    // consoles.
    if (!firearm->SetSelectivePosition(position)) return;
    SendSelectorChanged(firearm->GetSelectivePosition());
}

// Any one reason is enough: an arcade game, infinite ammunition or a soldier run by the AI. A
// missing state or rules manager just passes the question to the next test.
bool SimHuman::ShouldRefillMagazines() const {
    const IVokStateMgr* state = IVokStateMgr::Get();
    const VokGameInfo* game = state ? state->GetGameDescription() : nullptr;
    if (game && game->IsFlagSet(kGameInfoFlag_Arcade)) return true;
    const IVokRulesMgr* rules = IVokRulesMgr::Get();
    if (rules && rules->IsInfiniteAmmoOn()) return true;
    return IsAIControlled();
}

// The firearm names the magazine, and the refill rule is decided once, so the owner's gun and the
// message carry the same values.
void SimHuman::ChangeMagazine() {
    if (!IsLocalOwner()) return;
    IFirearm* firearm = GetSelectedFirearm();
    if (!firearm) {
        KQChannelLine(0, "SimHuman: ", *this, ": tried to change magazines but had no gun selected");
        return;
    }
    const std::uint16_t magazine = firearm->ChangeMagazine();
    const bool refill = ShouldRefillMagazines();
    firearm->SetCurrentMagazine(magazine, refill);
    HumanChangedMagazineData* data = HumanChangedMagazineData::Create();
    data->SetHumanID(static_cast<std::int32_t>(GetGameObjectID()));
    data->SetNewMagazine(magazine);
    data->SetRefillMagazines(refill);
    KQSendMessage(kMsgID_HumanChangedMagazines, KQMessageRoute::Send(), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<KQObject*>(data));
        // This console and the host, which passes it on to the others with its own refill.
        msg->AddDestinationScope2(kSystemChannel_Sim);
    });
    // Gives up the reference from Create, only after the send has used the data as payload.
    data->Release();
}

// The counterpart of ChangeMagazine for a copy that another console owns; calling it on the owner
// is a programming error and asserts.
void SimHuman::SetCurrentMagazine(std::uint32_t index, bool refill) {
    KQASSERT(!IsLocalOwner());
    IFirearm* firearm = GetSelectedFirearm();
    if (!firearm) {
        KQChannelLine(0, "SimHuman: ", *this, ": tried to set current magazine but had no gun selected");
        return;
    }
    // The index comes from outside, so it is checked first: a gun with 4 magazines accepts 0 to 3.
    if (index >= firearm->GetMagazineCount()) {
        KQChannelLine(0, "SimHuman: ", *this, ": magazine ", index, " out of range, ignored");
        return;
    }
    firearm->SetCurrentMagazine(index, refill);
}

// The owner returns quietly here, without an assert: AdvanceSelector has already moved its
// selector, and the message it sends also goes to its own console.
void SimHuman::SetSelectorPosition(std::uint32_t position) {
    if (IsLocalOwner()) return;
    IFirearm* firearm = GetSelectedFirearm();
    if (!firearm) {
        KQChannelLine(0, "SimHuman: ", *this, ": tried to set selector position but had no gun selected");
        return;
    }
    if (!firearm->SetSelectivePosition(position))
        KQChannelLine(0, "SimHuman: ", *this, ": selector position ", position, " out of range, ignored");
}

// Besides returning the type, this refreshes mAT4Selected, which EjectBrass reads right after the
// call. The flag is cleared first, so an empty hand gives -1 and false.
std::int32_t SimHuman::GetSelectedWeaponMotionType() {
    mAT4Selected = false;
    const IFirearm* firearm = GetSelectedFirearmConst();
    if (!firearm) return -1;
    const std::int32_t type = firearm->GetWeaponMotionType();
    mAT4Selected = type == kRocketLauncherMotionType;
    return type;
}

// Expects the levels in ascending order and returns the first one clearly above the present zoom,
// or wraps to the lowest. With levels 1, 4 and 10, zoom 1 gives index 1, zoom 4 gives 2 and zoom
// 10 gives 0. The margin matters because zoom is computed back from an angle: 3.99999 must count
// as 4 or the step would stay put.
std::int32_t SimHuman::NextZoomInLevel(const float* levels, std::int32_t count, float zoom) {
    if (!levels || count <= 0) return -1;
    for (std::int32_t i = 0; i < count; ++i)
        if (zoom < levels[i] - kZoomStepMargin) return i;
    return 0;
}

// The mirror of NextZoomInLevel: with levels 1, 4 and 10, zoom 10 gives index 1, zoom 4 gives 0,
// and zoom 1 wraps to index 2, the strongest.
std::int32_t SimHuman::NextZoomOutLevel(const float* levels, std::int32_t count, float zoom) {
    if (!levels || count <= 0) return -1;
    for (std::int32_t i = count - 1; i >= 0; --i)
        if (zoom > levels[i] + kZoomStepMargin) return i;
    return count - 1;
}

// Zoom is the ratio of the half-angle tangents, not of the angles. From a standard of 90 degrees,
// a view of about 53.1 degrees has a half-angle tangent of 0.5 and so is zoom 2. A view of zero
// width counts as zoom 1 to avoid the division.
float SimHuman::ZoomOfFieldOfView(float fieldOfView, float standard) {
    const float below = std::tan(fieldOfView * 0.5f);
    return below != 0.0f ? std::tan(standard * 0.5f) / below : 1.0f;
}

// The inverse of ZoomOfFieldOfView: zoom 2 from 90 degrees gives twice the arctangent of 0.5,
// about 53.1 degrees. The zoom must not be 0; the callers here pass 1 or more.
float SimHuman::FieldOfViewOfZoom(float zoom, float standard) {
    return 2.0f * std::atan(std::tan(standard * 0.5f) / zoom);
}

const IInventoryItem* SimHuman::ZoomItem(std::int32_t slot) const {
    if (slot < 0 || slot >= static_cast<std::int32_t>(Inventory::kNumSlots)) return nullptr;
    return dynamic_cast<const IInventoryItem*>(mInventory.GetItem(static_cast<std::uint32_t>(slot)));
}

// Sets the target field of view and leaves the present one alone. Without an item, at a stationary
// gun or when zoom is forbidden, the target returns to the standard view. A zoom-locked item keeps
// its target.
void SimHuman::StepZoom(std::int32_t slot, bool in) {
    if (mCurrentState.IsGunCameraOn()) return;
    const float standard = DefaultFieldOfView();
    const IInventoryItem* item = ZoomItem(slot);
    if (!item || mStationaryGun || MayNotZoom()) {
        mCurrentState.SetTargetFieldOfView(standard);
    } else if (!item->IsZoomLocked()) {
        // The levels the item gives, as many as a sight may have.
        float levels[kMaxZoomLevels];
        const std::uint32_t given = item->GetZoomLevelCount();
        // Capped to the size of the array above. A count of 0 makes the search return -1, which
        // ends as zoom 1 below.
        const std::int32_t count = static_cast<std::int32_t>(given < kMaxZoomLevels ? given : kMaxZoomLevels);
        for (std::int32_t i = 0; i < count; ++i) levels[i] = item->GetZoomFactor(static_cast<std::uint32_t>(i));
        // The step starts from the view as it is now, not from the target of an earlier step.
        const float zoom = ZoomOfFieldOfView(mCurrentState.GetFieldOfView(), standard);
        const std::int32_t level = in ? NextZoomInLevel(levels, count, zoom) : NextZoomOutLevel(levels, count, zoom);
        // A level below 1 (or none) would widen the view past the default: the default then.
        const float chosen = level >= 0 && levels[level] >= 1.0f ? levels[level] : 1.0f;
        mCurrentState.SetTargetFieldOfView(FieldOfViewOfZoom(chosen, standard));
    }
    // Compared with a small tolerance, since a target that went through tan and atan may miss the
    // standard by a rounding error.
    mIsZoomed = std::fabs(mCurrentState.GetTargetFieldOfView() - standard) > 1e-6f;
}

// The flag is cleared even when the item's first level is above 1: after a reset, that level
// counts as not zoomed.
void SimHuman::ResetZoom() {
    ResetItemZoom();
    mIsZoomed = false;
}

// Passes the step on only for a living soldier with an unlocked item in hand, whose largest zoom
// factor becomes the limit.
void SimHuman::HandleAnalogZoom(bool in) {
    if (IsDead()) return;
    // With the input layer's analogue zoom on, a local player's view zooms, not his sight.
    const IVokInputMgr* input = IVokInputMgr::Get();
    if (input && input->IsAnalogZoomOn() && IsLocalPlayerControlled()) return;
    const IInventoryItem* item = ZoomItem(mCurrentState.GetSelectedItem());
    if (!item || item->IsZoomLocked()) return;
    AnalogZoom(in, item->GetMaxZoomFactor());
}

// Goes back to the item's first zoom level, or to zoom 1 with nothing in hand.
void SimHuman::ResetItemZoom() {
    const float standard = DefaultFieldOfView();
    const IInventoryItem* item = ZoomItem(mCurrentState.GetSelectedItem());
    const float zoom = item ? item->GetZoomFactor(0) : 1.0f;
    // A zoom below 1 (or none) in the data would widen the view past the default: kept at it.
    mCurrentState.SetTargetFieldOfView(zoom > 1.0f ? FieldOfViewOfZoom(zoom, standard) : standard);
}

// Moves by a whole zoom factor per call, kept between 1 and the maximum. With a maximum of 3.5,
// zoom 3 goes in to 3.5, and zoom 1.4 goes out to 1.
void SimHuman::AnalogZoom(bool in, float maxZoom) {
    const float standard = DefaultFieldOfView();
    float zoom = ZoomOfFieldOfView(mCurrentState.GetFieldOfView(), standard);
    zoom = in ? std::fmin(zoom + 1.0f, maxZoom) : std::fmax(zoom - 1.0f, 1.0f);
    // A maximum below 1 could pull the result under 1 on the way in. Written as a negated test, it
    // catches a NaN too, so the division in FieldOfViewOfZoom gets at least 1.
    if (!(zoom >= 1.0f)) zoom = 1.0f;
    mCurrentState.SetTargetFieldOfView(FieldOfViewOfZoom(zoom, standard));
    mIsZoomed = std::fabs(mCurrentState.GetTargetFieldOfView() - standard) > 1e-6f;
}
