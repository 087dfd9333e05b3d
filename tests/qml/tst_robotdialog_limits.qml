import QtQuick
import QtTest
import TolvekArm
import Orvane.Nav

// The robot model dialog keeps out what the hardware cannot do, with real clicks and typing: the
// PWM frequency follows what the PCA9685 makes from the oscillator, and a rule band's minimum
// never passes its maximum. What comes in from elsewhere is named as a model error.
Item {
    id: root
    width: 1120
    height: 700

    TestCase {
        id: testCase
        name: "RobotDialogLimits"
        when: windowShown

        readonly property Component dialogComponent: Component { RobotModelDialog {} }
        property var dialog: null

        function init() {
            RobotLibrary.resetHardwareToDefaults()
            MovementPlan.clear()
            dialog = createTemporaryObject(dialogComponent, root, { width: root.width, height: root.height })
            verify(dialog)
            dialog.open()
            tryCompare(dialog, "opacity", 1)
        }

        function item(name, parentItem) {
            const found = findChild(parentItem || dialog, name)
            verify(found, name)
            return found
        }

        function reveal(target) {
            const area = item("configArea")
            const p = target.mapToItem(area.contentItem, 0, 0)
            area.contentY = Math.max(0, Math.min(p.y - 20, area.contentHeight - area.height))
        }

        function enter(numberField, text) {
            const field = item("field", numberField)
            reveal(field)
            mouseClick(field)
            verify(field.activeFocus, "focus: " + numberField.objectName)
            keySequence(StandardKey.SelectAll)
            for (const ch of text)
                keyClick(ch)
            keyClick(Qt.Key_Return)
        }

        function codes() {
            return MovementPlan.issues.map(issue => issue.code)
        }

        function test_frequencyRangeFollowsTheOscillator_data() {
            return [
                { tag: "24 Hz from 27 MHz", oscillator: "27000000", text: "24", stored: 26 },
                { tag: "24 Hz from 25 MHz", oscillator: "25000000", text: "24", stored: 24 },
                { tag: "24 Hz from 31 MHz", oscillator: "31000000", text: "24", stored: 30 },
                { tag: "29 Hz from 31 MHz", oscillator: "31000000", text: "29", stored: 30 },
                { tag: "500 Hz from 31 MHz", oscillator: "31000000", text: "500", stored: 400 },
                { tag: "45 Hz from 31 MHz", oscillator: "31000000", text: "45", stored: 45 },
            ]
        }

        function test_frequencyRangeFollowsTheOscillator(data) {
            enter(item("oscillatorField"), data.oscillator)
            compare(RobotLibrary.currentModel.oscillatorHz, Number(data.oscillator))
            enter(item("pwmFrequencyField"), data.text)
            compare(RobotLibrary.currentModel.pwmFrequencyHz, data.stored)
            compare(item("pwmFrequencyField").displayText, data.stored + " Hz")
            compare(codes(), [])
            compare(item("pwmFrequencyProblem").visible, false)
        }

        function test_anOscillatorThatLeavesTheFrequencyBehindIsNamed() {
            enter(item("pwmFrequencyField"), "26")
            compare(RobotLibrary.currentModel.pwmFrequencyHz, 26)
            compare(codes(), [])
            // From 31 MHz the chip makes 30 Hz at the least: the frequency is kept, and named.
            enter(item("oscillatorField"), "31000000")
            compare(RobotLibrary.currentModel.pwmFrequencyHz, 26)
            compare(codes(), ["pwm-frequency-unreachable"])
            compare(MovementPlan.valid, false)
            const problem = item("pwmFrequencyProblem")
            verify(problem.visible)
            compare(problem.text, "⚠ " + MovementPlan.issues[0].message)
            verify(problem.text.indexOf("cannot make 26 Hz") > 0, problem.text)
            const field = item("pwmFrequencyField")
            compare(field.warn, true)
            compare(String(field.warnColor), String(Theme.danger))
            compare([RobotLibrary.pwmFrequencyFrom, RobotLibrary.pwmFrequencyTo], [30, 400])
            // Back to a frequency the chip makes: the finding goes.
            enter(field, "50")
            compare(codes(), [])
            compare(problem.visible, false)
            compare(field.warn, false)
        }

        function test_aFrequencyFromTheApiIsAModelError() {
            RobotLibrary.setModelProperty("pwmFrequencyHz", 24)
            compare(RobotLibrary.currentModel.pwmFrequencyHz, 24)  // stored as given, and named
            compare(codes(), ["pwm-frequency-unreachable"])
            verify(item("pwmFrequencyProblem").visible)
        }

        function test_bandMinimumNeverPassesItsMaximum() {
            const spread = item("constraintRow_axis2-axis3-difference")
            const rule = () => RobotLibrary.currentModel.constraints[0]
            enter(item("maxDifferenceField", spread), "100")
            enter(item("minDifferenceField", spread), "150")
            compare([rule().minDifference, rule().maxDifference], [100, 100])
            enter(item("maxDifferenceField", spread), "20")
            compare([rule().minDifference, rule().maxDifference], [100, 100])
            compare(codes().indexOf("rule-band-impossible"), -1)
            compare(item("minDifferenceField", spread).warn, false)
        }

        function test_anImpossibleBandFromTheApiIsAModelError() {
            RobotLibrary.setConstraintProperty("axis2-axis3-difference", "minDifference", 150)
            RobotLibrary.setConstraintProperty("axis2-axis3-difference", "maxDifference", 20)
            const rule = RobotLibrary.currentModel.constraints[0]
            compare([rule.minDifference, rule.maxDifference], [150, 20])
            compare(codes(), ["rule-band-impossible"])
            const issue = MovementPlan.issues[0]
            compare(issue.title, "Axis-2 / Axis-3 spread: minimum above maximum")
            compare(issue.message, "The minimum difference 150.0° is above the maximum 20.0°, so no pose can keep this rule.")
            const spread = item("constraintRow_axis2-axis3-difference")
            compare(item("minDifferenceField", spread).warn, true)
            compare(item("maxDifferenceField", spread).warn, true)
            // Typing a maximum below the minimum stores the minimum: the band is possible again.
            enter(item("maxDifferenceField", spread), "60")
            compare(RobotLibrary.currentModel.constraints[0].maxDifference, 150)
            compare(codes().indexOf("rule-band-impossible"), -1)
            compare(item("minDifferenceField", spread).warn, false)
        }

        function test_equalPulseWidthsAreAnError() {
            RobotLibrary.setJointProperty("axis1", "minPulseUs", 1500)
            RobotLibrary.setJointProperty("axis1", "maxPulseUs", 1500)
            compare(codes(), ["no-pulse-range"])
            compare(MovementPlan.issues[0].title, "Axis-1: no pulse range")
            RobotLibrary.setJointProperty("axis1", "maxPulseUs", 1650)
            compare(codes(), ["narrow-pulse-range"])
            compare(MovementPlan.issues[0].severity, "warning")
            compare(MovementPlan.valid, true)
        }
    }
}
