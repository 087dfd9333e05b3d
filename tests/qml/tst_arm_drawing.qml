import QtQuick
import QtTest
import TolvekArm
import Orvane

// The arm's drawing in the real window: the preview's side view fills its box and holds every
// pose of the plan at one scale, the preview opens enlarged in a window of its own, the Home
// slide draws the robot as the preview does at its start pose, and no developer path shows.
TestCase {
    id: testCase
    name: "ArmDrawing"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    property var window: null

    function init() {
        RobotLibrary.resetHardwareToDefaults()
        MovementPlan.clear()
        MotionPreview.playing = false
        MotionPreview.time = 0
        Selection.clearSelection()
        Navigation.showModule("home")
    }

    function cleanup() {
        MotionPreview.playing = false
    }

    function openApp(w, h) {
        window = createTemporaryObject(appComponent, testCase, { width: w, height: h })
        verify(window)
        window.requestActivate()
        tryCompare(window, "active", true)
        waitForRendering(window.contentItem)
    }

    function item(name, parent) {
        const found = findChild(parent || window.contentItem, name)
        verify(found, name)
        return found
    }

    function clickOn(target) {
        verify(target.visible, target.objectName + " is visible")
        mouseClick(target, target.width / 2, target.height / 2)
    }

    function showPreview() {
        Navigation.showModule("blocks")
        clickOn(item("segment_Preview"))
        verify(item("armPreview").visible)
        waitForRendering(window.contentItem)
    }

    // The box of the pose's points on the canvas, rings included.
    function poseBox(arm) {
        const p = arm.posePoints()
        const points = [Qt.point(-arm.footHalfWidth, 0), Qt.point(arm.footHalfWidth, 0),
                        p.shoulder, p.elbow, p.wrist].concat(p.jaws)
        let box = { left: Infinity, right: -Infinity, top: Infinity, bottom: -Infinity }
        for (const point of points) {
            const c = arm.toCanvas(point.x, point.y)
            box = { left: Math.min(box.left, c.x), right: Math.max(box.right, c.x),
                    top: Math.min(box.top, c.y), bottom: Math.max(box.bottom, c.y) }
        }
        return box
    }

    function inside(arm, box) {
        return box.left >= arm.sideMargin - 0.5 && box.right <= arm.width - arm.sideMargin + 0.5
                && box.top >= arm.topMargin - 0.5 && box.bottom <= arm.height - arm.bottomMargin + 0.5
    }

    // How much of the room inside the margins the pose spans along its fuller direction.
    function filled(arm, box) {
        return Math.max((box.right - box.left) / (arm.width - 2 * arm.sideMargin),
                        (box.bottom - box.top) / (arm.height - arm.topMargin - arm.bottomMargin))
    }

    function test_startPoseFillsTheSideView_data() {
        return [
            { tag: "1120 × 700", w: 1120, h: 700 },
            { tag: "1480 × 920", w: 1480, h: 920 },
            { tag: "1920 × 1080", w: 1920, h: 1080 },
        ]
    }

    // With nothing planned the arm stands still at its start pose, which fills the side view
    // along one direction, inside the margins.
    function test_startPoseFillsTheSideView(data) {
        openApp(data.w, data.h)
        showPreview()
        const arm = item("sideCanvas")
        const box = poseBox(arm)
        verify(inside(arm, box), JSON.stringify(box))
        verify(filled(arm, box) > 0.8, filled(arm, box))
    }

    function test_everyPoseOfThePlanFitsOneScale_data() {
        return [
            { tag: "the example", plan: "example" },
            { tag: "reaching to the limits", plan: "limits" },
        ]
    }

    // Played through, every pose stays inside the margins, at one scale that fills the room.
    function test_everyPoseOfThePlanFitsOneScale(data) {
        openApp(1480, 920)
        MovementPlan.loadExample()
        if (data.plan === "limits") {
            MovementPlan.clear()
            MovementPlan.setTargetAngle(MovementPlan.addBlock("axis2", 0), 0)
            MovementPlan.setTargetAngle(MovementPlan.addBlock("axis3", 0), 180)
            MovementPlan.setTargetAngle(MovementPlan.addBlock("axis2", 2), 180)
            MovementPlan.setTargetAngle(MovementPlan.addBlock("axis3", 2), 0)
            MovementPlan.addBlock("gripper", 4)
        }
        showPreview()
        const arm = item("sideCanvas")
        const scale = arm.drawingScale
        let widest = 0
        for (let t = 0; t <= MotionPreview.endTime + 0.001; t += 0.1) {
            MotionPreview.time = t
            compare(arm.drawingScale, scale)
            const box = poseBox(arm)
            verify(inside(arm, box), "t " + t.toFixed(1) + ": " + JSON.stringify(box))
            widest = Math.max(widest, filled(arm, box))
        }
        verify(widest > 0.5, widest)
    }

    // How far each joint turns over the plan, its start angle included, within its limits.
    function test_angleRanges() {
        const range = id => [MotionPreview.angleRanges[id].min, MotionPreview.angleRanges[id].max]
        compare(range("axis2"), [60, 60])
        MovementPlan.loadExample()
        compare([range("axis1"), range("axis2"), range("axis3"), range("gripper")],
                [[60, 120], [60, 100], [120, 160], [0, 90]])
        // A target past the mechanical limit is commanded only as far as the limit.
        RobotLibrary.setJointProperty("axis3", "mechMax", 150)
        compare(range("axis3"), [120, 150])
        MovementPlan.clear()
        compare(range("axis3"), [120, 120])
    }

    // "Enlarge" shows the preview in a window of its own, bigger, following the same playhead.
    function test_enlargeOpensAWindow() {
        openApp(1120, 700)
        MovementPlan.loadExample()
        showPreview()
        const previewWindow = item("blockWorkspace").previewWindow
        verify(!previewWindow.visible)
        clickOn(item("detachButton"))
        tryCompare(previewWindow, "visible", true)
        const detached = item("detachedPreview", previewWindow.contentItem)
        tryVerify(() => detached.visible, 1000, "the enlarged preview shows")
        verify(!item("detachButton", detached).visible)
        const small = item("sideCanvas", item("armPreview")), big = item("sideCanvas", detached)
        waitForRendering(previewWindow.contentItem)
        verify(big.drawingScale > 1.5 * small.drawingScale, big.drawingScale + " vs " + small.drawingScale)
        MotionPreview.time = 4
        compare(JSON.stringify(big.posePoints()), JSON.stringify(small.posePoints()))
        // Its keys: Space plays and pauses, Home goes back to the start, Escape closes it.
        previewWindow.requestActivate()
        tryCompare(previewWindow, "active", true)
        keyClick(Qt.Key_Space)
        verify(MotionPreview.playing)
        keyClick(Qt.Key_Space)
        verify(!MotionPreview.playing)
        keyClick(Qt.Key_Home)
        compare(MotionPreview.time, 0)
        keyClick(Qt.Key_Escape)
        tryCompare(previewWindow, "visible", false)
    }

    // The Home slide draws the catalogue robot as the preview draws it at the start.
    function test_homeSlideDrawsTheStartPose() {
        openApp(1480, 920)
        const slideArm = item("robotArm")
        verify(slideArm.visible)
        verify(!item("slideArt").visible)
        const slidePoints = JSON.stringify(slideArm.posePoints())
        const box = poseBox(slideArm)
        verify(inside(slideArm, box))
        verify(filled(slideArm, box) > 0.8, filled(slideArm, box))
        showPreview()
        compare(JSON.stringify(item("sideCanvas").posePoints()), slidePoints)
        // The slides show the catalogue: a hardware edit does not move the slide's arm.
        RobotLibrary.setJointProperty("axis2", "homeAngle", 90)
        compare(JSON.stringify(slideArm.posePoints()), slidePoints)
    }

    // Every text shown under `root` (visible, with some text), with its object name.
    function shownTexts(root) {
        const found = []
        const visit = (node) => {
            if (!node || !node.visible)
                return
            if (node.text !== undefined && typeof node.text === "string" && node.text !== ""
                    && node.color !== undefined)
                found.push(node.text)
            const children = node.children
            for (let i = 0; children && i < children.length; ++i)
                visit(children[i])
        }
        visit(root)
        return found
    }

    function test_noDeveloperPathShows_data() {
        return [
            { tag: "the robot slide", place: "home" },
            { tag: "the project slide", place: "project" },
            { tag: "the robot dialog", place: "dialog" },
        ]
    }

    function test_noDeveloperPathShows(data) {
        openApp(1480, 920)
        let root = item("homeModule")
        if (data.place === "project") {
            clickOn(item("nextArrow"))
            tryCompare(item("robotCarousel"), "currentIndex", 1)
        } else if (data.place === "dialog") {
            clickOn(item("navRobot"))
            root = item("robotDialog")
            verify(root.opened)
        }
        waitForRendering(window.contentItem)
        const texts = shownTexts(root)
        verify(texts.length > 5)
        for (const text of texts) {
            verify(!/content\/|imports\/|\.png|\.qml|buildSlides|RobotCarousel|RobotModels/.test(text),
                   "shows \"" + text + "\"")
        }
    }
}
