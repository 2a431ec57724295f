#!/usr/bin/env bash
# Set-up, build and run for a fresh Debian 12 machine.
#   ./station.sh run    install what is missing, build, start the simulator (and the station)
#   ./station.sh test   install what is missing, build, run every test (plain, sanitizers, fuzzer)
#   ./station.sh bench  install what is missing, build, run the benchmarks
set -euo pipefail

cd "$(dirname "$0")"
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 4)

packages=(cmake ninja-build g++ clang libclang-rt-14-dev qtbase5-dev libqt5sql5-sqlite
          libqt5charts5-dev qtmultimedia5-dev libsqlite3-dev
          poppler-utils xvfb xauth)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" \
            || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
}

# build <dir> [cmake options...]
build() {
    local dir=$1; shift
    cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

run_tests() {
    local dir=$1
    (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

cmd_run() {
    build "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    local address=${PLC_SIM_ADDRESS:-127.0.0.2}
    echo
    echo "The controller simulator runs on $address (AMS NetId $address.1.1, port 851)."
    echo "The station's main window comes with a later step; until then this command builds"
    echo "everything and starts only the simulator. Stop it with Ctrl-C."
    exec "$root/build/sim/plc-sim" --address "$address"
}

cmd_test() {
    build "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    run_tests "$root/build"

    echo "== libFuzzer: AMS frame parser"
    build "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTATION_FUZZ=ON \
        -DCMAKE_CXX_COMPILER=clang++
    run_tests "$root/build-fuzz"

    echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
    export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:exitcode=99
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=99
    export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
    build "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DSTATION_SANITIZE=ON
    run_tests "$root/build-asan"
}

cmd_bench() {
    build "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    for b in "$root"/build/bench/*/bench-*; do
        [ -x "$b" ] || continue
        echo "== $(basename "$b")"
        "$b"
    done
}

install_missing
case "${1:-}" in
    run) cmd_run ;;
    test) cmd_test ;;
    bench) cmd_bench ;;
    *) echo "usage: $0 run|test|bench" >&2; exit 2 ;;
esac
