/*
 * Hands the list registry base the texts of its listing and memory report; creating, removing and
 * listing chunks go straight to that base through the inline methods of the class.
 */
#include "render/resources/KQPhysicsChunkManager.h"

namespace {

constexpr KQListRegistryTexts kPhysicsChunkTexts = {
    "KQPhysicsChunkManager: DisplayLoadedPhysicsChunks (Title) ",
    "KQPhysicsChunkManager::DisplayLoadedPhysicsChunks() : ",
    "KQPhysicsChunkManager::DisplayLoadedPhysicsChunks() Number Loadded: ",
    "  -- Physics Chunk Manager Memory Stats --\n",
    " Total Physics Chunk Memory: ",
    " physics chunks at ",
    "  -- End Physics Chunk Memory Stats --\n",
};

}  // namespace

KQPhysicsChunkManager::KQPhysicsChunkManager() : KQListRegistry<KQPhysicsChunk>(kPhysicsChunkTexts) {}
