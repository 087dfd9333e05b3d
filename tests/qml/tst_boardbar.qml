import QtQuick
import QtTest
import TolvekArm
import Orvane

// The board row of the Code view, driven by real clicks and keys: Build and its sizes, a
// compiler error that shows its line, Upload with its progress, a board that does not answer and
// the retry at 57 600 baud (a stand-in avrdude), and the serial monitor's panel.
TestCase {
    id: testCase
    name: "BoardBar"
    when: windowShown
    width: 640
    height: 440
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
        // Our PWM driver stand-in is the sketchbook's library.
        BoardConnection.sketchbookFolder = FileLocations.localPath(Qt.resolvedUrl("../sketch"))
        BoardConnection.port = ""
        BoardConnection.closeMonitor()
        BoardConnection.clearMonitor()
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
        // The pointer goes there first, as a hand moves it: a tip under the pointer closes.
        mouseMove(target, target.width / 2, target.height / 2)
        mouseClick(target, target.width / 2, target.height / 2)
    }

    function test_buildShowsFlashAndSram() {
        click(part("buildButton"))
        tryCompare(finished, "count", 1, 60000)
        compare(BoardConnection.statusKind, "ok", BoardConnection.statusText)
        const sizes = part("sizeReadout")
        verify(sizes.visible)
        verify(sizes.text.indexOf("/ 32 256 B") > 0, sizes.text)
        verify(sizes.text.indexOf("/ 2 048 B") > 0, sizes.text)
        // Ctrl+B again: the same sketch is not built again.
        keyClick(Qt.Key_B, Qt.ControlModifier)
        tryCompare(finished, "count", 2, 60000)
        compare(part("boardStatus").text, "Built (unchanged since the last build).")
    }

    function test_aCompilerErrorShowsItsLine() {
        BoardConnection.build("// a line\n".repeat(60) + "void setup() { nothing(); }\nvoid loop() {}\n")
        tryCompare(finished, "count", 1, 60000)
        compare(BoardConnection.errorLine, 61)
        const status = part("boardStatus")
        verify(status.text.indexOf("Line 61: ") === 0, status.text)
        const editor = part("codeEditor")
        compare(editor.topLine, 0)
        click(status)
        tryCompare(editor, "topLine", 57)
    }

    function test_uploadWithoutAnswerOffersTheSlowerRate() {
        tryVerify(() => BoardConnection.ports.length > 0, 3000)
        // The only Uno-like port is taken when none is chosen.
        click(part("uploadButton"))
        compare(BoardConnection.port, "/dev/null")
        tryCompare(finished, "count", 1, 60000)
        const status = part("boardStatus")
        verify(status.text.indexOf("does not answer at 115200 baud") > 0, status.text)
        verify(status.text.indexOf("57 600") > 0, status.text)
        const retry = part("retrySlowButton")
        verify(retry.visible)
        click(retry)
        tryVerify(() => part("boardProgress").visible && BoardConnection.progress > 0.3, 5000)
        // The bar is the theme's: a dark track, filled with the accent from the left as far as
        // the upload has come.
        const bar = part("boardProgress")
        verify(Qt.colorEqual(bar.background.color, Theme.surfaceHigh), String(bar.background.color))
        const fill = part("boardProgressFill")
        verify(Qt.colorEqual(fill.color, Theme.accent), String(fill.color))
        compare(fill.x, 0)
        fuzzyCompare(fill.width, bar.contentItem.width * bar.visualPosition, 0.5)
        verify(fill.width > 0.3 * bar.contentItem.width, "the fill shows the progress")
        verify(part("cancelBoardButton").visible)
        verify(!part("uploadButton").enabled)
        tryCompare(finished, "count", 2, 10000)
        compare(status.text, "Uploaded to /dev/null.")
        verify(!part("boardProgress").visible)
        // The monitor opens after the upload; /dev/null is no serial port, and the panel says so.
        const monitor = part("monitorPanel")
        verify(monitor.visible)
        verify(findChild(monitor, "monitorTitle").text.indexOf("/dev/null") > 0)
        compare(status.text, "Uploaded to /dev/null.")
        click(part("monitorButton"))
        verify(!monitor.visible)
    }

    function test_cancelStopsTheUpload() {
        BoardConnection.port = "/dev/null"
        click(part("uploadButton"))
        tryCompare(finished, "count", 1, 60000)
        click(part("retrySlowButton"))
        tryVerify(() => part("cancelBoardButton").visible, 5000)
        click(part("cancelBoardButton"))
        compare(finished.count, 2)
        verify(part("boardStatus").text.indexOf("The upload was cancelled") === 0)
        verify(part("uploadButton").enabled)
    }
}
