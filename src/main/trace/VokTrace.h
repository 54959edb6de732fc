// VokTrace: the play harness's trace (--trace FILE): one JSON line for every game message that
// reaches this console's processors, and once a second one line for each soldier and vehicle,
// each platoon and fire team, and one for the world effects.
#pragma once

#include <cstdint>

// The trace is one file a run; everything here does nothing while none is open.
//
// A message line: {"f":frame,"t":game time,"msg":name (its number when the names table has
// none),"id":id,"from":sending system,"p":[payloads]}. Payloads are written as their classes
// hold them: numbers, booleans, texts, vectors as arrays, a message inside a message as
// {"msg","id","p"}, a record as {"class":id,"len":bytes,"hex":its stream form}, cut at 4 KiB
// with "cut":true, and a text past 4 KiB characters as {"text","len","cut":true}; a pointer,
// which means nothing outside this process, as "ptr". A line is at most 64 KiB and its last
// payload: payloads beyond that are counted in "more".
// An object line: {"f","t","obj":"human", "vehicle", "explosive" or "rigidbody","id","name","pos":[x,y,z],"dead","shown",
// and for a soldier "health" (0 healthy to 3 out of action), "stance", "zoomed" (his sight's
// target differs from the plain view), "head", where his head is: near the ground once he
// has fallen, "shade", how far he stands in shadow (0 lit to 1 shaded from the scene's light),
// and "loc", where his own state puts him (a rider's is his seat's)}.
// A train-car line after them, one a car: {"f","t","obj":"train","name","pos":[x,y,z]}.
// Then for each platoon {"f","t","obj":"platoon","company","platoon","dangers":[[[x,y,z],level]
// ...]}, followed by one line for each of its fire teams: {"f","t","obj":"fireteam","company",
// "platoon","team","label":its name,"leader":the leading soldier's id (-1 none),"alert","formation",
// "members","spots":[six [x,y,z]],"facing":[x,y,z]}.
// Sound lines, from the sound manager: each voice started {"f","t","sound":"play","sid","kind",
// "pos":[x,y,z],"vol","obj":the owner's object id (-1 none)}, and once a second each listener
// {"f","t","listener":index,"pos":[x,y,z],"fwd":[x,y,z]}.
// An effects line, once a second after the object lines: {"f","t","obj":"effects", and for
// "combos", "billboards", "particles", "lights", "tracers" and "triggers" {"live":how many
// now,"made":how many since the start}}.

// Opens (creates or empties) the trace file; false, with the system's error number, when it
// cannot be written. Called once, at the start, so that a bad path ends the run before it
// begins.
bool VokTraceOpen(const char* hostPath, int* systemError);
bool VokTraceIsOpen();
// Registers the trace's processor for every message id, below every other processor, so it
// reads each message after everyone else has had it and changes nothing. Called once the
// message bus has its lists.
void VokTraceAttach();
// The frame now beginning (messages before the first are frame 0).
void VokTraceBeginFrame(std::uint32_t frame);
// The end of a frame: once every 60 frames, the soldiers, vehicles, placed explosives and
// rigid bodies.
void VokTraceEndFrame(std::uint32_t frame);
// Writes out what is buffered and closes the file (at exit; safe to call more than once).
void VokTraceClose();
