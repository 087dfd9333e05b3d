import QtQuick
import TolvekArm

// The Live switch: a small toggle with its state beside it ("Live off", "Connecting to …",
// "Live on ⟨port⟩", "Lost ⟨port⟩"), Stop while live (Escape too), and the offer to upload the
// live firmware when the board does not answer as live. `recordShown` adds "Record pose" (R).
Row {
    id: root

    property bool recordShown: false
    // The most room the state's text takes; a long port name is shortened in its middle.
    property int textWidth: 280

    readonly property string liveState: LiveControl.state
    readonly property color tone: liveState === "live" ? Theme.success
                                : liveState === "connecting" ? Theme.warning
                                : liveState === "lost" ? Theme.danger
                                : Theme.textMuted

    spacing: Theme.spacingSmall

    Rectangle {
        id: switchBody
        objectName: "liveSwitch"
        anchors.verticalCenter: parent.verticalCenter
        width: track.width + stateLabel.width + 26
        height: 24
        radius: height / 2
        color: switchMouse.containsMouse ? Theme.surfaceHover : Theme.surfaceAlt
        border.width: 1
        border.color: root.liveState === "off" ? Theme.border : Theme.fade(root.tone, 0.45)

        // On while live or connecting.
        readonly property bool on: root.liveState === "live" || root.liveState === "connecting"

        Rectangle {
            id: track
            objectName: "liveTrack"
            x: 6
            anchors.verticalCenter: parent.verticalCenter
            width: 26
            height: 14
            radius: 7
            color: switchBody.on ? Theme.fade(root.tone, 0.35) : Theme.surfaceHigh
            border.width: 1
            border.color: switchBody.on ? root.tone : Theme.borderStrong

            Rectangle {
                objectName: "liveKnob"
                x: switchBody.on ? parent.width - width - 2 : 2
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                radius: 5
                color: switchBody.on ? root.tone : Theme.textMuted

                Behavior on x {
                    NumberAnimation { duration: 90 }
                }
            }
        }

        AppText {
            id: stateLabel
            objectName: "liveStateText"
            anchors.left: track.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.textWidth)
            elide: Text.ElideMiddle
            text: LiveControl.stateText
            color: root.liveState === "off" ? Theme.textSecondary : root.tone
            font.pixelSize: Theme.fontTiny
            font.bold: root.liveState !== "off"
        }

        MouseArea {
            id: switchMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: LiveControl.toggle()
        }

        AppToolTip {
            visible: switchMouse.containsMouse
            text: switchBody.on ? "Turn Live off: the arm holds or goes limp, as the robot's setting says"
                                : "Live: the real servos follow the playhead and the robot's calibration"
        }
    }

    AppButton {
        objectName: "liveStopButton"
        anchors.verticalCenter: parent.verticalCenter
        width: 60
        height: 24
        visible: LiveControl.live
        variant: "secondary"
        danger: true
        text: "Stop"
        tip: "Release every servo at once   Esc"
        onClicked: LiveControl.stop()
    }

    AppButton {
        objectName: "recordPoseButton"
        anchors.verticalCenter: parent.verticalCenter
        height: 24
        visible: root.recordShown && LiveControl.live
        variant: "ghost"
        text: "Record pose"
        tip: "Add the arm's jogged pose at the playhead, one block per servo that moved   R"
        onClicked: LiveControl.recordPose()
    }

    AppButton {
        objectName: "liveUploadButton"
        anchors.verticalCenter: parent.verticalCenter
        height: 24
        visible: LiveControl.firmwareOffered
        variant: "primary"
        text: "Upload live firmware"
        tip: "Build the live firmware for this robot and upload it to the board"
        onClicked: LiveControl.uploadFirmware()
    }
}
