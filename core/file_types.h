#pragma once

#include "core/file_path.h"

// The file types from which open and save dialogs build their filters.
enum FileTypeId : int {
    kFileTypeImages = 1,
    kFileTypeMoviesAndImages = 2,
    kFileTypeQuicktimeMovie = 3,
    kFileTypeAviMovie = 4,
    kFileTypePhotoshop = 5,
    kFileTypePict = 6,
    kFileTypeTarga = 7,
    kFileTypeJpeg = 8,
    kFileTypeBmp = 9,
    kFileTypePng = 10,
    kFileTypeJpeg2000 = 11,
    kFileTypeGif = 12,
    kFileTypeTiff = 13,
    kFileTypeIllustrator = 14,
    kFileTypeMaterialLibrary = 15,
    kFileTypeObjectStyleLibrary = 16,
    kFileTypeLightLibrary = 17,
    kFileTypeLightStyleLibrary = 18,
    kFileTypeFacetforgeProject = 19,
    kFileTypeStridemakerProject = 20,
    kFileTypeWimplexProject = 21,
    kFileTypeVelloranProject = 22,
    kFileTypeFact = 23,
    kFileTypeC4d = 24,
    kFileTypeObj = 25,
    kFileTypeDxf = 26,
    kFileTypeLightwave = 27,
    kFileType3ds = 28,
    kFileTypeVelloranObjects = 29,
    kFileTypeFont = 30,
    kFileTypeText = 31,
    kFileTypePdf = 32,
    kFileTypeFbx = 33,
    kFileTypeAllFiles = 34,
};

// The description of a type; " Sequence" appended when asked (not for ids 1-4). The text of ids
// 5-34 lives in one buffer that the next call overwrites. An unknown id shows an alert and gives
// the empty text.
const char* fileTypeDescription(int id, bool sequence);
// The wildcard filter of a type ("*.jpg;*.jpeg"); same buffer rules, in a second buffer.
const char* fileTypeFilter(int id);
// Swaps an extension of at most 3 characters for the image or movie type's own (ids 3-13);
// other ids leave the path as it was.
void replaceExtensionForType(FilePath& path, int id);
// True for the types that keep an alpha channel: Targa, PNG and TIFF.
bool fileTypeHasAlpha(int id);
