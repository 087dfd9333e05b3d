import QtQuick
import QtTest
import TolvekArm
import Orvane.Nav

// The robot model dialog and its servo rows, driven with real clicks and typing. Every entry
// must reach RobotLibrary, re-validate the plan and show what the library stored.
Item {
    id: root
    // The smallest window the application allows.
    width: 1120
    height: 700

    // Something underneath that holds the keyboard before the dialog opens.
    TextInput {
        id: underneath
        objectName: "underneath"
        width: 200
        height: 30
    }

    SignalSpy {
        id: modelSpy
        target: RobotLibrary
        signalName: "currentModelChanged"
    }

    TestCase {
        id: testCase
        name: "RobotModelDialog"
        when: windowShown

        readonly property Component dialogComponent: Component { RobotModelDialog {} }
        property var dialog: null

        function init() {
            RobotLibrary.resetHardwareToDefaults()
            MovementPlan.clear()
            Sketch.clearCode()
            compare(dialogComponent.status, Component.Ready, dialogComponent.errorString())
            dialog = createTemporaryObject(dialogComponent, root, { width: root.width, height: root.height })
            verify(dialog)
            dialog.open()
            tryCompare(dialog, "opacity", 1)
            mouseMove(root, 1, 1)
        }

        function item(name, parentItem) {
            const found = findChild(parentItem || dialog, name)
            verify(found, name)
            return found
        }

        function jointRow(jointId) { return item("jointRow_" + jointId) }
        function constraintRow(constraintId) { return item("constraintRow_" + constraintId) }

        // Scrolls the configuration area so that `target` is in view.
        function reveal(target) {
            const area = item("configArea")
            let inside = false
            for (let p = target; p; p = p.parent)
                inside = inside || p === area.contentItem
            if (!inside)
                return
            const p = target.mapToItem(area.contentItem, 0, 0)
            const top = Math.max(0, Math.min(p.y - 20, area.contentHeight - area.height))
            area.contentY = top
            const q = target.mapToItem(area, 0, 0)
            verify(q.y >= 0 && q.y + target.height <= area.height, "visible: " + target.objectName)
        }

        function clickItem(target, dx, dy) {
            reveal(target)
            mouseClick(target, dx === undefined ? target.width / 2 : dx,
                       dy === undefined ? target.height / 2 : dy)
        }

        // Types `text` into a NumberField as a user would and presses Return.
        function enter(numberField, text) {
            const field = item("field", numberField)
            clickItem(field)
            verify(field.activeFocus, "focus: " + numberField.objectName)
            keySequence(StandardKey.SelectAll)
            for (const ch of text)
                keyClick(ch)
            keyClick(Qt.Key_Return)
        }

        function shown(numberField) { return item("field", numberField).text }

        function joint(jointId) {
            return RobotLibrary.currentModel.joints.find(j => j.id === jointId)
        }

        // The catalogue's values of a joint, to compare with.
        function factoryJoint(jointId) {
            return RobotLibrary.catalogue[0].joints.find(j => j.id === jointId)
        }

        function constraint(constraintId) {
            return RobotLibrary.currentModel.constraints.find(c => c.id === constraintId)
        }

        function test_panelGeometry_data() {
            return [
                { tag: "minimum window", w: 1120, h: 700, pw: 900, ph: 640 },
                { tag: "large window", w: 1600, h: 1000, pw: 900, ph: 660 },
                { tag: "narrow area", w: 900, h: 600, pw: 820, ph: 540 },
            ]
        }

        function test_panelGeometry(data) {
            dialog.width = data.w
            dialog.height = data.h
            const panel = item("dialogPanel")
            compare([panel.width, panel.height], [data.pw, data.ph])
            compare([panel.x, panel.y], [(data.w - data.pw) / 2, (data.h - data.ph) / 2])
            compare(item("modelList").width, 232)
            compare(item("dialogHeader").height, 62)
            compare(item("dialogFooter").height, 56)
        }

        function test_modelFieldCommits_data() {
            return [
                { tag: "I2C below range", field: "i2cAddressField", text: "0x20", key: "i2cAddress", stored: 64, shown: "0x40" },
                { tag: "I2C bare hex", field: "i2cAddressField", text: "7f", key: "i2cAddress", stored: 127, shown: "0x7F" },
                { tag: "I2C above range", field: "i2cAddressField", text: "80", key: "i2cAddress", stored: 127, shown: "0x7F" },
                { tag: "PWM above range", field: "pwmFrequencyField", text: "3000", key: "pwmFrequencyHz", stored: 400, shown: "400 Hz" },
                { tag: "PWM with unit", field: "pwmFrequencyField", text: "60 Hz", key: "pwmFrequencyHz", stored: 60, shown: "60 Hz" },
                { tag: "oscillator with thousands separators", field: "oscillatorField", text: "27,500,000", key: "oscillatorHz", stored: 27500000, shown: "27500000 Hz" },
                { tag: "oscillator below range", field: "oscillatorField", text: "1", key: "oscillatorHz", stored: 23000000, shown: "23000000 Hz" },
                { tag: "natural speed kept unrounded", field: "naturalSpeedField", text: "0.175", key: "naturalSecondsPer60Deg", stored: 0.175, shown: "0.175 s/60°" },
                { tag: "natural speed decimal comma", field: "naturalSpeedField", text: "1,5", key: "naturalSecondsPer60Deg", stored: 1.5, shown: "1.50 s/60°" },
                { tag: "natural speed zero", field: "naturalSpeedField", text: "0", key: "naturalSecondsPer60Deg", stored: 0.01, shown: "0.01 s/60°" },
                { tag: "hold refresh above range", field: "holdRefreshField", text: "12000", key: "holdRefreshMs", stored: 10000, shown: "10000 ms" },
            ]
        }

        function test_modelFieldCommits(data) {
            Sketch.regenerateCode()
            const revision = MovementPlan.revision
            const field = item(data.field)
            enter(field, data.text)
            compare(RobotLibrary.currentModel[data.key], data.stored)
            verify(MovementPlan.revision > revision, "the plan was re-validated")
            compare(Sketch.codeUpToDate, false)
            compare(shown(field), data.shown)
        }

        function test_entryTheFieldCannotStoreSpringsBack_data() {
            return [
                { tag: "I2C address", row: "", field: "i2cAddressField", text: "zz", shown: "0x40" },
                { tag: "PWM frequency", row: "", field: "pwmFrequencyField", text: "fast", shown: "50 Hz" },
                { tag: "natural speed", row: "", field: "naturalSpeedField", text: ".", shown: "0.17 s/60°" },
                { tag: "channel", row: "axis2", field: "channelField", text: "x", shown: "1" },
                // Text the field cannot store as typed springs back instead of becoming another number.
                { tag: "oscillator with a fraction", row: "", field: "oscillatorField", text: "25000000.5", shown: "27000000 Hz" },
                { tag: "start delay with a fraction", row: "", field: "startDelayField", text: "2500.5", shown: "1000 ms" },
                { tag: "negative hold refresh", row: "", field: "holdRefreshField", text: "-5", shown: "1000 ms" },
                { tag: "channel with a fraction", row: "axis1", field: "channelField", text: "2.5", shown: "0" },
                { tag: "pulse with a fraction", row: "axis3", field: "minPulseField", text: "2999.5", shown: "500 µs" },
                { tag: "start angle", row: "axis3", field: "homeAngleField", text: "°", shown: "120°" },
                // Angles are stored to a tenth of a degree: a finer entry would be shown otherwise.
                { tag: "limit with two decimals", row: "axis1", field: "mechMinField", text: "10.45", shown: "0°" },
                { tag: "difference with two decimals", row: "", field: "minDifferenceField", text: "40.25", shown: "40°" },
            ]
        }

        function test_entryTheFieldCannotStoreSpringsBack(data) {
            const before = JSON.stringify(RobotLibrary.currentModel)
            const revision = MovementPlan.revision
            const field = item(data.field, data.row ? jointRow(data.row) : dialog)
            enter(field, data.text)
            compare(shown(field), data.shown)
            compare(MovementPlan.revision, revision)
            compare(JSON.stringify(RobotLibrary.currentModel), before)
        }

        function test_jointFieldCommits_data() {
            return [
                { tag: "channel above range", joint: "axis1", steps: [["channelField", "16"]],
                  stored: { channel: 15 }, shown: { channelField: "15" } },
                { tag: "limit max above nominal", joint: "axis1", steps: [["mechMaxField", "200"]],
                  stored: { mechMax: 180 }, shown: { mechMaxField: "180°" } },
                { tag: "gripper minimum above its maximum", joint: "gripper", steps: [["mechMinField", "120"]],
                  stored: { mechMin: 120, mechMax: 120, homeAngle: 120 },
                  shown: { mechMinField: "120°", mechMaxField: "120°", homeAngleField: "120°" } },
                { tag: "maximum below minimum and start", joint: "axis2", steps: [["mechMinField", "40"], ["mechMaxField", "20"]],
                  stored: { mechMin: 20, mechMax: 20, homeAngle: 20 },
                  shown: { mechMinField: "20°", mechMaxField: "20°", homeAngleField: "20°" } },
                { tag: "start angle below the limits", joint: "axis1", steps: [["mechMinField", "30"], ["mechMaxField", "150"], ["homeAngleField", "10"]],
                  stored: { mechMin: 30, mechMax: 150, homeAngle: 30 }, shown: { homeAngleField: "30°" } },
                { tag: "start angle above the limits", joint: "gripper", steps: [["homeAngleField", "150"]],
                  stored: { homeAngle: 90 }, shown: { homeAngleField: "90°" } },
                { tag: "limit kept unrounded", joint: "axis1", steps: [["mechMinField", "12.4"]],
                  stored: { mechMin: 12.4, homeAngle: 90 }, shown: { mechMinField: "12.4°" } },
                { tag: "pulse min at the top", joint: "axis3", steps: [["minPulseField", "3000"]],
                  stored: { minPulseUs: 3000 }, shown: { minPulseField: "3000 µs" } },
                { tag: "pulse max below range", joint: "axis3", steps: [["maxPulseField", "50"]],
                  stored: { maxPulseUs: 100 }, shown: { maxPulseField: "100 µs" } },
            ]
        }

        function test_jointFieldCommits(data) {
            const row = jointRow(data.joint)
            for (const step of data.steps) {
                const revision = MovementPlan.revision
                enter(item(step[0], row), step[1])
                verify(MovementPlan.revision > revision, "re-validated after " + step[0])
            }
            const stored = joint(data.joint)
            for (const key in data.stored)
                compare(stored[key], data.stored[key], key)
            for (const name in data.shown)
                compare(shown(item(name, row)), data.shown[name], name)
            // The other joints keep their values.
            for (const other of ["axis1", "axis2", "axis3", "gripper"]) {
                if (other !== data.joint)
                    compare(JSON.stringify(joint(other)), JSON.stringify(factoryJoint(other)), other)
            }
        }

        function test_editRevalidatesThePlanAtOnce() {
            const blockId = MovementPlan.addBlock("axis1", 0)
            const target = MovementPlan.block(blockId).targetAngle
            compare(MovementPlan.errorCount, 0)
            enter(item("mechMaxField", jointRow("axis1")), String(target - 10))
            verify(MovementPlan.errorCount > 0, "the target now lies beyond the limit")
            compare(MovementPlan.blockCount, 1)  // the block itself is left as it was
            compare(MovementPlan.block(blockId).targetAngle, target)
        }

        function test_channelClashClearsWhenEitherMoves_data() {
            return [
                { tag: "the edited servo moves back", mover: "axis2", channel: "1" },
                { tag: "the other servo moves away", mover: "axis1", channel: "7" },
            ]
        }

        function test_channelClashClearsWhenEitherMoves(data) {
            const rows = { axis1: jointRow("axis1"), axis2: jointRow("axis2"),
                           axis3: jointRow("axis3"), gripper: jointRow("gripper") }
            const warning = id => item("clashWarning", rows[id])
            enter(item("channelField", rows.axis2), "0")
            compare(joint("axis2").channel, 0)  // accepted although taken
            // The dialog warns at once, and the plan cannot become a sketch while two servos share
            // a channel.
            compare(MovementPlan.issues.map(i => i.code), ["channel-clash"])
            compare([warning("axis1").visible, warning("axis2").visible], [true, true])
            compare(warning("axis1").text, "⚠ channel also used by Axis-2")
            compare(warning("axis2").text, "⚠ channel also used by Axis-1")
            compare([warning("axis3").visible, warning("gripper").visible], [false, false])
            compare(String(rows.axis1.border.color), String(Theme.danger))
            compare(String(rows.axis2.border.color), String(Theme.danger))
            compare(String(rows.axis3.border.color), String(Theme.border))
            compare([item("channelField", rows.axis1).warn, item("channelField", rows.axis2).warn,
                     item("channelField", rows.axis3).warn], [true, true, false])

            enter(item("channelField", rows[data.mover]), data.channel)
            compare([warning("axis1").visible, warning("axis2").visible], [false, false])
            compare(MovementPlan.errorCount, 0)
            compare(String(rows.axis1.border.color), String(Theme.border))
            compare(String(rows.axis2.border.color), String(Theme.border))
            compare([item("channelField", rows.axis1).warn, item("channelField", rows.axis2).warn], [false, false])
        }

        function test_mirroredChangesOneServo() {
            const check = item("mirroredCheck", jointRow("axis1"))
            clickItem(check)
            compare(joint("axis1").inverted, true)
            compare([joint("axis2").inverted, joint("axis3").inverted, joint("gripper").inverted],
                    [false, true, false])
            compare(check.checked, true)
            clickItem(check)
            compare(joint("axis1").inverted, false)
            compare(check.checked, false)
        }

        function test_gripperCommandChips() {
            const chips = item("commandChips", jointRow("gripper"))
            verify(chips.visible)
            const texts = []
            for (let i = 0; i < chips.children.length; ++i) {
                const child = chips.children[i]
                if (child.objectName === "commandChip")
                    texts.push(item("chipText", child).text)
            }
            compare(texts, ["Grip → 0°", "Release → 90°"])
            for (const axis of ["axis1", "axis2", "axis3"])
                compare(item("commandChips", jointRow(axis)).visible, false, axis)
        }

        // A command's angle is edited in the gripper's row, within the joint's limits; the blocks
        // that use it follow, the plan re-validates and the sketch is marked outdated.
        function test_gripperCommandAngles() {
            MovementPlan.clear()
            const grip = MovementPlan.addBlock("gripper", 0)
            MovementPlan.setGripperCommand(grip, "grip")
            RobotLibrary.setJointProperty("gripper", "mechMin", 45)
            verify(!MovementPlan.valid) // Grip at 0° lies below the new limit
            Sketch.regenerateCode()
            const row = jointRow("gripper")
            const gripField = item("commandAngleField_grip", row)
            reveal(gripField)
            compare(gripField.label, "Grip angle")
            enter(gripField, "50")
            compare(joint("gripper").commands[0].angle, 50)
            compare(MovementPlan.resolvedTarget(grip), 50)
            verify(MovementPlan.valid)
            compare(Sketch.codeUpToDate, false)
            verify(MovementPlan.generateCode().code.indexOf("GRIPPER_GRIP_ANGLE_DEG = 50.0") > 0)
            // Clamped into the limits; text it cannot store springs back.
            enter(item("commandAngleField_release", row), "120")
            compare(joint("gripper").commands[1].angle, 90)
            // The fields outlive the edits: the one typed in keeps the keyboard.
            const again = item("commandAngleField_grip", row)
            compare(again, gripField)
            enter(again, "-5")
            compare(joint("gripper").commands[0].angle, 50)
            compare(shown(item("commandAngleField_grip", row)), "50°")
            for (const axis of ["axis1", "axis2", "axis3"])
                compare(item("commandAngles", jointRow(axis)).visible, false, axis)
        }

        function test_checkBoxesWriteTheModel_data() {
            return [
                { tag: "homing", check: "homingCheck", key: "startupHoming" },
                { tag: "release", check: "releaseCheck", key: "releaseAfterSequence" },
            ]
        }

        function test_checkBoxesWriteTheModel(data) {
            const check = item(data.check)
            const revision = MovementPlan.revision
            clickItem(check)
            compare(RobotLibrary.currentModel[data.key], true)
            compare(check.checked, true)
            verify(MovementPlan.revision > revision)
            clickItem(check)
            compare(RobotLibrary.currentModel[data.key], false)
            compare(check.checked, false)
        }

        function test_homingSwapsTheExplanation() {
            const explanation = item("homingExplanation")
            verify(explanation.text.startsWith("No channel is driven until a servo's first movement"))
            clickItem(item("homingCheck"))
            compare(explanation.text, "The arm is moved to the start angles below before the timeline runs. "
                    + "The start delay doubles as the settling time.")
            clickItem(item("homingCheck"))
            compare(explanation.text, "No channel is driven until a servo's first movement, so the arm keeps "
                    + "whatever pose it is already in. The start angles below are still what the planner "
                    + "validates against.")
        }

        function test_motionProfileToggles() {
            const eased = item("profile_easeInOut"), linear = item("profile_linear")
            compare([eased.active, linear.active], [true, false])
            Sketch.regenerateCode()
            clickItem(linear)
            compare(RobotLibrary.currentModel.motionProfile, "linear")
            compare([eased.active, linear.active], [false, true])
            compare(String(linear.color), String(Theme.accentSoft))
            compare(Sketch.codeUpToDate, false)
            clickItem(eased)
            compare(RobotLibrary.currentModel.motionProfile, "easeInOut")
            compare([eased.active, linear.active], [true, false])
        }

        function test_disabledRuleDimsItsFields() {
            const spread = constraintRow("axis2-axis3-difference")
            const fields = item("differenceFields", spread)
            const minField = item("minDifferenceField", spread)
            compare([fields.enabled, fields.opacity], [true, 1])

            clickItem(item("constraintCheck", spread))
            compare(constraint("axis2-axis3-difference").enabled, false)
            compare([fields.enabled, fields.opacity], [false, 0.45])
            // Unusable: a click does not focus the field, so typing reaches nothing.
            const revision = MovementPlan.revision
            clickItem(item("field", minField))
            verify(!item("field", minField).activeFocus)
            for (const ch of "55")
                keyClick(ch)
            keyClick(Qt.Key_Return)
            compare(constraint("axis2-axis3-difference").minDifference, 40)
            compare(MovementPlan.revision, revision)

            clickItem(item("constraintCheck", spread))
            compare(constraint("axis2-axis3-difference").enabled, true)
            compare([fields.enabled, fields.opacity], [true, 1])
            enter(minField, "55")
            compare(constraint("axis2-axis3-difference").minDifference, 55)
            // The description follows the band.
            compare(item("constraintDescription", spread).text, "55° ≤ |Axis-2 − Axis-3| ≤ 140°")
            // The maximum never goes below the minimum: the field clamps as at its other end.
            enter(item("maxDifferenceField", spread), "30")
            compare(constraint("axis2-axis3-difference").maxDifference, 55)
            enter(item("maxDifferenceField", spread), "400")
            compare(constraint("axis2-axis3-difference").maxDifference, 180)
        }

        function test_orderingRuleHasNoFields() {
            const order = constraintRow("axis2-not-above-axis3")
            compare(order.height, 52)
            compare(constraintRow("axis2-axis3-difference").height, 92)
            compare(findChild(order, "minDifferenceField"), null)
            compare(findChild(order, "maxDifferenceField"), null)
            clickItem(item("constraintCheck", order))
            compare(constraint("axis2-not-above-axis3").enabled, false)
            compare(constraint("axis2-axis3-difference").enabled, true)
        }

        // Every value the dialog shows, keyed by where it is shown.
        function shownValues() {
            const values = {}
            function walk(node, path) {
                for (let i = 0; i < node.children.length; ++i) {
                    const child = node.children[i]
                    const name = child.objectName
                    const here = name ? path + "/" + name : path
                    if (name.endsWith("Field") && child.displayText !== undefined)
                        values[here] = item("field", child).text
                    else if (name.endsWith("Check"))
                        values[here] = child.checked
                    else if (name.startsWith("profile_"))
                        values[here] = child.active
                    else if (name === "clashWarning" || name === "homingExplanation")
                        values[here] = child.visible + ":" + child.text
                    walk(child, here)
                }
            }
            walk(dialog, "")
            return values
        }

        function test_resetRestoresEveryShownValue() {
            const factory = shownValues()
            verify(Object.keys(factory).length > 40, "collected " + Object.keys(factory).length)

            enter(item("i2cAddressField"), "41")
            enter(item("pwmFrequencyField"), "60")
            enter(item("oscillatorField"), "25000000")
            enter(item("naturalSpeedField"), "0.3")
            clickItem(item("homingCheck"))
            enter(item("startDelayField"), "0")
            enter(item("holdRefreshField"), "250")
            clickItem(item("profile_linear"))
            clickItem(item("releaseCheck"))
            enter(item("channelField", jointRow("axis2")), "0")
            enter(item("mechMinField", jointRow("axis1")), "100")
            enter(item("mechMaxField", jointRow("axis3")), "150")
            enter(item("homeAngleField", jointRow("axis3")), "140")
            enter(item("minPulseField", jointRow("gripper")), "600")
            enter(item("maxPulseField", jointRow("gripper")), "2400")
            clickItem(item("mirroredCheck", jointRow("axis3")))
            enter(item("minDifferenceField", constraintRow("axis2-axis3-difference")), "50")
            enter(item("maxDifferenceField", constraintRow("axis2-axis3-difference")), "120")
            clickItem(item("constraintCheck", constraintRow("axis2-axis3-difference")))
            clickItem(item("constraintCheck", constraintRow("axis2-not-above-axis3")))

            const edited = shownValues()
            const changed = Object.keys(factory).filter(k => factory[k] !== edited[k])
            verify(changed.length >= 20, "edits shown: " + changed.length)

            const revision = MovementPlan.revision
            clickItem(item("resetButton"))
            mouseClick(item("acceptButton", item("resetQuestion")))
            verify(MovementPlan.revision > revision)
            compare(shownValues(), factory)
            compare(JSON.stringify(RobotLibrary.currentModel), JSON.stringify(RobotLibrary.catalogue[0]))
            compare(dialog.opened, true)
        }

        function test_modelList() {
            const entry = item("modelEntry_tolvek-arm-demo")
            compare(item("modelName", entry).text, "Tolvek-Arm Demo")
            compare(item("modelTagline", entry).text, "3-axis arm + servo gripper")
            verify(entry.selected)
            compare(String(entry.border.color), String(Theme.accent))
            // Choosing the current model again keeps the edits and changes nothing.
            enter(item("pwmFrequencyField"), "60")
            const revision = MovementPlan.revision
            mouseClick(entry)
            compare(MovementPlan.revision, revision)
            compare(RobotLibrary.currentModel.pwmFrequencyHz, 60)
        }

        function test_footerFollowsThePlan() {
            const footer = item("footerText")
            compare(footer.text, "Timeline is empty.")
            MovementPlan.addBlock("axis1", 0)
            compare(footer.text, "Changes revalidate the timeline immediately.")
            MovementPlan.clear()
            compare(footer.text, "Timeline is empty.")
        }

        function test_clicksInsideThePanelKeepItOpen_data() {
            return [
                { tag: "header", target: "dialogHeader", x: 300, y: 30 },
                { tag: "footer", target: "dialogFooter", x: 400, y: 28 },
                { tag: "model list below the entries", target: "modelList", x: 100, y: 400 },
                { tag: "configuration padding", target: "configArea", x: 8, y: 200 },
            ]
        }

        function test_clicksInsideThePanelKeepItOpen(data) {
            mouseClick(item(data.target), data.x, data.y)
            compare(dialog.opened, true)
            compare(dialog.visible, true)
        }

        function test_keyboardIsTakenAndGivenBack() {
            dialog.close()
            underneath.forceActiveFocus()
            dialog.open()
            verify(!underneath.activeFocus)
            keyClick(Qt.Key_A)
            compare(underneath.text, "")
            mouseClick(item("doneButton"))
            verify(underneath.activeFocus)
            keyClick(Qt.Key_A)
            compare(underneath.text, "a")
        }

        // The number field that holds the keyboard, if any.
        function focusedField() {
            for (let p = root.Window.activeFocusItem; p; p = p.parent) {
                if (p.hasOwnProperty("displayText") && p.hasOwnProperty("holdEntry"))
                    return p
            }
            return null
        }

        // Tab and Shift+Tab walk the fields; the one reached is scrolled into view, caption and
        // all, down past the last rule and back up past the first field.
        function test_tabBringsTheFieldIntoView() {
            const area = item("configArea")
            clickItem(item("field", item("holdRefreshField")))
            for (const modifiers of [Qt.NoModifier, Qt.ShiftModifier]) {
                for (let i = 1; i <= 40; ++i) {
                    keyClick(Qt.Key_Tab, modifiers)
                    const field = focusedField()
                    verify(field, "a field has the keyboard after " + i + " tabs")
                    const p = field.mapToItem(area, 0, 0)
                    verify(p.y >= 0 && p.y + field.height <= area.height,
                           field.objectName + " in view after " + i + " tabs (" + modifiers + ")")
                }
            }
        }

        function test_closing_data() {
            return [
                { tag: "scrim left of the panel", target: "scrim", x: 40, y: 350 },
                { tag: "scrim above the panel", target: "scrim", x: 560, y: 12 },
                { tag: "Close", target: "closeButton" },
                { tag: "Done", target: "doneButton" },
            ]
        }

        function test_closing(data) {
            enter(item("pwmFrequencyField"), "60")
            const target = item(data.target)
            if (data.x === undefined)
                mouseClick(target)
            else
                mouseClick(target, data.x, data.y)
            compare(dialog.opened, false)
            compare(dialog.enabled, false)  // no more input at once, while it fades out
            tryCompare(dialog, "visible", false)
            compare(dialog.opacity, 0)
            compare(RobotLibrary.currentModel.pwmFrequencyHz, 60)  // closing keeps every commit

            dialog.open()
            compare([dialog.visible, dialog.enabled], [true, true])
            tryCompare(dialog, "opacity", 1)
        }
            // Types `text` into a NumberField and leaves it typed: no Return, the keyboard stays.
        function type(numberField, text) {
            const field = item("field", numberField)
            clickItem(field)
            verify(field.activeFocus, "focus: " + numberField.objectName)
            keySequence(StandardKey.SelectAll)
            for (const ch of text)
                keyClick(ch)
            compare(field.text, text)
            return field
        }

        function fieldIn(data) {
            return item(data.field, data.row ? jointRow(data.row) : dialog)
        }

        // ---- Shown as stored ----

        function test_untouchedFieldStoresNothing_data() {
            const rows = [
                { tag: "limit with a tenth", row: "axis1", field: "mechMinField", shown: "10.4°",
                  set: () => RobotLibrary.setJointProperty("axis1", "mechMin", 10.4) },
                { tag: "whole limit", row: "axis1", field: "mechMaxField", shown: "170°",
                  set: () => RobotLibrary.setJointProperty("axis1", "mechMax", 170) },
                { tag: "start angle with a tenth", row: "axis2", field: "homeAngleField", shown: "87.5°",
                  set: () => RobotLibrary.setJointProperty("axis2", "homeAngle", 87.5) },
                { tag: "gripper command angle", row: "gripper", field: "commandAngleField_grip", shown: "12.5°",
                  set: () => RobotLibrary.setGripperCommandAngle("gripper", "grip", 12.5) },
                { tag: "difference with a tenth", row: "", field: "minDifferenceField", shown: "40.5°",
                  set: () => RobotLibrary.setConstraintProperty("axis2-axis3-difference", "minDifference", 40.5) },
                { tag: "natural speed with three decimals", row: "", field: "naturalSpeedField", shown: "0.175 s/60°",
                  set: () => RobotLibrary.setModelProperty("naturalSecondsPer60Deg", 0.175) },
                { tag: "natural speed with one decimal", row: "", field: "naturalSpeedField", shown: "0.20 s/60°",
                  set: () => RobotLibrary.setModelProperty("naturalSecondsPer60Deg", 0.2) },
                { tag: "I2C address", row: "", field: "i2cAddressField", shown: "0x41",
                  set: () => RobotLibrary.setModelProperty("i2cAddress", 65) },
                { tag: "pulse", row: "axis3", field: "maxPulseField", shown: "2400 µs",
                  set: () => RobotLibrary.setJointProperty("axis3", "maxPulseUs", 2400) },
            ]
            const both = []
            for (const r of rows) {
                both.push(Object.assign({}, r, { tag: r.tag + ", Return", key: Qt.Key_Return }))
                both.push(Object.assign({}, r, { tag: r.tag + ", focus loss", key: null }))
            }
            return both
        }

        function test_untouchedFieldStoresNothing(data) {
            data.set()
            const field = item("field", fieldIn(data))
            compare(field.text, data.shown)
            const before = JSON.stringify(RobotLibrary.currentModel)
            const undoText = ProjectDocument.undoText
            const revision = MovementPlan.revision
            modelSpy.clear()
            clickItem(field)
            verify(field.activeFocus)
            if (data.key !== null)
                keyClick(data.key)
            mouseClick(item("dialogHeader"), 300, 30)
            verify(!field.activeFocus)
            compare(modelSpy.count, 0, "no change notification")
            compare(MovementPlan.revision, revision)
            compare(ProjectDocument.undoText, undoText, "no history step")
            compare(JSON.stringify(RobotLibrary.currentModel), before)
            compare(field.text, data.shown)
        }

        // ---- Escape and clicks on empty space ----

        function test_escapeClosesLikeDone_data() {
            return [
                { tag: "nothing typed", row: "", field: "", text: "" },
                { tag: "typing in a bus field", row: "", field: "pwmFrequencyField", text: "60",
                  key: "pwmFrequencyHz", stored: 60 },
                { tag: "typing in a servo row", row: "gripper", field: "maxPulseField", text: "2300",
                  joint: "gripper", key: "maxPulseUs", stored: 2300 },
                { tag: "typing a hexadecimal address", row: "", field: "i2cAddressField", text: "0x41",
                  key: "i2cAddress", stored: 65 },
            ]
        }

        function test_escapeClosesLikeDone(data) {
            if (data.field !== "")
                type(fieldIn(data), data.text)
            keyClick(Qt.Key_Escape)
            compare(dialog.opened, false)
            tryCompare(dialog, "visible", false)
            if (data.joint)
                compare(joint(data.joint)[data.key], data.stored)
            else if (data.key)
                compare(RobotLibrary.currentModel[data.key], data.stored)
            else
                compare(JSON.stringify(RobotLibrary.currentModel), JSON.stringify(RobotLibrary.catalogue[0]))
        }

        function test_clickOnEmptySpaceCommitsTheTypedText_data() {
            return [
                { tag: "header", target: "dialogHeader", x: 300, y: 30 },
                { tag: "footer", target: "dialogFooter", x: 400, y: 28 },
                { tag: "model list below the entries", target: "modelList", x: 100, y: 400 },
                { tag: "configuration padding", target: "configArea", x: 8, y: 200 },
                { tag: "the model's description", target: "modelDescription" },
                { tag: "the homing explanation", target: "homingExplanation" },
            ]
        }

        function test_clickOnEmptySpaceCommitsTheTypedText(data) {
            const field = type(item("pwmFrequencyField"), "60")
            compare(RobotLibrary.currentModel.pwmFrequencyHz, 50)
            if (data.x === undefined)
                clickItem(item(data.target))
            else
                mouseClick(item(data.target), data.x, data.y)
            verify(!field.activeFocus)
            compare(RobotLibrary.currentModel.pwmFrequencyHz, 60)
            compare(field.text, "60 Hz")
            compare(dialog.opened, true)
            // The keyboard stays with the dialog: Escape still closes it.
            keyClick(Qt.Key_Escape)
            compare(dialog.opened, false)
        }

        // ---- Reset hardware ----

        function test_resetAsksFirst_data() {
            return [
                { tag: "Cancel", answer: "cancelButton", resets: false },
                { tag: "Escape", key: Qt.Key_Escape, resets: false },
                { tag: "Reset hardware", answer: "acceptButton", resets: true },
                { tag: "Return", key: Qt.Key_Return, resets: true },
            ]
        }

        function test_resetAsksFirst(data) {
            enter(item("pwmFrequencyField"), "60")
            enter(item("mechMaxField", jointRow("axis2")), "150")
            const edited = JSON.stringify(RobotLibrary.currentModel)
            modelSpy.clear()
            const question = item("resetQuestion")
            clickItem(item("resetButton"))
            verify(question.opened)
            // What it reads; the name's spaces do not break and a word joiner follows its hyphen.
            compare(item("dialogTitle", question).text.replace(/\u00A0/g, " ").replace(/\u2060/g, ""),
                    "Reset every hardware setting of Tolvek-Arm Demo to its defaults?")
            compare(modelSpy.count, 0, "nothing is reset before the answer")
            if (data.answer)
                mouseClick(item(data.answer, question))
            else
                keyClick(data.key)
            compare(question.opened, false)
            compare(dialog.opened, true)
            if (data.resets) {
                compare(modelSpy.count, 1)
                compare(JSON.stringify(RobotLibrary.currentModel), JSON.stringify(RobotLibrary.catalogue[0]))
                compare(shown(item("pwmFrequencyField")), "50 Hz")
                compare(ProjectDocument.undoText, "Undo: reset hardware")
            } else {
                compare(modelSpy.count, 0)
                compare(JSON.stringify(RobotLibrary.currentModel), edited)
            }
        }

        function test_resetWithTypedText_data() {
            return [
                { tag: "cancelled: the text stays typed", answer: "cancelButton" },
                { tag: "confirmed: the text is dropped", answer: "acceptButton" },
            ]
        }

        function test_resetWithTypedText(data) {
            enter(item("pwmFrequencyField"), "60")
            const beforeReset = JSON.stringify(RobotLibrary.currentModel)
            const field = type(item("maxPulseField", jointRow("gripper")), "2300")
            clickItem(item("resetButton"))
            const question = item("resetQuestion")
            verify(question.opened)
            // The question took the keyboard without committing the field.
            verify(!field.activeFocus)
            compare(field.text, "2300")
            compare(JSON.stringify(RobotLibrary.currentModel), beforeReset)

            mouseClick(item(data.answer, question))
            if (data.answer === "cancelButton") {
                compare(JSON.stringify(RobotLibrary.currentModel), beforeReset)
                verify(field.activeFocus, "typing carries on")
                compare(field.text, "2300")
                keyClick(Qt.Key_Return)
                compare(joint("gripper").maxPulseUs, 2300)
                return
            }
            compare(field.text, "2500 µs")
            compare(JSON.stringify(RobotLibrary.currentModel), JSON.stringify(RobotLibrary.catalogue[0]))
            // Neither leaving the field nor closing the dialog brings the dropped text back.
            mouseClick(item("dialogHeader"), 300, 30)
            keyClick(Qt.Key_Escape)
            compare(dialog.opened, false)
            compare(JSON.stringify(RobotLibrary.currentModel), JSON.stringify(RobotLibrary.catalogue[0]))
            // One undo step brings back exactly what was stored before the reset.
            ProjectDocument.undo()
            compare(JSON.stringify(RobotLibrary.currentModel), beforeReset)
        }

        function test_resetIsOneUndoStep() {
            enter(item("i2cAddressField"), "41")
            enter(item("naturalSpeedField"), "0.3")
            clickItem(item("homingCheck"))
            clickItem(item("profile_linear"))
            enter(item("channelField", jointRow("axis2")), "5")
            enter(item("mechMinField", jointRow("axis1")), "10.4")
            enter(item("minPulseField", jointRow("axis3")), "2400")
            enter(item("maxPulseField", jointRow("axis3")), "600")
            enter(item("commandAngleField_release", jointRow("gripper")), "75.5")
            clickItem(item("mirroredCheck", jointRow("axis1")))
            enter(item("maxDifferenceField", constraintRow("axis2-axis3-difference")), "120.5")
            clickItem(item("constraintCheck", constraintRow("axis2-not-above-axis3")))
            const edited = JSON.stringify(RobotLibrary.currentModel)
            const editedShown = shownValues()

            clickItem(item("resetButton"))
            mouseClick(item("acceptButton", item("resetQuestion")))
            compare(JSON.stringify(RobotLibrary.currentModel), JSON.stringify(RobotLibrary.catalogue[0]))

            modelSpy.clear()
            ProjectDocument.undo()
            compare(modelSpy.count, 1)
            compare(JSON.stringify(RobotLibrary.currentModel), edited)
            compare(shownValues(), editedShown)
            compare(ProjectDocument.redoText, "Redo: reset hardware")
            ProjectDocument.redo()
            compare(JSON.stringify(RobotLibrary.currentModel), JSON.stringify(RobotLibrary.catalogue[0]))
        }

        // ---- Reversed servos and risky settings ----

        function test_reversedPulseIsNamed() {
            const rows = ["axis1", "axis2", "axis3", "gripper"]
            const noteShown = () => rows.map(id => item("reversedNote", jointRow(id)).visible)
            compare(noteShown(), [false, false, false, false])
            enter(item("minPulseField", jointRow("axis2")), "2400")
            enter(item("maxPulseField", jointRow("axis2")), "600")
            compare([joint("axis2").minPulseUs, joint("axis2").maxPulseUs], [2400, 600])  // kept as entered
            compare(noteShown(), [false, true, false, false])
            compare(item("reversedNote", jointRow("axis2")).text,
                    "Reversed: pulse min is above pulse max, so this servo turns the other way.")
            // Within 500–2500 µs a reversed servo is no risk.
            compare(item("pulseWarning", jointRow("axis2")).visible, false)
            enter(item("maxPulseField", jointRow("axis2")), "2400")
            compare(noteShown(), [false, false, false, false])
        }

        function test_riskyFrequencyIsNamed_data() {
            return [
                { tag: "200 Hz", text: "200", stored: 200, warned: true },
                { tag: "61 Hz", text: "61", stored: 61, warned: true },
                { tag: "60 Hz", text: "60", stored: 60, warned: false },
                // The lowest frequency the chip makes from the 27 MHz oscillator.
                { tag: "26 Hz", text: "26", stored: 26, warned: false },
            ]
        }

        function test_riskyFrequencyIsNamed(data) {
            const warning = item("pwmFrequencyWarning")
            const field = item("pwmFrequencyField")
            compare(warning.visible, false)
            enter(field, data.text)
            compare(RobotLibrary.currentModel.pwmFrequencyHz, data.stored)  // warned, never refused
            compare(warning.visible, data.warned)
            compare(field.warn, data.warned)
            if (data.warned) {
                compare(warning.text, "⚠ MG996R servos accept at most 60 Hz; higher frequencies can overheat them.")
                sameColor(warning.color, Theme.warning)
                sameColor(item("field", field).color, Theme.warning)
            }
            compare(MovementPlan.errorCount, 0)  // the plan can still become a sketch
        }

        function sameColor(actual, expected) {
            compare(String(actual), String(expected))
        }

        function test_riskyPulseRangeIsNamed_data() {
            return [
                { tag: "pulse min too short", field: "minPulseField", text: "400", warnMin: true, warnMax: false,
                  range: "400–2500" },
                { tag: "pulse max too long", field: "maxPulseField", text: "2800", warnMin: false, warnMax: true,
                  range: "500–2800" },
                { tag: "a narrower range", field: "minPulseField", text: "1000", warnMin: false, warnMax: false },
            ]
        }

        function test_riskyPulseRangeIsNamed(data) {
            const row = jointRow("gripper")
            enter(item(data.field, row), data.text)
            compare(joint("gripper")[data.field === "minPulseField" ? "minPulseUs" : "maxPulseUs"],
                    Number(data.text))
            const warning = item("pulseWarning", row)
            compare(warning.visible, data.warnMin || data.warnMax)
            compare([item("minPulseField", row).warn, item("maxPulseField", row).warn], [data.warnMin, data.warnMax])
            if (data.range)
                compare(warning.text, "⚠ Pulses of " + data.range + " µs go beyond the 500–2500 µs most servos accept; the servo can stall against its end stops.")
            for (const other of ["axis1", "axis2", "axis3"])
                compare(item("pulseWarning", jointRow(other)).visible, false, other)
        }
    }
}
