// LiveSeed: the Live service's test fixture (accounts, sessions, offerings, friends rows,
// messages, mutes and statistics, one a line) read into the store, the console's account
// store the fixture's accounts are appended to, and the service's list of blocked words.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "services/live/LiveStore.h"

// Appends the account's line (and the port a silent logon signs it in on, when one is given)
// to the console's store, which only its owner may read.
bool AppendConsoleAccount(const std::string& path, const LiveAccount& account, std::string& error, int port = -1);

// Reads the fixture's rows from `in` (named `path` in the errors; voice files are read from
// `directory`); the first bad line stops the load with its number and why.
bool LoadLiveSeed(std::istream& in, const std::string& path, const std::string& directory, LiveStore& store,
                  const std::string& consoleAccounts, std::string& error);
bool LoadLiveSeedFile(const std::string& path, LiveStore& store, const std::string& consoleAccounts, std::string& error);

// One word a line; blank lines and "#" comments are skipped.
bool LoadBlockedWords(const std::string& path, std::vector<std::u16string>& words, std::string& error);
