import QtQuick
import QtTest
import TolvekArm
import Orvane.Nav
import Orvane.Home

// The robot list: a robot saved as the user's appears after the factory robots, in the robot
// dialog and on the home carousel; deleting it asks first, and the project keeps its copy.
Item {
    id: root
    width: 1480
    height: 920

    TestCase {
        id: testCase
        name: "RobotList"
        when: windowShown

        readonly property Component dialogComponent: Component { RobotModelDialog {} }
        readonly property Component carouselComponent: Component { RobotCarousel {} }
        property var dialog: null

        function init() {
            // Each test starts with no user robot.
            for (const robot of RobotLibrary.robots) {
                if (robot.userRobot)
                    RobotLibrary.deleteRobot(robot.id)
            }
            RobotLibrary.selectModel("tolvek-arm-demo")
            RobotLibrary.resetHardwareToDefaults()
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

        function entryNames() {
            const names = []
            for (const robot of RobotLibrary.robots)
                names.push(robot.name)
            return names
        }

        function test_savedRobotFollowsTheFactoryRobots() {
            const factories = RobotLibrary.robots.length
            RobotLibrary.setModelProperty("name", "Bench arm")
            mouseClick(item("saveRobotButton"))
            compare(RobotLibrary.robots.length, factories + 1)
            const saved = RobotLibrary.robots[factories]
            compare(saved.name, "Bench arm")
            compare(saved.userRobot, true)
            compare(RobotLibrary.robots[0].id, "tolvek-arm-demo") // the demo stays first, read-only
            compare(RobotLibrary.robots[0].name, "Tolvek-Arm Demo")
            compare(RobotLibrary.currentModelId, saved.id) // the project's robot is the saved one
            const entry = item("modelEntry_" + saved.id)
            verify(entry.visible)
            const demo = item("modelEntry_tolvek-arm-demo")
            tryVerify(() => entry.mapToItem(root, 0, 0).y > demo.mapToItem(root, 0, 0).y)
            verify(!item("deleteRobot_tolvek-arm-demo").visible)

            // Picking the demo and the saved robot again by clicking them.
            mouseClick(demo)
            compare(RobotLibrary.currentModelId, "tolvek-arm-demo")
            compare(RobotLibrary.currentModelName, "Tolvek-Arm Demo")
            mouseClick(entry)
            compare(RobotLibrary.currentModelId, saved.id)
            compare(RobotLibrary.currentModelName, "Bench arm")

            // The home carousel shows it after the factory robots' slides.
            const carousel = createTemporaryObject(carouselComponent, root, { width: 1120, height: 420 })
            verify(carousel)
            compare(carousel.slides[factories].modelId, saved.id)
            compare(carousel.slides[factories].title, "Bench arm")
            compare(carousel.slides[0].modelId, "tolvek-arm-demo")
        }

        function test_deleteAsksFirst() {
            RobotLibrary.setModelProperty("name", "Spare arm")
            mouseClick(item("saveRobotButton"))
            const id = RobotLibrary.currentModelId
            verify(RobotLibrary.isUserRobot(id))
            const question = item("deleteRobotQuestion")
            mouseClick(item("deleteRobot_" + id))
            verify(question.opened)
            compare(question.title, "Delete Spare\u00a0arm from your robots?")
            // Cancelled: nothing is deleted.
            mouseClick(item("cancelButton", question))
            verify(!question.opened)
            verify(RobotLibrary.isUserRobot(id))
            // Accepted: the robot leaves the list; the project keeps its copy.
            mouseClick(item("deleteRobot_" + id))
            verify(question.opened)
            mouseClick(item("acceptButton", question))
            verify(!RobotLibrary.isUserRobot(id))
            verify(entryNames().indexOf("Spare arm") < 0)
            compare(RobotLibrary.currentModelId, id)
            compare(RobotLibrary.currentModelName, "Spare arm")
        }
    }
}
