import QtQuick
import QtTest
import TolvekArm
import Orvane

// Ctrl+F in the Code view, in the real window: it opens the find bar whenever the view is shown
// and no dialog is open, wherever the keyboard focus is, the sketch text included.
TestCase {
    id: testCase
    name: "CodeFindKeys"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    property var window: null

    function init() {
        RobotLibrary.resetHardwareToDefaults()
        MovementPlan.clear()
        Sketch.clearCode()
        Selection.clearSelection()
        Navigation.showModule("home")
        window = createTemporaryObject(appComponent, testCase)
        verify(window)
        window.requestActivate()
        tryCompare(window, "active", true)
        MovementPlan.loadExample()
        click(item("navBlocks"))
        click(item("navCode"))
        compare(Navigation.currentModule, "code")
        waitForRendering(window.contentItem)
    }

    function item(name) {
        const found = findChild(window.contentItem, name)
        verify(found, name)
        return found
    }

    function click(target) {
        verify(target.visible, target.objectName + " is visible")
        mouseClick(target, target.width / 2, target.height / 2)
    }

    // A point on the sketch text, `line` lines down (from 0) and `column` characters in.
    function onText(line, column) {
        const text = item("sketchText")
        const r = text.positionToRectangle(0)
        return text.mapToItem(window.contentItem, r.x + 7 * column + 2, r.y + 17 * line + 8)
    }

    function findOpens() {
        const bar = item("findBar")
        keyClick(Qt.Key_F, Qt.ControlModifier)
        verify(bar.visible, "the find bar opened")
        verify(item("findField").activeFocus, "the find field has the keyboard")
    }

    // Each way the sketch text gets the keyboard focus, then Ctrl+F.
    function test_ctrlFAfterTheTextHadTheFocus_data() {
        return [
            { tag: "a click on the text" },
            { tag: "a selection dragged with the mouse", drag: true },
            { tag: "a selection made with the keyboard", keys: true },
            { tag: "the find bar closed with Escape", escape: true },
            { tag: "the find bar closed with Escape, twice", escape: true, again: true },
            { tag: "the find bar closed by its button", closeButton: true },
        ]
    }

    function test_ctrlFAfterTheTextHadTheFocus(data) {
        const text = item("sketchText"), bar = item("findBar")
        if (data.escape || data.closeButton) {
            findOpens()
            if (data.closeButton)
                click(item("findCloseButton"))
            else
                keyClick(Qt.Key_Escape)
            verify(!bar.visible)
            if (data.again) {
                findOpens()
                keyClick(Qt.Key_Escape)
                verify(!bar.visible)
            }
        } else {
            const from = onText(1, 3)
            mouseClick(window.contentItem, from.x, from.y)
            if (data.drag) {
                const to = onText(4, 12)
                mousePress(window.contentItem, from.x, from.y)
                mouseMove(window.contentItem, (from.x + to.x) / 2, (from.y + to.y) / 2, -1, Qt.LeftButton)
                mouseMove(window.contentItem, to.x, to.y, -1, Qt.LeftButton)
                mouseRelease(window.contentItem, to.x, to.y)
                verify(text.selectedText !== "")
            }
            if (data.keys) {
                keyClick(Qt.Key_Right, Qt.ShiftModifier)
                keyClick(Qt.Key_Right, Qt.ShiftModifier)
                compare(text.selectedText.length, 2)
            }
        }
        findOpens()
        // A one-line selection is the query.
        if (data.keys)
            compare(item("findField").text, text.selectedText)
    }

    // The text keeps Ctrl+C for itself.
    function test_ctrlCStillCopiesTheSelection() {
        const text = item("sketchText")
        const from = onText(1, 3)
        mouseClick(window.contentItem, from.x, from.y)
        keyClick(Qt.Key_Right, Qt.ShiftModifier)
        keyClick(Qt.Key_Right, Qt.ShiftModifier)
        keyClick(Qt.Key_Right, Qt.ShiftModifier)
        const selected = text.selectedText
        compare(selected.length, 3)
        Clipboard.setText("")
        keyClick(Qt.Key_C, Qt.ControlModifier)
        compare(Clipboard.text(), selected)
    }
}
