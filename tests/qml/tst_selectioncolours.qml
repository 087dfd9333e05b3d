import QtQuick
import QtTest
import TolvekArm
import Orvane

// A selection that changes many blocks at once (Ctrl+A, Escape after it, the undo of a clear)
// shows its colours at once on every card and timeline block; a click that selects one block
// still fades its card and its block to the selected colour.
TestCase {
    id: testCase
    name: "SelectionColours"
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
        TimelineViewport.snapEnabled = false
        Navigation.showModule("home")
        window = createTemporaryObject(appComponent, testCase)
        verify(window)
        Navigation.showModule("blocks")
        window.requestActivate()
        tryCompare(window, "active", true)
    }

    // `count` blocks on Axis-1, one after the other, with their cards and timeline blocks.
    function blocks(count) {
        const ids = []
        for (let i = 0; i < count; ++i)
            ids.push(MovementPlan.addBlock("axis1", i * 1.2))
        waitForRendering(window.contentItem)
        return ids
    }

    function card(id) { return findChild(window.contentItem, "card" + id) }
    function fill(id) {
        const block = findChild(window.contentItem, "timelineBlock_" + id)
        return block ? findChild(block, "fill") : null
    }

    // The colours a card and a block fill settle at, waited for.
    function settled(id) {
        wait(300)
        return { card: Qt.color(card(id).color), fill: Qt.color(fill(id).color) }
    }

    function test_selectAllShowsAtOnce() {
        const ids = blocks(12)
        const before = settled(ids[0])
        const lane = findChild(window.contentItem, "timelineTrack_axis1")
        mouseClick(lane, lane.width - 20, 2) // the lane's background: the timeline has the keys
        keyClick(Qt.Key_A, Qt.ControlModifier)
        compare(Selection.selectionCount, 12)
        // Already the selected colours, before any frame of an animation.
        const shown = { card: Qt.color(card(ids[0]).color), fill: Qt.color(fill(ids[0]).color) }
        const after = settled(ids[0])
        verify(!Qt.colorEqual(after.card, before.card))
        verify(Qt.colorEqual(shown.card, after.card), "card " + shown.card + " vs " + after.card)
        verify(Qt.colorEqual(shown.fill, after.fill), "fill " + shown.fill + " vs " + after.fill)

        // Deleted and brought back by Ctrl+Z with the selection: at once too.
        keyClick(Qt.Key_Delete)
        compare(MovementPlan.blockCount, 0)
        keyClick(Qt.Key_Z, Qt.ControlModifier)
        compare(MovementPlan.blockCount, 12)
        waitForRendering(window.contentItem)
        const back = ids[0]
        verify(card(back) && fill(back))
        const undone = { card: Qt.color(card(back).color), fill: Qt.color(fill(back).color) }
        const rest = settled(back)
        verify(Qt.colorEqual(undone.card, rest.card), "card " + undone.card + " vs " + rest.card)
        verify(Qt.colorEqual(undone.fill, rest.fill), "fill " + undone.fill + " vs " + rest.fill)
    }

    function test_oneSelectionStillFades() {
        const ids = blocks(3)
        const before = settled(ids[1])
        mouseClick(card(ids[1]), 20, card(ids[1]).height / 2)
        compare(Selection.selectedBlockId, ids[1])
        const shown = Qt.color(card(ids[1]).color)
        const after = settled(ids[1])
        verify(!Qt.colorEqual(after.card, before.card))
        // The first moment still shows the colour it fades from.
        verify(!Qt.colorEqual(shown, after.card), "no fade: " + shown)
    }
}
