#!/usr/bin/env bash
# Runs the shader dialog's tests, whose preview shades its rows on OpenMP threads (1, 2 and 8),
# under ThreadSanitizer: a Debug build with -fsanitize=thread in build/tsan (or the folder given),
# OpenMP's synchronisation told to the sanitizer by LLVM's archer tool, and the reports raised
# inside the uninstrumented OpenMP runtime itself left out. Exits non-zero on any report.
# check_dialogs_tsan.sh [BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/tsan}
archer=$(ls /usr/lib/llvm-*/lib/libarcher.so 2>/dev/null | sort -V | tail -1 || true)
[ -n "$archer" ] || { echo "check_dialogs_tsan: LLVM's libarcher.so is needed" >&2; exit 1; }
if [ ! -f "$build/build.ninja" ]; then
  flags="-gline-tables-only -O1 -fsanitize=thread"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DFF_SANITIZE=OFF -DFF_BENCH=OFF -DFF_WERROR=ON \
    -DFF_TEST_SHARDS=0 -DFF_TEST_COMPILE_OPTIONS=-O0 \
    "-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -fsanitize=thread" \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    "-DCMAKE_C_FLAGS_DEBUG=$flags" "-DCMAKE_CXX_FLAGS_DEBUG=$flags" >/dev/null
fi
cmake --build "$build" -j "${FF_JOBS:-2}" --target ff_app_dialogs_tests
suppressions=$(mktemp)
trap 'rm -f "$suppressions"' EXIT
echo "called_from_lib:$(basename "$(ldd "$build/tests/ff_app_dialogs_tests" | awk '/libomp/ {print $3}')")" \
  >"$suppressions"
OMP_TOOL_LIBRARIES="$archer" TSAN_OPTIONS="halt_on_error=1 exitcode=66 suppressions=$suppressions" \
  "$build/tests/ff_app_dialogs_tests" --gtest_filter='ShaderDialogTest.*:NoiseEditor*'
