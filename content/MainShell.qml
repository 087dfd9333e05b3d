import QtQuick
import TolvekArm
import Orvane.Common
import Orvane.Nav
import Orvane.Home

// The whole content of the window: the navigation rail, the module area, and above everything
// the drag proxy, the drag ghost and the dialog layer. The modules are created once and only
// shown or hidden, so their state survives navigation.
//
// Only what the window shows at start is made before its first frame: the rail and the home
// page. The other modules, the robot dialog and the questions are deferred parts, made one
// after the other in the background once the first frame is out, so that they are usually ready
// before they are needed; a part needed before then is finished at once (see DeferredPart).
//
// The shell also runs the project commands: New, Open, Save and Save As, with the question that
// keeps unsaved changes from being lost, the file panels and the error box. Each command first
// ends the entry being typed in, as Return does. The file panels call openFile(path) and
// saveProjectAs(path); tests call them the same way.
Item {
    id: shell

    // What to do once the unsaved changes are saved or discarded, and once a Save As succeeded.
    property var pendingAction: null
    property var afterSaveAs: null
    // The window may close: the user has answered the question.
    property bool closeApproved: false
    // The file panels, for tests.
    readonly property alias openPanel: openPanel
    readonly property alias savePanel: savePanel
    // The file Save As would replace, while the question about it is open.
    property string pendingSavePath: ""

    // The deferred parts once made (null before), in the order they are made in the background:
    // a BlocksModule, a RobotModelDialog, a CodeModule and ConfirmDialogs.
    readonly property var blocksModule: blocksPart.item
    readonly property var robotDialog: robotPart.item
    readonly property var codeModule: codePart.item
    readonly property var saveQuestion: saveQuestionPart.item
    readonly property var replaceQuestion: replaceQuestionPart.item
    readonly property var recoveryQuestion: recoveryQuestionPart.item
    readonly property var errorBox: errorBoxPart.item
    readonly property var deferredParts: [blocksPart, robotPart, codePart, saveQuestionPart,
                                          replaceQuestionPart, recoveryQuestionPart, errorBoxPart]
    // Every deferred part is made.
    readonly property bool partsMade: blocksModule !== null && robotDialog !== null
                                      && codeModule !== null && saveQuestion !== null
                                      && replaceQuestion !== null && recoveryQuestion !== null
                                      && errorBox !== null

    // The deferred parts are made in the background; tests turn this off to see a first use
    // that comes before.
    property bool makesPartsInBackground: true

    // The window has shown its first frame: what the first frame does not show may be made from
    // now on (views bind to this to make their hidden parts after it).
    property bool firstFrameShown: false

    // The board's state is read once the first frame is out: reading it starts the connection,
    // whose first look at the serial ports would hold the frame back. Live is off until then.
    property bool watchesBoard: false

    // Makes the next deferred part in the background; called once the first frame is out and
    // then each time a part is made.
    function prepareNextPart() {
        if (!makesPartsInBackground)
            return
        for (const part of deferredParts) {
            if (!part.item) {
                part.prepare()
                return
            }
        }
    }

    // Makes every deferred part now (tests that look into them call this first).
    function makeAllParts() {
        for (const part of deferredParts)
            part.make()
    }

    // The module being shown is made at once.
    function makeShownModule() {
        if (Navigation.currentModule === Navigation.moduleBlocks)
            blocksPart.make()
        else if (Navigation.currentModule === Navigation.moduleCode)
            codePart.make()
    }

    function openRobotDialog() {
        robotPart.make().open()
    }

    Connections {
        id: firstFrameWatch
        target: shell.Window.window
        // The first frame is being drawn: the background work starts after it.
        function onAfterAnimating() {
            firstFrameWatch.enabled = false
            backgroundStart.start()
        }
    }

    // Nothing starts in the background once the window is going.
    Component.onDestruction: backgroundStart.stop()

    Timer {
        id: backgroundStart
        interval: 0
        onTriggered: {
            shell.firstFrameShown = true
            shell.watchesBoard = true
            shell.prepareNextPart()
        }
    }

    // A question, a message or a file panel is open: the project shortcuts wait.
    readonly property bool asking: (saveQuestion?.opened ?? false) || (recoveryQuestion?.opened ?? false)
                                   || (errorBox?.opened ?? false) || (replaceQuestion?.opened ?? false)
                                   || openPanel.opened || savePanel.opened || (codeModule?.asking ?? false)

    Rectangle {
        anchors.fill: parent
        color: Theme.backgroundDeep
    }

    // Undo and redo wherever the focus is, except in a text field, which keeps its own.
    function textEntryHasFocus() {
        const item = Window.activeFocusItem
        return item instanceof TextInput || item instanceof TextEdit
    }

    Shortcut {
        sequences: ["Ctrl+Z"]
        context: Qt.ApplicationShortcut
        enabled: !shell.textEntryHasFocus() && !shell.asking
        onActivated: ProjectDocument.undo()
    }

    Shortcut {
        sequences: ["Ctrl+Shift+Z", "Ctrl+Y"]
        context: Qt.ApplicationShortcut
        enabled: !shell.textEntryHasFocus() && !shell.asking
        onActivated: ProjectDocument.redo()
    }

    // While live, Escape is Stop wherever the focus is: every servo is released at once (a drag
    // in progress ends too).
    Shortcut {
        sequences: ["Escape"]
        context: Qt.ApplicationShortcut
        enabled: shell.watchesBoard && LiveControl.live
        onActivated: {
            DragState.cancelGestures()
            LiveControl.stop()
        }
    }

    // The project commands work wherever the focus is, in text fields too.
    Shortcut {
        sequences: ["Ctrl+N"]
        context: Qt.ApplicationShortcut
        enabled: !shell.asking
        onActivated: shell.newProject()
    }

    Shortcut {
        sequences: ["Ctrl+O"]
        context: Qt.ApplicationShortcut
        enabled: !shell.asking
        onActivated: shell.chooseProjectToOpen()
    }

    Shortcut {
        sequences: ["Ctrl+S"]
        context: Qt.ApplicationShortcut
        enabled: !shell.asking
        onActivated: shell.saveProject()
    }

    Shortcut {
        sequences: ["Ctrl+Shift+S"]
        context: Qt.ApplicationShortcut
        enabled: !shell.asking
        onActivated: shell.chooseSaveLocation(null)
    }

    // A focused TextEdit (the sketch text, the welcome note) accepts the shortcut override of
    // every key, so the window's shortcuts above never fire while it has the keyboard. The key
    // press it leaves unused comes up to the shell, which runs the project command the shortcut
    // would have run.
    Keys.onPressed: event => {
        if (shell.asking)
            return
        const ctrl = event.modifiers & Qt.ControlModifier
        const shift = event.modifiers & Qt.ShiftModifier
        if (!ctrl || (event.modifiers & (Qt.AltModifier | Qt.MetaModifier)))
            return
        if (event.key === Qt.Key_S && shift)
            shell.chooseSaveLocation(null)
        else if (event.key === Qt.Key_S)
            shell.saveProject()
        else if (event.key === Qt.Key_N && !shift)
            shell.newProject()
        else if (event.key === Qt.Key_O && !shift)
            shell.chooseProjectToOpen()
        else
            return
        event.accepted = true
    }

    // Runs `action` at once when nothing is unsaved; otherwise asks first: Save saves and then
    // runs it, Discard runs it, Cancel drops it.
    function whenSaved(action) {
        commitEntry()
        if (!ProjectDocument.modified) {
            action()
            return
        }
        pendingAction = action
        saveQuestionPart.make().open()
    }

    // The entry being typed in is stored before a command looks at the project.
    function commitEntry() {
        Entries.commitFocused(Window.activeFocusItem)
    }

    function newProject() {
        whenSaved(() => ProjectDocument.newProject())
    }

    function chooseProjectToOpen() {
        whenSaved(() => openPanel.open(FileLocations.startFolder("projects", ProjectDocument.filePath), ""))
    }

    // A recent project: asks about unsaved changes, then opens it.
    function openProject(path) {
        whenSaved(() => shell.openFile(path))
    }

    // Opens at once; a refused file leaves the project as it was and shows why.
    function openFile(path) {
        openPanel.close()
        return ProjectDocument.open(path)
    }

    // Saves to the project's file, or asks for one; `then` runs once the project is saved.
    function saveProject(then) {
        commitEntry()
        if (ProjectDocument.filePath === "") {
            chooseSaveLocation(then ?? null)
            return
        }
        if (ProjectDocument.save() && then)
            then()
    }

    function chooseSaveLocation(then) {
        commitEntry()
        afterSaveAs = then
        // Offers the project's own name in its folder; an untitled one in the last folder used.
        const path = ProjectDocument.filePath
        const opened = path !== ""
            ? savePanel.open(FileLocations.folderOf(path), ProjectDocument.fileName)
            : savePanel.open(FileLocations.startFolder("projects", ""), ProjectDocument.fileName + ".orvane")
        if (!opened)
            afterSaveAs = null
    }

    // Saves as `path`; a different file that is there already is replaced only after asking.
    // The project's own file is not asked about.
    function saveProjectAs(path) {
        if (FileLocations.exists(path) && !FileLocations.sameFile(path, ProjectDocument.filePath)) {
            pendingSavePath = path
            replaceQuestionPart.make().open()
            return
        }
        writeProjectAs(path)
    }

    function writeProjectAs(path) {
        const then = afterSaveAs
        afterSaveAs = null
        savePanel.close()
        if (!ProjectDocument.saveAs(path))
            return
        FileLocations.rememberFolder("projects", FileLocations.folderOf(path))
        if (then)
            then()
    }

    function tell(message) {
        const box = errorBoxPart.make()
        box.text = message
        box.open()
    }

    // Called by the window when it is asked to close: true when it may.
    function mayClose() {
        commitEntry()
        // Recovered work waits for an answer: a clean exit would remove it.
        if (recoveryQuestion?.opened ?? false)
            return false
        if (closeApproved || !ProjectDocument.modified)
            return true
        // Once the user has answered what is being asked, closing asks about the changes.
        if (!shell.asking) {
            whenSaved(() => {
                shell.closeApproved = true
                shell.Window.window.close()
            })
        }
        return false
    }

    function offerRecovery() {
        if (ProjectDocument.recoveryAvailable)
            recoveryQuestionPart.make().open()
    }

    Component.onCompleted: {
        makeShownModule()
        offerRecovery()
    }

    Connections {
        target: ProjectDocument
        function onRecoveryAvailableChanged() { shell.offerRecovery() }
        // Every failed open, save or export says why.
        function onLastErrorChanged() {
            if (ProjectDocument.lastError === "")
                return
            shell.tell(ProjectDocument.lastError)
        }
    }

    Row {
        anchors.fill: parent
        spacing: 0

        NavSidebar {
            id: sidebar
            objectName: "navSidebar"
            width: Theme.sidebarWidth
            height: parent.height
            onRobotModelRequested: shell.openRobotDialog()
        }

        Item {
            id: moduleArea
            objectName: "moduleArea"
            width: parent.width - sidebar.width
            height: parent.height

            HomeModule {
                objectName: "homeModule"
                anchors.fill: parent
                visible: Navigation.currentModule === Navigation.moduleHome
                onOpenBlocksRequested: Navigation.showModule(Navigation.moduleBlocks)
                onOpenRobotSelector: shell.openRobotDialog()
                onNewProjectRequested: shell.newProject()
                onOpenProjectRequested: shell.chooseProjectToOpen()
                onSaveProjectRequested: shell.saveProject()
                onRecentProjectRequested: path => shell.openProject(path)
            }

            DeferredPart {
                id: blocksPart
                anchors.fill: parent
                onMade: shell.prepareNextPart()
                document: "Blocks/BlocksModule.qml"
                initialProperties: ({
                    objectName: "blocksModule",
                    visible: Qt.binding(() => Navigation.currentModule === Navigation.moduleBlocks)
                })
            }

            Connections {
                target: shell.blocksModule
                function onRobotModelRequested() { shell.openRobotDialog() }
            }

            DeferredPart {
                id: codePart
                anchors.fill: parent
                onMade: shell.prepareNextPart()
                document: "Code/CodeModule.qml"
                initialProperties: ({
                    objectName: "codeModule",
                    visible: Qt.binding(() => Navigation.currentModule === Navigation.moduleCode)
                })
            }

            Binding {
                target: shell.codeModule
                when: shell.codeModule !== null
                property: "covered"
                value: (shell.robotDialog?.opened ?? false) || shell.asking
            }

            Connections {
                target: shell.codeModule
                function onRobotModelRequested() { shell.openRobotDialog() }
                function onProblem(message) { shell.tell(message) }
            }
        }
    }

    // Live's word and Stop wherever the Live switch is not in view: what it holds back or why it
    // went off, and Stop in the other modules while live.
    Rectangle {
        id: liveStrip
        objectName: "liveStrip"
        readonly property bool switchInView: Navigation.currentModule === Navigation.moduleBlocks
                                             || (shell.robotDialog?.opened ?? false)
        readonly property bool stopShown: shell.watchesBoard && LiveControl.live && !switchInView
        z: 2500
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.horizontalCenterOffset: Theme.sidebarWidth / 2
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.spacingLarge
        visible: (shell.watchesBoard && LiveControl.banner !== "") || stopShown
        width: Math.min(shell.width - Theme.sidebarWidth - 2 * Theme.spacingLarge,
                        stripRow.implicitWidth + 2 * Theme.spacing)
        height: 40
        radius: Theme.radiusSmall
        color: Theme.surfaceHigh
        border.width: 1
        border.color: shell.watchesBoard && (LiveControl.state === "lost"
                                             || LiveControl.banner.startsWith("Not sent"))
                      ? Theme.danger : Theme.borderStrong

        Row {
            id: stripRow
            x: Theme.spacing
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacingSmall

            Loader {
                anchors.verticalCenter: parent.verticalCenter
                active: shell.watchesBoard
                visible: active && !liveStrip.switchInView && (LiveControl.live || LiveControl.firmwareOffered)
                // By its document: the switch and the controls it needs are read once it is shown.
                source: "Common/LiveSwitch.qml"
            }

            AppText {
                objectName: "liveBanner"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 640)
                elide: Text.ElideRight
                text: shell.watchesBoard ? LiveControl.banner : ""
                color: Theme.textPrimary
                font.pixelSize: Theme.fontSmall
            }
        }
    }

    // Carries every drag to its drop target: sources only report the pointer to DragState.
    Item {
        id: dragProxy
        objectName: "dragProxy"
        z: 1000
        x: DragState.dragX
        y: DragState.dragY
        width: 1
        height: 1
        Drag.hotSpot.x: 0
        Drag.hotSpot.y: 0
        Drag.keys: ["tolvekarm.palette"]
    }

    Connections {
        target: Navigation
        function onCurrentModuleChanged() { shell.makeShownModule() }
    }

    Connections {
        target: DragState
        // The key must be set before the drag starts: drop areas read it when the drag enters.
        function onDragKindChanged() {
            dragProxy.Drag.keys = DragState.dragKind === DragState.dragBlock ? ["tolvekarm.block"]
                                                                          : ["tolvekarm.palette"]
            dragProxy.Drag.active = DragState.dragging
        }
        function onDropRequested() { dragProxy.Drag.drop() }
    }

    DragGhost {
        objectName: "dragGhost"
        z: 1001
        // Left of the pointer where the right of it has no room (the trash bin at the edge).
        x: DragState.dragX + 12 + width <= shell.width ? DragState.dragX + 12 : DragState.dragX - 12 - width
        y: DragState.dragY + 12
        visible: DragState.dragging
    }

    DeferredPart {
        id: robotPart
        z: 2000
        anchors.fill: parent
        onMade: shell.prepareNextPart()
        document: "Nav/RobotModelDialog.qml"
        initialProperties: ({ objectName: "robotDialog" })
    }

    FilePanel {
        id: openPanel
        objectName: "openPanel"
        z: 2050
        anchors.fill: parent
        mode: "open"
        title: "Open project"
        nameFilters: ["*.orvane"]
        filterLabel: "Orvane projects (*.orvane)"
        onAccepted: path => {
            FileLocations.rememberFolder("projects", FileLocations.folderOf(path))
            shell.openFile(path)
        }
        onFailed: message => shell.tell(message)
    }

    FilePanel {
        id: savePanel
        objectName: "savePanel"
        z: 2050
        anchors.fill: parent
        mode: "save"
        title: "Save project as"
        nameFilters: ["*.orvane"]
        filterLabel: "Orvane projects (*.orvane)"
        defaultSuffix: "orvane"
        onAccepted: path => shell.saveProjectAs(path)
        onRejected: shell.afterSaveAs = null
        onFailed: message => shell.tell(message)
    }

    // Over the save panel: Cancel goes back to it, with the name as typed.
    DeferredPart {
        id: replaceQuestionPart
        z: 2100
        anchors.fill: parent
        onMade: shell.prepareNextPart()
        document: "Common/ConfirmDialog.qml"
        initialProperties: ({ objectName: "replaceProjectQuestion", acceptText: "Replace", cancelText: "Cancel" })
    }

    Binding {
        target: shell.replaceQuestion
        when: shell.replaceQuestion !== null
        property: "title"
        value: "Replace " + shell.pendingSavePath.substring(shell.pendingSavePath.lastIndexOf("/") + 1) + "?"
    }

    Binding {
        target: shell.replaceQuestion
        when: shell.replaceQuestion !== null
        property: "text"
        value: "A file of that name is already in " + FileLocations.folderOf(shell.pendingSavePath)
               + ". Replacing it overwrites what it holds."
    }

    Connections {
        target: shell.replaceQuestion
        function onAccepted() {
            const path = shell.pendingSavePath
            shell.pendingSavePath = ""
            shell.writeProjectAs(path)
        }
        function onCanceled() {
            shell.pendingSavePath = ""
            if (!savePanel.opened)
                shell.afterSaveAs = null
        }
    }

    DeferredPart {
        id: saveQuestionPart
        z: 2100
        anchors.fill: parent
        onMade: shell.prepareNextPart()
        document: "Common/ConfirmDialog.qml"
        initialProperties: ({
            objectName: "saveQuestion",
            title: Qt.binding(() => "Save changes to “" + ProjectDocument.fileName + "”?"),
            text: "Your changes are lost if you don't save them.",
            acceptText: "Save",
            discardText: "Discard",
            cancelText: "Cancel"
        })
    }

    Connections {
        target: shell.saveQuestion
        function onAccepted() {
            const action = shell.pendingAction
            shell.pendingAction = null
            shell.saveProject(action)
        }
        function onDiscarded() {
            const action = shell.pendingAction
            shell.pendingAction = null
            action()
        }
        function onCanceled() { shell.pendingAction = null }
    }

    DeferredPart {
        id: recoveryQuestionPart
        z: 2100
        anchors.fill: parent
        onMade: shell.prepareNextPart()
        document: "Common/ConfirmDialog.qml"
        initialProperties: ({
            objectName: "recoveryQuestion",
            title: "Restore the unsaved work from your last session?",
            text: "The program did not close normally last time. A copy of the work that was not saved was kept.",
            acceptText: "Restore",
            discardText: "Discard"
        })
    }

    Connections {
        target: shell.recoveryQuestion
        function onAccepted() { ProjectDocument.restoreRecovery() }
        function onDiscarded() { ProjectDocument.discardRecovery() }
    }

    DeferredPart {
        id: errorBoxPart
        z: 2200
        anchors.fill: parent
        onMade: shell.prepareNextPart()
        document: "Common/ConfirmDialog.qml"
        initialProperties: ({ objectName: "errorBox", title: "Something went wrong", acceptText: "OK" })
    }
}
