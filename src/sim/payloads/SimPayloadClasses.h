// SimPayloadClasses: registers the simulation's message records with the class registry.
// All four travel between consoles: their reads check the bytes left.
#pragma once

class IKQClassUtils;

void RegisterSimPayloadClasses(IKQClassUtils& classes);
