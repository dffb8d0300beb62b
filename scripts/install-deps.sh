#!/usr/bin/env bash
# Installs the Debian packages Velamo needs to build, run, test and benchmark, when missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-svg-dev libjpeg62-turbo-dev libxcb1-dev libxcb-keysyms1-dev libxcb-xfixes0-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libspng-dev libdeflate-dev
    xvfb xauth xclip xdotool imagemagick libjpeg-turbo-progs netpbm fonts-liberation2
    qt6-translations-l10n dpkg-dev desktop-file-utils appstream x11-utils
    # Wayland sessions: the data-control clipboard, Qt's Wayland platform, the portal over
    # D-Bus, and the headless compositor, clipboard tools and fake portal of the tests
    libwayland-dev libwayland-bin qt6-wayland dbus
    sway wl-clipboard wtype python3-dbus python3-gi
    # real programs that copy: Qt 5 and GTK 3, xfce4-clipman (its icon needs a tray) and a
    # headless Mutter with its Xwayland, as on GNOME
    python3-pyqt5 qtwayland5 gir1.2-gtk-3.0 xfce4-clipman trayer mutter xwayland
    # screen-reader tests: the accessibility bus and its Python client that reads the tree
    at-spi2-core python3-pyatspi
    # KWin on a virtual framebuffer: its wlr data control
    kwin-wayland
    # benchmarks only: the references the capture and the picture routines are measured against,
    # and the interpreter that writes the screenshot's extra chunks
    libvips-dev libvips-tools python3
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
