#!/usr/bin/env bash
# The application installed as a desktop application, and as a Debian package.
#
#   test_install.sh MODE BUILD WORK VERSION QML_DIR PLUGIN_DIR
#     tree   cmake --install into a fresh prefix; the validators and our own checks on it
#     deb    cpack -G DEB; its dependencies; dpkg -x into WORK/root and the same checks there
#     start  the binary in WORK/root starts offscreen, shows its first frame and exits with 0
#     use    the binary in WORK/root, on an X server of its own (Xvfb), opens a project through
#            the open dialog and saves it, with Ctrl+S and through the save dialog
# QML_DIR and PLUGIN_DIR are Qt's folders of QML modules and plugins on this system.
#
# The start uses ORVANE_EXIT_AFTER_FIRST_FRAME: with it set, the program prints "first frame"
# after its window's first frame and quits with status 0 (for tests and the start-up benchmark
# only). In start and use, the QML modules the program may load are only those of the packages
# the .deb depends on: a qt.conf beside the installed binary points Qt at a folder made of their
# files alone. use writes its project with MAKE_PROJECT (make_project.cpp).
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

    # The rights, in Debian's machine-readable format: it parses strictly, and every license it
    # names has its text.
    local copyright=$prefix/share/doc/orvane/copyright
    [ -f "$copyright" ] || fail "no $copyright"
    /usr/bin/python3 - "$copyright" <<'PYTHON' || fail "$copyright is not a valid machine-readable copyright file"
import sys
from debian import copyright

with open(sys.argv[1], encoding="utf-8") as text:
    parsed = copyright.Copyright(text, strict=True)
standalone = {p.license.synopsis for p in parsed.all_license_paragraphs() if p.license.text}
files = list(parsed.all_files_paragraphs())
assert files and files[0].files == ("*",), "the first Files paragraph is not Files: *"
for paragraph in files:
    assert paragraph.copyright.strip(), f"{paragraph.files} names no copyright holder"
    license = paragraph.license
    assert license.text or license.synopsis in standalone, f"no text for {license.synopsis}"
PYTHON

    # Qt and the C++ runtime come from the system's library folders: no run path in the binary.
    local dynamic
    dynamic=$(readelf --dynamic "$prefix/bin/orvane")
    if grep -E '\((RUNPATH|RPATH)\)' <<<"$dynamic"; then
        fail "the installed binary has a run path"
    fi
}

# Each "name (op version)" of a Depends field, as "name op version" or "name".
dependencies() {
    dpkg-deb --field "$1" Depends | tr ',' '\n' | sed -E 's/^ +//; s/ *\(([<>=]+) *([^)]+)\)/ \1 \2/'
}

# The unpacked package of the deb test: $binary and $deb.
unpacked() {
    binary=$root/usr/bin/orvane
    deb=$(find "$work/pack" -maxdepth 1 -name "orvane_${version}_*.deb")
    if [ ! -x "$binary" ] || [ -z "$deb" ]; then
        fail "no unpacked package in $root: run the deb test first"
    fi
}

# declared_modules FOLDER: only the QML modules of the packages the .deb depends on, as links to
# their files in a copy of Qt's folder of modules under FOLDER; that copy in $modules.
declared_modules() {
    rm -rf "$1"
    mkdir -p "$1"
    while read -r name _; do
        dpkg-query --listfiles "$name"
    done < <(dependencies "$deb") | { grep "^$qml_dir/" || true; } | while read -r path; do
        if [ -f "$path" ]; then printf '%s\n' "$path"; fi
    done | xargs --no-run-if-empty cp --parents --symbolic-link --target-directory="$1"
    modules=$1$qml_dir
}

# installed HOME QML_IMPORTS PLATFORM COMMAND...: becomes COMMAND (the installed binary, maybe
# with a wrapper; call it in a subshell) with its QML modules from QML_IMPORTS alone, a home and
# runtime folder of its own, and nothing of the environment that could add modules or plugins.
installed() {
    local home=$1 imports=$2 platform=$3
    shift 3
    printf '[Paths]\nPrefix=/usr\nPlugins=%s\nQmlImports=%s\n' "$plugin_dir" "$imports" \
        >"$root/usr/bin/qt.conf"
    mkdir -p "$home" "$home.runtime"
    chmod 700 "$home.runtime"
    exec env -u QML_IMPORT_PATH -u QML2_IMPORT_PATH -u QT_PLUGIN_PATH -u QT_QUICK_CONTROLS_STYLE \
        HOME="$home" XDG_RUNTIME_DIR="$home.runtime" QT_QPA_PLATFORM="$platform" "$@"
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
    # packages, which no library links (the controls' libraries come with their QML module's
    # package: the program loads them only with the first document that imports the controls).
    # Each one a package installed here at a version that satisfies it.
    deps=$(dependencies "$deb")
    for needed in libqt6core6 libqt6gui6 libqt6qml6 \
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
    unpacked
    # The launcher learns ORVANE_EXIT_AFTER_FIRST_FRAME on another branch; until then the program
    # would not quit by itself.
    if ! grep -q ORVANE_EXIT_AFTER_FIRST_FRAME "$binary"; then
        echo "SKIP: this build's launcher does not know ORVANE_EXIT_AFTER_FIRST_FRAME"
        exit 77
    fi
    declared_modules "$work/qml"
    start() { # start QML_IMPORTS: the status, the output in $work/start.log
        local status=0
        (cd "$work" && installed "$work/home" "$1" offscreen \
            env ORVANE_EXIT_AFTER_FIRST_FRAME=1 timeout 120 "$binary") >"$work/start.log" 2>&1 ||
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
use)
    unpacked
    declared_modules "$work/use-qml"
    use=$work/use
    rm -rf "$use"
    mkdir -p "$use/home"
    project=$use/home/arm.orvane
    "${MAKE_PROJECT:?MAKE_PROJECT names the program that writes the test project}" "$project"
    cp "$project" "$use/written.orvane"
    # Identical projects, whatever the layout of their text.
    same_project() {
        /usr/bin/python3 -c 'import json, sys
a, b = (json.load(open(name, encoding="utf-8")) for name in sys.argv[1:])
sys.exit(a != b)' "$1" "$2"
    }

    # An X server of its own, on a display number it picks itself (written once it is ready).
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$use/display" >"$use/xvfb.log" 2>&1 &
    xvfb=$!
    app=
    stop() {
        if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; fi
        kill "$xvfb" 2>/dev/null || true
        rm -f "$root/usr/bin/qt.conf"
    }
    trap stop EXIT
    for _ in $(seq 300); do
        [ -s "$use/display" ] && break
        sleep 0.1
    done
    [ -s "$use/display" ] || fail "Xvfb did not start: $(cat "$use/xvfb.log")"
    export DISPLAY=:$(cat "$use/display")

    # The open panel of an untitled project with no folder remembered shows the home folder.
    (cd "$use" && installed "$use/home" "$modules" xcb "$binary") >"$use/app.log" 2>&1 &
    app=$!
    window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$app" | head -n 1) ||
        fail "the installed binary showed no window: $(cat "$use/app.log")"
    settle() { sleep "${1:-1.5}"; }
    alive() { # alive STEP: the program still runs, and has not failed to load any QML
        kill -0 "$app" 2>/dev/null || {
            local status=0
            wait "$app" || status=$?
            app=
            cat "$use/app.log"
            fail "the installed binary ended with status $status after $1"
        }
        if grep -E 'Failed to load|is not installed|module .* not found' "$use/app.log"; then
            fail "QML failed to load after $1"
        fi
    }
    shot() { import -window root "$use/$1.png"; }
    # shown BEFORE AFTER: a dialog or view changed the screen between the two shots.
    shown() {
        local pixels
        pixels=$(compare -metric AE "$use/$1.png" "$use/$2.png" null: 2>&1 >/dev/null || true)
        awk -v pixels="${pixels%% *}" 'BEGIN { exit !(pixels + 0 > 20000) }'
    }
    settle 2
    shot start

    # Open: the open panel shows the home folder, whose only project Down highlights; Return
    # opens it, and the window's title names it.
    xdotool key ctrl+o
    settle
    shot open
    alive "Ctrl+O"
    shown start open || fail "Ctrl+O showed no open panel"
    xdotool key Down Return
    settle
    alive "opening arm.orvane"
    title=$(xdotool getwindowname "$window")
    [[ $title == *" – arm.orvane" ]] || fail "the window does not show arm.orvane: '$title'"

    # Save: Ctrl+S writes the same project back, in the program's own layout (the test's copy is
    # all on one line).
    xdotool key ctrl+s
    settle
    alive "Ctrl+S"
    [ "$(wc -l <"$project")" -gt 1 ] || fail "Ctrl+S did not write arm.orvane"
    same_project "$project" "$use/written.orvane" || fail "Ctrl+S saved another project"

    # Save as: the save dialog offers the project's own name; Return saves there (the one-line
    # copy, put back behind the program's back, is rewritten again).
    cp "$use/written.orvane" "$project"
    shot before-save-as
    xdotool key ctrl+shift+s
    settle
    shot save-as
    alive "Ctrl+Shift+S"
    shown before-save-as save-as || fail "Ctrl+Shift+S showed no save dialog"
    xdotool key Return
    settle
    shot saved
    alive "Return in the save dialog"
    [ "$(wc -l <"$project")" -gt 1 ] || fail "the save dialog did not write arm.orvane"
    same_project "$project" "$use/written.orvane" || fail "the save dialog saved another project"
    title=$(xdotool getwindowname "$window")
    [[ $title == *" – arm.orvane" ]] || fail "after saving, the window shows '$title'"
    echo "installed binary opens and saves a project (screens in $use)"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
