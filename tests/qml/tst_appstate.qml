import QtQuick
import QtTest
import TolvekArm

TestCase {
    name: "AppState"

    SignalSpy { id: dropSpy; target: AppState; signalName: "dropRequested" }

    // What a drop handler sees while dropRequested is delivered.
    property var seenDuringDrop: null
    Connections {
        target: AppState
        function onDropRequested() {
            seenDuringDrop = [AppState.dragKind, AppState.dragJointId, AppState.dragBlockId,
                              AppState.dragX, AppState.dragY, AppState.dragging]
        }
    }

    function init() {
        RobotLibrary.resetHardwareToDefaults()
        MovementPlan.clear()
        AppState.cancelDrag()
        AppState.clearCode()
        AppState.clearSelection()
        AppState.snapEnabled = true
        AppState.showModule("home")
        dropSpy.clear()
        seenDuringDrop = null
    }

    function test_initialValues() {
        compare([AppState.moduleHome, AppState.moduleBlocks, AppState.moduleCode], ["home", "blocks", "code"])
        compare([AppState.maxPixelsPerSecond, AppState.minimumSpan, AppState.snapSeconds], [260, 20, 0.1])
        // The lowest zoom puts the board clock's whole run (2^32 − 1 − 20 ms) into 200 px.
        fuzzyCompare(AppState.minPixelsPerSecond * (4294967295 - 20) / 1000, 200, 1e-9)
        compare([AppState.dragNone, AppState.dragPalette, AppState.dragBlock], ["", "palette", "block"])
        compare(AppState.pixelsPerSecond, 72)
    }

    function test_navigation() {
        compare(AppState.currentModule, "home")
        compare(AppState.blocksSectionActive, false)
        AppState.showModule("blocks")
        compare(AppState.blocksSectionActive, true)
        compare(AppState.codeUpToDate, false)
        AppState.showModule("code")  // outdated: regenerates in the same call
        compare(AppState.blocksSectionActive, true)
        compare(AppState.codeUpToDate, true)
        compare(AppState.codeValid, true)
        verify(/^\d\d:\d\d:\d\d$/.test(AppState.codeGeneratedAt))
        verify(AppState.generatedCode.length > 0)
        // Already on "code": nothing happens, even with an outdated cache.
        MovementPlan.addBlock("axis1", 0)
        compare(AppState.codeUpToDate, false)
        AppState.showModule("code")
        compare(AppState.codeUpToDate, false)
        // An up-to-date cache is kept when the module is opened again.
        AppState.regenerateCode()
        const text = AppState.generatedCode
        AppState.showModule("blocks")
        AppState.showModule("code")
        compare(AppState.generatedCode, text)
    }

    function test_cache() {
        MovementPlan.addBlock("axis1", 0)
        MovementPlan.addBlock("axis1", 0)  // overlap: the plan is invalid
        const revision = MovementPlan.revision
        AppState.regenerateCode()
        compare(AppState.codeValid, false)
        compare(AppState.codeUpToDate, true)  // regeneration emits no planChanged
        compare(MovementPlan.revision, revision)
        verify(AppState.generatedCode.indexOf("NO CODE GENERATED") > 0)
        const text = AppState.generatedCode
        RobotLibrary.setModelProperty("startDelayMs", 1000)  // a model change outdates the cache
        compare(AppState.codeUpToDate, false)
        compare(AppState.generatedCode, text)
        AppState.clearCode()
        compare([AppState.generatedCode, AppState.codeValid, AppState.codeUpToDate, AppState.codeGeneratedAt],
                ["", false, false, ""])
        AppState.showModule("code")
        compare(AppState.codeUpToDate, true)
    }

    function test_selectionFollowsThePlan() {
        const a = MovementPlan.addBlock("axis1", 0)
        const b = MovementPlan.addBlock("axis2", 0)
        AppState.selectBlock(a)
        MovementPlan.removeBlock(b)
        compare(AppState.selectedBlockId, a)
        MovementPlan.removeBlock(a)
        compare(AppState.selectedBlockId, -1)
        AppState.selectBlock(424242)  // not checked
        compare(AppState.selectedBlockId, 424242)
    }

    function test_snap_data() {
        return [
            { tag: "negative", enabled: true, input: -0.3, expected: 0 },
            { tag: "down", enabled: true, input: 0.34, expected: 0.3 },
            { tag: "up", enabled: true, input: 0.36, expected: 0.4 },
            { tag: "drop at 2.26 s", enabled: true, input: 2.26, expected: 2.3 },
            { tag: "end to end example", enabled: true, input: 250 / 72, expected: 3.5 },
            { tag: "off", enabled: false, input: 1.234, expected: 1.234 },
            { tag: "off, negative", enabled: false, input: -1, expected: 0 }
        ]
    }

    function test_snap(data) {
        AppState.snapEnabled = data.enabled
        fuzzyCompare(AppState.snap(data.input), data.expected, 1e-9)
    }

    function test_dragProtocol() {
        const order = []
        const watcher = Qt.createQmlObject(`
            import QtQuick
            import TolvekArm
            Connections {
                target: AppState
                property var log
                function onDragKindChanged() {
                    if (AppState.dragging)
                        log.push([AppState.dragKind, AppState.dragJointId, AppState.dragBlockId, AppState.dragX])
                }
            }`, this)
        watcher.log = order
        AppState.beginBlockDrag(7, "axis2", 10, 20)
        AppState.updateDrag(30, 40)
        compare(AppState.dragging, true)
        AppState.finishDrag()
        compare(dropSpy.count, 1)
        compare(seenDuringDrop, ["block", "axis2", 7, 30, 40, true])
        compare([AppState.dragKind, AppState.dragJointId, AppState.dragBlockId, AppState.dragging],
                ["", "", -1, false])
        compare([AppState.dragX, AppState.dragY], [30, 40])  // the last position stays
        AppState.beginPaletteDrag("gripper", 5, 6)
        compare(AppState.dragBlockId, -1)
        AppState.cancelDrag()
        compare(dropSpy.count, 1)  // a cancelled drag delivers nothing
        // The kind is written last: its watchers already see the rest of the new drag.
        compare(watcher.log, [["block", "axis2", 7, 10], ["palette", "gripper", -1, 5]])
        watcher.destroy()
    }

    function test_finishAndCancelWithoutDrag() {
        AppState.finishDrag()
        AppState.cancelDrag()
        compare(dropSpy.count, 0)
        compare(AppState.dragging, false)
    }
}
