import QtQuick
import QtTest
import TolvekArm
import Orvane

// Undo and redo in the real window: gestures are one step each, the buttons and keys, and a
// text field keeping its own undo.
TestCase {
    id: testCase
    name: "Undo"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    property var window: null

    function init() {
        RobotLibrary.resetHardwareToDefaults()
        MovementPlan.clear()
        ProjectDocument.clearHistory()
        DragState.cancelDrag()
        Selection.clearSelection()
        TimelineViewport.pixelsPerSecond = 72
        TimelineViewport.snapEnabled = true
        Navigation.showModule("home")
        window = createTemporaryObject(appComponent, testCase)
        verify(window)
        Navigation.showModule("blocks")
        window.requestActivate()
        tryCompare(window, "active", true)
        waitForRendering(window.contentItem)
    }

    function item(name, parent) {
        const found = findChild(parent || window.contentItem, name)
        verify(found, name)
        return found
    }

    function at(target, x, y) { return target.mapToItem(window.contentItem, x, y) }
    function centre(target) { return at(target, target.width / 2, target.height / 2) }
    function press(p) { mousePress(window.contentItem, p.x, p.y, Qt.LeftButton) }
    function moveTo(p) { mouseMove(window.contentItem, p.x, p.y, -1, Qt.LeftButton) }
    function release(p) { mouseRelease(window.contentItem, p.x, p.y, Qt.LeftButton) }
    function offset(p, dx, dy) { return Qt.point(p.x + dx, p.y + dy) }
    function blockItem(id) { return item("timelineBlock_" + id) }
    function field(id, key) { return MovementPlan.block(id)[key] }

    function test_aMoveIsOneStep() {
        const id = MovementPlan.addBlock("axis2", 1)
        MovementPlan.setDuration(id, 1)
        const b = blockItem(id)
        const p = at(b, 10, b.height / 2)
        press(p)
        for (let dx = 6; dx <= 72; dx += 6)
            moveTo(offset(p, dx, 0))
        release(offset(p, 72, 0))
        // The full 72 px at 72 px/s, threshold included.
        compare(field(id, "startTime"), 2)
        compare(ProjectDocument.undoText, "Undo: move Axis-2 block")
        keyClick(Qt.Key_Z, Qt.ControlModifier)
        compare(field(id, "startTime"), 1)
        compare(ProjectDocument.undoText, "Undo: change Axis-2 block duration")
        compare(Selection.selectedBlockId, id)
        keyClick(Qt.Key_Z, Qt.ControlModifier | Qt.ShiftModifier)
        compare(field(id, "startTime"), 2)
        keyClick(Qt.Key_Z, Qt.ControlModifier)
        keyClick(Qt.Key_Y, Qt.ControlModifier)
        compare(field(id, "startTime"), 2)
    }

    function test_aResizeIsOneStep() {
        const id = MovementPlan.addBlock("axis1", 0)
        MovementPlan.setDuration(id, 1)
        const b = blockItem(id)
        const p = at(b, b.width - 4, b.height / 2)
        const revision = MovementPlan.revision
        press(p)
        for (let dx = 4; dx <= 36; dx += 4)
            moveTo(offset(p, dx, 0))
        release(offset(p, 36, 0))
        compare(field(id, "duration"), 1.5)
        verify(MovementPlan.revision > revision + 1) // every pointer move was an edit …
        compare(ProjectDocument.undoText, "Undo: change Axis-1 block duration") // … one step
        item("undoButton").clicked()
        compare(field(id, "duration"), 1)
        compare(ProjectDocument.redoText, "Redo: change Axis-1 block duration")
    }

    function test_aDropOnTheTrashIsUndoneWithTheSameId() {
        const keep = MovementPlan.addBlock("axis1", 0)
        const id = MovementPlan.addBlock("axis2", 1)
        const bin = item("trashBin")
        const p = at(blockItem(id), 10, 10)
        press(p)
        moveTo(offset(p, 10, 0))
        moveTo(centre(bin))
        tryCompare(bin, "hot", true)
        release(centre(bin))
        compare(MovementPlan.indexOf(id), -1)
        compare(ProjectDocument.undoText, "Undo: remove Axis-2 block")
        mouseClick(item("undoButton"))
        compare(MovementPlan.indexOf(id), 1) // its own row again, after block `keep`
        compare(field(id, "startTime"), 1)
        verify(findChild(item("timelineTrack_axis2"), "timelineBlock_" + id))
        compare(Selection.selectedBlockId, id)
        compare(MovementPlan.indexOf(keep), 0)
    }

    function test_aTextFieldKeepsItsOwnUndo() {
        const id = MovementPlan.addBlock("axis1", 0)
        Selection.selectBlock(id)
        MovementPlan.setTargetAngle(id, 50)
        const steps = ProjectDocument.undoText
        const input = findChild(item("angleSlider"), "field")
        verify(input)
        mouseClick(input)
        verify(input.activeFocus)
        keyClick(Qt.Key_7)
        keyClick(Qt.Key_Z, Qt.ControlModifier)   // the field's own undo, not the plan's
        compare(field(id, "targetAngle"), 50)
        compare(ProjectDocument.undoText, steps)
        keyClick(Qt.Key_Z, Qt.ControlModifier | Qt.ShiftModifier)
        compare(field(id, "targetAngle"), 50)
        compare(ProjectDocument.undoText, steps)
    }

    function test_aSliderDragIsOneStep() {
        const id = MovementPlan.addBlock("axis1", 0)
        Selection.selectBlock(id)
        waitForRendering(window.contentItem)
        const slider = findChild(item("angleSlider"), "slider")
        verify(slider)
        const handle = findChild(slider, "handle")
        const p = centre(handle)
        press(p)
        for (let dx = 5; dx <= 40; dx += 5)
            moveTo(offset(p, dx, 0))
        release(offset(p, 40, 0))
        verify(field(id, "targetAngle") !== 120)
        compare(ProjectDocument.undoText, "Undo: change Axis-1 block target")
        ProjectDocument.undo()
        compare(field(id, "targetAngle"), 120)
        compare(ProjectDocument.undoText, "Undo: add Axis-1 block")
    }

    function test_buttonsFollowTheHistory() {
        const undo = item("undoButton"), redo = item("redoButton")
        compare([undo.enabled, redo.enabled], [false, false])
        const id = MovementPlan.addBlock("gripper", 2)
        compare([undo.enabled, redo.enabled], [true, false])
        ProjectDocument.undo()
        compare([undo.enabled, redo.enabled], [false, true])
        compare(MovementPlan.indexOf(id), -1)
        compare(Selection.selectedBlockId, -1)
        ProjectDocument.redo()
        compare(MovementPlan.indexOf(id), 0)
        compare(Selection.selectedBlockId, id)
    }
}
