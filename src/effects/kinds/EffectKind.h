// EffectKind: what every effect kind of the effects subsystem keeps once for all its effects:
// the templates read from definition files (keyed by the lower-case base name of their file),
// the named pool made at start-up that never grows, and the list of live effects in creation
// order with its count. A full kind recycles its oldest unprotected effect; when every live
// effect is protected a new one is refused. The live list is linked through the effects
// themselves, so that creating and releasing an effect allocates nothing. Main thread only.
//
// The kind T derives from EffectKindLinks<T> and provides:
//   static constexpr const char* kClassName;          the root element and the log prefix
//   void ReadXML(const KQXMLTag& root);                 applies a definition's settings
//   void PrepareTemplate();                             before ReadXML on a new template
//   void DestroyTemplate();                             before a template is deleted
//   static void Release(T* effect);                     ends a live effect (calls Return)
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <type_traits>
#include <utility>

#include "core/containers/KQArray.h"
#include "core/containers/KQMemoryPool.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQMMFile.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "core/text/KQString.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataFields.h"

template <typename T>
class EffectKind;

// The links of a live effect and the key of a template, and the kind's static operations
// that are the same for every kind (T::Kind() is the kind's one EffectKind).
template <typename T>
class EffectKindLinks {
public:
    bool IsLive() const { return mLive; }
    // The lower-case base name of a template's file; empty on pooled effects.
    const KQString& GetTemplateKey() const { return mTemplateKey; }

    static T* LoadTemplate(const char* path) { return T::Kind().LoadTemplate(path); }
    // Lower-cases the name in place.
    static T* FindTemplate(KQString& name) { return T::Kind().FindTemplate(name); }
    // Releases every live effect, then deletes every template.
    static bool ReleaseAll() {
        T::Kind().ReleaseAll();
        return true;
    }
    static std::int32_t GetLiveCount() { return T::Kind().GetLiveCount(); }
    static T* GetFirstLive() { return T::Kind().GetFirstLive(); }
    static T* GetNextLive(const T* effect) { return effect ? effect->mNextActive : nullptr; }

protected:
    // A live effect copied from the named template and started with the arguments; null
    // without the template, when every live effect is protected, or when a Start that
    // answers refuses them.
    template <typename... Args>
    static T* CreateStarted(const KQString& name, Args&&... args) {
        KQString key(name.CStr());
        const T* source = T::Kind().FindTemplate(key);
        if (!source) return nullptr;
        T* effect = T::Kind().Take();
        if (!effect) return nullptr;
        effect->CopyFrom(*source);
        if constexpr (std::is_same_v<decltype(effect->Start(std::forward<Args>(args)...)), bool>) {
            if (!effect->Start(std::forward<Args>(args)...)) {
                T::Release(effect);
                return nullptr;
            }
        } else {
            effect->Start(std::forward<Args>(args)...);
        }
        return effect;
    }

private:
    friend class EffectKind<T>;
    T* mPreviousActive = nullptr;
    T* mNextActive = nullptr;
    bool mLive = false;
    KQString mTemplateKey;
};

// The lower-case base name of a path with either separator: "a/b\\Flash.EFT" gives "flash".
KQString EffectTemplateKey(const char* path);
// The base name as the path spells it: "a/b\\Flash.EFT" gives "Flash".
KQString EffectBaseName(const char* path);

// Finds a definition file through the mod file system by its lower-case file name and
// parses it into the document; false with "<who>: Could not find <path>" or "<parseWho>:
// <parser text>" on channel 0.
bool EffectParseFile(const char* path, const char* who, const char* parseWho, KQXMLFile& document);

template <typename T>
class EffectKind {
public:
    // A pool of blockSize x blocks effects, which is also the most that live at once.
    EffectKind(std::int32_t blockSize, std::int32_t blocks)
        : mPool(blockSize, blocks, 0, T::kClassName), mMaxLive(blockSize * blocks) {}
    // The templates go with the kind, at exit when no shutdown released them.
    ~EffectKind() { DeleteTemplates(); }
    EffectKind(const EffectKind&) = delete;
    EffectKind& operator=(const EffectKind&) = delete;

    std::int32_t GetMaxLive() const { return mMaxLive; }
    std::int32_t GetLiveCount() const { return mLiveCount; }
    // The effects taken from the pool since the program started.
    std::uint32_t GetTakenCount() const { return mTakenCount; }
    std::uint32_t GetNumTemplates() const { return mTemplates.Size(); }
    T* GetFirstLive() const { return mFirst; }

    // Lower-cases the name in place; the template of that key or null.
    T* FindTemplate(KQString& name) const {
        name.ToLower();
        for (T* t : mTemplates) {
            if (t && t->GetTemplateKey() == name) return t;
        }
        return nullptr;
    }

    // The template of a definition file, read once; null, with a line on channel 0, when the
    // file is missing, does not parse or has another root. A number the definition gives that
    // is not finite (or no number) is refused with a line naming the kind, the file and the
    // element, and the template keeps its value.
    T* LoadTemplate(const char* path) {
        if (!path) return nullptr;
        KQString key = EffectTemplateKey(path);
        if (!key.LengthGreaterThanZero()) return nullptr;
        if (T* found = FindTemplate(key)) return found;
        KQXMLFile document;
        if (!EffectParseFile(path, T::kClassName, T::kClassName, document)) return nullptr;
        const KQXMLTag* root = document.GetRootTag(T::kClassName);
        if (!root) {
            KQChannelLine(0, T::kClassName, ": Invalid XML root node");
            return nullptr;
        }
        T* made = MakeTemplate(key);
        if (made) {
            // Refused numbers name the kind and this file.
            const KQString file(path);
            const KQReadingFile reading(T::kClassName, file);
            made->ReadXML(*root);
        }
        return made;
    }

    // The template of a key (lower-cased) made without a file, or found when there is one.
    T* MakeTemplate(const KQString& name) {
        KQString key(name.CStr());
        if (!key.LengthGreaterThanZero()) return nullptr;
        if (T* found = FindTemplate(key)) return found;
        auto made = std::make_unique<T>();
        made->PrepareTemplate();
        made->mTemplateKey = key;
        if (mTemplates.Add(made.get()) == kKQInvalidIndex) {
            made->DestroyTemplate();
            return nullptr;
        }
        return made.release();
    }

    // A pool item appended to the live list and counted; when the kind is full its oldest
    // unprotected effect is released first. Null, with a line on channel 0, when every live
    // effect is protected or the pool has no item (its blocks could not be had).
    T* Take() {
        if (mLiveCount >= mMaxLive) {
            T* oldest = mFirst;
            while (oldest && oldest->IsProtected()) oldest = oldest->mNextActive;
            if (!oldest) {
                KQChannelLine(0, T::kClassName, ": all ", mMaxLive, " effects are kept, another one is refused");
                return nullptr;
            }
            T::Release(oldest);
            if (mLiveCount >= mMaxLive) return nullptr;
        }
        T* effect = mPool.TakeFree();
        if (!effect) {
            KQChannelLine(0, T::kClassName, ": the pool has no effect left (no memory), another one is refused");
            return nullptr;
        }
        effect->mPreviousActive = mLast;
        effect->mNextActive = nullptr;
        effect->mLive = true;
        if (mLast) mLast->mNextActive = effect;
        else mFirst = effect;
        mLast = effect;
        ++mLiveCount;
        ++mTakenCount;
        return effect;
    }

    // Takes a live effect off the list and back to the pool; false (nothing done) for one
    // that is not live (a template, or one released already).
    bool Return(T* effect) {
        if (!effect || !effect->mLive) return false;
        if (effect->mPreviousActive) effect->mPreviousActive->mNextActive = effect->mNextActive;
        else mFirst = effect->mNextActive;
        if (effect->mNextActive) effect->mNextActive->mPreviousActive = effect->mPreviousActive;
        else mLast = effect->mPreviousActive;
        effect->mPreviousActive = effect->mNextActive = nullptr;
        effect->mLive = false;
        --mLiveCount;
        mPool.Free(effect);
        return true;
    }

    // Calls f on every live effect, oldest first; f may release the one it is given.
    template <typename F>
    void ForEachLive(F&& f) {
        for (T* effect = mFirst; effect;) {
            T* next = effect->mNextActive;
            f(*effect);
            effect = next;
        }
    }

    // Calls f on every pooled effect that is not live (InitPool, ShutdownPool).
    template <typename F>
    void ForEachFree(F&& f) {
        const std::int32_t free = mMaxLive - mLiveCount;
        std::unique_ptr<T*[]> taken(new T*[static_cast<std::size_t>(free > 0 ? free : 1)]);
        std::int32_t count = 0;
        for (; count < free; ++count) {
            taken[static_cast<std::size_t>(count)] = mPool.TakeFree();
            if (!taken[static_cast<std::size_t>(count)]) break;
            f(*taken[static_cast<std::size_t>(count)]);
        }
        for (std::int32_t i = count; i-- > 0;) mPool.Free(taken[static_cast<std::size_t>(i)]);
    }

    // Releases every live effect, oldest first, then deletes every template.
    void ReleaseAll() {
        while (mFirst) {
            T* first = mFirst;
            T::Release(first);
            if (mFirst == first) Return(first);
        }
        DeleteTemplates();
    }

    const KQArray<T*>& GetTemplates() const { return mTemplates; }

private:
    void DeleteTemplates() {
        for (T* t : mTemplates) {
            if (!t) continue;
            t->DestroyTemplate();
            delete t;
        }
        mTemplates.Clear();
    }

    KQMemoryPool<T> mPool;
    std::int32_t mMaxLive;
    std::int32_t mLiveCount = 0;
    std::uint32_t mTakenCount = 0;
    T* mFirst = nullptr;
    T* mLast = nullptr;
    KQArray<T*> mTemplates{4};
};
