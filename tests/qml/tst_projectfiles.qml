import QtQuick
import QtTest
import TolvekArm
import Orvane
import OrvaneTest

// Project files in the real window, with real keys and clicks: the commands and their
// shortcuts, the question before unsaved changes are replaced, the unsaved markers, the recent
// projects, refused files, the recovery offer and the sketch export. Here a test checks that
// the right file panel opened and then gives the shell the path the user would have picked,
// through the function the panel calls; tst_filepanel drives the panels themselves.
TestCase {
    id: testCase
    name: "ProjectFiles"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    property var window: null
    property var shell: null

    readonly property string titlePrefix: "Orvane Robot Programmer – Tolvek-Arm Demo – "

    function init() {
        for (const entry of ProjectDocument.recentProjects)
            ProjectDocument.removeRecent(entry.path)
        ProjectDocument.newProject()
        DragState.cancelDrag()
        Sketch.clearCode()
        Selection.clearSelection()
        Navigation.showModule("home")
        window = createTemporaryObject(appComponent, testCase)
        verify(window)
        shell = item("mainShell")
        // The parts the window does not show at start are made now rather than in the background.
        shell.makeAllParts()
        window.requestActivate()
        tryCompare(window, "active", true)
        waitForRendering(window.contentItem)
    }

    function item(name, parent) {
        const found = findChild(parent || window.contentItem, name)
        verify(found, name)
        return found
    }

    function click(target) {
        verify(target.visible, target.objectName + " is visible")
        verify(target.enabled, target.objectName + " is enabled")
        mouseClick(target, target.width / 2, target.height / 2)
    }

    function answer(dialogName, buttonName) {
        click(item(buttonName, item(dialogName)))
    }

    // The number of blocks stored in a project file.
    function blocksIn(path) {
        return JSON.parse(TestFiles.read(path)).plan.blocks.length
    }

    // A saved project `name` with `blocks` blocks and a note of its own; it becomes the open one.
    function makeProject(name, blocks, note) {
        ProjectDocument.newProject()
        for (let i = 0; i < blocks; ++i)
            MovementPlan.addBlock("axis1", 2 * i)
        ProjectDocument.note = note
        const path = TestFiles.path(name)
        verify(ProjectDocument.saveAs(path), ProjectDocument.lastError)
        return path
    }

    function test_ctrlSSavesOrAsksWhere() {
        const savePanel = shell.savePanel
        MovementPlan.addBlock("axis1", 0)
        keyClick(Qt.Key_S, Qt.ControlModifier)
        verify(savePanel.opened)             // an untitled project asks where
        verify(ProjectDocument.modified)
        savePanel.reject()
        verify(ProjectDocument.modified)

        keyClick(Qt.Key_S, Qt.ControlModifier)
        verify(savePanel.opened)
        const path = TestFiles.path("first.orvane")
        shell.saveProjectAs(TestFiles.url("first.orvane"))   // what the dialog hands over
        verify(!savePanel.opened)
        compare([ProjectDocument.filePath, ProjectDocument.modified], [path, false])
        compare(blocksIn(path), 1)

        // With a file, Ctrl+S saves at once, also from inside a text field.
        MovementPlan.addBlock("axis2", 1)
        const note = item("welcomeNote")
        mouseClick(note, 10, 8)
        verify(note.activeFocus)
        keyClick(Qt.Key_S, Qt.ControlModifier)
        verify(!savePanel.opened)
        compare([ProjectDocument.modified, blocksIn(path)], [false, 2])
        verify(note.activeFocus)

        // Save As always asks, offering the project's own file.
        keyClick(Qt.Key_S, Qt.ControlModifier | Qt.ShiftModifier)
        verify(savePanel.opened)
        compare(savePanel.folder + "/" + savePanel.fileName, TestFiles.path("first.orvane"))
        savePanel.reject()
        compare(ProjectDocument.filePath, path)
    }

    function test_commandsWithoutUnsavedChangesAskNothing() {
        const openPanel = shell.openPanel
        const path = makeProject("quiet.orvane", 2, "Quiet")
        keyClick(Qt.Key_N, Qt.ControlModifier)
        verify(!item("saveQuestion").opened)
        compare([MovementPlan.blockCount, ProjectDocument.fileName], [0, "Untitled"])

        keyClick(Qt.Key_O, Qt.ControlModifier)
        verify(!item("saveQuestion").opened)
        verify(openPanel.opened)
        verify(shell.openFile(path))
        verify(!openPanel.opened)
        compare([MovementPlan.blockCount, ProjectDocument.fileName], [2, "quiet.orvane"])

        // The Home page's buttons run the same commands.
        click(item("newProjectButton"))
        compare(MovementPlan.blockCount, 0)
        click(item("openProjectButton"))
        verify(openPanel.opened)
        openPanel.reject()
        MovementPlan.addBlock("gripper", 0)
        click(item("saveProjectButton"))
        verify(shell.savePanel.opened)
        shell.savePanel.reject()
    }

    // Every command that would replace unsaved work asks first, and each answer does what it
    // says: Cancel keeps everything, Discard goes on, Save saves and then goes on.
    function test_unsavedChangesQuestion_data() {
        const rows = []
        for (const command of ["new", "open", "recent", "close"]) {
            rows.push({ tag: command + ", Escape", command: command, answer: "cancel", key: Qt.Key_Escape })
            rows.push({ tag: command + ", Cancel", command: command, answer: "cancel", button: "cancelButton" })
            rows.push({ tag: command + ", Discard", command: command, answer: "discard", button: "discardButton" })
            rows.push({ tag: command + ", Return", command: command, answer: "save", key: Qt.Key_Return })
            rows.push({ tag: command + ", Save", command: command, answer: "save", button: "acceptButton" })
        }
        return rows
    }

    function test_unsavedChangesQuestion(row) {
        const other = makeProject("other.orvane", 3, "The other project")
        const work = makeProject("work.orvane", 1, "Work")
        MovementPlan.addBlock("axis2", 5)
        verify(ProjectDocument.modified)
        const question = item("saveQuestion")
        const openPanel = shell.openPanel

        switch (row.command) {
        case "new": keyClick(Qt.Key_N, Qt.ControlModifier); break
        case "open": keyClick(Qt.Key_O, Qt.ControlModifier); break
        case "recent": click(item("recentEntry_1")); break   // newest first: work, other
        case "close": window.close(); break
        }
        verify(question.opened)
        compare(item("dialogTitle", question).text, "Save changes to “work.orvane”?")
        compare(MovementPlan.blockCount, 2)
        verify(window.visible)
        verify(!openPanel.opened)

        if (row.key !== undefined)
            keyClick(row.key)
        else
            answer("saveQuestion", row.button)
        verify(!question.opened)

        if (row.answer === "cancel") {
            compare([MovementPlan.blockCount, ProjectDocument.filePath, ProjectDocument.modified], [2, work, true])
            compare(blocksIn(work), 1)
            verify(window.visible)
            verify(!openPanel.opened)
            return
        }
        compare(blocksIn(work), row.answer === "save" ? 2 : 1)
        switch (row.command) {
        case "new":
            compare([MovementPlan.blockCount, ProjectDocument.fileName, ProjectDocument.modified], [0, "Untitled", false])
            compare(item("welcomeNote").text, ProjectDocument.note)
            break
        case "open":
            verify(openPanel.opened)
            verify(shell.openFile(TestFiles.url("other.orvane")))
            // fall through: the same project is open now
        case "recent":
            compare([MovementPlan.blockCount, ProjectDocument.filePath, ProjectDocument.modified], [3, other, false])
            compare(item("welcomeNote").text, "The other project")
            break
        case "close":
            tryCompare(window, "visible", false)
            break
        }
    }

    // Save on an untitled project goes through Save As; when that is cancelled or fails,
    // nothing else happens.
    function test_saveOfAnUntitledProjectAsksWhere_data() {
        return [
            { tag: "Save As cancelled", path: "" },
            { tag: "Save As fails", path: "no/such/folder/new.orvane", fails: true },
            { tag: "Save As succeeds", path: "new.orvane", saved: true },
        ]
    }

    function test_saveOfAnUntitledProjectAsksWhere(row) {
        const savePanel = shell.savePanel
        MovementPlan.addBlock("axis3", 0)
        keyClick(Qt.Key_N, Qt.ControlModifier)
        keyClick(Qt.Key_Return)
        verify(!item("saveQuestion").opened)
        verify(savePanel.opened)
        if (row.path === "")
            savePanel.reject()
        else
            shell.saveProjectAs(TestFiles.path(row.path))
        compare(item("errorBox").opened, !!row.fails)
        if (row.saved) {
            compare(blocksIn(TestFiles.path(row.path)), 1)
            compare([MovementPlan.blockCount, ProjectDocument.fileName, ProjectDocument.modified], [0, "Untitled", false])
        } else {
            compare([MovementPlan.blockCount, ProjectDocument.fileName, ProjectDocument.modified], [1, "Untitled", true])
            if (row.path !== "")
                verify(!TestFiles.exists(TestFiles.path(row.path)))
        }
    }

    function test_markersFollowTheUnsavedState() {
        const dot = item("unsavedDot"), railName = item("projectName")
        const homeName = item("projectFileName"), homeMark = item("unsavedMark")
        function markers() {
            return [window.title, railName.text, dot.visible, homeName.text, homeMark.visible]
        }
        compare(markers(), [titlePrefix + "Untitled", "Untitled", false, "Untitled", false])
        MovementPlan.addBlock("axis1", 0)
        compare(markers(), [titlePrefix + "Untitled •", "Untitled •", true, "Untitled", true])
        shell.saveProjectAs(TestFiles.path("marked.orvane"))
        compare(markers(), [titlePrefix + "marked.orvane", "marked", false, "marked.orvane", false])
        ProjectDocument.undo()   // away from the saved state …
        compare(markers(), [titlePrefix + "marked.orvane •", "marked •", true, "marked.orvane", true])
        ProjectDocument.redo()   // … and back to it
        compare(markers(), [titlePrefix + "marked.orvane", "marked", false, "marked.orvane", false])
        // Typing in the note is an unsaved change too.
        const note = item("welcomeNote")
        mouseClick(note, 10, 8)
        keyClick(Qt.Key_X)
        compare(markers(), [titlePrefix + "marked.orvane •", "marked •", true, "marked.orvane", true])
    }

    // The note is the project's: typing writes it back without disturbing the field, and a new
    // or opened project brings its own.
    function test_welcomeNoteIsTheProjects() {
        const note = item("welcomeNote")
        const original = note.text
        compare(original, ProjectDocument.note)
        mouseClick(note, 10, 8)
        keyClick(Qt.Key_Home, Qt.ControlModifier)
        for (const ch of "Pack the arm. ")
            keyClick(ch)
        compare(note.text, "Pack the arm. " + original)
        compare(note.cursorPosition, 14)
        compare(ProjectDocument.note, note.text)
        verify(ProjectDocument.modified)
        verify(!ProjectDocument.canUndo)     // not a step of the plan's history

        // The field's own undo still works.
        const history = ProjectDocument.undoText
        while (note.canUndo)
            keyClick(Qt.Key_Z, Qt.ControlModifier)
        compare([note.text, ProjectDocument.note, ProjectDocument.undoText], [original, original, history])

        for (const ch of "Mine. ")
            keyClick(ch)
        const path = TestFiles.path("noted.orvane")
        shell.saveProjectAs(path)
        compare(JSON.parse(TestFiles.read(path)).note, "Mine. " + original)
        keyClick(Qt.Key_N, Qt.ControlModifier)
        compare(note.text, original)
        verify(shell.openFile(path))
        compare(note.text, "Mine. " + original)
    }

    function test_recentProjects() {
        const list = item("recentList")
        verify(item("emptyRecent").visible)
        const first = makeProject("first.orvane", 1, "First")
        const second = makeProject("second.orvane", 2, "Second")
        compare(list.count, 2)
        verify(!item("emptyRecent").visible)
        compare(item("name", item("recentEntry_0")).text, "second.orvane")   // newest first
        compare(item("name", item("recentEntry_1")).text, "first.orvane")

        click(item("recentEntry_1"))   // nothing unsaved: opens at once
        verify(!item("saveQuestion").opened)
        compare([ProjectDocument.filePath, MovementPlan.blockCount], [first, 1])
        compare(item("name", item("recentEntry_0")).text, "first.orvane")

        // A file that is gone shows as missing once the page is shown again; it cannot be
        // opened, only removed.
        verify(TestFiles.remove(second))
        click(item("navBlocks"))
        click(item("navHome"))
        const gone = item("recentEntry_1")
        compare(item("name", gone).text, "second.orvane")
        verify(item("missingTag", gone).visible)
        verify(!item("missingTag", item("recentEntry_0")).visible)
        mouseClick(gone, 20, gone.height / 2)
        verify(!item("saveQuestion").opened)
        compare(ProjectDocument.filePath, first)
        verify(!item("errorBox").opened)
        click(item("removeButton", gone))
        compare(ProjectDocument.recentProjects.map(entry => entry.path), [first])
        compare(list.count, 1)
    }

    // A refused file leaves the open project exactly as it was and says which file and why;
    // at start-up (the command line) that leaves the empty project.
    function test_aRefusedFileIsExplained_data() {
        return [
            { tag: "not a project, over unsaved work", text: "hello", work: true },
            { tag: "missing file, over unsaved work", text: null, work: true },
            { tag: "not a project, at start-up", text: "{\"format\": 1", work: false },
        ]
    }

    function test_aRefusedFileIsExplained(row) {
        let work = ""
        if (row.work) {
            work = makeProject("work.orvane", 1, "Work")
            MovementPlan.addBlock("axis2", 4)
        }
        const bad = TestFiles.path("bad.orvane")
        TestFiles.remove(bad)
        if (row.text !== null)
            TestFiles.write(bad, row.text)
        verify(!shell.openFile(bad))
        const box = item("errorBox")
        verify(box.opened)
        const message = item("dialogText", box).text
        compare(message, ProjectDocument.lastError)
        verify(message.indexOf("“bad.orvane”") >= 0, message)
        compare([ProjectDocument.filePath, MovementPlan.blockCount, ProjectDocument.modified],
                row.work ? [work, 2, true] : ["", 0, false])
        keyClick(Qt.Key_Escape)
        verify(!box.opened)
    }

    function test_aFailedSaveSaysSoAndStaysUnsaved() {
        MovementPlan.addBlock("axis1", 0)
        shell.saveProjectAs(TestFiles.path("missing-folder/x.orvane"))
        const box = item("errorBox")
        verify(box.opened)
        verify(item("dialogText", box).text.indexOf("could not be saved") >= 0)
        compare(window.title, titlePrefix + "Untitled •")
        verify(item("unsavedDot").visible)
        click(item("acceptButton", box))
        verify(!box.opened)
    }

    function test_recoveryOffer_data() {
        return [
            { tag: "Restore by Return", key: Qt.Key_Return, restored: true },
            { tag: "Restore", button: "acceptButton", restored: true },
            { tag: "Discard", button: "discardButton", restored: false },
        ]
    }

    function test_recoveryOffer(row) {
        const source = makeProject("lost.orvane", 2, "Lost work")
        ProjectDocument.newProject()
        const folder = TestFiles.path("recovery " + row.tag)
        const copy = folder + "/recovery.orvane"
        verify(TestFiles.write(copy, TestFiles.read(source)))
        TestFiles.startRecovery(folder)
        const question = item("recoveryQuestion")
        verify(question.opened)
        compare(item("dialogTitle", question).text, "Restore the unsaved work from your last session?")

        keyClick(Qt.Key_Escape)     // there is no "not now": the question waits for an answer
        verify(question.opened)
        window.close()              // and closing the window would remove the copy
        verify(window.visible)
        verify(question.opened)

        if (row.key !== undefined)
            keyClick(row.key)
        else
            answer("recoveryQuestion", row.button)
        verify(!question.opened)
        verify(!ProjectDocument.recoveryAvailable)
        verify(!TestFiles.exists(copy))
        if (row.restored) {
            compare([MovementPlan.blockCount, ProjectDocument.modified], [2, true])
            compare(item("welcomeNote").text, "Lost work")
        } else {
            compare([MovementPlan.blockCount, ProjectDocument.modified], [0, false])
        }
    }

    function test_saveSketch() {
        const code = item("codeModule")
        const button = item("saveSketchButton", code)
        const id = MovementPlan.addBlock("axis1", 0)
        click(item("navBlocks"))
        click(item("navCode"))
        verify(button.enabled)

        // A plan with errors has no sketch to save.
        MovementPlan.setTargetAngle(id, 70)
        RobotLibrary.setJointProperty("axis1", "mechMax", 60)
        verify(MovementPlan.errorCount > 0)
        verify(!button.enabled)
        RobotLibrary.resetHardwareToDefaults()
        verify(button.enabled)

        click(button)
        const sketchPanel = code.sketchPanel
        verify(sketchPanel.opened)
        sketchPanel.reject()

        const folder = TestFiles.url("sketches")
        const file = TestFiles.path("sketches/Untitled/Untitled.ino")
        compare(ProjectDocument.sketchPath(folder), file)
        code.saveSketchTo(folder)
        const sketch = MovementPlan.generateCode().code
        compare(TestFiles.read(file), sketch)
        const note = item("savedNote", code)
        verify(note.visible)
        compare(note.text, "Saved to " + file)

        // An existing sketch is replaced only after asking.
        const question = item("replaceQuestion")
        TestFiles.write(file, "// kept")
        code.saveSketchTo(folder)
        verify(question.opened)
        compare(item("dialogTitle", question).text, "Replace the existing sketch “Untitled.ino”?")
        keyClick(Qt.Key_Escape)
        verify(!question.opened)
        compare(TestFiles.read(file), "// kept")
        code.saveSketchTo(folder)
        answer("replaceQuestion", "acceptButton")
        compare(TestFiles.read(file), sketch)
    }
}
