// The physics layer's reports: assertions, errors and warnings of the rigid-body kit and of
// this layer go to one installed handler, which can switch single messages off by id.
#pragma once

#include <cstdint>

namespace plat::phys {

// The handler's base: keeps the switched-off message ids and filters every report through
// them. The three report operations write the report; the base prints it to stderr.
class ReportHandler {
public:
    ReportHandler();
    virtual ~ReportHandler();
    ReportHandler(const ReportHandler&) = delete;
    ReportHandler& operator=(const ReportHandler&) = delete;

    // The kind texts the layer passes: "Assert failed", "Error", "Warning".
    virtual void ReportAssert(const char* kind, std::uint32_t id, const char* description, const char* file,
                              std::int32_t line);
    virtual void ReportError(const char* kind, std::uint32_t id, const char* description, const char* file,
                             std::int32_t line);
    virtual void ReportWarning(const char* kind, std::uint32_t id, const char* description, const char* file,
                               std::int32_t line);

    void SetEnabled(std::uint32_t id, bool enabled);
    // False for a switched-off id; file and line are part of the kit's interface and are
    // not used to switch reports off here.
    bool IsEnabled(std::uint32_t id, const char* file, std::int32_t line) const;

private:
    static constexpr int kMaxDisabled = 64;
    std::uint32_t mDisabled[kMaxDisabled];
    int mNumDisabled = 0;
};

// Starts the layer: installs a fresh base handler (replacing and deleting the previous one).
void InitializeKit();
// Installs a handler the caller made (the layer owns and deletes it); null installs the base.
void SetReportHandler(ReportHandler* handler);
ReportHandler& GetReportHandler();
// Releases the installed handler (at shutdown and between tests).
void ShutdownKit();

// The layer's own reports, filtered by the installed handler's switched-off ids.
void ReportAssert(std::uint32_t id, const char* description, const char* file, std::int32_t line);
void ReportError(std::uint32_t id, const char* description, const char* file, std::int32_t line);
void ReportWarning(std::uint32_t id, const char* description, const char* file, std::int32_t line);

// Message ids of the layer's own reports.
enum ReportId : std::uint32_t {
    kReport_TooManySubParts = 0x5A3C0001,   // a mesh shape cannot address another sub-part
    kReport_BadTreeForm = 0x5A3C0002,       // a stored tree did not match its mesh and was rebuilt
    kReport_NullArgument = 0x5A3C0003,      // a null body, action or shape handed to the world
    kReport_EmptyListShape = 0x5A3C0004,    // a list shape made without children
    kReport_WorldFull = 0x5A3C0005,         // a body or phantom refused: the world holds its most
    kReport_GroupFilterDeprecated = 0x74653015,
    kReport_RuntimeTreeBuild = 0x6E8D163B,  // a mesh tree built at run time (slow on large maps)
};

}  // namespace plat::phys
