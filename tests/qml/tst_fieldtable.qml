import QtQuick
import QtTest
import TolvekArm
import Orvane.Nav

// The robot model dialog's captions and units are the field table's, and typing past a field's
// range stores the table's bound: the dialog, the setters and the validator share one table.
Item {
    id: root
    width: 1120
    height: 700

    TestCase {
        id: testCase
        name: "FieldTable"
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

        function enter(numberField, text) {
            const field = item("field", numberField)
            const area = item("configArea")
            const p = field.mapToItem(area.contentItem, 0, 0)
            area.contentY = Math.max(0, Math.min(p.y - 20, area.contentHeight - area.height))
            mouseClick(field)
            verify(field.activeFocus, "focus: " + numberField.objectName)
            keySequence(StandardKey.SelectAll)
            for (const ch of text)
                keyClick(ch)
            keyClick(Qt.Key_Return)
        }

        function test_tableEntries() {
            const joint = RobotLibrary.jointFields
            compare(joint.maxPulseUs.label, "Pulse max")
            compare(joint.maxPulseUs.change, "pulse max")
            compare(joint.maxPulseUs.unit, " µs")
            compare(joint.maxPulseUs.kind, "whole")
            compare([joint.maxPulseUs.from, joint.maxPulseUs.to], [RobotLibrary.ranges.maxPulseUs.from,
                                                                   RobotLibrary.ranges.maxPulseUs.to])
            compare(RobotLibrary.modelFields.pwmFrequencyHz.change, "PWM frequency")
            compare(RobotLibrary.modelFields.i2cAddress.hex, true)
            compare(RobotLibrary.modelFields.naturalSecondsPer60Deg.decimals, 2)
            compare(RobotLibrary.ruleFields.minDifference.unit, "°")
            // The records keep the role's text.
            compare(RobotLibrary.joint("gripper").role, "gripper")
            compare(RobotLibrary.joint("axis1").role, "axis")
        }

        function test_captionsAreTheTables_data() {
            return [
                { tag: "i2c", field: "i2cAddressField", key: "i2cAddress", fields: "modelFields" },
                { tag: "frequency", field: "pwmFrequencyField", key: "pwmFrequencyHz", fields: "modelFields" },
                { tag: "oscillator", field: "oscillatorField", key: "oscillatorHz", fields: "modelFields" },
                { tag: "speed", field: "naturalSpeedField", key: "naturalSecondsPer60Deg", fields: "modelFields" },
                { tag: "delay", field: "startDelayField", key: "startDelayMs", fields: "modelFields" },
                { tag: "refresh", field: "holdRefreshField", key: "holdRefreshMs", fields: "modelFields" },
                { tag: "channel", field: "channelField", key: "channel", fields: "jointFields" },
                { tag: "limit min", field: "mechMinField", key: "mechMin", fields: "jointFields" },
                { tag: "limit max", field: "mechMaxField", key: "mechMax", fields: "jointFields" },
                { tag: "start", field: "homeAngleField", key: "homeAngle", fields: "jointFields" },
                { tag: "pulse min", field: "minPulseField", key: "minPulseUs", fields: "jointFields" },
                { tag: "pulse max", field: "maxPulseField", key: "maxPulseUs", fields: "jointFields" },
                { tag: "min difference", field: "minDifferenceField", key: "minDifference", fields: "ruleFields" },
                { tag: "max difference", field: "maxDifferenceField", key: "maxDifference", fields: "ruleFields" },
            ]
        }

        function test_captionsAreTheTables(data) {
            const field = item(data.field)
            const entry = RobotLibrary[data.fields][data.key]
            compare(field.label, entry.label)
            compare(item("caption", field).text, entry.label)
            compare(field.suffix, entry.unit)
        }

        // Typing past the table's bound stores the bound, and the validator has nothing to say.
        function test_typingPastTheRangeStoresTheTablesBound() {
            const pulse = RobotLibrary.jointFields.maxPulseUs
            const row = item("jointRow_axis1")
            enter(item("maxPulseField", row), String(pulse.to + 500))
            compare(RobotLibrary.joint("axis1").maxPulseUs, pulse.to)
            verify(!MovementPlan.issues.some(issue => issue.code === "pulse-out-of-range"))
            enter(item("startDelayField"), String(RobotLibrary.modelFields.startDelayMs.to * 2))
            compare(RobotLibrary.currentModel.startDelayMs, RobotLibrary.modelFields.startDelayMs.to)
        }
    }
}
