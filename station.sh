#!/usr/bin/env bash
# Set-up, build and run for a fresh Debian 12 machine.
#   ./station.sh run    install what is missing, build, start the simulator and the station
#   ./station.sh test   install what is missing, build, run every test (plain, sanitizers, fuzzer)
#   ./station.sh bench  install what is missing, build, run the benchmarks
set -euo pipefail

cd "$(dirname "$0")"
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 4)

# The alarm sound needs Qt Multimedia's GStreamer backend (libqt5multimedia5-plugins), the
# GStreamer elements that decode mp3 and reach the sound card (plugins-base and -good, which
# holds the PulseAudio sink, and gstreamer1.0-alsa for machines without PulseAudio); lame
# encodes our own beep into the station's "Alarm.mp3".
packages=(cmake ninja-build g++ clang libclang-rt-14-dev qtbase5-dev libqt5sql5-sqlite
          libqt5charts5-dev qtmultimedia5-dev libsqlite3-dev
          libqt5multimedia5-plugins gstreamer1.0-plugins-base gstreamer1.0-plugins-good
          gstreamer1.0-alsa lame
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

# set_ini_key <file> <key> <value>: sets one top-level key of an INI file as the station's
# settings store writes it ([General] section), keeping every other key the file holds.
set_ini_key() {
    local file=$1 key=$2 value=$3
    if [ ! -f "$file" ]; then
        printf '[General]\n%s=%s\n' "$key" "$value" >"$file"
    elif grep -q "^$key=" "$file"; then
        sed -i "s|^$key=.*|$key=$value|" "$file"
    elif grep -q '^\[General\]' "$file"; then
        sed -i "/^\[General\]/a $key=$value" "$file"
    else
        sed -i "1i [General]\n$key=$value\n" "$file"
    fi
}

# The station's working folder: its settings file pointing at the simulator, its alarm sound,
# and (written by the station itself) the lock and history files of the controller.
prepare_run_folder() {
    local dir=$1 address=$2
    mkdir -p "$dir"
    # The station reads "<executable name>.ini" in its working folder: station.ini, pointing at
    # the simulator.
    # The simulator assigns thermocouple t to channel t; a settings file that says so from the
    # start spares the first connection a rebuild of the panels for every reported assignment.
    local ini t
    for ini in station.ini; do
        set_ini_key "$dir/$ini" Last_IP_address "$address"
        if ! grep -q '^\[TCAssignments\]' "$dir/$ini"; then
            {
                printf '\n[TCAssignments]\n'
                for t in $(seq 1 24); do printf '%d\\chAssignment=%d\n' "$t" $((t - 1)); done
                printf 'size=24\n'
            } >>"$dir/$ini"
        fi
    done
    "$root/build/tools/alarmbeep/alarm-beep" "$dir/alarm-beep.wav"
    lame --quiet -b 64 "$dir/alarm-beep.wav" "$dir/Alarm.mp3"
    rm -f "$dir/alarm-beep.wav"
}

cmd_run() {
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
        echo "No display: neither DISPLAY nor WAYLAND_DISPLAY nor QT_QPA_PLATFORM is set." >&2
        echo "The station opens a window. On a machine without a desktop run it in a virtual one:" >&2
        echo "    xvfb-run -a ./station.sh run" >&2
        echo "(or QT_QPA_PLATFORM=offscreen ./station.sh run to start it without showing anything)." >&2
        exit 1
    fi
    local address=${PLC_SIM_ADDRESS:-127.0.0.2}
    if ! [[ $address =~ ^127\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}$ ]]; then
        echo "PLC_SIM_ADDRESS must be a loopback address 127.x.y.z, not '$address'." >&2
        exit 2
    fi
    build "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    local dir=$root/build/run
    prepare_run_folder "$dir" "$address"

    # The simulator in the background, stopped again when the station ends (or on Ctrl-C).
    "$root/build/sim/plc-sim" --address "$address" >"$dir/plc-sim.log" 2>&1 &
    local sim=$!
    trap 'kill '"$sim"' 2>/dev/null; wait '"$sim"' 2>/dev/null || true' EXIT
    local waited=0
    until grep -q '^plc-sim ready' "$dir/plc-sim.log"; do
        if ! kill -0 "$sim" 2>/dev/null || [ $waited -ge 100 ]; then
            echo "The controller simulator did not start on $address:" >&2
            cat "$dir/plc-sim.log" >&2
            echo "(Another ./station.sh run on the same address? PLC_SIM_ADDRESS=127.0.0.3 picks another.)" >&2
            exit 1
        fi
        sleep 0.1
        waited=$((waited + 1))
    done

    echo
    echo "The controller simulator runs on $address (AMS NetId $address.1.1, port 851;"
    echo "control channel $address:48900, see sim/README.md). The station runs in $dir;"
    echo "press \"Connect to controller\" in its toolbar. Closing the station stops the simulator."
    local rc=0
    (cd "$dir" && exec "$root/build/app/station") || rc=$?
    exit $rc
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
