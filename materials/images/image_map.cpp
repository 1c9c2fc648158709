/*
 * Links a scene's image map to an image file and turns scene times and surface coordinates into
 * media times and colours. The link is a name handle, looked up on use, so a file can be shared by
 * several maps and may turn out to be absent. Copying settings is kept apart from choosing the
 * file, which depends on merge mode, scene and path. Sampling asks the image cache for the medium
 * at a time, then reads either its image, by plain 0 to 1 coordinates, or its table, through the
 * domain; the value variants extract one channel from the same entry.
 */
#include "materials/images/image_map.h"

#include <cmath>
#include <cstring>

#include "core/command_io.h"
#include "core/path_utils.h"
#include "materials/images/image_file.h"
#include "materials/images/image_media.h"
#include "materials/images/image_services.h"
#include "scene/dag_node.h"
#include "scene/scene.h"

namespace image_map_detail {

// Name used for the link of a map that has no file; the link then normally finds no ImageFile.
constexpr char kUnlinkedName[] = "unnamed";
constexpr char kNewFileName[] = "ImageFile";

// Null for an empty handle, for one without a target, and for a name that belongs to a member of
// another class.
ImageFile* fileOf(const NameHandle& handle) {
    if (handle.isEmpty()) return nullptr;
    auto* member = static_cast<SceneMember*>(handle.target());
    return dynamic_cast<ImageFile*>(member);
}

ImageFile* fileNamed(Scene* scene, const char* name) {
    if (scene == nullptr || name == nullptr) return nullptr;
    return dynamic_cast<ImageFile*>(scene->findImageFile(name));
}

NameHandle handleOf(Scene* scene, const char* name) {
    return scene != nullptr ? NameHandle(scene->nameTable(), name) : NameHandle();
}

// A new image file in the scene named from "ImageFile", made unique, as a copy of the source.
ImageFile* newFileCopy(Scene* scene, const ImageFile& source) {
    // Sized for any scene name, because makeUniqueNameInPlace rewrites the text inside this
    // buffer.
    char name[Scene::kNameBufferSize];
    std::strcpy(name, kNewFileName);
    scene->makeUniqueNameInPlace(name);
    return new ImageFile(scene, name, source);
}

int readImageFile(CommandIO* io, CommandEnabler* self) {
    char token[NameEntry::kMaxName + 1];
    if (io->readToken(token, sizeof token) != 0) return -1;
    // Only the name is stored. Whether such a file exists is checked at the end of the block, by
    // readEnd.
    static_cast<ImageMap*>(self)->setImageFileByName(token);
    return 0;
}

int readDomain(CommandIO* io, CommandEnabler* self) {
    // Written as uMin, vMin, uMax, vMax.
    double v[4];
    for (double& x : v) {
        if (io->readDouble(&x) != 0) return -1;
    }
    // The middle two change places because setDomain takes both u ends first: "0 0 2 1" in the
    // file becomes u 0 to 2, v 0 to 1.
    static_cast<ImageMap*>(self)->setDomain(v[0], v[2], v[1], v[3]);
    return 0;
}

int readVector(CommandIO* io, double out[3]) {
    return io->readVector3(out);
}

int readTranslate(CommandIO* io, CommandEnabler* self) {
    double v[3];
    // A failed read returns before the placement is touched.
    if (readVector(io, v) != 0) return -1;
    static_cast<ImageMap*>(self)->placement().setTranslate(v[0], v[1], v[2]);
    return 0;
}

int readRotate(CommandIO* io, CommandEnabler* self) {
    double v[3];
    if (readVector(io, v) != 0) return -1;
    static_cast<ImageMap*>(self)->placement().setRotate(v[0], v[1], v[2]);
    return 0;
}

int readScale(CommandIO* io, CommandEnabler* self) {
    double v[3];
    if (readVector(io, v) != 0) return -1;
    static_cast<ImageMap*>(self)->placement().setScale(v[0], v[1], v[2]);
    return 0;
}

int readStartTime(CommandIO* io, CommandEnabler* self) {
    double t = 0.0;
    if (io->readDouble(&t) != 0) return -1;
    // Not range-checked: a negative start has a meaning of its own in mediaTimeFor.
    static_cast<ImageMap*>(self)->setStartTime(t);
    return 0;
}

// The setter is a template argument, so each switch gets a plain function of the signature
// registerCommand takes, without a reader written for each.
template <void (ImageMap::*Set)(bool)>
int readSwitch(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    (static_cast<ImageMap*>(self)->*Set)(value != 0);
    return 0;
}

int readEnd(CommandIO* io, CommandEnabler* self) {
    const int r = readBlockEnd(io, self);
    // Only after a good end of block; by then the linked file must be in the scene or the link is
    // released.
    if (r == 0) static_cast<ImageMap*>(self)->dropDanglingLink();
    return r;
}

// Which store a sample came from, for the single-value extraction.
enum class SampleSource { none, image, table };

}  // namespace image_map_detail

using namespace image_map_detail;

ImageMap::ImageMap(Scene* scene, const char* name) : SceneMember(scene, kMemberImageMap, name) {
    registerCommands();
    imageFile_ = handleOf(scene, kUnlinkedName);
}

ImageMap::ImageMap(Scene* scene, const char* name, const ImageMap& other)
    : SceneMember(scene, kMemberImageMap, name) {
    registerCommands();
    copySettings(other);
    // The clone shares the other map's file instead of copying it.
    imageFile_ = other.imageFile_;
}

ImageMap::ImageMap(Scene* scene, const ImageMap& other, MergeMode mode)
    : SceneMember(scene, kMemberImageMap, other, mode) {
    registerCommands();
    copySettings(other);
    // Runs after the base class is constructed, since it needs scene() to look for files.
    linkCopyOf(other, mode, false);
}

ImageMap::~ImageMap() {
    imageFile_.release();
}

// Domain and domainScale_ must travel together, as the scale is derived from the domain. The file
// link is left out: each caller decides on it.
void ImageMap::copySettings(const ImageMap& other) {
    std::memcpy(domain_, other.domain_, sizeof domain_);
    std::memcpy(domainScale_, other.domainScale_, sizeof domainScale_);
    placement_ = other.placement_;
    startTime_ = other.startTime_;
    holdFirstFrame_ = other.holdFirstFrame_;
    holdLastFrame_ = other.holdLastFrame_;
    loop_ = other.loop_;
}

// Chooses the file for a copied map. In order: mode 5 shares the other's link; no source file
// gives the unlinked name; a name unknown in this scene gets a copy; a merge takes the file
// already here, whatever its path; within one scene the link is shared. Otherwise the paths
// decide. Example in mode 0: "sky" with path a.png, copied into a scene whose "sky" is b.png,
// brings a second file under a new name; if both are a.png, the existing one is updated and used.
void ImageMap::linkCopyOf(const ImageMap& other, MergeMode mode, bool forMerge) {
    Scene* here = scene();
    const ImageFile* source = other.imageFile();
    if (!forMerge && mode == 5) {
        imageFile_ = other.imageFile_;
        return;
    }
    if (source == nullptr) {
        imageFile_ = handleOf(here, kUnlinkedName);
        return;
    }
    ImageFile* same = fileNamed(here, source->name());
    if (same == nullptr) {
        auto* copy = new ImageFile(here, *source, forMerge ? 1 : 0);
        // Links by the name the copy really has instead of assuming it kept the source's.
        imageFile_ = handleOf(here, copy->name());
        return;
    }
    if (forMerge) {
        imageFile_ = handleOf(here, same->name());
        return;
    }
    // Must precede the next test, or mode 2 and movies would gain another file even when copied
    // within one scene.
    if (here == other.scene()) {
        imageFile_ = other.imageFile_;
        return;
    }
    // A movie gets a file of its own even when the paths agree, as in setImageFileName.
    if (mode == 2 || !same->samePath(*source) || source->isMovieFile()) {
        ImageFile* copy = newFileCopy(here, *source);
        imageFile_ = handleOf(here, copy->name());
        return;
    }
    same->assign(*source);
    imageFile_ = handleOf(here, same->name());
}

// Unlike linkCopyOf, this makes no file under a new name: a file of the same name in this scene is
// overwritten, path included, so other maps linked to it change too.
void ImageMap::assign(const ImageMap& other) {
    if (&other == this) return;
    copySettings(other);
    Scene* here = scene();
    const ImageFile* source = other.imageFile();
    if (source == nullptr) {
        imageFile_ = handleOf(here, kUnlinkedName);
        return;
    }
    ImageFile* same = fileNamed(here, source->name());
    if (same == nullptr) {
        auto* copy = new ImageFile(here, *source, 0);
        imageFile_ = handleOf(here, copy->name());
    } else if (here == other.scene()) {
        imageFile_ = other.imageFile_;
    } else {
        same->assign(*source);
        imageFile_ = handleOf(here, same->name());
    }
}

// Start time, hold and loop switches stay as they are; a same-named file in this scene wins over
// the incoming one.
void ImageMap::assignForMerge(const ImageMap& other) {
    if (&other == this) return;
    std::memcpy(domain_, other.domain_, sizeof domain_);
    std::memcpy(domainScale_, other.domainScale_, sizeof domainScale_);
    placement_ = other.placement_;
    // With the last argument true the mode is not consulted, so the 0 has no effect.
    linkCopyOf(other, 0, true);
}

void ImageMap::registerCommands() {
    SceneMember::registerCommands();
    registerCommand("imageFile", readImageFile);
    registerCommand("domain", readDomain);
    registerCommand("translate", readTranslate);
    registerCommand("rotate", readRotate);
    registerCommand("scale", readScale);
    registerCommand("startTime", readStartTime);
    registerCommand("holdFirstFrame", readSwitch<&ImageMap::setHoldFirstFrame>);
    registerCommand("holdLastFrame", readSwitch<&ImageMap::setHoldLastFrame>);
    registerCommand("loop", readSwitch<&ImageMap::setLoop>);
    registerCommand("end", readEnd);
}

// Shared by all maps and created on first use.
NameTable& ImageMap::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

int ImageMap::writeCommands(CommandIO* io) {
    const int r = SceneMember::writeCommands(io);
    if (r != 0) return r;
    // Writes the member's name, not its path; the path is stored in the ImageFile's own block.
    // Without a file the line is left out.
    if (const ImageFile* file = imageFile())
        io->printLine("imageFile %s\n", CommandIO::quoted(file->name()).c_str());
    io->printLine("startTime %lf\n", startTime_);
    io->printLine("holdFirstFrame %d\n", holdFirstFrame_ != 0 ? 1 : 0);
    io->printLine("holdLastFrame %d\n", holdLastFrame_ != 0 ? 1 : 0);
    return io->printLine("loop %d\n", loop_ != 0 ? 1 : 0) != 0 ? -1 : 0;
}

void ImageMap::markWithDependencies() {
    setMarked(1);
    // The map needs its file, so the mark is passed on to it.
    if (ImageFile* file = imageFile()) file->markWithDependencies();
}

ImageFile* ImageMap::imageFile() const {
    return fileOf(imageFile_);
}

SceneMember* ImageMap::imageFileMember() const {
    return imageFile();
}

// The text belongs to the linked file, so it must not be kept beyond a change of that file or its
// path. Null when there is no file.
const char* ImageMap::imageFileName() const {
    const ImageFile* file = imageFile();
    return file != nullptr ? file->path().c_str() : nullptr;
}

// An empty or null name leaves the map with no link at all, and a name is accepted without
// checking that a file has it.
void ImageMap::setImageFileByName(const char* memberName) {
    if (memberName == nullptr || memberName[0] == '\0' || scene() == nullptr) {
        imageFile_.release();
        return;
    }
    imageFile_ = handleOf(scene(), memberName);
}

void ImageMap::setImageFileName(const char* path) {
    if (path == nullptr) path = "";
    if (const ImageFile* linked = imageFile()) {
        if (std::strcmp(linked->path().c_str(), path) == 0) return;
    }
    Scene* here = scene();
    if (here == nullptr) return;
    // Other files are shared by path: the first one in the scene with the same text is linked. A
    // movie skips the search, so it gets a new file member.
    if (!isMovFile(path)) {
        const int n = here->imageFileCount();
        for (int i = 0; i < n; ++i) {
            auto* file = dynamic_cast<ImageFile*>(here->imageFile(i));
            if (file != nullptr && std::strcmp(file->path().c_str(), path) == 0) {
                imageFile_ = handleOf(here, file->name());
                return;
            }
        }
    }
    char name[Scene::kNameBufferSize];
    std::strcpy(name, kNewFileName);
    here->makeUniqueNameInPlace(name);
    auto* file = new ImageFile(here, name);
    // The new file has a name but no path until this call.
    file->setPath(path);
    imageFile_ = handleOf(here, file->name());
}

ImageThumbnail* ImageMap::thumbnail() const {
    const ImageFile* file = imageFile();
    return file != nullptr ? file->thumbnail() : nullptr;
}

void ImageMap::setThumbnail(const ImageThumbnail* picture, bool copy) {
    if (ImageFile* file = imageFile()) file->setThumbnail(picture, copy);
}

void ImageMap::setDomain(double uMin, double uMax, double vMin, double vMax) {
    // A side whose ends are equal (or not numbers) would scale by 1 / 0: it keeps what it had.
    const double du = uMax - uMin;
    if (du != 0.0 && std::isfinite(du)) {
        domain_[0] = uMin;
        domain_[1] = uMax;
        domainScale_[0] = 1.0 / du;
    }
    const double dv = vMax - vMin;
    if (dv != 0.0 && std::isfinite(dv)) {
        domain_[2] = vMin;
        domain_[3] = vMax;
        domainScale_[1] = 1.0 / dv;
    }
}

// Order is uMin, uMax, vMin, vMax, unlike the order in the file.
void ImageMap::domain(double out[4]) const {
    std::memcpy(out, domain_, sizeof domain_);
}

void ImageMap::domainScale(double out[2]) const {
    std::memcpy(out, domainScale_, sizeof domainScale_);
}

double ImageMap::mediaTime(double sceneTime) const {
    const ImageFile* file = imageFile();
    const ImageMedia* entry = file != nullptr ? file->cacheEntry() : nullptr;
    // Without an entry there is no duration to map into, so the time passes through unchanged.
    if (entry == nullptr) return sceneTime;
    return mediaTimeFor(sceneTime, entry->duration(), entry->frameTime());
}

// Example with start 2, duration 5, scene time 14: x = 12. Looping takes off 5 x floor(2.4) = 10
// and gives 2. Without looping the result is 5 when the last frame is held, otherwise -1 for no
// frame.
double ImageMap::mediaTimeFor(double sceneTime, double duration, double heldFrameTime) const {
    if (startTime_ < 0.0 || sceneTime == kTimeCurrentFrame) return heldFrameTime;
    const double d = duration;
    if (sceneTime == kTimeMiddleOfMedia) return d * 0.5;
    double x = sceneTime - startTime_;
    // Rounding could leave the start itself slightly negative, which would show no frame when the
    // first one is not held.
    if (std::fabs(x) < 0.001) x = 0.0;
    // Written as a negation so that a NaN duration is caught as well; such media stay at time 0
    // and the division below never sees a zero.
    if (!(d > 0.0) || !std::isfinite(d)) return 0.0;
    // A time that is no number shows no frame.
    if (std::isnan(x)) return -1.0;
    // Only times after the end wrap; by whole periods at once, so that a tiny duration or a huge
    // time costs no more than any other.
    if (loop_ != 0 && x >= d && std::isfinite(x)) {
        x -= d * std::floor(x / d);
        // Rounding in the subtraction can land just outside the period; that counts as its start.
        if (x < 0.0 || x >= d) x = 0.0;
    }
    if ((x < 0.0 && holdFirstFrame_ == 0) || (x >= d && holdLastFrame_ == 0)) return -1.0;
    if (x < 0.0) return 0.0;
    if (x >= d) return d;
    return x;
}

void ImageMap::mediaSize(int& width, int& height, bool substitute) const {
    // Cleared first, so the caller gets 0 x 0 when there is no cache or the lookup fails.
    width = 0;
    height = 0;
    ImageMediaCache* cache = imageMediaCache();
    if (cache == nullptr) return;
    // Locals keep values from a failed lookup out of the caller's variables.
    int w = 0;
    int h = 0;
    if (cache->mediaSize(const_cast<ImageMap*>(this), sceneTimeSeconds(), w, h, substitute)) {
        width = w;
        height = h;
    }
}

ImageMedia* ImageMap::media(double sceneTime) const {
    ImageMediaCache* cache = imageMediaCache();
    return cache != nullptr ? cache->lookupMedia(const_cast<ImageMap*>(this), sceneTime, true)
                            : nullptr;
}

ImageMedia* ImageMap::prepareMedia(double sceneTime) {
    // Resolve, look up, prepare, in that order; the sampling functions call prepare() themselves
    // only when the entry has no table yet.
    imageFile_.resolve();
    ImageMedia* entry = media(sceneTime);
    if (entry != nullptr) entry->prepare();
    return entry;
}

namespace image_map_detail {

// Maps both corners from the domain to table positions. With domain 0 to 4 (scale 0.25) and a
// table 101 wide, u = 1 becomes 0.25 x 100 = 25. Corners outside the domain are not clamped here
// and reach tableSampleArea as they are.
int boxFromEntry(const ImageMedia* entry, const double domain[4], const double scale[2], double ua,
                 double va, double ub, double vb, bool& found, float rgba[4]) {
    found = false;
    if (entry == nullptr || !entry->hasTable() || entry->tableWidth() < 1 ||
        entry->tableHeight() < 1) {
        // Without a table the colour is opaque black, found is false and the result -1.
        rgba[0] = rgba[1] = rgba[2] = 0.0f;
        rgba[3] = 1.0f;
        return -1;
    }
    // A table one entry wide gives 0 here, so every finite u falls on that entry.
    const double sx = entry->tableWidth() - 1;
    const double sy = entry->tableHeight() - 1;
    const double s0 = (ua - domain[0]) * scale[0] * sx;
    const double t0 = (va - domain[2]) * scale[1] * sy;
    const double s1 = (ub - domain[0]) * scale[0] * sx;
    const double t1 = (vb - domain[2]) * scale[1] * sy;
    // Says that there was a table to read, not that reading it succeeded; the return value tells
    // that.
    found = true;
    return entry->tableSampleArea(s0, t0, s1, t1, rgba) != 0 ? -1 : 0;
}

}  // namespace image_map_detail

namespace {

// The medium to sample at the time; one not prepared yet is prepared first (main thread).
ImageMedia* sampledMedia(const ImageMap& map, double time, bool needTable) {
    ImageMedia* entry = map.media(time);
    if (entry != nullptr && needTable && !entry->hasTable()) entry->prepare();
    return entry;
}

int pointSample(const ImageMap& map, const double domain[4], const double scale[2], double u,
                double v, double time, bool& found, float rgba[4], SampleSource& source,
                const ImageMedia*& used) {
    ImageMedia* entry = map.media(time);
    // Handed back so that the caller extracts a channel from the very entry that gave the colour.
    used = entry;
    if (entry != nullptr && entry->hasImage()) {
        source = SampleSource::image;
        // Not (0 <= u <= 1): NaN falls outside too.
        if (!(u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0)) {
            // rgba is not written in this case, unlike in boxFromEntry.
            found = false;
            return -1;
        }
        // The domain plays no part here. With u in 0 to 1 the rounded index stays within the
        // image: width 5 and u = 0.5 give pixel 2, u = 1 gives pixel 4.
        const int x = static_cast<int>(std::lround((entry->imageWidth() - 1) * u));
        const int y = static_cast<int>(std::lround((entry->imageHeight() - 1) * v));
        entry->imagePixel(x, y, rgba);
        found = true;
        return 0;
    }
    source = SampleSource::table;
    if (entry != nullptr && !entry->hasTable()) entry->prepare();
    // A point is a box whose two corners coincide.
    return boxFromEntry(entry, domain, scale, u, v, u, v, found, rgba);
}

}  // namespace

int ImageMap::sampleBox(double ua, double va, double ub, double vb, double time, bool& found,
                        float rgba[4]) const {
    const ImageMedia* entry = sampledMedia(*this, time, true);
    return boxFromEntry(entry, domain_, domainScale_, ua, va, ub, vb, found, rgba);
}

int ImageMap::samplePoint(double u, double v, double time, bool& found, float rgba[4]) const {
    SampleSource source = SampleSource::none;
    const ImageMedia* used = nullptr;
    return pointSample(*this, domain_, domainScale_, u, v, time, found, rgba, source, used);
}

int ImageMap::sampleBoxValue(double ua, double va, double ub, double vb, double time, int channel,
                             bool& found, float& value) const {
    const ImageMedia* entry = sampledMedia(*this, time, true);
    float rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (boxFromEntry(entry, domain_, domainScale_, ua, va, ub, vb, found, rgba) != 0) {
        // A value that cannot be sampled counts as 1, here and in samplePointValue.
        value = 1.0f;
        return -1;
    }
    // The entry cannot be null here, since boxFromEntry returns -1 for a null one.
    const int r = entry->tableChannelValue(rgba, channel, value);
    if (r != 0) value = 1.0f;
    return r;
}

int ImageMap::samplePointValue(double u, double v, double time, int channel, bool& found,
                               float& value) const {
    SampleSource source = SampleSource::none;
    const ImageMedia* entry = nullptr;
    // Filled in advance because pointSample may leave it untouched.
    float rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (pointSample(*this, domain_, domainScale_, u, v, time, found, rgba, source, entry) != 0) {
        value = 1.0f;
        return -1;
    }
    // The channel must be extracted by the store the colour came from, image or table.
    const int r = source == SampleSource::image ? entry->imageChannelValue(rgba, channel, value)
                                                : entry->tableChannelValue(rgba, channel, value);
    if (r != 0) value = 1.0f;
    return r;
}

void ImageMap::dropDanglingLink() {
    // Also releases a link whose name belongs to a member that is no ImageFile.
    if (imageFile() == nullptr) imageFile_.release();
}
