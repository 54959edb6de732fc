/*
 * Turns an XML document into new grass nodes appended to the caller's array: the load function
 * finds and opens the file, then hands its stream to the read function, which constructs one node
 * per matching tag.
 */
#include "scene/grass/KQNearFieldDefinitions.h"

#include "core/files/KQModSystem.h"
#include "core/text/KQXMLFile.h"
#include "scene/grass/KQNearFieldNode.h"

std::uint32_t KQReadNearFieldDefinitions(std::istream& in, const char* fileName, KQArray<KQNearFieldNode*>& nodes) {
    KQXMLFile document;
    if (!document.Parse(in, fileName)) return 0;
    const KQXMLTag* root = document.GetRootTag("NearFieldDefinitions");
    if (!root) return 0;
    std::uint32_t made = 0;
    for (const KQXMLTag* tag = root->GetFirstChild(); tag; tag = tag->GetNext()) {
        if (!(tag->GetName() == "NearField")) continue;
        nodes.Add(new KQNearFieldNode(tag));
        ++made;
    }
    return made;
}

std::uint32_t KQLoadNearFieldDefinitions(const KQString& fileName, KQArray<KQNearFieldNode*>& nodes) {
    KQModSystem* mods = KQModSystem::Get();
    if (!mods || fileName.IsEmpty()) return 0;
    // The mod file system knows its files by lower-case name, wherever they lie.
    KQString name = fileName;
    name.ToLower();
    KQString path;
    // A name the search does not find is tried as a path itself, so the open decides whether the
    // load fails.
    if (!mods->FindFile(name, &path)) path = name;
    std::istream* in = mods->OpenForReadText(path);
    if (!in) return 0;
    KQModStreamCloser closer(in);
    return KQReadNearFieldDefinitions(*in, fileName.CStr(), nodes);
}
