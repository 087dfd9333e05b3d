pragma ComponentBehavior: Bound

import QtQuick
import TolvekArm
import Orvane.Common

// The question of "New robot…": which robot of the list (factory or user) the new one starts
// from. The robot shown is highlighted; a click on a robot, or Return on the highlighted one,
// answers with it, Up and Down move the highlight, and Escape or "Cancel" leave everything as
// it was. It looks like the app's other questions (ConfirmDialog).
Item {
    id: chooser

    property bool opened: false
    // The highlighted robot's index in RobotLibrary.robots.
    property int highlighted: 0

    signal chosen(string robotId, string robotName)

    property Item focusBeforeOpen: null

    function open() {
        if (opened)
            return
        highlighted = 0
        const robots = RobotLibrary.robots
        for (let index = 0; index < robots.length; ++index) {
            if (robots[index].id === RobotLibrary.currentModelId)
                highlighted = index
        }
        focusBeforeOpen = Window.activeFocusItem
        opened = true
        forceActiveFocus()
    }

    function close() {
        if (!opened)
            return
        opened = false
        const previous = focusBeforeOpen
        focusBeforeOpen = null
        if (previous && previous.visible && previous.enabled)
            previous.forceActiveFocus()
    }

    function choose(index: int) {
        const robot = RobotLibrary.robots[index]
        if (robot)
            chosen(robot.id, robot.name)
    }

    enabled: opened
    visible: opened || opacity > 0
    opacity: opened ? 1 : 0
    Behavior on opacity {
        NumberAnimation { duration: 120 }
    }

    Keys.onPressed: event => {
        const count = RobotLibrary.robots.length
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
            chooser.choose(chooser.highlighted)
        else if (event.key === Qt.Key_Escape)
            chooser.close()
        else if (event.key === Qt.Key_Down)
            chooser.highlighted = Math.min(count - 1, chooser.highlighted + 1)
        else if (event.key === Qt.Key_Up)
            chooser.highlighted = Math.max(0, chooser.highlighted - 1)
        // Nothing typed while the question is open reaches the dialog underneath.
        event.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        color: "#000000"
        opacity: 0.55

        // Modal: clicks and the wheel stop here.
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = true
        }
    }

    Rectangle {
        id: card
        objectName: "chooserPanel"
        anchors.centerIn: parent
        width: Math.min(460, chooser.width - 80)
        height: Math.min(body.height + list.contentHeight + footer.height + 4 * Theme.spacingLarge,
                         chooser.height - 60)
        radius: Theme.radiusLarge
        color: Theme.surface
        border.width: 1
        border.color: Theme.borderStrong

        Column {
            id: body
            x: Theme.spacingLarge
            y: Theme.spacingLarge
            width: parent.width - 2 * Theme.spacingLarge
            spacing: Theme.spacingSmall

            AppText {
                objectName: "chooserTitle"
                text: "New robot"
                color: Theme.textPrimary
                font.pixelSize: Theme.fontTitle
                font.bold: true
            }

            AppText {
                width: parent.width
                wrapMode: Text.Wrap
                text: "Start from a copy of which robot? The copy gets a name of its own, and you edit it at once."
                color: Theme.textSecondary
                font.pixelSize: Theme.fontBody
                lineHeight: 1.25
            }
        }

        ListView {
            id: list
            objectName: "chooserList"
            x: Theme.spacingLarge
            y: body.y + body.height + Theme.spacingLarge
            width: parent.width - 2 * Theme.spacingLarge
            height: footer.y - y - Theme.spacingLarge
            clip: true
            spacing: 4
            boundsBehavior: Flickable.StopAtBounds
            model: RobotLibrary.robots
            currentIndex: chooser.highlighted

            delegate: Rectangle {
                id: row

                required property var modelData
                required property int index
                readonly property bool current: ListView.isCurrentItem

                objectName: "newRobotSource_" + modelData.id
                width: ListView.view.width
                height: 46
                radius: Theme.radiusSmall
                color: current ? Theme.accentSoft : rowMouse.containsMouse ? Theme.surfaceHigh
                                                                           : Theme.surfaceAlt
                border.width: current ? 1 : 0
                border.color: Theme.accent

                Column {
                    x: 10
                    width: parent.width - 20
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2

                    AppText {
                        width: parent.width
                        elide: Text.ElideRight
                        text: row.modelData.name
                        color: row.current ? Theme.accentBright : Theme.textPrimary
                        font.pixelSize: Theme.fontBody
                        font.bold: true
                    }

                    AppText {
                        width: parent.width
                        elide: Text.ElideRight
                        text: (row.modelData.userRobot === true ? "Your robot" : "Factory robot")
                              + " · " + row.modelData.joints.length
                              + (row.modelData.joints.length === 1 ? " servo" : " servos")
                        color: Theme.textMuted
                        font.pixelSize: Theme.fontTiny
                    }
                }

                MouseArea {
                    id: rowMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: chooser.choose(row.index)
                }
            }
        }

        Item {
            id: footer
            x: Theme.spacingLarge
            y: card.height - height - Theme.spacingLarge
            width: parent.width - 2 * Theme.spacingLarge
            height: 32

            Row {
                anchors.right: parent.right
                spacing: Theme.spacingSmall

                AppButton {
                    objectName: "cancelButton"
                    variant: "secondary"
                    text: "Cancel"
                    onClicked: chooser.close()
                }

                AppButton {
                    objectName: "acceptButton"
                    variant: "primary"
                    text: "Start from this robot"
                    onClicked: chooser.choose(chooser.highlighted)
                }
            }
        }
    }
}
