// VokConstants: the game's constants, made once by the game manager with the title and
// a flag. Get answers null before Create and after Destroy.
#pragma once

#include <cstdint>

class VokConstants {
public:
    // Makes the constants; when they exist already, asserts "mVokConstants == NULL"
    // and answers the existing ones.
    static VokConstants* Create(const char* title, std::uint32_t flag);
    static VokConstants* Get() { return mVokConstants; }
    static void Destroy();

    const char* GetTitle() const { return mTitle; }
    std::uint32_t GetFlag() const { return mFlag; }

private:
    VokConstants(const char* title, std::uint32_t flag);

    char mTitle[64];
    std::uint32_t mFlag;

    static VokConstants* mVokConstants;
};
