// ffdev: the developers' tool. One subcommand per capability of the system, used by run.sh,
// by benchmarks and by hand; not installed with the program.
#include <cstdio>
#include <cstring>

#include "platform/version.h"

namespace {

int cmdVersion(int, char**) {
    const auto v = plat::programVersion();
    std::printf("Facetforge %d.%d\n", v.major, v.minor);
    return 0;
}

struct Subcommand {
    const char* name;
    const char* usage;
    int (*run)(int argc, char** argv);
};

const Subcommand kSubcommands[] = {
    {"version", "version", cmdVersion},
};

int usage() {
    std::fprintf(stderr, "usage: ffdev <subcommand> [arguments]\n");
    for (const auto& s : kSubcommands)
        std::fprintf(stderr, "  ffdev %s\n", s.usage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    for (const auto& s : kSubcommands) {
        if (std::strcmp(argv[1], s.name) == 0) return s.run(argc - 2, argv + 2);
    }
    return usage();
}
