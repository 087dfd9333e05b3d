import QtQuick
import TolvekArm

// A small upper-case heading with an optional hint and a rule running to the right edge.
Item {
    id: root

    property string text: ""
    property string hint: ""

    implicitWidth: (hint !== "" ? hintText.x + hintText.implicitWidth : title.implicitWidth)
                   + Theme.spacing
    implicitHeight: 28

    AppText {
        id: title
        objectName: "title"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 2
        text: root.text.toUpperCase()
        color: Theme.textSecondary
        font.pixelSize: Theme.fontTiny
        font.bold: true
        font.letterSpacing: 1.1
    }

    AppText {
        id: hintText
        objectName: "hint"
        visible: root.hint !== ""
        anchors.left: title.right
        anchors.leftMargin: 8
        anchors.baseline: title.baseline
        text: root.hint
        color: Theme.textMuted
        font.pixelSize: Theme.fontTiny
    }

    Rectangle {
        objectName: "rule"
        x: (root.hint !== "" ? hintText.x + hintText.width : title.x + title.width) + Theme.spacing
        y: Math.round(title.y + title.height / 2 - 0.5)
        width: Math.max(0, root.width - x)
        height: 1
        color: Theme.border
    }
}
