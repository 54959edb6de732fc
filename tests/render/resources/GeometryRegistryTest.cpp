// The geometry registry: pooled and own buffers with their statistics, pool resets, failed
// buffers, look-up by id and index, and the lifetime rules every list registry shares.
#include <gtest/gtest.h>

#include <string>

#include "frame/perf/TavPerfCounters.h"
#include "platform/gfx/RecordingGfx.h"
#include "render/KQRendererGlobal.h"
#include "render/RecordingRendererFixture.h"
#include "render/resources/KQGeometryManager.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using plat::GfxOp;
using tavrin::test::AssertRecorder;
using tavrin::test::ChannelCapture;

// Exercises the geometry manager first alone on a recording device and then inside a renderer,
// where geometries take their buffers from it and leave its list on their last release. The byte,
// block and waste totals are globals that keep running across tests, so a test takes a Stats
// before the work and checks the difference after it. What the device was asked to create is read
// from its call log, which Made empties as it reads. Requests may share a pool only while merging
// is on, and switching it off drops the pools.
struct Stats {
    std::int32_t bytes, blocks, frag, mergeFrag;
    static Stats Now() { return {gGeometryByteCount, gGeometryBlockCount, gGeometryFragCount, gGeometryMergeFragCount}; }
    // Field by field difference; the result is itself a Stats, so negative values would mean that
    // a counter fell.
    Stats Since(const Stats& before) const {
        return {bytes - before.bytes, blocks - before.blocks, frag - before.frag, mergeFrag - before.mergeFrag};
    }
};

class GeometryRegistryTest : public ::testing::Test {
protected:
    // The registry keeps a pointer to the device. Members are destroyed in reverse order of
    // declaration, so the registry goes before the device it points to.
    GeometryRegistryTest() : device(plat::GfxPresentParams(), plat::GfxCaps()) { registry.SetDevice(&device); }

    // The byte sizes of the buffers made since the last call.
    std::vector<std::uint32_t> Made() {
        // Vertex and index buffers go into one list in call order. Because the log is cleared
        // afterwards, an empty result from the next call proves that no buffer was created in
        // between.
        std::vector<std::uint32_t> sizes;
        for (const plat::GfxCall& call : device.GetCalls()) {
            if (call.op == GfxOp::CreateVertexBuffer || call.op == GfxOp::CreateIndexBuffer) sizes.push_back(call.a);
        }
        device.Forget();
        return sizes;
    }

    plat::RecordingGfxDevice device;
    KQGeometryManager registry;
};

TEST_F(GeometryRegistryTest, MergedRequestsSharePoolsThatFitThem) {
    registry.SetMergeBuffers(true);
    const Stats before = Stats::Now();
    // Starts at a value no request should return, so the check for 0 shows that the call wrote it.
    std::uint32_t start = 99;
    KQComPtr<plat::GfxBuffer> first = registry.AllocateVertexBuffer(0, 5000, start, 0);
    EXPECT_EQ(start, 0u);
    KQComPtr<plat::GfxBuffer> second = registry.AllocateVertexBuffer(0, 4000, start, 0);
    EXPECT_EQ(start, 0u);
    EXPECT_NE(first.Get(), second.Get()) << "4000 more do not fit the 3192 left";
    // A pool holds 8192 vertices, here of 24 bytes: 8192 * 24 = 196608. Asking for 5000 leaves
    // 3192, so the next 4000 open a second pool.
    EXPECT_EQ(Made(), (std::vector<std::uint32_t>{196608, 196608}));
    // 3000 would also fit the 3192 left in the first pool, but the request goes to the newest one,
    // right behind its 4000 vertices. No buffer is created for it.
    KQComPtr<plat::GfxBuffer> third = registry.AllocateVertexBuffer(0, 3000, start, 0);
    EXPECT_EQ(third.Get(), second.Get());
    EXPECT_EQ(start, 4000u);
    EXPECT_TRUE(Made().empty());

    const Stats made = Stats::Now().Since(before);
    // Bytes count what was asked for, 12000 vertices or 288000 bytes, not the size of the pools;
    // the unused remainder is counted as waste below.
    EXPECT_EQ(made.bytes, (5000 + 4000 + 3000) * 24);
    EXPECT_EQ(made.blocks, 2);
    // Pool space left: 3192 in the first pool, 1192 in the second (196608 is a multiple of 4096).
    EXPECT_EQ(made.mergeFrag, (3192 + 1192) * 24);
    EXPECT_EQ(made.frag, made.mergeFrag);

    // Too large for a pool: a buffer of its own, the pool untouched.
    KQComPtr<plat::GfxBuffer> large = registry.AllocateVertexBuffer(0, 8193, start, 0);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(Made(), (std::vector<std::uint32_t>{8193 * 24}));
    // 4000 + 3000 = 7000 vertices are taken, so 1000 still fit the 1192 left. This shows that the
    // large buffer did not take the pool's place.
    EXPECT_EQ(registry.AllocateVertexBuffer(0, 1000, start, 0).Get(), second.Get());
    EXPECT_EQ(start, 7000u);

    // Other formats and the other pools have pools of their own.
    registry.AllocateVertexBuffer(11, 10, start, 0);
    registry.AllocateTangentBuffer(10, start, 0);
    registry.AllocateLightUVBuffer(10, start, 0);
    registry.AllocateLightColorBuffer(10, start, 0);
    EXPECT_EQ(Made(), (std::vector<std::uint32_t>{8192 * 32, 8192 * 8, 8192 * 8, 8192 * 4}));

    // Switching merging off and on again starts every pool empty.
    registry.SetMergeBuffers(false);
    registry.SetMergeBuffers(true);
    KQComPtr<plat::GfxBuffer> fresh = registry.AllocateVertexBuffer(0, 10, start, 0);
    EXPECT_NE(fresh.Get(), second.Get());
    EXPECT_EQ(Made().size(), 1u);
    // The two holders are second and third, which point to the same buffer.
    EXPECT_EQ(second->GetRefCount(), 2) << "the pool's reference went; the two holders' stay";
}

TEST_F(GeometryRegistryTest, UnmergedRequestsAndIndexBuffers) {
    const Stats before = Stats::Now();
    std::uint32_t start = 0;
    KQComPtr<plat::GfxBuffer> a = registry.AllocateVertexBuffer(0, 100, start, 0);
    KQComPtr<plat::GfxBuffer> b = registry.AllocateVertexBuffer(0, 100, start, 0);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(a->GetSize(), 2400u);
    const Stats one = Stats::Now().Since(before);
    EXPECT_EQ(one.bytes, 4800);
    // Each buffer takes 100 * 24 = 2400 bytes, and rounding up to a 4096-byte page wastes 4096 -
    // 2400 = 1696.
    EXPECT_EQ(one.frag, 2 * 1696);
    EXPECT_EQ(one.blocks, 2);
    EXPECT_EQ(one.mergeFrag, 0);

    const Stats beforeIndex = Stats::Now();
    // Indices take 2 bytes: 300 of them make a buffer of 600 bytes with merging off. With merging
    // on, the same request opens a pool of 8192 indices, and the 30 that follow start at 300. None
    // of this moves the four totals, which follow vertex data only.
    registry.AllocateIndexBuffer(300, start, 0);
    registry.SetMergeBuffers(true);
    registry.AllocateIndexBuffer(300, start, 0);
    KQComPtr<plat::GfxBuffer> shared = registry.AllocateIndexBuffer(30, start, 0);
    EXPECT_EQ(start, 300u);
    EXPECT_TRUE(shared->IsIndexBuffer());
    const Stats index = Stats::Now().Since(beforeIndex);
    EXPECT_EQ(index.bytes, 0);
    EXPECT_EQ(index.blocks, 0);
    EXPECT_EQ(index.frag, 0);
    EXPECT_EQ(index.mergeFrag, 0);
    // The first read of the log in this test, so it also lists the two vertex buffers from the
    // top.
    EXPECT_EQ(Made(), (std::vector<std::uint32_t>{2400, 2400, 600, 8192 * 2}));
}

TEST_F(GeometryRegistryTest, AFailedBufferIsReportedAndLeavesThePoolEmpty) {
    AssertRecorder asserts;
    ChannelCapture log(0);
    registry.SetMergeBuffers(true);
    // From here on the device answers each vertex buffer request with this error, until the result
    // is set back to OK below.
    device.SetResult(GfxOp::CreateVertexBuffer, plat::kGfxErrOutOfVideoMemory);
    std::uint32_t start = 7;
    EXPECT_EQ(registry.AllocateVertexBuffer(1, 10, start, 0), nullptr);
    // The start is reset even though no buffer came back, so a caller never sees its old 7.
    EXPECT_EQ(start, 0u);
    EXPECT_TRUE(asserts.Fired("false && \"FAIL_ASSERT:\""));
    EXPECT_NE(log.Text().find("FAIL_ASSERT:"), std::string::npos);
    device.SetResult(GfxOp::CreateVertexBuffer, plat::kGfxOk);
    // Had the failed pool been kept with its 10 vertices taken, this request would start at 10.
    EXPECT_NE(registry.AllocateVertexBuffer(1, 10, start, 0), nullptr);
    EXPECT_EQ(start, 0u) << "a new pool, not a range of the failed one";
    EXPECT_EQ(registry.AllocateVertexBuffer(12, 10, start, 0), nullptr) << "no such vertex format";
}

// All bytes but the first are zero, so two ids differ exactly when their arguments do.
KQResourceId Id(std::uint8_t first) {
    KQResourceId id{};
    id[0] = first;
    return id;
}

using GeometryRendererTest = tavrin::test::RecordingRendererTest;

// A registry of its own while the fixture's renderer is live.
TEST_F(GeometryRendererTest, LookUpListingAndLifetime) {
    AssertRecorder asserts;
    ChannelCapture log(0);
    KQGeometry* kept = nullptr;
    {
        // The registry lives in an inner block so that the text written by its destructor can be
        // checked after the brace.
        KQGeometryManager geometry;
        KQGeometry* a = geometry.CreateGeometry(0);
        a->SetId(Id(1));
        a->SetIndex(0);
        a->SetName("hull");
        KQGeometry* b = geometry.CreateGeometry(7);
        // The same id as the first geometry on purpose: the index is what tells the two apart, and
        // a look-up must match both.
        b->SetId(Id(1));
        b->SetIndex(1);
        b->SetName("turret");
        EXPECT_EQ(geometry.FindGeometry(Id(1), 1), b);
        EXPECT_EQ(geometry.FindGeometry(Id(1), 2), nullptr);
        EXPECT_EQ(geometry.FindGeometry(Id(2), 0), nullptr);
        EXPECT_TRUE(asserts.None());
        // The two ways to look up differ on a miss: FindGeometry returns null quietly, GetGeometry
        // also raises an assert.
        EXPECT_EQ(geometry.GetGeometry(Id(2), 1), nullptr);
        EXPECT_TRUE(asserts.Fired("geometry"));

        KQMapMemoryStats entries[kMapMemoryEntries];
        geometry.AddMapMemory(entries);
        EXPECT_EQ(entries[0].OtherSize, a->GetMemorySize());
        EXPECT_EQ(entries[5].OtherSize, b->GetMemorySize()) << "block 7 adds into entry 5";

        // A new geometry starts with no references and the list does not count as one, so two
        // AddRef and two Release calls bring it back to zero. The pointer must not be used after
        // that.
        a->AddRef();
        a->AddRef();
        b->AddRef();
        a->Release();
        a->Release();
        EXPECT_EQ(geometry.GetCount(), 1u) << "the last release takes it out";
        EXPECT_EQ(geometry.FindGeometry(Id(1), 0), nullptr);
        log.Clear();
        geometry.DisplayLoadedGeometry("Now");
        EXPECT_EQ(log.Text(),
                  "KQGeometryManager: DisplayLoadedGeometry (Title) Now\n"
                  "KQGeometryManager::DisplayLoadedGeometry() : turret 1\n"
                  "KQGeometryManager::DisplayLoadedGeometry() Number Loadded: 1\n");
        log.Clear();
        geometry.DisplayMemoryStats();
        EXPECT_EQ(log.Text(), " \n  -- Geometry Manager Memory Stats --\n Total Geometry Memory: 1 geometries at " +
                                  std::to_string(b->GetMemorySize()) +
                                  " bytes\n  -- End Geometry Manager Memory Stats --\n");
        // One reference is still held on this geometry, so the registry's end lists it but does
        // not delete it.
        kept = b;
        log.Clear();
    }
    EXPECT_EQ(log.Text(),
              "KQGeometryManager: DisplayLoadedGeometry (Title) Shutdown\n"
              "KQGeometryManager::DisplayLoadedGeometry() : turret 1\n"
              "KQGeometryManager::DisplayLoadedGeometry() Number Loadded: 1\n");
    kept->Release();  // after its registry: deletes itself alone
}

TEST_F(GeometryRegistryTest, AResourceReleasedWithoutARendererLeavesTheRegistryAlone) {
    KQRenderer* const previous = gRenderer;
    // The last Release reaches the registry only while a renderer is set; with none, the entry
    // stays in the list.
    gRenderer = nullptr;
    KQGeometry* geometry = registry.CreateGeometry(0);
    geometry->AddRef();
    geometry->Release();
    EXPECT_EQ(registry.GetCount(), 1u) << "the pointer stays; the renderer is gone";
    // The entry now points to a geometry that has given up its last reference. It is taken out by
    // hand because the registry's destructor lists the name of everything still registered.
    registry.Remove(geometry);
    // The pointer is global, so later tests depend on getting it back.
    gRenderer = previous;
}

TEST_F(GeometryRendererTest, GeometryTakesItsBuffersThroughTheRenderer) {
    ASSERT_TRUE(Start());
    KQGeometryManager& geometries = renderer->GetGeometryManager();
    geometries.SetMergeBuffers(true);
    KQGeometry* a = geometries.CreateGeometry(1);
    KQGeometry* b = geometries.CreateGeometry(1);
    a->AddRef();
    b->AddRef();
    // The arguments are vertex format, vertex count, triangle count and whether tangents are
    // wanted. 50 triangles make 150 indices, which is why the second geometry's indices start at
    // 150 and its vertices at 100.
    ASSERT_TRUE(a->AllocateBuffers(3, 100, 50, true));
    ASSERT_TRUE(b->AllocateBuffers(3, 20, 10, false));
    EXPECT_EQ(a->GetVertexBuffer(), b->GetVertexBuffer());
    EXPECT_EQ(b->GetVertexStart(), 100u);
    EXPECT_EQ(b->GetIndexStart(), 150u);
    EXPECT_NE(a->GetTangentBuffer(), nullptr);
    EXPECT_EQ(b->GetTangentBuffer(), nullptr);
    // One vertex pool and one tangent pool; the second geometry fits the first of these and asks
    // for no tangents.
    EXPECT_EQ(device->CountCalls(GfxOp::CreateVertexBuffer), 2u);
    EXPECT_EQ(device->CountCalls(GfxOp::CreateIndexBuffer), 1u);
    geometries.SetMergeBuffers(false);
    a->Release();
    b->Release();
    EXPECT_EQ(geometries.GetCount(), 0u);
}

TEST_F(GeometryRendererTest, TheBlocksBufferCountersRiseWithTheBuffersAndDropWhenTheGeometryGoes) {
    ASSERT_TRUE(Start());
    TavPerfCounters* counters = TavPerfCounters::Get();
    // Block 1 (Character): each group's entry + 3.
    const std::int32_t vertex = 48 + 3, tangent = 68 + 3, index = 38 + 3;
    // The counters belong to the whole process, so only the change from these values is checked.
    const std::int32_t before[3] = {counters->GetCounter(vertex), counters->GetCounter(tangent),
                                    counters->GetCounter(index)};
    KQGeometry* geometry = renderer->GetGeometryManager().CreateGeometry(1);
    geometry->AddRef();
    ASSERT_TRUE(geometry->AllocateBuffers(3, 100, 50, true));
    // Format 3 is measured by VertexSize; tangents take 8 bytes per vertex, and 50 triangles take
    // 150 indices of 2 bytes, or 300 bytes.
    EXPECT_EQ(counters->GetCounter(vertex) - before[0], static_cast<std::int32_t>(100 * KQGeometry::VertexSize(3)));
    EXPECT_EQ(counters->GetCounter(tangent) - before[1], 100 * 8);
    EXPECT_EQ(counters->GetCounter(index) - before[2], 150 * 2);
    EXPECT_EQ(counters->GetAllocationCategory(), 26);
    geometry->Release();
    // The release must take back exactly what the allocation added, or the totals would drift with
    // each geometry loaded and freed.
    EXPECT_EQ(counters->GetCounter(vertex), before[0]);
    EXPECT_EQ(counters->GetCounter(tangent), before[1]);
    EXPECT_EQ(counters->GetCounter(index), before[2]);
    EXPECT_EQ(counters->GetAllocationCategory(), 26);
}

}  // namespace
