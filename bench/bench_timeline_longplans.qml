import QtQuick
import QtTest
import TolvekArm
import Orvane
import OrvaneTest

// How fast the timeline shows long plans: a 10-second plan, a 10-hour plan and a plan of 5 000
// blocks, each opened from its project file while the timeline is shown, then scrolled to its
// end, zoomed out and in around the pointer (Ctrl+wheel) and fitted. Each step is timed to the
// next rendered frame; the process's memory follows. The figures are printed, not asserted.
//
//     build/tests/qml/tst_qml -input bench/bench_timeline_longplans.qml
//     build/tests/qml/tst_qml -input bench/bench_timeline_longplans.qml "TimelineLongPlans::test_plan:10 h"
//
// Run one plan per process (as bench/longplans.py does) to compare the memory of the plans.
TestCase {
    id: testCase
    name: "TimelineLongPlans"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    property var window: null

    function initTestCase() {
        RobotLibrary.resetHardwareToDefaults()
        ProjectDocument.newProject()
        Navigation.showModule("home")
        window = appComponent.createObject(testCase)
        verify(window)
        Navigation.showModule("blocks")
        window.requestActivate()
        tryCompare(window, "active", true)
        waitForRendering(window.contentItem)
    }

    function cleanupTestCase() {
        window.destroy()
    }

    function item(name) {
        const found = findChild(window.contentItem, name)
        verify(found, name)
        return found
    }

    function block(id, joint, start, angle, command) {
        return { blockId: id, jointId: joint, role: command ? "gripper" : "axis",
                 targetAngle: angle, commandId: command || "", startTime: start, duration: 1,
                 naturalDuration: false }
    }

    // Plans of the demo robot, Axis 1 swinging and the gripper closing and opening; all but the
    // 5 000 blocks valid.
    function planBlocks(name) {
        const blocks = []
        if (name === "10 s") {
            blocks.push(block(1, "axis1", 0, 45), block(2, "gripper", 3, 0, "grip"),
                        block(3, "axis1", 5, 135), block(4, "gripper", 8, 90, "release"))
        } else if (name === "10 h") {
            // One swing every ten minutes for ten hours.
            for (let i = 0; i <= 60; ++i)
                blocks.push(block(i + 1, "axis1", i * 600, i % 2 === 0 ? 45 : 135))
        } else {
            for (let i = 0; i < 5000; ++i) {
                const t = Math.floor(i / 2) * 1.2
                blocks.push(i % 2 === 0 ? block(i + 1, "axis1", t, i % 4 === 0 ? 45 : 135)
                                        : block(i + 1, "gripper", t + 0.1, i % 4 === 1 ? 0 : 90,
                                                i % 4 === 1 ? "grip" : "release"))
            }
        }
        return blocks
    }

    // The project file of the plan: the empty project's, with the plan's blocks, at 72 px/s.
    function writePlan(name) {
        const base = TestFiles.path("empty.orvane")
        ProjectDocument.newProject()
        verify(ProjectDocument.saveAs(base))
        const project = JSON.parse(TestFiles.read(base))
        const blocks = planBlocks(name)
        project.plan = { nextBlockId: blocks.length + 1, blocks: blocks }
        project.timeline = { pixelsPerSecond: 72, snap: true }
        const path = TestFiles.path(name.replace(/ /g, "-") + ".orvane")
        verify(TestFiles.write(path, JSON.stringify(project)))
        ProjectDocument.newProject()
        waitForRendering(window.contentItem)
        return path
    }

    // Milliseconds from running `step` to the end of the next rendered frame.
    function toFrame(step) {
        const started = Date.now()
        step()
        waitForRendering(window.contentItem)
        return Date.now() - started
    }

    // The process's resident memory now and at its peak, in MiB.
    function memory() {
        const status = TestFiles.read("/proc/self/status")
        const kib = (field) => {
            const found = new RegExp(field + ":\\s*(\\d+)").exec(status)
            return found ? Number(found[1]) / 1024 : NaN
        }
        return { rss: kib("VmRSS"), peak: kib("VmHWM") }
    }

    function test_plan_data() {
        return [ { tag: "10 s" }, { tag: "10 h" }, { tag: "5000 blocks" } ]
    }

    function test_plan(data) {
        const path = writePlan(data.tag)
        const lanes = item("laneArea")
        const wheelArea = item("laneWheelArea")
        const times = {}
        times.open = toFrame(() => verify(ProjectDocument.open(path)))
        compare(TimelineViewport.pixelsPerSecond, 72)
        const p = wheelArea.mapFromItem(lanes, lanes.width / 2, 60)
        times.scrollEnd = toFrame(() => { lanes.contentX = lanes.contentWidth - lanes.width })
        times.scrollWheel = toFrame(() => mouseWheel(wheelArea, p.x, p.y, 0, 120 * 10))
        times.scrollStart = toFrame(() => { lanes.contentX = 0 })
        times.zoomOut = toFrame(() => mouseWheel(wheelArea, p.x, p.y, 0, -120 * 5, Qt.NoButton,
                                                 Qt.ControlModifier))
        times.zoomIn = toFrame(() => mouseWheel(wheelArea, p.x, p.y, 0, 120 * 5, Qt.NoButton,
                                                Qt.ControlModifier))
        times.fit = toFrame(() => mouseClick(item("fitButton")))
        times.back = toFrame(() => { TimelineViewport.pixelsPerSecond = 72 })
        const used = memory()
        console.log("RESULT " + data.tag + ": " + Object.keys(times).map(
                        (k) => k + " " + times[k] + " ms").join(", ")
                    + ", RSS " + used.rss.toFixed(0) + " MiB, peak " + used.peak.toFixed(0) + " MiB")
        // (5 000 rows are more than the board's flash holds.)
        compare(MovementPlan.valid, data.tag !== "5000 blocks")
    }
}
