import QtQuick
import QtTest
import TolvekArm
import Orvane

// What a frame of playback costs the views on a large plan: 255 blocks, the playhead stepped
// through 200 times with a rendered frame after each step, with the arm preview shown and with
// the block list shown instead. The figures are printed, not asserted. Run with
// `tst_qml -input bench/bench_preview_playback.qml`.
TestCase {
    id: testCase
    name: "PreviewPlaybackPerformance"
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
        Navigation.showModule("home")
        window = appComponent.createObject(testCase)
        verify(window)
        Navigation.showModule("blocks")
        window.requestActivate()
        tryCompare(window, "active", true)
        const joints = ["axis1", "axis2", "axis3", "gripper"]
        for (let i = 0; i < 255; ++i)
            MovementPlan.setDuration(MovementPlan.addBlock(joints[i % 4], Math.floor(i / 4) * 1.2), 1)
        compare(MovementPlan.blockCount, 255)
        waitForRendering(window.contentItem)
    }

    function cleanupTestCase() {
        MotionPreview.playing = false
        window.destroy()
    }

    // Steps the playhead `steps` times across the plan, each step followed by a rendered frame;
    // reports the time spent setting the time (the pose and every binding on it) and the time
    // spent producing each frame (polish, synchronisation, rendering), without the idle wait.
    function timeFrames(what, steps) {
        let frameStart = 0, frameBusy = 0, frames = 0, stepBusy = 0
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
        const end = MotionPreview.endTime
        for (let i = 1; i <= steps; ++i) {
            const started = Date.now()
            MotionPreview.time = end * i / steps
            stepBusy += Date.now() - started
            waitForRendering(window.contentItem)
        }
        window.afterAnimating.disconnect(onAnimated)
        window.frameSwapped.disconnect(onSwapped)
        console.log(what + ": " + (stepBusy / steps).toFixed(3) + " ms per step + "
                    + (frames > 0 ? (frameBusy / frames).toFixed(2) : "?") + " ms per frame ("
                    + frames + " frames for " + steps + " steps)")
    }

    function test_playbackFrames_data() {
        return [
            { tag: "preview shown", segment: "segment_Preview" },
            { tag: "block list shown", segment: "segment_List" },
        ]
    }

    function test_playbackFrames(data) {
        const segment = findChild(window.contentItem, data.segment)
        verify(segment)
        mouseClick(segment)
        waitForRendering(window.contentItem)
        timeFrames("playhead steps, " + data.tag, 200)
    }

    // Real playback for two seconds: how many frames the window produced meanwhile.
    function test_realPlayback() {
        mouseClick(findChild(window.contentItem, "segment_Preview"))
        MotionPreview.time = 0
        let frames = 0
        const count = () => { ++frames }
        window.frameSwapped.connect(count)
        MotionPreview.playing = true
        wait(2000)
        MotionPreview.playing = false
        window.frameSwapped.disconnect(count)
        console.log("real playback with the preview shown: " + frames + " frames in 2 s")
        verify(MotionPreview.time > 1)
    }
}
