#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "anim/track_segment.h"
#include "core/command_enabler.h"
#include "core/command_io.h"
#include "objects/object_classes.h"

namespace anim_record_test {

// Object ports and member classes, which objects built in the tests need.
inline void prepareObjectClasses() {
    static const bool once = (registerObjectClasses(), true);
    (void)once;
}

// A command stream over strings: writes collect lines (indented one space per open block, as a
// file puts them), reads take tokens from the text given to load.
class StringIO : public CommandIO {
  public:
    explicit StringIO(bool createMissing = false) : CommandIO(nullptr, createMissing) {}

    int writeLine() override {
        output.append(static_cast<size_t>(stackDepth()), ' ');
        output += lineText();
        return 0;
    }
    int writeBytes(const void*, int) override { return -1; }
    int bytePosition() override { return static_cast<int>(pos_); }
    bool hasMore() override { return pos_ < input_.size(); }
    int readTokenText(std::string& out) override {
        return scanLineToken(input_.data(), input_.size(), pos_, out) ? 0 : -3;
    }
    int readBytes(void*, int) override { return -1; }

    // Reads the record's lines followed by its "end" line into target.
    int load(CommandEnabler* target, const std::string& body) {
        const std::string_view className = target->className();
        input_.clear();
        input_.reserve(body.size() + className.size() + 5);
        input_.append(body).append("end ").append(className).append("\n");
        pos_ = 0;
        return loadObject(target);
    }

    std::string output;

  private:
    std::string input_;
    size_t pos_ = 0;
};

// The record's own lines.
inline std::string savedRecordLines(CommandEnabler& record, bool createMissing = false) {
    StringIO io(createMissing);
    EXPECT_EQ(record.writeCommands(&io), 0);
    return std::move(io.output);
}

// Reads the lines into target: the load result.
inline int loadRecordLines(CommandEnabler& target, const std::string& body,
                           bool createMissing = false) {
    StringIO io(createMissing);
    return io.load(&target, body);
}

// The smallest concrete segment: the base's lines and keywords, no kind of its own.
class PlainSegment : public AnimTrackSegment {
  public:
    explicit PlainSegment(SceneX* scene) : AnimTrackSegment(scene, nullptr, 0) {
        registerSegmentCommands();
    }
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return "PlainSegment"; }
    int isTransition() const override { return 0; }
    void setWarp(const WarpInstance&) override {}
    void addObjectElements(const std::vector<Object*>&) override {}
    void addCameraElements(const std::vector<Camera*>&) override {}
    void addLightElements(const std::vector<Light*>&) override {}
    WarpInstance* warp() override { return nullptr; }
    int recompute(std::span<AnimTrackSegment* const>, int, int) override { return 0; }
    int assignFrom(int, const AnimTrackSegment&) override { return 0; }
    int copyContentsFrom(const AnimTrackSegment&) override { return 0; }
    void evaluate(double, bool, bool) override {}
};

}  // namespace anim_record_test
