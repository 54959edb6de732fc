// IVokRulesMgr: what the frame and the message bus ask of the rules manager: this console's
// system id, the master of each channel and the player sets. Get never answers null.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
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

class IVokRulesMgr : public KQServiceSlot<IVokRulesMgr> {
public:
    virtual ~IVokRulesMgr() = default;

    // This console's system id (0 to 63).
    virtual KQSystemIDValue GetLocalSystemID() const = 0;
    // True when this console is the master system of the channel.
    virtual bool IsMaster(std::uint8_t channel) const = 0;
    // The system id of the channel's master; kSystemID_Undefined when none is known.
    virtual KQSystemIDValue GetMasterSystemID(std::uint8_t channel) const = 0;
    // The packed game version (one byte each, highest first); 0 before initialisation.
    virtual std::uint32_t GetVersion() const { return 0; }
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

    // Debug toggles for testers; each is off unless the rules manager's messages turn it
    // on. Cheats-used is set by every toggle but no-human-damage.
    enum DebugToggle : std::uint8_t {
        kToggle_Shadow,
        kToggle_TeamShadow,
        kToggle_Superman,
        kToggle_TeamSuperman,
        kToggle_AllSuperman,
        kToggle_NoHumanDamage,
        kToggle_InfiniteAmmo,
        kToggle_CheatsUsed,
        kToggleCount
    };
    virtual std::uint8_t GetDebugToggle(DebugToggle toggle) const { return 0; }
    std::uint8_t IsShadowOn() const { return GetDebugToggle(kToggle_Shadow); }
    std::uint8_t IsTeamShadowOn() const { return GetDebugToggle(kToggle_TeamShadow); }
    std::uint8_t IsSupermanOn() const { return GetDebugToggle(kToggle_Superman); }
    std::uint8_t IsTeamSupermanOn() const { return GetDebugToggle(kToggle_TeamSuperman); }
    std::uint8_t IsAllSupermanOn() const { return GetDebugToggle(kToggle_AllSuperman); }
    std::uint8_t IsNoHumanDamageOn() const { return GetDebugToggle(kToggle_NoHumanDamage); }
    std::uint8_t IsInfiniteAmmoOn() const { return GetDebugToggle(kToggle_InfiniteAmmo); }
    std::uint8_t AreCheatsUsed() const { return GetDebugToggle(kToggle_CheatsUsed); }

    // A set holding only the given system, with the players that the set of channel
    // all, scope all lists for it; the system is present even without players.
    virtual KQPlayerIDSet GetSystemSet(KQSystemIDValue id) const {
        KQPlayerIDSet set;
        if (!KQPlayerIDSet::IsStorableID(id)) return set;
        set.SetSystemPlayers(id, GetPlayerIDSet(kSystemChannel_All, kSystemScope_All).GetSystemPlayers(id));
        return set;
    }

    // The game type file of the mission the host locked ("" for none); the data manager
    // sets it on every console when a mission is locked.
    virtual void SetGameTypeFileName(const KQString& name) { (void)name; }

    // The game's passwords: type 0 to join, type 1 for remote server access. A
    // password is kept and compared, never written anywhere.
    static constexpr int kPasswordType_Count = 2;
    virtual void SetPassword(int type, const char* text) = 0;
    virtual bool MatchesPassword(int type, const char* text) const = 0;

    // The installed rules manager, or, before one is installed, a single console that
    // is system 0 and master of every channel (VokRulesStandIn's defaults).
    static IVokRulesMgr* Get();

    // A number that moves whenever a player set may have changed, unique to these rules
    // and their sets, so that a reader may keep a set derived from them (the message
    // bus keeps a system's set) until it moves; 0 from rules that keep none.
    std::uint64_t GetSetsRevision() const { return mSetsRevision; }

protected:
    // For rules that keep the revision: call on construction and on every change of a
    // player set. Revisions are never reused, whichever rules object takes them.
    void NoteSetsChanged() {
        static std::uint64_t sLastRevision = 0;
        mSetsRevision = ++sLastRevision;
    }

private:
    std::uint64_t mSetsRevision = 0;
};

// Rules of a console whose answers are set by hand: the single console the program runs
// as until the rules manager exists, and the other consoles that tests play.
class VokRulesStandIn : public IVokRulesMgr {
public:
    // System 0, master of every channel, every set holding system 0 with the player on
    // controller 0, except the slaves: a single console has none, so what goes to the
    // slaves reaches nobody (and never comes back to this console).
    VokRulesStandIn() {
        NoteSetsChanged();
        for (bool& master : mMaster) master = true;
        KQPlayerIDSet local;
        local.SetSystemPlayers(0, 0x1);
        for (auto& channel : mSets)
            for (KQPlayerIDSet& set : channel) set = local;
        for (auto& channel : mSets) channel[kSystemScope_Slaves] = KQPlayerIDSet();
    }

    KQSystemIDValue GetLocalSystemID() const override { return mLocalSystemID; }
    bool IsMaster(std::uint8_t channel) const override { return channel < kSystemChannelCount && mMaster[channel]; }
    KQSystemIDValue GetMasterSystemID(std::uint8_t channel) const override {
        if (channel >= kSystemChannelCount) return kSystemID_Undefined;
        return mMaster[channel] ? mLocalSystemID : mMasterSystemID[channel];
    }
    void SetPassword(int type, const char* text) override {
        KQASSERT((type >= 0) && (type < kPasswordType_Count));
        if (type >= 0 && type < kPasswordType_Count) mPasswords[type] = text ? text : "";
    }
    bool MatchesPassword(int type, const char* text) const override {
        return type >= 0 && type < kPasswordType_Count && mPasswords[type] == (text ? text : "");
    }
    using IVokRulesMgr::GetPlayerIDSet;
    KQPlayerIDSet GetPlayerIDSet(std::uint8_t channel, std::uint8_t scope) const override {
        if (channel >= kSystemChannelCount || scope >= kSystemScopeCount) return KQPlayerIDSet();
        return mSets[channel][scope];
    }

    void SetGameTypeFileName(const KQString& name) override { mGameTypeFile = name; }
    const KQString& GetGameTypeFileName() const { return mGameTypeFile; }

    void SetLocalSystemID(KQSystemIDValue id) { mLocalSystemID = id; }
    void SetMaster(std::uint8_t channel, bool master) {
        if (channel < kSystemChannelCount) mMaster[channel] = master;
    }
    // Another system (or this one) becomes the channel's master.
    void SetMasterSystemID(std::uint8_t channel, KQSystemIDValue id) {
        if (channel >= kSystemChannelCount) return;
        mMasterSystemID[channel] = id;
        mMaster[channel] = id == mLocalSystemID;
    }
    void SetPlayerIDSet(std::uint8_t channel, std::uint8_t scope, const KQPlayerIDSet& set) {
        if (channel < kSystemChannelCount && scope < kSystemScopeCount) mSets[channel][scope] = set;
        NoteSetsChanged();
    }
    // The same set for every channel and scope.
    void SetAllPlayerIDSets(const KQPlayerIDSet& set) {
        for (auto& channel : mSets)
            for (KQPlayerIDSet& s : channel) s = set;
        NoteSetsChanged();
    }

private:
    KQSystemIDValue mLocalSystemID = 0;
    bool mMaster[kSystemChannelCount];
    KQSystemIDValue mMasterSystemID[kSystemChannelCount] = {kSystemID_Undefined, kSystemID_Undefined,
                                                            kSystemID_Undefined, kSystemID_Undefined,
                                                            kSystemID_Undefined, kSystemID_Undefined};
    KQString mPasswords[kPasswordType_Count];
    KQString mGameTypeFile;
    KQPlayerIDSet mSets[kSystemChannelCount][kSystemScopeCount];
};

inline IVokRulesMgr* IVokRulesMgr::Get() {
    static VokRulesStandIn singleConsole;
    IVokRulesMgr* rules = Installed();
    return rules ? rules : &singleConsole;
}
