// KQGameInfoMgr: the base of the session information managers: the records of the games
// found, one per host address with its own copy of the host's game description, refreshed,
// marked stale and purged, handed out by index, and the chosen host given to the network
// manager to join.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "frame/manager/KQManager.h"
#include "netgame/info/IKQGameInfoMgr.h"
#include "netgame/info/KQGameHostRecord.h"

class KQGameMessage;

inline constexpr std::uint16_t kClassID_KQGameInfoMgr = 173;
inline constexpr std::uint16_t kInfoMgrType_SystemLink = 0;
inline constexpr std::uint16_t kInfoMgrType_Online = 1;
// No limit on the record count.
inline constexpr std::uint32_t kNoInfoRecLimit = 0xFFFFFFFFu;

class KQGameInfoMgr : public virtual IKQGameInfoMgr, public KQManager {
public:
    // One found game. Copying clones the description; destroying releases it.
    struct InfoRec {
        XNADDR mAddress{};
        std::uint8_t mInUse = 0;
        std::uint8_t mHasInfo = 0;
        float mStaleTime = 0.0f;
        KQGameHostRecord mHost;
        VokGameInfo* mGameInfo = nullptr;

        InfoRec() = default;
        InfoRec(const InfoRec& other) { *this = other; }
        InfoRec& operator=(const InfoRec& other);
        ~InfoRec();
        bool InUse() const { return mInUse != 0; }
        // Zero address, flags and time, an empty host; a description is kept and reset.
        void Clear();
        // A clone of the description into the record (or a copy into the one it holds).
        void StoreInfo(const VokGameInfo& info);
    };

    static constexpr std::uint32_t kRecordStep = 16;
    static constexpr float kDefaultPurgeInterval = 30.0f;

    explicit KQGameInfoMgr(std::uint16_t type);
    ~KQGameInfoMgr() override = default;

    // --- IKQGameInfoMgr
    std::int32_t Initialize() override { return KQManager::Initialize(); }
    KQManager* GetManager() override { return this; }
    bool SelectLastHost() override;
    std::int32_t GetNumGameInfos() const override { return static_cast<std::int32_t>(mInfoRecCount); }
    std::int32_t GetNumValidGameInfos() const override;
    bool GetHostAddress(std::int32_t index, XNADDR& address) const override {
        return GetHostAddressAt(mInfoRecArray, index, address);
    }
    bool FindHost(const XNADDR& address, std::int32_t& index) const override {
        return FindHostIn(mInfoRecArray, address, index);
    }
    bool IsGameInfoValid(std::int32_t index) const override;
    bool HasGameInfo(std::int32_t index) const override { return HasGameInfoAt(mInfoRecArray, index); }
    VokGameInfo* GetHostInfo(std::int32_t index) const override { return GetHostInfoAt(mInfoRecArray, index); }
    void SelectHost(std::int32_t index) override { SelectHostAt(mInfoRecArray, index); }
    std::uint16_t GetInfoMgrType() const override { return mInfoMgrType; }

    // --- Its own operations.
    virtual bool GetHostAddressAt(const KQArray<InfoRec>& list, std::int32_t index, XNADDR& address) const;
    virtual bool FindHostIn(const KQArray<InfoRec>& list, const XNADDR& address, std::int32_t& index) const;
    // Refreshes the record of the address, or adds one under the description's game name.
    virtual void UpdateGameInfo(const XNADDR& address, const XNKEY& key, const XNKID& keyID, const VokGameInfo& info);
    virtual bool HasGameInfoAt(const KQArray<InfoRec>& list, std::int32_t index) const;
    virtual VokGameInfo* GetHostInfoAt(const KQArray<InfoRec>& list, std::int32_t index) const;
    virtual void SelectHostAt(KQArray<InfoRec>& list, std::int32_t index);
    virtual void ClearGameInfos(KQArray<InfoRec>& list, std::uint32_t& count);
    // The first cleared record below the count is reused (the count stays); else one more
    // record while the limit allows. False when the game was not added.
    virtual bool AddGameInfo(const KQString& name, const KQGameHostAddress& address, const VokGameInfo& info);
    virtual void MarkGameInfoStale(std::int32_t index);

    // Adds every record in use again, times over (the copies share their hosts' addresses);
    // answers the new record count.
    std::int32_t DuplicateGameInfos(std::int32_t times);
    void ClearGameInfos() { ClearGameInfos(mInfoRecArray, mInfoRecCount); }

    const KQGameHostRecord& GetLastGameJoined() const { return mLastGameJoined; }
    std::uint32_t GetMaxInfoRecs() const { return mMaxInfoRecs; }
    void SetMaxInfoRecs(std::uint32_t limit) { mMaxInfoRecs = limit; }
    float GetPurgeInterval() const { return mPurgeInterval; }
    void SetPurgeInterval(float seconds) { mPurgeInterval = seconds; }
    std::uint32_t GetRecordCapacity() const { return mInfoRecArray.Size(); }
    const InfoRec* GetRecord(std::int32_t index) const;

    // --- KQManager: the purge pass.
    void Update() override;
    std::int32_t RegisterMessageHandlers() override;
    const char* GetName() const override { return "Info"; }
    std::uint16_t GetClassID() const override { return kClassID_KQGameInfoMgr; }
    void Read(std::istream&) override {}
    void Write(std::ostream&) const override {}
    void IgnoreMessage(KQGameMessage*) {}

    // The clock the records' stale times, the searches and the purge passes read: the game
    // clock while it runs, else the real clock.
    static float Now();

protected:
    // The index is a record of the array (asserting otherwise).
    bool IsIndexInArray(const KQArray<InfoRec>& list, std::int32_t index) const;
    void SetLastGameJoined(const KQGameHostRecord& host) { mLastGameJoined = host; }
    void MarkPurged() { mLastPurgeTime = Now(); }

    KQGameHostRecord mLastGameJoined;
    KQArray<InfoRec> mInfoRecArray;
    std::uint32_t mInfoRecCount = 0;
    std::uint32_t mMaxInfoRecs = kNoInfoRecLimit;
    float mLastPurgeTime = 0.0f;
    float mPurgeInterval = kDefaultPurgeInterval;
    std::uint16_t mInfoMgrType;
};
