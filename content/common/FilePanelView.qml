pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Qt.labs.folderlistmodel
import TolvekArm

// The file panel itself (FilePanel loads it): a modal card over the window with the folder
// shown in the path bar, its contents, and in "save" mode the name to save under.
//
// - "open": a file of the filter is picked (double-click, Return, or "Open").
// - "save": the name typed, in the folder shown; it survives going from folder to folder. A
//   click on a file takes its name. Return in the name field saves.
// - "folder": the folder shown is the one handed over, never the highlighted subfolder.
//
// A double-click or Return on a folder opens it; Backspace or Alt+Up goes to the parent folder.
// Escape cancels. The panel stays open when it hands over a path: the owner closes it once the
// file is written (a question about replacing a file comes first and may send the user back).
Item {
    id: panel

    property string mode: "save"
    property string title: ""
    property string acceptText: mode === "open" ? "Open" : "Save"
    // Shell patterns of the files listed, e.g. ["*.orvane"], and how the filter reads.
    property var nameFilters: []
    property string filterLabel: ""
    // Added to a typed name that does not end in it already (without the dot).
    property string defaultSuffix: ""
    // A line under the list in "folder" mode: what is saved in the folder shown.
    property string hint: ""

    // The folder shown, as a plain absolute path, and the name typed.
    property string folder: ""
    property alias fileName: nameField.text
    property bool opened: false

    signal accepted(string path)
    signal rejected()

    // The keyboard is the panel's while it is open; on close it goes back where it was.
    property Item focusBeforeOpen: null

    readonly property bool saving: mode === "save"
    readonly property bool choosingFolder: mode === "folder"
    // The entry under the highlight: {name, path, isFolder}, or null.
    readonly property var current: list.currentIndex >= 0 && list.currentIndex < folderModel.count
                                   ? entryAt(list.currentIndex) : null

    // The path the accept button would hand over now ("" when it would do nothing).
    readonly property string chosenPath: {
        if (choosingFolder)
            return folder
        if (!saving)
            return current && !current.isFolder ? current.path : ""
        const name = nameField.text.trim()
        if (name === "")
            return ""
        const path = name.startsWith("/") ? name : (folder === "/" ? "" : folder) + "/" + name
        if (defaultSuffix === "" || path.toLowerCase().endsWith("." + defaultSuffix.toLowerCase()))
            return path
        return path + "." + defaultSuffix
    }

    function open(startFolder, name) {
        if (!opened)
            focusBeforeOpen = Window.activeFocusItem
        showFolder(startFolder)
        nameField.text = name
        opened = true
        if (saving) {
            nameField.forceActiveFocus()
            // The name without its suffix is selected, ready to be typed over.
            const dot = name.lastIndexOf(".")
            nameField.select(0, dot > 0 ? dot : name.length)
        } else {
            list.forceActiveFocus()
        }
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

    function reject() {
        close()
        rejected()
    }

    function accept() {
        const path = chosenPath
        if (path === "")
            return
        // A typed name that is a folder opens that folder.
        if (saving && FileLocations.isFolder(path)) {
            showFolder(path)
            nameField.text = ""
            return
        }
        accepted(path)
    }

    function showFolder(path) {
        const local = FileLocations.localPath(path)
        folder = local !== "" && FileLocations.isFolder(local) ? local : FileLocations.homeFolder
        list.currentIndex = -1
    }

    function goUp() {
        if (folder !== "/")
            showFolder(FileLocations.folderOf(folder))
    }

    function entryAt(index) {
        return {
            name: folderModel.get(index, "fileName"),
            path: FileLocations.localPath(folderModel.get(index, "filePath")),
            isFolder: folderModel.get(index, "fileIsDir")
        }
    }

    // A click takes a file's name in "save" mode.
    function highlight(index) {
        list.currentIndex = index
        const entry = entryAt(index)
        if (saving && !entry.isFolder)
            nameField.text = entry.name
    }

    // A double-click or Return on an entry: a folder opens, a file is chosen.
    function activate(index) {
        const entry = entryAt(index)
        if (entry.isFolder) {
            showFolder(entry.path)
            return
        }
        if (choosingFolder)
            return
        highlight(index)
        accept()
    }

    enabled: opened
    visible: opened

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Escape)
            panel.reject()
        // Nothing typed while the panel is open reaches the page underneath.
        event.accepted = true
    }

    FolderListModel {
        id: folderModel
        folder: panel.folder === "" ? "" : FileLocations.urlOf(panel.folder)
        nameFilters: panel.nameFilters
        showDirsFirst: true
        showDotAndDotDot: false
        showHidden: false
        showFiles: !panel.choosingFolder
        caseSensitive: false
        sortCaseSensitive: false
    }

    Rectangle {
        objectName: "scrim"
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
        objectName: "filePanelCard"
        anchors.centerIn: parent
        width: Math.min(760, panel.width - 120)
        height: Math.min(560, panel.height - 100)
        radius: Theme.radiusLarge
        color: Theme.surface
        border.width: 1
        border.color: Theme.borderStrong

        AppText {
            id: titleText
            objectName: "panelTitle"
            x: Theme.spacingLarge
            y: Theme.spacingLarge
            width: parent.width - 2 * Theme.spacingLarge
            text: panel.title
            color: Theme.textPrimary
            font.pixelSize: Theme.fontTitle
            font.bold: true
            elide: Text.ElideRight
        }

        Item {
            id: pathRow
            x: Theme.spacingLarge
            y: titleText.y + titleText.height + Theme.spacing
            width: parent.width - 2 * Theme.spacingLarge
            height: 30

            AppButton {
                id: upButton
                objectName: "upButton"
                height: parent.height
                implicitWidth: 64
                text: "↑ Up"
                tip: "The folder that holds this one (Backspace)"
                enabled: panel.folder !== "/"
                onClicked: panel.goUp()
            }

            AppButton {
                id: homeButton
                objectName: "homeButton"
                anchors.left: upButton.right
                anchors.leftMargin: Theme.spacingSmall
                height: parent.height
                implicitWidth: 72
                text: "Home"
                tip: FileLocations.homeFolder
                onClicked: panel.showFolder(FileLocations.homeFolder)
            }

            Rectangle {
                anchors.left: homeButton.right
                anchors.leftMargin: Theme.spacingSmall
                anchors.right: parent.right
                height: parent.height
                radius: Theme.radiusSmall
                color: Theme.surfaceAlt
                border.width: 1
                border.color: Theme.border

                AppText {
                    objectName: "folderPath"
                    anchors.fill: parent
                    anchors.leftMargin: Theme.spacingSmall
                    anchors.rightMargin: Theme.spacingSmall
                    verticalAlignment: Text.AlignVCenter
                    text: panel.folder
                    color: Theme.textPrimary
                    font.family: Theme.monoFamily
                    font.pixelSize: Theme.fontSmall
                    elide: Text.ElideLeft
                }
            }
        }

        Rectangle {
            id: listFrame
            x: Theme.spacingLarge
            y: pathRow.y + pathRow.height + Theme.spacingSmall
            width: parent.width - 2 * Theme.spacingLarge
            height: Math.max(60, bottomArea.y - y - Theme.spacing)
            radius: Theme.radiusSmall
            color: Theme.backgroundDeep
            border.width: 1
            border.color: list.activeFocus ? Theme.accent : Theme.border

            ListView {
                id: list
                objectName: "entryList"
                anchors.fill: parent
                anchors.margins: 1
                clip: true
                model: folderModel
                currentIndex: -1
                activeFocusOnTab: true
                boundsBehavior: Flickable.StopAtBounds
                highlightMoveDuration: 0

                ScrollBar.vertical: ScrollBar {
                    policy: ScrollBar.AsNeeded
                }

                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                        if (list.currentIndex >= 0)
                            panel.activate(list.currentIndex)
                        else
                            panel.accept()
                        event.accepted = true
                    } else if (event.key === Qt.Key_Backspace
                               || (event.key === Qt.Key_Up && (event.modifiers & Qt.AltModifier))) {
                        panel.goUp()
                        event.accepted = true
                    } else if (event.key === Qt.Key_Down && list.currentIndex < 0 && list.count > 0) {
                        panel.highlight(0)
                        event.accepted = true
                    } else if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                        const next = list.currentIndex + (event.key === Qt.Key_Up ? -1 : 1)
                        if (next >= 0 && next < list.count)
                            panel.highlight(next)
                        event.accepted = true
                    }
                }

                delegate: Rectangle {
                    id: row
                    required property int index
                    required property string fileName
                    required property bool fileIsDir
                    objectName: "entry_" + fileName
                    width: ListView.view.width
                    height: 28
                    color: ListView.isCurrentItem ? Theme.accentSoft
                                                  : rowMouse.containsMouse ? Theme.surfaceHover
                                                                           : "transparent"

                    Rectangle {
                        id: glyph
                        x: Theme.spacingSmall + (14 - width) / 2
                        anchors.verticalCenter: parent.verticalCenter
                        // A folder is a wide accent tab, a file a narrow page.
                        width: row.fileIsDir ? 14 : 10
                        height: row.fileIsDir ? 11 : 13
                        radius: row.fileIsDir ? 2 : 1
                        color: row.fileIsDir ? Theme.accent : Theme.surfaceHigh
                        border.width: row.fileIsDir ? 0 : 1
                        border.color: Theme.textMuted
                    }

                    AppText {
                        anchors.left: parent.left
                        anchors.leftMargin: 2 * Theme.spacingSmall + 14
                        anchors.right: parent.right
                        anchors.rightMargin: Theme.spacing
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.fileName + (row.fileIsDir ? "/" : "")
                        color: row.fileIsDir ? Theme.textPrimary : Theme.textSecondary
                        font.pixelSize: Theme.fontBody
                        elide: Text.ElideMiddle
                    }

                    MouseArea {
                        id: rowMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: {
                            list.forceActiveFocus()
                            panel.highlight(row.index)
                        }
                        onDoubleClicked: panel.activate(row.index)
                    }
                }
            }

            AppText {
                objectName: "emptyFolderText"
                anchors.centerIn: parent
                visible: list.count === 0
                text: panel.choosingFolder ? "No folders here" : "Nothing to show in this folder"
                color: Theme.textMuted
                font.pixelSize: Theme.fontSmall
            }
        }

        Item {
            id: bottomArea
            x: Theme.spacingLarge
            y: card.height - height - Theme.spacingLarge
            width: parent.width - 2 * Theme.spacingLarge
            height: footer.y + footer.height

            // The name, or what is saved in the folder; "open" needs neither.
            Item {
                id: nameRow
                width: parent.width
                height: panel.saving || panel.choosingFolder ? 30 : 0
                visible: height > 0

                AppText {
                    id: nameCaption
                    visible: panel.saving
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Name"
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSmall
                    font.bold: true
                }

                TextField {
                    id: nameField
                    objectName: "nameField"
                    visible: panel.saving
                    anchors.left: nameCaption.right
                    anchors.leftMargin: Theme.spacing
                    anchors.right: parent.right
                    height: parent.height
                    leftPadding: 8
                    rightPadding: 8
                    topPadding: 0
                    bottomPadding: 0
                    verticalAlignment: TextInput.AlignVCenter
                    selectByMouse: true
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                    color: Theme.textPrimary
                    selectionColor: Theme.accentDeep
                    selectedTextColor: Theme.textPrimary

                    background: Rectangle {
                        radius: Theme.radiusSmall
                        color: Theme.surfaceAlt
                        border.width: 1
                        border.color: nameField.activeFocus ? Theme.accent : Theme.border
                    }

                    Keys.onReturnPressed: panel.accept()
                    Keys.onEnterPressed: panel.accept()
                    Keys.onDownPressed: list.forceActiveFocus()
                }

                AppText {
                    objectName: "panelHint"
                    visible: !panel.saving
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    text: panel.choosingFolder ? panel.hint : ""
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSmall
                    elide: Text.ElideMiddle
                }
            }

            Item {
                id: footer
                y: nameRow.height > 0 ? nameRow.height + Theme.spacing : 0
                width: parent.width
                height: 32

                AppText {
                    objectName: "filterLabel"
                    anchors.left: parent.left
                    anchors.right: buttons.left
                    anchors.rightMargin: Theme.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    text: panel.filterLabel
                    color: Theme.textMuted
                    font.pixelSize: Theme.fontTiny
                    elide: Text.ElideRight
                }

                Row {
                    id: buttons
                    anchors.right: parent.right
                    spacing: Theme.spacingSmall

                    AppButton {
                        objectName: "cancelButton"
                        variant: "secondary"
                        text: "Cancel"
                        onClicked: panel.reject()
                    }

                    AppButton {
                        objectName: "acceptButton"
                        variant: "primary"
                        text: panel.acceptText
                        enabled: panel.chosenPath !== ""
                        onClicked: panel.accept()
                    }
                }
            }
        }
    }
}
