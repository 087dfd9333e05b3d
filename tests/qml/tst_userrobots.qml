import QtQuick
import QtTest
import TolvekArm
import Orvane
import OrvaneTest

// Robots of one's own, built in the Robot dialog with real clicks and typing, kept with "Save as
// my robot" and programmed with the example button: a six-servo arm and a pan-tilt head. Each
// comes out exactly as the robots of userrobots.h, whose sketches the sketch tests run on the
// simulated board and the emulated Uno and build for the Uno.
TestCase {
    id: testCase
    name: "UserRobots"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    property var window: null
    property var dialog: null

    function init() {
        // Each test starts with no user robot.
        for (const robot of RobotLibrary.robots) {
            if (robot.userRobot)
                RobotLibrary.deleteRobot(robot.id)
        }
        TestRobots.useDemo()
        MovementPlan.clear()
        Navigation.showModule("blocks")
        window = createTemporaryObject(appComponent, testCase, { width: 1480, height: 920 })
        verify(window)
        window.requestActivate()
        tryCompare(window, "active", true)
        tryVerify(() => findChild(window.contentItem, "robotDialog") !== null, 5000)
        dialog = findChild(window.contentItem, "robotDialog")
        waitForRendering(window.contentItem)
    }

    function cleanup() {
        MovementPlan.clear()
        TestRobots.useDemo()
        window = null
        dialog = null
    }

    function item(name, parentItem) {
        const found = findChild(parentItem || window.contentItem, name)
        verify(found, name)
        return found
    }

    function jointRow(jointId) { return item("jointRow_" + jointId, dialog) }
    function joint(jointId) { return RobotLibrary.joints.find(j => j.id === jointId) }

    // Scrolls the dialog's settings so that `target` is in view, when it lies in them.
    function reveal(target) {
        const area = item("configArea", dialog)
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
        waitForRendering(window.contentItem)
        reveal(target)
        verify(target.visible && target.enabled, "clickable: " + target.objectName)
        mouseClick(target, target.width / 2, target.height / 2)
    }

    // Clicks into a text field, replaces its text by typing and presses Return.
    function typeInto(field, text) {
        clickItem(field)
        verify(field.activeFocus, "focus: " + field.objectName)
        keySequence(StandardKey.SelectAll)
        for (const ch of text)
            keyClick(ch)
        keyClick(Qt.Key_Return)
    }

    function rename(jointId, name) {
        typeInto(item("textInput", item("servoNameField", jointRow(jointId))), name)
        compare(joint(jointId).name, name)
    }

    // "New robot…" from the demo arm.
    function newFromDemo() {
        clickItem(item("newRobotButton", dialog))
        const chooser = item("newRobotChooser", dialog)
        tryCompare(chooser, "opened", true)
        clickItem(item("newRobotSource_tolvek-arm-demo", chooser))
        tryCompare(chooser, "opened", false)
        verify(dialog.editing)
    }

    // The dialog opened from the sidebar, with a new robot copied from the demo arm and named.
    function startNewRobot(name) {
        clickItem(item("navRobot"))
        tryCompare(dialog, "opened", true)
        tryCompare(dialog, "opacity", 1)
        newFromDemo()
        compare(RobotLibrary.currentModelName, "Tolvek-Arm Demo copy")
        typeInto(item("textInput", item("robotNameField", dialog)), name)
        compare(RobotLibrary.currentModelName, name)
    }

    // Kept as a user robot, the dialog closed and the example loaded with the button.
    function saveAndProgram() {
        clickItem(item("saveRobotButton", dialog))
        verify(RobotLibrary.isUserRobot(RobotLibrary.currentModelId), RobotLibrary.robotStoreProblem)
        verify(RobotLibrary.robots.some(r => r.id === RobotLibrary.currentModelId))
        clickItem(item("doneButton", dialog))
        tryCompare(dialog, "opened", false)
        compare(item("loadExampleButton").tip,
                "Fill the empty plan with an example that moves each servo once and back, one at a time")
        clickItem(item("loadExampleButton"))
        verify(MovementPlan.blockCount > 0)
        const blocks = MovementPlan.snapshot()
        for (const j of RobotLibrary.joints)
            verify(blocks.some(b => b.jointId === j.id), "a block on " + j.id)
        const generated = MovementPlan.generateCode()
        verify(generated.ok)
        return generated.code
    }

    function test_sixServoArm() {
        startNewRobot("Six-servo arm")
        clickItem(item("addAxisButton", dialog))
        clickItem(item("addAxisButton", dialog))
        compare(RobotLibrary.joints.map(j => j.id), ["axis1", "axis2", "axis3", "gripper", "axis4", "axis5"])
        clickItem(item("moveUpButton", jointRow("axis4")))
        clickItem(item("moveUpButton", jointRow("axis5")))
        compare(RobotLibrary.joints.map(j => j.id), ["axis1", "axis2", "axis3", "axis4", "axis5", "gripper"])
        rename("axis1", "Base turn")
        rename("axis2", "Shoulder")
        rename("axis3", "Elbow")
        rename("axis4", "Wrist pitch")
        rename("axis5", "Wrist roll")
        // The base turns, shoulder and elbow lift (as the demo's do); the wrist pitch is made a
        // joint that lifts a 40 mm link, the wrist roll stays a dial.
        verify(item("motion_baseTurn", jointRow("axis1")).variant === "primary")
        verify(item("motion_pitch", jointRow("axis3")).variant === "primary")
        verify(!item("motionPicker", jointRow("gripper")).visible)
        clickItem(item("motion_pitch", jointRow("axis4")))
        compare(joint("axis4").motion, "pitch")
        compare(ProjectDocument.undoText, "Undo: change Wrist pitch motion")
        const length = item("linkLengthField", jointRow("axis4"))
        verify(length.visible)
        typeInto(item("field", length), "40")
        compare(joint("axis4").linkLengthMm, 40)
        clickItem(item("motion_other", jointRow("axis5")))
        compare(joint("axis5").motion, "other")
        verify(!item("linkLengthField", jointRow("axis5")).visible)
        // The rules follow the names.
        compare(RobotLibrary.currentModel.constraints.map(c => c.title),
                ["Shoulder / Elbow spread", "Shoulder below Elbow"])
        const code = saveAndProgram()
        compare(TestRobots.differenceFrom("arm6"), "")
        verify(code.includes(" * Six-servo arm – generated movement sequence"))
        verify(code.includes("  SERVO_AXIS4,      // Wrist pitch – Servo"))
        verify(code.includes(" * Constraint: Shoulder / Elbow spread – 40° ≤ |Shoulder − Elbow| ≤ 140° (checked)"))
    }

    function test_panTiltHead() {
        startNewRobot("Pan-tilt head")
        clickItem(item("removeServoButton", jointRow("axis3")))
        clickItem(item("removeServoButton", jointRow("gripper")))
        compare(RobotLibrary.joints.map(j => j.id), ["axis1", "axis2"])
        compare(RobotLibrary.currentModel.constraints.length, 0)
        rename("axis1", "Pan")
        rename("axis2", "Tilt")
        typeInto(item("field", item("linkLengthField", jointRow("axis2"))), "30")
        compare(joint("axis2").linkLengthMm, 30)
        compare(joint("axis2").motion, "pitch")
        const code = saveAndProgram()
        compare(TestRobots.differenceFrom("pantilt"), "")
        verify(code.includes(" * Pan-tilt head – generated movement sequence"))
        verify(!code.includes("Gripper commands"))
        // A robot without rules is not told of its "0 mechanical constraint(s)".
        compare(item("summary", item("validationPanel")).text,
                "Servo limits hold across the whole sequence, including simultaneous movements.")
    }

    // The palette's chip of a gripper names its own commands.
    function test_gripperChipNamesItsCommands() {
        clickItem(item("navRobot"))
        tryCompare(dialog, "opened", true)
        newFromDemo()
        const row = jointRow("gripper")
        clickItem(item("addCommandButton", row))
        typeInto(item("textInput", item("commandNameField", item("commandEntry_cmd1", row))), "Half")
        clickItem(item("doneButton", dialog))
        tryCompare(dialog, "opened", false)
        compare(item("detailLine", item("paletteChip_gripper")).text, "Grip / Release / Half")
    }
}
