#!/usr/bin/env bash
# Sets up what is missing, builds in release mode and runs the furthest end-to-end job
# the program can do so far on the bundled example.
set -euo pipefail
cd "$(dirname "$0")"

./tools/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target ffdev

ffdev=build/release/tools/ffdev
"$ffdev" version
