#include "exchange/text_batch.h"

#include <memory>
#include <unordered_set>

#include "anim/anim_group.h"
#include "anim/anim_track.h"
#include "anim/anim_transition.h"
#include "anim/element_cache.h"
#include "anim/track_segment.h"
#include "core/dyn_array.h"
#include "core/name_handle.h"
#include "exchange/character_objects.h"
#include "exchange/text_block_fonts.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "project/lumi_scene_manager.h"
#include "project/text_batch_applier.h"
#include "scene/scene_x.h"
#include "text/character_objects.h"
#include "text/text_block.h"
#include "text/text_char.h"
#include "text/text_layout.h"
#include "text/text_variables.h"
#include "timeline/track_manager.h"

namespace text_batch_detail {

// UTF-8 to UTF-16; a malformed byte stands for itself so that no field text is lost.
std::u16string utf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int extra = b < 0x80    ? 0
                          : b >= 0xF8 ? -1
                          : b >= 0xF0 ? 3
                          : b >= 0xE0 ? 2
                          : b >= 0xC0 ? 1
                                      : -1;
        bool ok = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
        char32_t code = extra == 3   ? b & 0x07u
                        : extra == 2 ? b & 0x0Fu
                        : extra == 1 ? b & 0x1Fu
                                     : b;
        for (int k = 1; ok && k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) ok = false;
            code = (code << 6) | (c & 0x3Fu);
        }
        if (code > 0x10FFFF) ok = false;
        if (!ok) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        i += static_cast<size_t>(extra) + 1;
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

// Only editor texts holding "<<" are substituted: the others keep their object text and objects.
bool holdsVariable(const TextBlock& block) {
    const TextBlock* editor = block.editorTextBlock();
    if (editor == nullptr) return false;
    for (int i = 0; i + 1 < editor->charCount(); ++i)
        if (editor->charAt(i)->Char == '<' && editor->charAt(i + 1)->Char == '<') return true;
    return false;
}

// The index of the track that holds the text (its group null or one of its letters), or -1.
int textTrackIndex(SceneX& scene, const TextBlock& block, const std::vector<AnimTrack*>& all) {
    auto referring = [&all](const Object* object) -> int {
        for (size_t k = 0; k < all.size(); ++k)
            if (all[k]->refersTo(object, nullptr, -1.0)) return static_cast<int>(k);
        return -1;
    };
    int home = -1;
    if (Object* null = scene.findObject(block.officialName().c_str())) home = referring(null);
    std::vector<ObjectX*> letters;
    collectCharObjects(block, letters);
    for (size_t i = 0; home < 0 && i < letters.size(); ++i)
        home = referring(letters[i]);
    return home;
}

// The names of the block's letters, held so that they outlive a letter the build deletes.
std::vector<NameHandle> letterNames(const TextBlock& block) {
    std::vector<ObjectX*> letters;
    collectCharObjects(block, letters);
    std::vector<NameHandle> names;
    names.reserve(letters.size());
    for (ObjectX* letter : letters)
        names.push_back(letter->nameHandle());
    return names;
}

// The build deletes the letters a row drops without telling the tracks: every member, element
// and group entry of the track that names one of them goes, as removing the objects from the
// track would have done while they lived. Elements below a deleted letter move up to its parent.
// Whether the track changed.
bool dropDeletedLetters(AnimTrack& track, const std::vector<NameHandle>& names) {
    // Handles are equal when they resolve to one entry of one table: a set of entries answers
    // each look-up at once, however many letters a row dropped.
    std::unordered_set<const NameEntry*> gone;
    NameTable* table = nullptr;
    for (const NameHandle& name : names) {
        if (name.isEmpty() || name.target() != nullptr) continue;
        table = name.table();
        gone.insert(name.entry());
    }
    if (gone.empty()) return false;
    auto isGone = [&gone, table](const NameHandle& handle) {
        return !handle.isEmpty() && handle.table() == table && gone.count(handle.entry()) != 0;
    };
    bool changed = false;
    for (size_t k = track.associatedObjects().size(); k-- > 0;) {
        if (!isGone(track.associatedObjects()[k])) continue;
        track.removeMemberAt(static_cast<int>(k));
        changed = true;
    }
    for (AnimTrackSegment* segment : track.segments()) {
        auto& list = segment->elementCaches();
        for (size_t i = list.size(); i-- > 0;) {
            if (!isGone(list[i]->objectHandle())) continue;
            SceneMember* parent = list[i]->parentMember();
            for (const auto& other : list)
                if (other != list[i] && other->parentHandle() == list[i]->objectHandle())
                    other->setParent(parent);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
        }
        for (const auto& group : segment->groups()) {
            bool holds = false;
            for (int i = 0; !holds && i < group->memberCount(); ++i)
                holds = isGone(group->memberHandle(i));
            if (!holds) continue;
            DynArray<Object*> kept(0, 10);
            DynArray<Object*> all(0, 10);
            group->members(all);
            for (int i = 0; i < all.count(); ++i)
                if (!isGone(group->memberHandle(i))) kept.append(all[i]);
            group->setMembers(kept);
            changed = true;
        }
    }
    if (!changed) return false;
    for (AnimTrackSegment* segment : track.segments())
        if (auto* transition = dynamic_cast<AnimTransition*>(segment))
            transition->clearLaunchOrder();
    return true;
}

class SceneTextBatch : public TextBatchApplier {
  public:
    void applyTextBatch(LumiSceneManager& manager, const TextRow& row) override {
        if (manager.scene() != nullptr) ::applyTextBatch(*manager.scene(), row);
    }
};

}  // namespace text_batch_detail

int applyTextBatch(SceneX& scene, const std::vector<std::string>& row) {
    std::vector<std::u16string> fields;
    fields.reserve(row.size());
    for (const std::string& field : row)
        fields.push_back(text_batch_detail::utf16(field));
    std::vector<TextBlock*> blocks;
    for (int i = 0; i < scene.textBlockCount(); ++i) {
        auto* block = dynamic_cast<TextBlock*>(scene.textBlock(i));
        if (block != nullptr && block->hasEditorTextBlock() &&
            text_batch_detail::holdsVariable(*block))
            blocks.push_back(block);
    }
    LumiTrackManager tracks;
    tracks.setSceneSource([&scene] { return &scene; });
    const std::vector<AnimTrack*> all = tracks.sceneTracks();
    std::unordered_set<AnimTrack*> touched;
    int rebuilt = 0;
    for (TextBlock* block : blocks) {
        const int held = text_batch_detail::textTrackIndex(scene, *block, all);
        const std::vector<NameHandle> letters = text_batch_detail::letterNames(*block);
        // The block as it was tells the build which character objects survive the new row.
        std::unique_ptr<TextBlock, void (*)(TextBlock*)> previous(
            TextBlock::copyOf(*block), [](TextBlock* b) { deleteSceneMember(b); });
        std::u16string pending;
        substituteVariables(*block, fields, pending);
        if (!block->hasVariables()) continue;
        auto* home = dynamic_cast<SceneX*>(block->scene());
        auto* style = dynamic_cast<ObjectXStyle*>(
            home != nullptr ? home->findObjectStyle("defaultObjXStyle") : nullptr);
        if (style == nullptr) continue;
        TextLayout::layoutBlock(*block, block->maxWidth());
        loadTextBlockFonts(*block);
        CharacterBuildOptions options;
        options.createWhitespaces = block->createWhitespaces();
        // A text in a track keeps it: the build takes the letters the row drops out of the
        // tracks and puts new ones in beside the kept ones. A text in none stays in none.
        if (held >= 0) {
            options.tracks = &tracks;
            options.trackIndex = held;
            options.ignoreSelectedTrack = true;
        }
        buildCharacterObjects(*block, *previous, style, options);
        ++rebuilt;
        if (held >= 0) continue;
        // Without a track manager the build leaves the tracks alone: entries of letters it
        // deleted go here.
        for (AnimTrack* track : all)
            if (text_batch_detail::dropDeletedLetters(*track, letters)) touched.insert(track);
    }
    for (AnimTrack* track : touched)
        track->recompute(-1);
    return rebuilt;
}

void installTextBatchHook() {
    static text_batch_detail::SceneTextBatch applier;
    setTextBatchApplier(&applier);
}
