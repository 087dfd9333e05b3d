#!/usr/bin/env bash
# The application installed as a desktop application, and as a Debian package.
#
#   test_install.sh MODE BUILD WORK VERSION QML_DIR PLUGIN_DIR
#     tree   cmake --install into a fresh prefix; the validators and our own checks on it
#     deb    cpack -G DEB; its dependencies; dpkg -x into WORK/root and the same checks there
#     start  the binary in WORK/root starts offscreen, shows its first frame and exits with 0
# QML_DIR and PLUGIN_DIR are Qt's folders of QML modules and plugins on this system.
#
# The start uses ORVANE_EXIT_AFTER_FIRST_FRAME: with it set, the program prints "first frame"
# after its window's first frame and quits with status 0 (for tests and the start-up benchmark
# only). The QML modules it may load are only those of the packages the .deb depends on: a
# qt.conf beside the installed binary points Qt at a folder made of their files alone.
set -euo pipefail

mode=$1 build=$2 work=$3 version=$4 qml_dir=$5 plugin_dir=$6
cmake=${CMAKE:-cmake} cpack=${CPACK:-cpack}
app_id=org.orvane.RobotProgrammer
mime_type=application/x-orvane-project
root=$work/root

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# check_tree PREFIX: what is installed under PREFIX (bin/, share/).
check_tree() {
    local prefix=$1
    local desktop=$prefix/share/applications/$app_id.desktop
    local metainfo=$prefix/share/metainfo/$app_id.metainfo.xml

    [ -x "$prefix/bin/orvane" ] || fail "no executable $prefix/bin/orvane"
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
    appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli rejects the tree"

    # The desktop entry starts the installed program with a file, shows the installed icon and
    # opens project files.
    grep -qx "Exec=orvane %f" "$desktop" || fail "Exec is not 'orvane %f'"
    grep -qx "Icon=$app_id" "$desktop" || fail "Icon is not $app_id"
    grep -qx "MimeType=$mime_type;" "$desktop" || fail "MimeType is not $mime_type"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
        fail "the metadata does not launch $app_id.desktop"
    grep -q "<release version=\"$version\"" "$metainfo" ||
        fail "the metadata has no release $version"

    # The icon at each size desktops use, drawn at that size.
    local size icon
    for size in 16 24 32 48 64 128 256 512; do
        icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png
        file "$icon" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
            fail "$icon is not a $size px RGBA PNG: $(file -b "$icon")"
    done

    # The MIME definition compiles, and *.orvane files get the project type.
    local mime=$work/mime
    rm -rf "$mime"
    mkdir -p "$mime"
    cp -r "$prefix/share/mime/packages" "$mime/"
    update-mime-database "$mime"
    grep -qx "$mime_type:\*.orvane" "$mime/globs" || fail "*.orvane is not $mime_type"
    grep -qx "$mime_type application/json" "$mime/subclasses" ||
        fail "$mime_type is not a kind of JSON"
}

# Each "name (op version)" of a Depends field, as "name op version" or "name".
dependencies() {
    dpkg-deb --field "$1" Depends | tr ',' '\n' | sed -E 's/^ +//; s/ *\(([<>=]+) *([^)]+)\)/ \1 \2/'
}

case $mode in
tree)
    rm -rf "$work"
    "$cmake" --install "$build" --prefix "$work/prefix"
    check_tree "$work/prefix"
    echo "installed tree passes"
    ;;
deb)
    rm -rf "$work"
    "$cpack" -G DEB -B "$work/pack" --config "$build/CPackConfig.cmake"
    deb=$(find "$work/pack" -maxdepth 1 -name "orvane_${version}_*.deb")
    [ -n "$deb" ] || fail "cpack made no orvane_${version} package"
    dpkg-deb --info "$deb"

    # Dependencies: the Qt libraries' packages through dpkg-shlibdeps, and the QML modules'
    # packages, which no library links. Each one a package installed here at a version that
    # satisfies it.
    deps=$(dependencies "$deb")
    for needed in libqt6core6 libqt6gui6 libqt6qml6 libqt6quickcontrols2-6 \
        qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates \
        qml6-module-qtqml-workerscript; do
        grep -q "^$needed\b" <<<"$deps" || fail "the package does not depend on $needed"
    done
    while read -r name op wanted; do
        installed=$(dpkg-query --show --showformat='${Status} ${Version}' "$name" 2>/dev/null |
            sed -n 's/^install ok installed //p')
        [ -n "$installed" ] || fail "dependency $name is not an installed package"
        if [ -n "${op:-}" ]; then
            case $op in '>=') cmp=ge ;; '<=') cmp=le ;; '>>') cmp=gt ;; '<<') cmp=lt ;; *) cmp=eq ;; esac
            dpkg --compare-versions "$installed" "$cmp" "$wanted" ||
                fail "$name $installed does not satisfy $op $wanted"
        fi
    done <<<"$deps"

    dpkg -x "$deb" "$root"
    check_tree "$root/usr"
    echo "package passes: $(basename "$deb")"
    ;;
start)
    binary=$root/usr/bin/orvane
    deb=$(find "$work/pack" -maxdepth 1 -name "orvane_${version}_*.deb")
    if [ ! -x "$binary" ] || [ -z "$deb" ]; then
        fail "no unpacked package in $root: run the deb test first"
    fi
    # The launcher learns ORVANE_EXIT_AFTER_FIRST_FRAME on another branch; until then the program
    # would not quit by itself.
    if ! grep -q ORVANE_EXIT_AFTER_FIRST_FRAME "$binary"; then
        echo "SKIP: this build's launcher does not know ORVANE_EXIT_AFTER_FIRST_FRAME"
        exit 77
    fi

    # Only the QML modules of the packages the .deb depends on: links to their files, in a copy
    # of Qt's folder of modules under WORK/qml.
    rm -rf "$work/qml"
    mkdir -p "$work/qml"
    while read -r name _; do
        dpkg-query --listfiles "$name"
    done < <(dependencies "$deb") | { grep "^$qml_dir/" || true; } | while read -r path; do
        if [ -f "$path" ]; then printf '%s\n' "$path"; fi
    done | xargs --no-run-if-empty cp --parents --symbolic-link --target-directory="$work/qml"
    modules=$work/qml$qml_dir
    start() { # start QML_IMPORTS: the status, the output in $work/start.log
        printf '[Paths]\nPrefix=/usr\nPlugins=%s\nQmlImports=%s\n' "$plugin_dir" "$1" \
            >"$root/usr/bin/qt.conf"
        mkdir -p "$work/home" "$work/runtime"
        chmod 700 "$work/runtime"
        local status=0
        (cd "$work" && env -u QML_IMPORT_PATH -u QML2_IMPORT_PATH -u QT_PLUGIN_PATH \
            HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen \
            ORVANE_EXIT_AFTER_FIRST_FRAME=1 timeout 120 "$binary") >"$work/start.log" 2>&1 ||
            status=$?
        return $status
    }

    # Without any QML module it cannot start: the restriction is in force.
    mkdir -p "$work/no-modules"
    if start "$work/no-modules" || ! grep -q 'module ".*" is not installed' "$work/start.log"; then
        cat "$work/start.log"
        fail "the binary did not miss its QML modules where it had none: qt.conf was not read"
    fi
    status=0
    start "$modules" || status=$?
    rm -f "$root/usr/bin/qt.conf"
    cat "$work/start.log"
    [ $status -eq 0 ] || fail "the installed binary exited with status $status"
    grep -qx "first frame" "$work/start.log" || fail "the installed binary showed no frame"
    echo "installed binary starts"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
