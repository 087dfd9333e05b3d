import QtQuick
import QtTest
import TolvekArm
import Orvane
import Orvane.Common

// Texts that wrap never break inside the robot's name, and the Code view's hardware read-out
// shows whole at the window's sizes, the minimum included.
TestCase {
    id: testCase
    name: "UnbrokenTexts"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    // A stand-in laid out as a wrapped text is, with the character positions Text lacks.
    Component {
        id: replicaComponent
        TextEdit {
            readOnly: true
            textFormat: TextEdit.PlainText
        }
    }

    property var window: null

    function init() {
        RobotLibrary.resetHardwareToDefaults()
        MovementPlan.clear()
        Sketch.clearCode()
        Navigation.showModule("home")
    }

    function openApp(w, h) {
        window = createTemporaryObject(appComponent, testCase, { width: w, height: h })
        verify(window)
        waitForRendering(window.contentItem)
    }

    function item(name, parent) {
        const found = findChild(parent || window.contentItem, name)
        verify(found, name)
        return found
    }

    // The lines on which the first and the last character of `part` lie in `text`, when laid
    // out with the wrapping and the font of `shown` at `width`. (A TextEdit's own text reads
    // its no-break spaces as plain ones, so the positions are taken from `text`.)
    function linesOf(shown, text, width, part) {
        const replica = createTemporaryObject(replicaComponent, testCase, {
            width: width, wrapMode: shown.wrapMode, font: shown.font, text: text
        })
        const start = text.indexOf(part)
        verify(start >= 0, part)
        const first = replica.positionToRectangle(start).y
        const last = replica.positionToRectangle(start + part.length - 1).y
        return { first: first, last: last, lineCount: replica.lineCount }
    }

    function test_unbrokenKeepsTheNameOnOneLine_data() {
        const rows = []
        for (let width = 200; width <= 460; width += 4)
            rows.push({ tag: width + " px", width: width })
        return rows
    }

    // Wherever the line ends, the name is on one line and reads as before. (A line narrower
    // than the name itself must break it somewhere.)
    function test_unbrokenKeepsTheNameOnOneLine(data) {
        const name = Texts.unbroken("Tolvek-Arm Demo")
        compare(name.replace(/\u00A0/g, " ").replace(/\u2060/g, ""), "Tolvek-Arm Demo")
        const shown = createTemporaryObject(replicaComponent, testCase, { wrapMode: Text.Wrap })
        shown.font.pixelSize = Theme.fontTitle
        shown.font.bold = true
        const lines = linesOf(shown, "Reset every hardware setting of " + name + " to its defaults?",
                              data.width, name)
        compare(lines.first, lines.last)
    }

    function test_resetQuestion_data() {
        return [
            { tag: "1120 × 700", w: 1120, h: 700 },
            { tag: "1480 × 920", w: 1480, h: 920 },
        ]
    }

    function test_resetQuestion(data) {
        openApp(data.w, data.h)
        mouseClick(item("navRobot"))
        const dialog = item("robotDialog")
        verify(dialog.opened)
        mouseClick(item("resetButton", dialog))
        const question = item("resetQuestion", dialog)
        verify(question.opened)
        const title = item("dialogTitle", question)
        verify(title.lineCount >= 2, "the title wraps")
        const lines = linesOf(title, title.text, title.width, Texts.unbroken(RobotLibrary.currentModelName))
        compare(lines.lineCount, title.lineCount)
        compare(lines.first, lines.last)
        keyClick(Qt.Key_Escape)
        verify(!question.opened)
    }

    // The demo's driver, and a longer description of it that needs two lines at the minimum
    // size (how long the demo's own is in pixels depends on the fonts installed).
    function test_hardwareReadout_data() {
        const longer = "PCA9685 (16-channel 12-bit I2C PWM expander, 3.3–5 V logic)"
        return [
            { tag: "1120 × 700", w: 1120, h: 700 },
            { tag: "1480 × 920", w: 1480, h: 920 },
            { tag: "1120 × 700, a longer driver", w: 1120, h: 700, driver: longer, lines: 2 },
            { tag: "1480 × 920, a longer driver", w: 1480, h: 920, driver: longer, lines: 1 },
        ]
    }

    // Whole, on one or two lines, the name on one of them, and inside the header.
    function test_hardwareReadout(data) {
        openApp(data.w, data.h)
        if (data.driver)
            RobotLibrary.setModelProperty("driver", data.driver)
        MovementPlan.loadExample()
        mouseClick(item("navBlocks"))
        mouseClick(item("navCode"))
        const module = item("codeModule")
        const readout = item("hardwareReadout", module), header = item("header", module)
        verify(!readout.truncated, "the read-out shows whole")
        verify(readout.lineCount <= 2)
        if (data.lines)
            compare(readout.lineCount, data.lines)
        verify(readout.text.indexOf("@ 0x40 · Arduino Uno") >= 0)
        const lines = linesOf(readout, readout.text, readout.width, Texts.unbroken(RobotLibrary.currentModelName))
        compare(lines.lineCount, readout.lineCount)
        compare(lines.first, lines.last)
        const top = readout.mapToItem(header, 0, 0).y
        verify(top >= 0 && top + readout.height <= header.height, "inside the header")
        const title = item("title", module)
        verify(title.mapToItem(header, 0, 0).y >= 0, "the title inside the header")
        const save = item("saveSketchButton", module)
        verify(readout.mapToItem(header, readout.width, 0).x <= save.mapToItem(header, 0, 0).x)
    }
}
