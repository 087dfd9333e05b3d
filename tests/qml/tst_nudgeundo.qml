import QtQuick
import QtTest
import TolvekArm
import Orvane
import OrvaneTest

// Left and Right presses on one selection in a row, less than a second apart, are one undo step.
TestCase {
    id: testCase
    name: "NudgeUndo"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    property var window: null

    function init() {
        TestClock.advance(0)  // from its first use, the run of presses is timed on the test clock
        RobotLibrary.resetHardwareToDefaults()
        MovementPlan.clear()
        DragState.cancelDrag()
        Selection.clearSelection()
        TimelineViewport.snapEnabled = true
        Navigation.showModule("home")
        window = createTemporaryObject(appComponent, testCase)
        verify(window)
        Navigation.showModule("blocks")
        window.requestActivate()
        tryCompare(window, "active", true)
        waitForRendering(window.contentItem)
    }

    function start(id) { return MovementPlan.block(id).startTime }

    // Two blocks at 1 s and 4 s, each added as a step of its own, the first selected.
    function twoBlocks() {
        const a = MovementPlan.addBlock("axis1", 1)
        const b = MovementPlan.addBlock("axis2", 4)
        Selection.selectBlock(a)
        return [a, b]
    }

    function undo() { keyClick(Qt.Key_Z, Qt.ControlModifier) }
    function redo() { keyClick(Qt.Key_Z, Qt.ControlModifier | Qt.ShiftModifier) }

    function test_pressesInARowAreOneStep_data() {
        return [
            { tag: "Right ×5", keys: [Qt.Key_Right, Qt.Key_Right, Qt.Key_Right, Qt.Key_Right, Qt.Key_Right],
              moved: 1.5 },
            { tag: "Right, Right, Left", keys: [Qt.Key_Right, Qt.Key_Right, Qt.Key_Left], moved: 1.1 },
            { tag: "Shift+Right ×3", keys: [Qt.Key_Right, Qt.Key_Right, Qt.Key_Right],
              modifiers: Qt.ShiftModifier, moved: 4 },
        ]
    }

    function test_pressesInARowAreOneStep(data) {
        const [a, b] = twoBlocks()
        for (const key of data.keys)
            keyClick(key, data.modifiers || Qt.NoModifier)
        fuzzyCompare(start(a), data.moved, 1e-9)
        compare(ProjectDocument.undoText, "Undo: move Axis-1 block")
        undo()
        compare(start(a), 1)
        // The step before the presses is the one that added the second block.
        compare(ProjectDocument.undoText, "Undo: add Axis-2 block")
        redo()
        fuzzyCompare(start(a), data.moved, 1e-9)
        compare(ProjectDocument.redoText, "")
        compare(start(b), 4)
    }

    function test_pressesThatCancelOutLeaveNoStep() {
        const [a] = twoBlocks()
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Left)
        compare(start(a), 1)
        compare(ProjectDocument.undoText, "Undo: add Axis-2 block")
        // The next press starts a step of its own.
        keyClick(Qt.Key_Right)
        undo()
        compare(start(a), 1)
        compare(ProjectDocument.undoText, "Undo: add Axis-2 block")
    }

    function test_aPauseOfASecondStartsANewStep() {
        const [a] = twoBlocks()
        keyClick(Qt.Key_Right)
        TestClock.advance(999)
        keyClick(Qt.Key_Right)   // within a second of the last press: the same step
        TestClock.advance(1000)
        keyClick(Qt.Key_Right)
        fuzzyCompare(start(a), 1.3, 1e-9)
        undo()
        fuzzyCompare(start(a), 1.2, 1e-9)
        undo()
        compare(start(a), 1)
    }

    function test_anotherSelectionStartsANewStep() {
        const [a, b] = twoBlocks()
        keyClick(Qt.Key_Right)
        Selection.selectBlocks([a, b], b)
        keyClick(Qt.Key_Right)
        Selection.selectBlock(a)
        keyClick(Qt.Key_Right)
        const starts = () => [start(a), start(b)].map(t => t.toFixed(2)).join(" ")
        compare(starts(), "1.30 4.10")
        undo()
        compare(starts(), "1.20 4.10")
        undo()
        compare(starts(), "1.10 4.00")
        undo()
        compare(starts(), "1.00 4.00")
    }

    function test_anEditOrAnUndoBetweenStartsANewStep() {
        const [a, b] = twoBlocks()
        keyClick(Qt.Key_Right)
        MovementPlan.setTargetAngle(b, 100)
        keyClick(Qt.Key_Right)
        fuzzyCompare(start(a), 1.2, 1e-9)
        undo()
        fuzzyCompare(start(a), 1.1, 1e-9)
        undo()
        compare(MovementPlan.block(b).targetAngle !== 100, true)
        // After an undo the next press does not join the step undone or the one before.
        Selection.selectBlock(a)
        keyClick(Qt.Key_Right)
        fuzzyCompare(start(a), 1.2, 1e-9)
        undo()
        fuzzyCompare(start(a), 1.1, 1e-9)
    }

    function test_aSaveBetweenKeepsTheSavedState() {
        const [a] = twoBlocks()
        keyClick(Qt.Key_Right)
        ProjectDocument.markClean()
        compare(ProjectDocument.modified, false)
        keyClick(Qt.Key_Right)
        compare(ProjectDocument.modified, true)
        undo()
        fuzzyCompare(start(a), 1.1, 1e-9)
        compare(ProjectDocument.modified, false)
    }
}
