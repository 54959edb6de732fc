// IKQSystemDirectory: what the message bus asks of the game's systems: this console's system
// id, the master of each channel and the player sets. The rules manager implements it;
// KQSystemDirectoryByHand answers as set by hand (the single console, the tests' consoles).
#pragma once

#include <cstdint>
#include <type_traits>

#include "frame/manager/KQServiceSlot.h"
#include "frame/system/KQPlayerIDSet.h"

// Channels of the game whose master system the rules manager tracks: every console,
// the simulation (its master is the host), player records and the lobby, text and voice
// chat, one without special use, and the consoles that joined during a mission and wait
// for the next one.
inline constexpr std::uint8_t kSystemChannel_All = 0;
inline constexpr std::uint8_t kSystemChannel_Sim = 1;
inline constexpr std::uint8_t kSystemChannel_Players = 2;
inline constexpr std::uint8_t kSystemChannel_Chat = 3;
inline constexpr std::uint8_t kSystemChannel_Spare = 4;
inline constexpr std::uint8_t kSystemChannel_Waiting = 5;
inline constexpr std::uint8_t kSystemChannelCount = 6;

// Scopes of a channel's player sets: 0 this system's players, 1 every system of the
// channel, 2 the master's players, 3 the slaves' players.
inline constexpr std::uint8_t kSystemScope_Local = 0;
inline constexpr std::uint8_t kSystemScope_All = 1;
inline constexpr std::uint8_t kSystemScope_Master = 2;
inline constexpr std::uint8_t kSystemScope_Slaves = 3;
inline constexpr std::uint8_t kSystemScopeCount = 4;

class IKQSystemDirectory : public KQServiceSlot<IKQSystemDirectory> {
public:
    virtual ~IKQSystemDirectory() = default;

    // This console's system id (0 to 63). The directory keeps it here, where every send
    // reads it without a call.
    KQSystemIDValue GetLocalSystemID() const { return mLocalSystemID; }
    // The system set of this console's system alone, which a send compares its
    // destination with; every bit while the id is not a valid one, a set that no player
    // set's systems (0 to 17) make.
    KQSystemIDSet GetLocalSystemAlone() const { return mLocalSystemAlone; }
    // True when this console is the master system of the channel.
    virtual bool IsMaster(std::uint8_t channel) const = 0;
    // The system id of the channel's master; kSystemID_Undefined when none is known.
    virtual KQSystemIDValue GetMasterSystemID(std::uint8_t channel) const = 0;
    bool IsSlave(std::uint8_t channel) const { return !IsMaster(channel); }
    bool IsServer() const { return IsMaster(kSystemChannel_Sim); }
    bool IsClient() const { return !IsServer(); }
    // A copy of the player set of (channel, scope); the one-argument form uses scope 2.
    virtual KQPlayerIDSet GetPlayerIDSet(std::uint8_t channel, std::uint8_t scope) const = 0;
    KQPlayerIDSet GetPlayerIDSet(std::uint8_t channel) const { return GetPlayerIDSet(channel, 2); }

    // The 64-bit system set of (channel, scope).
    KQSystemIDSet GetSystemIDSet(std::uint8_t channel, std::uint8_t scope) const {
        return GetPlayerIDSet(channel, scope).GetSystemIDSet();
    }
    // Every system of the channel but this one.
    KQSystemIDSet GetRemoteSystemIDSet(std::uint8_t channel) const {
        return KQSystemID::GetSetWithoutID(GetSystemIDSet(channel, kSystemScope_All), GetLocalSystemID());
    }
    // The player on the controller of this console, and of the channel's master.
    KQPlayerID GetLocalPlayerID(std::uint32_t controller) const {
        return KQPlayerID::Make(static_cast<std::uint8_t>(GetLocalSystemID()), controller);
    }
    KQPlayerID GetMasterPlayerID(std::uint32_t controller, std::uint8_t channel) const {
        return KQPlayerID::Make(static_cast<std::uint8_t>(GetMasterSystemID(channel)), controller);
    }

    // A set holding only the given system, with the players that the set of channel
    // all, scope all lists for it; the system is present even without players.
    virtual KQPlayerIDSet GetSystemSet(KQSystemIDValue id) const {
        KQPlayerIDSet set;
        if (!KQPlayerIDSet::IsMemberID(id)) return set;
        set.SetSystemPlayers(id, GetPlayerIDSet(kSystemChannel_All, kSystemScope_All).GetSystemPlayers(id));
        return set;
    }

    // The installed directory, or, before one is installed, a single console that is
    // system 0 and master of every channel (KQSystemDirectoryByHand's defaults).
    static IKQSystemDirectory* Get() { return KQServiceSlot::Get(); }
    // That single console, which the slot holds while no directory is installed.
    static constexpr IKQSystemDirectory* ServiceStandIn();
    // The revision of the single console's sets as they are made; NoteSetsChanged never
    // hands it out.
    static constexpr std::uint64_t kSingleConsoleRevision = 1;

    // A number that moves whenever a player set or this console's id may have changed,
    // unique to this directory and its sets, so that a reader may keep a set derived from
    // them (the message bus keeps this console's set) until it moves; 0 from a directory
    // that keeps none.
    std::uint64_t GetSetsRevision() const { return mSetsRevision; }

protected:
    constexpr IKQSystemDirectory() = default;
    // For a directory that keeps the revision: call on construction and on every change of
    // a player set. Revisions are never reused, whichever directory takes them.
    void NoteSetsChanged() {
        static std::uint64_t sLastRevision = kSingleConsoleRevision;
        mSetsRevision = ++sLastRevision;
    }
    // The single console's sets as they are made, before the program runs.
    constexpr void NoteSingleConsoleSets() { mSetsRevision = kSingleConsoleRevision; }

    // The directory's one way to set this console's system id; a directory that keeps the
    // revision moves it.
    constexpr void StoreLocalSystemID(KQSystemIDValue id) {
        mLocalSystemID = id;
        mLocalSystemAlone = KQSystemID::IsValidID(id) ? KQSystemIDSet{1} << id : ~KQSystemIDSet{0};
        if (!std::is_constant_evaluated() && mSetsRevision != 0) NoteSetsChanged();
    }

private:
    std::uint64_t mSetsRevision = 0;
    KQSystemIDValue mLocalSystemID = 0;
    KQSystemIDSet mLocalSystemAlone = KQSystemIDSet{1} << 0;
};

// A system directory whose answers are set by hand, over any interface that derives from
// IKQSystemDirectory: the single console the program runs as until the rules manager
// exists, and the other consoles that tests play.
template <typename Directory>
class KQSystemDirectoryByHand : public Directory {
public:
    // System 0, master of every channel, every set holding system 0 with the player on
    // controller 0, except the slaves: a single console has none, so what goes to the
    // slaves reaches nobody (and never comes back to this console).
    KQSystemDirectoryByHand() : KQSystemDirectoryByHand(SingleConsole{}) { this->NoteSetsChanged(); }
    // The same answers under the single console's revision, made at compile time: the
    // one directory Get falls back to.
    struct SingleConsole {};
    constexpr explicit KQSystemDirectoryByHand(SingleConsole) {
        this->NoteSingleConsoleSets();
        for (bool& master : mMaster) master = true;
        const KQPlayerIDSet local = KQPlayerIDSet::OfSystem(0, 0x1);
        for (auto& channel : mSets)
            for (KQPlayerIDSet& set : channel) set = local;
        for (auto& channel : mSets) channel[kSystemScope_Slaves] = KQPlayerIDSet();
    }

    bool IsMaster(std::uint8_t channel) const override { return channel < kSystemChannelCount && mMaster[channel]; }
    KQSystemIDValue GetMasterSystemID(std::uint8_t channel) const override {
        if (channel >= kSystemChannelCount) return kSystemID_Undefined;
        return mMaster[channel] ? this->GetLocalSystemID() : mMasterSystemID[channel];
    }
    using Directory::GetPlayerIDSet;
    KQPlayerIDSet GetPlayerIDSet(std::uint8_t channel, std::uint8_t scope) const override {
        if (channel >= kSystemChannelCount || scope >= kSystemScopeCount) return KQPlayerIDSet();
        return mSets[channel][scope];
    }

    void SetLocalSystemID(KQSystemIDValue id) { this->StoreLocalSystemID(id); }
    void SetMaster(std::uint8_t channel, bool master) {
        if (channel < kSystemChannelCount) mMaster[channel] = master;
    }
    // Another system (or this one) becomes the channel's master.
    void SetMasterSystemID(std::uint8_t channel, KQSystemIDValue id) {
        if (channel >= kSystemChannelCount) return;
        mMasterSystemID[channel] = id;
        mMaster[channel] = id == this->GetLocalSystemID();
    }
    void SetPlayerIDSet(std::uint8_t channel, std::uint8_t scope, const KQPlayerIDSet& set) {
        if (channel < kSystemChannelCount && scope < kSystemScopeCount) mSets[channel][scope] = set;
        this->NoteSetsChanged();
    }
    // The same set for every channel and scope.
    void SetAllPlayerIDSets(const KQPlayerIDSet& set) {
        for (auto& channel : mSets)
            for (KQPlayerIDSet& s : channel) s = set;
        this->NoteSetsChanged();
    }

private:
    bool mMaster[kSystemChannelCount] = {};
    KQSystemIDValue mMasterSystemID[kSystemChannelCount] = {kSystemID_Undefined, kSystemID_Undefined,
                                                            kSystemID_Undefined, kSystemID_Undefined,
                                                            kSystemID_Undefined, kSystemID_Undefined};
    KQPlayerIDSet mSets[kSystemChannelCount][kSystemScopeCount];
};

// The single console a directory-less program runs as, and a directory tests set by hand.
using KQSystemDirectoryStandIn = KQSystemDirectoryByHand<IKQSystemDirectory>;

// The single console Get falls back to: made before any of the program runs and never
// destroyed, so that Get answers it without a guard, also while statics are made and
// after they are destroyed.
union KQSingleConsoleDirectory {
    constexpr KQSingleConsoleDirectory() : mDirectory(KQSystemDirectoryStandIn::SingleConsole{}) {}
    ~KQSingleConsoleDirectory() {}
    KQSystemDirectoryStandIn mDirectory;
};
inline constinit KQSingleConsoleDirectory gSingleConsoleDirectory;

constexpr IKQSystemDirectory* IKQSystemDirectory::ServiceStandIn() { return &gSingleConsoleDirectory.mDirectory; }
