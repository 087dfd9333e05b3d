import QtQuick
import QtTest
import TolvekArm
import Orvane

// The window shows its first frame with only the rail and the home page made; the other modules,
// the robot dialog and the questions follow in the background, or at once on first use, which
// then works with its first key.
TestCase {
    id: testCase
    name: "DeferredParts"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    property var window: null
    property var shell: null

    readonly property var deferredNames: ["blocksModule", "codeModule", "robotDialog", "saveQuestion",
                                          "replaceProjectQuestion", "recoveryQuestion", "errorBox"]

    function init() {
        RobotLibrary.resetHardwareToDefaults()
        MovementPlan.clear()
        DragState.cancelDrag()
        Sketch.clearCode()
        Selection.clearSelection()
        Navigation.showModule("home")
    }

    // The window, made and not yet drawn; `background` false keeps the deferred parts from being
    // made before they are used.
    function openApp(background) {
        window = createTemporaryObject(appComponent, testCase)
        verify(window)
        shell = findChild(window.contentItem, "mainShell")
        verify(shell)
        shell.makesPartsInBackground = background
    }

    function showApp() {
        window.requestActivate()
        tryCompare(window, "active", true)
        waitForRendering(window.contentItem)
    }

    function item(name) {
        const found = findChild(window.contentItem, name)
        verify(found, name)
        return found
    }

    function click(target) {
        verify(target.visible, target.objectName + " is visible")
        mouseClick(target, target.width / 2, target.height / 2)
    }

    function test_onlyTheStartPageIsMadeBeforeTheFirstFrame() {
        openApp(true)
        verify(item("homeModule").visible)
        verify(item("navSidebar").visible)
        for (const name of deferredNames)
            compare(findChild(window.contentItem, name), null, name + " waits for the first frame")
        compare(shell.partsMade, false)
        // Then, without any input, every part is made in the background, and none is shown.
        tryVerify(() => shell.partsMade, 10000, "every part is made after the first frame")
        for (const name of deferredNames)
            compare(item(name).visible, false, name + " stays hidden")
        verify(item("homeModule").visible)
    }

    // Once made, a module is the same object on every visit: its state survives navigation.
    function test_aPartIsKeptOnceMade() {
        openApp(false)
        showApp()
        MovementPlan.loadExample()
        click(item("navBlocks"))
        click(item("navCode"))
        const code = item("codeModule"), blocks = item("blocksModule")
        click(item("navHome"))
        click(item("navBlocks"))
        compare(item("blocksModule"), blocks)
        click(item("navCode"))
        compare(item("codeModule"), code)
        verify(code.visible)
    }

    // The first use comes before the background has made the part: the part is made at once,
    // shown in the same frame, and takes the key that follows.
    function test_firstUseTakesItsFirstKey_data() {
        return [
            { tag: "Ctrl+F in the Code view" },
            { tag: "Escape in the robot dialog opened from the rail", robot: true },
            { tag: "Escape in the question about unsaved changes", question: true },
        ]
    }

    function test_firstUseTakesItsFirstKey(data) {
        openApp(false)
        showApp()
        for (const name of deferredNames)
            compare(findChild(window.contentItem, name), null, name + " is not made yet")
        if (data.robot) {
            click(item("navRobot"))
            const dialog = item("robotDialog")
            verify(dialog.opened)
            verify(dialog.visible)
            keyClick(Qt.Key_Escape)
            compare(dialog.opened, false)
        } else if (data.question) {
            MovementPlan.loadExample()
            verify(ProjectDocument.modified)
            keyClick(Qt.Key_N, Qt.ControlModifier)
            const question = item("saveQuestion")
            verify(question.opened)
            keyClick(Qt.Key_Escape)
            compare(question.opened, false)
            compare(MovementPlan.blockCount, 5)
        } else {
            MovementPlan.loadExample()
            click(item("navBlocks"))
            verify(item("blocksModule").visible)
            click(item("navCode"))
            verify(item("codeModule").visible)
            compare(findChild(window.contentItem, "findBar").visible, false)
            keyClick(Qt.Key_F, Qt.ControlModifier)
            verify(item("findBar").visible, "the find bar opened")
            verify(item("findField").activeFocus, "the find field has the keyboard")
        }
    }

    // A part needed while the background is still making it is made at once, whole: with its
    // name and with the bindings it is made with, which keep following the navigation.
    function test_aPartNeededWhileBeingMadeIsWhole_data() {
        return [
            { tag: "the Blocks module", part: 0, name: "blocksModule", use: "blocks" },
            { tag: "the robot dialog", part: 1, name: "robotDialog", use: "robot" },
            { tag: "the Code module", part: 2, name: "codeModule", use: "code" },
            { tag: "the question about unsaved changes", part: 3, name: "saveQuestion", use: "question" },
        ]
    }

    function test_aPartNeededWhileBeingMadeIsWhole(data) {
        openApp(false)
        showApp()
        verify(shell.firstFrameShown)
        const part = shell.deferredParts[data.part]
        part.prepare()
        verify(part.making, "the part is being made in the background")
        compare(findChild(window.contentItem, data.name), null)
        MovementPlan.loadExample()
        if (data.use === "robot") {
            click(item("navRobot"))
            verify(item("robotDialog").opened)
            keyClick(Qt.Key_Escape)
            compare(item("robotDialog").opened, false)
        } else if (data.use === "question") {
            keyClick(Qt.Key_N, Qt.ControlModifier)
            const question = item("saveQuestion")
            verify(question.opened)
            compare(question.title, "Save changes to “" + ProjectDocument.fileName + "”?")
            keyClick(Qt.Key_Escape)
            compare(question.opened, false)
            compare(MovementPlan.blockCount, 5)
        } else {
            click(item("navBlocks"))
            if (data.use === "code")
                click(item("navCode"))
            const module = item(data.name)
            verify(module.visible)
            click(item("navHome"))
            compare(module.visible, false, "the module hides when another one is shown")
            click(item("navBlocks"))
            if (data.use === "code")
                click(item("navCode"))
            verify(module.visible)
            compare(item(data.name), module, "the same module on every visit")
        }
        verify(!part.making)
        // The making in the background that was overtaken leaves no second part behind.
        wait(50)
        compare(part.item, findChild(window.contentItem, data.name))
    }
}
