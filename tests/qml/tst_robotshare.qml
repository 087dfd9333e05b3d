import QtQuick
import QtTest
import TolvekArm
import Orvane.Nav
import OrvaneTest

// The robot list's own edits, with clicks and keys: a robot exported through the file panel and
// imported again is the same robot; a refused file is named with its line; a user robot is
// renamed in place (an empty name is refused); a factory robot is duplicated as a user copy;
// "New robot…" starts from the robot chosen; and resetting a user robot's hardware goes back to
// its file, not to the demo.
Item {
    id: root
    width: 1480
    height: 920

    TestCase {
        id: testCase
        name: "RobotShare"
        when: windowShown

        readonly property Component dialogComponent: Component { RobotModelDialog {} }
        property var dialog: null

        function init() {
            // The ids first: the list changes with each deletion.
            const userIds = RobotLibrary.robots.filter(robot => robot.userRobot).map(robot => robot.id)
            for (const id of userIds)
                verify(RobotLibrary.deleteRobot(id), RobotLibrary.robotStoreProblem)
            compare(RobotLibrary.robots.filter(robot => robot.userRobot).length, 0)
            TestFiles.write(TestFiles.path("share/.keep"), "")
            FileLocations.rememberFolder("robots", TestFiles.path("share"))
            TestRobots.useDemo()
            dialog = createTemporaryObject(dialogComponent, root, { width: root.width, height: root.height })
            verify(dialog)
            dialog.open()
            tryCompare(dialog, "opacity", 1)
        }

        function item(name, parentItem) {
            const found = findChild(parentItem || root.Window.contentItem, name)
            verify(found, name)
            return found
        }

        function click(target) {
            waitForRendering(dialog)
            verify(target.visible, target.objectName + " is visible")
            mouseClick(target, target.width / 2, target.height / 2)
        }

        function type(text) {
            for (const ch of text)
                keyClick(ch)
        }

        function robot(id) {
            for (const entry of RobotLibrary.robots) {
                if (entry.id === id)
                    return entry
            }
            return undefined
        }

        // A 6-servo robot of the user's, the project's robot; its id.
        function saveWorkshopArm() {
            TestRobots.useServos(6)
            RobotLibrary.setModelProperty("name", "Workshop arm")
            click(item("saveRobotButton"))
            verify(RobotLibrary.isUserRobot(RobotLibrary.currentModelId))
            return RobotLibrary.currentModelId
        }

        // A row of the file panel's list: the folder is read in the background.
        function fileEntry(panel, name) {
            tryVerify(() => findChild(panel, "entry_" + name) !== null, 3000, name)
            return findChild(panel, "entry_" + name)
        }

        function importFile(name) {
            click(item("importRobotButton"))
            const panel = item("importRobotPanel")
            tryCompare(panel, "opened", true)
            compare(panel.folder, TestFiles.path("share"))
            click(fileEntry(panel, name))
            click(item("acceptButton", panel))
            tryCompare(panel, "opened", false)
        }

        function test_exportThenImportIsTheSameRobot() {
            const id = saveWorkshopArm()
            const saved = JSON.stringify(robot(id))
            click(item("exportRobot_" + id))
            const panel = item("exportRobotPanel")
            tryCompare(panel, "opened", true)
            compare(panel.folder, TestFiles.path("share"))
            compare(panel.fileName, id + ".json")
            type("shared") // over the selected name, before its suffix
            keyClick(Qt.Key_Return)
            tryCompare(panel, "opened", false)
            const path = TestFiles.path("share/shared.json")
            verify(TestFiles.exists(path))
            compare(item("robotStoreMessage").text, "Exported Workshop arm to " + path)

            // Gone from this machine, then back from the file: the same robot, id and all.
            click(item("deleteRobot_" + id))
            click(item("acceptButton", item("deleteRobotQuestion")))
            compare(robot(id), undefined)
            importFile("shared.json")
            compare(item("robotStoreMessage").text, "Imported Workshop arm into your robots")
            compare(JSON.stringify(robot(id)), saved)
            verify(item("modelEntry_" + id).visible)

            // Imported once more, its id is taken: it gets one of its own, and is otherwise equal.
            const before = RobotLibrary.robots.length
            importFile("shared.json")
            compare(RobotLibrary.robots.length, before + 1)
            const copies = RobotLibrary.robots.filter(entry => entry.userRobot && entry.id !== id)
            compare(copies.length, 1)
            const copy = copies[0]
            verify(copy.id !== id)
            const expected = JSON.parse(saved)
            expected.id = copy.id
            compare(JSON.stringify(copy), JSON.stringify(expected))
            // The panel starts in the folder used last.
            compare(FileLocations.lastFolder("robots"), TestFiles.path("share"))
        }

        function test_refusedImportNamesItsLine_data() {
            return [
                { tag: "a channel past 15", change: ["\"channel\": 0,", "\"channel\": 16,"],
                  message: "channel 16 for Servo-1 is outside 0–15" },
                { tag: "a project, not a robot", change: ["\"orvane-robot\"", "\"orvane-project\""],
                  message: "this is not an Orvane robot" },
                { tag: "nested too deeply", text: "[".repeat(100) + "]".repeat(100),
                  message: "the robot file is nested too deeply", line: 1 },
            ]
        }

        function test_refusedImportNamesItsLine(data) {
            const id = saveWorkshopArm()
            verify(RobotLibrary.exportRobot(id, TestFiles.path("share/good.json")))
            let text = data.text
            let line = data.line
            if (text === undefined) {
                const good = TestFiles.read(TestFiles.path("share/good.json"))
                text = good.replace(data.change[0], data.change[1])
                verify(text !== good)
                line = good.substring(0, good.indexOf(data.change[0])).split("\n").length
            }
            verify(TestFiles.write(TestFiles.path("share/broken.json"), text))
            const before = JSON.stringify(RobotLibrary.robots)
            importFile("broken.json")
            compare(item("robotStoreMessage").text,
                    "Not imported broken.json: line " + line + ": " + data.message)
            compare(JSON.stringify(RobotLibrary.robots), before)
        }

        function test_renameInPlace() {
            const id = saveWorkshopArm()
            // The factory robots are read-only.
            verify(!item("renameRobot_tolvek-arm-demo").visible)
            verify(!item("deleteRobot_tolvek-arm-demo").visible)
            verify(item("duplicateRobot_tolvek-arm-demo").visible)

            click(item("renameRobot_" + id))
            const field = item("textInput", item("renameField_" + id))
            tryVerify(() => field.activeFocus)
            compare(field.selectedText, "Workshop arm")
            type("Bench arm")
            keyClick(Qt.Key_Return)
            compare(robot(id).name, "Bench arm")
            compare(RobotLibrary.isUserRobot(id), true)
            compare(findChild(root.Window.contentItem, "renameField_" + id), null)
            compare(item("robotStoreMessage").text, "Renamed to Bench arm")

            // An empty name is refused: the name stays and the field with it.
            click(item("renameRobot_" + id))
            const again = item("textInput", item("renameField_" + id))
            tryVerify(() => again.activeFocus)
            keyClick(Qt.Key_Delete)
            compare(again.text, "")
            keyClick(Qt.Key_Return)
            compare(robot(id).name, "Bench arm")
            compare(item("robotStoreMessage").text, "Not renamed: a name has 1 to 80 characters")
            compare(again.text, "Bench arm")
            verify(again.activeFocus)
            // Typed spaces alone are no name either; Escape ends the renaming.
            keyClick(Qt.Key_A, Qt.ControlModifier)
            type("   ")
            keyClick(Qt.Key_Return)
            compare(robot(id).name, "Bench arm")
            keyClick(Qt.Key_Escape)
            compare(findChild(root.Window.contentItem, "renameField_" + id), null)
            compare(dialog.opened, true)
        }

        function test_duplicateAFactoryRobot() {
            const demo = robot("tolvek-arm-demo")
            click(item("duplicateRobot_tolvek-arm-demo"))
            const copies = RobotLibrary.robots.filter(entry => entry.userRobot)
            compare(copies.length, 1)
            const copy = copies[0]
            compare(copy.name, "Tolvek-Arm Demo copy")
            verify(copy.id !== "tolvek-arm-demo")
            compare(JSON.stringify(copy.joints), JSON.stringify(demo.joints))
            compare(JSON.stringify(copy.constraints), JSON.stringify(demo.constraints))
            compare(item("robotStoreMessage").text, "Added Tolvek-Arm Demo copy to your robots")
            // The factory robot stays as it was, and the project's robot too.
            compare(robot("tolvek-arm-demo").userRobot, false)
            compare(RobotLibrary.currentModelId, "tolvek-arm-demo")
            verify(item("renameRobot_" + copy.id).visible)
            verify(item("deleteRobot_" + copy.id).visible)
        }

        function test_newRobotFromTheChosenRobot() {
            const id = saveWorkshopArm()
            click(item("modelEntry_tolvek-arm-demo"))
            compare(RobotLibrary.currentModelId, "tolvek-arm-demo")

            // Cancelled, nothing changes.
            click(item("newRobotButton"))
            const chooser = item("newRobotChooser")
            tryCompare(chooser, "opened", true)
            compare(RobotLibrary.robots[chooser.highlighted].id, "tolvek-arm-demo")
            keyClick(Qt.Key_Escape)
            tryCompare(chooser, "opened", false)
            compare(dialog.opened, true)
            compare(RobotLibrary.currentModelId, "tolvek-arm-demo")

            // A click on the user robot starts from it, while the demo is shown.
            click(item("newRobotButton"))
            tryCompare(chooser, "opened", true)
            click(item("newRobotSource_" + id))
            tryCompare(chooser, "opened", false)
            verify(dialog.editing)
            compare(RobotLibrary.currentModelName, "Workshop arm copy")
            compare(RobotLibrary.joints.length, 6)
            verify(RobotLibrary.currentModelId !== id)
            compare(JSON.stringify(RobotLibrary.currentModel.joints), JSON.stringify(robot(id).joints))
            compare(ProjectDocument.undoText, "Undo: new robot Workshop arm copy")

            // With the keys: Up from the robot shown, then Return.
            click(item("modelEntry_" + id))
            click(item("newRobotButton"))
            tryCompare(chooser, "opened", true)
            compare(RobotLibrary.robots[chooser.highlighted].id, id)
            const demoIndex = RobotLibrary.robots.findIndex(entry => entry.id === "tolvek-arm-demo")
            for (let index = chooser.highlighted; index > demoIndex; --index)
                keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Return)
            tryCompare(chooser, "opened", false)
            compare(RobotLibrary.currentModelName, "Tolvek-Arm Demo copy")
            compare(JSON.stringify(RobotLibrary.currentModel.joints),
                    JSON.stringify(robot("tolvek-arm-demo").joints))
        }

        function test_resetOfAUserRobotGoesBackToItsFile() {
            const id = saveWorkshopArm()
            const stored = JSON.stringify(robot(id))
            RobotLibrary.setJointProperty("servo1", "channel", 9)
            RobotLibrary.setModelProperty("pwmFrequencyHz", 60)
            verify(JSON.stringify(RobotLibrary.currentModel) !== stored)
            click(item("resetButton"))
            const question = item("resetQuestion")
            tryCompare(question, "opened", true)
            compare(item("dialogText", question).text,
                    "The bus, start-up and motion settings, every servo's channel, limits and calibration, and the mechanical rules go back to the values of your saved robot. Undo brings your settings back.")
            click(item("acceptButton", question))
            compare(RobotLibrary.currentModelId, id)
            compare(RobotLibrary.currentModelName, "Workshop arm")
            compare(RobotLibrary.joints.length, 6)
            const current = RobotLibrary.currentModel
            const expected = robot(id)
            delete expected.userRobot
            compare(JSON.stringify(current), JSON.stringify(expected))
            compare(ProjectDocument.undoText, "Undo: reset hardware")

            // A robot only the project carries has nothing to go back to.
            click(item("newRobotButton"))
            click(item("newRobotSource_" + id))
            verify(!item("resetButton").enabled)
        }
    }
}
