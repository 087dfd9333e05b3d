import QtQuick
import QtTest
import TolvekArm
import Orvane
import OrvaneTest

// Saving and opening through the file panels, in the real window with real keys and clicks:
// the entry being typed is stored before any project command, a different existing file is
// replaced only after asking, the panels save where they show with a "Save" button and Return,
// remember the last folder per kind and keep the typed name, the keys work on the timeline
// again afterwards, and a panel that cannot be loaded leaves the work as it is.
TestCase {
    id: testCase
    name: "SavePanel"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    property var window: null
    property var shell: null

    function init() {
        for (const entry of ProjectDocument.recentProjects)
            ProjectDocument.removeRecent(entry.path)
        ProjectDocument.newProject()
        DragState.cancelDrag()
        Sketch.clearCode()
        Selection.clearSelection()
        Navigation.showModule("home")
        // Every test starts with the temporary folder as the last folder of both kinds.
        TestFiles.write(TestFiles.path("start/.keep"), "")
        FileLocations.rememberFolder("projects", TestFiles.path("start"))
        FileLocations.rememberFolder("sketches", TestFiles.path("start"))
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

    function type(text) {
        for (const ch of text)
            keyClick(ch)
    }

    function anglesIn(path) {
        return JSON.parse(TestFiles.read(path)).plan.blocks.map(block => block.targetAngle)
    }

    // A saved project `name` with one Axis-1 block; it becomes the open one.
    function makeProject(name, angle) {
        ProjectDocument.newProject()
        const id = MovementPlan.addBlock("axis1", 0)
        MovementPlan.setTargetAngle(id, angle)
        const path = TestFiles.path(name)
        verify(ProjectDocument.saveAs(path), ProjectDocument.lastError)
        return { path: path, id: id }
    }

    // In Blocks, with the block selected: types `text` into ANGLE, without Return.
    function typeAngle(id, text) {
        Navigation.showModule("blocks")
        Selection.selectBlock(id)
        const slider = item("angleSlider")
        tryCompare(slider, "visible", true)
        const field = item("field", slider)
        mouseClick(field, field.width / 2, field.height / 2)
        verify(field.activeFocus)
        keyClick(Qt.Key_A, Qt.ControlModifier)
        type(text)
        compare(field.text, text)
        return field
    }

    // A row of the panel's list: the folder is read in the background.
    function entry(view, name) {
        tryVerify(() => findChild(view, "entry_" + name) !== null, 3000, name)
        return findChild(view, "entry_" + name)
    }

    function doubleClick(target) {
        mouseDoubleClickSequence(target, target.width / 2, target.height / 2)
    }

    function targetOf(id) {
        return MovementPlan.block(id).targetAngle
    }

    // Every project command sees the value typed last, as if Return had been pressed.
    function test_commandsStoreTheTypedEntry_data() {
        return [
            { tag: "save", command: "save" },
            { tag: "save as", command: "saveAs" },
            { tag: "new", command: "new" },
            { tag: "open", command: "open" },
            { tag: "recent project", command: "recent" },
            { tag: "close", command: "close" },
        ]
    }

    function test_commandsStoreTheTypedEntry(row) {
        const other = makeProject("other.orvane", 40)
        const work = makeProject("work.orvane", 135)
        const field = typeAngle(work.id, "100")
        compare(targetOf(work.id), 135)
        verify(!ProjectDocument.modified)

        switch (row.command) {
        case "save":
            keyClick(Qt.Key_S, Qt.ControlModifier)
            compare(anglesIn(work.path), [100])
            verify(!ProjectDocument.modified)
            // As after Return, the field keeps the keyboard and shows the stored value.
            verify(field.activeFocus)
            compare(field.text, "100")
            return
        case "saveAs":
            keyClick(Qt.Key_S, Qt.ControlModifier | Qt.ShiftModifier)
            verify(shell.savePanel.opened)
            compare(targetOf(work.id), 100)
            type("copy")
            keyClick(Qt.Key_Return)
            verify(!shell.savePanel.opened)
            compare(anglesIn(TestFiles.path("copy.orvane")), [100])
            compare(anglesIn(work.path), [135])
            return
        case "new": keyClick(Qt.Key_N, Qt.ControlModifier); break
        case "open": keyClick(Qt.Key_O, Qt.ControlModifier); break
        case "recent": shell.openProject(other.path); break
        case "close": window.close(); break
        }
        // The typed value is an unsaved change, so the question comes, and Save keeps it.
        const question = item("saveQuestion")
        verify(question.opened)
        compare(targetOf(work.id), 100)
        keyClick(Qt.Key_Return)
        compare(anglesIn(work.path), [100])
        if (row.command === "close")
            tryCompare(window, "visible", false)
    }

    // Convert, copy and the sketch export in the Code module store the entry first too.
    function test_codeCommandsStoreTheTypedEntry_data() {
        return [
            { tag: "convert", command: "convert" },
            { tag: "copy", command: "copyCode" },
            { tag: "save sketch", command: "chooseSketchFolder" },
        ]
    }

    function test_codeCommandsStoreTheTypedEntry(row) {
        const work = makeProject("work.orvane", 135)
        Sketch.regenerateCode()
        typeAngle(work.id, "100")
        const code = item("codeModule")
        code[row.command]()
        compare(targetOf(work.id), 100)
        compare(Sketch.generatedCode, MovementPlan.generateCode().code)
        verify(Sketch.codeUpToDate)
        if (row.command === "copyCode")
            compare(Clipboard.text(), Sketch.generatedCode)
        if (row.command === "chooseSketchFolder") {
            verify(code.sketchPanel.opened)
            keyClick(Qt.Key_Return)
            compare(TestFiles.read(TestFiles.path("start/work/work.ino")), Sketch.generatedCode)
        }
    }

    // Save As over a different existing file asks first; Cancel goes back to the panel with
    // the name as typed. Saving over the project's own file does not ask.
    function test_replacingAnotherFileAsks() {
        const other = makeProject("other.orvane", 40)
        const work = makeProject("work.orvane", 135)
        MovementPlan.setTargetAngle(work.id, 90)
        const panel = shell.savePanel
        const question = item("replaceProjectQuestion")

        keyClick(Qt.Key_S, Qt.ControlModifier | Qt.ShiftModifier)
        verify(panel.opened)
        compare(panel.fileName, "work.orvane")
        keyClick(Qt.Key_A, Qt.ControlModifier)
        type("other")
        keyClick(Qt.Key_Return)
        verify(question.opened)
        compare(item("dialogTitle", question).text, "Replace other.orvane?")
        keyClick(Qt.Key_Escape)
        verify(!question.opened)
        verify(panel.opened)
        compare(panel.fileName, "other")
        compare(anglesIn(other.path), [40])
        verify(item("nameField", panel).activeFocus)

        // The button asks the same; Replace replaces.
        click(item("acceptButton", panel.view))
        verify(question.opened)
        click(item("acceptButton", question))
        verify(!panel.opened)
        compare(anglesIn(other.path), [90])
        compare([ProjectDocument.filePath, ProjectDocument.modified], [other.path, false])

        // The open project's own file: no question, through Save As or Ctrl+S.
        MovementPlan.setTargetAngle(work.id, 80)
        keyClick(Qt.Key_S, Qt.ControlModifier | Qt.ShiftModifier)
        compare(panel.fileName, "other.orvane")
        keyClick(Qt.Key_Return)
        verify(!question.opened)
        verify(!panel.opened)
        compare(anglesIn(other.path), [80])
        MovementPlan.setTargetAngle(work.id, 70)
        keyClick(Qt.Key_S, Qt.ControlModifier)
        verify(!question.opened)
        compare(anglesIn(other.path), [70])

        // A save handed a path directly asks as well.
        shell.saveProjectAs(work.path)
        verify(question.opened)
        keyClick(Qt.Key_Escape)
        compare(anglesIn(work.path), [135])
    }

    // "Save", Return saves, the folder shown is the folder used, the typed name survives going
    // into a folder and back, and the folder used last is where the next panel starts.
    function test_projectPanelSavesWhereItShows() {
        TestFiles.write(TestFiles.path("start/inner/.keep"), "")
        TestFiles.write(TestFiles.path("start/old.orvane"), "{}")
        MovementPlan.addBlock("axis1", 0)
        const panel = shell.savePanel
        keyClick(Qt.Key_S, Qt.ControlModifier)
        verify(panel.opened)
        const view = panel.view
        compare(item("acceptButton", view).text, "Save")
        compare(item("panelTitle", view).text, "Save project as")
        compare([panel.folder, panel.fileName], [TestFiles.path("start"), "Untitled.orvane"])
        compare(item("folderPath", view).text, TestFiles.path("start"))
        // The base name is selected, ready to be typed over.
        type("plan")
        compare(panel.fileName, "plan.orvane")
        keyClick(Qt.Key_A, Qt.ControlModifier)
        type("first")

        // Into the subfolder and back out: the name stays.
        const inner = entry(view, "inner")
        doubleClick(inner)
        compare([panel.folder, panel.fileName], [TestFiles.path("start/inner"), "first"])
        click(item("upButton", view))
        compare([panel.folder, panel.fileName], [TestFiles.path("start"), "first"])
        // A highlighted folder is not where it saves: the folder shown is.
        mouseClick(entry(view, "inner"))
        compare(panel.folder, TestFiles.path("start"))
        click(item("acceptButton", view))
        verify(!panel.opened)
        compare(ProjectDocument.filePath, TestFiles.path("start/first.orvane"))

        // Return in the name field saves, into the folder opened.
        MovementPlan.addBlock("axis1", 2)
        keyClick(Qt.Key_S, Qt.ControlModifier | Qt.ShiftModifier)
        const again = entry(view, "inner")
        doubleClick(again)
        compare([panel.folder, panel.fileName], [TestFiles.path("start/inner"), "first.orvane"])
        mouseClick(item("nameField", view))
        keyClick(Qt.Key_Return)
        verify(!panel.opened)
        compare(ProjectDocument.filePath, TestFiles.path("start/inner/first.orvane"))
        verify(TestFiles.exists(TestFiles.path("start/inner/first.orvane")))

        // A new project's panel starts where the last one saved.
        keyClick(Qt.Key_N, Qt.ControlModifier)
        MovementPlan.addBlock("axis2", 0)
        keyClick(Qt.Key_S, Qt.ControlModifier)
        compare(panel.folder, TestFiles.path("start/inner"))
        // Escape cancels: nothing is written, and the project stays unsaved.
        keyClick(Qt.Key_Escape)
        verify(!panel.opened)
        verify(ProjectDocument.modified)

        // The open panel starts there too and opens with Return on a highlighted file.
        keyClick(Qt.Key_O, Qt.ControlModifier)
        click(item("discardButton", item("saveQuestion")))
        const openPanel = shell.openPanel
        verify(openPanel.opened)
        compare(openPanel.folder, TestFiles.path("start/inner"))
        compare(item("acceptButton", openPanel.view).text, "Open")
        verify(!item("acceptButton", openPanel.view).enabled)   // no file highlighted yet
        entry(openPanel.view, "first.orvane")
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        verify(!openPanel.opened)
        compare(ProjectDocument.filePath, TestFiles.path("start/inner/first.orvane"))
    }

    // The sketch panel saves into the folder shown; it remembers its folder apart from the
    // projects' one.
    function test_sketchPanelSavesWhereItShows() {
        TestFiles.write(TestFiles.path("start/boards/.keep"), "")
        TestFiles.write(TestFiles.path("projects/.keep"), "")
        FileLocations.rememberFolder("projects", TestFiles.path("projects"))
        MovementPlan.addBlock("axis1", 0)
        Navigation.showModule("code")
        const code = item("codeModule")
        click(item("saveSketchButton", code))
        const panel = code.sketchPanel
        verify(panel.opened)
        const view = panel.view
        compare(panel.folder, TestFiles.path("start"))
        compare(item("acceptButton", view).text, "Save")
        compare(item("panelHint", view).text, "Saves Untitled/Untitled.ino in the folder shown")
        // A click highlights the subfolder; Save still saves in the folder shown.
        mouseClick(entry(view, "boards"))
        click(item("acceptButton", view))
        verify(!panel.opened)
        const sketch = TestFiles.path("start/Untitled/Untitled.ino")
        compare(TestFiles.read(sketch), Sketch.generatedCode)
        verify(!TestFiles.exists(TestFiles.path("start/boards/Untitled")))

        // Into the subfolder with a double-click; Return saves there.
        click(item("saveSketchButton", code))
        const boards = entry(view, "boards")
        doubleClick(boards)
        compare(panel.folder, TestFiles.path("start/boards"))
        keyClick(Qt.Key_Return)
        verify(!panel.opened)
        verify(TestFiles.exists(TestFiles.path("start/boards/Untitled/Untitled.ino")))

        // Each kind starts in its own last folder.
        click(item("saveSketchButton", code))
        compare(panel.folder, TestFiles.path("start/boards"))
        keyClick(Qt.Key_Escape)
        verify(!panel.opened)
        keyClick(Qt.Key_S, Qt.ControlModifier)
        compare(shell.savePanel.folder, TestFiles.path("projects"))
        keyClick(Qt.Key_Escape)
    }

    // After the panel, the keyboard is back on the timeline: Right and Delete work at once.
    function test_keysWorkAfterThePanel_data() {
        return [
            { tag: "save as, Return", key: Qt.Key_Return },
            { tag: "save as, Escape", key: Qt.Key_Escape },
        ]
    }

    function test_keysWorkAfterThePanel(row) {
        const id = MovementPlan.addBlock("axis1", 1)
        Navigation.showModule("blocks")
        const block = item("timelineBlock_" + id)
        tryCompare(block, "visible", true)
        mouseClick(block, block.width / 2, block.height / 2)
        compare(Selection.selectedBlockId, id)
        const focused = window.activeFocusItem
        keyClick(Qt.Key_S, Qt.ControlModifier | Qt.ShiftModifier)
        verify(shell.savePanel.opened)
        keyClick(Qt.Key_A, Qt.ControlModifier)
        type("keys")
        keyClick(row.key)
        verify(!shell.savePanel.opened)
        compare(window.activeFocusItem, focused)
        const start = MovementPlan.block(id).startTime
        keyClick(Qt.Key_Right)
        compare(MovementPlan.block(id).startTime, start + 0.1)
        keyClick(Qt.Key_Delete)
        compare(MovementPlan.blockCount, 0)
    }

    // A panel whose implementation cannot be loaded says so; the work stays, unsaved, and the
    // window stays open.
    function test_aPanelThatCannotLoadKeepsTheWork_data() {
        return [
            { tag: "save", panel: "savePanel" },
            { tag: "open", panel: "openPanel" },
            { tag: "sketch", panel: "sketchPanel" },
        ]
    }

    function test_aPanelThatCannotLoadKeepsTheWork(row) {
        const broken = TestFiles.path("broken/BrokenPanel.qml")
        TestFiles.write(broken, "import Qt.labs.nosuchmodule\nimport QtQuick\nItem {}\n")
        const code = item("codeModule")
        const panel = row.panel === "sketchPanel" ? code.sketchPanel : shell[row.panel]
        panel.implementation = TestFiles.url("broken/BrokenPanel.qml")
        const id = MovementPlan.addBlock("axis1", 0)
        const errorBox = item("errorBox")
        switch (row.panel) {
        case "savePanel": keyClick(Qt.Key_S, Qt.ControlModifier); break
        case "openPanel":
            keyClick(Qt.Key_O, Qt.ControlModifier)
            click(item("discardButton", item("saveQuestion")))
            break
        case "sketchPanel":
            Navigation.showModule("code")
            click(item("saveSketchButton", code))
            break
        }
        verify(errorBox.opened)
        verify(!panel.opened)
        const text = item("dialogText", errorBox).text
        verify(text.indexOf("could not be shown") >= 0, text)
        verify(text.indexOf("nosuchmodule") >= 0, text)
        keyClick(Qt.Key_Return)
        verify(!errorBox.opened)
        if (row.panel !== "openPanel") {
            compare([MovementPlan.blockCount, ProjectDocument.modified], [1, true])
            compare(MovementPlan.block(id).jointId, "axis1")
        }

        // Closing asks; Save cannot show the panel, so the window stays with the work.
        if (row.panel === "savePanel") {
            window.close()
            click(item("acceptButton", item("saveQuestion")))
            verify(errorBox.opened)
            keyClick(Qt.Key_Return)
            verify(window.visible)
            compare([MovementPlan.blockCount, ProjectDocument.modified], [1, true])
        }
    }
}
