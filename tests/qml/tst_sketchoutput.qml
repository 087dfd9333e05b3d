import QtQuick
import QtTest
import TolvekArm
import Orvane
import OrvaneTest

// What "Copy code" and "Save sketch…" put out, driven by real clicks and keys: never a sketch
// of a plan with errors (both wait, and say why), and always the text the view shows, which
// is the live plan's sketch, regenerated first when it was outdated or a rejection.
TestCase {
    id: testCase
    name: "SketchOutput"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    property var window: null

    function init() {
        RobotLibrary.resetHardwareToDefaults()
        ProjectDocument.newProject()
        DragState.cancelDrag()
        Sketch.clearCode()
        Selection.clearSelection()
        Navigation.showModule("home")
        Clipboard.setText("")
        TestFiles.write(TestFiles.path("sketches/.keep"), "")
        FileLocations.rememberFolder("sketches", TestFiles.path("sketches"))
        TestFiles.remove(sketchFile())
        window = createTemporaryObject(appComponent, testCase)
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

    function click(target) {
        verify(target.visible, target.objectName + " is visible")
        verify(target.enabled, target.objectName + " is enabled")
        mouseClick(target, target.width / 2, target.height / 2)
    }

    function openCode() {
        click(item("navBlocks"))
        click(item("navCode"))
        verify(item("codeModule").visible)
    }

    function shownText() {
        return item("codeEditor").text
    }

    function sketchFile() {
        return TestFiles.path("sketches/Untitled/Untitled.ino")
    }

    // A plan with errors, two ways.
    function test_copyAndSaveWaitWhileThePlanHasErrors_data() {
        return [
            { tag: "channel clash", joint: "axis2", key: "channel", value: 0 },
            { tag: "target beyond the limits", joint: "axis1", key: "mechMax", value: 100 },
        ]
    }

    function test_copyAndSaveWaitWhileThePlanHasErrors(row) {
        MovementPlan.loadExample()
        openCode()
        const copy = item("copyButton"), save = item("saveSketchButton")
        verify(copy.enabled && save.enabled)
        const valid = shownText()
        RobotLibrary.setJointProperty("axis1", "channel", 0)
        RobotLibrary.setJointProperty(row.joint, row.key, row.value)
        verify(MovementPlan.errorCount > 0)
        verify(!copy.enabled)
        verify(!save.enabled)
        Clipboard.setText("untouched")
        mouseClick(copy)
        mouseClick(save)
        compare(Clipboard.text(), "untouched")
        verify(!item("codeModule").sketchPanel.opened)
        compare(shownText(), valid)

        // The pointer on either button says why.
        for (const [button, tipName] of [[copy, "copyBlockedTip"], [save, "saveSketchBlockedTip"]]) {
            mouseMove(button, button.width / 2, button.height / 2)
            const tip = item("tip", item(tipName))
            tryCompare(tip, "visible", true)
            compare(tip.text, "Fix the plan's problems first: a plan with errors has no sketch.")
            mouseMove(item("title"), 2, 2)
            tryCompare(tip, "visible", false)
        }

        RobotLibrary.resetHardwareToDefaults()
        verify(copy.enabled && save.enabled)
    }

    // An outdated sketch of a valid plan is regenerated first: the view shows the new one, and
    // that is what is copied or saved.
    function test_outdatedSketchIsRegeneratedFirst_data() {
        return [
            { tag: "copy", button: "copyButton" },
            { tag: "save", button: "saveSketchButton" },
        ]
    }

    function test_outdatedSketchIsRegeneratedFirst(row) {
        MovementPlan.loadExample()
        openCode()
        const before = shownText()
        MovementPlan.addBlock("axis1", 30)
        compare(MovementPlan.errorCount, 0)
        verify(!Sketch.codeUpToDate)
        compare(shownText(), before)

        click(item(row.button))
        verify(Sketch.codeUpToDate)
        const fresh = MovementPlan.generateCode().code
        verify(fresh !== before)
        compare(shownText(), fresh)
        compare(item("statusBadge").state_, "ok")
        if (row.button === "copyButton") {
            compare(Clipboard.text(), fresh)
            return
        }
        verify(item("codeModule").sketchPanel.opened)
        keyClick(Qt.Key_Return)
        compare(TestFiles.read(sketchFile()), shownText())
    }

    // After a rejection and a fix, Save sketch shows the new sketch and saves that one.
    function test_saveSketchAfterARejection() {
        MovementPlan.loadExample()
        RobotLibrary.setJointProperty("axis1", "mechMax", 100)
        openCode()
        verify(shownText().indexOf("NO CODE GENERATED") >= 0)
        RobotLibrary.resetHardwareToDefaults()
        verify(item("validNotice").visible)

        click(item("saveSketchButton"))
        verify(!item("validNotice").visible)
        verify(shownText().indexOf("NO CODE GENERATED") < 0)
        compare(shownText(), MovementPlan.generateCode().code)
        compare(item("statusBadge").state_, "ok")
        verify(item("codeModule").sketchPanel.opened)
        keyClick(Qt.Key_Return)
        verify(!item("codeModule").sketchPanel.opened)
        compare(TestFiles.read(sketchFile()), shownText())
    }
}
