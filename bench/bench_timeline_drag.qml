import QtQuick
import QtTest
import TolvekArm
import Orvane

// How fluid the timeline stays on a large plan: 255 blocks, a resize of 100 pointer steps (each
// step re-validates the whole plan) and a move of 100 steps. The figures are printed, not
// asserted; the checks only make sure that the gestures did what they were timed for.
TestCase {
    id: testCase
    name: "BlocksTimelinePerformance"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    property var window: null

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

        buildPlan(false)
    }

    // 255 blocks, one after the other on each of the four lanes: 1 s long each, or at natural
    // speed (whose length the views ask the plan for again after every change).
    function buildPlan(natural) {
        MovementPlan.clear()
        const joints = ["axis1", "axis2", "axis3", "gripper"]
        const started = Date.now()
        for (let i = 0; i < 255; ++i) {
            const id = MovementPlan.addBlock(joints[i % 4], Math.floor(i / 4) * 1.2)
            if (!natural)
                MovementPlan.setDuration(id, 1)
        }
        console.log("building the 255-block plan:", Date.now() - started, "ms")
        compare(MovementPlan.blockCount, 255)
        waitForRendering(window.contentItem)
    }

    function cleanupTestCase() {
        window.destroy()
        TimelineViewport.snapEnabled = true
    }

    function at(target, x, y) { return target.mapToItem(window.contentItem, x, y) }

    function report(what, steps, started) {
        const elapsed = Date.now() - started
        console.log(what + ": " + steps + " steps in " + elapsed + " ms, "
                    + (elapsed / steps).toFixed(2) + " ms per step")
    }

    // Runs `step(i)` for i = 1 … steps, each followed by a rendered frame, and reports the time
    // spent handling the pointer event and the time spent producing the frame (animation,
    // polish, synchronisation, rendering), without the idle wait for the next frame slot.
    function timeFrames(what, steps, step) {
        let frameStart = 0, frameBusy = 0, frames = 0, eventBusy = 0
        const onAnimated = () => { frameStart = Date.now() }
        const onSwapped = () => {
            if (frameStart > 0) {
                frameBusy += Date.now() - frameStart
                ++frames
                frameStart = 0
            }
        }
        window.afterAnimating.connect(onAnimated)
        window.frameSwapped.connect(onSwapped)
        for (let i = 1; i <= steps; ++i) {
            const started = Date.now()
            step(i)
            eventBusy += Date.now() - started
            waitForRendering(window.contentItem)
        }
        window.afterAnimating.disconnect(onAnimated)
        window.frameSwapped.disconnect(onSwapped)
        console.log(what + ": " + (eventBusy / steps).toFixed(2) + " ms per pointer event + "
                    + (frames > 0 ? (frameBusy / frames).toFixed(2) : "?") + " ms per frame ("
                    + frames + " frames for " + steps + " steps)")
    }

    function test_touchOnly() {
        const started = Date.now()
        for (let i = 0; i < 100; ++i)
            MovementPlan.touch()
        report("touch() of the 255-block plan with every view alive", 100, started)
    }

    function test_resizeSteps_data() {
        return [
            { tag: "explicit durations", natural: false },
            { tag: "natural speed", natural: true },
        ]
    }

    function test_resizeSteps(data) {
        buildPlan(data.natural)
        const id = MovementPlan.blocks.get(4).blockId   // the second Axis-1 block
        const b = findChild(window.contentItem, "timelineBlock_" + id)
        verify(b)
        const p = at(b, b.width - 4, b.height / 2)
        const revision = MovementPlan.revision
        mousePress(window.contentItem, p.x, p.y)
        let started = Date.now()
        for (let step = 1; step <= 100; ++step)
            mouseMove(window.contentItem, p.x + step, p.y, -1, Qt.LeftButton)
        report("resize, plan and bindings", 100, started)
        compare(MovementPlan.revision, revision + 100)
        timeFrames("resize with rendering", 100, (i) => {
            mouseMove(window.contentItem, p.x + 100 - i, p.y, -1, Qt.LeftButton)
        })
        mouseRelease(window.contentItem, p.x, p.y)
        compare(findChild(window.contentItem, "timelineBlock_" + id), b)
        compare(MovementPlan.block(id).naturalDuration, false)
    }

    function test_moveSteps() {
        const b = findChild(window.contentItem, "timelineBlock_" + MovementPlan.blocks.get(8).blockId)
        verify(b)
        const p = at(b, 10, b.height / 2)
        mousePress(window.contentItem, p.x, p.y)
        mouseMove(window.contentItem, p.x + 5, p.y, -1, Qt.LeftButton)
        verify(DragState.dragging)
        timeFrames("move with rendering", 100, (i) => {
            mouseMove(window.contentItem, p.x + 5 + i, p.y, -1, Qt.LeftButton)
        })
        mouseRelease(window.contentItem, p.x + 105, p.y)
        verify(!DragState.dragging)
    }
}
