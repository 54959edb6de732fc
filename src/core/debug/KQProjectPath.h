// The source files' names as reports show them: relative to the project's root ("src/..."),
// so that a build machine's directories never reach a log or a terminal.
#pragma once

// The file relative to the project's root; a path outside the project is answered as it is.
const char* KQProjectRelativePath(const char* file);
