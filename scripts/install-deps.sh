#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need; installs only what
# is missing, through apt-get (with sudo when not root).
set -euo pipefail

packages=(
    # toolchain
    cmake ninja-build g++ pkg-config
    # Qt 6: Core, Gui, Qml, Quick, Quick Controls (Basic), Quick Test; the QML tools
    # (qmlcachegen, qmllint, qmlls) come with qt6-declarative-dev-tools
    qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools libgl-dev
    qt6-qpa-plugins
    # Qt Serial Port: the port list and the serial monitor
    qt6-serialport-dev libqt6serialport6
    qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
    qml6-module-qtquick-window qml6-module-qtquick-layouts qml6-module-qtquick-shapes
    qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript qml6-module-qttest
    # the file and folder dialogs (their Qt Quick implementation lists folders with the labs model)
    qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel
    # fonts: a proportional and a real fixed-pitch face where Segoe UI and Consolas are absent
    fontconfig fonts-dejavu-core
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # the tests of the real window: a virtual display, real input, closing like a window manager,
    # the window's properties
    xvfb xdotool python3 x11-utils
    # ... and the X11 event the program watches for a window destroyed from outside
    libxcb1-dev
    # the generated sketch is built for the Uno's ATmega328P
    gcc-avr binutils-avr avr-libc arduino-core-avr
    # ... and uploaded to the board through its bootloader
    avrdude
    # ... and run as firmware on an emulated Uno
    simavr libsimavr-dev
    # installing as a desktop application and the Debian package: validators, the MIME
    # database, dpkg-shlibdeps (dpkg-dev) and file for CPack
    desktop-file-utils appstream shared-mime-info dpkg-dev file
    # ... its copyright file parsed strictly, and the packaged program used on an X server of
    # its own: keys, screenshots
    python3-debian xvfb xdotool imagemagick
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
