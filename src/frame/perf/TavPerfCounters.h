// TavPerfCounters: the run-time statistics of the game (frame times, memory by
// allocator and resource category, soldier and vehicle counts, draw statistics) and
// their once-a-second report over the remote console. The memory counters are changed
// from any thread; everything else belongs to the main thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/debug/KQAssert.h"

// Memory counters (indexes into the memory counter table).
enum TavMemoryCounter : std::int32_t {
    kPerfCounter_Error = 0,
    kPerfCounter_TotalBytes = 1,
    kPerfCounter_AllocationCount = 2,
    kPerfCounter_PhysicalBytes = 3,
    kPerfCounter_HeapBytes = 4,
    kPerfCounter_AlignmentBytes = 5,
    kPerfCounter_AllocatorFirst = 6,   // 6 to 25: one per platform allocator
    kPerfCounter_Generic = 26,         // the default allocation category
    kPerfCounter_RendererCreateDevice = 27,
    kPerfCounter_SurfaceGroup = 28,
    kPerfCounter_IndexBufferGroup = 38,
    kPerfCounter_VertexBufferGroup = 48,
    kPerfCounter_LightBufferGroup = 58,
    kPerfCounter_TangentBufferGroup = 68,
    kPerfCounter_PixelShader = 78,
    kNumPerfMemoryCounters = 93
};

// Resource types: the first argument of SetResourceCounter and the first index of the
// category draw counters.
enum TavResourceType : std::int32_t {
    kResource_Level = 0,
    kResource_Character = 1,
    kResource_Vehicle = 2,
    kResource_Inventory = 3,
    kResource_Grass = 4,
    kResource_Tree = 5,
    kResource_Effects = 6,
    kResource_Interface = 7,
    kResource_DynamicObject = 8,
    kNumResourceTypes = 9
};

// Draw statistics the report shows (indexes of the draw counters).
enum TavDrawStatistic : std::int32_t {
    kDraw_Models = 0,
    kDraw_Meshes = 1,
    kDraw_Primitives = 4,
    kDraw_Vertices = 5,
    kDraw_Triangles = 6,
    kNumDrawStatistics = 16
};

class TavPerfCounters {
public:
    static constexpr std::int32_t kBufferSize = 6144;

    // Where the report's lines go; null sends them with KQRemoteConsole::SendText.
    using ReportSink = void (*)(const char* line);

    static TavPerfCounters* Create();
    // Creates on first use, from any thread; inline once made (every mesh draw asks).
    static TavPerfCounters* Get() {
        if (TavPerfCounters* counters = mInstance.load(std::memory_order_acquire)) return counters;
        return MakeFirst();
    }
    static void Destroy();

    // Once per frame: memory, then the frame time and (when due) the report, then the
    // draw counters start again at 0. UpdateAt takes the performance counter's value.
    void Update();
    void UpdateAt(std::uint64_t now);
    void UpdateMemory();

    // Memory counters. The Interface, Effect, Character and Level entries of a group
    // (group + 1, + 2, + 3 and + 7) also change the group's own counter.
    void Add(std::int32_t counter, std::int32_t bytes);
    void Subtract(std::int32_t counter, std::int32_t bytes);
    std::int32_t GetCounter(std::int32_t counter) const;
    static const char* GetCounterName(std::int32_t counter);

    // The counter that allocations are booked to (26 by default).
    void SetAllocationCategory(std::int32_t counter);
    std::int32_t GetAllocationCategory() const { return mCurrentCategory.load(std::memory_order_relaxed); }
    // For a group (28, 38, 48, 58, 68) makes the group's entry for the resource type the
    // current category (26 for an unknown type); any other group changes nothing.
    void SetResourceCounter(std::int32_t type, std::int32_t group);

    void SetStaticCollisionMemory(std::uint32_t bytes) { mStaticCollisionMemory = bytes; }
    void SetLoadedHumanCount(std::int32_t n) { mLoadedHumans = n; }
    void SetActiveHumanCount(std::int32_t n) { mActiveHumans = n; }
    void SetDeadHumanCount(std::int32_t n) { mDeadHumans = n; }
    void SetDrawnHumanCount(std::int32_t n) { mDrawnHumans = n; }
    void IncrementDrawnHumanCount() { ++mDrawnHumans; }
    void SetLoadedVehicleCount(std::int32_t n) { mLoadedVehicles = n; }
    void SetActiveVehicleCount(std::int32_t n) { mActiveVehicles = n; }
    void SetDeadVehicleCount(std::int32_t n) { mDeadVehicles = n; }
    void SetDrawnVehicleCount(std::int32_t n) { mDrawnVehicles = n; }
    void IncrementDrawnVehicleCount() { ++mDrawnVehicles; }
    void SetDrawnShadowCount(std::int32_t n) { mDrawnShadows = n; }
    void IncrementDrawnShadowCount() { ++mDrawnShadows; }

    // Inline: every mesh draw counts several of these.
    void AddFrameDrawCount(std::int32_t statistic, std::int32_t amount) {
        if (!KQVERIFY(statistic >= 0 && statistic < kNumDrawStatistics)) return;
        mFrameDrawCounters[statistic] += amount;
    }
    void AddCategoryDrawCount(std::int32_t category, std::int32_t amount, std::int32_t statistic) {
        if (!KQVERIFY(category >= 0 && category < kNumDrawCategories && statistic >= 0 &&
                      statistic < kNumCategoryStatistics))
            return;
        mCategoryDrawCounters[category][statistic] += amount;
    }
    std::int32_t GetFrameDrawCount(std::int32_t statistic) const;

    std::uint64_t GetCurrentUsedMemory() const { return mCurrentUsedMemory; }
    std::uint64_t GetPeakUsedMemory() const { return mPeakUsedMemory; }
    float GetMinFrameTime() const { return mMinFrameTime; }
    float GetMaxFrameTime() const { return mMaxFrameTime; }
    std::int32_t GetFrameCount() const { return mFrameCount; }

    void SetReportSink(ReportSink sink) { mSink = sink; }

private:
    TavPerfCounters();
    ~TavPerfCounters() = default;
    TavPerfCounters(const TavPerfCounters&) = delete;
    TavPerfCounters& operator=(const TavPerfCounters&) = delete;

    static TavPerfCounters* Make();
    // Get before the counters exist: makes them, or takes those another thread made first.
    static TavPerfCounters* MakeFirst();
    void Change(std::int32_t counter, std::int32_t delta);
    void UpdateFrame(std::uint64_t now);
    void Report(std::uint64_t now);
    void Send(const char* line);

    // The report's long lines, each built in a buffer of kBufferSize characters.
    void SendTimingLine(char* buffer);
    void SendMemoryCounterLine(char* buffer);
    void SendMemoryTrackerLine(char* buffer);
    void SendTimingTreeLine(char* buffer);
    void AppendTimingLabel(char* buffer, std::int32_t& length, std::uint32_t label, const char* shown,
                           std::int32_t depth);

    std::uint32_t mStaticCollisionMemory = 0;
    std::uint64_t mCurrentUsedMemory = 0;  // bytes: hosts have more than 4 GiB
    std::uint64_t mPeakUsedMemory = 0;
    std::uint64_t mLastReportTime = 0;
    std::int32_t mFrameCount = 0;
    std::uint64_t mLastFrameTime = 0;
    float mMaxFrameTime = 0.0f;
    float mMinFrameTime = 3.4028235e38f;
    std::int32_t mLoadedHumans = 0, mActiveHumans = 0, mDeadHumans = 0, mDrawnHumans = 0;
    std::int32_t mLoadedVehicles = 0, mActiveVehicles = 0, mDeadVehicles = 0, mDrawnVehicles = 0;
    std::int32_t mDrawnShadows = 0;
    std::atomic<std::int32_t> mCurrentCategory{kPerfCounter_Generic};
    std::atomic<std::int32_t> mMemoryCounters[kNumPerfMemoryCounters] = {};
    std::int32_t mFrameDrawCounters[kNumDrawStatistics] = {};
    // [category][statistic], as the renderer indexes them; the table is 16 by 9.
    static constexpr std::int32_t kNumDrawCategories = 16;
    static constexpr std::int32_t kNumCategoryStatistics = 9;
    std::int32_t mCategoryDrawCounters[kNumDrawCategories][kNumCategoryStatistics] = {};
    KQArray<std::uint32_t> mReportLabels{64};  // registry indexes of this report's labels
    KQArray<bool> mLabelPrinted{64};

    double mSecondsPerTick = 0.0;
    std::uint64_t mReportInterval = 0;
    float mPeriodFrames = 1.0f;  // frames of the period being reported
    ReportSink mSink = nullptr;

    static std::atomic<TavPerfCounters*> mInstance;
};

// Console variables of the report: "SendProfileData" (detailed lines on) and
// "updateProfileTime" (milliseconds the last report took to build).
extern bool gSendProfileData;
extern float gUpdateProfileTime;
