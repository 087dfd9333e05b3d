import QtQuick
import QtTest
import TolvekArm
import Orvane
import OrvaneTest

// Screenshots of every view for the demo arm and for robots of 1, 2, 8 and 16 servos, at the
// window's default and smallest size; not a test. Run it under X with
// `ORVANE_SHOT_DIR=/some/folder tst_qml -input shots_robotviews.qml`; each picture is saved as
// <robot>_<size>_<view>.png. The demo arm runs its example, the other robots a block per servo.
TestCase {
    id: testCase
    name: "RobotViewShots"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    function item(window, name) {
        const found = findChild(window.contentItem, name)
        verify(found, name)
        return found
    }

    function save(window, file) {
        let done = false
        window.contentItem.grabToImage(result => {
            result.saveToFile(TestRobots.shotFolder() + "/" + file)
            done = true
        })
        tryVerify(() => done, 5000)
    }

    function shoot(robot, width, height) {
        if (robot === "demo")
            TestRobots.useDemo()
        else
            TestRobots.useServos(robot)
        Selection.clearSelection()
        TimelineViewport.pixelsPerSecond = 72
        Navigation.showModule("home")
        const window = createTemporaryObject(appComponent, testCase, { width: width, height: height })
        verify(window)
        window.requestActivate()
        tryCompare(window, "active", true)
        const size = width + "x" + height
        const prefix = (robot === "demo" ? "demo" : robot + "servos") + "_" + size + "_"
        // The carousel's slide settles first.
        wait(1000)
        save(window, prefix + "home.png")
        if (robot === "demo") {
            MovementPlan.loadExample()
        } else {
            const joints = RobotLibrary.joints
            for (let i = 0; i < joints.length; ++i)
                MovementPlan.addBlock(joints[i].id, 0.5 * i)
        }
        Navigation.showModule("blocks")
        Selection.selectBlock(MovementPlan.blocks.get(MovementPlan.blocks.count - 1).blockId)
        MotionPreview.time = 2.5
        wait(300)
        save(window, prefix + "blocks.png")
        const module = item(window, "blocksModule")
        module.blockView = "preview"
        wait(300)
        save(window, prefix + "preview.png")
        module.blockView = "list"
        Navigation.showModule("code")
        wait(500)
        save(window, prefix + "code.png")
        window.destroy()
        wait(100)
    }

    function test_shots_data() {
        const rows = []
        for (const size of [[1480, 920], [1120, 700]]) {
            for (const robot of ["demo", 1, 2, 8, 16])
                rows.push({ tag: robot + "@" + size[0], robot: robot, width: size[0], height: size[1] })
        }
        return rows
    }

    function test_shots(data) {
        shoot(data.robot, data.width, data.height)
    }
}
