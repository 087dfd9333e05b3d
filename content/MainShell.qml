import QtQuick
import TolvekArm
import Orvane.Common
import Orvane.Nav
import Orvane.Home
import Orvane.Blocks
import Orvane.Code

// The whole content of the window: the navigation rail, the module area, and above everything
// the drag proxy, the drag ghost and the dialog layer. The modules are created once and only
// shown or hidden, so their state survives navigation.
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

    // A question, a message or a file panel is open: the project shortcuts wait.
    readonly property bool asking: saveQuestion.opened || recoveryQuestion.opened || errorBox.opened
                                   || replaceQuestion.opened || openPanel.opened || savePanel.opened
                                   || codeModule.asking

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
        saveQuestion.open()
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
            replaceQuestion.open()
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
        errorBox.text = message
        errorBox.open()
    }

    // Called by the window when it is asked to close: true when it may.
    function mayClose() {
        commitEntry()
        // Recovered work waits for an answer: a clean exit would remove it.
        if (recoveryQuestion.opened)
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
            recoveryQuestion.open()
    }

    Component.onCompleted: offerRecovery()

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
            onRobotModelRequested: robotDialog.open()
        }

        Item {
            id: moduleArea
            objectName: "moduleArea"
            width: parent.width - sidebar.width
            height: parent.height

            HomeModule {
                objectName: "homeModule"
                anchors.fill: parent
                visible: AppState.currentModule === AppState.moduleHome
                onOpenBlocksRequested: AppState.showModule(AppState.moduleBlocks)
                onOpenRobotSelector: robotDialog.open()
                onNewProjectRequested: shell.newProject()
                onOpenProjectRequested: shell.chooseProjectToOpen()
                onSaveProjectRequested: shell.saveProject()
                onRecentProjectRequested: path => shell.openProject(path)
            }

            BlocksModule {
                objectName: "blocksModule"
                anchors.fill: parent
                visible: AppState.currentModule === AppState.moduleBlocks
                onRobotModelRequested: robotDialog.open()
            }

            CodeModule {
                id: codeModule
                objectName: "codeModule"
                anchors.fill: parent
                visible: AppState.currentModule === AppState.moduleCode
                covered: robotDialog.opened || shell.asking
                onRobotModelRequested: robotDialog.open()
                onProblem: message => shell.tell(message)
            }
        }
    }

    // Carries every drag to its drop target: sources only report the pointer to AppState.
    Item {
        id: dragProxy
        objectName: "dragProxy"
        z: 1000
        x: AppState.dragX
        y: AppState.dragY
        width: 1
        height: 1
        Drag.hotSpot.x: 0
        Drag.hotSpot.y: 0
        Drag.keys: ["tolvekarm.palette"]
    }

    Connections {
        target: AppState
        // The key must be set before the drag starts: drop areas read it when the drag enters.
        function onDragKindChanged() {
            dragProxy.Drag.keys = AppState.dragKind === AppState.dragBlock ? ["tolvekarm.block"]
                                                                          : ["tolvekarm.palette"]
            dragProxy.Drag.active = AppState.dragging
        }
        function onDropRequested() { dragProxy.Drag.drop() }
    }

    DragGhost {
        objectName: "dragGhost"
        z: 1001
        // Left of the pointer where the right of it has no room (the trash bin at the edge).
        x: AppState.dragX + 12 + width <= shell.width ? AppState.dragX + 12 : AppState.dragX - 12 - width
        y: AppState.dragY + 12
        visible: AppState.dragging
    }

    RobotModelDialog {
        id: robotDialog
        objectName: "robotDialog"
        z: 2000
        anchors.fill: parent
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
    ConfirmDialog {
        id: replaceQuestion
        objectName: "replaceProjectQuestion"
        z: 2100
        anchors.fill: parent
        title: "Replace “" + shell.pendingSavePath.substring(shell.pendingSavePath.lastIndexOf("/") + 1) + "”?"
        text: "A file of that name is already in " + FileLocations.folderOf(shell.pendingSavePath)
              + ". Replacing it overwrites what it holds."
        acceptText: "Replace"
        cancelText: "Cancel"
        onAccepted: {
            const path = shell.pendingSavePath
            shell.pendingSavePath = ""
            shell.writeProjectAs(path)
        }
        onCanceled: {
            shell.pendingSavePath = ""
            if (!savePanel.opened)
                shell.afterSaveAs = null
        }
    }

    ConfirmDialog {
        id: saveQuestion
        objectName: "saveQuestion"
        z: 2100
        anchors.fill: parent
        title: "Save changes to “" + ProjectDocument.fileName + "”?"
        text: "Your changes are lost if you don't save them."
        acceptText: "Save"
        discardText: "Discard"
        cancelText: "Cancel"
        onAccepted: {
            const action = shell.pendingAction
            shell.pendingAction = null
            shell.saveProject(action)
        }
        onDiscarded: {
            const action = shell.pendingAction
            shell.pendingAction = null
            action()
        }
        onCanceled: shell.pendingAction = null
    }

    ConfirmDialog {
        id: recoveryQuestion
        objectName: "recoveryQuestion"
        z: 2100
        anchors.fill: parent
        title: "Restore the unsaved work from your last session?"
        text: "The program did not close normally last time. A copy of the work that was not saved was kept."
        acceptText: "Restore"
        discardText: "Discard"
        onAccepted: ProjectDocument.restoreRecovery()
        onDiscarded: ProjectDocument.discardRecovery()
    }

    ConfirmDialog {
        id: errorBox
        objectName: "errorBox"
        z: 2200
        anchors.fill: parent
        title: "Something went wrong"
        acceptText: "OK"
    }
}
