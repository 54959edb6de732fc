// MapObjectInit: the payloads of kMsgID_InitSimMapObject (435) as every map object takes them
// (the placed actor, its node, an optional parent controller, whether the object belongs to
// the map), and the binding of a controller to that actor and node.
#pragma once

class IActor;
class KQNode;
class KQObject;
class KQSimRoom;
class VokSimController;

struct MapObjectInit {
    IActor* mActor = nullptr;
    KQNode* mNode = nullptr;
    VokSimController* mParent = nullptr;
    bool mBelongsToMap = true;
};

// False, with a line for the caller `who`, when the message is not this console's own (its
// payloads are pointers), lacks its payloads, or names no actor or node; mBelongsToMap is
// filled whenever the payloads are there.
bool ReadMapObjectInit(KQObject* initData, const char* who, MapObjectInit& out);
// The controller takes the node's name as its model name, the actor's as its own, the actor
// and node, joins the parent's children, and enters the room the actor names (asserted
// "simRoom"); answers that room.
KQSimRoom* BindMapObject(VokSimController& object, const MapObjectInit& init);
