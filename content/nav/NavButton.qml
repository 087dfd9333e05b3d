import QtQuick
import TolvekArm
import Orvane.Common

// One entry of the navigation rail: icon above label, active marker at the left edge.
Item {
    id: button

    property string iconName: "home"
    property string label: ""
    property bool active: false
    property bool sub: false
    property color accent: Theme.accent

    signal clicked()

    readonly property bool hovered: mouseArea.containsMouse
    readonly property color contentColor: active ? Theme.accentBright
                                                 : hovered ? Theme.textPrimary : Theme.textSecondary

    width: parent ? parent.width : Theme.sidebarWidth
    height: sub ? 48 : 60

    Rectangle {
        id: background
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        anchors.topMargin: 2
        anchors.bottomMargin: 2
        radius: Theme.radius
        color: button.active ? Theme.accentSoft
                             : button.hovered ? Theme.surfaceAlt : "transparent"
        Behavior on color { ColorAnimation { duration: 100 } }
    }

    Rectangle {
        id: marker
        objectName: "activeMarker"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 3
        radius: 1.5
        color: button.accent
        height: button.active ? (button.sub ? 18 : 26) : 0
        Behavior on height { NumberAnimation { duration: 130; easing.type: Easing.OutCubic } }
    }

    Column {
        anchors.centerIn: parent
        spacing: button.sub ? 2 : 5

        NavIcon {
            objectName: "navIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            width: button.sub ? 17 : 21
            height: width
            name: button.iconName
            color: button.contentColor
        }

        AppText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: button.label
            color: button.contentColor
            font.pixelSize: button.sub ? Theme.fontTiny : Theme.fontSmall
            font.bold: button.active
        }
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
