/*
 * Gathers memory, draw and frame-time figures and turns them into text lines about once a second.
 * Add and Subtract book bytes into atomic counters, so several threads may call them at once.
 * Update counts one frame: it samples memory, follows the shortest and longest frame and clears
 * the draw counts. When more than the report interval has passed, Report passes the lines to Send,
 * which hands them to the sink or, without one, to the remote console. The object lives in
 * system-heap storage behind one atomic pointer, so Create, MakeFirst and Destroy manage its life.
 */
#include "frame/perf/TavPerfCounters.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssert.h"
#include "core/memory/KQXMemTracker.h"
#include "frame/perf/IKQPerfLabelReport.h"
#include "frame/perf/IKQPerfLabels.h"
#include "frame/startup/KQRemoteConsole.h"
#include "platform/kernel/KernelMemory.h"
#include "platform/kernel/KernelTime.h"

// Turned off, it drops the four long lines from a report; the frame-speed and current-memory lines
// still go out.
bool gSendProfileData = true;
// Milliseconds the last report took to build and send, written by Report.
float gUpdateProfileTime = 0.0f;

namespace {

KQConsoleVariable gSendProfileDataVariable("SendProfileData", &gSendProfileData, "bool", 0);
KQConsoleVariable gUpdateProfileTimeVariable("updateProfileTime", &gUpdateProfileTime, "float", 0);

// The type handlers of vector and colour variables: "name", "name = x y z",
// "name x y z" or "name =x y z" set the values when enough are given; every form
// prints the variable as " name = <x, y, z>".
void SetAndPrintFloats(KQConsoleVariable* argvar, std::int32_t argc, char** argv, std::int32_t count) {
    // The variable's address must hold at least count floats, as nothing here knows its size. In
    // "name = 1 2 3" the lone "=" moves first to 2, and 5 - 2 words are enough for three floats.
    // In "name =1 2 3" first stays 1 and the loop drops the sign from the first word. With too few
    // words no value changes and the current ones are printed.
    KQASSERT(argvar != NULL);
    if (!argvar || !argvar->mAddress) return;
    float* values = static_cast<float*>(argvar->mAddress);
    std::int32_t first = 1;
    if (argv && argc > 1 && std::strcmp(argv[1], "=") == 0) first = 2;
    if (argv && argc - first >= count) {
        for (std::int32_t i = 0; i < count; ++i) {
            const char* text = argv[first + i];
            if (i == 0 && text[0] == '=') ++text;
            values[i] = std::strtof(text, nullptr);
        }
    }
    char line[256];
    std::int32_t length = std::snprintf(line, sizeof line, " %s = <%.3f", argvar->mName ? argvar->mName : "",
                                        static_cast<double>(values[0]));
    // snprintf answers the length the text would have had, so after a cut length can pass the
    // buffer's size. Testing it before each call keeps the write position inside line and the
    // remaining size from wrapping.
    for (std::int32_t i = 1; i < count && length > 0 && length < static_cast<std::int32_t>(sizeof line); ++i)
        length += std::snprintf(line + length, sizeof line - static_cast<std::size_t>(length), ", %.3f",
                                static_cast<double>(values[i]));
    if (length > 0 && length < static_cast<std::int32_t>(sizeof line))
        std::snprintf(line + length, sizeof line - static_cast<std::size_t>(length), ">\n");
    // The line goes in as an argument, not as the format, so a percent sign in a variable's name
    // is printed as it stands.
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%s", line);
}

void Vector2Handler(KQConsoleVariable* argvar, std::int32_t argc, char** argv) { SetAndPrintFloats(argvar, argc, argv, 2); }
void Vector3Handler(KQConsoleVariable* argvar, std::int32_t argc, char** argv) { SetAndPrintFloats(argvar, argc, argv, 3); }
void Vector4Handler(KQConsoleVariable* argvar, std::int32_t argc, char** argv) { SetAndPrintFloats(argvar, argc, argv, 4); }

KQConsoleFunction gVector2Handler("KQVector2", &Vector2Handler, 0, true);
KQConsoleFunction gVector3Handler("KQVector3", &Vector3Handler, 0, true);
KQConsoleFunction gVector4Handler("KQVector4", &Vector4Handler, 0, true);
// A colour is set and printed as four floats, just like KQVector4.
KQConsoleFunction gColorHandler("KQColor", &Vector4Handler, 0, true);

}  // namespace

// Null until Create or MakeFirst installs an object, and null again after Destroy.
std::atomic<TavPerfCounters*> TavPerfCounters::mInstance{nullptr};

namespace {

constexpr double kBytesPerMB = 1048576.0;

// Indexed by counter number, so the order must follow the counter constants. In the surface,
// index, vertex, light and tangent buffer groups the order is also arithmetic: nine entries follow
// the group's own, from Interface at offset 1 to Grass at offset 9, and the code finds them by
// that offset. The leading dots are part of the text that is sent.
const char* const kCounterNames[kNumPerfMemoryCounters] = {
    "ERRORXMemAllocMemoryType",
    "TotalXMemAllocatedBytes",
    "TotalNumberOfXMemAllocs",
    ".TotalXMemAllocPhysicalBytes",
    ".TotalXMemAllocHeapBytes",
    "..TotalXMemAlignmentBytes",
    "...XALLOCAllocatorId_GameMin_Memory",
    "...XALLOCAllocatorId_GameMax_Memory",
    "...XALLOCAllocatorId_D3D8",
    "...XALLOCAllocatorId_D3DX8_Memory",
    "...XALLOCAllocatorId_DSOUND_Memory",
    "...XALLOCAllocatorId_XAPI_Memory",
    "...XALLOCAllocatorId_XACT_Memory",
    "...XALLOCAllocatorId_XBOXKERNEL_Memory",
    "...XALLOCAllocatorId_XBDM_Memory",
    "...XALLOCAllocatorId_XGRAPHICS_Memory",
    "...XALLOCAllocatorId_XONLINE_Memory",
    "...XALLOCAllocatorId_XVOICE_Memory",
    "...XALLOCAllocatorId_XHV_Memory",
    "...XALLOCAllocatorId_USB_Memory",
    "...XALLOCAllocatorId_XMV_Memory",
    "...XALLOCAllocatorId_SHADERCOMPILER_Memory",
    "...XALLOCAllocatorId_UIX_Memory",
    "...XALLOCAllocatorId_MsReservedMax_Memory",
    "...XALLOCAllocatorId_MiddlewareReservedMin_Memory",
    "...XALLOCAllocatorId_MiddlewareReservedMax_Memory",
    "GenericXMemAllocMemoryType",
    "RendererCreateDeviceMemoryType",
    "SurfaceMemoryType",
    "..InterfaceSurfaceMemoryType",
    "..EffectSurfaceMemoryType",
    "..CharacterSurfaceMemoryType",
    "..VehicleSurfaceMemoryType",
    "..InventorySurfaceMemoryType",
    "..DynamicObjectSurfaceMemoryType",
    "..LevelSurfaceMemoryType",
    "..TreeSurfaceMemoryType",
    "..GrassSurfaceMemoryType",
    "IndexBufferMemoryType",
    "..InterfaceIndexBufferMemoryType",
    "..EffectIndexBufferMemoryType",
    "..CharacterIndexBufferMemoryType",
    "..VehicleIndexBufferMemoryType",
    "..InventoryIndexBufferMemoryType",
    "..DynamicObjectIndexBufferMemoryType",
    "..LevelIndexBufferMemoryType",
    "..TreeIndexBufferMemoryType",
    "..GrassIndexBufferMemoryType",
    "VertexBufferMemoryType",
    "..InterfaceVertexBufferMemoryType",
    "..EffectVertexBufferMemoryType",
    "..CharacterVertexBufferMemoryType",
    "..VehicleVertexBufferMemoryType",
    "..InventoryVertexBufferMemoryType",
    "..DynamicObjectVertexBufferMemoryType",
    "..LevelVertexBufferMemoryType",
    "..TreeVertexBufferMemoryType",
    "..GrassVertexBufferMemoryType",
    "LightBufferMemoryType",
    "..InterfaceLightBufferMemoryType",
    "..EffectLightBufferMemoryType",
    "..CharacterLightBufferMemoryType",
    "..VehicleLightBufferMemoryType",
    "..InventoryLightBufferMemoryType",
    "..DynamicObjectLightBufferMemoryType",
    "..LevelLightBufferMemoryType",
    "..TreeLightBufferMemoryType",
    "..GrassLightBufferMemoryType",
    "TangentBufferMemoryType",
    "..InterfaceTangentBufferMemoryType",
    "..EffectTangentBufferMemoryType",
    "..CharacterTangentBufferMemoryType",
    "..VehicleTangentBufferMemoryType",
    "..InventoryTangentBufferMemoryType",
    "..DynamicObjectTangentBufferMemoryType",
    "..LevelTangentBufferMemoryType",
    "..TreeTangentBufferMemoryType",
    "..GrassTangentBufferMemoryType",
    "PixelShaderMemoryType",
    "ShadowMapMemoryType",
    "PrecompiledPushBufferMemoryType",
    "NormalizationCubeMapMemoryType",
    "FlatBumpTextureMemoryType",
    "WhiteTextureMemoryType",
    "SpecularPowerTextureMemoryType",
    "NormalizationCubeTextureMemoryType",
    "FontTextureMemoryType",
    "LoadXPRMemoryType",
    "CreateDebugDrawMemoryType",
    "XOnlineStartupMemoryType",
    "XMVDecoderMemoryType",
    "CXMVPlayerMemoryType",
    "OnlineFriendMemoryType",
};

bool IsGroup(std::int32_t counter) {
    return counter == kPerfCounter_SurfaceGroup || counter == kPerfCounter_IndexBufferGroup ||
           counter == kPerfCounter_VertexBufferGroup || counter == kPerfCounter_LightBufferGroup ||
           counter == kPerfCounter_TangentBufferGroup;
}

// The group whose Interface, Effect, Character or Level entry the counter is, or -1.
std::int32_t GroupOf(std::int32_t counter) {
    // The step relies on the groups lying ten counters apart. The Character entry of the vertex
    // buffers is 23 past the surface group, 13 past the index group and 3 past the vertex group,
    // so the vertex group is the answer. Entries at offsets 4, 5, 6, 8 and 9, and the groups
    // themselves, give -1.
    for (std::int32_t group = kPerfCounter_SurfaceGroup; group <= kPerfCounter_TangentBufferGroup; group += 10) {
        const std::int32_t offset = counter - group;
        if (offset == 1 || offset == 2 || offset == 3 || offset == 7) return group;
    }
    return -1;
}

// Appends to a report buffer of kBufferSize characters; text that would not fit is
// cut, and the buffer always stays terminated.
void Append(char* buffer, std::int32_t& length, const char* format, ...) __attribute__((format(printf, 3, 4)));
void Append(char* buffer, std::int32_t& length, const char* format, ...) {
    constexpr std::int32_t kSize = TavPerfCounters::kBufferSize;
    KQASSERT(length < kSize);
    // After a cut, length stands at kSize - 1, where there is room for the terminator alone, so
    // later appends do nothing.
    if (length >= kSize - 1) return;
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer + length, static_cast<std::size_t>(kSize - length), format, args);
    va_end(args);
    if (written < 0) return;
    // vsnprintf answers the length wanted, not the length written. With room for 10 and 30 wanted,
    // length runs 20 or more past the end and is then brought back to the terminator's place, so
    // the next call still gets a valid position.
    length += written;
    KQASSERT(length < kSize);
    if (length > kSize - 1) length = kSize - 1;
}

double MB(std::uint64_t bytes) { return static_cast<double>(bytes) / kBytesPerMB; }

}  // namespace

TavPerfCounters::TavPerfCounters() {
    const std::uint64_t frequency = plat::PerformanceFrequency();
    // A frequency of 0 gives 0 seconds a tick instead of a division by zero. The interval is as
    // many ticks as the counter makes in a second.
    mSecondsPerTick = frequency ? 1.0 / static_cast<double>(frequency) : 0.0;
    mReportInterval = frequency;
}

// Answers null when the heap has no room. The object is built by placement new, so it must be
// ended by an explicit destructor call and HeapFree, not by delete.
TavPerfCounters* TavPerfCounters::Make() {
    // The storage comes straight from the system heap: the allocation hooks that book
    // into these counters may be what asks for them first.
    void* storage = plat::HeapAlloc(sizeof(TavPerfCounters));
    if (!storage) return nullptr;
    return new (storage) TavPerfCounters();
}

TavPerfCounters* TavPerfCounters::Create() {
    KQASSERT(!mInstance.load());
    TavPerfCounters* counters = Make();
    TavPerfCounters* expected = nullptr;
    // A failed exchange writes the pointer already installed into expected, so the loser of a race
    // frees its own object and returns the winner's.
    if (!mInstance.compare_exchange_strong(expected, counters)) {
        counters->~TavPerfCounters();
        plat::HeapFree(counters);
        return expected;
    }
    return counters;
}

// Unlike Create, this accepts that the counters may exist already. The acquire load pairs with the
// exchange that installed them, so a thread that sees the pointer also sees the finished object.
TavPerfCounters* TavPerfCounters::MakeFirst() {
    TavPerfCounters* counters = mInstance.load(std::memory_order_acquire);
    if (counters) return counters;
    TavPerfCounters* made = Make();
    if (!made) return nullptr;
    TavPerfCounters* expected = nullptr;
    if (mInstance.compare_exchange_strong(expected, made)) return made;
    // Another thread made them first.
    made->~TavPerfCounters();
    plat::HeapFree(made);
    return expected;
}

void TavPerfCounters::Destroy() {
    // The pointer is taken out before the object is freed, so two calls cannot free the same one
    // and a later MakeFirst starts afresh. Code that still holds the old pointer must be done with
    // it by now.
    TavPerfCounters* counters = mInstance.exchange(nullptr);
    if (!counters) return;
    counters->~TavPerfCounters();
    plat::HeapFree(counters);
}

const char* TavPerfCounters::GetCounterName(std::int32_t counter) {
    return counter >= 0 && counter < kNumPerfMemoryCounters ? kCounterNames[counter] : "";
}

// Adds delta to the counter and, for an entry GroupOf accepts, to its group as well, so the group
// keeps a running sum. The two additions are separate atomic steps: a reader in between sees the
// entry changed and the group not yet.
void TavPerfCounters::Change(std::int32_t counter, std::int32_t delta) {
    if (!KQVERIFY(counter >= 0 && counter < kNumPerfMemoryCounters)) return;
    mMemoryCounters[counter].fetch_add(delta, std::memory_order_relaxed);
    const std::int32_t group = GroupOf(counter);
    if (group >= 0) mMemoryCounters[group].fetch_add(delta, std::memory_order_relaxed);
}

void TavPerfCounters::Add(std::int32_t counter, std::int32_t bytes) { Change(counter, bytes); }

void TavPerfCounters::Subtract(std::int32_t counter, std::int32_t bytes) {
    // Negated as unsigned, because negating the smallest 32-bit value as a signed number would
    // overflow. A size of 100 becomes a delta of -100.
    Change(counter, static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(bytes)));
}

std::int32_t TavPerfCounters::GetCounter(std::int32_t counter) const {
    if (counter < 0 || counter >= kNumPerfMemoryCounters) return 0;
    return mMemoryCounters[counter].load(std::memory_order_relaxed);
}

// A number out of range leaves the current category as it was.
void TavPerfCounters::SetAllocationCategory(std::int32_t counter) {
    if (!KQVERIFY(counter >= 0 && counter < kNumPerfMemoryCounters)) return;
    mCurrentCategory.store(counter, std::memory_order_relaxed);
}

// Picks the category by adding the resource's place to the group: kResource_Character with
// kPerfCounter_IndexBufferGroup gives group + 3, named "..CharacterIndexBufferMemoryType". The
// offsets must therefore match the order in kCounterNames. A counter that is not a group changes
// nothing, while an unknown type falls back to the generic category.
void TavPerfCounters::SetResourceCounter(std::int32_t type, std::int32_t group) {
    if (!IsGroup(group)) return;
    std::int32_t offset;
    switch (type) {
        case kResource_Level: offset = 7; break;
        case kResource_Character: offset = 3; break;
        case kResource_Vehicle: offset = 4; break;
        case kResource_Inventory: offset = 5; break;
        case kResource_Grass: offset = 9; break;
        case kResource_Tree: offset = 8; break;
        case kResource_Effects: offset = 2; break;
        case kResource_Interface: offset = 1; break;
        case kResource_DynamicObject: offset = 6; break;
        default:
            mCurrentCategory.store(kPerfCounter_Generic, std::memory_order_relaxed);
            return;
    }
    mCurrentCategory.store(group + offset, std::memory_order_relaxed);
}

// The counts cover the time since the last UpdateAt, which clears them; a number out of range
// answers 0.
std::int32_t TavPerfCounters::GetFrameDrawCount(std::int32_t statistic) const {
    return statistic >= 0 && statistic < kNumDrawStatistics ? mFrameDrawCounters[statistic] : 0;
}

// UpdateAt takes the time as a parameter, in performance-counter ticks, so a caller can also
// supply its own.
void TavPerfCounters::Update() { UpdateAt(plat::PerformanceCounter()); }

void TavPerfCounters::UpdateAt(std::uint64_t now) {
    // The timing tree goes to the remote console's tools (or the sink): without them the
    // scopes need not read the clock.
    if (IKQPerfLabelReport* labels = IKQPerfLabelReport::Get())
        labels->SetTiming(mSink != nullptr || KQRemoteConsole::IsConnected());
    // Memory comes first so that a report made by UpdateFrame carries this frame's figures. The
    // draw counts are cleared last because that report still reads them; what it sends is one
    // frame's drawing, not the whole period's.
    UpdateMemory();
    UpdateFrame(now);
    std::memset(mFrameDrawCounters, 0, sizeof mFrameDrawCounters);
    std::memset(mCategoryDrawCounters, 0, sizeof mCategoryDrawCounters);
}

void TavPerfCounters::UpdateMemory() {
    plat::MemoryStatus status;
    plat::GetMemoryStatus(status, false);  // every frame: the resident size only
    mCurrentUsedMemory = status.usedPhysical;
    if (mCurrentUsedMemory > mPeakUsedMemory) mPeakUsedMemory = mCurrentUsedMemory;
}

void TavPerfCounters::UpdateFrame(std::uint64_t now) {
    ++mFrameCount;
    // Seconds since the previous call. The stamps are unsigned, so now must not run backwards: a
    // smaller value would wrap to a huge difference.
    const float frameTime = static_cast<float>(static_cast<double>(now - mLastFrameTime) * mSecondsPerTick);
    mLastFrameTime = now;
    if (frameTime < mMinFrameTime) mMinFrameTime = frameTime;
    if (frameTime > mMaxFrameTime) mMaxFrameTime = frameTime;
    // The gap must be longer than the interval: at 10000000 ticks a second, a gap of exactly
    // 10000000 waits for the next frame.
    if (now - mLastReportTime <= mReportInterval) return;
    Report(now);
}

void TavPerfCounters::Send(const char* line) {
    if (mSink) {
        mSink(line);
    } else {
        KQRemoteConsole::SendText(line);
    }
}

void TavPerfCounters::Report(std::uint64_t now) {
    static KQPerfLabel sUpdateProfileLabel("UpdateProfile");
    const std::uint64_t started = plat::PerformanceCounter();
    // Done before the scope below opens, so the recorded times belong to the period that has ended
    // and this report's own time falls into the next one.
    if (IKQPerfLabelReport* labels = IKQPerfLabelReport::Get()) labels->RecordAndRestart();
    {
        KQPerfScope scope(sUpdateProfileLabel);
        // At least 1, because the frame speed and the label times are divided by it.
        mPeriodFrames = static_cast<float>(mFrameCount > 0 ? mFrameCount : 1);

        char line[256];
        Send("STATISTICSSTART_");
        // The average in seconds: 1.02 seconds over 60 frames is sent as 0.0170.
        const double elapsed = static_cast<double>(now - mLastReportTime) * mSecondsPerTick;
        std::snprintf(line, sizeof line, "FRAMESPEED_ %.4f", elapsed / mPeriodFrames);
        Send(line);
        std::snprintf(line, sizeof line, "MINMAXFRAMESPEED_ %.4f %.4f", mMinFrameTime, mMaxFrameTime);
        Send(line);
        std::snprintf(line, sizeof line, "CURRENTMEMORY_ %.4f %.4f", MB(mCurrentUsedMemory), MB(mPeakUsedMemory));
        Send(line);

        if (gSendProfileData) {
            // One buffer for the four long lines, from the system heap like the counters.
            char* buffer = static_cast<char*>(plat::HeapAlloc(kBufferSize));
            // Without the buffer the four lines are left out, but the closing line still goes out
            // and the period still restarts. The lines use the buffer one after another, so each
            // function begins by emptying it.
            if (buffer) {
                SendTimingLine(buffer);
                SendMemoryCounterLine(buffer);
                SendMemoryTrackerLine(buffer);
                SendTimingTreeLine(buffer);
                plat::HeapFree(buffer);
            }
        }
        Send("STATISTICSEND_");
        mFrameCount = 0;
        mLastReportTime = now;
        // The largest float, so that the first frame of the new period replaces it.
        mMinFrameTime = 3.4028235e38f;
        mMaxFrameTime = 0.0f;
    }
    // Taken after the scope has closed, so it covers the building and the sending of the lines.
    gUpdateProfileTime =
        static_cast<float>(static_cast<double>(plat::PerformanceCounter() - started) * mSecondsPerTick * 1000.0);
}

// After the tag come groups of a 0, a name and a count. The live count is worked out here: 12
// active humans of whom 3 are dead give 9.
void TavPerfCounters::SendTimingLine(char* buffer) {
    std::int32_t length = 0;
    buffer[0] = '\0';
    Append(buffer, length, "TIMINGSECONDARY_ %d LoadedHumanCount %d", 0, mLoadedHumans);
    Append(buffer, length, " %d ActiveHumanCount %d", 0, mActiveHumans);
    Append(buffer, length, " %d LiveActiveHumanCount %d", 0, mActiveHumans - mDeadHumans);
    Append(buffer, length, " %d DeadHumanCount %d", 0, mDeadHumans);
    Append(buffer, length, " %d DrawnHumanCount %d", 0, mDrawnHumans);
    Append(buffer, length, " %d LoadedVehicleCount %d", 0, mLoadedVehicles);
    Append(buffer, length, " %d ActiveVehicleCount %d", 0, mActiveVehicles);
    Append(buffer, length, " %d DeadVehicleCount %d", 0, mDeadVehicles);
    Append(buffer, length, " %d DrawnVehicleCount %d", 0, mDrawnVehicles);
    Append(buffer, length, " %d DrawnShadowCount %d", 0, mDrawnShadows);
    Append(buffer, length, " %d ModelsDrawn %d", 0, mFrameDrawCounters[kDraw_Models]);
    Append(buffer, length, " %d MeshesDrawn %d", 0, mFrameDrawCounters[kDraw_Meshes]);
    Append(buffer, length, " %d TotalPrimitivesDrawn %d", 0, mFrameDrawCounters[kDraw_Primitives]);
    Append(buffer, length, " %d TotalTrianglesDrawn %d", 0, mFrameDrawCounters[kDraw_Triangles]);
    Append(buffer, length, " %d TotalVerticesDrawn %d", 0, mFrameDrawCounters[kDraw_Vertices]);

    struct Category {
        std::int32_t type;
        const char* triangles;
        const char* vertices;
    };
    // There are two name columns because the tree entry is spelled "tree" for triangles and "Tree"
    // for vertices. The type also indexes mCategoryDrawCounters.
    static const Category kCategories[] = {
        {kResource_Level, "Level", "Level"},
        {kResource_Character, "Character", "Character"},
        {kResource_Vehicle, "Vehicle", "Vehicle"},
        {kResource_Inventory, "Inventory", "Inventory"},
        {kResource_DynamicObject, "DynamicObject", "DynamicObject"},
        {kResource_Tree, "tree", "Tree"},
        {kResource_Grass, "Grass", "Grass"},
        {kResource_Effects, "Effects", "Effects"},
        {kResource_Interface, "Interface", "Interface"},
    };
    for (const Category& category : kCategories) {
        Append(buffer, length, " %d ...%sTrianglesDrawn %d", 0, category.triangles,
               mCategoryDrawCounters[category.type][kDraw_Triangles]);
        Append(buffer, length, " %d ...%sVerticesDrawn %d", 0, category.vertices,
               mCategoryDrawCounters[category.type][kDraw_Vertices]);
    }
    Send(buffer);
}

void TavPerfCounters::SendMemoryCounterLine(char* buffer) {
    std::int32_t length = 0;
    buffer[0] = '\0';
    Append(buffer, length, "MEMORYSECONDARY_");
    for (std::int32_t i = 0; i < kNumPerfMemoryCounters; ++i) {
        const std::int32_t value = GetCounter(i);
        // Counters at zero are dropped, which shortens the line. The allocation count goes out as
        // a plain number; the rest are bytes shown in megabytes, so 1572864 prints as 1.500.
        if (value == 0) continue;
        if (i == kPerfCounter_AllocationCount) {
            Append(buffer, length, " %s %d", kCounterNames[i], value);
        } else {
            Append(buffer, length, " %s(MB) %.3f", kCounterNames[i], static_cast<double>(value) / kBytesPerMB);
        }
    }
    Send(buffer);
}

void TavPerfCounters::SendMemoryTrackerLine(char* buffer) {
    const KQXMemTracker* tracker = KQXMemTracker::Instance();
    // Without a tracker these helpers answer 0, so the line keeps its fields.
    auto bytes = [&](std::int32_t type) { return tracker ? tracker->GetExclusiveMemory(type) : 0u; };
    auto count = [&](std::int32_t type) { return tracker ? static_cast<int>(tracker->GetNumAllocations(type)) : 0; };

    std::int32_t length = 0;
    buffer[0] = '\0';
    Append(buffer, length, "MEMORYPRIMARY_");

    // The simulation group; its total goes into the field after "MissionMemory" last.
    Append(buffer, length, ",%s(MB),", "MissionMemory");
    // The total is worked out after its parts are listed, so six characters, "00.000", hold its
    // place and their position is kept.
    const std::int32_t missionField = length;
    Append(buffer, length, "%06.3f,%d", 0.0, count(kMissionMemory));
    Append(buffer, length, ",%s(MB),..%06.3f,%d", "MapMemory", MB(bytes(kMapMemory)), count(kMapMemory));
    Append(buffer, length, ",%s(MB),....%06.3f -", "StaticCollisionMemory", MB(mStaticCollisionMemory));
    if (IKQNamedMemory* named = IKQNamedMemory::Get()) {
        constexpr std::size_t kPrefix = 6;  // "MAPMEM"
        for (std::uint32_t i = 0; i < named->GetEntryCount(); ++i) {
            const char* name = named->GetEntryName(i);
            // Passes over names without the prefix or with fewer than three characters after it.
            // "MAPMEM01_Level_Rocks" loses its first nine characters and becomes "Level_Rocks";
            // its one underscore makes depth 1 and an indentation of 2 * (1 + 1) = 4.
            if (!name || std::strncmp(name, "MAPMEM", kPrefix) != 0 || std::strlen(name) < kPrefix + 3) continue;
            const char* rest = name + kPrefix + 3;
            int depth = 0;
            for (const char* p = rest; *p; ++p) depth += *p == '_';
            // Kept to find the indentation again: a comma, the name and the five characters of
            // "(MB)," stand before it.
            const std::int32_t start = length;
            Append(buffer, length, ",%s(MB),%*s%06.3f,-", rest, 2 * (1 + depth), "", MB(named->GetEntryBytes(i)));
            // The indentation blanks become dots, as in the other entries.
            char* indent = buffer + start + 1 + std::strlen(rest) + 5;
            // The second test stops at the end of the text, in case Append cut this entry.
            for (int k = 0; k < 2 * (1 + depth) && indent + k < buffer + length; ++k) indent[k] = '.';
        }
    }
    static const std::int32_t kSimulationTypes[] = {kCharacterMemory, kVehicleMemory, kEffectMemory, kReferenceMap};
    for (std::int32_t type : kSimulationTypes)
        Append(buffer, length, ",%s(MB),..%06.3f,%d", KQXMemTracker::GetTypeName(type), MB(bytes(type)), count(type));
    // The mission type's own bytes appear under this name, while the field after "MissionMemory"
    // gets the sum of six types. Static collision memory and the named blocks are listed above but
    // not added to that sum.
    Append(buffer, length, ",%s(MB),..%06.3f,-", "OtherMemory(Simulation)", MB(bytes(kMissionMemory)));
    const double simulationMB = MB(bytes(kMissionMemory)) + MB(bytes(kMapMemory)) + MB(bytes(kCharacterMemory)) +
                                MB(bytes(kVehicleMemory)) + MB(bytes(kEffectMemory)) + MB(bytes(kReferenceMap));
    char total[32];
    std::snprintf(total, sizeof total, "%06.3f", simulationMB);
    // Overwrites just the six characters held free and copies no terminator, so the text after
    // them stays. 12.5 MB becomes "12.500"; 123.456 MB has seven characters and shows as "123.45".
    if (missionField + 6 <= length) std::memcpy(buffer + missionField, total, 6);

    Append(buffer, length, " ..%s(MB) %.3f %d", "MemoryTracking", MB(bytes(kMemoryTracking)), count(kMemoryTracking));

    // The standard group.
    const double unaccounted =
        (static_cast<double>(mCurrentUsedMemory) - static_cast<double>(bytes(kTotalMemory))) / kBytesPerMB;
    // Memory in use that the tracker does not count: 60 MB used with 52 MB tracked gives 8.000.
    // Both sizes become doubles before the subtraction, so a tracked total above the used size
    // gives a negative figure and not a wrapped one. This figure also starts the group's sum.
    Append(buffer, length, " ..Exe-Fragmentation-Static(MB) ..%.3f %d", unaccounted, 0);
    double groupMB = unaccounted;
    int groupCount = count(kMemoryTracking);
    static const std::int32_t kStandardTypes[] = {kOverheadMemory, kGlobalMemory,      kGenericMemory, kStringMemory,
                                                  kAIStructsMemory, kMoviePlayerMemory, kUIXMemory};
    for (std::int32_t type : kStandardTypes) {
        Append(buffer, length, " ..%s(MB) ..%.3f %d", KQXMemTracker::GetTypeName(type), MB(bytes(type)), count(type));
        groupMB += MB(bytes(type));
        groupCount += count(type);
    }
    Append(buffer, length, " Standard_Memory(MB) %.3f %d", groupMB, groupCount);

    // Lists the types and then closes with their sums. The closing text is used as a format, so it
    // must take a double and an int, in that order.
    auto group = [&](std::initializer_list<std::int32_t> types, const char* closing) {
        double mb = 0.0;
        int n = 0;
        for (std::int32_t type : types) {
            Append(buffer, length, " ..%s(MB) ..%.3f %d", KQXMemTracker::GetTypeName(type), MB(bytes(type)), count(type));
            mb += MB(bytes(type));
            n += count(type);
        }
        Append(buffer, length, closing, mb, n);
    };
    group({kRenderInitMemory, kSoundMemory}, " Buffer_Memory(MB) %.3f %d");
    group({kCharacterMotionMemory, kFontMemory, kUIMemory}, " Fixed_Data_Memory(MB) %.3f %d");
    Send(buffer);
}

// Prints one label and then, by calling itself, the labels below it. With "GameMgr", "GameMgr_Sim"
// and "Sim_AI", the first call finds "GameMgr_Sim", shows it as "Sim" at depth 1, and that call
// finds "Sim_AI" and shows it as "AI" at depth 2. The label is marked before the search, so it is
// printed once and the recursion ends even when names refer to each other in a circle. A registry
// must be installed, and label is a place in mReportLabels, not a registry index.
void TavPerfCounters::AppendTimingLabel(char* buffer, std::int32_t& length, std::uint32_t label, const char* shown,
                                        std::int32_t depth) {
    IKQPerfLabelReport* labels = IKQPerfLabelReport::Get();
    mLabelPrinted[label] = true;
    // The average milliseconds a frame over the period; a negative time is shown as 0.
    float value = labels->GetRecordedMs(mReportLabels[label]) / mPeriodFrames;
    if (value < 0.0f) value = 0.0f;
    char indent[3 * 16 + 1];
    std::int32_t dots = 0;
    // Three dots a level, up to the 48 that fit before the terminator; deeper than level 16 the
    // indentation stays the same.
    for (std::int32_t d = 0; d < depth && dots + 3 < static_cast<std::int32_t>(sizeof indent); ++d, dots += 3)
        std::memcpy(indent + dots, "...", 3);
    indent[dots] = '\0';
    Append(buffer, length, " %s%s %2.3f", indent, shown, static_cast<double>(value));

    // The children of this name are the labels "<name>_<child>", shown as "<child>".
    const std::size_t nameLength = std::strlen(shown);
    for (std::uint32_t i = 0; i < mReportLabels.Size(); ++i) {
        if (mLabelPrinted[i]) continue;
        const char* name = labels->GetLabelName(mReportLabels[i]);
        // The parent's name ends at the first underscore, so a label shown with an underscore of
        // its own, such as "Sim_AI", finds no children.
        const char* underscore = std::strchr(name, '_');
        if (!underscore || static_cast<std::size_t>(underscore - name) != nameLength ||
            std::strncmp(name, shown, nameLength) != 0)
            continue;
        AppendTimingLabel(buffer, length, i, underscore + 1, depth + 1);
    }
}

// Relies on Report having set mPeriodFrames and had the label times recorded. Without a registry
// the tag goes out alone.
void TavPerfCounters::SendTimingTreeLine(char* buffer) {
    std::int32_t length = 0;
    buffer[0] = '\0';
    Append(buffer, length, "TIMINGPRIMARY_");
    IKQPerfLabelReport* labels = IKQPerfLabelReport::Get();
    mReportLabels.Clear();
    mLabelPrinted.Clear();
    if (labels) {
        const std::uint32_t n = labels->GetLabelCount();
        mReportLabels.SetSize(n);
        mLabelPrinted.SetSize(n);
        // Maps each place in the arrays to a registry index, here the same number, and marks the
        // label as not yet printed.
        for (std::uint32_t i = 0; i < n; ++i) {
            mReportLabels[i] = i;
            mLabelPrinted[i] = false;
        }
        // The tree grows from the label named exactly "GameMgr"; when there is none, the flat list
        // below takes the labels instead.
        for (std::uint32_t i = 0; i < n; ++i) {
            if (std::strcmp(labels->GetLabelName(i), "GameMgr") == 0) {
                AppendTimingLabel(buffer, length, i, "GameMgr", 0);
                break;
            }
        }
        // Labels the tree did not reach follow under their full names, without indentation and
        // with four decimals instead of three.
        for (std::uint32_t i = 0; i < n; ++i) {
            if (mLabelPrinted[i]) continue;
            float value = labels->GetRecordedMs(mReportLabels[i]) / mPeriodFrames;
            if (value < 0.0f) value = 0.0f;
            Append(buffer, length, " %s %2.4f", labels->GetLabelName(mReportLabels[i]), static_cast<double>(value));
        }
    }
    Send(buffer);
}
