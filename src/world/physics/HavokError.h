// HavokError: the game's handler of the physics layer's reports. A report the layer has
// not switched off becomes one line on channel 0: "file(line): [0xid] kind : 'text'";
// an assertion then prints the stack and stops in the assertion report when breaking is
// on, an error prints the stack and asks the debugger to stop.
#pragma once

#include "platform/physics/PhysReport.h"

class HavokError : public plat::phys::ReportHandler {
public:
    ~HavokError() override;
    void ReportAssert(const char* kind, std::uint32_t id, const char* description, const char* file,
                      std::int32_t line) override;
    void ReportError(const char* kind, std::uint32_t id, const char* description, const char* file,
                     std::int32_t line) override;
    void ReportWarning(const char* kind, std::uint32_t id, const char* description, const char* file,
                       std::int32_t line) override;

private:
    void WriteLine(const char* kind, std::uint32_t id, const char* description, const char* file,
                   std::int32_t line) const;
};
