import QtQuick
import QtTest
import TolvekArm
import Orvane
import OrvaneTest

// The welcome note and the recent projects scroll in plain views: the note is edited with the
// mouse and the keys, keeps the line with the cursor in view, and scrolls with the wheel or by
// dragging its thin bar; the recent list likewise, and its entries still open when clicked.
TestCase {
    id: testCase
    name: "HomeScroll"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    property var window: null

    function init() {
        for (const entry of ProjectDocument.recentProjects)
            ProjectDocument.removeRecent(entry.path)
        ProjectDocument.newProject()
        Navigation.showModule("home")
        window = createTemporaryObject(appComponent, testCase)
        verify(window)
        window.requestActivate()
        tryCompare(window, "active", true)
        waitForRendering(window.contentItem)
    }

    function item(name, parent) {
        const found = findChild(parent || window.contentItem, name)
        verify(found, name)
        return found
    }

    function longNote() {
        let text = ""
        for (let i = 0; i < 30; ++i)
            text += "Line " + i + "\n"
        return text + "The end"
    }

    function test_noteEditsWithMouseAndKeys() {
        const note = item("welcomeNote"), view = item("welcomeNoteView")
        ProjectDocument.note = "Alpha beta\nGamma"
        mouseClick(view, 30, 8)
        verify(note.activeFocus)
        keyClick(Qt.Key_Home)
        keyClick("X")
        compare(note.text, "XAlpha beta\nGamma")
        compare(ProjectDocument.note, note.text)
        verify(ProjectDocument.modified)
        // Shift+arrows select; typing replaces the selection.
        keyClick(Qt.Key_End)
        for (let i = 0; i < 4; ++i)
            keyClick(Qt.Key_Left, Qt.ShiftModifier)
        compare(note.selectedText, "beta")
        keyClick("B")
        compare(note.text, "XAlpha B\nGamma")
        // Tab writes a tab and Escape leaves the keyboard in the note, as in any text field.
        keyClick(Qt.Key_Tab)
        compare(note.text, "XAlpha B\t\nGamma")
        keyClick(Qt.Key_Escape)
        verify(note.activeFocus)
        // A drag with the mouse selects.
        const line = note.cursorRectangle.height
        mouseDrag(view, 4 + 1, line / 2, 200, line, Qt.LeftButton)
        verify(note.selectedText.startsWith("XAlpha B"), note.selectedText)
        // A click below the text still puts the cursor in the note.
        mouseClick(view, 30, view.height - 6)
        verify(note.activeFocus)
        compare(note.selectedText, "")
        // The field's own undo.
        keyClick(Qt.Key_Z, Qt.ControlModifier)
        verify(note.text !== "XAlpha B\t\nGamma", note.text)
        compare(ProjectDocument.note, note.text)
    }

    function test_noteScrollsWithWheelBarAndCursor() {
        const note = item("welcomeNote"), view = item("welcomeNoteView")
        const bar = item("welcomeNoteBar"), handle = item("scrollHandle", bar)
        ProjectDocument.note = longNote()
        tryVerify(() => view.contentHeight > 2 * view.height)
        compare(view.contentY, 0)
        compare(handle.opacity, 0)
        // The wheel, over the text and over the bar alike.
        mouseWheel(view, 100, 50, 0, -120)
        tryVerify(() => view.contentY > 0)
        verify(handle.opacity > 0, "the handle shows while the view moves")
        tryCompare(view, "moving", false)
        tryCompare(handle, "opacity", 0, 2000)
        const wheeled = view.contentY
        mouseWheel(bar, 5, 50, 0, -120)
        tryVerify(() => view.contentY > wheeled)
        tryCompare(view, "moving", false)

        // Dragging the handle scrolls by the same share of the content.
        view.contentY = 0
        const available = bar.height - 4
        mousePress(bar, 5, 10)
        verify(handle.opacity > 0)
        mouseMove(bar, 5, 30)
        mouseMove(bar, 5, 50)
        fuzzyCompare(view.contentY, 40 / available * view.contentHeight, 1)
        mouseRelease(bar, 5, 50)
        fuzzyCompare(view.contentY, 40 / available * view.contentHeight, 1)
        // A press beside the handle brings its middle there; it never goes past the ends.
        mouseClick(bar, 5, 3)
        compare(view.contentY, 0)
        mouseClick(bar, 5, bar.height - 3)
        compare(view.contentY, view.contentHeight - view.height)

        // The line with the cursor stays in view.
        mouseClick(view, 30, 8)
        keyClick(Qt.Key_Home, Qt.ControlModifier)
        compare(view.contentY, 0)
        keyClick(Qt.Key_End, Qt.ControlModifier)
        compare(view.contentY, view.contentHeight - view.height)
        keyClick("!")
        verify(ProjectDocument.note.endsWith("The end!"))
        keyClick(Qt.Key_Home, Qt.ControlModifier)
        for (let i = 0; i < 12; ++i)
            keyClick(Qt.Key_Down)
        compare(view.contentY, note.cursorRectangle.y + note.cursorRectangle.height - view.height)
    }

    function test_recentListScrollsAndOpens() {
        const paths = []
        for (let i = 0; i < 9; ++i) {
            ProjectDocument.newProject()
            ProjectDocument.note = "Project " + i
            paths.push(TestFiles.path("recent" + i + ".orvane"))
            verify(ProjectDocument.saveAs(paths[i]), ProjectDocument.lastError)
        }
        ProjectDocument.newProject()
        const list = item("recentList"), bar = item("recentBar")
        tryCompare(list, "count", 9)
        verify(list.contentHeight > list.height)
        compare(list.contentY, list.originY)
        mouseWheel(list, 100, 50, 0, -240)
        tryVerify(() => list.contentY > list.originY)
        tryCompare(list, "moving", false)
        // The bar to the bottom: the oldest entry comes into view and opens with a click.
        mousePress(bar, 5, 10)
        mouseMove(bar, 5, 60)
        mouseMove(bar, 5, bar.height)
        mouseRelease(bar, 5, bar.height)
        fuzzyCompare(list.contentY, list.originY + list.contentHeight - list.height, 1)
        const oldest = item("recentEntry_8")
        compare(item("name", oldest).text, "recent0.orvane")
        mouseClick(oldest, 20, oldest.height / 2)
        compare(ProjectDocument.filePath, paths[0])
        compare(ProjectDocument.note, "Project 0")
        // Keys: the project commands still work from the page.
        keyClick(Qt.Key_N, Qt.ControlModifier)
        compare(ProjectDocument.filePath, "")
    }
}
