import QtQuick
import QtTest
import TolvekArm
import Orvane
import OrvaneBoardTest

// The window's whole path to a board on the desk, on the emulated Uno: the example plan's
// sketch, the board's port chosen in the picker and Upload clicked; the real avr-gcc builds it
// (the library from the sketchbook, or the built-in driver with the Arduino core alone), the
// real avrdude uploads it through the bootloader, the chip runs it, its PCA9685 gets the writes
// of the same sketch run directly on the chip, and the app's serial monitor shows the sketch's
// completion line.
TestCase {
    id: testCase
    name: "BoardGui"
    when: windowShown
    width: 1120
    height: 700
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
        compare(BoardFixture.start(), "")
        RobotLibrary.resetHardwareToDefaults()
        MovementPlan.clear()
        MovementPlan.loadExample()
        Sketch.clearCode()
        Navigation.showModule("home")
        BoardConnection.port = ""
        BoardConnection.closeMonitor()
        BoardConnection.clearMonitor()
        finished.clear()
        window = createTemporaryObject(appComponent, testCase)
        verify(window)
        waitForRendering(window.contentItem)
    }

    function cleanup() {
        BoardConnection.cancel()
        BoardConnection.closeMonitor()
        BoardFixture.stop()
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

    // The emulated board's port, chosen in the picker as a user does.
    function choosePort() {
        tryVerify(() => BoardConnection.ports.some(p => p.path === BoardFixture.port()), 5000,
                  "the emulated board's port is listed")
        const picker = part("portPicker")
        click(picker)
        tryCompare(picker.popup, "opened", true)
        const index = BoardConnection.ports.findIndex(p => p.path === BoardFixture.port())
        const list = picker.popup.contentItem
        list.positionViewAtIndex(index, ListView.Contain)
        const entry = list.itemAtIndex(index)
        verify(entry, "the port's entry")
        click(entry)
        compare(BoardConnection.port, BoardFixture.port())
        tryCompare(picker.popup, "visible", false)
    }

    function monitorHas(text) {
        const lines = BoardConnection.monitorLines
        for (let i = 0; i < lines.count; ++i)
            if (lines.lineAt(i).endsWith("  " + text))
                return true
        return false
    }

    function test_uploadsThePlanAndMonitorsTheBoard_data() {
        return [
            { tag: "library from the sketchbook", code: "adafruit-library", builtIn: false },
            { tag: "built-in driver", code: "built-in", builtIn: true },
        ]
    }

    function test_uploadsThePlanAndMonitorsTheBoard(data) {
        RobotLibrary.setModelProperty("pwmDriverCode", data.code)
        click(item("navBlocks"))
        click(item("navCode"))
        click(part("generateButton"))
        const sketch = Sketch.generatedCode
        compare(sketch.indexOf("Adafruit_PWMServoDriver") >= 0, !data.builtIn)
        choosePort()

        click(part("uploadButton"))
        // The build, then the upload, with the progress bar and Cancel.
        tryCompare(BoardConnection, "activity", "uploading", 120000)
        verify(part("boardProgress").visible)
        verify(part("cancelBoardButton").visible)
        tryVerify(() => BoardConnection.progress > 0.5, 30000, "the upload's progress")
        tryCompare(finished, "count", 1, 60000)
        compare(BoardConnection.statusKind, "ok", BoardConnection.statusText + "\n"
                + BoardConnection.statusDetails)
        compare(part("boardStatus").text, "Uploaded to " + BoardFixture.port() + ".")
        verify(part("sizeReadout").text.indexOf("/ 32 256 B") > 0)

        // The monitor opened after the upload; the board starts over and runs the plan.
        const monitor = part("monitorPanel")
        verify(monitor.visible)
        tryCompare(BoardConnection, "monitorState", "open", 5000)
        const completion = BoardFixture.completionLine(RobotLibrary.currentModel.releaseAfterSequence)
        tryVerify(() => monitorHas(completion), 40000, "the completion line in the monitor")
        const shown = findChild(monitor, "monitorLines")
        tryVerify(() => shown.count === BoardConnection.monitorLines.count)

        click(part("monitorButton"))
        verify(!monitor.visible)
        compare(BoardConnection.monitorState, "closed")
        BoardFixture.stop()

        const seen = BoardFixture.boardWrites()
        const direct = BoardFixture.directWrites(sketch, data.builtIn, 3000)
        verify(direct.length >= 20, "the sketch run directly wrote " + direct.length)
        verify(seen.length >= 20, "the board received " + seen.length + " writes")
        compare(seen.slice(0, 20), direct.slice(0, 20))
        compare(BoardFixture.planFindings("example", sketch, data.builtIn), [])
        verify(!BoardFixture.boardFault(), "the PCA9685 saw a fault")
    }
}
