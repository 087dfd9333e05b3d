import QtQuick
import QtTest
import TolvekArm
import Orvane

// The Blocks module's palette, timeline, blocks and trash bin, driven with real pointer and key
// events inside the real application window.
TestCase {
    id: testCase
    name: "BlocksTimeline"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    property var window: null

    function init() {
        RobotLibrary.resetHardwareToDefaults()
        MovementPlan.clear()
        AppState.cancelDrag()
        AppState.clearSelection()
        AppState.pixelsPerSecond = 72
        AppState.snapEnabled = true
        AppState.showModule("home")
        window = createTemporaryObject(appComponent, testCase)
        verify(window)
        AppState.showModule("blocks")
        window.requestActivate()
        tryCompare(window, "active", true)
        waitForRendering(window.contentItem)
    }

    function cleanup() {
        AppState.cancelDrag()
    }

    function item(name) {
        const found = findChild(window.contentItem, name)
        verify(found, name)
        return found
    }

    function chip(jointId) { return item("paletteChip_" + jointId) }
    function lane(jointId) { return item("timelineTrack_" + jointId) }
    function blockItem(blockId) { return item("timelineBlock_" + blockId) }

    // Pointer helpers in window coordinates, so a gesture may wander across items.
    function at(target, x, y) { return target.mapToItem(window.contentItem, x, y) }
    function centre(target) { return at(target, target.width / 2, target.height / 2) }
    function press(p) { mousePress(window.contentItem, p.x, p.y, Qt.LeftButton) }
    function moveTo(p) { mouseMove(window.contentItem, p.x, p.y, -1, Qt.LeftButton) }
    function release(p) { mouseRelease(window.contentItem, p.x, p.y, Qt.LeftButton) }
    function offset(p, dx, dy) { return Qt.point(p.x + dx, p.y + dy) }

    // Presses the chip, starts a palette drag and moves to `p`, leaving the button held.
    function startChipDrag(jointId, p) {
        const start = centre(chip(jointId))
        press(start)
        moveTo(offset(start, 10, 0))
        verify(AppState.dragging)
        moveTo(Qt.point((start.x + p.x) / 2, (start.y + p.y) / 2))
        moveTo(p)
    }

    // Grabs a block's move area 10 px from its left edge.
    function blockGrabPoint(blockId) {
        const b = blockItem(blockId)
        return at(b, 10, b.height / 2)
    }

    // Grabs a block's resize grip in its middle.
    function gripPoint(blockId) {
        const b = blockItem(blockId)
        return at(b, b.width - 4, b.height / 2)
    }

    function start(blockId) { return MovementPlan.block(blockId).startTime }

    // --- the end-to-end event and palette drops ------------------------------------------------

    function test_paletteDrop_data() {
        return [
            { tag: "own lane, snapping on", joint: "axis2", target: "axis2", x: 250, snap: true,
              start: 3.5 },
            { tag: "own lane, snapping off", joint: "axis2", target: "axis2", x: 250, snap: false,
              start: 250 / 72 },
            { tag: "own lane at 2.26 s", joint: "axis1", target: "axis1", x: 2.26 * 72, snap: true,
              start: 2.3 },
            { tag: "own lane, scrolled by 200 px", joint: "gripper", target: "gripper", x: 600,
              snap: true, scroll: 200, start: 8.3 },
            { tag: "another joint's lane", joint: "axis2", target: "axis1", x: 250, snap: true,
              start: null },
            { tag: "the trash bin", joint: "axis2", target: "trashBin", x: 50, snap: true,
              start: null },
            { tag: "the ruler", joint: "axis2", target: "timelineRuler", x: 250, snap: true,
              start: null },
            { tag: "the joint's label, over the lane scrolled out of view", joint: "gripper",
              target: "laneLabel_gripper", x: 60, snap: true, scroll: 200, start: null },
        ]
    }

    function test_paletteDrop(data) {
        AppState.snapEnabled = data.snap
        item("laneArea").contentX = data.scroll || 0
        const existing = MovementPlan.addBlock("gripper", 15)
        AppState.selectBlock(existing)
        const target = item(RobotLibrary.jointIndex(data.target) >= 0 ? "timelineTrack_" + data.target
                                                                      : data.target)
        const p = at(target, data.x, target.height / 2)
        startChipDrag(data.joint, p)
        release(p)
        compare(AppState.dragging, false)
        if (data.start === null) {
            compare(MovementPlan.blockCount, 1)
            compare(AppState.selectedBlockId, existing)
            return
        }
        compare(MovementPlan.blockCount, 2)
        const added = MovementPlan.blocks.get(1)
        compare(added.jointId, data.joint)
        fuzzyCompare(added.startTime, data.start, 1e-9)
        compare(AppState.selectedBlockId, added.blockId)
        verify(blockItem(added.blockId).visible)
    }

    function test_paletteDragLooks() {
        const lane1 = lane("axis1"), lane2 = lane("axis2"), bin = item("trashBin")
        const over1 = at(lane1, 250, 24)
        startChipDrag("axis2", over1)
        compare(chip("axis2").dragging, true)
        compare(chip("axis1").dragging, false)
        // Only the dragged joint's lane lights up, wherever the pointer is.
        compare(findChild(lane2, "dropHighlight").visible, true)
        compare(findChild(lane1, "dropHighlight").visible, false)
        compare(findChild(lane1, "landingPreview").visible, false)
        compare(findChild(lane2, "landingPreview").visible, false)
        compare(String(findChild(lane2, "dropHighlight").color),
                String(Theme.blend(Theme.surface, lane2.accent, 0.08)))

        moveTo(at(lane2, 250, 24))
        const preview = findChild(lane2, "landingPreview")
        tryCompare(preview, "visible", true)
        fuzzyCompare(preview.x, 3.5 * 72, 1e-6)
        compare(String(findChild(lane2, "dropHighlight").color),
                String(Theme.blend(Theme.surface, lane2.accent, 0.2)))

        // A palette drag leaves the trash bin idle, also over it.
        moveTo(centre(bin))
        compare([bin.armed, bin.hot], [false, false])
        compare(findChild(bin, "trashLabel").text, "Trash")
        release(centre(bin))
        compare(MovementPlan.blockCount, 0)
        compare(findChild(lane2, "dropHighlight").visible, false)
    }

    // --- palette clicks ------------------------------------------------------------------------

    function test_chipClick_data() {
        return [
            { tag: "no blocks on the joint", joint: "axis1", plan: [], start: 0 },
            { tag: "after the last-ending block", joint: "axis1",
              plan: [["axis1", 7, 3], ["axis1", 0, 6], ["gripper", 10.5, 1]], start: 10 },
            { tag: "after the last-ending block, other list order", joint: "axis1",
              plan: [["axis1", 0, 6], ["axis1", 7, 3], ["gripper", 10.5, 1]], start: 10 },
            { tag: "unsnapped end", joint: "axis3", plan: [["axis3", 0.256, 0.05]], start: 0.306 },
        ]
    }

    function test_chipClick(data) {
        for (const [jointId, startTime, duration] of data.plan)
            MovementPlan.setDuration(MovementPlan.addBlock(jointId, startTime), duration)
        const before = MovementPlan.blockCount
        mouseClick(chip(data.joint))
        compare(MovementPlan.blockCount, before + 1)
        const added = MovementPlan.blocks.get(before)
        compare(added.jointId, data.joint)
        fuzzyCompare(added.startTime, data.start, 1e-9)
        compare(AppState.selectedBlockId, added.blockId)
    }

    function test_chipThreshold_data() {
        return [
            { tag: "4 px right and down is a click", dx: 4, dy: 4, drag: false },
            { tag: "4 px left is a click", dx: -4, dy: 0, drag: false },
            { tag: "5 px right starts a drag", dx: 5, dy: 0, drag: true },
            { tag: "5 px up starts a drag", dx: 0, dy: -5, drag: true },
        ]
    }

    function test_chipThreshold(data) {
        const p = centre(chip("axis1"))
        press(p)
        moveTo(offset(p, data.dx, data.dy))
        compare(AppState.dragging, data.drag)
        if (data.drag)
            compare([AppState.dragKind, AppState.dragJointId], ["palette", "axis1"])
        release(offset(p, data.dx, data.dy))
        compare(AppState.dragging, false)
        // A drag released on the palette drops nowhere; a click appends.
        compare(MovementPlan.blockCount, data.drag ? 0 : 1)
    }

    function test_clickReleasedOffTheChip() {
        const c = chip("axis1")
        const p = at(c, c.width - 2, c.height / 2)
        press(p)
        moveTo(offset(p, 4, 0))      // off the chip, but short of the drag threshold
        release(offset(p, 4, 0))
        compare(MovementPlan.blockCount, 1)
        compare(AppState.selectedBlockId, MovementPlan.blocks.get(0).blockId)
    }

    function test_cancelledPressCreatesNothing() {
        const c = chip("axis2")
        const p = centre(c)
        press(p)
        moveTo(offset(p, 20, 0))
        compare(AppState.dragging, true)
        c.visible = false   // takes the grab away: the press is cancelled
        compare(AppState.dragging, false)
        c.visible = true
        release(at(lane("axis2"), 250, 24))
        compare(MovementPlan.blockCount, 0)
    }

    // --- moving blocks -------------------------------------------------------------------------

    // The block follows the pointer from where the move became active, 4 px after the press.
    function test_moveBlock_data() {
        return [
            { tag: "right 100 px", dx: 100, snap: true, x: 172, start: 2.4 },
            { tag: "right 100 px unsnapped", dx: 100, snap: false, x: 172, start: 2.39 },
            { tag: "left 30 px", dx: -30, snap: true, x: 42, start: 0.6 },
            { tag: "left past the start", dx: -400, snap: true, x: 0, start: 0 },
        ]
    }

    function test_moveBlock(data) {
        AppState.snapEnabled = data.snap
        const id = MovementPlan.addBlock("axis2", 1)
        const b = blockItem(id)
        const p = blockGrabPoint(id)
        const direction = data.dx < 0 ? -1 : 1
        press(p)
        compare(AppState.selectedBlockId, id)
        moveTo(offset(p, 3 * direction, 0))     // not yet past the threshold
        compare([AppState.dragging, b.x], [false, 72])
        moveTo(offset(p, 4 * direction, 0))     // active from here, without a jump
        compare([AppState.dragKind, AppState.dragBlockId, b.x], ["block", id, 72])
        moveTo(offset(p, 4 * direction + data.dx / 2, 0))
        moveTo(offset(p, 4 * direction + data.dx, 0))
        compare([b.x, b.y, findChild(b, "body").opacity], [data.x, 5, 0.7])
        compare(start(id), 1)                   // the plan changes only at the release
        release(offset(p, 4 * direction + data.dx, 0))
        compare(AppState.dragging, false)
        fuzzyCompare(start(id), data.start, 1e-9)
        compare(blockItem(id), b)               // the item survived its own edit
        fuzzyCompare(b.x, data.start * 72, 1e-6)
        compare(findChild(b, "body").opacity, 1)
    }

    function test_moveOverAnotherLaneStaysOnItsLane() {
        const id = MovementPlan.addBlock("axis2", 1)
        const b = blockItem(id)
        const p = blockGrabPoint(id)
        const target = at(lane("axis3"), 1 * 72 + 10 + 72, 24)
        press(p)
        moveTo(offset(p, 4, 0))
        moveTo(Qt.point(target.x + 4, target.y))
        compare(b.y, 5)
        release(Qt.point(target.x + 4, target.y))
        compare(MovementPlan.blockCount, 1)
        compare(MovementPlan.block(id).jointId, "axis2")
        fuzzyCompare(start(id), 2, 1e-9)
    }

    function test_verticalMovementAloneIsNoMove() {
        const id = MovementPlan.addBlock("axis2", 1)
        const p = blockGrabPoint(id)
        press(p)
        moveTo(offset(p, 2, 40))
        compare(AppState.dragging, false)
        release(offset(p, 2, 40))
        fuzzyCompare(start(id), 1, 1e-9)
        compare(AppState.selectedBlockId, id)
    }

    // A click below the move threshold selects the block and changes nothing: snapping applies
    // to a real move only.
    function test_clickKeepsTheStart_data() {
        return [
            { tag: "snapping on", snap: true },
            { tag: "snapping off", snap: false },
        ]
    }

    function test_clickKeepsTheStart(data) {
        AppState.snapEnabled = data.snap
        const id = MovementPlan.addBlock("axis1", 0.306)
        MovementPlan.setDuration(id, 2)
        const steps = ProjectDocument.undoText
        const revision = MovementPlan.revision
        const p = blockGrabPoint(id)
        press(p)
        moveTo(offset(p, 2, 0))
        release(offset(p, 2, 0))
        compare(start(id), 0.306)
        compare(MovementPlan.revision, revision)
        compare(ProjectDocument.undoText, steps)
        compare(AppState.selectedBlockId, id)
    }

    function test_moveReleasedOverTheTrashBin() {
        const keep = MovementPlan.addBlock("axis1", 0)
        const id = MovementPlan.addBlock("axis2", 1)
        const bin = item("trashBin")
        const p = blockGrabPoint(id)
        press(p)
        moveTo(offset(p, 10, 0))
        compare([bin.armed, bin.hot], [true, false])
        compare(findChild(bin, "trashHint").opacity, 0)
        moveTo(centre(bin))
        tryCompare(bin, "hot", true)
        compare(findChild(bin, "trashLabel").text, "Release")
        compare(String(bin.border.color), String(Theme.danger))
        const revision = MovementPlan.revision
        release(centre(bin))
        compare(MovementPlan.indexOf(id), -1)
        compare(MovementPlan.revision, revision + 1)   // the removal, and no start-time change
        compare(AppState.selectedBlockId, -1)
        compare(AppState.dragging, false)
        compare(MovementPlan.blockCount, 1)
        compare(start(keep), 0)
        compare([bin.armed, bin.hot], [false, false])
    }

    function test_cancelledMoveLeavesThePlan() {
        const id = MovementPlan.addBlock("axis2", 1)
        const b = blockItem(id)
        const p = blockGrabPoint(id)
        const revision = MovementPlan.revision
        press(p)
        moveTo(offset(p, 60, 0))
        compare(AppState.dragging, true)
        b.visible = false   // the grab is taken away
        compare(AppState.dragging, false)
        fuzzyCompare(b.x, 72, 1e-6)
        compare(MovementPlan.revision, revision)
        b.visible = true
        release(offset(p, 60, 0))
    }

    // --- resizing blocks -----------------------------------------------------------------------

    function test_resize_data() {
        return [
            { tag: "36 px right", pps: 72, dx: 36, duration: 1.5 },
            { tag: "36 px left", pps: 72, dx: -36, duration: 0.5 },
            { tag: "far left clamps to the minimum", pps: 72, dx: -400, duration: 0.05 },
            { tag: "beyond 60 s clamps to the maximum", pps: 16, dx: 61 * 16, duration: 60 },
        ]
    }

    function test_resize(data) {
        AppState.pixelsPerSecond = data.pps
        const id = MovementPlan.addBlock("axis1", 0)
        MovementPlan.setDuration(id, 1)
        waitForRendering(window.contentItem)
        const b = blockItem(id)
        const p = gripPoint(id)
        press(p)
        compare(AppState.selectedBlockId, id)
        moveTo(offset(p, data.dx / 3, 0))
        moveTo(offset(p, data.dx, 0))
        release(offset(p, data.dx, 0))
        fuzzyCompare(MovementPlan.block(id).duration, data.duration, 1e-9)
        compare(MovementPlan.block(id).naturalDuration, false)
        compare(blockItem(id), b)
        fuzzyCompare(b.width, Math.max(26, data.duration * data.pps), 1e-6)
    }

    function test_resizeKeepsItsGesture() {
        const id = MovementPlan.addBlock("axis1", 0)   // natural speed, 0.128 s
        compare(MovementPlan.block(id).naturalDuration, true)
        const b = blockItem(id)
        const p = gripPoint(id)
        press(p)
        const revision = MovementPlan.revision
        moveTo(offset(p, 1, 0))            // the first pixel already makes it explicit
        compare(MovementPlan.block(id).naturalDuration, false)
        compare(MovementPlan.revision, revision + 1)
        // 0.128 s at the press plus the pointer's travel, snapped.
        const steps = [[72, 1.1], [144, 2.1], [36, 0.6], [108, 1.6]]
        for (const [dx, expected] of steps) {
            moveTo(offset(p, dx, 0))
            fuzzyCompare(MovementPlan.block(id).duration, expected, 1e-9)
            compare(blockItem(id), b)
        }
        release(offset(p, 108, 0))
        fuzzyCompare(b.width, 1.6 * 72, 1e-6)
    }

    function test_pressOnTheGripChangesOnlyTheSelection() {
        const id = MovementPlan.addBlock("axis1", 0)
        const revision = MovementPlan.revision
        mouseClick(window.contentItem, gripPoint(id).x, gripPoint(id).y)
        compare(MovementPlan.revision, revision)
        compare(MovementPlan.block(id).naturalDuration, true)
        compare(AppState.selectedBlockId, id)
    }

    // --- selection and keys --------------------------------------------------------------------

    function test_clickOnEmptyLaneSpaceClearsTheSelection() {
        const id = MovementPlan.addBlock("axis1", 0)
        AppState.selectBlock(id)
        mouseClick(lane("axis3"), 600, 24)
        compare(AppState.selectedBlockId, -1)
        compare(MovementPlan.blockCount, 1)
    }

    function test_deleteKeys_data() {
        return [
            { tag: "Delete", key: Qt.Key_Delete, modifiers: Qt.NoModifier },
            { tag: "Backspace", key: Qt.Key_Backspace, modifiers: Qt.NoModifier },
            { tag: "Shift+Delete", key: Qt.Key_Delete, modifiers: Qt.ShiftModifier },
        ]
    }

    function test_deleteKeys(data) {
        const keep = MovementPlan.addBlock("axis1", 0)
        const id = MovementPlan.addBlock("axis2", 0)
        mouseClick(window.contentItem, blockGrabPoint(id).x, blockGrabPoint(id).y)
        compare(AppState.selectedBlockId, id)
        keyClick(data.key, data.modifiers)
        compare(MovementPlan.indexOf(id), -1)
        compare(MovementPlan.indexOf(keep), 0)
        compare(AppState.selectedBlockId, -1)
        // Nothing selected: the keys do nothing.
        const revision = MovementPlan.revision
        keyClick(data.key, data.modifiers)
        keyClick(Qt.Key_D, Qt.ControlModifier)
        compare(MovementPlan.revision, revision)
    }

    function test_ctrlDChains_data() {
        return [
            { tag: "Ctrl+D", modifiers: Qt.ControlModifier },
            { tag: "Ctrl+Shift+D", modifiers: Qt.ControlModifier | Qt.ShiftModifier },
        ]
    }

    function test_ctrlDChains(data) {
        const first = MovementPlan.addBlock("axis3", 0.5)
        MovementPlan.setDuration(first, 1.25)
        mouseClick(window.contentItem, blockGrabPoint(first).x, blockGrabPoint(first).y)
        for (let i = 0; i < 3; ++i)
            keyClick(Qt.Key_D, data.modifiers)
        compare(MovementPlan.blockCount, 4)
        for (let row = 1; row < 4; ++row) {
            const previous = MovementPlan.blocks.get(row - 1), copy = MovementPlan.blocks.get(row)
            fuzzyCompare(copy.startTime, previous.startTime + 1.25, 1e-9)
            compare(copy.jointId, "axis3")
        }
        compare(AppState.selectedBlockId, MovementPlan.blocks.get(3).blockId)
        keyClick(Qt.Key_D)   // without Control: nothing
        compare(MovementPlan.blockCount, 4)
    }

    function test_deleteDuringAMove() {
        const id = MovementPlan.addBlock("axis2", 1)
        const p = blockGrabPoint(id)
        press(p)
        moveTo(offset(p, 40, 0))
        compare(AppState.dragBlockId, id)
        keyClick(Qt.Key_Delete)
        compare(MovementPlan.blockCount, 0)
        tryCompare(AppState, "dragging", false)   // the drag ends with its block
        release(offset(p, 40, 0))
        compare(MovementPlan.blockCount, 0)
    }

    function test_keysLeaveATextFieldAlone() {
        const id = MovementPlan.addBlock("axis1", 0)
        AppState.selectBlock(id)
        const field = createTemporaryQmlObject(
            "import QtQuick; TextInput { width: 60; height: 20; text: '120' }",
            item("blocksModule"))
        field.forceActiveFocus()
        field.cursorPosition = 3
        keyClick(Qt.Key_Backspace)
        keyClick(Qt.Key_D, Qt.ControlModifier)
        compare(field.text, "12")
        compare(MovementPlan.blockCount, 1)
        // Pressing a block gives the keys back to the module.
        mouseClick(window.contentItem, blockGrabPoint(id).x, blockGrabPoint(id).y)
        verify(item("blocksModule").activeFocus)
        keyClick(Qt.Key_Delete)
        compare(MovementPlan.blockCount, 0)
    }

    function test_moduleTakesTheFocusWhenShown() {
        const module = item("blocksModule")
        verify(module.activeFocus)
        AppState.showModule("home")
        verify(!module.activeFocus)
        AppState.showModule("blocks")
        verify(module.activeFocus)
    }

    // --- block looks ---------------------------------------------------------------------------

    function test_blockLooks() {
        RobotLibrary.setJointProperty("axis1", "mechMax", 100)   // rebuilds the lanes
        const natural = MovementPlan.addBlock("axis1", 0)
        MovementPlan.setDuration(natural, 0.05)
        const grip = MovementPlan.addBlock("gripper", 0)
        MovementPlan.setDuration(grip, 2)
        const axis = MovementPlan.addBlock("axis1", 3)
        MovementPlan.setDuration(axis, 2)
        MovementPlan.setTargetAngle(axis, 45)
        const small = blockItem(natural)
        compare(small.width, 26)
        compare(findChild(small, "caption").visible, false)
        compare(findChild(small, "durationText").visible, false)

        compare(findChild(blockItem(grip), "caption").text, "Grip")
        MovementPlan.setGripperCommand(grip, "release")
        compare(findChild(blockItem(grip), "caption").text, "Release")
        const axisItem = blockItem(axis)
        compare(findChild(axisItem, "caption").text, "45°")
        compare(findChild(axisItem, "durationText").text, "2.00s")
        compare(findChild(axisItem, "durationText").visible, true)

        // Selection and errors show in the border; the item survives the edits.
        AppState.selectBlock(axis)
        const fill = findChild(axisItem, "fill")
        compare([fill.border.width, String(fill.border.color)], [2, String(Theme.textPrimary)])
        MovementPlan.setTargetAngle(axis, 150)   // beyond Axis-1's mechanical limit
        verify(MovementPlan.block(axis).invalid)
        compare(blockItem(axis), axisItem)
        compare(findChild(axisItem, "caption").text, "150°")
        compare(String(fill.border.color), String(Theme.danger))
        compare(String(findChild(axisItem, "startEdge").color), String(Theme.danger))
        verify(axisItem.parent.z > blockItem(natural).parent.z)   // the selection lies on top
    }

    // --- toolbar, ruler and marker -------------------------------------------------------------

    function test_totalPill_data() {
        return [
            { tag: "empty", setup: "", text: "0.00 S TOTAL", state: "neutral" },
            { tag: "example", setup: "example", text: "11.50 S TOTAL", state: "ok" },
            { tag: "warning", setup: "warning", text: "70.00 S TOTAL", state: "warning" },
            { tag: "error", setup: "error", text: "11.50 S TOTAL", state: "error" },
        ]
    }

    function test_totalPill(data) {
        if (data.setup !== "")
            MovementPlan.loadExample()
        if (data.setup === "warning") {
            MovementPlan.clear()
            MovementPlan.setProperty(MovementPlan.addBlock("axis1", 0), "naturalDuration", false)
            MovementPlan.setProperty(MovementPlan.blocks.get(0).blockId, "duration", 70)
        }
        if (data.setup === "error")
            MovementPlan.addBlock("axis1", 1)   // overlaps block 1 on its lane
        const pill = item("totalPill")
        compare([pill.text, pill.state_], [data.text, data.state])
        compare(item("clearButton").enabled, data.setup !== "")
        compare(item("endMarker").visible, data.setup !== "")
        fuzzyCompare(item("endMarker").x, MovementPlan.endTime * 72, 1e-6)
    }

    function test_clearButton() {
        MovementPlan.loadExample()
        AppState.selectBlock(3)
        mouseClick(item("clearButton"))
        compare(MovementPlan.blockCount, 0)
        compare(AppState.selectedBlockId, -1)
        compare(item("clearButton").enabled, false)
    }

    function test_snapCheckBox() {
        const box = item("snapCheckBox")
        compare(box.checked, true)
        mouseClick(box)
        compare(AppState.snapEnabled, false)
        mouseClick(box)
        compare(AppState.snapEnabled, true)
        AppState.snapEnabled = false
        compare(box.checked, false)
    }

    function test_zoomSlider() {
        const slider = item("zoomSlider")
        compare(slider.value, 72)
        mousePress(slider, slider.width * 0.5, slider.height / 2)
        mouseMove(slider, slider.width, slider.height / 2, -1, Qt.LeftButton)
        mouseRelease(slider, slider.width, slider.height / 2)
        compare(AppState.pixelsPerSecond, 260)
        compare(item("zoomReadout").text, "260 px/s")
        compare(item("timelineRuler").width, 20 * 260)
        AppState.pixelsPerSecond = 61.5
        compare(slider.value, 61.5)
        compare(item("zoomReadout").text, "62 px/s")
    }

    function test_fit_data() {
        return [
            { tag: "empty plan", end: 0 },
            { tag: "plan ending at 5 s", end: 5 },
            { tag: "plan ending at 30 s", end: 30 },
            { tag: "plan ending at 100 s", end: 100 },
        ]
    }

    function test_fit(data) {
        if (data.end > 0)
            MovementPlan.setDuration(MovementPlan.addBlock("axis1", data.end - 2), 2)
        fuzzyCompare(MovementPlan.endTime, data.end, 1e-9)
        const width = item("laneArea").width
        mouseClick(item("fitButton"))
        const expected = Math.max(16, Math.min(260, width / Math.max(20, data.end + 1)))
        fuzzyCompare(AppState.pixelsPerSecond, expected, 1e-9)
        // The span keeps 4 s beyond the plan's end.
        fuzzyCompare(item("timelineRuler").width, Math.max(20, data.end + 4) * expected, 1e-6)
    }

    function test_rulerMajorStep_data() {
        return [
            { pps: 16, step: 5 }, { pps: 32.9, step: 5 }, { pps: 33, step: 2 }, { pps: 65, step: 2 },
            { pps: 66, step: 1 }, { pps: 72, step: 1 }, { pps: 131.9, step: 1 },
            { pps: 132, step: 0.5 }, { pps: 260, step: 0.5 },
        ]
    }

    function test_rulerMajorStep(data) {
        AppState.pixelsPerSecond = data.pps
        compare(item("timelineRuler").majorStep, data.step)
        compare(lane("gripper").majorStep, data.step)
    }

    function test_laneAreaStillDuringDrags() {
        AppState.pixelsPerSecond = 200
        const area = item("laneArea")
        const id = MovementPlan.addBlock("axis1", 0.5)
        const p = blockGrabPoint(id)
        press(p)
        moveTo(offset(p, 10, 0))
        compare(area.interactive, false)
        moveTo(offset(p, 900, 0))
        compare(area.contentX, 0)
        release(offset(p, 900, 0))
        compare(area.interactive, true)
    }

    // --- layout --------------------------------------------------------------------------------

    // The middle row: the block list, the inspector and the validation panel side by side.
    function test_layout_data() {
        return [
            { tag: "1480 x 920", w: 1480, h: 920, list: 440, inspector: 642, validation: 250, timeline: 350 },
            { tag: "1120 x 700", w: 1120, h: 700, list: 402, inspector: 320, validation: 250, timeline: 266 },
            { tag: "2000 x 1200", w: 2000, h: 1200, list: 868, inspector: 660, validation: 324, timeline: 456 },
        ]
    }

    function test_layout(data) {
        window.width = data.w
        window.height = data.h
        const module = item("blocksModule")
        tryCompare(module, "width", data.w - 92)
        compare([module.inspectorWidth, module.validationWidth, module.timelineHeight],
                [data.inspector, data.validation, data.timeline])
        const geometry = (name) => {
            const it = item(name)
            const p = it.mapToItem(module, 0, 0)
            return [p.x, p.y, it.width, it.height]
        }
        const W = module.width, H = module.height
        compare(geometry("blockPalette"), [14, 14, W - 28 - 116 - 14, 106])
        compare(geometry("trashBin"), [W - 14 - 116, 14, 116, 106])
        compare(geometry("timelinePanel"), [14, H - 14 - data.timeline, W - 28, data.timeline])
        const middleHeight = H - 14 - data.timeline - 14 - 134
        compare(geometry("blockWorkspace"), [14, 134, data.list, middleHeight])
        compare(geometry("blockInspector"), [14 + data.list + 14, 134, data.inspector, middleHeight])
        compare(geometry("validationPanel"), [W - 14 - data.validation, 134, data.validation, middleHeight])
    }
}
