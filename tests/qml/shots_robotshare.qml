import QtQuick
import QtTest
import TolvekArm
import Orvane
import OrvaneTest

// Screenshots of the robot list with user robots, and of its export and import panels, at two
// window sizes; not a test. Run it under X with a data folder of its own:
// `ORVANE_SHOT_DIR=/some/folder XDG_DATA_HOME=… tst_qml -input shots_robotshare.qml`.
TestCase {
    id: testCase
    name: "RobotShareShots"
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
        return [{ tag: "1480", width: 1480, height: 920 }, { tag: "1120", width: 1120, height: 700 }]
    }

    function test_shots(data) {
        const userIds = RobotLibrary.robots.filter(robot => robot.userRobot).map(robot => robot.id)
        for (const id of userIds)
            RobotLibrary.deleteRobot(id)
        TestRobots.useServos(6)
        RobotLibrary.saveCurrentRobot("Workshop arm")
        TestRobots.useServos(2)
        RobotLibrary.saveCurrentRobot("Pan-tilt head")
        RobotLibrary.duplicateRobot("tolvek-arm-demo")
        TestFiles.write(TestFiles.path("share/.keep"), "")
        RobotLibrary.exportRobot("servos-2", TestFiles.path("share/pan-tilt.json"))
        FileLocations.rememberFolder("robots", TestFiles.path("share"))
        Navigation.showModule("home")
        const window = createTemporaryObject(appComponent, testCase, { width: data.width, height: data.height })
        verify(window)
        window.requestActivate()
        tryCompare(window, "active", true)
        wait(600)
        save(window, "robotshare_home_" + data.tag + ".png")
        mouseClick(findChild(window.contentItem, "navRobot"))
        wait(600)
        save(window, "robotshare_list_" + data.tag + ".png")
        const rename = findChild(window.contentItem, "renameRobot_servos-6")
        mouseClick(rename)
        wait(300)
        save(window, "robotshare_rename_" + data.tag + ".png")
        keyClick(Qt.Key_Escape)
        mouseClick(findChild(window.contentItem, "exportRobot_servos-6"))
        wait(600)
        save(window, "robotshare_export_" + data.tag + ".png")
        keyClick(Qt.Key_Escape)
        wait(300)
        mouseClick(findChild(window.contentItem, "importRobotButton"))
        wait(600)
        save(window, "robotshare_import_" + data.tag + ".png")
        keyClick(Qt.Key_Escape)
        wait(300)
        mouseClick(findChild(window.contentItem, "newRobotButton"))
        wait(400)
        save(window, "robotshare_newrobot_" + data.tag + ".png")
        keyClick(Qt.Key_Escape)
    }
}
