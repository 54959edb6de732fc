// The near-field definitions file: an XML document whose root "NearFieldDefinitions" holds
// one "NearField" tag a grass node. These make the nodes; the caller owns and places them.
#pragma once

#include <cstdint>
#include <istream>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"

class KQNearFieldNode;

// Parses the document and appends a node for every child tagged exactly "NearField" (other
// tags are ignored). Returns the number appended: 0 when the text does not parse or the
// root is another tag (no message: a map may simply have no grass).
std::uint32_t KQReadNearFieldDefinitions(std::istream& in, const char* fileName, KQArray<KQNearFieldNode*>& nodes);
// The same for a file found through the mod file system; 0 when it cannot be opened.
std::uint32_t KQLoadNearFieldDefinitions(const KQString& fileName, KQArray<KQNearFieldNode*>& nodes);
