// KQFileException: what a stream reader throws when the bytes it reads cannot be made into
// its object. It carries nothing: the reader has already written the reason to the log.
#pragma once

class KQFileException {
public:
    virtual ~KQFileException() = default;
};
