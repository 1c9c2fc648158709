/*
 * Registers the running program with a freedesktop.org desktop for the current user.
 * installDesktopEntry builds its paths under desktopDataFolder, writes the theme icons, the MIME
 * description and the desktop entry through writeText, then has the two update tools rebuild their
 * databases from those files. The first failure ends the run with its message in the result, and
 * files written before it stay in place. runInstallDesktopEntry turns that result into console
 * text and an exit status.
 */
#include "app/shell/desktop_integration.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

#include "app/shell/document_file_types.h"
#include "app/shell/program_icon.h"
#include "platform/file_system.h"
#include "platform/module.h"
#include "platform/run_program.h"
#include "platform/user_folders.h"
#include "platform/whole_file.h"

namespace {

bool writeText(const std::string& path, const std::string& text, std::string& why) {
    return plat::writeFileWhole(
        path,
        [&text, &why](const std::string& partial) {
            // Binary mode keeps the bytes as given; the PNG icons go through here as well as the
            // texts.
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            // Closing flushes what the stream still buffers, so a full disk shows in the test
            // below instead of being lost in the destructor.
            out.close();
            if (!out) why = "cannot write " + partial;
            return static_cast<bool>(out);
        },
        &why);
}

// The update tools say what is wrong on their own standard error; the result names the tool.
std::string runUpdate(const std::string& tool, const std::string& folder) {
    const int status = plat::runProgram({tool, folder});
    if (status == 0) return {};
    // A negative status is taken as a tool that could not be started, a positive one as the tool's
    // own failure.
    if (status < 0) return "Unable to run " + tool + ": is it installed?";
    return tool + " failed on " + folder + " (exit status " + std::to_string(status) + ").";
}

}  // namespace

std::string desktopDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value is invalid and ignored, as the desktop itself does.
    if (xdg != nullptr && xdg[0] == '/') {
        std::string folder = xdg;
        // Callers append "/applications" and the like, so "/data//" becomes "/data" here. The size
        // test keeps a lone "/" from becoming empty.
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return folder;
    }
    return plat::homeFolder() + "/.local/share";
}

// Applies two layers of escaping in the reverse of the order a reader undoes them: first the
// quoting of the Exec argument, then the escapes of a string value. The path /opt/my $app becomes
// "/opt/my \$app" after the first and "/opt/my \\$app" after the second. One backslash in the path
// ends as four.
std::string desktopExecArgument(const std::string& programPath) {
    // '%' is missing here because quotes do not change its meaning; it is doubled below, quoted or
    // not.
    static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string argument;
    const bool quote = programPath.find_first_of(kReserved) != std::string::npos;
    if (quote) argument += '"';
    for (const char c : programPath) {
        // Inside quotes these four take a backslash.
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) argument += '\\';
        // A single '%' would start a field code such as %f.
        if (c == '%') argument += '%';
        argument += c;
    }
    if (quote) argument += '"';
    // The key is a string value: every backslash is written doubled, and a line break escaped.
    std::string value;
    for (const char c : argument) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '\n')
            value += "\\n";
        else if (c == '\t')
            value += "\\t";
        else
            value += c;
    }
    return value;
}

std::string desktopEntryText(const std::string& programPath) {
    std::string mimeTypes;
    for (const DocumentFileType& type : documentFileTypes()) {
        // Each name ends in ';', the last one too, as lists in desktop entries are written. The
        // names must equal those in mimeInfoText, which reads the same table.
        mimeTypes += type.mimeType;
        mimeTypes += ';';
    }
    // The %f stands outside the escaped argument, so its '%' stays single and the desktop puts one
    // file's path there. The Icon value is the base name of the facetforge.png files that
    // installDesktopEntry writes.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Facetforge\n"
           "Comment=Build, animate and render 3D text and logos\n"
           "Exec=" +
           desktopExecArgument(programPath) +
           " %f\n"
           "Icon=facetforge\n"
           "Terminal=false\n"
           "Categories=Graphics;3DGraphics;\n"
           "MimeType=" +
           mimeTypes + "\n";
}

std::string mimeInfoText() {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const DocumentFileType& type : documentFileTypes()) {
        xml += "  <mime-type type=\"";
        xml += type.mimeType;
        xml += "\">\n    <comment>";
        // The description goes in unescaped, so the table's texts must hold no '&' or '<'.
        xml += type.description;
        // Globs match without regard to case, as the program's own extension test does.
        xml += "</comment>\n    <glob pattern=\"*";
        // The extension brings its own dot: ".vlp" gives the pattern "*.vlp".
        xml += type.extension;
        xml += "\"/>\n  </mime-type>\n";
    }
    xml += "</mime-info>\n";
    return xml;
}

DesktopInstallResult installDesktopEntry() {
    DesktopInstallResult result;
    const std::string data = desktopDataFolder();
    const std::string applications = data + "/applications";
    const std::string mime = data + "/mime";
    const std::string packages = mime + "/packages";
    // The paths are filled in before anything is written, so a failed result carries them too;
    // only an empty error says that the files are there.
    result.desktopFile = applications + "/facetforge.desktop";
    result.mimeFile = packages + "/facetforge.xml";
    result.iconFolder = data + "/icons/hicolor";
    const std::string program = plat::executablePath();
    if (program.empty()) {
        result.error = "Unable to find the program's own path (/proc/self/exe).";
        return result;
    }

    for (const std::string& folder : {applications, packages}) {
        if (!plat::makeFolders(folder.c_str())) {
            result.error = "Unable to create the folder " + folder + ".";
            return result;
        }
    }
    std::string why;
    for (const ProgramIconPng& icon : programIconPngs()) {
        const std::string side = std::to_string(icon.size);
        // The theme looks icons up by size: one of 48 pixels goes to icons/hicolor/48x48/apps.
        const std::string folder = result.iconFolder + "/" + side + "x" + side + "/apps";
        if (!plat::makeFolders(folder.c_str())) {
            result.error = "Unable to create the folder " + folder + ".";
            return result;
        }
        // The byte count is passed because PNG data holds zero bytes, at which a plain C string
        // would end.
        if (!writeText(folder + "/facetforge.png",
                       std::string(reinterpret_cast<const char*>(icon.bytes), icon.byteCount),
                       why)) {
            result.error = "Unable to write the program's icon under " + data + ": " + why;
            return result;
        }
    }
    // The second write is skipped when the first fails, so why belongs to the file that failed.
    if (!writeText(result.mimeFile, mimeInfoText(), why) ||
        !writeText(result.desktopFile, desktopEntryText(program), why)) {
        result.error = "Unable to write the desktop files under " + data + ": " + why;
        return result;
    }
    // The tools read the files just written, so they run last. The first takes the mime folder,
    // not its packages subfolder. The second runs only if the first succeeded, which keeps the
    // first error from being overwritten.
    result.error = runUpdate("update-mime-database", mime);
    if (result.error.empty()) result.error = runUpdate("update-desktop-database", applications);
    return result;
}

int runInstallDesktopEntry() {
    const DesktopInstallResult result = installDesktopEntry();
    if (!result.ok()) {
        std::fprintf(stderr, "facetforge: %s\n", result.error.c_str());
        return 1;
    }
    std::printf("Installed %s and %s\n", result.desktopFile.c_str(), result.mimeFile.c_str());
    return 0;
}
