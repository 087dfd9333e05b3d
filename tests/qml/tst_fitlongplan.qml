import QtQuick
import QtTest
import TolvekArm
import Orvane

// Fit fits any plan the board can run, up to the end of its millisecond clock, and the zoom
// range, the ruler and the read-out follow.
TestCase {
    id: testCase
    name: "FitLongPlan"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    property var window: null

    function init() {
        RobotLibrary.resetHardwareToDefaults()
        MovementPlan.clear()
        Selection.clearSelection()
        TimelineViewport.pixelsPerSecond = 72
        Navigation.showModule("home")
        window = createTemporaryObject(appComponent, testCase)
        verify(window)
        Navigation.showModule("blocks")
        window.requestActivate()
        tryCompare(window, "active", true)
        waitForRendering(window.contentItem)
    }

    function cleanup() {
        MovementPlan.clear()
        TimelineViewport.pixelsPerSecond = 72
    }

    function item(name) {
        const found = findChild(window.contentItem, name)
        verify(found, name)
        return found
    }

    // The longest plan the board can run: it ends 1 s before its clock does (start delay
    // included).
    function longest() {
        return (4294967295 - 20 - RobotLibrary.currentModel.startDelayMs) / 1000 - 1
    }

    function test_fit_data() {
        return [
            { tag: "76 s", end: 76 },
            { tag: "10 minutes", end: 600 },
            { tag: "2 hours", end: 7200 },
            { tag: "3 days", end: 3 * 86400 },
            { tag: "40 days", end: 40 * 86400 },
            { tag: "the longest", end: -1 },
        ]
    }

    function test_fit(data) {
        const end = data.end > 0 ? data.end : longest()
        // (At 72 px/s the lanes of a plan of days are millions of pixels wide, drawn in tiles
        // of 1 024 px: start from the far end of the zoom range, and let Fit zoom in.)
        TimelineViewport.pixelsPerSecond = TimelineViewport.minPixelsPerSecond
        const id = MovementPlan.addBlock("axis1", 0)
        MovementPlan.setStartTime(id, end - MovementPlan.effectiveDuration(id))
        fuzzyCompare(MovementPlan.endTime, end, 0.01)
        verify(MovementPlan.valid)
        const lanes = item("laneArea")
        mouseClick(item("fitButton"))
        fuzzyCompare(TimelineViewport.pixelsPerSecond, lanes.width / (MovementPlan.endTime + 1), 1e-9)
        // The whole plan is in view, its end in the last part of the lanes.
        const endX = MovementPlan.endTime * TimelineViewport.pixelsPerSecond
        verify(endX <= lanes.width && endX > lanes.width * 0.9, endX + " px of " + lanes.width)
        // The zoom slider reaches the zoom, the read-out never says 0, the ruler's labelled
        // steps are 66 px or more, but not much more.
        verify(item("zoomSlider").from <= TimelineViewport.pixelsPerSecond)
        verify(!/^0 /.test(item("zoomReadout").text), item("zoomReadout").text)
        const major = item("timelineRuler").majorStep * TimelineViewport.pixelsPerSecond
        verify(major >= 66 && major < 66 * 3, major + " px between labels")
        waitForRendering(window.contentItem)
        if (data.end < 0)
            grabImage(window.contentItem).save("/tmp/input-fit-longest.png")
    }

    function test_rulerSteps_data() {
        return [
            { pps: 0.5, step: 300, label: "10min" },
            { pps: 0.01, step: 7200, label: "4h" },
            { pps: 0.0005, step: 172800, label: "4d" },
            { pps: TimelineViewport.minPixelsPerSecond, step: 1728000, label: "40d" },
            { pps: 16, step: 5, label: "10s" },
        ]
    }

    // At every zoom the labels name the step's own unit.
    function test_rulerSteps(data) {
        TimelineViewport.pixelsPerSecond = data.pps
        const ruler = item("timelineRuler")
        compare(ruler.majorStep, data.step)
        compare(ruler.tickLabel(2 * data.step), data.label)
        compare(item("timelineTrack_axis1").majorStep, data.step)
    }

    function test_readout_data() {
        return [
            { pps: 72, text: "72 px/s" },
            { pps: 0.5, text: "1 px/s" },
            { pps: 0.1, text: "6 px/min" },
            { pps: 0.002, text: "7 px/h" },
            { pps: 0.0001, text: "9 px/d" },
        ]
    }

    function test_readout(data) {
        TimelineViewport.pixelsPerSecond = data.pps
        compare(item("zoomReadout").text, data.text)
    }
}
