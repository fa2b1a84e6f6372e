# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the scripts: installs the Debian packages the project needs, once.
# The package lists below are used by the scripts that source this file.
# shellcheck shell=bash disable=SC2034

TAVRENOS_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Packages to build the calculator and its tests.
TAVRENOS_PACKAGES=(cmake ninja-build g++ libgtest-dev libgmock-dev qt6-base-dev nlohmann-json3-dev fonts-liberation locales)

# Packages for the hardening checks and the benchmarks: clang with its libFuzzer and sanitizer
# runtimes, Google Benchmark, and bc and hyperfine for the side-by-side throughput run.
TAVRENOS_HARDENING_PACKAGES=(clang libclang-rt-14-dev libbenchmark-dev bc hyperfine)

# Packages for the lint stage.
TAVRENOS_LINT_PACKAGES=(clang-format shellcheck git)

# Packages to check the Debian package: lintian, hardening-check (in devscripts), appstreamcli;
# dpkg-dev for dpkg-shlibdeps, which gives the package its library dependencies.
TAVRENOS_PACKAGE_PACKAGES=(lintian devscripts appstream dpkg-dev)

# ensure_packages PKG...: installs what is missing (as root), or prints the apt-get line and fails.
ensure_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local line="apt-get install -y --no-install-recommends ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Install them with:" >&2
        echo "  sudo apt-get update && sudo $line" >&2
        return 1
    fi
    echo "Installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >&2 && $line >&2
}

# build_jobs: how many compilers and tests to run at once: the processors this job may run on
# (nproc follows the affinity), fewer when a cgroup quota allows fewer, and at most one per 1.5 GB
# of available memory (a compiler of the window's sources takes about 1 GB).
build_jobs() {
    local n quota period mem_kb by_mem
    n=$(nproc)
    if [ -r /sys/fs/cgroup/cpu.max ] && read -r quota period </sys/fs/cgroup/cpu.max && [ "$quota" != max ]; then
        quota=$(((quota + period - 1) / period))
        [ "$quota" -lt "$n" ] && n=$quota
    fi
    mem_kb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null || echo 0)
    by_mem=$((mem_kb / 1500000))
    [ "$by_mem" -ge 1 ] && [ "$by_mem" -lt "$n" ] && n=$by_mem
    [ "$n" -ge 1 ] || n=1
    echo "$n"
}

# preset_build PRESET [BUILD_PRESET]: configures with a preset of CMakePresets.json and builds
# with the build preset of the same name (or the one given). Build folders and flags live in the
# presets alone. The output goes to the terminal, or only to the log file TAVRENOS_LOG when that
# is set (CI shows it when a stage fails).
preset_build() {
    local configure=$1 build=${2:-$1}
    if [ -n "${TAVRENOS_LOG:-}" ]; then
        cmake -S "$TAVRENOS_ROOT" --preset "$configure" >>"$TAVRENOS_LOG" 2>&1 &&
            cmake --build --preset "$build" --parallel "$(build_jobs)" >>"$TAVRENOS_LOG" 2>&1
    else
        cmake -S "$TAVRENOS_ROOT" --preset "$configure" >/dev/null &&
            cmake --build --preset "$build" --parallel "$(build_jobs)"
    fi
}

# preset_dir PRESET: the build folder a configure preset names.
preset_dir() {
    case "$1" in
    dev) echo "$TAVRENOS_ROOT/build" ;;
    sanitize) echo "$TAVRENOS_ROOT/build-asan" ;;
    *) echo "$TAVRENOS_ROOT/build-$1" ;;
    esac
}
