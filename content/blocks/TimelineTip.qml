import QtQuick
import QtQuick.Controls.Basic
import TolvekArm

// The timeline's themed tooltip: what the thing under the pointer is and how to use it. Shown
// after a short rest while `shown` holds; placed at (x, y) in its parent's coordinates.
ToolTip {
    id: tip

    property bool shown: false

    visible: shown && text !== ""
    delay: 600
    timeout: 8000
    contentItem: Text {
        text: tip.text
        color: Theme.textPrimary
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSmall
        lineHeight: 1.15
    }
    background: Rectangle {
        radius: Theme.radiusSmall
        color: Theme.surfaceHigh
        border.width: 1
        border.color: Theme.borderStrong
    }
}
