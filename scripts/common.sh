# Shared by the scripts in this folder, which source it. Leaves the shell in the project's root.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

fail() {
    printf '%s\n' "$@" >&2
    exit 1
}

# Installs those of the named Debian packages that are missing.
need_packages() {
    if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
        [[ -n ${SKIP_PACKAGE_CHECK:-} ]] && return
        fail "This is not Debian, so nothing can be installed for you. Install your distribution's" \
             "equivalents of these packages, then run again with SKIP_PACKAGE_CHECK=1:" "  $*"
    fi

    local package missing=()
    for package; do
        [[ $(dpkg-query -W -f '${db:Status-Abbrev}' "$package" 2>/dev/null) == ?i* ]] ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    local install="dpkg --add-architecture i386 && apt-get update &&"
    install+=" apt-get install -y --no-install-recommends ${missing[*]}"
    local as_root=()
    if ((EUID != 0)); then
        as_root=(sudo)
        command -v sudo >/dev/null && { sudo -n true 2>/dev/null || { [[ -t 0 ]] && sudo -v; }; } ||
            fail "These packages are missing, and you have no right to install them:" \
                 "  ${missing[*]}" "Have an administrator run:" "  $install"
    fi
    echo "Installing ${missing[*]}"
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive sh -c "$install" ||
        fail "These packages could not be installed:" "  ${missing[*]}"
}

# Some kernels and virtual machines run no 32-bit programs. Wine then runs in QEMU's emulator.
needs_emulator() {
    [[ -x /usr/lib/wine/wine ]] && ! /usr/lib/wine/wine --version &>/dev/null
}

need_toolchain() {
    need_packages cmake ninja-build g++-mingw-w64-i686-win32 mingw-w64-tools libwine-dev:i386 \
        doctest-dev wine wine32:i386 xvfb xauth
    if needs_emulator; then
        need_packages qemu-user gcc libc6-dev:i386
    fi
}

# build <preset> [<target>...]: builds the targets, or everything.
build() {
    local preset=$1
    shift
    [[ -f build/$preset/build.ninja ]] || cmake --preset "$preset"
    cmake --build --preset "$preset" ${1:+--target "$@"}
}
