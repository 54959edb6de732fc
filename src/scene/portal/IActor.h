// IActor: a movable object of the portal scene as the game sees it: a named scene-graph
// node bound to the room it stands in. The node must be set before it is shown, hidden or
// placed.
#pragma once

#include "core/math/KQTransform.h"
#include "core/text/KQString.h"

class IKQNode;
class KQNode;
class Room;

class IActor {
public:
    virtual void SetName(const KQString& name) = 0;
    virtual void Hide() = 0;
    virtual void Show() = 0;
    virtual KQTransform& GetTransform() = 0;
    virtual const KQTransform& GetTransform() const = 0;
    virtual void SetTransform(const KQTransform& transform) = 0;
    virtual void SetNode(KQNode* node) = 0;
    virtual KQNode* GetNode() const = 0;
    virtual IKQNode* GetNodeInterface() const = 0;
    virtual void SetNodeInterface(IKQNode* node) = 0;
    virtual void SetRoom(Room* room) = 0;
    virtual Room* GetRoom() const = 0;
    virtual const KQString& GetRoomName() const = 0;
    virtual bool IsVisible() const = 0;

protected:
    ~IActor() = default;
};
