#pragma once

#include <string_view>

// The cameras every scene has, numbered as the views switch between them: 1 the main camera,
// 2 and 3 the user cameras, 4 to 9 the fixed orthographic views.
namespace standard_cameras {

inline constexpr int kCount = 9;
inline constexpr char kMainCamera[] = "dflt_cam";

// The camera name of number 1 to 9, or null for any other number.
const char* name(int number);
// The text a menu shows for number 1 to 9 ("Main Camera" …), or "" for any other number.
const char* displayName(int number);
// The number of a camera name, compared exactly; 1 for a name that is none of the nine.
int number(std::string_view name);
bool isStandardName(std::string_view name);
// The main camera and the two user cameras may be perspective; the other six are fixed
// orthographic views.
bool isFreeCamera(std::string_view name);

}  // namespace standard_cameras
