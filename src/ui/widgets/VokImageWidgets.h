// VokUILines and VokMapShots: lines and boxes cut from one texture rectangle, and a
// slideshow of a map's four screenshots from one atlas, cross-fading from one to the next.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "ui/component/KQComponent.h"

class VokUILines : public KQComponent {
public:
    static constexpr std::uint8_t kUIClassID = 10;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    // One quad per drawn rectangle (rectangles 1..n-1), blended, with the table's texture.
    void SetupRenderNode() override;
    void UpdateGeometry() override;
    // Drawn without scaling.
    void UpdateRenderNode() override;
    // Rectangle 0, the source, is normalised here; fewer than two rectangles or a texture of
    // no size leave the lines without a render node.
    bool Load(std::istream& in) override;
    void SetAlphaOverride(float alpha) { mAlphaOverride = alpha; }

private:
    float mAlphaOverride = -1.0f;
};

class VokMapShots : public KQComponent {
public:
    static constexpr std::uint8_t kUIClassID = 9;
    static constexpr std::int32_t kShotCount = 4;
    static constexpr float kShowSeconds = 4.0f;
    static constexpr float kFadeSeconds = 1.5f;
    enum Phase : std::int32_t { kPhase_None = 0, kPhase_Showing = 1, kPhase_Fading = 2 };

    ~VokMapShots() override;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Show(bool visible) override;
    void Finish() override { CreateRenderNode(); }
    // Both nodes, each of one blended quad.
    void CreateRenderNode() override;
    void ReleaseRenderNode() override;
    void SetupRenderNode() override {}
    void UpdateGeometry() override {}
    // The slideshow on the real clock.
    void UpdateRenderNode() override;
    bool Load(std::istream& in) override;

    // Starts the slideshow of the atlas found under that name; idle when it is not found.
    void SetImage(const char* name);
    void Clear();
    // One step of the slideshow: the phases advanced by seconds, then both nodes drawn.
    void Advance(float seconds);

    // Shot k of the 512 x 256 atlas in texture coordinates.
    static KQScreenRectF ShotRect(std::int32_t shot);

    bool IsIdle() const { return mIdle; }
    bool IsRunning() const { return mRunning; }
    std::int32_t GetPhase() const { return mPhase; }
    std::int32_t GetCurrentShot() const { return mCurrentShot; }
    std::int32_t GetNextShot() const { return mNextShot; }
    float GetFade() const { return mFade; }
    bool IsDrawingFirst() const { return mDrawFirst; }
    bool IsDrawingSecond() const { return mDrawSecond; }
    KQScreenSpaceModel* GetSecondNode() const { return mSecondNode; }
    const KQString& GetImageName() const { return mImageName; }

private:
    void PlaceShot(KQScreenSpaceModel* model, std::int32_t shot, float alpha);

    KQScreenSpaceModel* mSecondNode = nullptr;
    KQString mImageName;
    std::int32_t mCurrentShot = 0;
    std::int32_t mNextShot = 1;
    bool mIdle = true;
    bool mRunning = false;
    std::int32_t mPhase = kPhase_None;
    float mPhaseTime = 0.0f;
    float mFade = 0.0f;
    bool mDrawFirst = false;
    bool mDrawSecond = false;
};
