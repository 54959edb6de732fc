// The class registry's entries of the movable map objects: SimDynamic 41, SimGlass 47,
// SimTarget 50 and SimSpotlight 55, with their states 42, 48, 51 and 56; the rigid bodies
// 182; the placed explosives 54; the destructible objects 195 and their state 196.
#pragma once

class IKQClassUtils;

void RegisterMapObjectClasses(IKQClassUtils& classes);
