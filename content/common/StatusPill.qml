import QtQuick
import TolvekArm

// A rounded status badge: "ok", "warning", "error" or "neutral" (anything else).
Rectangle {
    id: root

    property string state_: "neutral"
    property string text: ""

    readonly property color tone: state_ === "ok" ? Theme.success
                                : state_ === "warning" ? Theme.warning
                                : state_ === "error" ? Theme.danger
                                : Theme.textMuted

    implicitWidth: label.implicitWidth + 30
    implicitHeight: 24
    radius: height / 2
    color: state_ === "ok" ? Theme.successSoft
         : state_ === "warning" ? Theme.warningSoft
         : state_ === "error" ? Theme.dangerSoft
         : Theme.surfaceAlt
    border.width: 1
    border.color: Theme.fade(tone, 0.45)

    Rectangle {
        id: dot
        objectName: "dot"
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 6
        height: 6
        radius: 3
        color: root.tone
    }

    AppText {
        id: label
        objectName: "label"
        anchors.left: dot.right
        anchors.leftMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        color: root.tone
        font.pixelSize: Theme.fontTiny
        font.bold: true
    }
}
