import QtQuick
import QtQuick.Controls.Basic
import QtTest
import TolvekArm
import Orvane.Common

// Numbers typed with commas into the number fields and the sliders' fields, with real keys: a
// value is never read as a thousand times what was meant, and a spring-back says why.
Item {
    id: root
    width: 800
    height: 400

    QtObject {
        id: owner
        property real stored: 0
        property var reports: []
    }

    TextField {
        id: elsewhere
        x: 600
        y: 340
        width: 120
        height: 30
    }

    TestCase {
        id: testCase
        name: "TypedNumbers"
        when: windowShown

        readonly property Component numberFieldComponent: Component { NumberField {} }
        readonly property Component sliderComponent: Component { ParameterSlider {} }

        function init() {
            owner.stored = 0
            owner.reports = []
            elsewhere.forceActiveFocus()
        }

        function report(v) {
            owner.reports = owner.reports.concat([v])
            owner.stored = v
        }

        function createOwned(component, props, signalName) {
            verify(component.status === Component.Ready, component.errorString())
            const control = createTemporaryObject(component, root, Object.assign({ x: 40, y: 40 }, props))
            verify(control)
            control.value = Qt.binding(function () { return owner.stored })
            control[signalName].connect(report)
            return control
        }

        // Clicks into the control's field, replaces its text by typing `text` and presses Return.
        function enter(control, text) {
            const field = findChild(control, "field")
            mouseClick(field)
            verify(field.activeFocus)
            field.selectAll()
            keyClick(Qt.Key_Backspace)
            for (const ch of text)
                keyClick(ch)
            keyClick(Qt.Key_Return)
        }

        function note(control) { return findChild(control, "entryNote") }

        function naturalSpeedField() {
            return createOwned(numberFieldComponent, {
                label: "Natural speed", decimals: 2, maxDecimals: -1, entryDecimals: -1,
                suffix: " s/60°", fieldWidth: 92, value: 0.17,
                from: RobotLibrary.rangeFrom("naturalSecondsPer60Deg"),
                to: RobotLibrary.rangeTo("naturalSecondsPer60Deg")
            }, "committed")
        }

        function test_naturalSpeedReadsADecimalComma_data() {
            return [
                { tag: "0,3", text: "0,3", value: 0.3, shown: "0.30 s/60°" },
                { tag: "0,175", text: "0,175", value: 0.175, shown: "0.175 s/60°" },
                { tag: "1,000", text: "1,000", value: 1, shown: "1.00 s/60°" },
                { tag: "0,175 s/60°", text: "0,175 s/60°", value: 0.175, shown: "0.175 s/60°" },
            ]
        }

        function test_naturalSpeedReadsADecimalComma(data) {
            owner.stored = 0.17
            const field = naturalSpeedField()
            enter(field, data.text)
            compare(owner.reports, [data.value])
            compare(findChild(field, "field").text, data.shown)
            compare(field.entryProblem, "")
            verify(!note(field).visible)
        }

        function test_springBackSaysWhy_data() {
            return [
                { tag: "ambiguous in a field up to 60 000", props: { from: 0, to: 60000, suffix: " ms" },
                  stored: 1000, text: "1,000", reason: "ambiguous: 1000 or 1" },
                { tag: "one decimal", props: { from: 0, to: 180, decimals: 1, suffix: "°" },
                  stored: 90, text: "12,55", reason: "at most one decimal" },
                { tag: "a whole number", props: { from: 0, to: 15 }, stored: 3, text: "2,5",
                  reason: "whole numbers only" },
                { tag: "letters", props: { from: 24, to: 1526, suffix: " Hz" }, stored: 50, text: "fifty",
                  reason: "not a number" },
                { tag: "hexadecimal", props: { from: 0x40, to: 0x7F, hex: true, fieldWidth: 80 },
                  stored: 0x40, text: "zz", reason: "not a hexadecimal number" },
                { tag: "a decimal-comma system", props: { from: 0, to: 5000, decimals: 3,
                  locale: Qt.locale("de_DE") }, stored: 2, text: "1.000", reason: "ambiguous: 1000 or 1" },
            ]
        }

        function test_springBackSaysWhy(data) {
            owner.stored = data.stored
            const control = createOwned(numberFieldComponent, data.props, "committed")
            const shown = findChild(control, "field").text
            enter(control, data.text)
            compare(owner.reports, [])
            compare(findChild(control, "field").text, shown)
            compare(control.entryProblem, data.reason)
            const n = note(control)
            tryCompare(n, "opened", true)
            compare(findChild(n.contentItem, "entryNoteText") || n.contentItem, n.contentItem)
            compare(n.contentItem.text, data.reason)
            // Just under the field.
            const field = findChild(control, "field")
            const below = field.mapToItem(root, 0, field.height)
            const top = n.contentItem.mapToItem(root, 0, 0)
            verify(top.y >= below.y && top.y <= below.y + 10, "note at " + top.y + ", field ends at " + below.y)
            // The next edit takes it away.
            keyClick("7")
            compare(control.entryProblem, "")
            tryCompare(n, "opened", false)
        }

        function test_theRangeTellsWhichNumberWasMeant_data() {
            return [
                { tag: "PWM frequency", props: { from: 24, to: 1526, suffix: " Hz" }, text: "1,000", value: 1000 },
                { tag: "oscillator", props: { from: 1000000, to: 50000000, suffix: " Hz", fieldWidth: 98 },
                  text: "27,000,000", value: 27000000 },
                { tag: "a decimal-comma system", props: { from: 0, to: 5000, decimals: 2,
                  locale: Qt.locale("de_DE") }, text: "1,5", value: 1.5 },
                { tag: "a decimal-comma system, grouped", props: { from: 0, to: 5000, decimals: 1,
                  locale: Qt.locale("de_DE") }, text: "1.234,5", value: 1234.5 },
            ]
        }

        function test_theRangeTellsWhichNumberWasMeant(data) {
            owner.stored = data.props.from
            const control = createOwned(numberFieldComponent, data.props, "committed")
            enter(control, data.text)
            compare(owner.reports, [data.value])
            compare(control.entryProblem, "")
        }

        function test_sliderFields_data() {
            return [
                { tag: "ANGLE, decimal comma", props: { from: 0, to: 180, decimals: 1, suffix: "°" },
                  text: "12,5", value: 12.5, reason: "" },
                { tag: "ANGLE, two decimals", props: { from: 0, to: 180, decimals: 1, suffix: "°" },
                  text: "12,55", value: null, reason: "at most one decimal" },
                { tag: "SECONDS, 0,175", props: { from: 0.05, to: 20, decimals: 2, suffix: " s" },
                  text: "0,175", value: null, reason: "at most two decimals" },
                { tag: "SECONDS, 1,000", props: { from: 0.05, to: 20, decimals: 2, suffix: " s" },
                  text: "1,000", value: 1, reason: "" },
                { tag: "START of a long plan", props: { from: 0, to: 4000, decimals: 2, suffix: " s" },
                  text: "1,500", value: null, reason: "ambiguous: 1500 or 1.5" },
            ]
        }

        function test_sliderFields(data) {
            owner.stored = 2
            const control = createOwned(sliderComponent, Object.assign({ width: 300 }, data.props), "moved")
            enter(control, data.text)
            compare(owner.reports, data.value === null ? [] : [data.value])
            compare(control.entryProblem, data.reason)
            if (data.reason !== "")
                tryCompare(note(control), "opened", true)
        }

        function test_theNoteGoesByItself() {
            owner.stored = 3
            const control = createOwned(numberFieldComponent, { from: 0, to: 15 }, "committed")
            enter(control, "x")
            compare(control.entryProblem, "not a number")
            tryCompare(control, "entryProblem", "", 6000)
        }
    }
}
