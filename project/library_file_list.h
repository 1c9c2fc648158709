#pragma once

#include <string>
#include <vector>

// The names, without their extension, of the files in a subfolder of a library folder whose
// names end in the extension exactly (case counts; names starting with "." are skipped), each
// once, sorted without regard to case. The folder is created when missing.
void listLibraryFiles(const char* library, const char* subFolder, const char* extension,
                      std::vector<std::string>& out);
