pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import TolvekArm
import Orvane.Common

// The board row of the Code view: Build, the port, Upload with its progress and Cancel, what the
// last build or upload said, the sketch's flash and SRAM use, and the serial monitor's switch.
Rectangle {
    id: root

    // The monitor panel is shown.
    property bool monitorShown: false
    // Whether a build or an upload may start now (the plan has a sketch).
    property bool sketchReady: true

    signal buildRequested()
    signal uploadRequested()
    signal monitorToggled()
    signal lineRequested(int line)
    signal sketchbookRequested()

    readonly property bool busy: BoardConnection.busy

    // The ports are read only while the row is on screen.
    Binding {
        target: BoardConnection
        property: "portsWatched"
        value: root.visible
    }
    readonly property int portIndex: {
        const ports = BoardConnection.ports
        for (let i = 0; i < ports.length; ++i)
            if (ports[i].path === BoardConnection.port)
                return i
        return -1
    }

    function grouped(n) {
        let digits = String(n)
        let text = ""
        while (digits.length > 3) {
            text = " " + digits.slice(-3) + text
            digits = digits.slice(0, -3)
        }
        return digits + text
    }

    height: 40
    radius: Theme.radiusSmall
    color: Theme.surface
    border.width: 1
    border.color: Theme.border

    Row {
        id: actions
        x: Theme.spacingSmall
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacingSmall

        AppButton {
            objectName: "buildButton"
            anchors.verticalCenter: parent.verticalCenter
            height: 28
            variant: "secondary"
            text: "Build"
            tip: "Compile the sketch for the Arduino Uno (Ctrl+B)"
            enabled: !root.busy && root.sketchReady
            onClicked: root.buildRequested()
        }

        ComboBox {
            id: portPicker
            objectName: "portPicker"
            anchors.verticalCenter: parent.verticalCenter
            width: 250
            height: 28
            enabled: !root.busy
            model: BoardConnection.ports
            textRole: "description"
            currentIndex: root.portIndex
            displayText: currentIndex >= 0 ? currentText
                       : BoardConnection.port !== "" ? BoardConnection.port + " (not connected)"
                       : count > 0 ? "Choose the board's port" : "No board connected"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSmall
            hoverEnabled: true
            leftPadding: 10
            rightPadding: 26
            onActivated: index => BoardConnection.port = BoardConnection.ports[index].path

            // Drawn as the app's other controls: a dark field with a thin border, a chevron.
            contentItem: Text {
                objectName: "portText"
                text: portPicker.displayText
                font: portPicker.font
                color: !portPicker.enabled ? Theme.textMuted
                     : portPicker.currentIndex >= 0 ? Theme.textPrimary : Theme.textSecondary
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }

            indicator: Text {
                x: portPicker.width - width - 10
                anchors.verticalCenter: parent.verticalCenter
                text: "▾"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSmall
                color: portPicker.enabled ? Theme.textSecondary : Theme.textMuted
            }

            background: Rectangle {
                objectName: "portBackground"
                radius: Theme.radiusSmall
                color: !portPicker.enabled ? "transparent"
                     : portPicker.pressed || portPicker.popup.visible ? Theme.surfaceHigh
                     : portPicker.hovered ? Theme.surfaceHover : Theme.surfaceAlt
                border.width: 1
                border.color: portPicker.enabled && (portPicker.hovered || portPicker.popup.visible)
                              ? Theme.borderStrong : Theme.border
            }

            delegate: ItemDelegate {
                id: portEntry
                required property int index
                required property var modelData
                objectName: "portEntry_" + index
                width: portPicker.width
                height: 30
                highlighted: portPicker.highlightedIndex === index
                hoverEnabled: true
                contentItem: Text {
                    text: portEntry.modelData.description
                    font: portPicker.font
                    color: portPicker.currentIndex === portEntry.index ? Theme.accentBright
                                                                       : Theme.textPrimary
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
                background: Rectangle {
                    color: portEntry.highlighted || portEntry.hovered ? Theme.surfaceHover
                                                                      : "transparent"
                    radius: Theme.radiusSmall
                }
            }

            popup.background: Rectangle {
                objectName: "portPopupBackground"
                radius: Theme.radiusSmall
                color: Theme.surfaceHigh
                border.width: 1
                border.color: Theme.borderStrong
            }
        }

        AppButton {
            objectName: "uploadButton"
            anchors.verticalCenter: parent.verticalCenter
            height: 28
            variant: "primary"
            text: "Upload"
            tip: "Build when needed and upload to the board on the chosen port"
            enabled: !root.busy && root.sketchReady
            onClicked: root.uploadRequested()
        }

        ProgressBar {
            id: progressBar
            objectName: "boardProgress"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.busy
            width: 140
            from: 0
            to: 1
            value: BoardConnection.progress
            // The theme's track and an accent fill that grows from the left.
            background: Rectangle {
                implicitWidth: 140
                implicitHeight: 6
                radius: 3
                color: Theme.surfaceHigh
                border.width: 1
                border.color: Theme.border
            }
            contentItem: Item {
                implicitWidth: 140
                implicitHeight: 6
                Rectangle {
                    objectName: "boardProgressFill"
                    width: parent.width * progressBar.visualPosition
                    height: parent.height
                    radius: 3
                    color: Theme.accent
                }
            }
        }

        AppButton {
            objectName: "cancelBoardButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.busy
            height: 28
            variant: "ghost"
            danger: true
            text: "Cancel"
            onClicked: BoardConnection.cancel()
        }
    }

    // What the last build or upload said; a compiler error shows its line in the sketch.
    AppText {
        id: status
        objectName: "boardStatus"
        anchors.left: actions.right
        anchors.leftMargin: Theme.spacing
        anchors.right: extras.left
        anchors.rightMargin: Theme.spacingSmall
        anchors.verticalCenter: parent.verticalCenter
        text: BoardConnection.activity === "building" ? "Building…"
            : BoardConnection.activity === "uploading" ? "Uploading to " + BoardConnection.port + "…"
            : BoardConnection.statusText
        color: BoardConnection.statusKind === "error" ? Theme.danger
             : BoardConnection.statusKind === "ok" ? Theme.success
             : Theme.textSecondary
        font.pixelSize: Theme.fontSmall
        font.underline: BoardConnection.errorLine > 0 && statusHover.hovered
        elide: Text.ElideRight
        maximumLineCount: 2
        wrapMode: Text.Wrap

        // Hovering shows the whole text and the tools' own words; it takes no clicks.
        HoverHandler {
            id: statusHover
            cursorShape: BoardConnection.errorLine > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
        }

        // A compiler error's line is shown in the sketch on a click.
        TapHandler {
            enabled: BoardConnection.errorLine > 0
            onTapped: root.lineRequested(BoardConnection.errorLine)
        }

        AppToolTip {
            objectName: "statusTip"
            visible: statusHover.hovered && (status.truncated || BoardConnection.statusDetails !== "")
            maximumTextWidth: 520
            text: status.text
                  + (BoardConnection.statusDetails !== "" ? "\n\n" + BoardConnection.statusDetails : "")
        }
    }

    Row {
        id: extras
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacingSmall
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacingSmall

        AppButton {
            objectName: "retrySlowButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: BoardConnection.canRetrySlow && !root.busy
            height: 28
            variant: "secondary"
            text: "Retry at 57 600"
            tip: "Upload again at 57 600 baud, for boards with an older bootloader"
            onClicked: BoardConnection.retryUploadSlow()
        }

        AppButton {
            objectName: "sketchbookButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: BoardConnection.libraryMissing && !root.busy
            height: 28
            variant: "secondary"
            text: "Sketchbook…"
            tip: "The Arduino sketchbook folder: " + BoardConnection.sketchbookFolder
            onClicked: root.sketchbookRequested()
        }

        AppText {
            objectName: "sizeReadout"
            anchors.verticalCenter: parent.verticalCenter
            visible: BoardConnection.flashBytes > 0
            text: "Flash " + root.grouped(BoardConnection.flashBytes) + " / "
                  + root.grouped(BoardConnection.flashLimit) + " B · SRAM "
                  + root.grouped(BoardConnection.sramBytes) + " / "
                  + root.grouped(BoardConnection.sramLimit) + " B"
            color: Theme.textMuted
            font.pixelSize: Theme.fontTiny
        }

        AppButton {
            objectName: "monitorButton"
            anchors.verticalCenter: parent.verticalCenter
            height: 28
            variant: root.monitorShown ? "primary" : "ghost"
            text: "Monitor"
            tip: root.monitorShown ? "Close the serial monitor" : "Show the board's serial output"
            onClicked: root.monitorToggled()
        }
    }
}
