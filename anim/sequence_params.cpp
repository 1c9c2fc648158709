/*
 * Carries sequence settings to and from text with one command per line. writeCommands prints each
 * setting under a keyword, and registerCommands, run by the constructor, ties the same keywords to
 * readers that store into the object being read. The launch type is an id in memory and a name in
 * the text, translated both ways through one table. A setting added here needs both a printed line
 * and a reader to survive saving and loading.
 */
#include "anim/sequence_params.h"

#include <cinttypes>
#include <cstring>

#include "anim/pose_settings.h"
#include "anim/settings_record.h"
#include "core/command_io.h"

namespace sequence_params_detail {

constexpr NamedRecordId kLaunchTypes[] = {
    {10111, "Birth"},        {10112, "RevBirth"},  {10113, "Random"},    {10114, "Selection"},
    {10115, "RevSelection"}, {10116, "TopBottom"}, {10117, "BottomTop"}, {10118, "LeftRight"},
    {10119, "RightLeft"},    {10120, "FrontBack"}, {10121, "BackFront"}, {10122, "InOut"},
    {10123, "OutIn"},
};

AnimSequenceParams* seqSelf(CommandEnabler* object) {
    // The cast is unchecked, so the readers below must only run on an AnimSequenceParams.
    return static_cast<AnimSequenceParams*>(object);
}

}  // namespace sequence_params_detail

// An id outside the table gives "Birth", so the result is never null and can be printed directly.
const char* launchTypeName(int32_t id) {
    using namespace sequence_params_detail;
    const char* name = recordIdName(kLaunchTypes, id);
    return name != nullptr ? name : "Birth";
}

int32_t launchTypeFromName(const char* name) {
    using namespace sequence_params_detail;
    if (const NamedRecordId* entry = recordIdNamed(kLaunchTypes, name)) return entry->id;
    return static_cast<int32_t>(LaunchType::Birth);
}

AnimSequenceParams::AnimSequenceParams() {
    registerCommands();
}

int32_t AnimSequenceParams::ensureLaunchSeed() {
    // Values of 1 and below count as not yet set. The drawn seed is stored, so later calls return
    // the same one as long as it is above 1.
    if (launchSeed <= 1) launchSeed = animTickSeed();
    return launchSeed;
}

int AnimSequenceParams::writeCommands(CommandIO* io) {
    int failed = 0;
    // Using |= lets the remaining lines be attempted after one fails, and any failure becomes a
    // single -1. %g keeps six significant digits, so 0.12345678 is written as 0.123457.
    failed |= io->printLine("minimizeRotations %d\n", minimizeRotations ? 1 : 0);
    failed |= io->printLine("blendingRange %g\n", blendingRange);
    failed |= io->printLine("launchType \"%s\"\n", launchTypeName(launchType));
    failed |= io->printLine("launchSeed %" PRId32 "\n", launchSeed);
    failed |= io->printLine("overlap %g\n", overlap);
    failed |= io->printLine("fragOverlapCheck %d\n", fragOverlapCheck ? 1 : 0);
    failed |= io->printLine("fragOverlap %g\n", fragOverlap);
    failed |= io->printLine("startGaps %g\n", startGaps);
    failed |= io->printLine("endGaps %g\n", endGaps);
    failed |= io->printLine("clumps %g\n", clumps);
    failed |= io->printLine("startEase %g\n", startEase);
    failed |= io->printLine("endEase %g\n", endEase);
    failed |= io->printLine("easeAmount %g\n", easeAmount);
    return failed != 0 ? -1 : 0;
}

NameTable& AnimSequenceParams::commandTable() {
    // One table serves all instances, so the readers capture nothing and reach their target
    // through the CommandEnabler argument.
    static NameTable table(kCommandTableBuckets);
    return table;
}

void AnimSequenceParams::registerCommands() {
    using namespace sequence_params_detail;
    registerCommand("animVersion", readSettingsVersion);
    registerCommand("minimizeRotations", [](CommandIO* io, CommandEnabler* o) {
        return readSettingsFlag(io, &seqSelf(o)->minimizeRotations);
    });
    registerCommand("blendingRange", [](CommandIO* io, CommandEnabler* o) {
        return io->readDouble(&seqSelf(o)->blendingRange);
    });
    registerCommand("launchType", [](CommandIO* io, CommandEnabler* o) {
        char word[CommandIO::kTokenMax];
        // A failed read leaves the launch type as it was, while a readable but unknown word sets
        // Birth.
        if (io->readToken(word, CommandIO::kTokenMax) != 0) return -1;
        seqSelf(o)->launchType = launchTypeFromName(word);
        return 0;
    });
    registerCommand("launchSeed", [](CommandIO* io, CommandEnabler* o) {
        return readSettingsInt(io, &seqSelf(o)->launchSeed);
    });
    registerCommand("overlap", [](CommandIO* io, CommandEnabler* o) {
        return io->readDouble(&seqSelf(o)->overlap);
    });
    registerCommand("fragOverlapCheck", [](CommandIO* io, CommandEnabler* o) {
        return readSettingsFlag(io, &seqSelf(o)->fragOverlapCheck);
    });
    registerCommand("fragOverlap", [](CommandIO* io, CommandEnabler* o) {
        return io->readDouble(&seqSelf(o)->fragOverlap);
    });
    registerCommand("startGaps", [](CommandIO* io, CommandEnabler* o) {
        return io->readDouble(&seqSelf(o)->startGaps);
    });
    registerCommand("endGaps", [](CommandIO* io, CommandEnabler* o) {
        return io->readDouble(&seqSelf(o)->endGaps);
    });
    registerCommand("clumps", [](CommandIO* io, CommandEnabler* o) {
        return io->readDouble(&seqSelf(o)->clumps);
    });
    registerCommand("startEase", [](CommandIO* io, CommandEnabler* o) {
        return io->readDouble(&seqSelf(o)->startEase);
    });
    registerCommand("endEase", [](CommandIO* io, CommandEnabler* o) {
        return io->readDouble(&seqSelf(o)->endEase);
    });
    registerCommand("easeAmount", [](CommandIO* io, CommandEnabler* o) {
        return io->readDouble(&seqSelf(o)->easeAmount);
    });
    registerCommand("end", readSettingsEnd);
}
