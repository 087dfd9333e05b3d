import QtQuick
import QtTest
import TolvekArm
import Orvane

// A block dragged along its lane lands exactly as far as the pointer went: the 3 px threshold
// only decides that a move began, it is not taken off the distance.
TestCase {
    id: testCase
    name: "DragDistance"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    property var window: null

    function init() {
        RobotLibrary.resetHardwareToDefaults()
        MovementPlan.clear()
        DragState.cancelDrag()
        Selection.clearSelection()
        TimelineViewport.pixelsPerSecond = 72
        TimelineViewport.snapEnabled = false
        Navigation.showModule("home")
        window = createTemporaryObject(appComponent, testCase)
        verify(window)
        Navigation.showModule("blocks")
        window.requestActivate()
        tryCompare(window, "active", true)
        waitForRendering(window.contentItem)
    }

    function cleanup() {
        DragState.cancelDrag()
        TimelineViewport.snapEnabled = true
        TimelineViewport.pixelsPerSecond = 72
    }

    function item(name) {
        const found = findChild(window.contentItem, name)
        verify(found, name)
        return found
    }

    function at(target, x, y) { return target.mapToItem(window.contentItem, x, y) }
    function start(id) { return MovementPlan.block(id).startTime }

    // Presses 10 px into the block, moves the pointer `dx` px in steps of `step` px and
    // releases there.
    function drag(id, dx, step) {
        const b = item("timelineBlock_" + id)
        const p = at(b, 10, b.height / 2)
        mousePress(window.contentItem, p.x, p.y, Qt.LeftButton)
        const direction = dx < 0 ? -1 : 1
        for (let moved = step; moved < Math.abs(dx); moved += step)
            mouseMove(window.contentItem, p.x + direction * moved, p.y, -1, Qt.LeftButton)
        mouseMove(window.contentItem, p.x + dx, p.y, -1, Qt.LeftButton)
        mouseRelease(window.contentItem, p.x + dx, p.y, Qt.LeftButton)
    }

    function test_aDropLandsTheFullDistance_data() {
        return [
            { tag: "2.0 s right at 72 px/s, 1 px steps", pps: 72, from: 1, seconds: 2, step: 1 },
            { tag: "2.0 s right at 72 px/s, 6 px steps", pps: 72, from: 1, seconds: 2, step: 6 },
            { tag: "2.0 s right at 72 px/s, one jump past the threshold", pps: 72, from: 1,
              seconds: 2, step: 4 * 72 },
            { tag: "1.5 s left at 72 px/s", pps: 72, from: 3, seconds: -1.5, step: 2 },
            { tag: "4 px right, just past the threshold", pps: 100, from: 1, seconds: 0.04, step: 1 },
            { tag: "2.0 s right at 40 px/s", pps: 40, from: 0.5, seconds: 2, step: 3 },
            { tag: "1.0 s right at 260 px/s", pps: 260, from: 0.2, seconds: 1, step: 5 },
        ]
    }

    function test_aDropLandsTheFullDistance(data) {
        TimelineViewport.pixelsPerSecond = data.pps
        const id = MovementPlan.addBlock("axis2", data.from)
        waitForRendering(window.contentItem)
        drag(id, data.seconds * data.pps, data.step)
        fuzzyCompare(start(id), data.from + data.seconds, 0.005)
    }

    function test_snappedDropsLandOnTheGridPointUnderThePointer() {
        TimelineViewport.snapEnabled = true
        const id = MovementPlan.addBlock("axis1", 1)
        waitForRendering(window.contentItem)
        // 2.0 s at 72 px/s: 144 px. With the threshold lost this landed on 2.9 s.
        drag(id, 144, 6)
        fuzzyCompare(start(id), 3, 1e-9)
    }

    function test_aGroupMovesTheFullDistance() {
        const a = MovementPlan.addBlock("axis1", 1)
        const b = MovementPlan.addBlock("axis3", 4)
        Selection.selectBlocks([a, b], a)
        waitForRendering(window.contentItem)
        drag(a, 144, 6)
        fuzzyCompare(start(a), 3, 0.005)
        fuzzyCompare(start(b), 6, 0.005)
    }
}
