#include "core/file_path.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace file_path_detail {

void slashes(char* text) {
    for (char* p = text; *p; ++p) {
        if (*p == '\\') *p = '/';
    }
}

// Reads "%d,%d" the way sscanf would (leading blanks, optional sign, at least
// one digit each; anything after the second number is ignored), without
// depending on the locale.
bool readsAsTwoInts(const char* s) {
    auto readInt = [](const char*& p) {
        while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
            ++p;
        if (*p == '+' || *p == '-') ++p;
        if (*p < '0' || *p > '9') return false;
        while (*p >= '0' && *p <= '9')
            ++p;
        return true;
    };
    const char* p = s;
    if (!readInt(p) || *p != ',') return false;
    ++p;
    return readInt(p);
}

// The file name of a path: the part after the last '/'.
const char* namePart(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Index of the '.' that starts an extension of 1-4 characters in a name longer
// than 4 characters, or -1. The positions are tried nearest to the end first.
int shortExtensionDot(const std::string& name) {
    const int len = static_cast<int>(name.size());
    if (len <= 4) return -1;
    for (int back = 2; back <= 5; ++back) {
        if (name[static_cast<std::size_t>(len - back)] == '.') return len - back;
    }
    return -1;
}

}  // namespace file_path_detail

void FilePath::setText(const char* source, std::size_t length) {
    const std::size_t n = length > static_cast<std::size_t>(kMaxLength)
                              ? static_cast<std::size_t>(kMaxLength)
                              : length;
    // memmove: source may point into this path's own buffer.
    if (n > 0) std::memmove(text_, source, n);
    text_[n] = 0;
    if (length > n) truncated_ = true;
}

int FilePath::length() const noexcept {
    return static_cast<int>(strnlen(text_, kCapacity));
}

FilePath& FilePath::assign(const char* source, bool parse) {
    return parse ? assignParsed(source) : assignNormalized(source);
}

FilePath& FilePath::assignNormalized(const char* source) {
    truncated_ = false;
    if (!source) source = "";
    setText(source, std::strlen(source));
    file_path_detail::slashes(text_);
    return *this;
}

FilePath& FilePath::assignParsed(const char* source) {
    truncated_ = false;
    if (!source || source[0] == 0 || source[0] == ',') {
        text_[0] = 0;
        return *this;
    }
    std::string s = source;

    // Separator style: whichever of '\\' and ':' stands nearer the end; a ':' at
    // index 0 or 1 is a drive letter and marks no style.
    enum class Style { none, windows, mac } style = Style::none;
    for (std::size_t i = s.size(); i-- > 0;) {
        if (s[i] == '\\') {
            style = Style::windows;
            break;
        }
        if (s[i] == ':') {
            if (i > 1) style = Style::mac;
            break;
        }
    }

    // A ",x,y" position suffix at the second ',' from the end is cut off.
    bool suffixCut = false;
    int commas = 0;
    for (std::size_t i = s.size(); i-- > 0;) {
        if (s[i] != ',') continue;
        if (++commas == 2) {
            if (file_path_detail::readsAsTwoInts(s.c_str() + i + 1)) {
                s.resize(i);
                suffixCut = true;
            }
            break;
        }
    }

    for (char& c : s) {
        if (style == Style::mac && c == ':') c = '/';
        if (style == Style::windows && c == '\\') c = '/';
    }
    if (style == Style::mac && !suffixCut && s[0] != '/') s.insert(0, "/Volumes/");

    // Too long: keep the tail, which holds the file name.
    if (s.size() > static_cast<std::size_t>(kMaxLength)) {
        s.erase(0, s.size() - static_cast<std::size_t>(kMaxLength));
        truncated_ = true;
    }
    setText(s.c_str(), s.size());
    return *this;
}

void FilePath::copyTo(char* buffer, int size) const {
    if (!buffer || size < 1) return;
    const int n = std::min(length(), size - 1);
    std::memcpy(buffer, text_, static_cast<std::size_t>(n));
    buffer[n] = 0;
}

void FilePath::fileName(char* buffer, int size) const {
    if (!buffer || size < 1) return;
    const char* name = file_path_detail::namePart(text_);
    const int n = std::min(static_cast<int>(std::strlen(name)), size - 1);
    std::memcpy(buffer, name, static_cast<std::size_t>(n));
    buffer[n] = 0;
}

void FilePath::parent(bool keepSlash) {
    char* slash = std::strrchr(text_, '/');
    if (!slash) return;
    slash[keepSlash ? 1 : 0] = 0;
}

void FilePath::replaceFileName(const char* name) {
    if (!name) return;
    const char* slash = std::strrchr(text_, '/');
    std::string s(text_, slash ? static_cast<std::size_t>(slash - text_ + 1) : 0);
    s += name;
    setText(s.c_str(), s.size());
}

void FilePath::setExtension(const char* extension) {
    if (!extension) return;
    std::string name = file_path_detail::namePart(text_);
    if (name.size() > static_cast<std::size_t>(kMaxNameLength)) {
        name.resize(static_cast<std::size_t>(kMaxNameLength));
        truncated_ = true;
    }
    if (name.size() <= 4) return;
    const int dot = file_path_detail::shortExtensionDot(name);
    if (dot >= 0) {
        name.resize(static_cast<std::size_t>(dot) + 1);
    } else {
        name += '.';
    }
    name += extension;
    replaceFileName(name.c_str());
}

void FilePath::overwriteNameEnd(const char* text) {
    if (!text || !*text) return;
    std::string name = file_path_detail::namePart(text_);
    if (name.size() > static_cast<std::size_t>(kMaxNameLength)) {
        name.resize(static_cast<std::size_t>(kMaxNameLength));
        truncated_ = true;
    }
    const int dot = file_path_detail::shortExtensionDot(name);
    const int textLength = static_cast<int>(std::strlen(text));
    if (dot < 1 || dot < textLength) return;
    name.replace(static_cast<std::size_t>(dot - textLength), static_cast<std::size_t>(textLength),
                 text);
    replaceFileName(name.c_str());
}

void FilePath::append(const char* component) {
    if (!component) return;
    std::string s = text_;
    if (!s.empty() && s.back() != '/') s += '/';
    s += component;
    for (char& c : s) {
        if (c == '\\') c = '/';
    }
    setText(s.c_str(), s.size());
}
