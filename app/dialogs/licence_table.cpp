/*
 * Keeps a constant table that pairs libraries with their Debian packages and licence text, and
 * answers from it: the whole table as a span, the entry for one package, or finished text lines
 * for display. An entry's packages sit in one blank-separated string, so a lookup splits that
 * string into words before comparing. The table has static storage, so the span and the pointers
 * handed out stay valid for the program's whole run and the caller frees nothing. Table order
 * settles both the order of the lines and which entry a lookup meets first.
 */
#include "app/dialogs/licence_table.h"

#include <iterator>
#include <sstream>

namespace {

// Licences as the "Files: *" stanza (or, in older free-form files, the text) of
// /usr/share/doc/<package>/copyright states them; several are listed where the library's files
// carry several. The packages are those of the Debian release the program is built on.
constexpr LinkedLibrary kLibraries[] = {
    {"FreeImage", "libfreeimage3", "GPL-2.0 or GPL-3.0 or FIPL-1.0"},
    {"zlib", "zlib1g", "Zlib"},
    {"libjpeg-turbo", "libjpeg62-turbo", "BSD-BY-LC-NE (IJG), BSD-3-clause, Zlib"},
    {"libpng", "libpng16-16", "libpng"},
    {"LibTIFF", "libtiff6", "Hylafax (BSD-like)"},
    {"OpenJPEG", "libopenjp2-7", "BSD-2"},
    {"JPEG XR", "libjxr0", "BSD-2-clause"},
    {"LibRaw", "libraw20", "LGPL-2.1 or CDDL-1.0"},
    {"WebP", "libwebp7 libwebpmux3", "BSD-3-clause"},
    {"OpenEXR", "libopenexr-3-1-30", "openexr (BSD-3-clause)"},
    {"Imath", "libimath-3-1-29", "imath (BSD-3-clause)"},
    {"Little CMS", "liblcms2-2", "MIT"},
    {"LERC", "liblerc4", "Apache-2.0"},
    {"JBIG-KIT", "libjbig0", "GPL-2+"},
    {"libdeflate", "libdeflate0", "Expat"},
    {"Zstandard", "libzstd1", "BSD-3-clause or GPL-2"},
    {"XZ Utils (liblzma)", "liblzma5", "PD (public domain)"},
    {"Brotli", "libbrotli1", "MIT"},
    {"FFmpeg (libavformat, libavcodec, libavutil, libswscale, libswresample)",
     "libavformat59 libavcodec59 libavutil57 libswscale6 libswresample4", "LGPL-2.1+"},
    {"Cairo", "libcairo2", "LGPL-2.1 or MPL-1.1"},
    {"pixman", "libpixman-1-0", "MIT"},
    {"Xlib", "libx11-6", "MIT/X11"},
    {"X extension libraries (Xext, Xau, Xdmcp)", "libxext6 libxau6 libxdmcp6", "MIT/X11"},
    {"X Render extension library", "libxrender1", "HPND (MIT-style)"},
    {"XCB", "libxcb1 libxcb-shm0 libxcb-render0", "MIT/X11"},
    {"Fontconfig", "libfontconfig1", "HPND (MIT-style)"},
    {"FreeType", "libfreetype6", "FTL"},
    {"Expat", "libexpat1", "MIT"},
    {"libglvnd (EGL, OpenGL dispatch)", "libegl1 libopengl0 libglvnd0 libgl1 libglx0", "MIT"},
    {"Mesa (EGL, GL drivers)", "libegl-mesa0 libgl1-mesa-dri libglapi-mesa libgbm1", "MIT"},
    {"GLU", "libglu1-mesa", "SGI-2"},
    {"LLVM OpenMP runtime", "libomp5-14",
     "APACHE-2-LLVM-EXCEPTIONS (Apache-2.0 with LLVM exceptions)"},
    {"GNU OpenMP runtime", "libgomp1", "GPL-3+ with GCC Runtime Library Exception"},
    {"GNU C++ runtime (libstdc++, libgcc)", "libstdc++6 libgcc-s1",
     "GPL-3+ with GCC Runtime Library Exception"},
    {"GNU C Library", "libc6", "LGPL-2.1+"},
    {"libbsd", "libbsd0", "BSD-2-clause, BSD-3-clause, BSD-4-clause, ISC, Expat, Beerware, PD"},
    {"libmd", "libmd0", "BSD-2-clause, BSD-3-clause, ISC, Beerware, PD"},
};

// Compares whole words, not substrings: "libgl1" matches the libglvnd entry but not the Mesa one,
// whose "libgl1-mesa-dri" merely begins with it. An empty package matches nothing, since >> never
// yields an empty word.
bool listsPackage(const LinkedLibrary& library, const std::string& package) {
    std::istringstream words(library.packages);
    std::string word;
    while (words >> word)
        if (word == package) return true;
    return false;
}

}  // namespace

std::span<const LinkedLibrary> linkedLibraries() {
    return {std::begin(kLibraries), std::end(kLibraries)};
}

// Searches from the top and stops at the first entry that lists the package, so "libxau6" gives
// the "X extension libraries" entry. The pointer leads into the table itself, not to a copy.
const LinkedLibrary* linkedLibraryOfPackage(const std::string& package) {
    for (const LinkedLibrary& library : kLibraries)
        if (listsPackage(library, package)) return &library;
    return nullptr;
}

std::vector<std::string> licenceTableLines() {
    std::vector<std::string> lines;
    // Two lines are pushed for each entry, so this one reservation lasts the whole loop.
    lines.reserve(2 * std::size(kLibraries));
    for (const LinkedLibrary& library : kLibraries) {
        // The leading std::string makes + join text, as two plain char pointers cannot be added.
        // The zlib entry gives "zlib: Zlib" and then "(Debian packages: zlib1g)".
        lines.push_back(std::string(library.name) + ": " + library.licence);
        lines.push_back(std::string("(Debian packages: ") + library.packages + ")");
    }
    return lines;
}
