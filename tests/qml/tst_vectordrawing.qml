import QtQuick
import QtTest
import TolvekArm
import Orvane
import Orvane.Common
import OrvaneTest

// The drawings painted by VectorDrawing: the rail icons and the arm's side view are pixel for
// pixel what the Canvas versions drew (tests/qml/reference), they are in the window's first
// frame, a hidden drawing does not paint, and a malformed shape is left out rather than drawn
// wrongly.
Rectangle {
    id: root
    width: 1000
    height: 760
    color: "#000000"

    TestCase {
        id: testCase
        name: "VectorDrawing"
        when: windowShown

        // Each with a spy on its paints, for create().
        readonly property Component canvasIcon: Qt.createComponent("reference/CanvasNavIcon.qml")
        readonly property Component canvasArm: Qt.createComponent("reference/CanvasArmSideView.qml")
        readonly property Component icon: Component { NavIcon { property var paintSpy } }
        readonly property Component arm: Component { ArmSideView { property var paintSpy } }
        readonly property Component drawing: Component { VectorDrawing { property var paintSpy } }
        readonly property Component app: Component { App {} }

        function init() {
            RobotLibrary.resetHardwareToDefaults()
            Navigation.showModule("home")
        }

        function create(component, props) {
            verify(component.status === Component.Ready, component.errorString())
            const item = createTemporaryObject(component, root, props)
            verify(item)
            item.paintSpy = createTemporaryQmlObject(
                "import QtTest; SignalSpy { signalName: 'painted' }", testCase)
            item.paintSpy.target = item
            return item
        }

        // Waits until the window has drawn a frame.
        function nextFrame() {
            const swapped = createTemporaryQmlObject(
                "import QtTest; SignalSpy { signalName: 'frameSwapped' }", testCase)
            swapped.target = root.Window.window
            root.Window.window.update()
            swapped.wait()
        }

        // Every pixel of two items of one size, side by side in the window, is the same; the
        // first difference is reported. Drawn with OpenGL, the Canvas's faint strokes may come
        // out one step apart in a channel.
        function samePixels(reference, item, what) {
            tryVerify(() => reference.paintSpy.count > 0 && item.paintSpy.count > 0, 5000,
                      what + ": painted")
            const a = grabImage(reference), b = grabImage(item)
            if (a.equals(b))
                return
            const tolerance = root.GraphicsInfo.api === GraphicsInfo.Software ? 0 : 1
            for (let y = 0; y < reference.height; ++y) {
                for (let x = 0; x < reference.width; ++x) {
                    const pa = [a.red(x, y), a.green(x, y), a.blue(x, y)]
                    const pb = [b.red(x, y), b.green(x, y), b.blue(x, y)]
                    if (pa.some((value, i) => Math.abs(value - pb[i]) > tolerance))
                        fail(what + ": the first difference is at " + x + ", " + y + ": " + pb
                             + " instead of " + pa)
                }
            }
        }

        function test_iconsAsTheCanvasDrewThem_data() {
            const rows = []
            for (const name of ["home", "blocks", "code", "robot", "trash", "chevronLeft",
                                "chevronRight", "nothing"]) {
                for (const size of [[17, 17], [18, 18], [21, 21], [22, 22], [30, 22], [66, 66]])
                    rows.push({ tag: name + " " + size, name: name, size: size, thickness: 1.8 })
                rows.push({ tag: name + " thick", name: name, size: [22, 22], thickness: 3.6 })
            }
            return rows
        }

        function test_iconsAsTheCanvasDrewThem(data) {
            const props = { name: data.name, color: "#e05a7a", thickness: data.thickness,
                            width: data.size[0], height: data.size[1] }
            const reference = create(canvasIcon, props)
            props.x = 100
            samePixels(reference, create(icon, props), data.tag)
        }

        // A small pseudo-random sequence, the same on every run.
        function randomSource(seed) {
            let state = seed >>> 0
            return () => {
                state = (state + 0x6D2B79F5) >>> 0
                let t = state
                t = Math.imul(t ^ (t >>> 15), t | 1)
                t ^= t + Math.imul(t ^ (t >>> 7), t | 61)
                return ((t ^ (t >>> 14)) >>> 0) / 4294967296
            }
        }

        // The demo's joints, some of them, in random poses and ranges, drawn at random sizes by
        // both; every fourth pose has joints that have not moved yet (faint and dashed).
        function test_armAsTheCanvasDrewIt() {
            const random = randomSource(20270103)
            const all = RobotLibrary.joints
            const subsets = [all, all.filter(j => j.role !== "gripper"),
                             all.filter(j => j.motion !== "baseTurn"), all.slice(0, 1), []]
            for (let round = 0; round < 40; ++round) {
                const joints = subsets[round % subsets.length]
                const poses = {}, ranges = {}
                for (const joint of joints) {
                    const a = joint.mechMin + random() * (joint.mechMax - joint.mechMin)
                    const b = joint.mechMin + random() * (joint.mechMax - joint.mechMin)
                    const angle = Math.min(a, b) + random() * Math.abs(b - a)
                    ranges[joint.id] = { min: Math.min(a, b), max: Math.max(a, b) }
                    poses[joint.id] = { angle: angle, moved: round % 4 !== 3 || random() < 0.5,
                                        color: random() < 0.2 ? Theme.danger : joint.accent }
                }
                // Every third at a fractional size.
                const whole = round % 3 === 0 ? (x => x) : Math.round
                const props = { joints: joints, poses: poses, ranges: ranges,
                                width: whole(120 + random() * 360),
                                height: whole(100 + random() * 260),
                                sideMargin: Math.round(random() * 24),
                                topMargin: Math.round(random() * 40),
                                bottomMargin: Math.round(random() * 24) }
                const reference = create(canvasArm, props)
                props.x = 500
                const drawn = create(arm, props)
                samePixels(reference, drawn, "pose " + round + " " + JSON.stringify(poses))
                reference.destroy()
                drawn.destroy()
            }
        }

        // Shown in the window's first frame: the rail's icons, the carousel's arrows and the
        // robot's drawing. A Canvas sets itself up after that frame.
        function test_inTheFirstFrame() {
            const window = createTemporaryObject(app, null, { visible: false })
            verify(window)
            const drawn = []
            const areas = [["navHome", "navIcon"], ["navBlocks", "navIcon"], ["navRobot", "navIcon"],
                           ["previousArrow", "arrowIcon"], ["nextArrow", "arrowIcon"],
                           ["robotDrawing", "robotArm"]]
            let seen = false
            window.frameSwapped.connect(() => {
                // Grabbing the window draws a frame too.
                if (seen)
                    return
                seen = true
                for (const [outer, inner] of areas) {
                    const item = findChild(findChild(window.contentItem, outer), inner)
                    const area = item.mapToItem(window.contentItem, 0, 0, item.width, item.height)
                    drawn.push(outer + " " + (TestFiles.inkPixels(window, area) > 10))
                }
            })
            window.visible = true
            tryVerify(() => drawn.length > 0, 5000)
            compare(drawn, areas.map(([outer]) => outer + " true"))
        }

        // Hidden, a change is not painted; shown again, it is, once.
        function test_paintsOnlyWhenShown() {
            const item = create(drawing, { width: 40, height: 40, antialiasing: true,
                                           shapes: [{ path: ["R", 5, 5, 30, 30], fill: "red" }] })
            const spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'painted' }",
                                                 testCase)
            spy.target = item
            tryVerify(() => spy.count > 0)
            item.visible = false
            spy.clear()
            item.shapes = [{ path: ["C", 20, 20, 10], fill: "blue" }]
            item.scaleX = 2
            item.width = 60
            nextFrame()
            nextFrame()
            compare(spy.count, 0)
            item.visible = true
            tryVerify(() => spy.count > 0)
            const image = grabImage(item)
            compare(image.blue(40, 20) > 200, true, "the circle drawn twice as wide")
        }

        // Emptied, a drawing shows nothing; given shapes again, it shows them, where they are.
        function test_emptiedAndDrawnAgain() {
            const square = [{ path: ["R", 30, 20, 10, 10], fill: "#ff0000" }]
            const item = create(drawing, { width: 60, height: 50, shapes: square })
            const ink = () => {
                const image = grabImage(item)
                let found = []
                for (let y = 0; y < 50; ++y) {
                    for (let x = 0; x < 60; ++x) {
                        if (image.red(x, y) > 200)
                            found.push([x, y])
                    }
                }
                return found.length === 0 ? "nothing" : found[0] + " to " + found[found.length - 1]
            }
            tryVerify(() => item.paintSpy.count > 0)
            compare(ink(), "30,20 to 39,29")
            item.shapes = []
            tryVerify(() => item.paintSpy.count > 1)
            compare(ink(), "nothing")
            item.shapes = [{ path: ["R", 5, 35, 4, 4], fill: "#ff0000" }]
            tryVerify(() => item.paintSpy.count > 2)
            compare(ink(), "5,35 to 8,38")
        }

        // A shape with a bad part is drawn as far as it is sound, or not at all; never wrongly.
        function test_malformedShapes_data() {
            const good = { path: ["M", 4, 4, "L", 36, 4, "L", 36, 36], stroke: "#00ff00", width: 3 }
            const plain = [good]
            const withGood = extra => [good, Object.assign({ path: ["R", 10, 10, 20, 20], fill: "red" }, extra)]
            return [
                { tag: "a path that ends in an unknown command",
                  shapes: [Object.assign({}, good, { path: good.path.concat(["Z", 4, 36, "L", 4, 4]) })], same: plain },
                { tag: "a path that ends in a missing number",
                  shapes: [Object.assign({}, good, { path: good.path.concat(["L", 4]) })], same: plain },
                { tag: "a path that ends in a number that is not one",
                  shapes: [Object.assign({}, good, { path: good.path.concat(["L", NaN, 4]) })], same: plain },
                { tag: "a circle with a negative radius",
                  shapes: [Object.assign({}, good, { path: good.path.concat(["C", 20, 20, -4]) })], same: plain },
                { tag: "no colour at all", shapes: withGood({ fill: undefined }), same: plain },
                { tag: "an unknown colour", shapes: withGood({ fill: "no such colour" }), same: plain },
                { tag: "a width of zero", shapes: withGood({ stroke: "red", width: 0 }), same: plain },
                { tag: "a negative width", shapes: withGood({ stroke: "red", width: -2 }), same: plain },
                { tag: "an unknown cap", shapes: withGood({ stroke: "red", cap: "pointed" }), same: plain },
                { tag: "an unknown join", shapes: withGood({ stroke: "red", join: "mitre" }), same: plain },
                { tag: "a negative dash", shapes: withGood({ stroke: "red", dash: [2, -1] }), same: plain },
                { tag: "an alpha that is not a number", shapes: withGood({ alpha: "much" }), same: plain },
                { tag: "an all-zero dash draws solid",
                  shapes: [Object.assign({ dash: [0, 0] }, good)], same: plain },
                { tag: "an odd dash repeats",
                  shapes: [Object.assign({ dash: [3] }, good)], same: [Object.assign({ dash: [3, 3] }, good)] },
                { tag: "an alpha over 1 is 1",
                  shapes: [Object.assign({ alpha: 7 }, good)], same: plain },
                { tag: "an alpha below 0 draws nothing",
                  shapes: [good, Object.assign({ alpha: -1, path: ["R", 10, 10, 20, 20], fill: "red" })], same: plain }
            ]
        }

        function test_malformedShapes(data) {
            const reference = create(drawing, { width: 40, height: 40, antialiasing: true, shapes: data.same })
            const drawn = create(drawing, { x: 60, width: 40, height: 40, antialiasing: true,
                                            shapes: data.shapes })
            samePixels(reference, drawn, data.tag)
        }
    }
}
