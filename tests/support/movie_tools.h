#pragma once

// The FFmpeg command-line tools as oracles for movie tests: making test movies, asking ffprobe
// about written ones and decoding their frames independently of our own reader.

#include <stdio.h>
#include <sys/wait.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ff_test {

// Runs a shell command; its standard output, and the exit status in status (when given).
inline std::string runCommand(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        if (status != nullptr) *status = -1;
        return out;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int rc = pclose(pipe);
    if (status != nullptr) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

// Asked once per test program.
inline bool haveFfmpegTools() {
    static const bool present = [] {
        int a = 0;
        int b = 0;
        runCommand("ffmpeg -version >/dev/null 2>&1", &a);
        runCommand("ffprobe -version >/dev/null 2>&1", &b);
        return a == 0 && b == 0;
    }();
    return present;
}

inline std::string quoted(const std::string& path) {
    std::string q = "'";
    for (char c : path) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

// Entries of the file's streams as ffprobe reports them ("nb_read_frames", "r_frame_rate",
// "codec_name" ...), frames counted by decoding them, with "streams": how many streams the file
// holds. One ffprobe run for all; meant for files of one stream.
inline std::map<std::string, std::string> probeVideo(const std::string& path,
                                                     const std::string& entries) {
    const std::string out =
        runCommand("ffprobe -v error -count_frames -show_entries stream=index," + entries +
                   " -of default=noprint_wrappers=1 " + quoted(path) + " 2>&1");
    std::map<std::string, std::string> values;
    int streams = 0;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(at, end - at);
        const size_t eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
        if (line.rfind("index=", 0) == 0) ++streams;
        at = end + 1;
    }
    values["streams"] = std::to_string(streams);
    return values;
}

// What `ffmpeg -v error -i FILE -f null -` prints (nothing for a sound file).
inline std::string decodeErrors(const std::string& path) {
    return runCommand("ffmpeg -nostdin -v error -i " + quoted(path) + " -f null - 2>&1");
}

// Frame `index` of the file decoded by ffmpeg as 8-bit RGBA, top line first (empty on failure).
inline std::vector<uint8_t> decodeFrameRgba(const std::string& path, int index) {
    const std::string out = runCommand("ffmpeg -nostdin -v error -i " + quoted(path) +
                                       " -vf 'select=eq(n\\," + std::to_string(index) +
                                       ")' -frames:v 1 -f rawvideo -pix_fmt rgba - 2>/dev/null");
    return std::vector<uint8_t>(out.begin(), out.end());
}

// Decodes the whole file with ffmpeg in one run: frames 0 and `last` as 8-bit RGBA, top line
// first, one after the other, and in errors what `-v error` printed (nothing for a sound file).
inline std::vector<uint8_t> decodeFirstAndLast(const std::string& path, int last,
                                               std::string& errors) {
    const std::string errorFile = path + ".errors";
    const std::string out =
        runCommand("ffmpeg -nostdin -v error -i " + quoted(path) +
                   " -vf 'select=eq(n\\,0)+eq(n\\," + std::to_string(last) +
                   ")' -fps_mode passthrough -f rawvideo -pix_fmt rgba - 2>" + quoted(errorFile));
    errors = runCommand("cat " + quoted(errorFile) + "; rm -f " + quoted(errorFile));
    return std::vector<uint8_t>(out.begin(), out.end());
}

}  // namespace ff_test
