#include "app/shell/desktop_integration.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

#include "app/shell/document_file_types.h"
#include "platform/file_system.h"
#include "platform/run_program.h"
#include "platform/user_folders.h"
#include "platform/whole_file.h"

namespace {

bool writeText(const std::string& path, const std::string& text, std::string& why) {
    return plat::writeFileWhole(
        path,
        [&text, &why](const std::string& partial) {
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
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
    if (status < 0) return "Unable to run " + tool + ": is it installed?";
    return tool + " failed on " + folder + " (exit status " + std::to_string(status) + ").";
}

}  // namespace

std::string desktopDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value is invalid and ignored, as the desktop itself does.
    if (xdg != nullptr && xdg[0] == '/') {
        std::string folder = xdg;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return folder;
    }
    return plat::homeFolder() + "/.local/share";
}

std::string desktopEntryText() {
    std::string mimeTypes;
    for (const DocumentFileType& type : documentFileTypes()) {
        mimeTypes += type.mimeType;
        mimeTypes += ';';
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Facetforge\n"
           "Comment=Build, animate and render 3D text and logos\n"
           "Exec=facetforge %f\n"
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
        xml += type.description;
        // Globs match without regard to case, as the program's own extension test does.
        xml += "</comment>\n    <glob pattern=\"*";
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
    result.desktopFile = applications + "/facetforge.desktop";
    result.mimeFile = packages + "/facetforge.xml";

    for (const std::string& folder : {applications, packages}) {
        if (!plat::makeFolders(folder.c_str())) {
            result.error = "Unable to create the folder " + folder + ".";
            return result;
        }
    }
    std::string why;
    if (!writeText(result.mimeFile, mimeInfoText(), why) ||
        !writeText(result.desktopFile, desktopEntryText(), why)) {
        result.error = "Unable to write the desktop files under " + data + ": " + why;
        return result;
    }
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
