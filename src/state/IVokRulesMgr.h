// IVokRulesMgr: what the game asks of the rules manager beyond the message bus's system
// directory: the game version, the debug toggles, the game type and the passwords. Get never answers null.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/text/KQString.h"
#include "frame/system/IKQSystemDirectory.h"

class ISimHuman;
class ISimVehicle;

class IVokRulesMgr : public IKQSystemDirectory {
public:
    virtual ~IVokRulesMgr() = default;

    // The packed game version (one byte each, highest first); 0 before initialisation.
    virtual std::uint32_t GetVersion() const { return 0; }
    // The lowest game version this game accepts, packed the same way; 0 before.
    virtual std::uint32_t GetRequiredVersion() const { return 0; }
    // The game code the rules were initialised with; -1 before.
    virtual std::int32_t GetLaunchOption() const { return -1; }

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

    // The players a text chat line of the player reaches (group type, spectator chat); none
    // without the rules of a game.
    virtual KQPlayerIDSet GetChatDestinationSet(KQPlayerID player, std::int32_t mode, bool spectator) const {
        (void)player, (void)mode, (void)spectator;
        return KQPlayerIDSet();
    }

    // Voice chat: the talker's group type, and who hears a talker of a group type (none
    // without the rules of a game).
    virtual std::uint8_t GetVoiceChatGroupType(KQPlayerID talker) const {
        (void)talker;
        return 0;
    }
    virtual KQPlayerIDSet GetVoiceChatGroup(KQPlayerID player, std::int32_t mode) const {
        (void)player, (void)mode;
        return KQPlayerIDSet();
    }

    // A hit the simulation's master resolved on a soldier, for the score tables' hit and kill
    // statistics; attacker null when no soldier answers for it.
    virtual void RecordHit(const ISimHuman* victim, const ISimHuman* attacker, bool killed, bool byTeammate,
                           bool headshot, bool explosion) {
        (void)victim, (void)attacker, (void)killed, (void)byTeammate, (void)headshot, (void)explosion;
    }

    // A use of a soldier's weapon for his statistics record: kind 0 an ordinary round fired
    // (a soldier's firearm or the mounted gun he mans), 1 an item thrown or placed.
    static constexpr std::uint8_t kItemUse_Round = 0;
    static constexpr std::uint8_t kItemUse_Item = 1;
    virtual void CountItemUse(const ISimHuman* soldier, std::uint8_t kind) { (void)soldier, (void)kind; }
    // A round a soldier's firearm fired, for the after-action accuracy; counts is false for
    // the rounds of launchers (grenade and rocket), which it leaves out.
    void RecordShotFired(const ISimHuman* soldier, bool counts) {
        if (counts) CountItemUse(soldier, kItemUse_Round);
    }

    // A damaging hit the simulation's master resolved on a vehicle, for scoring: killer null
    // when no soldier answers for it; kind 0 a gunshot, 1 an explosion.
    virtual void ScoreVehicleHit(const ISimVehicle* vehicle, const ISimHuman* killer, bool destroyed, bool sameTeam,
                                 std::int32_t kind) {
        (void)vehicle, (void)killer, (void)destroyed, (void)sameTeam, (void)kind;
    }

    // The host's first soldier a player controls, walking the force in order: the soldier a
    // newly joined view observes first; -1 (logged) when the force has none.
    virtual std::int32_t DetermineInitialObservee() const { return -1; }

    // The game type file of the mission the host locked ("" for none); the data manager
    // sets it on every console when a mission is locked.
    virtual void SetGameTypeFileName(const KQString& name) { (void)name; }
    // Whether a game type is set (false in single-player missions).
    virtual bool HasGameType() const { return false; }

    // The rules' end-of-game step, when the scripts end the mission: it acts only on the master
    // of the simulation channel and outside single player (no rules manager has such a step yet).
    virtual void EndGame() {}

    // The game's passwords: type 0 to join, type 1 for remote server access. A
    // password is kept and compared, never written anywhere.
    static constexpr int kPasswordType_Count = 2;
    virtual void SetPassword(int type, const char* text) = 0;
    virtual bool MatchesPassword(int type, const char* text) const = 0;
    // Whether proof answers the challenge under the password of the type (VokPasswordProof.h).
    virtual bool MatchesPasswordProof(int type, const std::uint8_t* challenge, std::size_t challengeSize,
                                      const char* proof) const = 0;

    // The installed rules manager, or, before one is installed, a single console that
    // is system 0 and master of every channel (VokRulesStandIn's defaults).
    static IVokRulesMgr* Get();
    // The rules manager's slot is the system directory's: installing the rules installs
    // the message bus's directory; null empties it. Answers the rules installed before (null
    // when that was a directory but no rules).
    static IVokRulesMgr* Set(IVokRulesMgr* rules) { return dynamic_cast<IVokRulesMgr*>(IKQSystemDirectory::Set(rules)); }
};

// Rules of a console whose answers are set by hand: the single console the program runs
// as until the rules manager exists, and the other consoles that tests play.
class VokRulesStandIn : public KQSystemDirectoryByHand<IVokRulesMgr> {
public:
    void SetPassword(int type, const char* text) override {
        KQASSERT((type >= 0) && (type < kPasswordType_Count));
        if (type >= 0 && type < kPasswordType_Count) mPasswords[type] = text ? text : "";
    }
    bool MatchesPassword(int type, const char* text) const override {
        return type >= 0 && type < kPasswordType_Count && mPasswords[type] == (text ? text : "");
    }
    bool MatchesPasswordProof(int type, const std::uint8_t* challenge, std::size_t challengeSize,
                              const char* proof) const override;

    void SetGameTypeFileName(const KQString& name) override { mGameTypeFile = name; }
    const KQString& GetGameTypeFileName() const { return mGameTypeFile; }
    bool HasGameType() const override { return !mGameTypeFile.IsEmpty(); }

private:
    KQString mPasswords[kPasswordType_Count];
    KQString mGameTypeFile;
};

inline IVokRulesMgr* IVokRulesMgr::Get() {
    static VokRulesStandIn singleConsole;
    IVokRulesMgr* rules = dynamic_cast<IVokRulesMgr*>(Installed());
    return rules ? rules : &singleConsole;
}
