import QtQuick
import QtTest
import TolvekArm
import Orvane

// A long plan's timeline holds only what is in view or near it: a few ruler and grid tiles and
// the blocks around the view, whatever the plan's length; scrolling brings the rest.
TestCase {
    id: testCase
    name: "LongPlanView"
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

    // The visible items under `root` whose name starts with `prefix`.
    function named(root, prefix) {
        const found = []
        const visit = (node) => {
            for (let i = 0; i < node.children.length; ++i) {
                const child = node.children[i]
                if (child.objectName.startsWith(prefix) && child.visible)
                    found.push(child)
                visit(child)
            }
        }
        visit(root)
        return found
    }

    function test_tilesInView_data() {
        return [ { tag: "ruler", root: "timelineRuler", prefix: "rulerTile_" },
                 { tag: "grid", root: "timelineTrack_axis2", prefix: "gridTile_" } ]
    }

    // Ten hours at 72 px/s: 2.6 million px of lanes.
    function test_tilesInView(data) {
        const id = MovementPlan.addBlock("axis1", 36000)
        waitForRendering(window.contentItem)
        const lanes = item("laneArea")
        const most = Math.ceil((lanes.width + 1024) / 1024) + 1
        const root = item(data.root)
        verify(named(root, data.prefix).length <= most, named(root, data.prefix).length + " tiles")
        for (const x of [lanes.contentWidth - lanes.width, 1.3e6, 0]) {
            lanes.contentX = x
            waitForRendering(window.contentItem)
            const tiles = named(root, data.prefix)
            verify(tiles.length <= most, tiles.length + " tiles")
            // Together they cover the view.
            const left = Math.min(...tiles.map((t) => t.x))
            const right = Math.max(...tiles.map((t) => t.x + t.width))
            verify(left <= x && right >= Math.min(root.width, x + lanes.width), left + "–" + right)
        }
    }

    // 400 blocks over 16 minutes: the lane holds those around the view; a click on a block
    // scrolled into view selects it, and it can be dragged there.
    function test_blocksInView() {
        for (let i = 0; i < 400; ++i) {
            const id = MovementPlan.addBlock("axis1", i * 2.5)
            MovementPlan.setDuration(id, 1)
        }
        waitForRendering(window.contentItem)
        const lanes = item("laneArea")
        const track = item("timelineTrack_axis1")
        const inView = lanes.width / (2.5 * 72)
        verify(named(track, "timelineBlock_").length < 4 * inView,
               named(track, "timelineBlock_").length + " blocks")
        const target = MovementPlan.blocks.get(300).blockId
        compare(findChild(track, "timelineBlock_" + target), null)
        lanes.contentX = 300 * 2.5 * 72 - 100
        waitForRendering(window.contentItem)
        const block = item("timelineBlock_" + target)
        verify(named(track, "timelineBlock_").length < 4 * inView)
        mouseClick(block, 10, block.height / 2)
        compare(Selection.selectedBlockId, target)
        const p = block.mapToItem(window.contentItem, 10, block.height / 2)
        mousePress(window.contentItem, p.x, p.y)
        for (let dx = 10; dx <= 40; dx += 10)
            mouseMove(window.contentItem, p.x + dx, p.y, -1, Qt.LeftButton)
        mouseRelease(window.contentItem, p.x + 40, p.y)
        fuzzyCompare(MovementPlan.block(target).startTime, TimelineViewport.snap(750 + 40 / 72), 1e-9)
    }
}
