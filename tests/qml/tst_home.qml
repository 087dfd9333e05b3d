import QtQuick
import QtTest
import TolvekArm
import Orvane
import Orvane.Home

// The Home module driven with real clicks and drags: brand bar, carousel, slides and the
// welcome note.
Item {
    id: root
    // The module area of the smallest window: 1120 × 700 less the 92-pixel rail.
    width: 1028
    height: 700

    TestCase {
        id: testCase
        name: "HomeModule"
        when: windowShown

        Component {
            id: appComponent
            App {}
        }

        readonly property Component homeComponent: Component { HomeModule {} }
        property var home: null
        property var blocksSpy: null
        property var hardwareSpy: null

        Component {
            id: spyComponent
            SignalSpy {}
        }

        function init() {
            ProjectDocument.newProject()
            Navigation.showModule("home")
            compare(homeComponent.status, Component.Ready, homeComponent.errorString())
            home = createTemporaryObject(homeComponent, root, { width: root.width, height: root.height })
            verify(home)
            blocksSpy = createTemporaryObject(spyComponent, testCase, { target: home, signalName: "openBlocksRequested" })
            hardwareSpy = createTemporaryObject(spyComponent, testCase, { target: home, signalName: "openRobotSelector" })
            waitForRendering(home)
            tryCompare(item("dot_0"), "width", 20)
            mouseMove(root, root.width - 1, root.height - 1)
        }

        function item(name, parentItem) {
            const found = findChild(parentItem || home, name)
            verify(found, name)
            return found
        }

        function carousel() { return item("robotCarousel") }
        function list() { return item("slideList") }
        function slide(index) { return item("slide_" + index) }

        // Waits until the list has come to rest on slide `index`.
        function settleOn(index) {
            compare(carousel().currentIndex, index)
            tryCompare(list(), "contentX", slide(index).x)
            tryCompare(list(), "moving", false)
        }

        function chipTexts(parentItem) {
            const flow = item("specChips", parentItem)
            const texts = []
            for (let i = 0; i < flow.children.length; ++i) {
                const chip = flow.children[i]
                if (chip.objectName === "specChip")
                    texts.push(item("chipText", chip).text)
            }
            return texts
        }

        function test_brandBar() {
            const badge = item("modelBadge")
            compare(badge.text, "TOLVEK-ARM DEMO")
            compare(badge.state_, "ok")
            RobotLibrary.setModelProperty("name", "Bench Arm")
            compare(badge.text, "BENCH ARM")
            mouseClick(item("openBlocksButton"))
            compare(blocksSpy.count, 1)
            compare(hardwareSpy.count, 0)
        }

        function test_robotSlide() {
            compare(carousel().count, 2)
            compare(carousel().currentIndex, 0)
            const robot = slide(0)
            compare([robot.current, robot.isRobot, robot.selected], [true, true, true])
            compare(item("badgeText", robot).text, "ROBOT MODEL")
            compare(item("slideTitle", robot).text, "Tolvek-Arm Demo")
            verify(item("slideSubtitle", robot).text.startsWith("Demonstration arm driven by four MG996R servos"))
            verify(item("selectedPill", robot).visible)
            compare(item("selectedPill", robot).text, "SELECTED")
            compare(String(robot.border.color), String(Theme.accent))
            compare(chipTexts(robot), ["4 servo channels", "MG996R", "PCA9685 (16-channel I2C PWM expander)", "Arduino Uno"])
            compare(item("primaryButton", robot).text, "Open in Blocks")
            // Without a picture of its own, the robot is drawn as the preview draws it.
            verify(!item("slideArt", robot).visible)
            verify(item("robotDrawing", robot).visible)
            compare(item("robotArm", robot).joints.length, 4)
            // The slides show the catalogue, not the hardware edits of the working copy.
            RobotLibrary.setModelProperty("servoType", "SG90")
            compare(chipTexts(robot)[1], "MG996R")
        }

        function test_projectSlide() {
            mouseClick(item("nextArrow"))
            settleOn(1)
            const project = slide(1)
            compare([project.isRobot, project.selected, project.current], [false, false, true])
            compare(item("badgeText", project).text, "PROJECT")
            compare(item("slideTitle", project).text, "Your next project")
            compare(chipTexts(project), ["Reserved"])
            compare(item("slideButtons", project).visible, false)
            compare(item("selectedPill", project).visible, false)
            compare(item("slideArt", project).path, "")
            // Only the slide in view is drawn at full size.
            tryCompare(slide(0), "scale", 0.94)
            compare([slide(0).opacity, project.scale, project.opacity], [0.55, 1, 1])
        }

        function test_slideButtons_data() {
            return [
                { tag: "Open in Blocks", button: "primaryButton", blocks: 1, hardware: 0 },
                { tag: "Hardware", button: "hardwareButton", blocks: 0, hardware: 1 },
            ]
        }

        function test_slideButtons(data) {
            mouseClick(item(data.button, slide(0)))
            compare([blocksSpy.count, hardwareSpy.count], [data.blocks, data.hardware])
        }

        function test_selectThisRobot() {
            // A slide that claims another model's id stands in for a second catalogue model's
            // (the working copy's id names its catalogue model and is not edited).
            const robot = slide(0)
            const own = robot.slideData
            robot.slideData = Object.assign({}, own, { modelId: "bench-arm" })
            const button = item("primaryButton", robot)
            compare(robot.selected, false)
            compare(button.text, "Select this robot")
            compare(item("selectedPill", robot).visible, false)
            compare(String(robot.border.color), String(Theme.border))

            mouseClick(button)
            compare(RobotLibrary.currentModelId, "tolvek-arm-demo")
            compare(blocksSpy.count, 0)  // selecting is not opening
            robot.slideData = own
            compare(robot.selected, true)
            compare(button.text, "Open in Blocks")
            verify(item("selectedPill", robot).visible)
            compare(String(robot.border.color), String(Theme.accent))
        }

        function test_arrowsWrap_data() {
            return [
                { tag: "next from the first", start: 0, arrow: "nextArrow", expected: 1 },
                { tag: "next from the last wraps", start: 1, arrow: "nextArrow", expected: 0 },
                { tag: "previous from the first wraps", start: 0, arrow: "previousArrow", expected: 1 },
                { tag: "previous from the last", start: 1, arrow: "previousArrow", expected: 0 },
            ]
        }

        function test_arrowsWrap(data) {
            if (data.start !== 0) {
                mouseClick(item("nextArrow"))
                settleOn(data.start)
            }
            mouseClick(item(data.arrow))
            settleOn(data.expected)
            verify(slide(data.expected).current)
            verify(!slide(1 - data.expected).current)
            tryCompare(item("dot_" + data.expected), "width", 20)
            tryCompare(item("dot_" + (1 - data.expected)), "width", 7)
            compare(String(item("dot_" + data.expected).color), String(Theme.accent))
        }

        function test_dotClicks_data() {
            // Offsets from the dot's left edge; dot 0 is 20 wide while current, dots are 7 wide
            // otherwise and 6 apart.
            return [
                { tag: "on the other dot", dot: 1, dx: 3, dy: 3, expected: 1 },
                { tag: "just right of the last dot", dot: 1, dx: 7 + 4, dy: 3, expected: 1 },
                { tag: "just below the other dot", dot: 1, dx: 3, dy: 7 + 4, expected: 1 },
                { tag: "in the gap, nearer the current dot", dot: 1, dx: -4, dy: 3, expected: 0 },
                { tag: "in the gap, nearer the other dot", dot: 1, dx: -2, dy: 3, expected: 1 },
            ]
        }

        function test_dotClicks(data) {
            const dot = item("dot_" + data.dot)
            mouseClick(dot, data.dx, data.dy)
            settleOn(data.expected)
        }

        function test_dotsCountAndPlace() {
            const dots = item("slideDots")
            const c = carousel()
            compare(dots.children.length - 1, 2)  // the dots and their repeater
            const p = dots.mapToItem(c, 0, 0)
            compare(p.y + dots.height, c.height + 18)
            compare(Math.round(p.x + dots.width / 2), Math.round(c.width / 2))
        }

        function test_resizeKeepsTheSlideInView() {
            mouseClick(item("nextArrow"))
            settleOn(1)
            home.width = 1388
            home.height = 868
            compare(slide(1).width, list().width)
            settleOn(1)
            home.width = root.width
            home.height = root.height
            settleOn(1)
        }

        function test_dragSnapsToASlide() {
            const view = list()
            mouseDrag(view, view.width * 0.8, view.height * 0.2, -view.width * 0.6, 0)
            tryCompare(view, "moving", false)
            settleOn(1)
            mouseDrag(view, view.width * 0.2, view.height * 0.2, view.width * 0.6, 0)
            tryCompare(view, "moving", false)
            settleOn(0)
        }

        function test_welcomeNoteStartText() {
            const lines = item("welcomeNote").text.split("\n")
            compare(lines.slice(0, 6), [
                "Build a movement sequence for the Tolvek-Arm Demo.",
                "",
                "1.  Open Blocks and drag Axis-1, Axis-2, Axis-3 or Gripper onto the timeline.",
                "2.  Select a block to set its absolute target angle and duration.",
                "3.  Open Code to generate and copy the Arduino sketch.",
                "",
            ])
            compare(lines.length, 8)  // and a closing paragraph of two lines
            verify(lines[6].length > 0 && lines[7].length > 0)
            // The first line names the demo arm whatever model is current.
            RobotLibrary.setModelProperty("name", "Bench Arm")
            compare(item("welcomeNote").text.split("\n")[0], "Build a movement sequence for the Tolvek-Arm Demo.")
        }

        function test_bottomRowLayout() {
            const welcome = item("welcomeCard"), recent = item("recentCard")
            const row = item("bottomRow")
            compare(row.height, 190)
            compare(welcome.width, Math.round((row.width - 14) * 0.58))
            compare(recent.x, welcome.width + 14)
            compare(recent.x + recent.width, row.width)
            compare([welcome.title, welcome.subtitle], ["Welcome", "editable – click to write your own notes"])
            compare([recent.title, recent.subtitle], ["Recent projects", "click one to open it"])
            const c = carousel()
            compare(c.y + c.height, row.y - 22 - 18)
        }

        function test_noteAndSlideSurviveAVisitToBlocks() {
            const window = createTemporaryObject(appComponent, testCase)
            verify(window)
            waitForRendering(window.contentItem)
            const content = window.contentItem
            const note = findChild(content, "welcomeNote")
            verify(note)
            const original = note.text

            mouseClick(note, 20, 8)
            verify(note.activeFocus)
            keyClick(Qt.Key_End, Qt.ControlModifier)
            for (const ch of " Oil the gripper.")
                keyClick(ch)
            compare(note.text, original + " Oil the gripper.")
            mouseClick(findChild(content, "nextArrow"))
            const slides = findChild(content, "robotCarousel")
            compare(slides.currentIndex, 1)

            mouseClick(findChild(content, "navBlocks"))
            compare(Navigation.currentModule, "blocks")
            compare(findChild(content, "homeModule").visible, false)
            mouseClick(findChild(content, "navHome"))
            compare(Navigation.currentModule, "home")
            compare(note.text, original + " Oil the gripper.")
            compare(slides.currentIndex, 1)
        }
    }
}
