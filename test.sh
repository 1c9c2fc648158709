#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

./tools/deps.sh

jobs=$(nproc)

echo "== style and layering checks"
./tools/check_format.sh
./tools/check_layering.sh

echo "== sanitizer build (clang, AddressSanitizer + UndefinedBehaviorSanitizer, fuzz targets)"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DFF_SANITIZE=ON -DFF_FUZZ=ON -DFF_BENCH=OFF -DFF_WERROR=ON >/dev/null
cmake --build build/asan -j "$jobs"
(cd build/asan && ctest -j "$jobs" --output-on-failure)

echo "== release build and the full test suite"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFF_WERROR=ON >/dev/null
cmake --build build/release -j "$jobs"
cd build/release
ctest -j "$jobs" --output-on-failure
