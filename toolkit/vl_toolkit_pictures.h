#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class vlPicture;

// The PNG bytes of one of the program's own pictures (toolkit/pictures/<id>.png, drawn by
// tools/make_toolkit_pictures.py and embedded by the build).
struct EmbeddedPng {
    int id;
    const uint8_t* bytes;
    size_t size;
};
// Every embedded picture.
std::span<const EmbeddedPng> embeddedPngs();

// The embedded picture of that id decoded into out: false, out untouched, for an id without one.
bool drawEmbeddedPicture(int id, vlPicture& out);

// Decodes a PNG of 8-bit RGB or RGBA pixels without interlacing, the kind the pictures are. False,
// with where and what in why, for anything else or bytes that do not hold together; out is then
// untouched.
bool decodePng(const uint8_t* data, size_t size, vlPicture& out, std::string* why);
