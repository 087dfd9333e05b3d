import QtQuick
import QtTest
import TolvekArm
import Orvane

// Blocks zoomed out narrower than a grab (hundreds of them fitted in view) are painted by their
// lane's tiles rather than created as an item each; the block under the pointer becomes an item,
// so it shows its tip and takes a drag as at any width.
TestCase {
    id: testCase
    name: "NarrowBlocks"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    property var window: null
    readonly property int count: 400

    function init() {
        RobotLibrary.resetHardwareToDefaults()
        MovementPlan.clear()
        Selection.clearSelection()
        TimelineViewport.pixelsPerSecond = 72
        TimelineViewport.snapEnabled = false
        Navigation.showModule("home")
        window = createTemporaryObject(appComponent, testCase)
        verify(window)
        Navigation.showModule("blocks")
        window.requestActivate()
        tryCompare(window, "active", true)
        // Axis 1 blocks of 1 s, one every 1.2 s: at 0.5 px/s, 240 px in all, each is drawn
        // 0.6 px wide.
        for (let i = 0; i < count; ++i) {
            const id = MovementPlan.addBlock("axis1", i * 1.2)
            MovementPlan.setDuration(id, 1)
        }
        Selection.clearSelection()
        TimelineViewport.pixelsPerSecond = 0.5
        compare(TimelineViewport.pixelsPerSecond, 0.5)
        waitForRendering(window.contentItem)
    }

    function cleanup() {
        MovementPlan.clear()
        TimelineViewport.pixelsPerSecond = 72
        TimelineViewport.snapEnabled = true
    }

    function item(name) {
        const found = findChild(window.contentItem, name)
        verify(found, name)
        return found
    }

    function blockItems(lane) {
        return findChild(lane, "blockRepeater").count
    }

    function test_paintedWithoutItems() {
        const lane = item("timelineTrack_axis1")
        // The last block, with no later start on its lane, keeps its grabbable floor width.
        compare(blockItems(lane), 1)
        verify(findChild(lane, "timelineBlock_" + MovementPlan.blocks.get(count - 1).blockId))
        const tile = item("narrowTile_0")
        verify(tile.visible)
        // The lanes without narrow blocks have no such tiles.
        compare(findChild(item("timelineTrack_axis2"), "narrowTile_0"), null)
        // Zoomed back in, the blocks are items again and the tiles go.
        TimelineViewport.pixelsPerSecond = 72
        waitForRendering(window.contentItem)
        verify(blockItems(lane) > 0)
        compare(findChild(lane, "narrowTile_0"), null)
    }

    // The selection is painted too: a selected narrow block is drawn in its selected colours.
    function test_selectAllKeepsThemPainted() {
        const lane = item("timelineTrack_axis1")
        mouseClick(lane, lane.width - 5, 10)
        keyClick(Qt.Key_A, Qt.ControlModifier)
        compare(Selection.selectionCount, count)
        // Only the primary block and the wide last one are items.
        compare(blockItems(lane), Selection.selectedBlockId === MovementPlan.blocks.get(count - 1).blockId
                ? 1 : 2)
        verify(findChild(lane, "timelineBlock_" + Selection.selectedBlockId))
    }

    function test_hoveredBlockTakesADrag() {
        const lane = item("timelineTrack_axis1")
        const id = MovementPlan.blocks.get(200).blockId
        const start = MovementPlan.block(id).startTime
        const x = start * TimelineViewport.pixelsPerSecond + 0.1
        mouseMove(lane, x, lane.height / 2)
        const block = findChild(lane, "timelineBlock_" + id)
        verify(block, "the hovered block's item")
        tryVerify(() => findChild(block, "blockTip") !== null)
        mousePress(lane, x, lane.height / 2)
        for (let step = 1; step <= 5; ++step)
            mouseMove(lane, x + step * 10, lane.height / 2)
        mouseRelease(lane, x + 50, lane.height / 2)
        fuzzyCompare(MovementPlan.block(id).startTime,
                     start + 50 / TimelineViewport.pixelsPerSecond, 0.5)
        compare(Selection.selectedBlockId, id)
    }
}
