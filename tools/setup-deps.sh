#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need,
# and only those that are missing. With --tests it adds what only the tests
# use: the real input methods their users type through, and NTFS's driver
# for sticks that come from Windows.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
  qt6-multimedia-dev libqt6opengl6-dev qt6-qpa-plugins libgl-dev qt6-translations-l10n
  libuchardet-dev libicu-dev libfontconfig-dev libpcre2-dev libcups2-dev
  libxcb1-dev libxcb-xtest0-dev libxcb-keysyms1-dev libxcb-xfixes0-dev
  libgtest-dev libgmock-dev libbenchmark-dev libgumbo-dev
  xvfb xauth xdotool openbox fonts-ipafont poppler-utils dbus-daemon
  exfat-fuse exfatprogs
  openssl curl
)

# Without recommends these are enough for both input methods to type
# Anthy and Mozc in the tests; gsettings sets ibus-anthy's input mode. Mutter,
# GNOME's window manager, is the one whose focus policy a hand-over is
# tried under, on X11 and on Wayland with its XWayland. chattr (e2fsprogs)
# makes a folder refuse writes; setfacl (acl) lets the user Mozc runs as
# through a closed folder. The print tests
# start a print system of their own (cupsd, a queue on the cups-pdf driver,
# lpadmin and cupsreject to change it under a print, and the print system's
# own driverless printer, ippeveprinter). xrandr (x11-xserver-utils) cuts
# a test's X server into monitors, as a laptop beside another monitor. KDE's
# window manager (kwin-x11, with its Breeze title bars) places and moves
# the main window as it does on our users' KDE desktops.
test_packages=(
  ibus ibus-anthy ibus-mozc libglib2.0-bin
  fcitx5 fcitx5-anthy fcitx5-mozc fcitx5-frontend-qt6
  ntfs-3g
  mutter xwayland x11-xserver-utils kwin-x11 kwin-style-breeze
  openssh-server sshfs
  e2fsprogs acl
  cups-daemon cups-client printer-driver-cups-pdf cups-ipp-utils
)
if [ "${1:-}" = "--tests" ]; then
  packages+=("${test_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
