import QtQuick
import QtTest
import TolvekArm
import Orvane
import OrvaneTest

// Robots of 1 to 16 servos in the Blocks module, driven with real input: the palette wraps its
// chips into rows and scrolls them, a chip from a wrapped row drops onto its lane far down, the
// lanes scroll under a ruler that stays put, and the preview draws the arm's chain with a dial
// for every other servo.
TestCase {
    id: testCase
    name: "ManyServos"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    property var window: null

    function open(servos, width, height) {
        if (servos === 0)
            TestRobots.useDemo()
        else
            TestRobots.useServos(servos)
        Selection.clearSelection()
        TimelineViewport.pixelsPerSecond = 72
        Navigation.showModule("blocks")
        window = createTemporaryObject(appComponent, testCase, { width: width, height: height })
        verify(window)
        window.requestActivate()
        tryCompare(window, "active", true)
        waitForRendering(window.contentItem)
    }

    function cleanup() {
        MovementPlan.clear()
        TestRobots.useDemo()
        window = null
    }

    function item(name) {
        const found = findChild(window.contentItem, name)
        verify(found, name)
        return found
    }

    function at(target, x, y) { return target.mapToItem(window.contentItem, x, y) }
    function centre(target) { return at(target, target.width / 2, target.height / 2) }
    function wheelAt(p, dy) { mouseWheel(window.contentItem, p.x, p.y, 0, dy) }

    // Where `target` lies, in window coordinates, as { x, y, width, height }.
    function box(target) {
        const p = at(target, 0, 0)
        return { x: p.x, y: p.y, width: target.width, height: target.height }
    }

    function test_chipsStayInThePalette_data() {
        const rows = []
        for (const size of [[1480, 920], [1120, 700]]) {
            for (const servos of [1, 2, 8, 16])
                rows.push({ tag: servos + " servos @" + size[0], servos: servos, width: size[0], height: size[1] })
        }
        return rows
    }

    // Every chip lies within the palette's chip area (scrolled into view where it is not shown),
    // never under the trash bin or past the window.
    function test_chipsStayInThePalette(data) {
        open(data.servos, data.width, data.height)
        const area = item("chipArea")
        const trash = box(item("trashBin"))
        const joints = RobotLibrary.joints
        compare(joints.length, data.servos)
        for (const joint of joints) {
            const chip = item("paletteChip_" + joint.id)
            verify(chip.x + chip.width <= area.width + 0.5, joint.id + " within the palette's width")
            const b = box(chip)
            verify(b.x + b.width < trash.x, joint.id + " clear of the trash bin")
        }
    }

    // The demo arm keeps its one row of full chips.
    function test_demoChipsStayInOneRow() {
        open(0, 1480, 920)
        const area = item("chipArea")
        for (const joint of RobotLibrary.joints) {
            const chip = item("paletteChip_" + joint.id)
            compare(chip.y, 0)
            compare(chip.width, 148)
            compare(chip.height, area.height)
            verify(item("paletteChip_" + joint.id).compact === false)
        }
    }

    // 16 chips wrap into rows of one line each; the wheel brings the rows below into view.
    function test_sixteenChipsWrapAndScroll() {
        open(16, 1120, 700)
        const area = item("chipArea")
        const first = item("paletteChip_servo0"), last = item("paletteChip_grip15")
        verify(first.compact)
        verify(last.y > first.y, "the last chip is on a row below")
        verify(2 * first.height + 6 <= area.height + 0.5, "two rows fit the palette")
        verify(area.contentHeight > area.height, "more rows than room")
        // Out of view at first, in view after the wheel.
        verify(last.y + last.height > area.contentY + area.height)
        wheelAt(centre(area), -240)
        tryVerify(() => last.y >= area.contentY - 0.5
                        && last.y + last.height <= area.contentY + area.height + 0.5)
        // A click on it appends a block for its servo.
        mouseClick(last)
        compare(MovementPlan.blockCount, 1)
        compare(MovementPlan.blocks.get(0).jointId, "grip15")
    }

    // The wheel over the lanes scrolls them up and down; the ruler and the label header stay
    // where they are.
    function test_wheelScrollsTheLanesUnderAFixedRuler() {
        open(16, 1480, 920)
        const scroller = item("verticalScroller")
        const ruler = item("timelineRuler")
        const header = item("labelHeader")
        const rulerY = at(ruler, 0, 0).y, headerY = at(header, 0, 0).y
        const label = item("laneLabel_servo2")
        const labelY = at(label, 0, 0).y
        verify(scroller.contentHeight > scroller.height, "16 lanes need scrolling")
        compare(scroller.contentY, 0)
        wheelAt(centre(item("verticalScroller")), -240)
        tryVerify(() => scroller.contentY > 0)
        compare(at(ruler, 0, 0).y, rulerY)
        compare(at(header, 0, 0).y, headerY)
        verify(at(label, 0, 0).y < labelY, "the lanes moved up")
        // As far as it goes: the last lane ends at the bottom of the view.
        for (let i = 0; i < 20; ++i)
            wheelAt(centre(item("verticalScroller")), -240)
        tryCompare(scroller, "contentY", scroller.contentHeight - scroller.height)
        compare(at(ruler, 0, 0).y, rulerY)
        const lastLane = box(item("timelineTrack_grip15"))
        verify(lastLane.y + lastLane.height <= at(scroller, 0, scroller.height).y + 0.5)
    }

    // A chip from the palette's second row dropped onto its lane, scrolled into view far down,
    // places its block there.
    function test_dragAChipFromAWrappedRowOntoALowerLane() {
        open(16, 1480, 920)
        const chip = item("paletteChip_servo12")
        verify(chip.compact)
        verify(chip.y > 0, "on the second row")
        // Bring the lane into view with the wheel.
        const laneArea = item("laneArea")
        for (let i = 0; i < 20; ++i)
            wheelAt(centre(item("verticalScroller")), -240)
        const lane = item("timelineTrack_servo12")
        const scroller = item("verticalScroller")
        tryVerify(() => at(lane, 0, 0).y >= at(scroller, 0, item("timelineRuler").height).y
                        && at(lane, 0, lane.height).y <= at(scroller, 0, scroller.height).y)
        const start = centre(chip)
        mousePress(window.contentItem, start.x, start.y, Qt.LeftButton)
        mouseMove(window.contentItem, start.x + 10, start.y, -1, Qt.LeftButton)
        verify(DragState.dragging)
        const target = at(lane, 3 * 72, lane.height / 2)
        mouseMove(window.contentItem, (start.x + target.x) / 2, (start.y + target.y) / 2, -1, Qt.LeftButton)
        mouseMove(window.contentItem, target.x, target.y, -1, Qt.LeftButton)
        mouseRelease(window.contentItem, target.x, target.y, Qt.LeftButton)
        compare(MovementPlan.blockCount, 1)
        const block = MovementPlan.blocks.get(0)
        compare(block.jointId, "servo12")
        verify(Math.abs(block.startTime - 3) < 0.3, "dropped near 3 s: " + block.startTime)
    }

    // The preview draws the base, the pitch joints and the jaws, and a labelled dial for every
    // other servo; the demo arm has no dials.
    function test_previewDrawsTheChainAndDialsTheRest_data() {
        return [
            { tag: "demo", servos: 0, lines: 4, dials: 0 },
            { tag: "1 servo", servos: 1, lines: 1, dials: 0 },
            { tag: "2 servos", servos: 2, lines: 2, dials: 0 },
            { tag: "8 servos", servos: 8, lines: 5, dials: 3 },
            { tag: "16 servos", servos: 16, lines: 5, dials: 11 },
        ]
    }

    function test_previewDrawsTheChainAndDialsTheRest(data) {
        open(data.servos, 1480, 920)
        item("blocksModule").blockView = "preview"
        const preview = item("armPreview")
        tryVerify(() => preview.visible)
        compare(preview.drawnJoints.length, data.lines)
        compare(preview.dialJoints.length, data.dials)
        const area = item("dialArea")
        compare(area.visible, data.dials > 0)
        const labels = item("angleLabels")
        for (const joint of RobotLibrary.joints) {
            const dial = findChild(area, "servoDial_" + joint.id)
            const line = findChild(labels, "angleLabel_" + joint.id)
            verify(!!dial !== !!line, joint.id + " has a dial or a read-out line, not both")
            if (dial) {
                compare(findChild(dial, "dialName").text, joint.name)
                compare(findChild(dial, "dialAngle").text, joint.homeAngle.toFixed(1) + "°")
            }
        }
        // The side view's chain: one link per pitch joint.
        const side = item("sideCanvas")
        compare(side.posePoints().links.length,
                RobotLibrary.joints.filter(joint => joint.motion === "pitch").length)
        if (data.dials > 0) {
            // The dials follow the playhead: a block on the first dialled servo moves its needle.
            const joint = preview.dialJoints[0]
            const id = MovementPlan.addBlock(joint.id, 0)
            MovementPlan.setTargetAngle(id, 150)
            MovementPlan.setNaturalDuration(id, false)
            MovementPlan.setDuration(id, 1)
            MotionPreview.time = 2
            tryCompare(findChild(area, "servoDial_" + joint.id).pose, "angle", 150)
            compare(findChild(area, "servoDial_" + joint.id).pose.angle, MotionPreview.angleOf(joint.id))
        }
    }

    // "Load example sequence" on a robot other than the demo: a click gives the generated example,
    // which moves every servo once and passes the robot's checks, as one undo step.
    function test_loadExampleOnAnyRobot_data() {
        return [{ tag: "1 servo", servos: 1 }, { tag: "8 servos", servos: 8 },
                { tag: "16 servos", servos: 16 }]
    }

    function test_loadExampleOnAnyRobot(data) {
        open(data.servos, 1480, 920)
        const button = item("loadExampleButton")
        tryCompare(button, "visible", true)
        const p = centre(button)
        mouseClick(window.contentItem, p.x, p.y)
        verify(MovementPlan.blockCount >= RobotLibrary.joints.length)
        compare(MovementPlan.errorCount, 0)
        const moved = {}
        for (let row = 0; row < MovementPlan.blocks.count; ++row)
            moved[MovementPlan.blocks.get(row).jointId] = true
        for (const joint of RobotLibrary.joints)
            verify(moved[joint.id], joint.id + " moves in the example")
        compare(ProjectDocument.undoText, "Undo: load example")
        ProjectDocument.undo()
        compare(MovementPlan.blockCount, 0)
    }
}
