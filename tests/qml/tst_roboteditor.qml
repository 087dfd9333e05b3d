import QtQuick
import QtTest
import TolvekArm
import Orvane.Nav
import OrvaneTest

// The robot editor in the robot model dialog, driven with real clicks and typing: servos added,
// removed (asking first when blocks use them), reordered, renamed and coloured, gripper commands
// and rules added, edited and removed; each edit is one undo step.
Item {
    id: root
    width: 1120
    height: 700

    TestCase {
        id: testCase
        name: "RobotEditor"
        when: windowShown

        readonly property Component dialogComponent: Component { RobotModelDialog {} }
        property var dialog: null

        function init() {
            TestRobots.useDemo()
            MovementPlan.clear()
            dialog = createTemporaryObject(dialogComponent, root, { width: root.width, height: root.height })
            verify(dialog)
            dialog.open()
            tryCompare(dialog, "opacity", 1)
            clickItem(item("editRobotButton"))
            verify(dialog.editing)
        }

        function cleanup() {
            TestRobots.useDemo()
        }

        function item(name, parentItem) {
            const found = findChild(parentItem || dialog, name)
            verify(found, name)
            return found
        }

        function jointRow(jointId) { return item("jointRow_" + jointId) }
        function jointIds() { return RobotLibrary.joints.map(j => j.id) }
        function joint(jointId) { return RobotLibrary.joints.find(j => j.id === jointId) }

        function reveal(target) {
            const area = item("configArea")
            let inside = false
            for (let p = target; p; p = p.parent)
                inside = inside || p === area.contentItem
            if (!inside)
                return
            const p = target.mapToItem(area.contentItem, 0, 0)
            area.contentY = Math.max(0, Math.min(p.y - 20, area.contentHeight - area.height))
            const q = target.mapToItem(area, 0, 0)
            verify(q.y >= 0 && q.y + target.height <= area.height, "visible: " + target.objectName)
        }

        function clickItem(target) {
            // The rows settle after an edit before their places are read.
            waitForRendering(dialog)
            reveal(target)
            mouseClick(target, target.width / 2, target.height / 2)
        }

        // Types into an EditText and presses Return.
        function type(editText, text) {
            const field = item("textInput", editText)
            clickItem(field)
            verify(field.activeFocus, "focus: " + editText.objectName)
            keySequence(StandardKey.SelectAll)
            for (const ch of text)
                keyClick(ch)
            keyClick(Qt.Key_Return)
        }

        function test_editorHiddenUntilAsked() {
            clickItem(item("editRobotButton"))
            verify(!dialog.editing)
            verify(!item("robotFields").visible)
            verify(!item("addServoButtons").visible)
            verify(item("jointName", jointRow("axis1")).visible)
        }

        function test_boardNote() {
            verify(item("boardNote").visible)
            compare(item("boardNote").text,
                    "The board and the expander stay an Arduino Uno with a PCA9685: the one target the sketch supports.")
        }

        function test_addServosUpToSixteen() {
            const before = jointIds().length
            clickItem(item("addAxisButton"))
            compare(jointIds().length, before + 1)
            compare(joint("axis4").name, "Axis-4")
            compare(joint("axis4").channel, 4)
            compare(ProjectDocument.undoText, "Undo: add servo Axis-4")
            clickItem(item("addGripperButton"))
            compare(joint("gripper2").role, "gripper")
            while (jointIds().length < 16)
                clickItem(item("addAxisButton"))
            verify(!item("addAxisButton").enabled)
            clickItem(item("addAxisButton"))
            compare(jointIds().length, 16)
            // Each add was one step.
            for (let i = 16; i > before; --i)
                ProjectDocument.undo()
            compare(jointIds().length, before)
        }

        function test_removeAsksWhenBlocksUseIt() {
            MovementPlan.addBlock("axis2", 0)
            MovementPlan.addBlock("axis2", 2)
            MovementPlan.addBlock("axis1", 0)
            clickItem(item("removeServoButton", jointRow("axis2")))
            const question = item("removeQuestion")
            verify(question.opened)
            compare(question.title, "Remove Axis-2 and its 2 blocks?")
            verify(jointIds().includes("axis2"))
            // Cancelled: nothing happens.
            clickItem(item("cancelButton", question))
            tryCompare(question, "opened", false)
            verify(jointIds().includes("axis2"))
            clickItem(item("removeServoButton", jointRow("axis2")))
            clickItem(item("acceptButton", question))
            verify(!jointIds().includes("axis2"))
            compare(MovementPlan.blockCount, 1)
            compare(RobotLibrary.currentModel.constraints.length, 0)
            compare(ProjectDocument.undoText, "Undo: remove Axis-2")
            ProjectDocument.undo()
            verify(jointIds().includes("axis2"))
            compare(MovementPlan.blockCount, 3)
            compare(RobotLibrary.currentModel.constraints.length, 2)
        }

        function test_removeWithoutBlocksAsksNothing() {
            clickItem(item("removeServoButton", jointRow("gripper")))
            verify(!item("removeQuestion").opened)
            verify(!jointIds().includes("gripper"))
        }

        function test_reorder() {
            clickItem(item("moveDownButton", jointRow("axis1")))
            compare(jointIds(), ["axis2", "axis1", "axis3", "gripper"])
            compare(ProjectDocument.undoText, "Undo: move down Axis-1")
            clickItem(item("moveUpButton", jointRow("gripper")))
            compare(jointIds(), ["axis2", "axis1", "gripper", "axis3"])
            verify(!item("moveUpButton", jointRow("axis2")).enabled)
            verify(!item("moveDownButton", jointRow("axis3")).enabled)
        }

        function test_renameAndAccent() {
            type(item("servoNameField", jointRow("axis2")), "Shoulder")
            compare(joint("axis2").name, "Shoulder")
            compare(ProjectDocument.undoText, "Undo: rename Axis-2")
            // The rules follow the name.
            compare(RobotLibrary.currentModel.constraints[1].description, "Shoulder ≤ Axis-3")
            type(item("servoSubtitleField", jointRow("axis2")), "Lifts the arm")
            compare(joint("axis2").subtitle, "Lifts the arm")
            // An empty name is not taken: the field shows the stored one again.
            type(item("servoNameField", jointRow("axis2")), "   ")
            compare(joint("axis2").name, "Shoulder")
            compare(item("textInput", item("servoNameField", jointRow("axis2"))).text, "Shoulder")
            const swatch = item("accentSwatch_#FACC15", jointRow("axis1"))
            clickItem(swatch)
            compare(joint("axis1").accent, "#FACC15")
            compare(ProjectDocument.undoText, "Undo: change Axis-1 accent")
            compare(item("accentBar", jointRow("axis1")).color, swatch.color)
        }

        function test_robotTexts() {
            type(item("robotNameField"), "My arm")
            compare(RobotLibrary.currentModelName, "My arm")
            compare(ProjectDocument.undoText, "Undo: change robot name")
            type(item("servoTypeField"), "SG90")
            compare(RobotLibrary.currentModel.servoType, "SG90")
            type(item("robotTaglineField"), "four servos")
            compare(RobotLibrary.currentModel.tagline, "four servos")
        }

        function test_commands() {
            const row = jointRow("gripper")
            clickItem(item("addCommandButton", row))
            compare(joint("gripper").commands.length, 3)
            compare(joint("gripper").commands[2].name, "Command 3")
            type(item("commandNameField", item("commandEntry_cmd1", row)), "Half open")
            compare(joint("gripper").commands[2].name, "Half open")
            compare(ProjectDocument.undoText, "Undo: rename Gripper command Command 3")
            MovementPlan.addBlock("gripper", 0) // a Grip block
            clickItem(item("removeCommandButton", item("commandEntry_grip", row)))
            const question = item("removeQuestion")
            verify(question.opened)
            compare(question.title, "Remove Grip and its block?")
            clickItem(item("acceptButton", question))
            compare(joint("gripper").commands.map(c => c.id), ["release", "cmd1"])
            compare(MovementPlan.blockCount, 0)
            clickItem(item("removeCommandButton", item("commandEntry_release", row)))
            const last = item("removeCommandButton", item("commandEntry_cmd1", row))
            verify(!last.enabled)
            clickItem(last)
            compare(joint("gripper").commands.length, 1)
        }

        function test_rules() {
            clickItem(item("addSpreadButton"))
            const rules = () => RobotLibrary.currentModel.constraints
            compare(rules().length, 3)
            compare(rules()[2].title, "Axis-1 / Axis-2 spread")
            compare(ProjectDocument.undoText, "Undo: add rule Axis-1 / Axis-2 spread")
            const row = item("constraintRow_rule1")
            clickItem(item("rulePick_jointB", row))
            compare(rules()[2].jointB, "axis3")
            compare(rules()[2].description, "0° ≤ |Axis-1 − Axis-3| ≤ 180°")
            clickItem(item("ruleTypeButton", row))
            compare(rules()[2].type, "angleOrder")
            compare(rules()[2].title, "Axis-1 below Axis-3")
            clickItem(item("rulePick_jointA", row))
            // Axis-2, the next axis that is not B.
            compare(rules()[2].jointA, "axis2")
            clickItem(item("removeRuleButton", row))
            compare(rules().length, 2)
            compare(ProjectDocument.undoText, "Undo: remove rule Axis-2 below Axis-3")
        }

        function test_newRobot() {
            clickItem(item("editRobotButton"))
            verify(!dialog.editing)
            clickItem(item("newRobotButton"))
            verify(!dialog.editing) // first the robot to start from
            clickItem(item("newRobotSource_tolvek-arm-demo"))
            verify(dialog.editing)
            compare(RobotLibrary.currentModelName, "Tolvek-Arm Demo copy")
            compare(RobotLibrary.currentModelId, "user-tolvek-arm-demo-copy")
            compare(ProjectDocument.undoText, "Undo: new robot Tolvek-Arm Demo copy")
            ProjectDocument.undo()
            compare(RobotLibrary.currentModelId, "tolvek-arm-demo")
        }

        // Distinct from each other and readable on the dark panels.
        function test_accentPalette() {
            const palette = RobotLibrary.accentPalette
            verify(palette.length >= 12)
            const lin = c => c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4)
            const luminance = c => 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b)
            const lab = c => {
                const x = (0.4124 * lin(c.r) + 0.3576 * lin(c.g) + 0.1805 * lin(c.b)) / 0.95047
                const y = 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b)
                const z = (0.0193 * lin(c.r) + 0.1192 * lin(c.g) + 0.9505 * lin(c.b)) / 1.08883
                const f = t => t > 0.008856 ? Math.cbrt(t) : 7.787 * t + 16 / 116
                return [116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))]
            }
            for (const panel of [Theme.surface, Theme.surfaceAlt, Theme.surfaceHigh]) {
                for (const colour of palette) {
                    const c = Qt.color(colour)
                    const ratio = (luminance(c) + 0.05) / (luminance(panel) + 0.05)
                    verify(ratio >= 3, colour + " on " + panel + ": " + ratio)
                }
            }
            for (let i = 0; i < palette.length; ++i) {
                for (let j = i + 1; j < palette.length; ++j) {
                    const a = lab(Qt.color(palette[i])), b = lab(Qt.color(palette[j]))
                    const distance = Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2])
                    verify(distance >= 20, palette[i] + " / " + palette[j] + ": " + distance)
                }
            }
        }
    }
}
