import QtQuick
import QtTest
import TolvekArm
import Orvane
import OrvaneTest

// Screenshots of the robot editor and the preview for the robots of userrobots.h (the six-servo
// arm, the pan-tilt head, 16 servos) with their example plans, at the window's default and
// smallest size; not a test. Run it under X with
// `ORVANE_SHOT_DIR=/some/folder tst_qml -input shots_userrobots.qml`.
TestCase {
    id: testCase
    name: "UserRobotShots"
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
        const rows = []
        for (const size of [[1480, 920], [1120, 700]]) {
            for (const robot of ["arm6", "pantilt", "servos16"])
                rows.push({ tag: robot + "_" + size[0], robot: robot, width: size[0], height: size[1] })
        }
        return rows
    }

    function test_shots(data) {
        TestRobots.useRobot(data.robot)
        MovementPlan.loadExample()
        Selection.clearSelection()
        TimelineViewport.pixelsPerSecond = 72
        Navigation.showModule("blocks")
        const window = createTemporaryObject(appComponent, testCase, { width: data.width, height: data.height })
        verify(window)
        window.requestActivate()
        tryCompare(window, "active", true)
        const prefix = data.robot + "_" + data.width + "x" + data.height + "_"
        const module = findChild(window.contentItem, "blocksModule")
        module.blockView = "preview"
        MotionPreview.time = 1.0
        wait(400)
        save(window, prefix + "preview.png")
        module.blockView = "list"
        tryVerify(() => findChild(window.contentItem, "robotDialog") !== null, 5000)
        const dialog = findChild(window.contentItem, "robotDialog")
        dialog.open()
        dialog.editing = true
        wait(300)
        const area = findChild(dialog, "configArea")
        const first = RobotLibrary.joints[0].id
        area.contentY = Math.min(area.contentHeight - area.height,
                                 findChild(dialog, "jointRow_" + first).mapToItem(area.contentItem, 0, 0).y - 20)
        wait(300)
        save(window, prefix + "editor.png")
        dialog.close()
        window.destroy()
        wait(100)
    }
}
