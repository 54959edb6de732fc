#include "effects/kinds/EffectKind.h"

KQString EffectTemplateKey(const char* path) {
    if (!path) return KQString();
    KQString fileName = KQGetFileName(KQString(path));
    const std::uint16_t slash = fileName.ReverseFind('/');
    if (slash != KQString::kNotFound) fileName = fileName.Mid(static_cast<std::uint16_t>(slash + 1), fileName.Length());
    KQString key = KQGetFileBaseName(fileName);
    key.ToLower();
    return key;
}
