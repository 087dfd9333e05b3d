pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import TolvekArm
import Orvane.Common
import Orvane.Blocks

// The generated sketch: the cached text with line numbers and colours, the buttons that
// convert, copy and clear it, and whether it still matches the timeline. The badge and the
// text follow the cache; the banner and the problem list follow the live plan. "Copy code" and
// "Save sketch…" put out the sketch shown, regenerating it first when it is outdated; they wait
// while the plan has errors.
Item {
    id: root

    // Empty only before the first generation and after "Clear".
    readonly property bool hasCode: Sketch.generatedCode !== ""
    // The live plan has errors, whatever the cached text says.
    readonly property bool blocked: MovementPlan.errorCount > 0
    // The robot model as a plain record (its fields are not known to the type checker).
    readonly property var robot: RobotLibrary.currentModel

    readonly property string hardwareReadout: {
        const model = RobotLibrary.currentModel
        const address = Math.round(Number(model.i2cAddress)).toString(16).toUpperCase()
        return Texts.unbroken(RobotLibrary.currentModelName) + " · " + model.driver + " @ 0x"
            + address + " · " + model.controller
    }

    // A rejection stays a rejection while the plan has errors; once the plan is valid, the
    // rejection shown is merely outdated.
    readonly property string badgeState: !hasCode ? "neutral"
                                       : !Sketch.codeValid && !nowValid ? "error"
                                       : Sketch.codeUpToDate ? "ok"
                                       : "warning"
    readonly property string badgeText: !hasCode ? "NOT GENERATED"
                                      : !Sketch.codeValid && !nowValid ? "PLAN REJECTED"
                                      : Sketch.codeUpToDate
                                        ? "MATCHES TIMELINE · " + Sketch.codeGeneratedAt
                                        : "OUTDATED – REGENERATE"

    // "Copied" stays on the copy button until 1.4 s after the last click.
    Timer {
        id: copyFeedback
        objectName: "copyFeedback"
        interval: 1400
        repeat: false
    }

    // For tests.
    readonly property alias sketchPanel: sketchPanel
    // The sketch panel or the question about replacing a sketch is open.
    readonly property bool asking: sketchPanel.opened || replaceQuestion.opened || sketchbookPanel.opened
    // Why "Copy code" and "Save sketch…" wait.
    readonly property string blockedTip: "Fix the plan's problems first: a plan with errors has no sketch."

    // The sketch file last saved; "Saved to …" shows for a few seconds after that.
    property string savedSketchPath: ""

    Timer {
        id: saveFeedback
        objectName: "saveFeedback"
        interval: 4000
        repeat: false
    }

    // The folder chosen for the sketch folder, while the question about replacing is open.
    property string pendingSketchFolder: ""

    // The entry being typed in is stored first, as Return would store it.
    function commitEntry() {
        Entries.commitFocused(Window.activeFocusItem)
    }

    // Makes the view show the live plan's sketch when what it shows is outdated or a rejection;
    // false while the plan has errors.
    function showCurrentSketch() {
        commitEntry()
        if (!Sketch.codeUpToDate || !Sketch.codeValid)
            Sketch.regenerateCode()
        return Sketch.codeUpToDate && Sketch.codeValid
    }

    function convert() {
        commitEntry()
        Sketch.regenerateCode()
    }

    // Puts the sketch shown on the clipboard, once it is the live plan's.
    function copyCode() {
        if (!showCurrentSketch())
            return
        editor.copyToClipboard()
        copyFeedback.restart()
    }

    // Shows the live plan's sketch, then asks where to save it.
    function chooseSketchFolder() {
        if (!showCurrentSketch())
            return
        sketchPanel.open(FileLocations.startFolder("sketches", ProjectDocument.filePath), "")
    }

    // Reported by the shell's error box.
    signal problem(string message)

    // Writes the sketch into `folder` (a path or a file URL), after asking when a sketch of that
    // name is there already. The sketch panel calls it; so do tests.
    function saveSketchTo(folder) {
        if (ProjectDocument.sketchExists(folder)) {
            pendingSketchFolder = folder
            replaceQuestion.open()
            return
        }
        writeSketch(folder)
    }

    // A failure shows in the shell's error box.
    function writeSketch(folder) {
        if (!showCurrentSketch())
            return false
        sketchPanel.close()
        if (!ProjectDocument.exportSketch(folder))
            return false
        FileLocations.rememberFolder("sketches", folder)
        savedSketchPath = ProjectDocument.sketchPath(folder)
        saveFeedback.restart()
        return true
    }

    // Sizes the buttons for their longer label, so the row does not shift when a label changes.
    TextMetrics {
        id: regenerateMetrics
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSmall
        font.bold: true
        text: "Regenerate"
    }
    TextMetrics {
        id: copyMetrics
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSmall
        text: "Copy code"
    }
    TextMetrics {
        id: copiedMetrics
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSmall
        text: "Copied"
    }

    // A rejection notice is shown, and the live plan has no errors any more.
    readonly property bool nowValid: hasCode && !Sketch.codeValid && !blocked

    // A dialog or a question over the module (the shell's, or the one about replacing a sketch)
    // holds the keyboard: the find keys wait until it is answered.
    property bool covered: false

    // A finding about the robot model was clicked in the problem list.
    signal robotModelRequested()

    readonly property bool findKeysActive: visible && hasCode && !covered && !asking

    // Ctrl+F finds in the sketch; F3 and Shift+F3 walk the matches, wherever the focus is.
    Shortcut {
        sequence: "Ctrl+F"
        enabled: root.findKeysActive
        onActivated: editor.openFind()
    }
    Shortcut {
        sequence: "F3"
        enabled: root.findKeysActive && editor.findOpen
        onActivated: editor.findNext()
    }
    Shortcut {
        sequence: "Shift+F3"
        enabled: root.findKeysActive && editor.findOpen
        onActivated: editor.findPrevious()
    }

    // The board: build, upload and the serial monitor. Each works on the live plan's sketch.
    property bool monitorShown: false

    function buildSketch() {
        if (showCurrentSketch())
            BoardConnection.build(Sketch.generatedCode)
    }

    function uploadSketch() {
        if (!showCurrentSketch())
            return
        // With no port chosen and one Uno plugged in, that is the board.
        const ports = BoardConnection.ports
        const unos = []
        for (let i = 0; i < ports.length; ++i)
            if (ports[i].isUno)
                unos.push(ports[i].path)
        if (BoardConnection.port === "" && unos.length === 1)
            BoardConnection.port = unos[0]
        monitorShown = true
        BoardConnection.upload(Sketch.generatedCode)
    }

    function toggleMonitor() {
        if (monitorShown) {
            BoardConnection.closeMonitor()
            monitorShown = false
            return
        }
        monitorShown = true
        BoardConnection.openMonitor(Sketch.generatedCode)
    }

    readonly property bool buildKeyActive: visible && !covered && !asking && !BoardConnection.busy

    Shortcut {
        sequence: "Ctrl+B"
        enabled: root.buildKeyActive
        onActivated: root.buildSketch()
    }

    // The focused sketch text accepts the shortcut override of every key, so the shortcut above
    // never fires while it has the keyboard; the key press it leaves unused comes up here.
    Keys.onPressed: event => {
        if (event.key === Qt.Key_B && event.modifiers === Qt.ControlModifier && root.buildKeyActive) {
            root.buildSketch()
            event.accepted = true
        }
    }

    Item {
        id: header
        objectName: "header"
        x: Theme.spacing
        y: Theme.spacing
        width: Math.max(0, root.width - 2 * Theme.spacing)
        height: 58

        Column {
            anchors.left: parent.left
            anchors.right: savedNote.visible ? savedNote.left : saveSketchButton.left
            anchors.rightMargin: Theme.spacing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            AppText {
                objectName: "title"
                width: parent.width
                text: "Arduino code"
                color: Theme.textPrimary
                font.pixelSize: Theme.fontTitle
                font.bold: true
                elide: Text.ElideRight
            }

            // Too long for one line in a narrow window, it takes a second line of the header.
            AppText {
                objectName: "hardwareReadout"
                width: parent.width
                text: root.hardwareReadout
                color: Theme.textMuted
                font.pixelSize: Theme.fontTiny
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }

        AppText {
            id: savedNote
            objectName: "savedNote"
            anchors.right: saveSketchButton.left
            anchors.rightMargin: Theme.spacingSmall
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 320)
            visible: saveFeedback.running
            elide: Text.ElideMiddle
            text: "Saved to " + root.savedSketchPath
            color: Theme.success
            font.pixelSize: Theme.fontTiny
        }

        // Beside the existing controls, which keep their places.
        AppButton {
            id: saveSketchButton
            objectName: "saveSketchButton"
            anchors.right: controls.left
            anchors.rightMargin: Theme.spacingSmall
            anchors.verticalCenter: parent.verticalCenter
            variant: "secondary"
            text: "Save sketch…"
            tip: "Save " + ProjectDocument.sketchName + "/" + ProjectDocument.sketchName + ".ino in a folder"
            enabled: !root.blocked
            onClicked: root.chooseSketchFolder()
        }

        Row {
            id: controls
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacingSmall

            StatusPill {
                objectName: "statusBadge"
                anchors.verticalCenter: parent.verticalCenter
                state_: root.badgeState
                text: root.badgeText
            }

            AppButton {
                objectName: "generateButton"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(implicitWidth, Math.ceil(regenerateMetrics.advanceWidth) + 28)
                variant: "primary"
                text: Sketch.codeUpToDate && root.hasCode ? "Regenerate" : "Convert"
                onClicked: root.convert()
            }

            AppButton {
                id: copyButton
                objectName: "copyButton"
                anchors.verticalCenter: parent.verticalCenter
                // As wide as the longer label, so nothing moves while it reads "Copied".
                width: Math.max(implicitWidth, Math.ceil(Math.max(copyMetrics.advanceWidth,
                                                                  copiedMetrics.advanceWidth)) + 28)
                variant: "secondary"
                text: copyFeedback.running ? "Copied" : "Copy code"
                enabled: root.hasCode && !root.blocked
                onClicked: root.copyCode()
            }

            AppButton {
                objectName: "clearButton"
                anchors.verticalCenter: parent.verticalCenter
                variant: "ghost"
                danger: true
                text: "Clear"
                enabled: root.hasCode
                onClicked: Sketch.clearCode()
            }
        }

        // The reasons the two buttons wait while the plan has errors.
        BlockedTip {
            objectName: "saveSketchBlockedTip"
            target: saveSketchButton
            shown: root.blocked
            text: root.blockedTip
        }

        BlockedTip {
            objectName: "copyBlockedTip"
            target: copyButton
            shown: root.hasCode && root.blocked
            text: root.blockedTip
        }
    }

    BoardBar {
        id: boardBar
        objectName: "boardBar"
        x: Theme.spacing
        y: header.y + header.height
        width: Math.max(0, root.width - 2 * Theme.spacing)
        monitorShown: root.monitorShown
        sketchReady: !root.blocked
        onBuildRequested: root.buildSketch()
        onUploadRequested: root.uploadSketch()
        onMonitorToggled: root.toggleMonitor()
        onLineRequested: line => editor.showLineAtTop(Math.max(0, line - 4))
        onSketchbookRequested: sketchbookPanel.open(BoardConnection.sketchbookFolder, "")
    }

    // Shown while the plan has errors; it takes no room otherwise.
    Rectangle {
        id: banner
        objectName: "problemBanner"
        x: Theme.spacing
        y: boardBar.y + boardBar.height + Theme.spacingSmall
        width: Math.max(0, root.width - 2 * Theme.spacing)
        height: root.blocked ? 44 : 0
        visible: root.blocked
        radius: Theme.radiusSmall
        color: Theme.dangerSoft
        border.width: 1
        border.color: Theme.fade(Theme.danger, 0.5)

        AppText {
            id: warningSign
            objectName: "warningSign"
            anchors.left: parent.left
            anchors.leftMargin: Theme.spacing
            anchors.verticalCenter: parent.verticalCenter
            text: "⚠"
            color: Theme.danger
            font.pixelSize: 16
            font.bold: true
        }

        AppText {
            objectName: "bannerText"
            anchors.left: warningSign.right
            anchors.leftMargin: Theme.spacingSmall
            anchors.right: backButton.left
            anchors.rightMargin: Theme.spacing
            anchors.verticalCenter: parent.verticalCenter
            text: MovementPlan.errorCount
                  + (MovementPlan.errorCount === 1 ? " problem" : " problems")
                  + " must be fixed before an executable sketch is generated."
            color: Theme.textPrimary
            font.pixelSize: Theme.fontSmall
            elide: Text.ElideRight
        }

        AppButton {
            id: backButton
            objectName: "backToBlocksButton"
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacing
            anchors.verticalCenter: parent.verticalCenter
            height: 26
            variant: "secondary"
            text: "Back to Blocks"
            onClicked: Navigation.showModule(Navigation.moduleBlocks)
        }
    }

    // A rejection notice is shown but the plan has become valid: offer the sketch at once.
    Rectangle {
        id: validNotice
        objectName: "validNotice"
        x: Theme.spacing
        y: banner.y + banner.height
        width: Math.max(0, root.width - 2 * Theme.spacing)
        height: root.nowValid ? 44 : 0
        visible: root.nowValid
        radius: Theme.radiusSmall
        color: Theme.successSoft
        border.width: 1
        border.color: Theme.fade(Theme.success, 0.5)

        AppText {
            id: validSign
            anchors.left: parent.left
            anchors.leftMargin: Theme.spacing
            anchors.verticalCenter: parent.verticalCenter
            text: "✓"
            color: Theme.success
            font.pixelSize: 16
            font.bold: true
        }

        AppText {
            objectName: "validNoticeText"
            anchors.left: validSign.right
            anchors.leftMargin: Theme.spacingSmall
            anchors.right: validConvertButton.left
            anchors.rightMargin: Theme.spacing
            anchors.verticalCenter: parent.verticalCenter
            text: "The plan is valid now. Convert it to replace this notice with the sketch."
            color: Theme.textPrimary
            font.pixelSize: Theme.fontSmall
            elide: Text.ElideRight
        }

        AppButton {
            id: validConvertButton
            objectName: "validConvertButton"
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacing
            anchors.verticalCenter: parent.verticalCenter
            height: 26
            variant: "primary"
            text: "Convert"
            onClicked: root.convert()
        }
    }

    Item {
        id: contentArea
        objectName: "contentArea"
        x: Theme.spacing
        y: validNotice.y + validNotice.height + (root.blocked || root.nowValid ? Theme.spacing : 0)
        width: Math.max(0, root.width - 2 * Theme.spacing)
        height: Math.max(0, root.height - y - Theme.spacing)

        UploadCard {
            id: uploadCard
            objectName: "uploadCard"
            visible: root.hasCode && Sketch.codeValid
            width: editor.width
        }

        CodeEditorView {
            id: editor
            objectName: "codeEditor"
            visible: root.hasCode
            y: uploadCard.visible ? uploadCard.height + Theme.spacingSmall : 0
            width: problemPanel.visible ? Math.max(0, parent.width - problemPanel.width - Theme.spacing)
                                        : parent.width
            height: Math.max(0, parent.height - y
                                - (monitorPanel.visible ? monitorPanel.height + Theme.spacingSmall : 0))
            text: Sketch.generatedCode
            onFindRequested: {
                if (root.findKeysActive)
                    editor.openFind()
            }
        }

        MonitorPanel {
            id: monitorPanel
            objectName: "monitorPanel"
            visible: root.monitorShown
            y: parent.height - height
            width: editor.visible ? editor.width : parent.width
            height: Math.min(200, Math.max(120, parent.height * 0.3))
            onCloseRequested: root.toggleMonitor()
            onReconnectRequested: BoardConnection.openMonitor(Sketch.generatedCode)
        }

        Rectangle {
            id: problemPanel
            objectName: "problemPanel"
            visible: root.blocked && root.hasCode
            anchors.right: parent.right
            width: 340
            height: parent.height
            color: Theme.surface
            radius: Theme.radiusSmall
            border.width: 1
            border.color: Theme.border

            SectionHeader {
                id: problemHeading
                objectName: "problemHeading"
                x: Theme.spacing
                y: Theme.spacing
                width: Math.max(0, parent.width - 2 * Theme.spacing)
                text: "Blocking problems"
            }

            ListView {
                id: issueList
                objectName: "issueList"
                x: Theme.spacing
                y: problemHeading.y + problemHeading.height + Theme.spacingSmall
                width: Math.max(0, parent.width - 2 * Theme.spacing)
                height: Math.max(0, parent.height - y - Theme.spacing)
                clip: true
                spacing: 6
                boundsBehavior: Flickable.StopAtBounds
                model: CodeView.issueRows

                ScrollBar.vertical: ScrollBar {
                    policy: ScrollBar.AsNeeded
                }

                // The blocks the issue is about above it; a click shows the first of them in
                // Blocks, selected.
                delegate: Column {
                    id: issueEntry
                    required property var modelData
                    readonly property string blockLabel: modelData.blockLabel
                    width: ListView.view.width
                    spacing: 2

                    AppText {
                        objectName: "issueBlockLabel"
                        width: parent.width
                        visible: text !== ""
                        text: issueEntry.blockLabel
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontTiny
                        font.bold: true
                        elide: Text.ElideRight
                    }

                    IssueRow {
                        objectName: "issueRow"
                        width: parent.width
                        issue: issueEntry.modelData
                        onActivated: blockId => {
                            Navigation.showModule(Navigation.moduleBlocks)
                            Selection.selectBlock(blockId)
                        }
                        onRobotModelRequested: root.robotModelRequested()
                    }
                }
            }
        }

        Rectangle {
            objectName: "emptyState"
            visible: !root.hasCode
            anchors.fill: parent
            color: Theme.surface
            radius: Theme.radiusSmall
            border.width: 1
            border.color: Theme.border

            Column {
                anchors.centerIn: parent
                width: Math.max(0, parent.width - 2 * Theme.spacing)
                spacing: Theme.spacing

                AppText {
                    objectName: "emptyTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "No sketch yet"
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontTitle
                    font.bold: true
                }

                AppText {
                    objectName: "emptyText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "Convert the timeline to generate an Arduino sketch for the\n"
                          + root.robot.servoType + " servos on the " + root.robot.driver + "."
                    color: Theme.textMuted
                    font.pixelSize: Theme.fontSmall
                }

                AppButton {
                    objectName: "convertTimelineButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    variant: "primary"
                    text: "Convert timeline"
                    onClicked: root.convert()
                }
            }
        }
    }

    // Over the whole window, like the shell's panels.
    FilePanel {
        id: sketchPanel
        objectName: "sketchPanel"
        parent: root.Window.contentItem
        z: 2050
        anchors.fill: parent
        mode: "folder"
        title: "Choose where to save the sketch folder “" + ProjectDocument.sketchName + "”"
        hint: "Saves " + ProjectDocument.sketchName + "/" + ProjectDocument.sketchName
              + ".ino in the folder shown"
        onAccepted: path => root.saveSketchTo(path)
        onFailed: message => root.problem(message)
    }

    // Where the build takes the Arduino libraries from.
    FilePanel {
        id: sketchbookPanel
        objectName: "sketchbookPanel"
        parent: root.Window.contentItem
        z: 2050
        anchors.fill: parent
        mode: "folder"
        title: "Choose the Arduino sketchbook folder"
        hint: "The build takes libraries from its “libraries” folder"
        onAccepted: path => BoardConnection.sketchbookFolder = path
        onFailed: message => root.problem(message)
    }

    // Over the whole window, like the shell's dialogs.
    ConfirmDialog {
        id: replaceQuestion
        objectName: "replaceQuestion"
        parent: root.Window.contentItem
        z: 2100
        anchors.fill: parent
        title: "Replace the existing sketch “" + ProjectDocument.sketchName + ".ino”?"
        text: ProjectDocument.sketchPath(root.pendingSketchFolder) + " is there already."
        acceptText: "Replace"
        cancelText: "Cancel"
        onAccepted: {
            root.writeSketch(root.pendingSketchFolder)
            root.pendingSketchFolder = ""
        }
        onCanceled: root.pendingSketchFolder = ""
    }
}
