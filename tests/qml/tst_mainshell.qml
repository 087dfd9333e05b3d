import QtQuick
import QtTest
import TolvekArm
import Orvane

TestCase {
    id: testCase
    name: "MainShell"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    property var window: null

    function init() {
        RobotLibrary.resetHardwareToDefaults()
        MovementPlan.clear()
        DragState.cancelDrag()
        Sketch.clearCode()
        Navigation.showModule("home")
        window = createTemporaryObject(appComponent, testCase)
        verify(window)
        // The parts the window does not show at start are made now rather than in the background.
        item("mainShell").makeAllParts()
        waitForRendering(window.contentItem)
    }

    function item(name) {
        const found = findChild(window.contentItem, name)
        verify(found, name)
        return found
    }

    function clickItem(target) {
        mouseClick(target, target.width / 2, target.height / 2)
    }

    function test_railFollowsTheModule() {
        const home = item("navHome"), blocks = item("navBlocks"), code = item("navCode")
        compare([home.active, blocks.active, code.visible], [true, false, false])
        compare(item("homeModule").visible, true)
        clickItem(blocks)
        compare(Navigation.currentModule, "blocks")
        compare([home.active, blocks.active, code.visible], [false, true, true])
        tryCompare(code, "y", blocks.y + blocks.height + 2)  // directly under Blocks
        compare([item("homeModule").visible, item("blocksModule").visible], [false, true])
        clickItem(code)
        compare(Navigation.currentModule, "code")
        compare([code.active, item("codeModule").visible], [true, true])
        compare(code.height, 48)
        clickItem(home)
        compare(code.visible, false)
    }

    function test_outdatedDot() {
        const dot = item("outdatedDot")
        const code = item("navCode")
        clickItem(item("navBlocks"))
        compare(dot.visible, false)  // an empty plan never shows it
        MovementPlan.addBlock("axis1", 0)
        compare(dot.visible, true)
        compare(String(code.accent), String(Theme.warning))
        clickItem(code)  // opening Code regenerates
        compare(Sketch.codeUpToDate, true)
        compare(dot.visible, false)
        compare(String(code.accent), String(Theme.accent))
        RobotLibrary.setModelProperty("startDelayMs", 500)  // a hardware edit outdates it
        compare(dot.visible, true)
        compare(String(code.accent), String(Theme.warning))
        MovementPlan.clear()
        compare(dot.visible, false)
    }

    function test_modelNameIsElided() {
        const label = item("modelName")
        const rail = item("navSidebar")
        RobotLibrary.setModelProperty("name", "A very long robot model name that cannot fit")
        compare(label.text, "A very long robot model name that cannot fit")
        verify(label.truncated)
        compare(rail.width, 92)
    }

    function test_robotEntryOpensTheDialog() {
        const dialog = item("robotDialog")
        compare(dialog.visible, false)
        clickItem(item("navRobot"))
        compare(dialog.visible, true)
        // The dialog covers the rail too, above the proxy and the ghost (in its layer of the shell).
        const corner = dialog.mapToItem(window.contentItem, 0, 0)
        compare([corner.x, corner.y, dialog.width, dialog.height], [0, 0, window.width, window.height])
        const layer = dialog.parent
        compare(layer.parent, item("mainShell"))
        verify(layer.z > item("dragGhost").z && item("dragGhost").z > item("dragProxy").z)
        dialog.close()
    }

    Component {
        id: dropTarget
        DropArea {
            property var seen: []
            keys: ["tolvekarm.palette"]
            onDropped: drop => {
                seen.push({ keys: drop.keys.join(","), x: drop.x, y: drop.y, kind: DragState.dragKind,
                            joint: DragState.dragJointId, block: DragState.dragBlockId })
                drop.accept()
            }
        }
    }

    Component {
        id: dragSource
        // A stand-in for a palette chip: reports the pointer to DragState in scene coordinates.
        MouseArea {
            property string jointId: "axis2"
            onPressed: mouse => {
                const p = mapToItem(null, mouse.x, mouse.y)
                DragState.beginPaletteDrag(jointId, p.x, p.y)
            }
            onPositionChanged: mouse => {
                const p = mapToItem(null, mouse.x, mouse.y)
                DragState.updateDrag(p.x, p.y)
            }
            onReleased: DragState.finishDrag()
        }
    }

    function test_dragProtocolRoundTrip() {
        const shell = item("mainShell")
        const area = createTemporaryObject(dropTarget, shell, { x: 400, y: 300, width: 200, height: 100, z: 10 })
        const source = createTemporaryObject(dragSource, shell, { x: 150, y: 150, width: 40, height: 40, z: 10 })
        const ghost = item("dragGhost")
        mousePress(source, 10, 10)
        compare(DragState.dragging, true)
        mouseMove(source, 300, 200)  // scene (450, 350): inside the drop area
        compare([DragState.dragX, DragState.dragY], [450, 350])
        verify(ghost.visible)
        compare([ghost.x, ghost.y], [462, 362])
        tryCompare(area, "containsDrag", true)
        mouseRelease(source, 300, 200)
        compare(area.seen.length, 1)
        const drop = area.seen[0]
        compare(drop.keys, "tolvekarm.palette")
        compare([drop.x, drop.y], [50, 50])
        compare([drop.kind, drop.joint, drop.block], ["palette", "axis2", -1])
        compare([DragState.dragging, DragState.dragKind, DragState.dragJointId], [false, "", ""])
        verify(!ghost.visible)
    }

    function test_blockKeyIsRefusedByPaletteTargets() {
        const shell = item("mainShell")
        const area = createTemporaryObject(dropTarget, shell, { x: 400, y: 300, width: 200, height: 100, z: 10 })
        DragState.beginBlockDrag(3, "axis1", 450, 350)
        compare(item("dragProxy").Drag.keys.join(","), "tolvekarm.block")
        compare(item("dragProxy").Drag.active, true)
        DragState.finishDrag()
        compare(area.seen.length, 0)
        compare(DragState.dragging, false)
    }
}
