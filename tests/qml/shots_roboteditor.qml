import QtQuick
import QtTest
import TolvekArm
import Orvane
import OrvaneTest

// Screenshots of the robot editor in the robot model dialog, at the window's default and
// smallest size; not a test. Run it under X with
// `ORVANE_SHOT_DIR=/some/folder tst_qml -input shots_roboteditor.qml`.
TestCase {
    id: testCase
    name: "RobotEditorShots"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    function save(window, file) {
        let done = false
        window.contentItem.grabToImage(result => {
            result.saveToFile(TestRobots.shotFolder() + "/" + file)
            done = true
        })
        tryVerify(() => done, 5000)
    }

    function test_shots_data() {
        return [ { tag: "1480", width: 1480, height: 920 }, { tag: "1120", width: 1120, height: 700 } ]
    }

    function test_shots(data) {
        TestRobots.useDemo()
        MovementPlan.clear()
        const window = createTemporaryObject(appComponent, testCase, { width: data.width, height: data.height })
        verify(window)
        window.requestActivate()
        tryCompare(window, "active", true)
        const dialog = findChild(window.contentItem, "robotDialog")
        tryVerify(() => findChild(window.contentItem, "robotDialog") !== null, 5000)
        const robotDialog = findChild(window.contentItem, "robotDialog")
        robotDialog.open()
        wait(300)
        save(window, "robotdialog_" + data.tag + "_closed.png")
        robotDialog.editing = true
        RobotLibrary.addServo("axis")
        RobotLibrary.addGripperCommand("gripper")
        RobotLibrary.addRule("angleDifference", "axis1", "axis4")
        wait(300)
        save(window, "robotdialog_" + data.tag + "_top.png")
        const area = findChild(robotDialog, "configArea")
        const rows = findChild(robotDialog, "jointRows")
        area.contentY = Math.min(area.contentHeight - area.height,
                                 findChild(robotDialog, "jointRow_axis1").mapToItem(area.contentItem, 0, 0).y - 20)
        wait(200)
        save(window, "robotdialog_" + data.tag + "_servos.png")
        area.contentY = area.contentHeight - area.height
        wait(200)
        save(window, "robotdialog_" + data.tag + "_rules.png")
        robotDialog.close()
        window.destroy()
        wait(100)
    }
}
