#pragma once

#include <functional>
#include <string>

class LumiSceneManager;

// The folder inside a collect folder that receives the copied files.
inline constexpr char kCollectedFilesFolder[] = "Velloran Files";

// The collect folder proposed for a project: its file name without a three-letter extension,
// then " Folder", in the project's folder.
std::string proposedCollectFolder(const std::string& projectPath);

// Collects the saved project at projectPath and the files it uses (the pictures of its image
// files and its text substitution file) into collectFolder: copies in "Velloran Files", the
// project written beside them naming the copies, then the project opened again from
// projectPath. Files of the same name from different folders get distinct names unless their
// contents match; a file that already is its destination is not copied. Every outcome is told
// by an alert. 0, or -1 when nothing or not everything was collected.
int collectFiles(LumiSceneManager& manager, const std::string& projectPath,
                 const std::string& collectFolder);
// The same, the collect folder asked for once the project is saved: chooseFolder is given the
// proposed folder and answers false to cancel, which collects nothing and leaves the project
// saved (-1).
int collectFiles(LumiSceneManager& manager, const std::string& projectPath,
                 const std::function<bool(std::string& folder)>& chooseFolder);
