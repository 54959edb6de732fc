// DruvoAccess: the link to the debugging tool: its per-frame poll of the command channel, the
// mission notifications and the event records. Without a tool attached it keeps the counts
// and the last record, which is what the game's own checks read.
#pragma once

#include <cstdint>

class DruvoAccess {
public:
    // An event record: its type, the object it is about and two values.
    struct Notification {
        std::uint32_t mType = 0;
        std::uint32_t mGameObjectID = 0;
        std::int32_t mValueA = 0;
        std::int32_t mValueB = 0;
    };

    static DruvoAccess* Get() {
        static DruvoAccess access;
        return &access;
    }

    void Poll() { ++mPolls; }
    void MissionLoaded() { ++mMissionsLoaded; }
    void MissionReset() { ++mMissionResets; }
    static void SendNotification(const Notification& record) {
        DruvoAccess* access = Get();
        access->mLast = record;
        ++access->mNotifications;
    }

    std::uint32_t GetPollCount() const { return mPolls; }
    std::uint32_t GetMissionResetCount() const { return mMissionResets; }
    std::uint32_t GetNotificationCount() const { return mNotifications; }
    const Notification& GetLastNotification() const { return mLast; }

private:
    DruvoAccess() = default;

    std::uint32_t mPolls = 0;
    std::uint32_t mMissionsLoaded = 0;
    std::uint32_t mMissionResets = 0;
    std::uint32_t mNotifications = 0;
    Notification mLast;
};
