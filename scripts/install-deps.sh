#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Only what is missing is installed; apt-get runs through sudo unless root.
# Usage: scripts/install-deps.sh run|test
set -euo pipefail

# dpkg-dev gives the hardening flags and, with file, the package's Depends;
# xvfb and xauth make xvfb-run; qt6-wayland opens the window on Wayland.
run_packages=(
    cmake ninja-build g++ pkgconf
    qt6-base-dev libqt6gui6 fonts-dejavu-core
    dpkg-dev file
    xvfb xauth
    qt6-wayland
)
# The window's tests record its accessibility events through Qt's private
# platform interface (qt6-base-private-dev), as Qt's own tests do.
test_packages=(
    clang libclang-rt-14-dev
    libgmp-dev libcgal-dev libbenchmark-dev
    libtet1.5-dev
    xdotool x11-utils weston
    at-spi2-core dbus-daemon libatspi2.0-dev orca
    desktop-file-utils appstream lintian
    qt6-svg-dev
    qt6-base-private-dev
    qemu-user jq
    crossbuild-essential-arm64 qt6-base-dev:arm64 qt6-base-private-dev:arm64 qt6-svg-dev:arm64 libgmp-dev:arm64
    libstdc++-12-dev-ppc64el-cross libstdc++-12-dev-riscv64-cross
    crossbuild-essential-armhf qt6-base-dev:armhf qt6-base-private-dev:armhf qt6-svg-dev:armhf libgmp-dev:armhf
    g++-i686-linux-gnu g++-mingw-w64-x86-64 wine64
)

case "${1:-}" in
    run) wanted=("${run_packages[@]}") ;;
    test) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null; then
    as_root=(sudo)
else
    echo "install-deps: missing packages (${missing[*]}) and neither root nor sudo to install them" >&2
    exit 1
fi

# sudo resets the environment, so the frontend goes through env; apt-get
# waits for another apt or dpkg to finish instead of failing.
apt_get=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=600)
echo "install-deps: installing ${missing[*]}"
# Packages of another architecture (name:arch) need it added to dpkg first.
for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/.*://p' | sort -u); do
    dpkg --print-foreign-architectures | grep -qx "$arch" || "${as_root[@]}" dpkg --add-architecture "$arch"
done
"${apt_get[@]}" update
"${apt_get[@]}" install -y --no-install-recommends "${missing[@]}"
