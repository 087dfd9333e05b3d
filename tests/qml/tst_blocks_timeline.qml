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
        DragState.cancelDrag()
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
        verify(DragState.dragging)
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
        TimelineViewport.snapEnabled = data.snap
        item("laneArea").contentX = data.scroll || 0
        const existing = MovementPlan.addBlock("gripper", 15)
        Selection.selectBlock(existing)
        const target = item(RobotLibrary.jointIndex(data.target) >= 0 ? "timelineTrack_" + data.target
                                                                      : data.target)
        const p = at(target, data.x, target.height / 2)
        startChipDrag(data.joint, p)
        release(p)
        compare(DragState.dragging, false)
        if (data.start === null) {
            compare(MovementPlan.blockCount, 1)
            compare(Selection.selectedBlockId, existing)
            return
        }
        compare(MovementPlan.blockCount, 2)
        const added = MovementPlan.blocks.get(1)
        compare(added.jointId, data.joint)
        fuzzyCompare(added.startTime, data.start, 1e-9)
        compare(Selection.selectedBlockId, added.blockId)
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
        compare(Selection.selectedBlockId, added.blockId)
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
        compare(DragState.dragging, data.drag)
        if (data.drag)
            compare([DragState.dragKind, DragState.dragJointId], ["palette", "axis1"])
        release(offset(p, data.dx, data.dy))
        compare(DragState.dragging, false)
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
        compare(Selection.selectedBlockId, MovementPlan.blocks.get(0).blockId)
    }

    function test_cancelledPressCreatesNothing() {
        const c = chip("axis2")
        const p = centre(c)
        press(p)
        moveTo(offset(p, 20, 0))
        compare(DragState.dragging, true)
        c.visible = false   // takes the grab away: the press is cancelled
        compare(DragState.dragging, false)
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
        TimelineViewport.snapEnabled = data.snap
        const id = MovementPlan.addBlock("axis2", 1)
        const b = blockItem(id)
        const p = blockGrabPoint(id)
        const direction = data.dx < 0 ? -1 : 1
        press(p)
        compare(Selection.selectedBlockId, id)
        moveTo(offset(p, 3 * direction, 0))     // not yet past the threshold
        compare([DragState.dragging, b.x], [false, 72])
        moveTo(offset(p, 4 * direction, 0))     // active from here, by the whole distance
        compare([DragState.dragKind, DragState.dragBlockId, b.x], ["block", id, 72 + 4 * direction])
        moveTo(offset(p, data.dx / 2, 0))
        moveTo(offset(p, data.dx, 0))
        compare([b.x, b.y, findChild(b, "body").opacity], [data.x, 5, 0.7])
        compare(start(id), 1)                   // the plan changes only at the release
        release(offset(p, data.dx, 0))
        compare(DragState.dragging, false)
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
        moveTo(target)
        compare(b.y, 5)
        release(target)
        compare(MovementPlan.blockCount, 1)
        compare(MovementPlan.block(id).jointId, "axis2")
        fuzzyCompare(start(id), 2, 1e-9)
    }

    function test_verticalMovementAloneIsNoMove() {
        const id = MovementPlan.addBlock("axis2", 1)
        const p = blockGrabPoint(id)
        press(p)
        moveTo(offset(p, 2, 40))
        compare(DragState.dragging, false)
        release(offset(p, 2, 40))
        fuzzyCompare(start(id), 1, 1e-9)
        compare(Selection.selectedBlockId, id)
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
        TimelineViewport.snapEnabled = data.snap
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
        compare(Selection.selectedBlockId, id)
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
        compare(Selection.selectedBlockId, -1)
        compare(DragState.dragging, false)
        compare(MovementPlan.blockCount, 1)
        compare(start(keep), 0)
        compare([bin.armed, bin.hot], [false, false])
    }

    // Over the trash bin, at the window's right edge, the chip that follows the pointer turns to
    // the pointer's left instead of running out of the window.
    function test_dragGhostStaysInTheWindow_data() {
        return bySize([{ tag: "one block", count: 1 }, { tag: "a selection", count: 3 }])
    }

    function test_dragGhostStaysInTheWindow(data) {
        setSize(data.w, data.h)
        MovementPlan.loadExample()
        laneView().contentX = 0
        scroller().contentY = 0
        Selection.selectBlocks(data.count === 1 ? [1] : [1, 2, 3], 1)
        const bin = item("trashBin")
        const p = blockGrabPoint(1)
        press(p)
        moveTo(offset(p, 10, 0))
        const target = at(bin, bin.width - 6, bin.height / 2)
        moveTo(target)
        const ghost = item("dragGhost")
        verify(ghost.visible)
        const box = ghost.mapToItem(window.contentItem, 0, 0)
        verify(box.x + ghost.width <= window.contentItem.width,
               "the chip ends at " + (box.x + ghost.width))
        // Still beside the pointer, not under it.
        verify(box.x + ghost.width <= target.x || box.x >= target.x)
        DragState.cancelDrag()
        release(target)
    }

    function test_cancelledMoveLeavesThePlan() {
        const id = MovementPlan.addBlock("axis2", 1)
        const b = blockItem(id)
        const p = blockGrabPoint(id)
        const revision = MovementPlan.revision
        press(p)
        moveTo(offset(p, 60, 0))
        compare(DragState.dragging, true)
        b.visible = false   // the grab is taken away
        compare(DragState.dragging, false)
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
        TimelineViewport.pixelsPerSecond = data.pps
        const id = MovementPlan.addBlock("axis1", 0)
        MovementPlan.setDuration(id, 1)
        waitForRendering(window.contentItem)
        const b = blockItem(id)
        const p = gripPoint(id)
        press(p)
        compare(Selection.selectedBlockId, id)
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
        compare(Selection.selectedBlockId, id)
    }

    // --- selection and keys --------------------------------------------------------------------

    function test_clickOnEmptyLaneSpaceClearsTheSelection() {
        const id = MovementPlan.addBlock("axis1", 0)
        Selection.selectBlock(id)
        mouseClick(lane("axis3"), 600, 24)
        compare(Selection.selectedBlockId, -1)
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
        compare(Selection.selectedBlockId, id)
        keyClick(data.key, data.modifiers)
        compare(MovementPlan.indexOf(id), -1)
        compare(MovementPlan.indexOf(keep), 0)
        compare(Selection.selectedBlockId, -1)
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
        compare(Selection.selectedBlockId, MovementPlan.blocks.get(3).blockId)
        keyClick(Qt.Key_D)   // without Control: nothing
        compare(MovementPlan.blockCount, 4)
    }

    function test_deleteDuringAMove() {
        const id = MovementPlan.addBlock("axis2", 1)
        const p = blockGrabPoint(id)
        press(p)
        moveTo(offset(p, 40, 0))
        compare(DragState.dragBlockId, id)
        keyClick(Qt.Key_Delete)
        compare(MovementPlan.blockCount, 0)
        tryCompare(DragState, "dragging", false)   // the drag ends with its block
        release(offset(p, 40, 0))
        compare(MovementPlan.blockCount, 0)
    }

    function test_keysLeaveATextFieldAlone() {
        const id = MovementPlan.addBlock("axis1", 0)
        Selection.selectBlock(id)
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
        Navigation.showModule("home")
        verify(!module.activeFocus)
        Navigation.showModule("blocks")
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
        Selection.selectBlock(axis)
        const fill = findChild(axisItem, "fill")
        compare([fill.border.width, String(fill.border.color)], [2, String(Theme.textPrimary)])
        MovementPlan.setTargetAngle(axis, 150)   // beyond Axis-1's mechanical limit
        verify(MovementPlan.block(axis).invalid)
        compare(blockItem(axis), axisItem)
        compare(findChild(axisItem, "caption").text, "150°")
        compare(String(fill.border.color), String(Theme.danger))
        compare(String(findChild(axisItem, "startEdge").color), String(Theme.danger))
        verify(axisItem.z > blockItem(natural).z)   // the selection lies on top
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

    // One block goes at once; several only after the question, and one undo brings them back.
    function test_clearButton_data() {
        return [
            { tag: "one block", blocks: 1, answer: "" },
            { tag: "the example, answered Remove all", blocks: 5, answer: "acceptButton" },
            { tag: "the example, answered Cancel", blocks: 5, answer: "cancelButton" },
            { tag: "the example, answered Escape", blocks: 5, answer: "escape" },
        ]
    }

    function test_clearButton(data) {
        if (data.blocks === 1)
            MovementPlan.addBlock("axis1", 0)
        else
            MovementPlan.loadExample()
        const before = MovementPlan.snapshot()
        Selection.selectBlock(MovementPlan.blocks.get(0).blockId)
        mouseClick(item("clearButton"))
        const question = item("clearQuestion")
        compare(question.opened, data.blocks > 1)
        if (data.blocks > 1) {
            compare(findChild(question, "dialogTitle").text, "Remove all 5 blocks from the timeline?")
            compare(MovementPlan.blockCount, 5)
            if (data.answer === "escape")
                keyClick(Qt.Key_Escape)
            else
                mouseClick(findChild(question, data.answer))
            compare(question.opened, false)
        }
        const cleared = data.answer !== "cancelButton" && data.answer !== "escape"
        compare(MovementPlan.blockCount, cleared ? 0 : data.blocks)
        compare(Selection.selectedBlockId, cleared ? -1 : MovementPlan.blocks.get(0).blockId)
        compare(item("clearButton").enabled, !cleared)
        if (cleared) {
            ProjectDocument.undo()
            compare(MovementPlan.snapshot(), before)
        }
    }

    function test_snapCheckBox() {
        const box = item("snapCheckBox")
        compare(box.checked, true)
        mouseClick(box)
        compare(TimelineViewport.snapEnabled, false)
        mouseClick(box)
        compare(TimelineViewport.snapEnabled, true)
        TimelineViewport.snapEnabled = false
        compare(box.checked, false)
    }

    function test_zoomSlider() {
        const slider = item("zoomSlider")
        compare(slider.value, 72)
        mousePress(slider, slider.width * 0.5, slider.height / 2)
        mouseMove(slider, slider.width, slider.height / 2, -1, Qt.LeftButton)
        mouseRelease(slider, slider.width, slider.height / 2)
        compare(TimelineViewport.pixelsPerSecond, 260)
        compare(item("zoomReadout").text, "260 px/s")
        compare(item("timelineRuler").width, 20 * 260)
        TimelineViewport.pixelsPerSecond = 61.5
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
        const expected = Math.max(TimelineViewport.minPixelsPerSecond,
                                  Math.min(260, width / Math.max(20, data.end + 1)))
        fuzzyCompare(TimelineViewport.pixelsPerSecond, expected, 1e-9)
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
        TimelineViewport.pixelsPerSecond = data.pps
        compare(item("timelineRuler").majorStep, data.step)
        compare(lane("gripper").majorStep, data.step)
    }

    function test_laneAreaStillDuringDrags() {
        TimelineViewport.pixelsPerSecond = 200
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

    // --- the workspace as a daily tool ----------------------------------------------------------

    readonly property var sizes: [{ tag: "1480 x 920", w: 1480, h: 920 },
                                  { tag: "1120 x 700", w: 1120, h: 700 }]

    function setSize(w, h) {
        window.width = w
        window.height = h
        tryCompare(item("blocksModule"), "width", w - 92)
        waitForRendering(window.contentItem)
    }

    // Every size, combined with each case of `cases`.
    function bySize(cases) {
        const rows = []
        for (const size of sizes) {
            for (const c of cases) {
                const row = Object.assign({}, c, { w: size.w, h: size.h })
                row.tag = size.tag + ", " + c.tag
                rows.push(row)
            }
        }
        return rows
    }

    function laneView() { return item("laneArea") }

    // Waits until the window has drawn a frame.
    function nextFrame() {
        const swapped = createTemporaryQmlObject(
            "import QtTest; SignalSpy { signalName: 'frameSwapped' }", testCase)
        swapped.target = window
        window.update()
        swapped.wait()
    }
    function scroller() { return item("verticalScroller") }

    // Clicking a lane or the ruler takes the focus out of a text field and
    // commits what was typed, as Return would; the keys then act on the selection again.
    function test_clickOutOfATextFieldCommitsIt_data() {
        return [
            { tag: "a lane", target: "lane" },
            { tag: "the ruler", target: "ruler" },
        ]
    }

    function test_clickOutOfATextFieldCommitsIt(data) {
        const id = MovementPlan.addBlock("axis1", 0)
        MovementPlan.setDuration(id, 2)
        mouseClick(window.contentItem, blockGrabPoint(id).x, blockGrabPoint(id).y)
        const field = findChild(item("startSlider"), "field")
        verify(field, "the start field")
        field.forceActiveFocus()
        verify(field.activeFocus)
        keyClick(Qt.Key_A, Qt.ControlModifier)
        keyClick(Qt.Key_3)
        keyClick(Qt.Key_Period)
        keyClick(Qt.Key_5)
        if (data.target === "lane")
            mouseClick(lane("axis3"), 600, 24)
        else
            mouseClick(item("timelineRuler"), 700, 14)
        fuzzyCompare(start(id), 3.5, 1e-9)
        verify(item("blocksModule").activeFocus)
        Selection.selectBlock(id)
        keyClick(Qt.Key_D, Qt.ControlModifier)
        compare(MovementPlan.blockCount, 2)
        keyClick(Qt.Key_Delete)
        compare(MovementPlan.blockCount, 1)
    }

    // Several short blocks close together, zoomed out: none is drawn over the next one's start,
    // the hovered block lies on top, and each grip resizes the block whose end it is.
    function test_shortBlocksDoNotHideEachOther() {
        TimelineViewport.pixelsPerSecond = 16
        const ids = []
        for (const start of [1, 1.2, 1.5, 2.5, 2.6])
            ids.push(MovementPlan.addBlock("axis1", start))
        for (const id of ids)
            MovementPlan.setDuration(id, 0.1)
        waitForRendering(window.contentItem)
        const items = ids.map(id => blockItem(id))
        for (let i = 0; i + 1 < ids.length; ++i)
            verify(items[i].x + items[i].width <= items[i + 1].x + 1e-6,
                   "block " + i + " ends at " + (items[i].x + items[i].width))
        compare(items[2].width, 16)        // 1.5 s to 2.5 s: the whole floor fits up to 16 px
        verify(items[4].width === 26)      // the last one keeps the full floor
        verify(items[0].compact)           // 3.2 px to the next start: a marker without a grip
        compare(findChild(items[0], "gripMarks").visible, false)

        // Hovering a block puts it on top of the selected one.
        Selection.selectBlock(ids[3])
        mouseMove(window.contentItem, at(items[4], 5, 19).x, at(items[4], 5, 19).y)
        tryVerify(() => items[4].z > items[3].z)
        compare(items[4].hoverPart, "body")

        // The grip of the last block resizes the last block.
        const grip = at(items[4], items[4].width - 3, 19)
        mouseMove(window.contentItem, grip.x, grip.y)
        tryCompare(items[4], "hoverPart", "grip")
        press(grip)
        moveTo(offset(grip, 16, 0))
        release(offset(grip, 16, 0))
        compare(Selection.selectedBlockId, ids[4])
        fuzzyCompare(MovementPlan.block(ids[4]).duration, 1.1, 1e-9)
        fuzzyCompare(MovementPlan.block(ids[3]).duration, 0.1, 1e-9)
    }

    // Blocks that really overlap on a lane: the grip goes to the block whose end is nearest.
    function test_gripGoesToTheNearestEnd() {
        const longer = MovementPlan.addBlock("axis2", 0)
        MovementPlan.setDuration(longer, 3)
        const shorter = MovementPlan.addBlock("axis2", 2.5)
        MovementPlan.setDuration(shorter, 0.6)   // ends 0.1 s after the longer one
        Selection.selectBlock(longer)
        const track = lane("axis2")
        // 3 px left of the longer block's end, inside the shorter block that lies over it.
        const p = at(track, 3 * 72 - 3, 24)
        press(p)
        moveTo(offset(p, 36, 0))
        release(offset(p, 36, 0))
        fuzzyCompare(MovementPlan.block(longer).duration, 3.5, 1e-9)
        fuzzyCompare(MovementPlan.block(shorter).duration, 0.6, 1e-9)
        // 2 px left of the shorter block's end: the shorter block's grip.
        const q = at(track, 3.1 * 72 - 2, 24)
        press(q)
        moveTo(offset(q, 36, 0))
        release(offset(q, 36, 0))
        fuzzyCompare(MovementPlan.block(shorter).duration, 1.1, 1e-9)
    }

    function test_lanesFillTheWidth_data() {
        return bySize([{ tag: "72 px/s", pps: 72 }, { tag: "16 px/s", pps: 16 }])
    }

    function test_lanesFillTheWidth(data) {
        setSize(data.w, data.h)
        TimelineViewport.pixelsPerSecond = data.pps
        MovementPlan.addBlock("axis1", 1)
        const view = laneView()
        verify(view.contentWidth >= view.width)
        for (const name of ["timelineRuler", "timelineTrack_axis1", "timelineTrack_gripper"])
            verify(item(name).width >= view.width, name)
        compare(item("timelineTrack_axis1").width, view.contentWidth)
        // A palette drop at the far right of a short plan lands there.
        const track = lane("axis2")
        const p = at(track, view.width - 30, 24)
        startChipDrag("axis2", p)
        release(p)
        compare(MovementPlan.blockCount, 2)
        fuzzyCompare(MovementPlan.blocks.get(1).startTime, TimelineViewport.snap((view.width - 30) / data.pps), 1e-9)
    }

    // The wheel over the lanes: sideways unless the lanes need vertical scrolling; Shift always
    // sideways; Ctrl zooms around the pointer.
    function test_wheel_data() {
        return bySize([
            { tag: "plain", modifiers: Qt.NoModifier },
            { tag: "Shift", modifiers: Qt.ShiftModifier },
            { tag: "Ctrl zooms in", modifiers: Qt.ControlModifier, zoom: 1 },
            { tag: "Ctrl zooms out", modifiers: Qt.ControlModifier, zoom: -1 },
        ])
    }

    function test_wheel(data) {
        setSize(data.w, data.h)
        MovementPlan.setDuration(MovementPlan.addBlock("gripper", 40), 2)
        const view = laneView(), vertical = scroller()
        const needsVertical = vertical.contentHeight > vertical.height
        compare(needsVertical, data.h === 700)   // the smaller window cannot show every lane
        view.contentX = 400
        const track = lane("axis1")
        const pointerX = 300
        const p = track.mapToItem(view, 400 + pointerX, 24)
        const timeUnder = (view.contentX + pointerX) / TimelineViewport.pixelsPerSecond
        mouseWheel(view, pointerX, p.y, 0, data.zoom ? 120 * data.zoom : -120, Qt.NoButton, data.modifiers)
        if (data.zoom) {
            compare(TimelineViewport.pixelsPerSecond, data.zoom > 0 ? 72 * 1.2 : 72 / 1.2)
            fuzzyCompare((view.contentX + pointerX) / TimelineViewport.pixelsPerSecond, timeUnder, 1e-6)
            compare(vertical.contentY, 0)
            return
        }
        compare(TimelineViewport.pixelsPerSecond, 72)
        if (data.modifiers === Qt.NoModifier && needsVertical) {
            compare(view.contentX, 400)
            verify(vertical.contentY > 0)
        } else {
            compare(view.contentX, 460)
            compare(vertical.contentY, 0)
        }
    }

    function test_ctrlWheelStopsAtTheZoomLimits() {
        TimelineViewport.pixelsPerSecond = 250
        const view = laneView()
        mouseWheel(view, 200, 60, 0, 360, Qt.NoButton, Qt.ControlModifier)
        compare(TimelineViewport.pixelsPerSecond, 260)
        TimelineViewport.pixelsPerSecond = TimelineViewport.minPixelsPerSecond * 1.05
        mouseWheel(view, 200, 60, 0, -360, Qt.NoButton, Qt.ControlModifier)
        compare(TimelineViewport.pixelsPerSecond, TimelineViewport.minPixelsPerSecond)
        compare(view.contentX, 0)
    }

    function test_rulerStaysInViewWhenTheLanesScroll() {
        setSize(1120, 700)
        MovementPlan.loadExample()
        const vertical = scroller(), ruler = item("timelineRuler")
        const rulerTop = ruler.mapToItem(window.contentItem, 0, 0).y
        mouseWheel(laneView(), 200, 100, 0, -240)
        verify(vertical.contentY > 0)
        compare(ruler.mapToItem(window.contentItem, 0, 0).y, rulerTop)
        compare(item("labelHeader").mapToItem(window.contentItem, 0, 0).y, rulerTop)
        // A click on the ruler still moves the playhead.
        mouseClick(ruler, 144, 14)
        fuzzyCompare(MotionPreview.time, 2, 1e-9)
    }

    // Near the panel's right edge a drag scrolls the lanes; the dragged block goes along.
    function test_edgeScrollWhileDragging_data() {
        return bySize([{ tag: "a block", what: "block" }, { tag: "a chip", what: "chip" }])
    }

    function test_edgeScrollWhileDragging(data) {
        setSize(data.w, data.h)
        const view = laneView()
        const id = MovementPlan.addBlock("axis2", 1)
        const edge = view.mapToItem(window.contentItem, view.width - 10, 0).x
        const y = at(lane("axis2"), 0, 24).y
        if (data.what === "block") {
            const p = blockGrabPoint(id)
            press(p)
            moveTo(offset(p, 10, 0))
        } else {
            startChipDrag("axis2", Qt.point(edge - 200, y))
        }
        moveTo(Qt.point(edge, y))
        tryVerify(() => view.contentX > 200, 3000)
        // Away from the edge the scrolling stops.
        moveTo(Qt.point(edge - 300, y))
        const stopped = view.contentX
        verify(!findChild(item("timelinePanel"), "edgeScrollTimer").running, "no more steps")
        nextFrame()
        compare(view.contentX, stopped)
        release(Qt.point(edge - 300, y))
        const pointerTime = (stopped + view.width - 10 - 300) / 72
        if (data.what === "block")
            verify(start(id) > pointerTime - 1 && start(id) < pointerTime, "moved to " + start(id))
        else
            fuzzyCompare(MovementPlan.blocks.get(1).startTime, TimelineViewport.snap(pointerTime), 0.02)
    }

    // A chip held still at the edge: the landing marker follows the content that scrolls under
    // the pointer, and the drop lands where the marker stood.
    function test_landingMarkerFollowsEdgeScroll() {
        setSize(1480, 920)
        TimelineViewport.snapEnabled = false
        const view = laneView()
        view.contentX = 0
        const edge = view.mapToItem(window.contentItem, view.width - 10, 0).x
        const axis2 = lane("axis2")
        const y = at(axis2, 0, 24).y
        startChipDrag("axis2", Qt.point(edge, y))
        tryVerify(() => view.contentX > 150, 3000)
        const marker = findChild(axis2, "landingPreview")
        verify(marker.visible)
        const pointerX = axis2.mapFromItem(window.contentItem, edge, y).x
        fuzzyCompare(marker.x, pointerX, 1.5)
        release(Qt.point(edge, y))
        compare(MovementPlan.blocks.count, 1)
        // The lanes may have scrolled one more step before the release.
        verify(Math.abs(MovementPlan.blocks.get(0).startTime * 72 - pointerX) <= 17,
               MovementPlan.blocks.get(0).startTime * 72 + " against " + pointerX)
    }

    // A selection made outside the lanes scrolls them to show the block.
    function test_selectionScrollsIntoView_data() {
        return bySize([
            { tag: "a card", via: "card" },
            { tag: "Ctrl+D past the view", via: "duplicate" },
            { tag: "a palette click", via: "chip" },
            { tag: "undo", via: "undo" },
        ])
    }

    function test_selectionScrollsIntoView(data) {
        setSize(data.w, data.h)
        const far = MovementPlan.addBlock("gripper", 60)
        MovementPlan.setDuration(far, 2)
        const near = MovementPlan.addBlock("axis1", 0)
        const view = laneView(), vertical = scroller()
        view.contentX = 0
        if (data.via === "card") {
            mouseClick(cardFor(far))
        } else if (data.via === "duplicate") {
            Selection.selectBlock(far)
            view.contentX = 0
            vertical.contentY = 0
            keyClick(Qt.Key_D, Qt.ControlModifier)
        } else if (data.via === "chip") {
            mouseClick(chip("gripper"))
        } else {
            MovementPlan.setStartTime(far, 61)
            Selection.selectBlock(near)
            view.contentX = 0
            vertical.contentY = 0
            ProjectDocument.undo()
        }
        const shown = blockItem(Selection.selectedBlockId)
        verify(Selection.selectedBlockId !== near)
        const left = shown.mapToItem(view, 0, 0).x
        verify(left >= 0 && left + shown.width <= view.width, "block at " + left)
        const top = shown.mapToItem(vertical, 0, 0).y
        verify(top >= item("timelineRuler").height && top + shown.height <= vertical.height,
               "block top at " + top)
    }

    // The card of a block, once the list has laid out its delegates.
    function cardFor(blockId) {
        tryVerify(() => findChild(item("blockWorkspace"), "card" + blockId) !== null)
        return item("card" + blockId)
    }

    // Escape during a drag or a resize: nothing is created, moved or resized, and the release
    // that follows does nothing.
    function test_escapeCancels_data() {
        return [
            { tag: "a palette drag", what: "chip" },
            { tag: "a block move", what: "move" },
            { tag: "a resize", what: "resize" },
        ]
    }

    function test_escapeCancels(data) {
        const id = MovementPlan.addBlock("axis2", 1)
        Selection.selectBlock(id)
        const before = MovementPlan.snapshot()
        const steps = ProjectDocument.undoText
        const track = lane("axis2")
        let p
        if (data.what === "chip") {
            p = at(track, 400, 24)
            startChipDrag("axis2", p)
        } else {
            p = data.what === "move" ? blockGrabPoint(id) : gripPoint(id)
            press(p)
            moveTo(offset(p, 40, 0))
            p = offset(p, 80, 0)
            moveTo(p)
        }
        keyClick(Qt.Key_Escape)
        compare(DragState.dragging, false)
        moveTo(offset(p, 30, 0))
        release(offset(p, 30, 0))
        compare(MovementPlan.snapshot(), before)
        compare(ProjectDocument.undoText, steps)
        fuzzyCompare(blockItem(id).x, 72, 1e-6)
        compare(Selection.selectedBlockId, id)
    }

    function test_durationTextContrast() {
        const id = MovementPlan.addBlock("axis3", 0)
        MovementPlan.setDuration(id, 3)
        const b = blockItem(id)
        const luminance = (c) => {
            const channel = (v) => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
            return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b)
        }
        const contrast = (a, b) => {
            const la = luminance(a), lb = luminance(b)
            return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
        }
        for (const joint of RobotLibrary.joints) {
            const other = MovementPlan.addBlock(joint.id, 10)
            MovementPlan.setDuration(other, 3)
            Selection.selectBlock(other)
            const it = blockItem(other)
            const text = findChild(it, "durationText")
            verify(text.visible)
            // The fill animates to its selected colour.
            tryVerify(() => String(findChild(it, "fill").color)
                            === String(Theme.blend(Theme.surface, it.accent, 0.42)))
            const ratio = contrast(text.color, findChild(it, "fill").color)
            verify(ratio >= 4.5, joint.id + ": " + ratio.toFixed(2))
        }
        verify(b)
    }

    // The duration text keeps a gap to the grip's marks at every zoom it shows at.
    function test_durationTextClearOfTheGrip() {
        const id = MovementPlan.addBlock("axis1", 0)
        MovementPlan.setDuration(id, 10)
        const b = blockItem(id)
        const text = findChild(b, "durationText"), marks = findChild(b, "gripMarks")
        for (const pps of [16, 40, 72, 260]) {
            TimelineViewport.pixelsPerSecond = pps
            if (!text.visible)
                continue
            const textRight = text.mapToItem(b, text.width, 0).x
            verify(textRight + 3 <= marks.x, pps + " px/s: text ends at " + textRight
                   + ", marks start at " + marks.x)
        }
    }

    // --- several blocks at once ---------------------------------------------------------------

    function test_ctrlAndShiftClickAddToTheSelection() {
        MovementPlan.loadExample()
        const click = (id, modifiers) => {
            const p = blockGrabPoint(id)
            mouseClick(window.contentItem, p.x, p.y, Qt.LeftButton, modifiers)
        }
        click(1, Qt.NoModifier)
        click(2, Qt.ControlModifier)
        click(5, Qt.ShiftModifier)
        compare(Selection.selectedBlockIds, [1, 2, 5])
        compare(Selection.selectedBlockId, 5)
        compare([blockItem(1).selected, blockItem(2).selected, blockItem(3).selected], [true, true, false])
        click(2, Qt.ControlModifier)                  // Ctrl+click on a selected block takes it out
        compare(Selection.selectedBlockIds, [1, 5])
        // A card takes Ctrl+click too.
        mouseClick(cardFor(3), 20, 20, Qt.LeftButton, Qt.ControlModifier)
        compare(Selection.selectedBlockIds, [1, 5, 3])
        verify(cardFor(1).selected && cardFor(3).selected && !cardFor(2).selected)
        // A plain click on a member selects it alone.
        click(1, Qt.NoModifier)
        compare(Selection.selectedBlockIds, [1])
    }

    // The selection moves together by the same offset, none before 0 s, in one undo step.
    function test_groupMove_data() {
        return [
            { tag: "right 72 px", group: [2, 4, 5], dx: 72, starts: [0, 1, 0, 8, 11.5] },
            { tag: "left, stopped at 0 s", group: [4, 5], dx: -600, starts: [0, 0, 0, 0, 3.5] },
            { tag: "left, a member already at 0 s", group: [2, 4], dx: -100, starts: [0, 0, 0, 7, 10.5] },
        ]
    }

    function test_groupMove(data) {
        MovementPlan.loadExample()
        Selection.selectBlocks(data.group, 4)
        const before = MovementPlan.snapshot()
        const steps = ProjectDocument.undoText
        const p = blockGrabPoint(4)
        const end = offset(p, data.dx, 0)
        press(p)
        moveTo(offset(p, 4 * Math.sign(data.dx), 0))
        moveTo(end)
        // Every member follows during the move; the others stay.
        compare(DragState.dragBlockIds.slice().sort(), data.group)
        fuzzyCompare(blockItem(5).x, data.starts[4] * 72, 1.5)
        compare(blockItem(1).x, 0)
        if (data.dx > 0)
            grabImage(window.contentItem).save("/tmp/timeline-groupmove.png")
        release(end)
        compare([1, 2, 3, 4, 5].map(id => start(id)), data.starts)
        const moved = JSON.stringify(MovementPlan.snapshot()) !== JSON.stringify(before)
        compare(ProjectDocument.undoText, moved ? "Undo: move " + data.group.length + " blocks" : steps)
        if (moved) {
            ProjectDocument.undo()
            compare(MovementPlan.snapshot(), before)
        }
    }

    function test_groupKeysAndTrash_data() {
        return [
            { tag: "Delete", how: "delete" },
            { tag: "the trash bin", how: "trash" },
            { tag: "Ctrl+D", how: "duplicate" },
        ]
    }

    function test_groupKeysAndTrash(data) {
        MovementPlan.loadExample()
        const p1 = blockGrabPoint(2), p2 = blockGrabPoint(4)
        mouseClick(window.contentItem, p1.x, p1.y)
        mouseClick(window.contentItem, p2.x, p2.y, Qt.LeftButton, Qt.ControlModifier)
        const before = MovementPlan.snapshot()
        if (data.how === "delete") {
            keyClick(Qt.Key_Delete)
        } else if (data.how === "trash") {
            press(p2)
            moveTo(offset(p2, 10, 0))
            moveTo(centre(item("trashBin")))
            tryCompare(item("trashBin"), "hot", true)
            compare(findChild(item("dragGhost"), "label").text, "2 blocks")
            release(centre(item("trashBin")))
        } else {
            keyClick(Qt.Key_D, Qt.ControlModifier)
        }
        if (data.how === "duplicate") {
            compare(MovementPlan.blockCount, 7)
            // The group ran from 0 s to 10 s: the copies start 10 s later and are selected.
            compare(Selection.selectedBlockIds, [6, 7])
            compare(Selection.selectedBlockId, 7)
            compare([start(6), start(7)], [10, 17])
        } else {
            compare(MovementPlan.blockCount, 3)
            compare([MovementPlan.indexOf(2), MovementPlan.indexOf(4)], [-1, -1])
            compare(Selection.selectionCount, 0)
        }
        ProjectDocument.undo()
        compare(MovementPlan.snapshot(), before)
    }

    // A band on empty lane space selects every block it touches, on every lane it spans.
    function test_bandSelects_data() {
        return bySize([
            { tag: "two lanes", from: ["axis1", 480], to: ["axis2", 560], modifiers: Qt.NoModifier,
              selected: [2, 4] },
            { tag: "with Ctrl, added", from: ["axis3", 760], to: ["gripper", 800],
              modifiers: Qt.ControlModifier, selected: [1, 5] },
        ])
    }

    function test_bandSelects(data) {
        setSize(data.w, data.h)
        MovementPlan.loadExample()
        Selection.selectBlock(1)
        scroller().contentY = 0
        laneView().contentX = 0
        const a = at(lane(data.from[0]), data.from[1], 3), b = at(lane(data.to[0]), data.to[1], 40)
        mousePress(window.contentItem, a.x, a.y, Qt.LeftButton, data.modifiers)
        mouseMove(window.contentItem, (a.x + b.x) / 2, (a.y + b.y) / 2, -1, Qt.LeftButton, data.modifiers)
        mouseMove(window.contentItem, b.x, b.y, -1, Qt.LeftButton, data.modifiers)
        verify(item("selectionBand").visible)
        if (data.w === 1480 && data.modifiers === Qt.NoModifier)
            grabImage(window.contentItem).save("/tmp/timeline-band.png")
        mouseRelease(window.contentItem, b.x, b.y, Qt.LeftButton, data.modifiers)
        compare(item("selectionBand").visible, false)
        compare(Selection.selectedBlockIds.slice().sort(), data.selected)
    }

    // Near the window's right edge the tips of the lanes stay beside the pointer, moved just so
    // far left that they fit, rather than jumping far away.
    function test_tipsNearTheRightEdgeStayByThePointer_data() {
        return [
            { tag: "lane", tip: "laneTip", owner: "lane", x: -30 },
            { tag: "grip", tip: "blockTip", owner: "block", x: -6 },
            { tag: "ruler", tip: "rulerTip", owner: "ruler", x: -30 },
        ]
    }

    function test_tipsNearTheRightEdgeStayByThePointer(data) {
        // Long lanes scrolled so far that a tip mirrored within its lane would still land in
        // the view, far from the pointer.
        TimelineViewport.pixelsPerSecond = 215
        MovementPlan.addBlock("gripper", 30)
        const view = laneView()
        view.contentX = Math.round((view.contentWidth - 1.5 * view.width - 500) / 2)
        verify(view.contentX > 0)
        // A block whose end lies 4 px inside the view's right edge.
        const end = view.contentX + view.width - 4
        const start = Math.round((end - 300) / 2.15) / 100
        const id = MovementPlan.addBlock("axis2", start)
        MovementPlan.setDuration(id, Math.round((end / 215 - start) * 100) / 100)
        const track = data.owner === "ruler" ? item("timelineRuler")
                    : lane(data.owner === "lane" ? "axis3" : "axis2")
        const pointer = view.mapToItem(window.contentItem, view.width + data.x, 0)
        const p = Qt.point(pointer.x, track.mapToItem(window.contentItem, 0, 14).y)
        mouseMove(window.contentItem, p.x - 2, p.y)
        mouseMove(window.contentItem, p.x, p.y)
        const tip = findChild(data.owner === "block" ? blockItem(id) : track, data.tip)
        verify(tip, data.tip)
        tryCompare(tip, "visible", true, 3000)
        waitForRendering(window.contentItem)
        const box = tip.background.mapToItem(window.contentItem, 0, 0)
        verify(box.x + tip.background.width <= window.contentItem.width,
               "tip ends at " + (box.x + tip.background.width))
        verify(box.x >= p.x - tip.background.width - 16,
               "tip starts at " + box.x + ", pointer at " + p.x)
        mouseMove(window.contentItem, 5, 5)
    }

    // While a band is drawn the lane's tip stays away, so it does not cover the blocks the band
    // takes in.
    function test_noLaneTipWhileABandIsDrawn() {
        const track = lane("axis2")
        const a = at(track, 600, 10), b = at(track, 700, 40)
        mouseMove(window.contentItem, a.x - 2, a.y)
        mouseMove(window.contentItem, a.x, a.y)
        press(a)
        moveTo(offset(a, 20, 10))
        moveTo(b)
        verify(item("selectionBand").visible)
        const tip = findChild(track, "laneTip")
        // Not asked for, so its delay brings nothing up.
        compare(tip.shown, false)
        nextFrame()
        compare(tip.visible, false)
        release(b)
        mouseMove(window.contentItem, 5, 5)
    }

    function test_arrowKeysNudge_data() {
        return [
            { tag: "Right", key: Qt.Key_Right, modifiers: Qt.NoModifier, starts: [7.1, 10.6] },
            { tag: "Shift+Right", key: Qt.Key_Right, modifiers: Qt.ShiftModifier, starts: [8, 11.5] },
            { tag: "Left", key: Qt.Key_Left, modifiers: Qt.NoModifier, starts: [6.9, 10.4] },
        ]
    }

    function test_arrowKeysNudge(data) {
        MovementPlan.loadExample()
        Selection.selectBlocks([4, 5], 5)
        keyClick(data.key, data.modifiers)
        fuzzyCompare(start(4), data.starts[0], 1e-9)
        fuzzyCompare(start(5), data.starts[1], 1e-9)
        compare(start(1), 0)
        // None goes before 0 s.
        Selection.selectBlocks([1, 4], 4)
        keyClick(Qt.Key_Left, Qt.ShiftModifier)
        compare(start(1), 0)
        fuzzyCompare(start(4), data.starts[0], 1e-9)
    }

    function test_copyPasteAndSelectAll() {
        MovementPlan.loadExample()
        keyClick(Qt.Key_A, Qt.ControlModifier)
        compare(Selection.selectionCount, 5)
        Selection.selectBlocks([4, 5], 4)
        keyClick(Qt.Key_C, Qt.ControlModifier)
        keyClick(Qt.Key_V, Qt.ControlModifier)
        // After the end of the plan (11.5 s), keeping their 3.5 s distance, and selected.
        compare(MovementPlan.blockCount, 7)
        compare(Selection.selectedBlockIds, [6, 7])
        compare([start(6), start(7)], [11.5, 15])
        compare([MovementPlan.block(6).jointId, MovementPlan.block(7).commandId], ["axis1", "grip"])
        compare(ProjectDocument.undoText, "Undo: paste 2 blocks")
        ProjectDocument.undo()
        compare(MovementPlan.blockCount, 5)
    }

    // Undo and redo of a group edit bring the group back selected, the inspector on one of it.
    function test_undoOfAGroupEditSelectsTheGroup_data() {
        return [
            { tag: "Delete", key: Qt.Key_Delete, modifiers: Qt.NoModifier,
              afterUndo: [2, 4, 5], afterRedo: [] },
            { tag: "Shift+Right", key: Qt.Key_Right, modifiers: Qt.ShiftModifier,
              afterUndo: [2, 4, 5], afterRedo: [2, 4, 5] },
            { tag: "Ctrl+D", key: Qt.Key_D, modifiers: Qt.ControlModifier,
              afterUndo: [], afterRedo: [6, 7, 8] },
        ]
    }

    function test_undoOfAGroupEditSelectsTheGroup(data) {
        MovementPlan.loadExample()
        mouseClick(blockItem(2), 20, 20)
        mouseClick(blockItem(4), 20, 20, Qt.LeftButton, Qt.ControlModifier)
        mouseClick(blockItem(5), 20, 20, Qt.LeftButton, Qt.ControlModifier)
        compare(Selection.selectedBlockIds, [2, 4, 5])
        keyClick(data.key, data.modifiers)
        Selection.selectBlock(1)
        keyClick(Qt.Key_Z, Qt.ControlModifier)
        const sorted = () => Selection.selectedBlockIds.slice().sort((a, b) => a - b)
        if (data.afterUndo.length > 0) {
            compare(sorted(), data.afterUndo)
            verify(data.afterUndo.indexOf(Selection.selectedBlockId) >= 0)
        }
        Selection.selectBlock(1)
        keyClick(Qt.Key_Z, Qt.ControlModifier | Qt.ShiftModifier)
        if (data.afterRedo.length > 0) {
            compare(sorted(), data.afterRedo)
            verify(data.afterRedo.indexOf(Selection.selectedBlockId) >= 0)
        }
    }

    // Every target of the timeline names itself and its keys when the pointer rests on it.
    function test_tooltips_data() {
        return [
            { tag: "block", tip: "blockTip", words: ["Axis-2 block", "Delete", "Ctrl+D", "double-click"] },
            { tag: "grip", tip: "blockTip", words: ["Resize grip", "duration"] },
            { tag: "lane", tip: "laneTip", words: ["Axis-3 lane", "Ctrl+wheel"] },
            { tag: "ruler", tip: "rulerTip", words: ["Time ruler", "playhead"] },
            { tag: "trash", tip: "trashTip", words: ["Trash", "Delete"] },
            { tag: "chip", tip: "chipTip", words: ["Gripper block", "click", "Drag"] },
            { tag: "Fit", tip: "tip", words: ["Fit"] },
            { tag: "Clear", tip: "tip", words: ["Remove every block", "Undo"] },
            { tag: "zoom", tip: "zoomTip", words: ["Zoom", "Ctrl+wheel"] },
            { tag: "snap", tip: "snapTip", words: ["0.1 s", "arrow keys"] },
        ]
    }

    function test_tooltips(data) {
        const id = MovementPlan.addBlock("axis2", 1)
        MovementPlan.setDuration(id, 2)
        const b = blockItem(id)
        const targets = {
            block: [b, 20, 19], grip: [b, b.width - 3, 19], lane: [lane("axis3"), 600, 24],
            ruler: [item("timelineRuler"), 300, 14], trash: [item("trashBin"), 50, 50],
            chip: [chip("gripper"), 70, 30], Fit: [item("fitButton"), 20, 12],
            Clear: [item("clearButton"), 20, 12], zoom: [item("zoomSlider"), 40, 10],
            snap: [item("snapCheckBox"), 10, 10],
        }
        const [target, x, y] = targets[data.tag]
        mouseMove(target, x - 2, y)
        mouseMove(target, x, y)
        const tip = findChild(data.tag === "block" || data.tag === "grip" ? b : target, data.tip)
                    || findChild(window.contentItem, data.tip)
        verify(tip, data.tip)
        tryCompare(tip, "visible", true, 3000)
        for (const word of data.words)
            verify(tip.text.indexOf(word) >= 0, "'" + word + "' in " + tip.text)
        mouseMove(window.contentItem, 5, 5)
    }

    // The wheel scrolls the lanes under a pointer that does not move: what the lane reports as
    // hovered, and the tips, follow the content now under the pointer, and a block's tip stays
    // at the block's visible part.
    function test_hoverFollowsTheWheel() {
        const first = MovementPlan.addBlock("axis1", 0)
        MovementPlan.setDuration(first, 5)
        const second = MovementPlan.addBlock("axis1", 11)
        MovementPlan.setDuration(second, 20)
        const view = laneView(), track = lane("axis1")
        const p = track.mapToItem(view, 300, 24)
        mouseMove(view, p.x - 2, p.y)
        mouseMove(view, p.x, p.y)
        compare(track.hoverBlockId, first)
        // Ten notches of 60 px: 600 px further on, 12.5 s, inside the second block.
        mouseWheel(view, p.x, p.y, 0, -1200, Qt.NoButton, Qt.ShiftModifier)
        compare(view.contentX, 600)
        compare(track.hoverBlockId, second)
        compare(blockItem(first).hovered, false)
        let tip = findChild(blockItem(second), "blockTip")
        verify(tip)
        tryCompare(tip, "visible", true, 3000)
        verify(tip.text.indexOf("Axis-1 block") >= 0)
        // Back to 8.3 s, between the blocks: the lane's own tip shows, beside the pointer.
        mouseWheel(view, p.x, p.y, 0, 600, Qt.NoButton, Qt.ShiftModifier)
        compare(view.contentX, 300)
        compare(track.hoverBlockId, -1)
        const laneTip = findChild(track, "laneTip")
        tryCompare(laneTip, "visible", true, 3000)
        fuzzyCompare(laneTip.atX, 600 + 12, 1e-6)
        // On so far that the second block starts left of the view: its tip stays in view.
        mouseWheel(view, p.x, p.y, 0, -1200, Qt.NoButton, Qt.ShiftModifier)
        compare(view.contentX, 900)
        compare(track.hoverBlockId, second)
        tip = findChild(blockItem(second), "blockTip")
        verify(tip)
        tryCompare(tip, "visible", true, 3000)
        fuzzyCompare(blockItem(second).x + tip.x, view.contentX, 1e-6)
        mouseMove(window.contentItem, 5, 5)
    }
}
