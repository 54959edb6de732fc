// KQBaseObject: the root of everything the renderer registers, accounts or draws: an
// object type number (what kind of drawable) and a memory-block number (whose budget).
#pragma once

#include <cstdint>

// Object type numbers; constructors set them and they never change afterwards.
// 11 to 17 are the scene-graph nodes; 1, 4 and 12 are not used.
enum KQObjectType : std::int32_t {
    kObjectType_Geometry = 0,
    kObjectType_Material = 2,
    kObjectType_PhysicsChunk = 3,
    kObjectType_Model = 5,
    kObjectType_TriListMesh = 6,
    kObjectType_PointModel = 7,
    kObjectType_LineModel = 8,
    kObjectType_ScreenSpaceModel = 9,
    kObjectType_ParticleSystem = 10,
    kObjectType_Node = 11,
    kObjectType_CharacterNode = 13,
    kObjectType_ItemNode = 14,
    kObjectType_ModelNode = 15,
    kObjectType_ParticleNode = 16,
    kObjectType_NearFieldNode = 17,
    kObjectType_StaticNode = 18,
    kObjectType_StaticFoliageNode = 19,
    kObjectType_StaticParticleNode = 20,
    kObjectType_DestructNode = 21,
    kObjectType_None = 22,

    kObjectType_FirstNode = kObjectType_Node,
    kObjectType_LastNode = kObjectType_NearFieldNode,
};

// Memory-block numbers: the budgets memory is counted against.
enum KQMemoryBlock : std::int32_t {
    kMemoryBlock_Level = 0,
    kMemoryBlock_Character = 1,
    kMemoryBlock_Vehicle = 2,
    kMemoryBlock_Inventory = 3,
    kMemoryBlock_Grass = 4,
    kMemoryBlock_Tree = 5,
    kMemoryBlock_Effects = 6,
    kMemoryBlock_Interface = 7,
    kMemoryBlock_Dynamic = 8,
    kMemoryBlock_None = 9,
};

// "Level", "Character", ... "Dynamic" for 0 to 8; "INVALID" for 9 and any other number.
const char* KQGetMemoryBlockName(std::int32_t memoryBlock);

class KQBaseObject {
public:
    // Type none (22), memory block none (9).
    KQBaseObject() = default;
    // Memory block first, type second.
    KQBaseObject(std::int32_t memoryBlock, std::int32_t type) : mType(type), mMemoryBlock(memoryBlock) {}
    virtual ~KQBaseObject() = default;

    KQBaseObject(const KQBaseObject&) = default;
    KQBaseObject& operator=(const KQBaseObject&) = default;

    void SetType(std::int32_t type) { mType = type; }
    std::int32_t GetType() const { return mType; }
    void SetMemoryBlock(std::int32_t memoryBlock) { mMemoryBlock = memoryBlock; }
    std::int32_t GetMemoryBlock() const { return mMemoryBlock; }

    // Types 11 to 17: the object derives from the scene-graph node.
    bool IsNode() const { return mType >= kObjectType_FirstNode && mType <= kObjectType_LastNode; }
    bool IsItemNode() const { return mType == kObjectType_ItemNode; }

private:
    std::int32_t mType = kObjectType_None;
    std::int32_t mMemoryBlock = kMemoryBlock_None;
};
