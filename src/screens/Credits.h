// Credits: the credits screen "CREDITS": the lines of string table 17 (texts, titles, blank
// lines and logos) scrolled up from the bottom one pixel every 0.035 s of the real clock,
// centred in a 360-pixel column, faded in and out by black bands; at the end of the scroll,
// or on A or B, it returns to "OPTIONS". It draws everything itself.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "presentation/shell/VokSceneContainer.h"
#include "render/model/KQScreenSpaceModel.h"

class Credits : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 39;
    static constexpr std::uint32_t kTable = 17;
    static constexpr std::int32_t kColumnX = 25;
    static constexpr std::int32_t kColumnWidth = 360;
    static constexpr std::int32_t kBandHeight = 64;
    static constexpr std::int32_t kStartY = 480;
    static constexpr float kStepSeconds = 0.035f;
    static constexpr std::uint32_t kShadowColor = 5;
    static constexpr std::uint32_t kBackSound = 4;

    struct Logo {
        KQScreenSpaceModel model;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t textureWidth = 0;
        std::int32_t textureHeight = 0;
        std::int32_t x = 0;
        std::int32_t y = -300;
    };

    Credits();
    ~Credits() override;
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    bool Load(std::istream& in) override;
    void Finish() override;
    void CreateRenderNode() override;
    void ReleaseRenderNode() override;
    void Update() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void Show(bool visible) override;
    void OnAccept() override;
    void OnBack() override;

    // One frame's scroll by the real frame time, then the layout; false once the last line has
    // left the top (the screen then leaves).
    bool Step(float seconds);
    // Lays the table out from y (the logos placed, the texts queued when draw is set); the y
    // under the last line.
    std::int32_t LayOut(std::int32_t y, bool draw);
    void LoadLogo(const KQUnicodeString& name, std::int32_t width, std::int32_t height);
    std::int32_t GetScrollPosition() const { return mScrollPosition; }
    bool IsScrolling() const { return mScrolling; }
    const Logo* FindLogo(const KQUnicodeString& name) const;
    std::uint32_t GetLogoCount() const { return static_cast<std::uint32_t>(mLogos.size()); }
    // The line height of font 0 (10 without fonts).
    static std::int32_t LineHeight();

private:
    void PlaceLogo(Logo& logo, std::int32_t x, std::int32_t y);
    static void SetQuad(KQScreenSpaceModel& model, std::int32_t left, std::int32_t top, std::int32_t right,
                        std::int32_t bottom, float u, float v, const KQColor* color);

    bool mScrolling = true;
    std::int32_t mScrollPosition = kStartY;
    float mScrollTimer = 0.0f;
    bool mBackdropDrawn = false;
    KQScreenSpaceModel mTopBand;
    KQScreenSpaceModel mBottomBand;
    std::map<std::u16string, std::unique_ptr<Logo>> mLogos;
};
