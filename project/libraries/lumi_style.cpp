/*
 * Ties a swatch record to what it shows through a name handle, and keeps the record's cell and a
 * cached thumbnail beside it. A new name or cell is passed on to the list holding the record, so
 * that the list's indexes stay in step. The picture is either rendered on request or filled from a
 * file, where the size line has to come before the data lines. stale_ tells whether the picture
 * may be handed out as it is.
 */
#include "project/libraries/lumi_style.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "core/command_io.h"
#include "core/path_utils.h"
#include "project/libraries/style_list.h"
#include "project/libraries/swatch_edit_saver.h"
#include "project/libraries/swatch_thumbnails.h"
#include "scene/scene.h"
#include "scene/scene_member.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"

LumiStyle::LumiStyle(Scene* owner) : owner_(owner) {
    registerStyleCommands();
}

LumiStyle::~LumiStyle() {
    // A file waiting for the end of a press has nothing left to write.
    swatchEditSaver().forget(this);
}

NameTable& LumiStyle::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void LumiStyle::registerStyleCommands() {
    registerCommand("BinPosition", readBinPosition);
    registerCommand("ThumbnailSize", readThumbnailSize);
    registerCommand("JPEGThumbnail", readJpegText);
    registerCommand("JPEGBinaryThumbnail", readJpegBinary);
}

const char* LumiStyle::name() const {
    const char* text = name_.name();
    return text != nullptr ? text : "";
}

// The comparison has to come before name_ is overwritten. The same text in another table counts as
// new as well, and a null owner leaves the scene as it is.
void LumiStyle::setNameHandle(const NameHandle& handle, Scene* owner) {
    const bool renamed = list_ != nullptr && (handle.table() != name_.table() ||
                                              std::strcmp(handle.name(), name_.name()) != 0);
    name_ = handle;
    if (owner != nullptr) owner_ = owner;
    if (renamed) list_->namesChanged();
}

SceneMember* LumiStyle::member() const {
    return static_cast<SceneMember*>(name_.target());
}

bool LumiStyle::rename(const char* newName) {
    char safe[Scene::kNameBufferSize];
    std::snprintf(safe, sizeof safe, "%s", newName != nullptr ? newName : "");
    makeSafeMaterialName(safe, sizeof safe);
    keepMemberNameSaved(safe);
    SceneMember* shown = member();
    if (shown == nullptr || owner_ == nullptr || isNameInScene(owner_, safe, true)) return false;
    // The undo step needs the old name, so it has to be taken before setName() changes it.
    if (auto* scene = dynamic_cast<SceneX*>(owner_)) checkpointRename(scene, name(), safe);
    shown->setName(safe);
    return true;
}

// The old cell is kept for recordMoved(), which takes one use off it and adds one to the new cell.
void LumiStyle::setBinPosition(int row, int column) {
    const int oldRow = row_;
    const int oldColumn = column_;
    row_ = static_cast<int16_t>(row);
    column_ = static_cast<int16_t>(column);
    if (SceneMember* shown = member()) shown->setAlwaysMark(inBin() ? 1 : 0);
    if (list_ != nullptr) list_->recordMoved(*this, oldRow, oldColumn);
}

int LumiStyle::writeCommands(CommandIO* io) {
    // Having nothing to write is no failure: 0 goes back and the block simply lacks the lines.
    if (thumbnail_ == nullptr || !thumbnail_->hasPixels()) return 0;
    // Thumbnails always go as raw JPEG data.
    return thumbnail_->write(io, false) != 0 || io->writeFailed() ? -1 : 0;
}

int LumiStyle::writeNameLine(CommandIO* io) const {
    return io->printLine("Name %s\n", CommandIO::quoted(name()).c_str());
}

ImageThumbnail* LumiStyle::thumbnail(int width, int height, bool* rendered) {
    if (rendered != nullptr) *rendered = false;
    if (width == -1 || height == -1) return thumbnail_.get();
    if (thumbnail_ != nullptr && !stale_ && thumbnail_->width() == width &&
        thumbnail_->height() == height)
        return thumbnail_.get();
    thumbnail_.reset();
    thumbnail_ = renderThumbnail(width, height);
    // A failed rendering leaves no picture and a stale record, so the next call with a size tries
    // again.
    stale_ = thumbnail_ == nullptr;
    // Only a picture made anew is worth saving, and only a record in the bin has a file: the
    // first row and column are cells like any other.
    if (rendered != nullptr && thumbnail_ != nullptr && inBin()) *rendered = true;
    return thumbnail_.get();
}

bool LumiStyle::setThumbnail(std::unique_ptr<ImageThumbnail> picture) {
    thumbnail_ = std::move(picture);
    stale_ = thumbnail_ == nullptr;
    return stale_;
}

void LumiStyle::refreshThumbnail() {
    // Without a picture there is no size to render at, so nothing is drawn.
    if (thumbnail_ != nullptr) {
        const int width = thumbnail_->width();
        const int height = thumbnail_->height();
        thumbnail(width, height, nullptr);
    }
}

std::unique_ptr<ImageThumbnail> LumiStyle::renderThumbnail(int /*width*/, int /*height*/) {
    return nullptr;
}

// The picture is copied, since each record owns its own. One that is stale in the source counts as
// fresh here.
void LumiStyle::copyThumbnailOf(const LumiStyle& source) {
    if (source.thumbnail_ != nullptr)
        setThumbnail(std::make_unique<ImageThumbnail>(*source.thumbnail_));
    else
        setThumbnail(nullptr);
}

void LumiStyle::takeNameAndPlace(const NameHandle& handle) {
    setNameHandle(handle, nullptr);
    // When the list already has another record of this name, that one stays and this one is not
    // taken in: listed() is then still false, and the list does not own it.
    if (StyleList* list = homeList()) list->place(this, -2, -2);
}

void LumiStyle::freshRecordName(Scene* scene, const char* base, char* buffer) {
    std::snprintf(buffer, Scene::kNameBufferSize, "%s", base);
    // Without a scene the base goes back as it is, only cut to the buffer.
    if (scene == nullptr) return;
    scene->makeUniqueNameInPlace(buffer);
    char before[Scene::kNameBufferSize];
    std::memcpy(before, buffer, sizeof before);
    makeSafeMaterialName(buffer, Scene::kNameBufferSize);
    if (std::strcmp(before, buffer) != 0) scene->makeUniqueNameInPlace(buffer);
}

int LumiStyle::readBinPosition(CommandIO* io, CommandEnabler* /*self*/) {
    // Cells come from the index's order; the numbers are read past.
    int row = 0;
    int column = 0;
    if (io->readOnOff(&row) != 0 || io->readOnOff(&column) != 0) return -1;
    return 0;
}

int LumiStyle::readThumbnailSize(CommandIO* io, CommandEnabler* self) {
    int width = 0;
    int height = 0;
    if (io->readOnOff(&width) != 0 || io->readOnOff(&height) != 0) return -1;
    auto* record = static_cast<LumiStyle*>(self);
    // A size no thumbnail can have leaves the record without one; its data are then read past.
    // The declared picture is still black: the record stays stale until its data fill it.
    record->setThumbnail(declaredThumbnail(width, height));
    // setThumbnail() marks a record with a picture as fresh, so this line has to follow it.
    record->stale_ = true;
    return 0;
}

// Unusable data cost the record its picture but do not stop the reading: 0 goes back in either
// case.
int LumiStyle::readJpeg(CommandIO* io, bool binary) {
    const bool filled = readThumbnailData(io, thumbnail_.get(), binary);
    if (filled)
        stale_ = false;
    else if (thumbnail_ != nullptr)
        setThumbnail(nullptr);
    return 0;
}

int LumiStyle::readJpegText(CommandIO* io, CommandEnabler* self) {
    return static_cast<LumiStyle*>(self)->readJpeg(io, false);
}

int LumiStyle::readJpegBinary(CommandIO* io, CommandEnabler* self) {
    return static_cast<LumiStyle*>(self)->readJpeg(io, true);
}
