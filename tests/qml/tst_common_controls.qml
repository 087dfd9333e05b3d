import QtQuick
import QtQuick.Controls.Basic
import QtTest
import TolvekArm
import Orvane.Common

// The common input controls driven with real input: AppButton, AppCheckBox, NumberField and
// ParameterSlider.
Item {
    id: root
    width: 800
    height: 400

    // Stands in for the document: the controls show `stored` and report what the user entered.
    QtObject {
        id: owner
        property real stored: 0
        property bool storedFlag: false
        property var reports: []
        // How the owner stores a report; null ignores it.
        property var store: function (v) { return v }
    }

    // Something else to click and type into, to take the focus away from a control.
    TextField {
        id: elsewhere
        objectName: "elsewhere"
        x: 600
        y: 340
        width: 120
        height: 30
    }

    TestCase {
        id: testCase
        name: "CommonControls"
        when: windowShown

        readonly property Component buttonComponent: Component { AppButton {} }
        readonly property Component checkBoxComponent: Component { AppCheckBox {} }
        readonly property Component numberFieldComponent: Component { NumberField {} }
        readonly property Component sliderComponent: Component { ParameterSlider {} }

        function init() {
            owner.stored = 0
            owner.storedFlag = false
            owner.reports = []
            owner.store = function (v) { return v }
            elsewhere.text = ""
            elsewhere.forceActiveFocus()
            mouseMove(root, root.width - 1, 1)
        }

        function report(v) {
            owner.reports = owner.reports.concat([v])
            const kept = owner.store(v)
            if (kept !== null)
                owner.stored = kept
        }

        function create(component, props) {
            verify(component.status === Component.Ready, component.errorString())
            const control = createTemporaryObject(component, root, props)
            verify(control)
            return control
        }

        // A control whose shown value is bound to the owner and whose reports go to it.
        function createOwned(component, props, signalName) {
            const control = create(component, props)
            control.value = Qt.binding(function () { return owner.stored })
            control[signalName].connect(report)
            return control
        }

        function typeText(text) {
            for (const ch of text)
                keyClick(ch)
        }

        // Clicks into a text field, selects all and types `text`.
        function typeInto(field, text) {
            mouseClick(field)
            verify(field.activeFocus)
            field.selectAll()
            keyClick(Qt.Key_Backspace)
            typeText(text)
        }

        // Colours compared at 8 bits a channel, alpha included.
        function sameColor(actual, expected, message) {
            const a = Qt.color(actual)
            const e = Qt.color(expected)
            const bytes = function (c) { return [c.r, c.g, c.b, c.a].map(function (x) { return Math.round(x * 255) }) }
            compare(bytes(a), bytes(e), (message || "") + ": " + a + " != " + e)
        }

        // ---- AppButton ----

        function test_button_size() {
            const small = create(buttonComponent, { text: "OK" })
            compare(small.implicitHeight, 32)
            compare(small.implicitWidth, 88)
            const wide = create(buttonComponent, { text: "Load example sequence, and then a little more" })
            const label = findChild(wide, "label")
            compare(wide.implicitWidth, label.implicitWidth + 28)
            verify(wide.implicitWidth > 88)
            wide.width = 80
            verify(label.truncated, "the label is elided in a narrow button")
        }

        function test_button_clicks_without_taking_focus() {
            const button = create(buttonComponent, { text: "Duplicate", x: 20, y: 20 })
            const spy = createTemporaryObject(signalSpyComponent, testCase, { target: button, signalName: "clicked" })
            typeInto(elsewhere, "12")
            mouseClick(button)
            compare(spy.count, 1)
            verify(!button.activeFocus)
            verify(elsewhere.activeFocus, "the text field keeps the focus")
            compare(elsewhere.text, "12")
            keyClick(Qt.Key_Tab)
            verify(!button.activeFocus, "the button is not in the tab chain")
        }

        function test_button_states_data() {
            const accent = "#35C98E"
            return [
                { tag: "secondary normal", variant: "secondary", input: "none",
                  fill: Theme.surfaceAlt, text: Theme.textSecondary, border: Theme.border },
                { tag: "secondary hovered", variant: "secondary", input: "hover",
                  fill: Theme.surfaceHover, text: Theme.textPrimary, border: Theme.borderStrong },
                { tag: "secondary pressed", variant: "secondary", input: "press",
                  fill: Theme.surfaceHigh, text: Theme.textPrimary, border: Theme.borderStrong },
                { tag: "secondary disabled", variant: "secondary", enabled: false, input: "hover",
                  fill: "transparent", text: Theme.textMuted, border: Theme.border },
                { tag: "unknown variant draws as secondary", variant: "loud", input: "none",
                  fill: Theme.surfaceAlt, text: Theme.textSecondary, border: Theme.border },
                { tag: "ghost normal", variant: "ghost", input: "none",
                  fill: "transparent", text: Theme.textSecondary, border: Theme.border },
                { tag: "ghost hovered", variant: "ghost", input: "hover",
                  fill: Theme.surfaceHigh, text: Theme.textPrimary, border: Theme.borderStrong },
                { tag: "ghost pressed", variant: "ghost", input: "press",
                  fill: Theme.surfaceHigh, text: Theme.textPrimary, border: Theme.borderStrong },
                { tag: "ghost disabled", variant: "ghost", enabled: false, input: "hover",
                  fill: "transparent", text: Theme.textMuted, border: Theme.border },
                { tag: "ghost danger", variant: "ghost", danger: true, input: "none",
                  fill: "transparent", text: Theme.fade(Theme.danger, 0.85), border: Theme.border },
                { tag: "ghost danger hovered", variant: "ghost", danger: true, input: "hover",
                  fill: Theme.surfaceHigh, text: Theme.danger, border: Theme.borderStrong },
                { tag: "secondary danger", variant: "secondary", danger: true, input: "none",
                  fill: Theme.surfaceAlt, text: Theme.fade(Theme.danger, 0.85), border: Theme.border },
                { tag: "primary normal", variant: "primary", input: "none",
                  fill: Theme.accent, text: "#ffffff", border: null },
                { tag: "primary own accent", variant: "primary", accent: accent, input: "none",
                  fill: accent, text: "#ffffff", border: null },
                { tag: "primary danger", variant: "primary", danger: true, accent: accent, input: "none",
                  fill: Theme.danger, text: "#ffffff", border: null },
                { tag: "primary hovered", variant: "primary", input: "hover",
                  fill: Theme.accentBright, text: "#ffffff", border: null },
                { tag: "primary pressed", variant: "primary", input: "press",
                  fill: Theme.accentDeep, text: "#ffffff", border: null },
                { tag: "primary disabled", variant: "primary", enabled: false, input: "none",
                  fill: Theme.surfaceHigh, text: Theme.textMuted, border: null }
            ]
        }

        function test_button_states(data) {
            const props = { text: "Action", x: 20, y: 20, variant: data.variant,
                            enabled: data.enabled !== false, danger: data.danger === true }
            if (data.accent)
                props.accent = data.accent
            const button = create(buttonComponent, props)
            const background = findChild(button, "background")
            const label = findChild(button, "label")
            if (data.input === "hover" || data.input === "press")
                mouseMove(button, 30, 10)
            if (data.input === "press")
                mousePress(button, 30, 10)
            sameColor(button.fillColor, data.fill, "fill")
            // The background animates towards the fill.
            tryVerify(function () { return Qt.colorEqual(background.color, data.fill) }, 2000,
                      "background " + background.color)
            sameColor(label.color, data.text, "label")
            compare(label.font.bold, data.variant === "primary")
            compare(background.radius, Theme.radiusSmall)
            if (data.border === null) {
                compare(background.border.width, 0)
            } else {
                compare(background.border.width, 1)
                sameColor(background.border.color, data.border, "border")
            }
            if (data.input === "press")
                mouseRelease(button, 30, 10)
        }

        function test_button_ghost_pressed_without_hover_is_transparent() {
            const button = create(buttonComponent, { text: "Fit", x: 20, y: 20, variant: "ghost" })
            mousePress(button, 10, 10)
            verify(button.pressed)
            button.hoverEnabled = false
            verify(!button.hovered)
            sameColor(button.fillColor, "transparent", "fill")
            mouseRelease(button, 10, 10)
        }

        // ---- AppCheckBox ----

        function test_checkbox_follows_owner_and_keeps_focus_away() {
            const box = create(checkBoxComponent, { text: "Mirrored", x: 20, y: 20 })
            box.checked = Qt.binding(function () { return owner.storedFlag })
            box.toggled.connect(function () { owner.storedFlag = box.checked })
            typeInto(elsewhere, "7")

            mouseClick(box)
            verify(owner.storedFlag, "the owner stored the new state")
            verify(box.checked)
            verify(!box.activeFocus)
            verify(elsewhere.activeFocus, "the text field keeps the focus")

            // The owner's binding survives the click.
            owner.storedFlag = false
            verify(!box.checked)
            owner.storedFlag = true
            verify(box.checked)
            mouseClick(box)
            verify(!owner.storedFlag)
            verify(!box.checked)
        }

        function test_checkbox_look_data() {
            return [
                { tag: "unchecked", checked: false, hover: false,
                  fill: Theme.surfaceAlt, border: Theme.border, text: Theme.textSecondary, tick: 0 },
                { tag: "unchecked hovered", checked: false, hover: true,
                  fill: Theme.surfaceAlt, border: Theme.borderStrong, text: Theme.textPrimary, tick: 0 },
                { tag: "checked", checked: true, hover: false,
                  fill: "#35C98E", border: "#35C98E", text: Theme.textSecondary, tick: 1 },
                { tag: "checked hovered", checked: true, hover: true,
                  fill: "#35C98E", border: "#35C98E", text: Theme.textPrimary, tick: 1 },
                { tag: "disabled ignores the pointer", checked: false, hover: true, enabled: false,
                  fill: Theme.surfaceAlt, border: Theme.border, text: Theme.textSecondary, tick: 0 }
            ]
        }

        function test_checkbox_look(data) {
            const box = create(checkBoxComponent, { text: "Natural speed", x: 20, y: 20, checked: data.checked,
                                                    accent: "#35C98E", enabled: data.enabled !== false })
            if (data.hover)
                mouseMove(box, 40, 12)
            compare(box.implicitHeight, 24)
            const indicator = findChild(box, "box")
            const label = findChild(box, "label")
            compare([indicator.x, indicator.width, indicator.height, indicator.radius], [0, 16, 16, 4])
            compare(indicator.y, 4, "vertically centred")
            sameColor(indicator.color, data.fill, "box fill")
            sameColor(indicator.border.color, data.border, "box border")
            compare(indicator.border.width, 1)
            compare(findChild(box, "tick").opacity, data.tick)
            sameColor(label.color, data.text, "text")
            compare(label.leftPadding, 24)
            compare(label.font.pixelSize, Theme.fontSmall)
        }

        // ---- NumberField ----

        function test_number_display_data() {
            return [
                { tag: "hex 7", props: { hex: true, to: 255 }, value: 7, text: "0x07" },
                { tag: "hex 127", props: { hex: true, to: 255 }, value: 127, text: "0x7F" },
                { tag: "hex rounds", props: { hex: true, to: 255 }, value: 63.6, text: "0x40" },
                { tag: "suffix", props: { suffix: " Hz" }, value: 50, text: "50 Hz" },
                { tag: "two decimals and suffix", props: { decimals: 2, suffix: " s/60°" }, value: 0.17,
                  text: "0.17 s/60°" },
                { tag: "rounded from the binary value", props: { decimals: 2 }, value: 0.125, text: "0.13" },
                { tag: "halves away from zero", props: {}, value: 2.5, text: "3" },
                { tag: "micro sign", props: { suffix: " µs" }, value: 1500, text: "1500 µs" }
            ]
        }

        function test_number_display(data) {
            const props = Object.assign({ value: data.value }, data.props)
            const control = create(numberFieldComponent, props)
            compare(findChild(control, "field").text, data.text)
        }

        function test_number_commit_data() {
            return [
                { tag: "hex digits", props: { hex: true, from: 64, to: 127 }, stored: 64,
                  typed: "7f", key: Qt.Key_Return, reports: [127], shown: "0x7F" },
                { tag: "hex with prefix", props: { hex: true, from: 64, to: 127 }, stored: 64,
                  typed: "0x7F", key: Qt.Key_Return, reports: [127], shown: "0x7F" },
                { tag: "hex clamped above", props: { hex: true, from: 64, to: 127 }, stored: 64,
                  typed: "80", key: Qt.Key_Return, reports: [127], shown: "0x7F" },
                { tag: "hex clamped below", props: { hex: true, from: 64, to: 127 }, stored: 100,
                  typed: "0x20", key: Qt.Key_Return, reports: [64], shown: "0x40" },
                // Text that is not wholly a number springs back: nothing is read out of part of it.
                { tag: "hex with a non-digit", props: { hex: true, from: 0, to: 255 }, stored: 1,
                  typed: "4g2", key: Qt.Key_Return, reports: [], shown: "0x01" },
                { tag: "hex not parsing", props: { hex: true, from: 64, to: 127 }, stored: 64,
                  typed: "zz", key: Qt.Key_Return, reports: [], shown: "0x40" },
                { tag: "suffix typed and clamped", props: { suffix: " Hz", from: 24, to: 400 }, stored: 50,
                  typed: "1000 Hz", key: Qt.Key_Return, reports: [400], shown: "400 Hz" },
                { tag: "clamped below", props: { suffix: " Hz", from: 24, to: 400 }, stored: 50,
                  typed: "3", key: Qt.Key_Return, reports: [24], shown: "24 Hz" },
                { tag: "another unit", props: { suffix: " Hz", from: 24, to: 400 }, stored: 50,
                  typed: "60 kHz", key: Qt.Key_Return, reports: [], shown: "50 Hz" },
                { tag: "thousands separators", props: { from: 23000000, to: 31000000 }, stored: 27000000,
                  typed: "26,000,000", key: Qt.Key_Return, reports: [26000000], shown: "26000000" },
                { tag: "an exponent", props: { from: 23000000, to: 31000000 }, stored: 27000000,
                  typed: "2.5e7", key: Qt.Key_Return, reports: [25000000], shown: "25000000" },
                { tag: "a fraction in a whole-number field", props: { from: 0, to: 15 }, stored: 3,
                  typed: "12.5", key: Qt.Key_Return, reports: [], shown: "3" },
                { tag: "decimal comma", props: { from: 0, to: 5, decimals: 1 }, stored: 0,
                  typed: "1,5", key: Qt.Key_Return, reports: [1.5], shown: "1.5" },
                { tag: "unrounded commit", props: { from: 0.01, to: 5, decimals: 2, entryDecimals: -1,
                  suffix: " s/60°" }, stored: 0.17, typed: "0.175", key: Qt.Key_Return, reports: [0.175],
                  shown: "0.17 s/60°" },
                { tag: "more places than the owner stores", props: { from: 0, to: 5, decimals: 1 },
                  stored: 1, typed: "1.25", key: Qt.Key_Return, reports: [], shown: "1.0" },
                { tag: "a minus where no negative value exists", props: {}, stored: 10,
                  typed: "-5", key: Qt.Key_Return, reports: [], shown: "10" },
                { tag: "negative clamped where negatives exist", props: { from: -10, to: 10 }, stored: 1,
                  typed: "-50", key: Qt.Key_Return, reports: [-10], shown: "-10" },
                { tag: "enter key", props: {}, stored: 10,
                  typed: "30", key: Qt.Key_Enter, reports: [30], shown: "30" },
                { tag: "same value commits too", props: { suffix: "°" }, stored: 10,
                  typed: "10", key: Qt.Key_Return, reports: [10], shown: "10°" },
                { tag: "empty", props: {}, stored: 10,
                  typed: "", key: Qt.Key_Return, reports: [], shown: "10" },
                { tag: "words", props: {}, stored: 10,
                  typed: "fast", key: Qt.Key_Return, reports: [], shown: "10" },
                { tag: "infinity is not a number", props: {}, stored: 10,
                  typed: "Infinity", key: Qt.Key_Return, reports: [], shown: "10" },
                { tag: "focus loss", props: { suffix: " ms" }, stored: 10,
                  typed: "250", key: null, reports: [250], shown: "250 ms" },
                { tag: "focus loss not parsing", props: { suffix: " ms" }, stored: 10,
                  typed: "soon", key: null, reports: [], shown: "10 ms" }
            ]
        }

        function test_number_commit(data) {
            owner.stored = data.stored
            // The owner rounds where it stores integers.
            owner.store = function (v) { return data.props.decimals ? v : Math.floor(v + 0.5) }
            if (data.tag === "unrounded commit")
                owner.store = function (v) { return v }
            const control = createOwned(numberFieldComponent,
                                        Object.assign({ x: 20, y: 20 }, data.props), "committed")
            const field = findChild(control, "field")
            typeInto(field, data.typed)
            if (data.key !== null)
                keyClick(data.key)
            else
                mouseClick(elsewhere)
            compare(owner.reports, data.reports)
            compare(field.text, data.shown)
            // Leaving the field afterwards commits nothing more.
            mouseClick(elsewhere)
            compare(owner.reports, data.reports)
            compare(field.text, data.shown)
        }

        // Escape is the owner's (the robot dialog closes on it): the entry stays typed and
        // commits when the field is left.
        function test_number_escape_is_left_to_the_owner() {
            owner.stored = 50
            const control = createOwned(numberFieldComponent, { x: 20, y: 20, suffix: " Hz", from: 24, to: 400 },
                                        "committed")
            const field = findChild(control, "field")
            typeInto(field, "120")
            keyClick(Qt.Key_Escape)
            compare(field.text, "120")
            compare(owner.reports, [])
            mouseClick(elsewhere)
            compare(owner.reports, [120])
        }

        function test_number_springs_back_when_the_owner_keeps_its_value() {
            owner.stored = 50
            owner.store = function (v) { return null }
            const control = createOwned(numberFieldComponent, { x: 20, y: 20, suffix: " Hz", from: 24, to: 400 },
                                        "committed")
            const field = findChild(control, "field")
            typeInto(field, "120")
            keyClick(Qt.Key_Return)
            compare(owner.reports, [120])
            compare(field.text, "50 Hz")
        }

        function test_number_leaving_untouched_commits_nothing() {
            // A value with more decimals than shown must not be rounded by merely visiting it.
            owner.stored = 0.175
            const control = createOwned(numberFieldComponent, { x: 20, y: 20, decimals: 2, to: 5 }, "committed")
            const field = findChild(control, "field")
            mouseClick(field)
            verify(field.activeFocus)
            mouseClick(elsewhere)
            compare(owner.reports, [])
            compare(owner.stored, 0.175)
        }

        function test_number_follows_the_value() {
            owner.stored = 10
            const control = createOwned(numberFieldComponent, { x: 20, y: 20, suffix: "°", to: 180 }, "committed")
            const field = findChild(control, "field")
            owner.stored = 20
            compare(field.text, "20°")

            // Focused but untouched: still follows.
            mouseClick(field)
            owner.stored = 30
            compare(field.text, "30°")

            // Typing is never overwritten; the entry commits when the field is left.
            field.selectAll()
            typeText("45")
            owner.stored = 40
            compare(field.text, "45")
            mouseClick(elsewhere)
            compare(owner.reports, [45])
            compare(field.text, "45°")
        }

        function test_number_look() {
            const control = create(numberFieldComponent, { x: 20, y: 20, label: "Pulse min", fieldWidth: 68,
                                                           value: 500, suffix: " µs", to: 3000 })
            compare(control.implicitWidth, 68)
            compare(control.implicitHeight, 42)
            const field = findChild(control, "field")
            const background = findChild(control, "fieldBackground")
            const caption = findChild(control, "caption")
            compare([field.x, field.y, field.width, field.height], [0, 16, 68, 26])
            compare([caption.x, caption.y], [0, 0])
            compare(caption.text, "Pulse min")
            sameColor(caption.color, Theme.textMuted, "caption")
            compare(caption.font.pixelSize, Theme.fontTiny)
            compare(field.font.pixelSize, Theme.fontSmall)
            compare(field.horizontalAlignment, TextInput.AlignHCenter)
            verify(field.selectByMouse)
            compare(background.radius, Theme.radiusSmall)
            sameColor(background.color, Theme.surfaceAlt, "fill")
            sameColor(field.color, Theme.textPrimary, "text")
            sameColor(background.border.color, Theme.border, "border")

            control.warn = true
            sameColor(field.color, Theme.danger, "warn text")
            sameColor(background.border.color, Theme.danger, "warn border")
            mouseClick(field)
            sameColor(background.border.color, Theme.accent, "focused border")
        }

        // ---- ParameterSlider ----

        // The views' whole-number rounding matches the logic's: halves up, toward +infinity,
        // on the double-precision sum (so the largest double below 0.5 gives 1, not 0).
        function test_whole_numbers_data() {
            return [
                { tag: "below the half", value: 2.49, whole: 2 },
                { tag: "half up", value: 2.5, whole: 3 },
                { tag: "negative half toward +infinity", value: -2.5, whole: -2 },
                { tag: "negative below the half", value: -2.51, whole: -3 },
                { tag: "just below 0.5 in double precision", value: 0.49999999999999994, whole: 1 },
                { tag: "large", value: 27000000.5, whole: 27000001 },
                { tag: "already whole", value: 64, whole: 64 }
            ]
        }

        function test_whole_numbers(data) {
            compare(Numbers.whole(data.value), data.whole)
        }

        function test_slider_field_commit_data() {
            const angle = { from: 0, to: 180, decimals: 0 }
            const seconds = { from: 0.1, to: 20, decimals: 2, stepSize: 0.05 }
            return [
                { tag: "return", props: angle, stored: 90, typed: "45", key: Qt.Key_Return, reports: [45], shown: "45" },
                { tag: "enter", props: angle, stored: 90, typed: "46", key: Qt.Key_Enter, reports: [46], shown: "46" },
                { tag: "above the range is clamped", props: angle, stored: 90, typed: "250", key: Qt.Key_Return,
                  reports: [180], shown: "180" },
                // Text the field cannot store as typed springs back; it never becomes another number.
                { tag: "minus refused", props: angle, stored: 90, typed: "-5", key: Qt.Key_Return,
                  reports: [], shown: "90" },
                { tag: "no decimals allowed", props: angle, stored: 90, typed: "12.5", key: Qt.Key_Return,
                  reports: [], shown: "90" },
                { tag: "no decimal comma either", props: angle, stored: 90, typed: "12,5", key: Qt.Key_Return,
                  reports: [], shown: "90" },
                { tag: "an exponent", props: angle, stored: 90, typed: "1e9", key: Qt.Key_Return,
                  reports: [180], shown: "180" },
                { tag: "decimals", props: seconds, stored: 1, typed: "2.35", key: Qt.Key_Return,
                  reports: [2.35], shown: "2.35" },
                { tag: "third decimal refused", props: seconds, stored: 1, typed: "1.555", key: Qt.Key_Return,
                  reports: [], shown: "1.00" },
                { tag: "decimal comma", props: seconds, stored: 1, typed: "2,5", key: Qt.Key_Return,
                  reports: [2.5], shown: "2.50" },
                { tag: "below the range is clamped", props: seconds, stored: 1, typed: "0.05", key: Qt.Key_Return,
                  reports: [0.1], shown: "0.10" },
                { tag: "empty", props: seconds, stored: 1, typed: "", key: Qt.Key_Return, reports: [], shown: "1.00" },
                { tag: "focus loss", props: seconds, stored: 1, typed: "3.5", key: null, reports: [3.5], shown: "3.50" },
                { tag: "focus loss outside the range commits as Return does", props: angle, stored: 90,
                  typed: "250", key: null, reports: [180], shown: "180" }
            ]
        }

        function test_slider_field_commit(data) {
            owner.stored = data.stored
            const control = createOwned(sliderComponent,
                                        Object.assign({ x: 20, y: 60, width: 300 }, data.props), "moved")
            const field = findChild(control, "field")
            compare(field.text, control.displayText)
            typeInto(field, data.typed)
            if (data.key !== null)
                keyClick(data.key)
            else
                mouseClick(elsewhere)
            compare(owner.reports.length, data.reports.length, JSON.stringify(owner.reports))
            for (let i = 0; i < data.reports.length; ++i)
                fuzzyCompare(owner.reports[i], data.reports[i], 1e-9)
            compare(field.text, data.shown)
            mouseClick(elsewhere)
            compare(owner.reports.length, data.reports.length, "leaving the field commits nothing more")
        }

        function test_slider_escape_drops_the_entry() {
            owner.stored = 30
            const control = createOwned(sliderComponent, { x: 20, y: 60, width: 300 }, "moved")
            const field = findChild(control, "field")
            typeInto(field, "120")
            keyClick(Qt.Key_Escape)
            compare(field.text, "30")
            mouseClick(elsewhere)
            compare(owner.reports, [])
        }

        function test_slider_leaving_untouched_commits_nothing() {
            owner.stored = 87.3
            const control = createOwned(sliderComponent, { x: 20, y: 60, width: 300 }, "moved")
            const field = findChild(control, "field")
            compare(field.text, "87")
            mouseClick(field)
            mouseClick(elsewhere)
            compare(owner.reports, [])
            compare(owner.stored, 87.3)
        }

        function test_slider_drag_reports_steps() {
            owner.stored = 1
            const control = createOwned(sliderComponent, { x: 20, y: 60, width: 300, from: 0.1, to: 20,
                                                           stepSize: 0.05, decimals: 2 }, "moved")
            const slider = findChild(control, "slider")
            const handle = findChild(control, "handle")
            const y = slider.height / 2
            mousePress(slider, handle.x + 7, y)
            for (let x = handle.x + 7; x < slider.width; x += 7)
                mouseMove(slider, x, y)
            mouseRelease(slider, slider.width - 3, y)
            verify(owner.reports.length > 10, "reports while dragging: " + owner.reports.length)
            for (const v of owner.reports) {
                const steps = (v - 0.1) / 0.05
                fuzzyCompare(steps, Math.round(steps), 1e-6)
                verify(v >= 0.1 && v <= 20, v)
            }
            fuzzyCompare(owner.stored, 20, 1e-9)
            compare(findChild(control, "field").text, "20.00")
        }

        function test_slider_keeps_its_position_while_pressed_and_follows_otherwise() {
            owner.stored = 30
            // The owner stores at most 90.
            owner.store = function (v) { return Math.min(v, 90) }
            const control = createOwned(sliderComponent, { x: 20, y: 60, width: 300 }, "moved")
            const slider = findChild(control, "slider")
            const field = findChild(control, "field")
            fuzzyCompare(slider.value, 30, 1e-9)

            const y = slider.height / 2
            const px = function (v) { return 7 + v / 180 * (slider.width - 14) }
            mousePress(slider, px(30), y)
            mouseMove(slider, px(60), y)
            mouseMove(slider, px(150), y)
            verify(slider.pressed)
            fuzzyCompare(slider.value, 150, 1.01)
            compare(owner.stored, 90)
            compare(field.text, "90")
            mouseRelease(slider, px(150), y)
            compare(slider.value, 90, "the owner's value shows once the handle is let go")

            owner.stored = 12
            compare(slider.value, 12)
            owner.stored = 200
            compare(slider.value, 180, "the slider stops at its end")
        }

        function test_slider_position_survives_range_changes() {
            owner.stored = 150
            const control = createOwned(sliderComponent, { x: 20, y: 60, width: 300, to: 180 }, "moved")
            const slider = findChild(control, "slider")
            control.to = 100
            compare(slider.value, 100)
            control.to = 180
            compare(slider.value, 150)
            compare(owner.reports, [], "a range change is no user movement")
        }

        function test_slider_keyboard_moves() {
            owner.stored = 50
            owner.store = function (v) { return null }
            const control = createOwned(sliderComponent, { x: 20, y: 60, width: 300 }, "moved")
            const slider = findChild(control, "slider")
            slider.forceActiveFocus()
            keyClick(Qt.Key_Right)
            compare(owner.reports, [51])
            compare(slider.value, 50, "the slider shows what the owner kept")
        }

        function test_slider_limits_data() {
            return [
                { tag: "inside", value: 45, limitFrom: 0, limitTo: 90, showLimits: true, outOfRange: false },
                { tag: "above", value: 120, limitFrom: 0, limitTo: 90, showLimits: true, outOfRange: true },
                { tag: "below", value: 4, limitFrom: 5, limitTo: 90, showLimits: true, outOfRange: true },
                { tag: "within the tolerance", value: 90.0000005, limitFrom: 0, limitTo: 90, showLimits: true,
                  outOfRange: false },
                { tag: "one limit only", value: 120, limitFrom: NaN, limitTo: 90, showLimits: false,
                  outOfRange: false },
                { tag: "no limits", value: 120, limitFrom: NaN, limitTo: NaN, showLimits: false, outOfRange: false }
            ]
        }

        function test_slider_limits(data) {
            const accent = "#35C98E"
            const control = create(sliderComponent, { x: 20, y: 60, width: 300, label: "ANGLE", suffix: "°",
                                                      value: data.value, limitFrom: data.limitFrom,
                                                      limitTo: data.limitTo, accent: accent })
            compare(control.showLimits, data.showLimits)
            compare(control.outOfRange, data.outOfRange)
            const hint = findChild(control, "limitsHint")
            const caption = findChild(control, "caption")
            compare(hint.visible, data.showLimits)
            const tone = data.outOfRange ? Theme.danger : accent
            sameColor(findChild(control, "fill").color, tone, "filled track")
            sameColor(findChild(control, "handle").border.color, tone, "handle border")
            sameColor(findChild(control, "field").color, data.outOfRange ? Theme.danger : Theme.textPrimary,
                      "field text")
            sameColor(findChild(control, "fieldBackground").border.color,
                      data.outOfRange ? Theme.danger : Theme.border, "field border")
            if (data.showLimits) {
                compare(hint.text, "limits " + data.limitFrom + "–" + data.limitTo + "°")
                sameColor(hint.color, data.outOfRange ? Theme.danger : Theme.textMuted, "hint")
                compare(hint.x, caption.x + caption.width + 8)
                compare(hint.y + hint.baselineOffset, caption.y + caption.baselineOffset)
            }
        }

        function test_slider_band_data() {
            return [
                { tag: "inside the range", from: 0, to: 180, limitFrom: 10, limitTo: 170,
                  x: 300 * 10 / 180, width: 300 * 160 / 180 },
                { tag: "empty range", from: 90, to: 90, limitFrom: 0, limitTo: 180, x: 0, width: 2 },
                { tag: "single point", from: 0, to: 180, limitFrom: 90, limitTo: 90, x: 150, width: 2 },
                { tag: "limits beyond the range stay on the track", from: 0, to: 180, limitFrom: -30,
                  limitTo: 200, x: 0, width: 300 }
            ]
        }

        function test_slider_band(data) {
            const control = create(sliderComponent, { x: 20, y: 60, width: 300, from: data.from, to: data.to,
                                                      value: data.from, limitFrom: data.limitFrom,
                                                      limitTo: data.limitTo, accent: "#35C98E" })
            const band = findChild(control, "band")
            verify(band.visible)
            fuzzyCompare(band.x, data.x, 1e-9)
            fuzzyCompare(band.width, data.width, 1e-9)
            sameColor(band.color, Theme.blend(Theme.surfaceHigh, "#35C98E", 0.22), "band")
        }

        function test_slider_look() {
            const control = create(sliderComponent, { x: 20, y: 60, width: 300, label: "SECONDS", value: 10,
                                                      from: 0, to: 20, decimals: 2, accent: "#35C98E" })
            compare(control.implicitHeight, 54)
            const field = findChild(control, "field")
            const slider = findChild(control, "slider")
            const track = findChild(control, "track")
            const handle = findChild(control, "handle")
            compare([field.x, field.y, field.width, field.height], [224, -4, 76, 26])
            compare(field.text, "10.00")
            compare(field.font.pixelSize, Theme.fontBody)
            compare([slider.x, slider.y, slider.width, slider.height], [0, 32, 300, 22])
            compare([track.width, track.height, track.radius], [300, 5, 2.5])
            sameColor(track.color, Theme.surfaceHigh, "track")
            verify(!findChild(control, "band").visible)
            compare(findChild(control, "fill").width, 150)
            compare([handle.width, handle.height, handle.border.width], [14, 14, 2])
            compare(handle.x, 143)
            compare(handle.y + handle.height / 2, 11)
            sameColor(handle.color, Theme.textPrimary, "handle")
            const caption = findChild(control, "caption")
            compare(caption.font.bold, true)
            compare(caption.font.letterSpacing, 0.5)
            sameColor(caption.color, Theme.textSecondary, "caption")

            mousePress(slider, handle.x + 7, 11)
            sameColor(handle.color, Theme.surfaceHover, "pressed handle")
            mouseRelease(slider, handle.x + 7, 11)
            mouseClick(field)
            sameColor(findChild(control, "fieldBackground").border.color, "#35C98E", "focused field")
        }

        readonly property Component signalSpyComponent: Component {
            SignalSpy {}
        }
    }
}
