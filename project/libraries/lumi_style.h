#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/command_enabler.h"
#include "core/name_handle.h"
#include "materials/images/image_thumbnail.h"

class CommandIO;
class ImageFile;
class Scene;
class SceneMember;
class StyleList;

// A swatch record of a bin: the member it shows (by name, in its owner scene's name table), its
// cell in the bin, its selection state and its cached thumbnail. (-1, -1) keeps a record outside
// the bin: not drawn, not written to library or index files; (-2, -2), given when placing, asks
// for the first free cell. The four kinds of swatch derive from it; the base writes and reads the
// thumbnail lines every kind shares.
class LumiStyle : public CommandEnabler {
  public:
    // Selection states.
    static constexpr int32_t kNotSelected = 0;
    static constexpr int32_t kPrimary = 1;
    static constexpr int32_t kAdditional = 2;

    explicit LumiStyle(Scene* owner);
    ~LumiStyle() override;
    LumiStyle(const LumiStyle&) = delete;
    LumiStyle& operator=(const LumiStyle&) = delete;

    // The thumbnail lines (binary JPEG data) when the record has a thumbnail; the kinds of swatch
    // add theirs. 0 or a failure.
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "LumiStyle"; }

    // The name of the handle's entry; "" when unbound.
    const char* name() const;
    const NameHandle& nameHandle() const { return name_; }
    // Binds the record to the handle's entry; with an owner, the record's scene changes too. The
    // list holding the record learns of a new name.
    void setNameHandle(const NameHandle& handle, Scene* owner);
    Scene* ownerScene() const { return owner_; }
    // Renames the member (the name made safe as a file name first), with an undo step. False
    // when the owner already holds that name or the record shows no member.
    virtual bool rename(const char* newName);

    // The member the handle names, or none.
    SceneMember* member() const;
    // Whether what the swatch shows exists (the member; a lighting style's own scene).
    virtual bool hasMember() const { return member() != nullptr; }

    // Whether a bin's list holds the record, and so owns it: set when a list takes it, cleared
    // when the list hands it back. A reader learns from it whether the record's Name line placed
    // it, without searching the bin.
    bool listed() const { return list_ != nullptr; }

    int16_t row() const { return row_; }
    int16_t column() const { return column_; }
    bool inBin() const { return row_ >= 0 && column_ >= 0; }
    // Also keeps the member through purges while it lies in the bin. The list holding the
    // record learns of the move.
    void setBinPosition(int row, int column);

    int32_t selection() const { return selection_; }
    bool isSelected() const { return selection_ != kNotSelected; }
    void select() { selection_ = kPrimary; }
    void selectInAddition() { selection_ = kAdditional; }
    void deselect() { selection_ = kNotSelected; }

    // --- thumbnail ---

    // The cached picture: with a side of -1 the present one (or none), never rendered; otherwise
    // the present one when it is fresh and of that size, else a new one rendered. rendered, when
    // given, is cleared and then set when a picture was rendered for a record in the bin (row and
    // column both 0 or more).
    ImageThumbnail* thumbnail(int width, int height, bool* rendered);
    // Takes the picture (none allowed); the record is stale exactly when it has none. Whether it
    // is stale now.
    bool setThumbnail(std::unique_ptr<ImageThumbnail> picture);
    // Renders the present picture again at its size when it is stale.
    void refreshThumbnail();
    void setThumbnailStale(bool stale) { stale_ = stale; }
    // The present picture, never rendered.
    const ImageThumbnail* currentThumbnail() const { return thumbnail_.get(); }
    bool isThumbnailStale() const { return stale_; }
    // The size the kind's bin shows its pictures at (50 x 50 unless the kind says otherwise).
    virtual void binThumbnailSize(int& width, int& height) const { width = height = 50; }
    // A new picture of the member; none where the kind cannot draw one.
    virtual std::unique_ptr<ImageThumbnail> renderThumbnail(int width, int height);

    // Whether an image file the member uses is missing, and those files (emptied first).
    virtual bool hasMissingImages() const { return false; }
    virtual void collectMissingImages(std::vector<ImageFile*>& list) const { list.clear(); }

    // The name of a new record: base made unique in the scene and safe as a file name (unique
    // again when that made it a taken name). buffer holds Scene::kNameBufferSize bytes.
    static void freshRecordName(Scene* scene, const char* base, char* buffer);

    // The thumbnail no longer shows the member (object styles).
    bool needsUpdate = false;

    // Inside a library file the record's block begins with its Name (the member lies in the
    // library's scene, not in a scene of the record's own).
    void setLibraryFraming(bool on) { libraryFraming_ = on; }
    bool libraryFraming() const { return libraryFraming_; }

  protected:
    // The thumbnail keywords every kind reads (BinPosition, ThumbnailSize, JPEGThumbnail,
    // JPEGBinaryThumbnail); each kind's constructor calls it before registering its own.
    void registerStyleCommands();
    // A copy of the source's present thumbnail, without rendering; the record is then not stale
    // (stale when the source has none).
    void copyThumbnailOf(const LumiStyle& source);
    // The list of the bin this kind of record enters when it reads its name; none without the
    // managers.
    virtual StyleList* homeList() const { return nullptr; }
    // Shared ending of the kinds' "Name" handlers: the record shows the handle's entry and is
    // placed in its bin's list at (-2, -2).
    void takeNameAndPlace(const NameHandle& handle);

  private:
  protected:
    // The Name line of a library block: 0 or the write's failure.
    int writeNameLine(CommandIO* io) const;

  private:
    static int readBinPosition(CommandIO* io, CommandEnabler* self);
    static int readThumbnailSize(CommandIO* io, CommandEnabler* self);
    static int readJpegText(CommandIO* io, CommandEnabler* self);
    static int readJpegBinary(CommandIO* io, CommandEnabler* self);
    int readJpeg(CommandIO* io, bool binary);

    Scene* owner_;
    NameHandle name_;
    bool stale_ = true;
    std::unique_ptr<ImageThumbnail> thumbnail_;
    int16_t row_ = -2;
    int16_t column_ = -2;
    int32_t selection_ = kNotSelected;
    bool libraryFraming_ = false;
    StyleList* list_ = nullptr;  // the list that holds the record, if any

    friend class StyleList;
};
