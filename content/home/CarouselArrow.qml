import QtQuick
import TolvekArm
import Orvane.Common

// The round previous/next button of the carousel.
Rectangle {
    id: arrow

    // The icon drawn: "chevronLeft" or "chevronRight".
    property string direction: "chevronLeft"
    readonly property bool hovered: mouse.containsMouse

    signal activated()

    width: 36
    height: 36
    radius: width / 2
    color: hovered ? Theme.surfaceHover : Theme.surfaceAlt
    border.width: 1
    border.color: hovered ? Theme.accent : Theme.border

    Behavior on color {
        ColorAnimation { duration: 100 }
    }

    NavIcon {
        objectName: "arrowIcon"
        anchors.centerIn: parent
        width: 18
        height: 18
        name: arrow.direction
        color: arrow.hovered ? Theme.accentBright : Theme.textSecondary
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: arrow.activated()
    }
}
