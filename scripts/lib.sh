# Shared by the scripts: installs the Debian packages the project needs, once.
# shellcheck shell=bash

TAVRENOS_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Packages to build the calculator and its tests.
TAVRENOS_PACKAGES=(cmake ninja-build g++ libgtest-dev libgmock-dev qt6-base-dev nlohmann-json3-dev fonts-liberation locales)

# Packages for the hardening checks and the benchmarks: clang with its libFuzzer and sanitizer
# runtimes, Google Benchmark, and bc and hyperfine for the side-by-side throughput run.
TAVRENOS_HARDENING_PACKAGES=(clang libclang-rt-14-dev libbenchmark-dev bc hyperfine)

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

# configure_and_build DIR [CMAKE OPTIONS...]
configure_and_build() {
    local dir=$1
    shift
    cmake -S "$TAVRENOS_ROOT" -B "$dir" -G Ninja "$@" >/dev/null || return 1
    cmake --build "$dir" --parallel
}
