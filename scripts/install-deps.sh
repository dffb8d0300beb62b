#!/usr/bin/env bash
# Installs the Debian packages that one make target needs, when missing:
#   install-deps.sh [build|run|test|bench|package|debian13]   (build when not given)
# Without root it installs nothing: it prints the apt-get line for what the target lacks,
# and fails only when the target lacks something.
set -euo pipefail

# Building the program and its tests (`make`).
build_packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-svg-dev libjpeg62-turbo-dev libxcb1-dev libxcb-keysyms1-dev libxcb-xfixes0-dev
    libspng-dev libdeflate-dev zlib1g-dev libwayland-dev libwayland-bin
    libgtest-dev libgmock-dev
    # the fake-input protocol of the tests' key presser for KWin
    plasma-wayland-protocols
    # lrelease, which compiles our catalogue of the toolkit's strings
    qt6-l10n-tools
)
# Running it (`make run`): its fonts, the toolkit's Turkish texts, Qt's Wayland platform,
# and the private X display of run.sh.
run_packages=(
    fonts-liberation2 qt6-translations-l10n qt6-wayland
    xvfb xauth
)
# Making the Debian package (`make package`): dpkg-shlibdeps names the libraries, of the
# files that CPack's scan with `file` finds to be programs.
package_packages=(
    dpkg-dev file
)
# Making the Debian 13 root of `make test-debian13`; the rest is installed inside it.
debian13_packages=(
    debootstrap debian-archive-keyring
)
# The tests (`make test`): the X tools that drive the program, the validators of the
# package's files, and the headless compositor, clipboard tools and fake portal of the
# Wayland tests.
test_packages=(
    xclip xdotool imagemagick libjpeg-turbo-progs netpbm x11-utils
    desktop-file-utils appstream
    dbus sway wl-clipboard wtype python3-dbus python3-gi
    # dbus-launch, which a bare X session must never see started
    dbus-x11
    # real programs that copy: Qt 5 and GTK 3, xfce4-clipman (its icon needs a tray) and a
    # headless Mutter with its Xwayland, as on GNOME
    python3-pyqt5 qtwayland5 gir1.2-gtk-3.0 xfce4-clipman trayer mutter xwayland
    # screen-reader tests: the accessibility bus and its Python client that reads the tree
    at-spi2-core python3-pyatspi
    # KWin on a virtual framebuffer: its wlr data control
    kwin-wayland
    # the window manager that frames the window on a small scaled screen
    openbox
)
# The benchmarks (`make bench`): the references the capture and the picture routines are
# measured against, and the interpreter that writes the screenshot's extra chunks.
bench_packages=(
    libbenchmark-dev libvips-dev libvips-tools python3
)

# What differs between releases. After Debian 12: KWin's global shortcuts through the real
# portal and its KDE backend (KWin 6 keeps the service in a package of its own). Debian 12's
# portal gives a program outside a sandbox no shortcut, and is not installed there: a bare
# X session's bus would start it for every program that asks the bus anything.
codename=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release 2>/dev/null || true)
case "$codename" in
bookworm) ;;
*) test_packages+=(xdg-desktop-portal xdg-desktop-portal-kde kglobalacceld) ;;
esac

target=${1:-build}
case "$target" in
build) needed=("${build_packages[@]}") ;;
run) needed=("${build_packages[@]}" "${run_packages[@]}") ;;
package) needed=("${build_packages[@]}" "${package_packages[@]}") ;;
test) needed=("${build_packages[@]}" "${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
debian13) needed=("${debian13_packages[@]}") ;;
bench) needed=("${build_packages[@]}" "${run_packages[@]}" "${test_packages[@]}" "${bench_packages[@]}") ;;
*)
    echo "install-deps.sh: unknown target '$target' (build, run, test, bench, package or debian13)" >&2
    exit 2
    ;;
esac

missing=()
for p in "${needed[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
    echo "make $target needs packages that are missing: ${missing[*]}" >&2
    echo "Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
