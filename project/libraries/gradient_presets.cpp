/*
 * Stores gradient presets as one command file each, plus an index file of their names. Loading
 * runs the command reader until the pushed record leaves the stack, and judges success by whether
 * a name has replaced a marker set beforehand. Saving hands a writer callback to saveLibraryFile,
 * first for the preset and then for the index, so a preset that fails leaves the index untouched.
 */
#include "project/libraries/gradient_presets.h"

#include "core/a_file_io.h"
#include "core/alert_message.h"
#include "core/global_settings.h"
#include "project/libraries/lumi_preset_style.h"

namespace gradient_presets_detail {

constexpr char kNotLoaded[] = "__notloaded";

// Sets the save mode for the lifetime of the object and puts the old one back.
class SaveModeScope {
  public:
    explicit SaveModeScope(bool ascii) : saved_(gAsciiSaveMode) { gAsciiSaveMode = ascii; }
    ~SaveModeScope() { gAsciiSaveMode = saved_; }
    // A copy would put the old mode back a second time, so the scope cannot be copied.
    SaveModeScope(const SaveModeScope&) = delete;
    SaveModeScope& operator=(const SaveModeScope&) = delete;

  private:
    bool saved_;
};

std::string presetPath(const char* folder, const std::string& name) {
    const std::string file = swatchFileName(name, kGradientPresets.extension);
    return libraryFilePath(folder, nullptr, file.c_str());
}

}  // namespace gradient_presets_detail

using namespace gradient_presets_detail;

int loadGradientPreset(const char* folder, const std::string& name, LumiPresetStyle& record) {
    const std::string path = presetPath(folder, name);
    if (path.empty()) {
        record.setName(kNotLoaded);
        return -1;
    }
    return readPresetFile(path.c_str(), record);
}

int readPresetFile(const char* path, LumiPresetStyle& record) {
    // The marker goes in before anything can fail, so the record loses its old name even when the
    // file cannot be opened.
    record.setName(kNotLoaded);
    AFileIO io(&record, true);
    if (path == nullptr || io.openRead(path) != 0) return -1;
    const int depth = io.stackDepth();
    io.pushObject(&record);
    // The depth was noted before the push, so the loop ends as soon as the record itself is popped
    // and leaves what follows in the file unread.
    while (io.stackDepth() > depth && io.hasMore()) {
        const int result = io.processNext();
        if (result == -3) break;  // the end of the input
        if (result != 0) return result;
    }
    // Input that ends before the record is popped still counts as loaded once a name was read.
    return record.name() != kNotLoaded ? 0 : -1;
}

int saveGradientPreset(const char* folder, const std::string& name, LumiPresetStyle* record,
                       bool writeIndex, const std::vector<LumiPresetStyle*>* records) {
    if (record != nullptr && !name.empty()) {
        const std::string path = presetPath(folder, name);
        std::string reason;
        // Thumbnails go raw whatever the save mode; a failed write keeps the old preset.
        const int result = saveLibraryFile(
            path, record,
            [record](CommandIO* io) {
                SaveModeScope binary(false);
                return record->writeCommands(io);
            },
            reason);
        if (result != 0) {
            alertMessage("\rError while saving preset. Try a different name.");
            return -1;
        }
    }
    // A call without a record or a name also arrives here, which lets a caller rewrite the index
    // alone.
    if (!writeIndex || records == nullptr) return 0;
    const std::string path = libraryFilePath(folder, nullptr, kGradientPresets.indexName);
    std::string reason;
    const int result = saveLibraryFile(
        path, nullptr,
        [records](CommandIO* io) {
            for (const LumiPresetStyle* preset : *records) {
                const std::string line = preset->name() + "\n";
                if (io->writeBytes(line.data(), static_cast<int>(line.size())) < 0) return -1;
            }
            return 0;
        },
        reason);
    if (result != 0) {
        alertMessage("\rError while saving index file.");
        return -1;
    }
    return 0;
}
