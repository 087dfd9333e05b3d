import QtQuick
import QtTest
import TolvekArm
import Orvane

// Unticking "Natural speed" keeps the block free of the speed warning: the explicit duration is
// the natural length rounded up to the hundredth the speed check would ask for.
TestCase {
    id: testCase
    name: "NaturalToExplicit"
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
        Navigation.showModule("home")
        window = createTemporaryObject(appComponent, testCase)
        verify(window)
        Navigation.showModule("blocks")
        window.requestActivate()
        tryCompare(window, "active", true)
    }

    function item(name) {
        const found = findChild(window.contentItem, name)
        verify(found, name)
        return found
    }

    function tooFast(id) {
        return MovementPlan.issuesForBlock(id).filter(issue => issue.code === "too-fast")
    }

    // The least hundredth that is not shorter than `natural`.
    function hundredthsUp(natural) {
        let d = Math.floor(natural * 100 + 0.5) / 100
        if (d < natural - 0.000001)
            d = Math.floor((d + 0.01) * 100 + 0.5) / 100
        return d
    }

    // An Axis-1 block at 1 s that travels `travel` degrees from the joint's start angle,
    // selected, with natural speed still on.
    function blockTravelling(travel) {
        const id = MovementPlan.addBlock("axis1", 1)
        const from = MovementPlan.startAngleOf(id)
        const joint = RobotLibrary.joint("axis1")
        MovementPlan.setTargetAngle(id, from + travel <= joint.mechMax ? from + travel : from - travel)
        Selection.selectBlock(id)
        compare(MovementPlan.block(id).naturalDuration, true)
        return id
    }

    function untick() {
        const check = item("naturalCheck")
        verify(check.checked)
        waitForRendering(window.contentItem)
        mouseClick(check)
        verify(!check.checked)
    }

    function test_a45DegreeMove() {
        const id = blockTravelling(45)
        fuzzyCompare(MovementPlan.effectiveDuration(id), 0.191, 1e-9)
        untick()
        compare(MovementPlan.block(id).naturalDuration, false)
        compare(MovementPlan.block(id).duration, 0.2)
        compare(tooFast(id).length, 0)
        compare(item("durationHeader").hint, "explicit")
        compare(findChild(item("secondsSlider"), "field").text, "0.20")
    }

    // Every travel the joint allows: never a warning right after the conversion, and never longer
    // than needed.
    function test_everyTravel() {
        const joint = RobotLibrary.joint("axis1")
        const reach = Math.max(joint.homeAngle - joint.mechMin, joint.mechMax - joint.homeAngle)
        for (let travel = 1; travel <= reach; travel += 7) {
            MovementPlan.clear()
            const id = blockTravelling(travel)
            const natural = MovementPlan.effectiveDuration(id)
            untick()
            fuzzyCompare(MovementPlan.block(id).duration, hundredthsUp(natural), 1e-9)
            compare(tooFast(id).length, 0, "travel " + travel + "°, natural " + natural + " s")
            // A hundredth less would be too fast, unless the natural length is on the hundredth.
            if (MovementPlan.block(id).duration - natural > 0.000001) {
                MovementPlan.setDuration(id, MovementPlan.block(id).duration - 0.01)
                compare(tooFast(id).length, 1, "travel " + travel + "°")
            }
        }
    }
}
