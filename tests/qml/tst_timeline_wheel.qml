import QtQuick
import QtTest
import TolvekArm
import Orvane

// The wheel anywhere over the timeline's lanes, in the real window: when the lanes do not fit
// the panel, the plain wheel scrolls them up and down, as everywhere else on the desktop, and
// Shift+wheel scrolls sideways; when they fit, the plain wheel scrolls sideways.
TestCase {
    id: testCase
    name: "TimelineWheel"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    property var window: null

    function init() {
        RobotLibrary.resetHardwareToDefaults()
        MovementPlan.clear()
        Selection.clearSelection()
        TimelineViewport.pixelsPerSecond = 72
        Navigation.showModule("home")
        window = createTemporaryObject(appComponent, testCase)
        verify(window)
        Navigation.showModule("blocks")
        window.requestActivate()
        tryCompare(window, "active", true)
        MovementPlan.loadExample()
        // A long plan, so that there is room to scroll sideways.
        MovementPlan.setDuration(MovementPlan.addBlock("gripper", 40), 2)
        waitForRendering(window.contentItem)
    }

    function item(name) {
        const found = findChild(window.contentItem, name)
        verify(found, name)
        return found
    }

    function setSize(w, h) {
        window.width = w
        window.height = h
        tryCompare(item("blocksModule"), "width", w - 92)
        waitForRendering(window.contentItem)
    }

    // A point over `target`, in window coordinates.
    function at(target, x, y) { return target.mapToItem(window.contentItem, x, y) }

    // Where the pointer rests: every kind of thing that lies over the lanes. The end marker
    // lies at the end of the long plan, so the lanes are scrolled there first.
    function pointOver(where) {
        const lanes = item("laneArea")
        switch (where) {
        case "empty lane space":
            return at(lanes, lanes.width - 20, 28 + 48 + 24)
        case "a block":
            return at(item("timelineBlock_2"), 60, 20)
        case "the ruler":
            return at(item("timelineRuler"), 200, 14)
        case "a lane label":
            return at(item("laneLabel_axis2"), 40, 24)
        case "the label header":
            return at(item("labelHeader"), 40, 14)
        case "the playhead's handle":
            return at(item("timelineRuler"), MotionPreview.time * 72 + 2, 6)
        case "the end marker":
            lanes.contentX = lanes.contentWidth - lanes.width - 100
            return at(item("endMarker"), 0, 28 + 48 + 30)
        }
        fail("no such place: " + where)
    }

    function test_wheel_data() {
        const places = ["empty lane space", "a block", "the ruler", "a lane label",
                        "the label header", "the playhead's handle", "the end marker"]
        const rows = []
        for (const size of [{ w: 1120, h: 700, fits: false }, { w: 1480, h: 920, fits: true }]) {
            for (const place of places) {
                for (const shift of [false, true]) {
                    rows.push({ tag: size.w + " × " + size.h + ", " + (shift ? "Shift+wheel" : "wheel")
                                     + " over " + place,
                                w: size.w, h: size.h, fits: size.fits, place: place, shift: shift })
                }
            }
        }
        return rows
    }

    // One notch scrolls 60 px at once (the lanes have less than that to go down), one way only.
    function test_wheel(data) {
        setSize(data.w, data.h)
        MotionPreview.time = 1
        const lanes = item("laneArea"), vertical = item("verticalScroller")
        compare(vertical.contentHeight <= vertical.height, data.fits)
        const p = pointOver(data.place)
        const x = lanes.contentX
        mouseWheel(window.contentItem, p.x, p.y, 0, -120, Qt.NoButton,
                   data.shift ? Qt.ShiftModifier : Qt.NoModifier)
        if (!data.fits && !data.shift) {
            compare(vertical.contentY, Math.min(60, vertical.contentHeight - vertical.height))
            compare(lanes.contentX, x)
        } else {
            compare(vertical.contentY, 0)
            compare(lanes.contentX, x + 60)
        }
        compare(TimelineViewport.pixelsPerSecond, 72)
    }

    // Scrolled to the bottom, the Gripper lane shows whole, and the wheel takes it back up.
    function test_wheelReachesTheGripperLane() {
        setSize(1120, 700)
        const vertical = item("verticalScroller"), gripper = item("laneLabel_gripper")
        const p = at(item("timelineBlock_2"), 60, 20)
        for (let i = 0; i < 5; ++i)
            mouseWheel(window.contentItem, p.x, p.y, 0, -120)
        compare(vertical.contentY, vertical.contentHeight - vertical.height)
        const bottom = gripper.mapToItem(vertical, 0, gripper.height).y
        verify(bottom <= vertical.height + 0.5, "the Gripper lane shows whole")
        for (let i = 0; i < 5; ++i)
            mouseWheel(window.contentItem, p.x, p.y, 0, 120)
        compare(vertical.contentY, 0)
    }
}
