// Console test helpers: the console made ready once per program (the pending
// registrations moved, as the game manager does) and a fixture that collects what the
// console prints through its output callback.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/console/KQConsole.h"

namespace tavrin::test {

// The singleton with its pending registrations moved into the maps. Done once, so a
// record a test registers later stays pending, as the console's contract says.
inline KQConsole& ReadyConsole() {
    static const bool ready = [] {
        KQConsole::Create();
        KQConsole::Instance()->RegisterPending(KQConsole::Instance());
        return true;
    }();
    (void)ready;
    return *KQConsole::Instance();
}

inline std::string& ConsoleOutput() {
    static std::string output;
    return output;
}

class ConsoleTest : public testing::Test {
protected:
    void SetUp() override {
        console = &ReadyConsole();
        ConsoleOutput().clear();
        console->SetOutputCallback(&Collect);
        console->EnableHistory();
        console->SetRestrictionMask(0);
        KQConsole::GetAliasMap()->Clear();
    }
    void TearDown() override {
        console->SetOutputCallback(nullptr);
        KQConsole::GetAliasMap()->Clear();
    }

    // Runs a line and answers what it printed.
    std::string Run(const std::string& line) {
        ConsoleOutput().clear();
        lastResult = console->Execute(false, "%s", line.c_str());
        return ConsoleOutput();
    }

    KQConsole* console = nullptr;
    bool lastResult = false;

private:
    static void Collect(const char* text) { ConsoleOutput() += text; }
};

}  // namespace tavrin::test
