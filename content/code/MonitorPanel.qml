pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import TolvekArm
import Orvane.Common

// The serial monitor: the board's lines, each with the time it arrived, newest at the bottom.
// An unplugged board shows as disconnected here; the lines stay.
Rectangle {
    id: root

    signal closeRequested()
    signal reconnectRequested()

    readonly property string state_: BoardConnection.monitorState

    color: Theme.backgroundDeep
    radius: Theme.radiusSmall
    border.width: 1
    border.color: Theme.border

    Item {
        id: heading
        x: Theme.spacingSmall
        width: Math.max(0, parent.width - 2 * Theme.spacingSmall)
        height: 32

        AppText {
            objectName: "monitorTitle"
            anchors.left: parent.left
            anchors.right: buttons.left
            anchors.verticalCenter: parent.verticalCenter
            text: "Serial monitor · " + (root.state_ === "open"
                      ? BoardConnection.monitorPort + " at " + BoardConnection.monitorBaud + " baud"
                      : root.state_ === "disconnected"
                        ? "Disconnected: the board on " + BoardConnection.monitorPort + " went away"
                        : BoardConnection.monitorError !== "" ? BoardConnection.monitorError : "Closed")
            color: root.state_ === "disconnected" ? Theme.warning
                 : root.state_ === "closed" && BoardConnection.monitorError !== "" ? Theme.danger
                 : Theme.textSecondary
            font.pixelSize: Theme.fontSmall
            font.bold: true
            elide: Text.ElideRight
        }

        Row {
            id: buttons
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacingSmall

            AppButton {
                objectName: "monitorConnectButton"
                visible: root.state_ !== "open"
                height: 24
                variant: "secondary"
                text: "Connect"
                enabled: !BoardConnection.busy
                onClicked: root.reconnectRequested()
            }
            AppButton {
                objectName: "monitorClearButton"
                height: 24
                variant: "ghost"
                text: "Clear"
                onClicked: BoardConnection.clearMonitor()
            }
            AppButton {
                objectName: "monitorCloseButton"
                height: 24
                variant: "ghost"
                text: "Close"
                onClicked: root.closeRequested()
            }
        }
    }

    ListView {
        id: lines
        objectName: "monitorLines"
        x: Theme.spacingSmall
        y: heading.height
        width: Math.max(0, parent.width - 2 * Theme.spacingSmall)
        height: Math.max(0, parent.height - y - Theme.spacingSmall)
        clip: true
        model: BoardConnection.monitorLines
        boundsBehavior: Flickable.StopAtBounds
        onCountChanged: positionViewAtEnd()

        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
        }

        delegate: Row {
            id: line
            required property string time
            required property string text
            spacing: Theme.spacing

            AppText {
                text: line.time
                color: Theme.textMuted
                font.family: Theme.monoFamily
                font.pixelSize: Theme.fontSmall
            }
            AppText {
                text: line.text
                color: Theme.textPrimary
                font.family: Theme.monoFamily
                font.pixelSize: Theme.fontSmall
            }
        }
    }

    AppText {
        anchors.centerIn: lines
        visible: lines.count === 0
        text: root.state_ === "open" ? "Waiting for the board's lines…" : "No lines yet."
        color: Theme.textMuted
        font.pixelSize: Theme.fontSmall
    }
}
