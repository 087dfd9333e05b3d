pragma ComponentBehavior: Bound
import QtQuick
import TolvekArm
import Orvane.Common

// The recent projects, newest first: a click on one asks to open it; an entry whose file is gone
// is dimmed, marked "missing" and can only be removed (×).
Item {
    id: root

    // Each entry: {path, name, missing}.
    property var projects: []

    signal projectRequested(string path)

    ListView {
        id: list
        objectName: "recentList"
        anchors.fill: parent
        clip: true
        spacing: 2
        boundsBehavior: Flickable.StopAtBounds
        model: root.projects

        delegate: Rectangle {
            id: entry

            required property var modelData
            required property int index
            readonly property bool missing: modelData.missing

            objectName: "recentEntry_" + index
            width: ListView.view.width
            height: 30
            radius: Theme.radiusSmall
            color: entryMouse.containsMouse && !missing ? Theme.surfaceAlt : "transparent"

            MouseArea {
                id: entryMouse
                anchors.fill: parent
                hoverEnabled: true
                enabled: !entry.missing
                cursorShape: Qt.PointingHandCursor
                onClicked: root.projectRequested(entry.modelData.path)
            }

            AppText {
                id: nameText
                objectName: "name"
                x: Theme.spacingSmall
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width * 0.45)
                elide: Text.ElideRight
                text: entry.modelData.name
                color: entry.missing ? Theme.textMuted : Theme.textPrimary
                font.pixelSize: Theme.fontSmall
                font.bold: !entry.missing
                font.strikeout: entry.missing
            }

            AppText {
                objectName: "folder"
                anchors.left: nameText.right
                anchors.leftMargin: Theme.spacingSmall
                anchors.right: missingTag.visible ? missingTag.left : removeButton.left
                anchors.rightMargin: Theme.spacingSmall
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideMiddle
                text: {
                    const path = entry.modelData.path
                    return path.substring(0, path.lastIndexOf("/"))
                }
                color: Theme.textMuted
                opacity: entry.missing ? 0.7 : 1
                font.pixelSize: Theme.fontTiny
            }

            AppText {
                id: missingTag
                objectName: "missingTag"
                anchors.right: removeButton.left
                anchors.rightMargin: Theme.spacingSmall
                anchors.verticalCenter: parent.verticalCenter
                visible: entry.missing
                text: "missing"
                color: Theme.warning
                font.pixelSize: Theme.fontTiny
                font.bold: true
            }

            // Removes the entry from the list; the file itself is not touched.
            Rectangle {
                id: removeButton
                objectName: "removeButton"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                radius: Theme.radiusSmall
                visible: entry.missing || entryMouse.containsMouse || removeMouse.containsMouse
                color: removeMouse.containsMouse ? Theme.surfaceHigh : "transparent"

                AppText {
                    anchors.centerIn: parent
                    text: "×"
                    color: removeMouse.containsMouse ? Theme.textPrimary : Theme.textMuted
                    font.pixelSize: 15
                }

                MouseArea {
                    id: removeMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: ProjectDocument.removeRecent(entry.modelData.path)
                }
            }
        }
    }

    ThinScrollBar {
        objectName: "recentBar"
        flickable: list
        anchors.right: list.right
        anchors.top: list.top
        anchors.bottom: list.bottom
    }

    Column {
        objectName: "emptyRecent"
        anchors.centerIn: parent
        width: parent.width
        visible: list.count === 0
        spacing: 4

        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "No recent projects yet"
            color: Theme.textSecondary
            font.pixelSize: Theme.fontBody
        }

        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Projects you save or open appear here."
            color: Theme.textMuted
            font.pixelSize: Theme.fontSmall
        }
    }
}
