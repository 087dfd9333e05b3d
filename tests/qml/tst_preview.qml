import QtQuick
import QtTest
import TolvekArm
import Orvane
import OrvaneTest

// The motion preview's views in the real application window, with real pointer and key events:
// the playhead on the ruler, playback, the arm preview beside the block list, the rule windows.
TestCase {
    id: testCase
    name: "Preview"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    property var window: null

    function init() {
        TestClock.advance(0)  // from its first use, playback runs on the test clock
        RobotLibrary.resetHardwareToDefaults()
        MovementPlan.clear()
        MotionPreview.playing = false
        MotionPreview.time = 0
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

    function cleanup() {
        MotionPreview.playing = false
        DragState.cancelDrag()
    }

    function item(name) {
        const found = findChild(window.contentItem, name)
        verify(found, name)
        return found
    }

    function at(target, x, y) { return target.mapToItem(window.contentItem, x, y) }
    function centre(target) { return at(target, target.width / 2, target.height / 2) }
    function press(p) { mousePress(window.contentItem, p.x, p.y, Qt.LeftButton) }
    function moveTo(p) { mouseMove(window.contentItem, p.x, p.y, -1, Qt.LeftButton) }
    function release(p) { mouseRelease(window.contentItem, p.x, p.y, Qt.LeftButton) }
    function click(p) { mouseClick(window.contentItem, p.x, p.y, Qt.LeftButton) }

    // A point on the ruler `x` px from the timeline's start (content coordinates).
    function onRuler(x) {
        const ruler = item("timelineRuler")
        return at(ruler, x, ruler.height / 2)
    }

    function showPreview() {
        click(centre(item("segment_Preview")))
        verify(item("armPreview").visible)
        waitForRendering(window.contentItem)
    }

    function labelText(jointId) {
        return findChild(item("angleLabel_" + jointId), "angleText").text
    }

    // --- the playhead on the ruler -------------------------------------------------------------

    function test_rulerClick_data() {
        return [
            { tag: "snapping on", x: 250, snap: true, time: 3.5 },
            { tag: "snapping off", x: 250, snap: false, time: 250 / 72 },
            { tag: "near the start", x: 5, snap: true, time: 0.1 },
            { tag: "scrolled by 300 px", x: 700, snap: true, scroll: 300, time: 9.7 },
            { tag: "past the end + 1 s", x: 14 * 72, snap: true, time: 12.5 },
            { tag: "past the end + 1 s, unsnapped", x: 13.3 * 72, snap: false, time: 12.5 },
        ]
    }

    function test_rulerClick(data) {
        MovementPlan.loadExample()   // ends at 11.5 s
        TimelineViewport.snapEnabled = data.snap
        const area = item("laneArea")
        const selected = MovementPlan.blocks.get(0).blockId
        Selection.selectBlock(selected)   // before scrolling: a new selection scrolls into view
        area.contentX = data.scroll || 0
        click(onRuler(data.x))
        fuzzyCompare(MotionPreview.time, data.time, 1e-9)
        fuzzyCompare(item("playhead").x, data.time * 72, 1e-6)
        compare(item("playheadReadout").text, data.time.toFixed(2) + " s")
        // The ruler's click neither scrolls the lanes nor touches the plan or the selection.
        compare(area.contentX, data.scroll || 0)
        compare(Selection.selectedBlockId, selected)
        compare(MovementPlan.blockCount, 5)
    }

    function test_dragTheHandle_data() {
        return [
            { tag: "snapping on", snap: true, to: 380, time: 5.3 },
            { tag: "snapping off", snap: false, to: 380, time: 380 / 72 },
            { tag: "left past the start", snap: true, to: -200, time: 0 },
            { tag: "right past the end + 1 s", snap: false, to: 16 * 72, time: 12.5 },
            { tag: "scrolled by 300 px", snap: true, scroll: 300, from: 6, to: 700, time: 9.7 },
        ]
    }

    function test_dragTheHandle(data) {
        MovementPlan.loadExample()
        TimelineViewport.snapEnabled = data.snap
        const from = data.from || 2
        MotionPreview.time = from
        const area = item("laneArea")
        area.contentX = data.scroll || 0
        const handle = findChild(item("playhead"), "playheadHandle")
        const start = centre(handle)
        const end = onRuler(data.to)
        press(start)
        const path = []
        for (let i = 1; i <= 6; ++i) {
            moveTo(Qt.point(start.x + (end.x - start.x) * i / 6, start.y + (i % 2 ? 3 : -3)))
            path.push(MotionPreview.time)
        }
        release(end)
        fuzzyCompare(MotionPreview.time, data.time, 1e-6)
        // Scrubbing, not a flick of the lanes: the playhead followed every move.
        compare(area.contentX, data.scroll || 0)
        for (let i = 1; i < path.length; ++i)
            verify(data.to > from * 72 ? path[i] >= path[i - 1] : path[i] <= path[i - 1], String(path))
        if (data.snap) {
            for (const t of path)
                fuzzyCompare(t * 10, Math.round(t * 10), 1e-9)
        }
    }

    // The playhead lies over the block's grab point, then its grip: the block still moves,
    // resizes and goes to the trash.
    function test_blockGesturesUnderThePlayhead() {
        const id = MovementPlan.addBlock("axis2", 1)
        MovementPlan.setDuration(id, 2)
        const blockItem = item("timelineBlock_" + id)
        const line = findChild(item("playhead"), "playheadLine")
        const lineX = () => line.mapToItem(window.contentItem, line.width / 2, 0).x

        TimelineViewport.snapEnabled = false
        click(onRuler(72 + 10))
        TimelineViewport.snapEnabled = true
        const grab = at(blockItem, 10, blockItem.height / 2)
        verify(Math.abs(lineX() - grab.x) < 1, lineX() + " vs " + grab.x)
        press(grab)
        moveTo(Qt.point(grab.x + 4, grab.y))
        moveTo(Qt.point(grab.x + 72, grab.y))
        verify(DragState.dragging)
        release(Qt.point(grab.x + 72, grab.y))
        fuzzyCompare(MovementPlan.block(id).startTime, 2, 1e-9)

        MotionPreview.time = 2 + (blockItem.width - 4) / 72
        const grip = at(blockItem, blockItem.width - 4, blockItem.height / 2)
        verify(Math.abs(lineX() - grip.x) < 1, lineX() + " vs " + grip.x)
        press(grip)
        moveTo(Qt.point(grip.x + 36, grip.y))
        release(Qt.point(grip.x + 36, grip.y))
        fuzzyCompare(MovementPlan.block(id).duration, 2.5, 1e-9)

        MotionPreview.time = 2 + 10 / 72
        const p = at(blockItem, 10, blockItem.height / 2)
        press(p)
        moveTo(Qt.point(p.x + 20, p.y))
        const bin = centre(item("trashBin"))
        moveTo(bin)
        release(bin)
        compare(MovementPlan.blockCount, 0)
    }

    // --- playback ------------------------------------------------------------------------------

    function test_spacePlaysAndPauses() {
        MovementPlan.loadExample()
        MotionPreview.time = 2
        const button = item("playButton")
        compare(button.text, "Play")
        keyClick(Qt.Key_Space)
        verify(MotionPreview.playing)
        compare(button.text, "Pause")
        TestClock.advance(500)
        compare(MotionPreview.time, 2.5)
        keyClick(Qt.Key_Space)
        verify(!MotionPreview.playing)
        compare(button.text, "Play")
        TestClock.advance(1000)
        compare(MotionPreview.time, 2.5)

        // Home takes the playhead to the start, playing or not.
        keyClick(Qt.Key_Home)
        compare(MotionPreview.time, 0)
        click(centre(button))
        verify(MotionPreview.playing)
        TestClock.advance(300)
        compare(MotionPreview.time, 0.3)
        keyClick(Qt.Key_Home)
        compare(MotionPreview.time, 0)
        verify(MotionPreview.playing)
        TestClock.advance(200)
        compare(MotionPreview.time, 0.2)
    }

    function test_keysLeaveATextFieldAlone() {
        MovementPlan.loadExample()
        MotionPreview.time = 3
        const field = createTemporaryQmlObject(
            "import QtQuick; TextInput { width: 60; height: 20; text: '12' }",
            item("blocksModule"))
        field.forceActiveFocus()
        field.cursorPosition = 2
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Home)
        compare(field.text, "12 ")
        verify(!MotionPreview.playing)
        compare(MotionPreview.time, 3)
        // A press on the ruler gives the keys back to the module.
        click(onRuler(72))
        verify(item("blocksModule").activeFocus)
        keyClick(Qt.Key_Space)
        verify(MotionPreview.playing)
    }

    // Zoomed in so that the end lies far to the right: playback runs to the end, stops there,
    // and the lanes have scrolled along with the playhead.
    function test_playbackReachesTheEndAndStops() {
        MovementPlan.loadExample()
        TimelineViewport.pixelsPerSecond = 260
        const area = item("laneArea")
        compare(area.contentX, 0)
        MotionPreview.time = 10.6
        click(centre(item("playButton")))
        verify(MotionPreview.playing)
        // Frame by frame to the end.
        for (let frame = 0; frame < 100 && MotionPreview.playing; ++frame)
            TestClock.advance(16)
        verify(!MotionPreview.playing)
        compare(MotionPreview.time, 11.5)
        compare(item("playButton").text, "Play")
        const x = item("playhead").x
        verify(x >= area.contentX && x <= area.contentX + area.width,
               x + " outside " + area.contentX + " + " + area.width)
        verify(area.contentX > 0)
        // Play at the end starts again from the beginning.
        keyClick(Qt.Key_Space)
        verify(MotionPreview.playing)
        compare(MotionPreview.time, 0)
    }

    // Scrubbing during playback holds the playhead under the pointer, then playback goes on.
    function test_scrubbingPausesPlayback() {
        MovementPlan.loadExample()
        keyClick(Qt.Key_Space)
        verify(MotionPreview.playing)
        const p = onRuler(5 * 72)
        press(p)
        verify(!MotionPreview.playing)
        compare(MotionPreview.time, 5)
        moveTo(onRuler(6 * 72))
        compare(MotionPreview.time, 6)
        release(onRuler(6 * 72))
        verify(MotionPreview.playing)
    }

    // --- the arm preview -----------------------------------------------------------------------

    function test_viewSwitch() {
        const list = item("cardList"), empty = item("emptyState"), preview = item("armPreview")
        compare([empty.visible, preview.visible], [true, false])
        compare(item("viewSwitch").current, 0)
        showPreview()
        compare([list.visible, empty.visible, preview.visible], [false, false, true])
        // The preview shows the start pose of an empty plan as well.
        compare(labelText("axis2"), "Axis-2 60.0°")
        // The choice survives a visit to another module.
        Navigation.showModule("home")
        verify(!preview.visible)
        Navigation.showModule("blocks")
        verify(preview.visible)
        MovementPlan.loadExample()
        verify(!list.visible)
        click(centre(item("segment_List")))
        compare([list.visible, preview.visible], [true, false])
        compare(item("blockWorkspace").title, "Movement blocks")
    }

    // The drawn labels read the same numbers as the curve (values of the C++ table).
    function test_previewLabels_data() {
        return [
            { tag: "start", time: 0, angles: ["90.0", "60.0", "120.0", "90.0"],
              moved: [true, true, true, false] },
            { tag: "half way", time: 5, angles: ["62.2", "80.0", "140.0", "90.0"],
              moved: [true, true, true, false] },
            { tag: "gripper closing", time: 11, angles: ["120.0", "100.0", "160.0", "45.0"],
              moved: [true, true, true, true] },
            { tag: "past the end", time: 12.5, angles: ["120.0", "100.0", "160.0", "0.0"],
              moved: [true, true, true, true] },
            { tag: "start, homing on", time: 0, homing: true,
              angles: ["90.0", "60.0", "120.0", "90.0"], moved: [true, true, true, true] },
        ]
    }

    function test_previewLabels(data) {
        if (data.homing)
            RobotLibrary.setModelProperty("startupHoming", true)
        MovementPlan.loadExample()
        showPreview()
        click(onRuler(data.time * 72 + 2))   // 2 px on: the snapped time is the same
        compare(MotionPreview.time, data.time)
        const ids = ["axis1", "axis2", "axis3", "gripper"]
        const names = ["Axis-1", "Axis-2", "Axis-3", "Gripper"]
        for (let i = 0; i < ids.length; ++i) {
            compare(labelText(ids[i]), names[i] + " " + data.angles[i] + "°")
            const label = item("angleLabel_" + ids[i])
            compare(label.opacity, data.moved[i] ? 1 : 0.5, ids[i])
            verify(Qt.colorEqual(findChild(label, "angleText").color,
                                 RobotLibrary.jointAccent(ids[i])), ids[i])
        }
        compare(item("timeText").text, "t " + data.time.toFixed(2) + " s")
        verify(!item("ruleBanner").visible)
    }

    // Axis-3 dives to 20° while Axis-2 holds 60°: both rules break for a while.
    function test_ruleWindows() {
        const id = MovementPlan.addBlock("axis3", 0)
        MovementPlan.setTargetAngle(id, 20)
        MovementPlan.setDuration(id, 2)
        const windows = MotionPreview.ruleWindows
        compare(windows.length, 2)
        const ruler = item("timelineRuler")
        for (let i = 0; i < windows.length; ++i) {
            const shade = findChild(ruler, "ruleWindow_" + i)
            verify(shade && shade.visible)
            fuzzyCompare(shade.x, windows[i].from * 72, 1e-6)
            fuzzyCompare(shade.width, (windows[i].to - windows[i].from) * 72, 1e-6)
        }

        // The tooltip names the rules broken where the pointer rests.
        const tip = findChild(ruler, "ruleTip")
        const inside = (windows[0].from + 0.05) * 72
        mouseMove(window.contentItem, onRuler(inside).x, onRuler(inside).y)
        tryCompare(tip, "visible", true)
        compare(tip.text, windows[0].title)
        const both = (Math.max(windows[0].from, windows[1].from) + 0.1) * 72
        mouseMove(window.contentItem, onRuler(both).x, onRuler(both).y)
        compare(tip.text.split("\n").sort(), [windows[0].title, windows[1].title].sort())
        mouseMove(window.contentItem, onRuler(0.2 * 72).x, onRuler(0.2 * 72).y)
        compare(tip.visible, false)

        showPreview()
        click(onRuler(1 * 72))
        compare(MotionPreview.brokenRule, "Axis-2 / Axis-3 spread")
        verify(item("ruleBanner").visible)
        compare(item("ruleText").text, "⚠ Axis-2 / Axis-3 spread")
        const colour = (jointId) => findChild(item("angleLabel_" + jointId), "angleText").color
        verify(Qt.colorEqual(colour("axis2"), Theme.danger))
        verify(Qt.colorEqual(colour("axis3"), Theme.danger))
        verify(Qt.colorEqual(colour("axis1"), RobotLibrary.jointAccent("axis1")))
        click(onRuler(0.2 * 72))
        verify(!item("ruleBanner").visible)
        verify(Qt.colorEqual(colour("axis3"), RobotLibrary.jointAccent("axis3")))
    }

    // The drawing repaints with the pose, and not at all while it is hidden.
    function test_repaintsOnlyWhenShown() {
        MovementPlan.loadExample()
        const canvas = item("sideCanvas")
        const spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'painted' }",
                                             testCase)
        spy.target = canvas
        MotionPreview.time = 3
        MotionPreview.time = 4
        nextFrame()
        compare(spy.count, 0)
        showPreview()
        spy.clear()
        MotionPreview.time = 5
        tryVerify(() => spy.count > 0)
        const preview = item("armPreview")
        click(centre(item("segment_List")))
        verify(!preview.visible)
        nextFrame()
        spy.clear()
        const revision = preview.revision
        MotionPreview.time = 6
        nextFrame()
        compare(spy.count, 0)
        compare(preview.revision, revision)
    }

    // Waits until the window has drawn a frame: whatever was to be painted by then has been.
    function nextFrame() {
        const swapped = createTemporaryQmlObject(
            "import QtTest; SignalSpy { signalName: 'frameSwapped' }", testCase)
        swapped.target = window
        window.update()
        swapped.wait()
    }
}
