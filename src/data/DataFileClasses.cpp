/*
 * Ties each class id to a lambda that makes a fresh object of that class, so code that holds only
 * an id can obtain the matching KQStreamable.
 */
#include "data/DataFileClasses.h"

#include "data/character/ActorData.h"
#include "data/character/CharacterGameSetFile.h"
#include "data/character/CharacterModelSetFile.h"
#include "data/gametype/GameTypeFile.h"
#include "data/mission/MissionFile.h"
#include "frame/classes/IKQClassUtils.h"

void RegisterDataFileClasses(IKQClassUtils& classes) {
    // The written return type gives the lambdas one common signature; without it each would return
    // the type of its own expression.
    classes.RegisterClass(kClassID_ActorData, []() -> KQStreamable* { return ActorData::Create(); });
    classes.RegisterClass(kClassID_GameTypeFile, []() -> KQStreamable* { return GameTypeFile::Create(); });
    classes.RegisterClass(kClassID_CharacterGameSetFile, []() -> KQStreamable* { return CharacterGameSetFile::Create(); });
    classes.RegisterClass(kClassID_CharacterModelSetFile,
                          []() -> KQStreamable* { return CharacterModelSetFile::Create(); });
    // A mission travels between consoles by its class id; its read checks the bytes left.
    classes.RegisterWireClass(kClassID_MissionFile, []() -> KQStreamable* { return new MissionFile; });
}
