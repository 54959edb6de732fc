// IVokUIMgr: what the frame asks of the user-interface manager: the screen cursor of each
// controller. Get never answers null: before the UI manager exists, a stand-in keeps the
// positions and announces them as the UI manager does.
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/KQPlayerID.h"

class IVokUIMgr : public KQServiceSlot<IVokUIMgr> {
public:
    virtual ~IVokUIMgr() = default;

    // Stores the controller's cursor and sends kMsgID_MouseMoved on this console with x, y
    // (32-bit signed longs) and the controller (32-bit signed int).
    virtual void SetCursorPosition(std::int32_t x, std::int32_t y, std::int32_t controller) = 0;
    // One update of the user interface (a frame of it), outside the game manager's own
    // updates: the state manager runs it around a change of the game state.
    virtual void Update() = 0;
    // Draws the open screens into the frame being made: the display runs it once a frame
    // after the players' views and before the frame is presented.
    virtual void DrawScreens() {}
    // The screen flag: the start screen stores false while it shows and true once hidden;
    // nothing reads it yet.
    virtual void SetScreenFlag(bool on) = 0;
    virtual bool GetScreenFlag() const = 0;

    static IVokUIMgr* Get();
};

class VokUIStandIn : public IVokUIMgr {
public:
    void SetCursorPosition(std::int32_t x, std::int32_t y, std::int32_t controller) override {
        if (controller >= 0 && controller < static_cast<std::int32_t>(kMaxSplitScreenViews)) {
            mCursorX[controller] = x;
            mCursorY[controller] = y;
        }
        KQSendMessage(kMsgID_MouseMoved, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
            msg->AddPayloadLong(x);
            msg->AddPayloadLong(y);
            msg->AddPayload(static_cast<int>(controller));
        });
    }

    // The stand-in draws nothing; it counts the updates asked of it.
    void Update() override { ++mUpdateCount; }
    std::uint32_t GetUpdateCount() const { return mUpdateCount; }
    void SetScreenFlag(bool on) override { mScreenFlag = on; }
    bool GetScreenFlag() const override { return mScreenFlag; }

    std::int32_t GetCursorX(std::uint32_t controller) const { return controller < kMaxSplitScreenViews ? mCursorX[controller] : 0; }
    std::int32_t GetCursorY(std::uint32_t controller) const { return controller < kMaxSplitScreenViews ? mCursorY[controller] : 0; }

private:
    std::int32_t mCursorX[kMaxSplitScreenViews] = {};
    std::int32_t mCursorY[kMaxSplitScreenViews] = {};
    std::uint32_t mUpdateCount = 0;
    bool mScreenFlag = false;
};

inline IVokUIMgr* IVokUIMgr::Get() {
    static VokUIStandIn standIn;
    IVokUIMgr* ui = Installed();
    return ui ? ui : &standIn;
}
