import QtQuick
import QtTest
import TolvekArm
import Orvane
import OrvaneTest

// The project commands' keys work wherever the keyboard is, also in a multi-line text: the
// sketch text after a click or a selection, and the welcome note while it is being written.
TestCase {
    id: testCase
    name: "ProjectKeys"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    property var window: null
    property var shell: null

    function init() {
        for (const entry of ProjectDocument.recentProjects)
            ProjectDocument.removeRecent(entry.path)
        ProjectDocument.newProject()
        Sketch.clearCode()
        Selection.clearSelection()
        Navigation.showModule("home")
        FileLocations.rememberFolder("projects", TestFiles.path(""))
        window = createTemporaryObject(appComponent, testCase)
        verify(window)
        shell = findChild(window.contentItem, "mainShell")
        window.requestActivate()
        tryCompare(window, "active", true)
        waitForRendering(window.contentItem)
    }

    function item(name) {
        const found = findChild(window.contentItem, name)
        verify(found, name)
        return found
    }

    // Puts the keyboard in the text `name` with a click, as the user does.
    function focusText(name) {
        if (name === "sketchText") {
            MovementPlan.loadExample()
            Navigation.showModule("code")
            Sketch.regenerateCode()
        }
        const text = item(name)
        waitForRendering(window.contentItem)
        mouseClick(text, 20, 8)
        tryVerify(() => text.activeFocus, 1000, name + " has the keyboard")
        return text
    }

    function test_keysInMultiLineTexts_data() {
        return [
            { tag: "sketch text: Ctrl+S", text: "sketchText", key: Qt.Key_S, shift: false },
            { tag: "sketch text: Ctrl+Shift+S", text: "sketchText", key: Qt.Key_S, shift: true },
            { tag: "sketch text: Ctrl+O", text: "sketchText", key: Qt.Key_O, shift: false },
            { tag: "sketch text: Ctrl+N", text: "sketchText", key: Qt.Key_N, shift: false },
            { tag: "welcome note: Ctrl+S", text: "welcomeNote", key: Qt.Key_S, shift: false },
            { tag: "welcome note: Ctrl+O", text: "welcomeNote", key: Qt.Key_O, shift: false },
        ]
    }

    function test_keysInMultiLineTexts(row) {
        focusText(row.text)
        const modified = ProjectDocument.modified
        keyClick(row.key, Qt.ControlModifier | (row.shift ? Qt.ShiftModifier : Qt.NoModifier))
        if (row.key === Qt.Key_S) {
            // An untitled project is saved through the save panel.
            tryVerify(() => shell.savePanel.opened, 1000, "the save panel opened")
            shell.savePanel.reject()
        } else if (modified) {
            // New and Open on unsaved work ask first.
            const question = item("saveQuestion")
            tryVerify(() => question.opened, 1000, "the save question opened")
            question.close()
        } else if (row.key === Qt.Key_O) {
            tryVerify(() => shell.openPanel.opened, 1000, "the open panel opened")
            shell.openPanel.reject()
        } else {
            fail("every case of New starts from unsaved work")
        }
    }

    // The welcome note keeps its own text keys: typing a letter with the note focused writes it
    // and opens nothing.
    function test_typingInTheNoteStaysInTheNote() {
        const note = focusText("welcomeNote")
        keyClick(Qt.Key_End, Qt.ControlModifier)
        keyClick("s")
        verify(ProjectDocument.note.endsWith("s"))
        verify(!shell.savePanel.opened)
        verify(note.activeFocus)
    }
}
