import QtQuick
import QtQuick.Dialogs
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
// keeps unsaved changes from being lost, the file dialogs and the error box. The file dialogs
// call openFile(path) and saveProjectAs(path); tests call them the same way.
Item {
    id: shell

    // What to do once the unsaved changes are saved or discarded, and once a Save As succeeded.
    property var pendingAction: null
    property var afterSaveAs: null
    // The window may close: the user has answered the question.
    property bool closeApproved: false
    // The file dialogs, for tests (they are not items).
    readonly property alias openDialog: openDialog
    readonly property alias saveDialog: saveDialog

    // A question, a message or a file dialog is open: the project shortcuts wait.
    readonly property bool asking: saveQuestion.opened || recoveryQuestion.opened || errorBox.opened
                                   || openDialog.visible || saveDialog.visible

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

    // Runs `action` at once when nothing is unsaved; otherwise asks first: Save saves and then
    // runs it, Discard runs it, Cancel drops it.
    function whenSaved(action) {
        if (!ProjectDocument.modified) {
            action()
            return
        }
        pendingAction = action
        saveQuestion.open()
    }

    function newProject() {
        whenSaved(() => ProjectDocument.newProject())
    }

    function chooseProjectToOpen() {
        whenSaved(() => openDialog.open())
    }

    // A recent project: asks about unsaved changes, then opens it.
    function openProject(path) {
        whenSaved(() => shell.openFile(path))
    }

    // Opens at once; a refused file leaves the project as it was and shows why.
    function openFile(path) {
        if (openDialog.visible)
            openDialog.close()
        return ProjectDocument.open(path)
    }

    // Saves to the project's file, or asks for one; `then` runs once the project is saved.
    function saveProject(then) {
        if (ProjectDocument.filePath === "") {
            chooseSaveLocation(then ?? null)
            return
        }
        if (ProjectDocument.save() && then)
            then()
    }

    function chooseSaveLocation(then) {
        afterSaveAs = then
        // Offers the project's own name in its folder.
        if (ProjectDocument.filePath !== "")
            saveDialog.selectedFile = folderOf(ProjectDocument.filePath) + "/" + ProjectDocument.fileName
        saveDialog.open()
    }

    function saveProjectAs(path) {
        const then = afterSaveAs
        afterSaveAs = null
        if (saveDialog.visible)
            saveDialog.close()
        if (ProjectDocument.saveAs(path) && then)
            then()
    }

    // Called by the window when it is asked to close: true when it may.
    function mayClose() {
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

    // The file dialogs start in the project's folder.
    function folderOf(path) {
        if (path === "")
            return ""
        const folder = path.substring(0, path.lastIndexOf("/"))
        return (folder.startsWith("/") ? "file://" : "file:///") + folder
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
            errorBox.text = ProjectDocument.lastError
            errorBox.open()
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
                objectName: "codeModule"
                anchors.fill: parent
                visible: AppState.currentModule === AppState.moduleCode
                covered: robotDialog.opened || shell.asking
                onRobotModelRequested: robotDialog.open()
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

    FileDialog {
        id: openDialog
        objectName: "openDialog"
        title: "Open project"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Orvane projects (*.orvane)"]
        currentFolder: shell.folderOf(ProjectDocument.filePath)
        onAccepted: shell.openFile(selectedFile)
    }

    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        title: "Save project as"
        fileMode: FileDialog.SaveFile
        nameFilters: ["Orvane projects (*.orvane)"]
        defaultSuffix: "orvane"
        currentFolder: shell.folderOf(ProjectDocument.filePath)
        onAccepted: shell.saveProjectAs(selectedFile)
        onRejected: shell.afterSaveAs = null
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
