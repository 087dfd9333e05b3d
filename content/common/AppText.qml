import QtQuick
import TolvekArm

// Text in the application's fonts: the proportional family, or with `mono` the fixed-pitch one.
Text {
    property bool mono: false

    font.family: mono ? Theme.monoFamily : Theme.fontFamily
}
