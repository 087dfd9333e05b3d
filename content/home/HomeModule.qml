import QtQuick
import TolvekArm
import Orvane.Common

// The landing page: brand bar with the project and its commands, robot carousel, welcome note
// and recent projects. It is made once and only hidden while another module is open, so the
// current slide stays. The note is the project's.
Item {
    id: home

    signal openBlocksRequested()
    signal openRobotSelector()
    // The project commands, run by the shell (which asks about unsaved changes first).
    signal newProjectRequested()
    signal openProjectRequested()
    signal saveProjectRequested()
    signal recentProjectRequested(string path)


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
            id: brandName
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

        // The project: its file and whether it has unsaved changes.
        Rectangle {
            id: divider
            anchors.left: brandName.right
            anchors.leftMargin: Theme.spacing
            anchors.verticalCenter: parent.verticalCenter
            width: 1
            height: 36
            color: Theme.border
        }

        Column {
            objectName: "projectInfo"
            anchors.left: divider.right
            anchors.leftMargin: Theme.spacing
            anchors.right: projectCommands.left
            anchors.rightMargin: Theme.spacing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3

            Row {
                spacing: Theme.spacingSmall

                AppText {
                    text: "PROJECT"
                    color: Theme.textMuted
                    font.pixelSize: Theme.fontTiny
                    font.bold: true
                    font.letterSpacing: 0.6
                }

                Row {
                    id: unsavedMark
                    objectName: "unsavedMark"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: ProjectDocument.modified
                    spacing: 5

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 7
                        height: 7
                        radius: 3.5
                        color: Theme.warning
                    }

                    AppText {
                        text: "Unsaved changes"
                        color: Theme.warning
                        font.pixelSize: Theme.fontTiny
                        font.bold: true
                    }
                }
            }

            AppText {
                objectName: "projectFileName"
                width: parent.width
                elide: Text.ElideMiddle
                text: ProjectDocument.fileName
                color: Theme.textPrimary
                font.pixelSize: Theme.fontBody
                font.bold: true
            }
        }

        // Sized to their labels: the bar is narrow in the smallest window.
        Row {
            id: projectCommands
            anchors.right: brandActions.left
            anchors.rightMargin: Theme.spacing
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacingSmall

            AppButton {
                objectName: "newProjectButton"
                width: implicitContentWidth + 32
                variant: "ghost"
                text: "New"
                tip: "New project (Ctrl+N)"
                onClicked: home.newProjectRequested()
            }

            AppButton {
                objectName: "openProjectButton"
                width: implicitContentWidth + 32
                variant: "ghost"
                text: "Open…"
                tip: "Open a project (Ctrl+O)"
                onClicked: home.openProjectRequested()
            }

            AppButton {
                objectName: "saveProjectButton"
                width: implicitContentWidth + 32
                variant: "secondary"
                text: "Save"
                tip: "Save (Ctrl+S) · Save as: Ctrl+Shift+S"
                onClicked: home.saveProjectRequested()
            }
        }

        Row {
            id: brandActions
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

            Flickable {
                id: noteView
                objectName: "welcomeNoteView"
                anchors.fill: parent
                clip: true
                pixelAligned: true
                contentWidth: width
                contentHeight: note.implicitHeight

                TextEdit {
                    id: note
                    objectName: "welcomeNote"
                    // The project's note. Typing writes it back; the document's value comes back
                    // unchanged, which leaves the text, the cursor and the field's undo alone. A
                    // new or opened project brings its own note.
                    text: ProjectDocument.note
                    onTextChanged: ProjectDocument.note = text
                    width: noteView.width
                    height: Math.max(implicitHeight, noteView.height)
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    activeFocusOnTab: true
                    leftPadding: 4
                    color: Theme.textSecondary
                    selectionColor: Theme.accentDeep
                    selectedTextColor: Theme.textPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody

                    // The line with the cursor stays in view.
                    onCursorRectangleChanged: {
                        const top = cursorRectangle.y
                        const bottom = top + cursorRectangle.height
                        if (top <= noteView.contentY)
                            noteView.contentY = top
                        else if (bottom >= noteView.contentY + noteView.height)
                            noteView.contentY = bottom - noteView.height
                    }
                }
            }

            ThinScrollBar {
                objectName: "welcomeNoteBar"
                flickable: noteView
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
            }
        }

        PanelCard {
            objectName: "recentCard"
            x: welcomeCard.width + Theme.spacing
            width: parent.width - x
            height: parent.height
            title: "Recent projects"
            subtitle: "click one to open it"
            accent: Theme.accentBright

            RecentProjectList {
                anchors.fill: parent
                // Read again whenever the page is shown, so a file deleted meanwhile shows as
                // missing.
                projects: home.visible ? ProjectDocument.recentProjects : []
                onProjectRequested: path => home.recentProjectRequested(path)
            }
        }
    }
}
