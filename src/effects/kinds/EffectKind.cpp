/*
 * Turns a definition path into a template key and into a parsed document. Folders and letter case
 * are dropped for the key and for the file lookup alike, so "x/Flash.eft" and "y/flash.eft" mean
 * one template and one file.
 */
#include "effects/kinds/EffectKind.h"

namespace {

// The file name of a path with either separator.
KQString FileNameOf(const char* path) {
    KQString fileName = KQGetFileName(KQString(path));
    const std::uint16_t slash = fileName.ReverseFind('/');
    if (slash != KQString::kNotFound) fileName = fileName.Mid(static_cast<std::uint16_t>(slash + 1), fileName.Length());
    return fileName;
}

}  // namespace

KQString EffectBaseName(const char* path) { return path ? KQGetFileBaseName(FileNameOf(path)) : KQString(); }

KQString EffectTemplateKey(const char* path) {
    KQString key = EffectBaseName(path);
    key.ToLower();
    return key;
}

bool EffectParseFile(const char* path, const char* who, const char* parseWho, KQXMLFile& document) {
    if (!path) return false;
    KQString fileName = FileNameOf(path);
    fileName.ToLower();
    KQModSystem* mods = KQModSystem::Get();
    KQString fullPath;
    if (!mods || !mods->FindFile(fileName, &fullPath)) {
        KQChannelLine(0, who, ": Could not find ", path);
        return false;
    }
    // The file object has to outlive Parse, which reads from its stream. A file that was found but
    // yields no stream is logged like a missing one.
    KQMMFile file(fullPath.CStr());
    if (!file.GetStreamPtr()) {
        KQChannelLine(0, who, ": Could not find ", path);
        return false;
    }
    if (!document.Parse(*file.GetStreamPtr(), path)) {
        KQChannelLine(0, parseWho, ": ", document.GetErrorText());
        return false;
    }
    return true;
}
