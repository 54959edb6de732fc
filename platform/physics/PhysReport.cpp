/*
 * Passes asserts, errors and warnings to a single replaceable handler, which by default prints
 * them to standard error unless their id is switched off. The handler is owned here and made on
 * demand, so a report before InitializeKit or after ShutdownKit still has somewhere to go. The
 * kit's allocator is also pointed at operator new and delete here.
 */
#include "platform/physics/PhysReport.h"

#include <cstdio>
#include <new>

#include "platform/physics/PhysInternal.h"

namespace plat::phys {

namespace {
ReportHandler* gHandler = nullptr;

void WriteStandardError(const char* kind, std::uint32_t id, const char* description, const char* file,
                        std::int32_t line) {
    std::fprintf(stderr, "%s(%d): [0x%x] %s : '%s'\n", file ? file : "", static_cast<int>(line),
                 static_cast<unsigned>(id), kind, description ? description : "");
}
}  // namespace

ReportHandler::ReportHandler() : mDisabled{} {}
ReportHandler::~ReportHandler() = default;

void ReportHandler::ReportAssert(const char* kind, std::uint32_t id, const char* description, const char* file,
                                 std::int32_t line) {
    if (IsEnabled(id, file, line)) WriteStandardError(kind, id, description, file, line);
}
void ReportHandler::ReportError(const char* kind, std::uint32_t id, const char* description, const char* file,
                                std::int32_t line) {
    if (IsEnabled(id, file, line)) WriteStandardError(kind, id, description, file, line);
}
void ReportHandler::ReportWarning(const char* kind, std::uint32_t id, const char* description, const char* file,
                                  std::int32_t line) {
    if (IsEnabled(id, file, line)) WriteStandardError(kind, id, description, file, line);
}

void ReportHandler::SetEnabled(std::uint32_t id, bool enabled) {
    for (int i = 0; i < mNumDisabled; ++i) {
        if (mDisabled[i] != id) continue;
        // The last entry fills the gap: enabling 4 in {4, 7, 9} leaves {9, 7}. Order does not
        // matter, as IsEnabled looks through them all.
        if (enabled) mDisabled[i] = mDisabled[--mNumDisabled];
        return;
    }
    // Once the list is full a further id is not added and goes on being reported.
    if (!enabled && mNumDisabled < kMaxDisabled) mDisabled[mNumDisabled++] = id;
}

bool ReportHandler::IsEnabled(std::uint32_t id, const char*, std::int32_t) const {
    for (int i = 0; i < mNumDisabled; ++i) {
        if (mDisabled[i] == id) return false;
    }
    return true;
}

namespace {
// Gives null instead of throwing when memory runs out, which is what NewTree tests for.
void* KitAllocate(std::size_t size) { return ::operator new(size, std::nothrow); }
void KitFree(void* memory) { ::operator delete(memory); }
}  // namespace

void RouteKitAllocations() {
    // A static's initializer runs once, even if several threads arrive together, so later calls
    // cost little.
    static const bool routed = [] {
        btAlignedAllocSetCustom(&KitAllocate, &KitFree);
        return true;
    }();
    (void)routed;
}

void InitializeKit() {
    RouteKitAllocations();
    SetReportHandler(nullptr);
}

void SetReportHandler(ReportHandler* handler) {
    // Setting the present handler again must do nothing, or the delete below would destroy the one
    // being kept. Any other handler passes into this code's ownership and must come from new; null
    // brings a fresh default.
    if (handler == gHandler && handler) return;
    delete gHandler;
    gHandler = handler ? handler : new ReportHandler();
}

ReportHandler& GetReportHandler() {
    if (!gHandler) gHandler = new ReportHandler();
    return *gHandler;
}

void ShutdownKit() {
    delete gHandler;
    // Cleared so that the next report makes a new handler instead of using the deleted one.
    gHandler = nullptr;
}

void ReportAssert(std::uint32_t id, const char* description, const char* file, std::int32_t line) {
    GetReportHandler().ReportAssert("Assert failed", id, description, file, line);
}
void ReportError(std::uint32_t id, const char* description, const char* file, std::int32_t line) {
    GetReportHandler().ReportError("Error", id, description, file, line);
}
void ReportWarning(std::uint32_t id, const char* description, const char* file, std::int32_t line) {
    GetReportHandler().ReportWarning("Warning", id, description, file, line);
}

}  // namespace plat::phys
