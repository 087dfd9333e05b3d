import QtQuick
import QtQuick.Controls.Basic
import TolvekArm
import Orvane.Common

// The landing page: brand bar, robot carousel, welcome note and gallery. It is made once and
// only hidden while another module is open, so the current slide and the note's edits stay.
Item {
    id: home

    signal openBlocksRequested()
    signal openRobotSelector()

    readonly property string welcomeText:
        "Build a movement sequence for the Tolvek-Arm Demo.\n"
        + "\n"
        + "1.  Open Blocks and drag Axis-1, Axis-2, Axis-3 or Gripper onto the timeline.\n"
        + "2.  Select a block to set its absolute target angle and duration.\n"
        + "3.  Open Code to generate and copy the Arduino sketch.\n"
        + "\n"
        + "Every edit is checked against the arm's limits and joint rules as you go.\n"
        + "Hardware settings live under Robot in the rail; this note is yours to rewrite."

    // Brand bar.
    Item {
        id: brandBar
        objectName: "brandBar"
        x: Theme.spacingLarge
        y: Theme.spacingLarge
        width: parent.width - 2 * Theme.spacingLarge
        height: 60

        Rectangle {
            id: mark
            anchors.verticalCenter: parent.verticalCenter
            width: 52
            height: 52
            radius: 14
            color: Theme.accentSoft
            border.width: 1
            border.color: Theme.accent

            AppText {
                anchors.centerIn: parent
                text: "OV"
                color: Theme.accentBright
                font.pixelSize: 19
                font.bold: true
            }
        }

        Column {
            anchors.left: mark.right
            anchors.leftMargin: Theme.spacing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1

            AppText {
                objectName: "productName"
                text: "Orvane"
                color: Theme.textPrimary
                font.pixelSize: Theme.fontDisplay
                font.bold: true
                font.letterSpacing: -0.4
            }

            AppText {
                text: "Robot Programmer"
                color: Theme.textMuted
                font.pixelSize: Theme.fontSmall
            }
        }

        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacingSmall

            StatusPill {
                objectName: "modelBadge"
                anchors.verticalCenter: parent.verticalCenter
                state_: "ok"
                text: RobotLibrary.currentModelName.toUpperCase()
            }

            AppButton {
                objectName: "openBlocksButton"
                anchors.verticalCenter: parent.verticalCenter
                variant: "primary"
                text: "Open Blocks"
                onClicked: home.openBlocksRequested()
            }
        }
    }

    RobotCarousel {
        id: carousel
        objectName: "robotCarousel"
        x: Theme.spacingLarge
        y: brandBar.y + brandBar.height + Theme.spacingLarge
        width: parent.width - 2 * Theme.spacingLarge
        height: Math.max(0, bottomRow.y - Theme.spacingLarge - 18 - y)
        onRobotSelected: modelId => RobotLibrary.selectModel(modelId)
        onOpenBlocks: home.openBlocksRequested()
        onOpenHardware: home.openRobotSelector()
    }

    Item {
        id: bottomRow
        objectName: "bottomRow"
        x: Theme.spacingLarge
        y: parent.height - Theme.spacingLarge - height
        width: parent.width - 2 * Theme.spacingLarge
        height: 190

        PanelCard {
            id: welcomeCard
            objectName: "welcomeCard"
            width: Math.round((bottomRow.width - Theme.spacing) * 0.58)
            height: parent.height
            title: "Welcome"
            subtitle: "editable – click to write your own notes"

            ScrollView {
                anchors.fill: parent
                clip: true

                TextArea {
                    objectName: "welcomeNote"
                    // Set once: from then on the text is the user's.
                    Component.onCompleted: text = home.welcomeText
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    padding: 0
                    background: null
                    color: Theme.textSecondary
                    selectionColor: Theme.accentDeep
                    selectedTextColor: Theme.textPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                }
            }
        }

        PanelCard {
            objectName: "galleryCard"
            x: welcomeCard.width + Theme.spacing
            width: parent.width - x
            height: parent.height
            title: "Gallery"
            subtitle: "reserved for your renders"
            accent: Theme.accentBright
        }
    }
}
