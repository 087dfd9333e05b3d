import QtQuick
import QtTest
import TolvekArm
import Orvane
import OrvaneTest

// The board row as it looks and answers: a status too long for its two lines is readable whole
// under the pointer (and the pointer's rest there takes no clicks), the port picker is drawn in
// the app's dark theme, and Ctrl+B builds while the sketch text has the keyboard.
TestCase {
    id: testCase
    name: "BoardRow"
    when: windowShown
    width: 900
    height: 560
    visible: true

    property var window: null

    Component {
        id: appComponent
        App {}
    }

    SignalSpy {
        id: finished
        target: BoardConnection
        signalName: "finished"
    }

    function init() {
        RobotLibrary.resetHardwareToDefaults()
        MovementPlan.clear()
        MovementPlan.loadExample()
        Sketch.clearCode()
        Navigation.showModule("home")
        BoardConnection.sketchbookFolder = FileLocations.localPath(Qt.resolvedUrl("../sketch"))
        BoardConnection.port = ""
        BoardConnection.closeMonitor()
        finished.clear()
        window = createTemporaryObject(appComponent, testCase)
        verify(window)
        waitForRendering(window.contentItem)
        click(item("navBlocks"))
        click(item("navCode"))
        click(part("generateButton"))
    }

    function item(name) {
        const found = findChild(window.contentItem, name)
        verify(found, name)
        return found
    }

    function part(name) {
        const found = findChild(item("codeModule"), name)
        verify(found, name)
        return found
    }

    function click(target) {
        verify(target.visible, target.objectName + " is visible")
        mouseMove(target, target.width / 2, target.height / 2)
        mouseClick(target, target.width / 2, target.height / 2)
    }

    function brightness(color) {
        return 0.2126 * color.r + 0.7152 * color.g + 0.0722 * color.b
    }

    // The library's message when the sketchbook does not exist names the folder, the library and
    // what to do: far more than two lines of the row.
    function test_aLongStatusIsReadableWhole() {
        BoardConnection.sketchbookFolder = TestFiles.path("no sketchbook here/" + "deeper/".repeat(8))
        click(part("buildButton"))
        tryCompare(finished, "count", 1, 60000)
        const status = part("boardStatus")
        const whole = BoardConnection.statusText
        verify(whole.indexOf("choose your sketchbook folder in the settings.") > 0, whole)
        verify(status.truncated, "the status shows two lines of " + whole)

        const tip = findChild(status, "statusTip")
        verify(tip)
        verify(!tip.visible)
        mouseMove(status, 20, status.height / 2)
        tryCompare(tip, "visible", true)
        compare(tip.text.indexOf(whole), 0)
        // Wrapped to a readable width, within the window.
        verify(tip.width <= 560, tip.width)
        verify(tip.contentItem.lineCount > 1)
        mouseMove(part("buildButton"), 10, 10)
        tryCompare(tip, "visible", false)

        // With no line to show, a click on the status goes to nothing; the row still answers.
        mouseClick(status, 20, status.height / 2)
        compare(part("codeEditor").topLine, 0)
        click(part("buildButton"))
        tryCompare(finished, "count", 2, 60000)
    }

    function test_theStatusShowsACompilerErrorsLineOnAClick() {
        BoardConnection.build("// a line\n".repeat(60) + "void setup() { nothing(); }\nvoid loop() {}\n")
        tryCompare(finished, "count", 1, 60000)
        const status = part("boardStatus")
        const tip = findChild(status, "statusTip")
        mouseMove(status, 10, status.height / 2)
        // The compiler's own words are under the pointer.
        tryCompare(tip, "visible", true)
        verify(tip.text.indexOf("nothing") > 0, tip.text)
        mouseClick(status, 10, status.height / 2)
        tryCompare(part("codeEditor"), "topLine", 57)
    }

    function test_thePortPickerIsDark() {
        tryVerify(() => BoardConnection.ports.length > 0, 3000)
        const picker = part("portPicker")
        verify(brightness(picker.background.color) < 0.3, "the field is " + picker.background.color)
        verify(brightness(picker.contentItem.color) > 0.5, "its text is " + picker.contentItem.color)
        click(picker)
        tryCompare(picker.popup, "opened", true)
        verify(brightness(picker.popup.background.color) < 0.3)
        tryVerify(() => picker.popup.contentItem.itemAtIndex(0) !== null)
        const entry = picker.popup.contentItem.itemAtIndex(0)
        compare(entry.contentItem.text, BoardConnection.ports[0].description)
        verify(brightness(entry.contentItem.color) > 0.5)
        click(entry)
        compare(BoardConnection.port, BoardConnection.ports[0].path)
        tryCompare(picker.popup, "visible", false)
        compare(picker.contentItem.text, BoardConnection.ports[0].description)
    }

    function test_ctrlBBuildsFromTheSketchText() {
        const text = findChild(part("codeEditor"), "textFlick")
        mouseClick(text, 200, 60)
        verify(window.activeFocusItem instanceof TextEdit, "the sketch text has the keyboard")
        keyClick(Qt.Key_B, Qt.ControlModifier)
        tryCompare(finished, "count", 1, 60000)
        compare(BoardConnection.statusKind, "ok", BoardConnection.statusText)
        verify(window.activeFocusItem instanceof TextEdit, "the keyboard stays in the text")
        // A key the text takes is not the build's.
        keyClick(Qt.Key_B, Qt.ControlModifier | Qt.ShiftModifier)
        wait(200)
        compare(finished.count, 1)
        verify(!BoardConnection.busy)
    }
}
