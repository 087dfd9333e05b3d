import QtQuick
import QtTest
import TolvekArm
import Orvane
import OrvaneBoardTest

// Live on the emulated Uno, through its terminal, with the app's own views: the switch finds a
// board that does not answer as live and offers the live firmware, the app builds and uploads
// it, and from then on the PCA9685's registers follow a dialog edit, a jog, a scrub and a
// playback at the robot's rated speed (slowly for a limit), Stop and Escape release every
// channel in the next frame, a pose that breaks a rule is never written and R records the
// jogged pose. Taking the board away shows the lost port and turns Live off. The functions run
// in order on one board.
TestCase {
    id: testCase
    name: "LiveGui"
    when: windowShown
    width: 1280
    height: 800
    visible: true

    property var window: null
    // The board's frame period and the robot's rated speed: 60° in 0.17 s.
    readonly property real frameMs: 20
    readonly property real ratedDegPerS: 60 / 0.17

    Component {
        id: appComponent
        App {}
    }

    function initTestCase() {
        compare(BoardFixture.start(), "")
        RobotLibrary.resetHardwareToDefaults()
        RobotLibrary.setModelProperty("pwmDriverCode", "built-in")
        MovementPlan.clear()
        MovementPlan.loadExample()
        MotionPreview.time = 0
        Navigation.showModule("blocks")
        BoardConnection.port = BoardFixture.port()
        window = appComponent.createObject(testCase)
        verify(window)
        waitForRendering(window.contentItem)
    }

    function cleanupTestCase() {
        LiveControl.setLive(false)
        BoardFixture.stop()
        if (window)
            window.destroy()
    }

    function item(name, under) {
        const found = findChild(under || window.contentItem, name)
        verify(found, name)
        return found
    }

    function click(target) {
        verify(target.visible, target.objectName + " is visible")
        mouseMove(target, target.width / 2, target.height / 2)
        mouseClick(target, target.width / 2, target.height / 2)
    }

    function timelineSwitch() {
        return item("liveSwitch", item("timelineLive"))
    }

    function goLive() {
        if (LiveControl.live)
            return
        click(timelineSwitch())
        tryCompare(LiveControl, "state", "live", 10000)
    }

    // The writes of `channel` from board time `since` on: [{us, off}].
    function writesOf(channel, since) {
        return BoardFixture.timedWrites().filter(w => w[1] === channel && w[0] >= since)
            .map(w => ({ us: w[0], off: w[3] }))
    }

    function lastTicks(channel) {
        const writes = writesOf(channel, 0)
        return writes.length > 0 ? writes[writes.length - 1].off : -1
    }

    function waitForTicks(channel, ticks, ms) {
        tryVerify(() => lastTicks(channel) === ticks, ms || 5000,
                  "channel " + channel + " reaches " + ticks + ", is at " + lastTicks(channel))
    }

    // The writes from `since` move monotonically to `to` no faster than `degPerS` (one tick of
    // rounding and one frame of timing over), and take at least as long as that speed does.
    function checkMotion(channel, jointId, fromAngle, toAngle, since, degPerS) {
        const writes = writesOf(channel, since)
        verify(writes.length > 0, "writes on channel " + channel)
        const from = BoardFixture.ticksFor(jointId, fromAngle)
        const to = BoardFixture.ticksFor(jointId, toAngle)
        compare(writes[writes.length - 1].off, to)
        const ticksPerDeg = Math.abs(to - from) / Math.abs(toAngle - fromAngle)
        let previous = { us: since, off: from }
        for (const w of writes) {
            verify((to - previous.off) * (to - w.off) >= 0 && Math.abs(to - w.off) <= Math.abs(to - previous.off),
                   "monotone toward " + to + ": " + previous.off + " then " + w.off)
            const allowed = degPerS * ticksPerDeg * ((w.us - previous.us) / 1e6 + frameMs / 1000) + 1
            verify(Math.abs(w.off - previous.off) <= allowed,
                   "step " + previous.off + " → " + w.off + " in " + (w.us - previous.us) + " µs, at most "
                   + allowed.toFixed(1))
            previous = w
        }
        const travelUs = writes[writes.length - 1].us - since
        const leastUs = Math.abs(toAngle - fromAngle) / degPerS * 1e6 - 2 * frameMs * 1000
        verify(travelUs >= leastUs, "took " + travelUs + " µs, the speed takes " + leastUs)
    }

    function test_a_switchOffersAndUploadsTheLiveFirmware() {
        const liveSwitch = timelineSwitch()
        compare(item("liveStateText", liveSwitch).text, "Live off")
        verify(!item("liveStopButton", item("timelineLive")).visible)
        waitForRendering(window.contentItem)
        grabImage(window.contentItem).save(BoardFixture.port() + "_off.png")
        click(liveSwitch)
        compare(LiveControl.state, "connecting")
        waitForRendering(window.contentItem)
        grabImage(window.contentItem).save(BoardFixture.port() + "_connecting.png")
        compare(BoardConnection.portOwner, "live link")
        compare(item("liveStateText", liveSwitch).text, "Connecting to " + BoardFixture.port() + "…")
        // The board runs nothing but its bootloader: no live answer.
        tryCompare(LiveControl, "firmwareOffered", true, 8000)
        compare(LiveControl.state, "off")
        compare(BoardConnection.portOwner, "")
        compare(LiveControl.banner, "The board on " + BoardFixture.port()
                + " does not answer as live. Upload the live firmware to it?")
        const upload = item("liveUploadButton", item("timelineLive"))
        waitForRendering(window.contentItem)
        grabImage(window.contentItem).save(BoardFixture.port() + "_offer.png")
        click(upload)
        tryCompare(LiveControl, "state", "live", 180000)
        compare(LiveControl.firmwareVersion, 1)
        compare(BoardConnection.monitorState, "closed")
        compare(item("liveStateText", liveSwitch).text, "Live on " + BoardFixture.port())
        verify(item("liveStopButton", item("timelineLive")).visible)
        verify(!upload.visible)
        // The pose at the playhead (the start angles) on every channel.
        for (const joint of RobotLibrary.joints)
            waitForTicks(joint.channel, BoardFixture.ticksFor(joint.id, MotionPreview.angleOf(joint.id)))
    }

    function test_b_jogMovesAtTheRatedSpeed() {
        goLive()
        const start = LiveControl.jogAngle("axis1")
        LiveControl.jog("axis1", start)
        waitForTicks(0, BoardFixture.ticksFor("axis1", start))
        const since = BoardFixture.boardMicros()
        LiveControl.jog("axis1", 170)
        waitForTicks(0, BoardFixture.ticksFor("axis1", 170))
        checkMotion(0, "axis1", start, 170, since, ratedDegPerS)
    }

    function test_c_dialogEditMovesToTheLimitSlowly() {
        goLive()
        LiveControl.jog("axis1", 150)
        waitForTicks(0, BoardFixture.ticksFor("axis1", 150))
        click(item("navRobot"))
        const dialog = item("robotDialog")
        tryCompare(dialog, "opacity", 1)
        compare(item("liveStateText", item("dialogLive", dialog)).text, "Live on " + BoardFixture.port())
        const row = item("jointRow_axis1", dialog)
        verify(item("moveToSlider", row).visible)
        const field = item("field", item("mechMaxField", row))
        const area = item("configArea", dialog)
        area.contentY = Math.max(0, Math.min(field.mapToItem(area.contentItem, 0, 0).y - 40,
                                             area.contentHeight - area.height))
        mouseClick(field)
        keySequence(StandardKey.SelectAll)
        for (const ch of "165")
            keyClick(ch)
        const before = writesOf(0, 0).length
        const since = BoardFixture.boardMicros()
        keyClick(Qt.Key_Return)
        compare(RobotLibrary.joint("axis1").mechMax, 165)
        // The round trip: the edit confirmed, then the first register write of the move.
        tryVerify(() => writesOf(0, 0).length > before, 2000, "a write after the edit")
        const first = writesOf(0, since)[0]
        console.log("round trip from the dialog edit to the register write: "
                    + ((first.us - since) / 1000).toFixed(1) + " ms")
        waitForTicks(0, BoardFixture.ticksFor("axis1", 165), 8000)
        checkMotion(0, "axis1", 150, 165, since, 15)
        const slider = item("moveToSlider", row)
        compare(slider.value, 165)
        compare(slider.to, 165)
        dialog.close()
        tryCompare(dialog, "opacity", 0)
    }

    function test_d_scrubAndPlaybackFollowThePlayheadAtTheRatedSpeed() {
        goLive()
        // The playhead moves (the arm left it for the jogs and the dialog).
        MotionPreview.time = 0.3
        MotionPreview.time = 0
        for (const joint of RobotLibrary.joints)
            waitForTicks(joint.channel, BoardFixture.ticksFor(joint.id, MotionPreview.angleOf(joint.id)))
        const fromAngles = RobotLibrary.joints.map(j => MotionPreview.angleOf(j.id))
        // A jump of the playhead, clicked on the ruler.
        const ruler = item("timelineRuler")
        const since = BoardFixture.boardMicros()
        mouseClick(ruler, 4.5 * TimelineViewport.pixelsPerSecond, ruler.height / 2)
        verify(Math.abs(MotionPreview.time - 4.5) < 0.2, "the playhead at " + MotionPreview.time)
        RobotLibrary.joints.forEach((joint, i) => {
            const to = MotionPreview.angleOf(joint.id)
            waitForTicks(joint.channel, BoardFixture.ticksFor(joint.id, to))
            if (Math.abs(to - fromAngles[i]) > 1)
                checkMotion(joint.channel, joint.id, fromAngles[i], to, since, ratedDegPerS)
        })

        // Playback from the start to the end: the arm ends in the plan's final pose, never
        // faster than the rated speed.
        MotionPreview.time = 0
        for (const joint of RobotLibrary.joints)
            waitForTicks(joint.channel, BoardFixture.ticksFor(joint.id, MotionPreview.angleOf(joint.id)))
        const played = BoardFixture.boardMicros()
        const starts = RobotLibrary.joints.map(j => MotionPreview.angleOf(j.id))
        let moving = 0
        click(item("playButton"))
        verify(MotionPreview.playing)
        tryCompare(MotionPreview, "playing", false, 30000)
        compare(MotionPreview.time, MotionPreview.endTime)
        RobotLibrary.joints.forEach((joint, i) => {
            const to = MotionPreview.angleOf(joint.id)
            waitForTicks(joint.channel, BoardFixture.ticksFor(joint.id, to))
            const writes = writesOf(joint.channel, played)
            const perDeg = Math.abs(BoardFixture.ticksFor(joint.id, 180) - BoardFixture.ticksFor(joint.id, 0)) / 180
            let previous = { us: played, off: BoardFixture.ticksFor(joint.id, starts[i]) }
            for (const w of writes) {
                const allowed = ratedDegPerS * perDeg * ((w.us - previous.us) / 1e6 + frameMs / 1000) + 1
                verify(Math.abs(w.off - previous.off) <= allowed, joint.id + ": " + previous.off
                       + " → " + w.off + " in " + (w.us - previous.us) + " µs")
                previous = w
            }
            if (writes.length > 3)
                ++moving
        })
        verify(moving >= 3, moving + " servos moved during playback")
    }

    function test_e_aPoseThatBreaksARuleIsNeverWritten() {
        goLive()
        LiveControl.jog("axis2", 60)
        LiveControl.jog("axis3", 120)
        waitForTicks(2, BoardFixture.ticksFor("axis3", 120))
        waitForTicks(1, BoardFixture.ticksFor("axis2", 60))
        const since = BoardFixture.boardMicros()
        // 60° and 80°: a spread of 20°, below the 40° the rule asks.
        LiveControl.jog("axis3", 80)
        tryVerify(() => LiveControl.banner.indexOf("Axis-2 / Axis-3 spread") >= 0, 3000, LiveControl.banner)
        compare(LiveControl.banner, "Not sent to the arm: the pose breaks “Axis-2 / Axis-3 spread” "
                + "(40° ≤ |Axis-2 − Axis-3| ≤ 140°).")
        compare(item("liveBanner").text, LiveControl.banner)
        wait(500)
        const edge = BoardFixture.ticksFor("axis3", 100)
        const breaking = BoardFixture.ticksFor("axis3", 80)
        for (const w of writesOf(2, since)) {
            // Reversed: the elbow's ticks grow as its angle falls.
            verify((w.off - edge) * (breaking - edge) <= 0,
                   "axis-3 written at " + w.off + ", past the rule's edge " + edge)
        }
        // A pose that keeps the rule moves again, and the banner goes.
        LiveControl.jog("axis3", 130)
        waitForTicks(2, BoardFixture.ticksFor("axis3", 130))
        tryCompare(LiveControl, "banner", "")
    }

    function test_f_recordPoseWithR() {
        goLive()
        // Between the base's two moves, where it holds 60° and the gripper its start angle.
        MotionPreview.time = 6.5
        const plan = MotionPreview.angleOf("axis1")
        const count = MovementPlan.blockCount
        const undo = ProjectDocument.undoText
        LiveControl.jog("axis1", plan + 25)
        LiveControl.jog("gripper", 3)
        waitForTicks(0, BoardFixture.ticksFor("axis1", plan + 25))
        item("blocksModule").forceActiveFocus()
        keyClick(Qt.Key_R)
        // Axis-1 and the gripper moved; the others are where the plan has them.
        compare(MovementPlan.blockCount, count + 2)
        const at = MovementPlan.snapshot().filter(b => Math.abs(b.startTime - 6.5) < 1e-9)
        compare(at.map(b => b.jointId).sort(), ["axis1", "gripper"])
        const base = at.find(b => b.jointId === "axis1")
        compare(base.targetAngle, Math.round((plan + 25) * 10) / 10)
        compare(base.naturalDuration, true)
        // A gripper goes to its commands: the one nearest the jogged angle.
        compare(at.find(b => b.jointId === "gripper").commandId, "grip")
        compare(MovementPlan.errorCount, 0)
        waitForRendering(window.contentItem)
        grabImage(window.contentItem).save(BoardFixture.port() + "_recorded.png")
        // R again records nothing: the live pose is the plan's now.
        keyClick(Qt.Key_R)
        compare(MovementPlan.blockCount, count + 2)
        // One undo step.
        ProjectDocument.undo()
        compare(MovementPlan.blockCount, count)
        compare(ProjectDocument.undoText, undo)
    }

    function test_g_stopAndEscapeReleaseEveryChannelInTheNextFrame_data() {
        return [{ tag: "Stop", key: false }, { tag: "Escape", key: true }]
    }

    function test_g_stopAndEscapeReleaseEveryChannelInTheNextFrame(data) {
        goLive()
        LiveControl.jog("axis1", 100)
        waitForTicks(0, BoardFixture.ticksFor("axis1", 100))
        LiveControl.jog("axis1", 20) // moving when stopped
        wait(60)
        const since = BoardFixture.boardMicros()
        if (data.key)
            keyClick(Qt.Key_Escape)
        else
            click(item("liveStopButton", item("timelineLive")))
        const channels = RobotLibrary.joints.map(j => j.channel)
        tryVerify(() => channels.every(ch => lastTicks(ch) === 4096), 2000, "every channel released")
        // Nothing else went out before the release: the writes after the stop, up to the last
        // channel's release, are pose writes already on the wire or the releases.
        const after = BoardFixture.timedWrites().filter(w => w[0] >= since)
        const released = after.findIndex(w => w[3] === 4096)
        verify(released >= 0 && released <= channels.length, "released after " + released + " writes")
        verify(after.slice(released, released + channels.length).every(w => w[3] === 4096),
               "every channel in one frame")
        compare(LiveControl.state, "live")
        // The playhead drives the arm again when it moves.
        MotionPreview.time = data.key ? 1.5 : 1
        waitForTicks(0, BoardFixture.ticksFor("axis1", MotionPreview.angleOf("axis1")))
    }

    function test_h_screenshotsOfTheSwitch() {
        goLive()
        waitForRendering(window.contentItem)
        grabImage(window.contentItem).save(BoardFixture.port() + "_live.png")
        click(item("navRobot"))
        const dialog = item("robotDialog")
        tryCompare(dialog, "opacity", 1)
        waitForRendering(window.contentItem)
        grabImage(window.contentItem).save(BoardFixture.port() + "_dialog.png")
        dialog.close()
        tryCompare(dialog, "opacity", 0)
    }

    // Turning Live off holds the pose by default, and releases every servo when the robot says
    // so (a setting the live firmware is built with: changing it asks for the firmware again).
    function test_i_turningLiveOffHoldsOrReleases() {
        goLive()
        LiveControl.jog("axis1", 80)
        waitForTicks(0, BoardFixture.ticksFor("axis1", 80))
        let since = BoardFixture.boardMicros()
        click(timelineSwitch())
        compare(LiveControl.state, "off")
        compare(item("liveStateText", timelineSwitch()).text, "Live off")
        wait(900) // past the firmware's silence timeout
        // A frame already on its way when Live went off may still land (the same pose again, on
        // a loaded machine some milliseconds of board time later); nothing else comes.
        const held = writesOf(0, since)
        verify(held.every(w => w.off === BoardFixture.ticksFor("axis1", 80) && w.us - since < 100000),
               "held after Live off: " + JSON.stringify(held))
        compare(lastTicks(0), BoardFixture.ticksFor("axis1", 80))

        goLive()
        RobotLibrary.setModelProperty("liveSilenceRelease", true)
        compare(LiveControl.state, "off")
        verify(LiveControl.firmwareOffered)
        click(item("liveUploadButton", item("timelineLive")))
        tryCompare(LiveControl, "state", "live", 180000)
        LiveControl.jog("axis1", 70)
        waitForTicks(0, BoardFixture.ticksFor("axis1", 70))
        since = BoardFixture.boardMicros()
        click(timelineSwitch())
        const channels = RobotLibrary.joints.map(j => j.channel)
        tryVerify(() => channels.every(ch => lastTicks(ch) === 4096), 2000, "every channel released")

        // The setting changed back while Live was off: the board still runs the firmware that
        // releases, so going live asks for the firmware again instead of driving the servos
        // under the wrong setting.
        RobotLibrary.setModelProperty("liveSilenceRelease", false)
        click(timelineSwitch())
        tryCompare(LiveControl, "firmwareOffered", true, 8000)
        compare(LiveControl.state, "off")
        compare(LiveControl.banner, "The board on " + BoardFixture.port() + " runs a live firmware "
                + "built for another robot, version or settings. Upload the live firmware for this robot?")
        click(item("liveUploadButton", item("timelineLive")))
        tryCompare(LiveControl, "state", "live", 180000)
        click(timelineSwitch())
        compare(LiveControl.state, "off")
    }

    function test_j_losingThePortShowsItAndTurnsLiveOff() {
        goLive()
        BoardFixture.stop()
        tryCompare(LiveControl, "state", "lost", 2000)
        verify(!LiveControl.live)
        compare(item("liveStateText", timelineSwitch()).text, "Lost " + BoardFixture.port())
        compare(LiveControl.banner, "The board at " + BoardFixture.port() + " is gone. Live is off.")
        verify(!item("liveStopButton", item("timelineLive")).visible)
        compare(BoardConnection.portOwner, "")
        waitForRendering(window.contentItem)
        grabImage(window.contentItem).save(BoardFixture.port() + "_lost.png")
        // The switch turns it on again once a board is there.
        click(timelineSwitch())
        tryCompare(LiveControl, "firmwareOffered", false)
        tryVerify(() => LiveControl.banner.indexOf("There is no board") === 0 || LiveControl.state === "off", 6000)
    }
}
