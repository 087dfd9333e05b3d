import QtQuick
import QtTest
import TolvekArm
import Orvane
import OrvaneTest

// Screenshots of the robot list with a user robot: the robot dialog and the home carousel at the
// window's default size; not a test. Run it under X with a data folder of its own:
// `ORVANE_SHOT_DIR=/some/folder XDG_DATA_HOME=… tst_qml -input shots_robotlist.qml`.
TestCase {
    id: testCase
    name: "RobotListShots"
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

    function test_shots() {
        TestRobots.useServos(6)
        RobotLibrary.setModelProperty("name", "Workshop arm")
        RobotLibrary.saveCurrentRobot("Workshop arm")
        Navigation.showModule("home")
        const window = createTemporaryObject(appComponent, testCase, { width: 1480, height: 920 })
        verify(window)
        window.requestActivate()
        tryCompare(window, "active", true)
        wait(1000)
        save(window, "robotlist_home.png")
        const robotButton = findChild(window.contentItem, "navRobot")
        mouseClick(robotButton)
        wait(800)
        save(window, "robotlist_dialog.png")
    }
}
