import QtQuick
import QtTest
import TolvekArm
import Orvane
import OrvaneTest

// What one edit costs on a short and on a long plan, with every view alive: an arrow-key nudge
// of the block selected from its card, a move, a resize, an inspector edit, an undo and a redo,
// on a 5-block and on a 255-block plan; and removing every block of the long plan and undoing
// that. For each it prints the time spent in the edit itself (the key event or the call: the
// plan, the bindings and JavaScript it sets off) and the time of the frame that shows it. The
// figures are printed, not asserted.
//
//     build/tests/qml/tst_qml -platform xcb -input bench/bench_timeline_edits.qml
TestCase {
    id: testCase
    name: "BlocksTimelineEdits"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    property var window: null
    // Enough steps that the first ones (the JavaScript compiler at work, a collection) weigh little.
    readonly property int steps: 200

    function initTestCase() {
        RobotLibrary.resetHardwareToDefaults()
        MovementPlan.clear()
        TimelineViewport.pixelsPerSecond = 72
        TimelineViewport.snapEnabled = false
        Navigation.showModule("home")
        window = appComponent.createObject(testCase)
        verify(window)
        Navigation.showModule("blocks")
        window.requestActivate()
        tryCompare(window, "active", true)
    }

    function cleanupTestCase() {
        window.destroy()
        TimelineViewport.snapEnabled = true
    }

    // `count` blocks, one after the other on each of the four lanes, 1 s long each.
    function buildPlan(count) {
        MovementPlan.clear()
        const joints = ["axis1", "axis2", "axis3", "gripper"]
        for (let i = 0; i < count; ++i) {
            const id = MovementPlan.addBlock(joints[i % 4], Math.floor(i / 4) * 1.2)
            MovementPlan.setDuration(id, 1)
        }
        compare(MovementPlan.blockCount, count)
        waitForRendering(window.contentItem)
    }

    // Runs `step(i)` for i = 1 … steps, each followed by a rendered frame; returns the mean time
    // of a step and of the frame that follows it (animation, polish, sync and render, without
    // the idle wait for the frame slot), in ms.
    function timeSteps(steps, step) {
        let frameStart = 0, frameBusy = 0, frames = 0, eventBusy = 0
        const onAnimated = () => { frameStart = BenchTimer.nowMs() }
        const onSwapped = () => {
            if (frameStart > 0) {
                frameBusy += BenchTimer.nowMs() - frameStart
                ++frames
                frameStart = 0
            }
        }
        window.afterAnimating.connect(onAnimated)
        window.frameSwapped.connect(onSwapped)
        for (let i = 1; i <= steps; ++i) {
            const started = BenchTimer.nowMs()
            step(i)
            eventBusy += BenchTimer.nowMs() - started
            waitForRendering(window.contentItem)
        }
        window.afterAnimating.disconnect(onAnimated)
        window.frameSwapped.disconnect(onSwapped)
        return { edit: eventBusy / steps, frame: frames > 0 ? frameBusy / frames : NaN }
    }

    function report(what, count, times) {
        console.log(what + " on " + count + " blocks: " + times.edit.toFixed(2) + " ms edit + "
                    + times.frame.toFixed(2) + " ms frame")
    }

    function test_edits_data() {
        return [ { tag: "5 blocks", count: 5 }, { tag: "255 blocks", count: 255 } ]
    }

    function test_edits(data) {
        buildPlan(data.count)
        // The third block, on Axis-3, selected from its card.
        const id = MovementPlan.blocks.get(2).blockId
        const card = findChild(window.contentItem, "card" + id)
        verify(card)
        mouseClick(card, 20, card.height / 2)
        compare(Selection.selectedBlockId, id)
        const start = MovementPlan.block(id).startTime

        report("nudge (Right key)", data.count,
               timeSteps(steps, (i) => keyClick(i % 2 ? Qt.Key_Right : Qt.Key_Left)))
        compare(MovementPlan.block(id).startTime, start)
        // Blocks on a lane are 1 s long and 1.2 s apart: a move by 0.1 s or a resize to 1.15 s
        // keeps the plan valid; a move by 0.3 s or a resize to 1.5 s reaches the next block, so
        // an error appears and goes with every other step, and every view that shows issues
        // follows it.
        report("move", data.count,
               timeSteps(steps, (i) => MovementPlan.setStartTime(id, start + (i % 2) * 0.1)))
        report("resize", data.count,
               timeSteps(steps, (i) => MovementPlan.setDuration(id, 1 + (i % 2) * 0.15)))
        report("move onto the next block", data.count,
               timeSteps(steps, (i) => MovementPlan.setStartTime(id, start + (i % 2) * 0.3)))
        report("resize onto the next block", data.count,
               timeSteps(steps, (i) => MovementPlan.setDuration(id, 1 + (i % 2) * 0.5)))
        report("inspector edit (target)", data.count,
               timeSteps(steps, (i) => MovementPlan.setTargetAngle(id, 100 + (i % 2) * 10)))
        report("undo", data.count, timeSteps(steps, () => ProjectDocument.undo()))
        report("redo", data.count, timeSteps(steps, () => ProjectDocument.redo()))
    }

    function test_removeAllAndUndo() {
        buildPlan(255)
        Selection.selectBlock(-1)
        report("remove every block", 255, timeSteps(1, () => MovementPlan.clear()))
        compare(MovementPlan.blockCount, 0)
        report("undo the removal", 255, timeSteps(1, () => ProjectDocument.undo()))
        compare(MovementPlan.blockCount, 255)
    }

    // As a person does it: Ctrl+A and Delete on the timeline, then Ctrl+Z, each timed from the
    // key press to the end of the frame that shows its outcome.
    function test_removeAllAndUndoByKeys() {
        buildPlan(255)
        const lane = findChild(window.contentItem, "timelineTrack_axis1")
        verify(lane)
        // The lane's background above its blocks: a click there clears the selection.
        mouseClick(lane, 40, 2)
        keyClick(Qt.Key_A, Qt.ControlModifier)
        compare(Selection.selectionCount, 255)
        waitForRendering(window.contentItem)
        wait(300)
        const toFrame = (step) => {
            const started = BenchTimer.nowMs()
            step()
            waitForRendering(window.contentItem)
            return BenchTimer.nowMs() - started
        }
        const removed = toFrame(() => keyClick(Qt.Key_Delete))
        compare(MovementPlan.blockCount, 0)
        wait(300)
        const undone = toFrame(() => keyClick(Qt.Key_Z, Qt.ControlModifier))
        compare(MovementPlan.blockCount, 255)
        console.log("RESULT Delete of 255 selected blocks: " + removed + " ms to the frame; "
                    + "Ctrl+Z of it: " + undone + " ms to the frame")
    }
}
