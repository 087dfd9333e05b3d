import QtQuick
import TolvekArm
import Orvane.Common

// The navigation rail: logo with the project's file name and unsaved marker, Home and Blocks
// with the nested Code entry, and the Robot entry with the current model's name at the bottom.
Rectangle {
    id: sidebar

    signal robotModelRequested()

    width: Theme.sidebarWidth
    color: Theme.surface

    Rectangle {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: Theme.border
    }

    Column {
        id: primary
        anchors.top: parent.top
        anchors.left: parent.left
        width: Theme.sidebarWidth
        spacing: 2

        Item {
            id: logo
            width: parent.width
            height: 76

            Rectangle {
                anchors.centerIn: parent
                width: 40
                height: 40
                radius: 11
                color: Theme.accentSoft
                border.width: 1
                border.color: Theme.accent

                AppText {
                    anchors.centerIn: parent
                    text: "OV"
                    color: Theme.accentBright
                    font.pixelSize: 15
                    font.bold: true
                    font.letterSpacing: 0.5
                }

                // The project has unsaved changes.
                Rectangle {
                    objectName: "unsavedDot"
                    x: parent.width - width / 2 - 2
                    y: -height / 2 + 2
                    width: 9
                    height: 9
                    radius: 4.5
                    color: Theme.warning
                    border.width: 2
                    border.color: Theme.surface
                    visible: ProjectDocument.modified
                }
            }

            // The project's file, in the space under the tile.
            AppText {
                objectName: "projectName"
                anchors.horizontalCenter: parent.horizontalCenter
                y: parent.height - height - 2
                width: Theme.sidebarWidth - 12
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                // The rail is narrow: the name without its ".orvane".
                text: ProjectDocument.fileName.replace(/\.orvane$/, "")
                      + (ProjectDocument.modified ? " •" : "")
                color: ProjectDocument.modified ? Theme.textSecondary : Theme.textMuted
                font.pixelSize: Theme.fontTiny
            }
        }

        NavButton {
            objectName: "navHome"
            iconName: "home"
            label: "Home"
            active: Navigation.currentModule === Navigation.moduleHome
            onClicked: Navigation.showModule(Navigation.moduleHome)
        }

        NavButton {
            objectName: "navBlocks"
            iconName: "blocks"
            label: "Blocks"
            active: Navigation.currentModule === Navigation.moduleBlocks
            onClicked: Navigation.showModule(Navigation.moduleBlocks)
        }

        NavButton {
            id: codeEntry
            objectName: "navCode"
            iconName: "code"
            label: "Code"
            sub: true
            visible: Navigation.blocksSectionActive
            active: Navigation.currentModule === Navigation.moduleCode
            accent: Sketch.codeUpToDate ? Theme.accent : Theme.warning
            onClicked: Navigation.showModule(Navigation.moduleCode)

            Rectangle {
                objectName: "outdatedDot"
                x: parent.width - 14 - width
                y: 10
                width: 6
                height: 6
                radius: 3
                color: Theme.warning
                visible: !Sketch.codeUpToDate && MovementPlan.blockCount > 0
            }
        }
    }

    Column {
        id: robotSection
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.spacingSmall
        width: Theme.sidebarWidth
        spacing: 4

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Theme.sidebarWidth - 24
            height: 1
            color: Theme.border
        }

        Item {
            width: 1
            height: 6
        }

        NavButton {
            objectName: "navRobot"
            iconName: "robot"
            label: "Robot"
            onClicked: sidebar.robotModelRequested()
        }

        AppText {
            objectName: "modelName"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Theme.sidebarWidth - 12
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: RobotLibrary.currentModelName
            color: Theme.textMuted
            font.pixelSize: Theme.fontTiny
        }
    }
}
