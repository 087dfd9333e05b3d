import QtQuick
import QtTest
import TolvekArm

TestCase {
    name: "ViewState"

    SignalSpy { id: dropSpy; target: DragState; signalName: "dropRequested" }

    // What a drop handler sees while dropRequested is delivered.
    property var seenDuringDrop: null
    Connections {
        target: DragState
        function onDropRequested() {
            seenDuringDrop = [DragState.dragKind, DragState.dragJointId, DragState.dragBlockId,
                              DragState.dragX, DragState.dragY, DragState.dragging]
        }
    }

    function init() {
        RobotLibrary.resetHardwareToDefaults()
        MovementPlan.clear()
        DragState.cancelDrag()
        Sketch.clearCode()
        Selection.clearSelection()
        TimelineViewport.snapEnabled = true
        Navigation.showModule("home")
        dropSpy.clear()
        seenDuringDrop = null
    }

    function test_initialValues() {
        compare([Navigation.moduleHome, Navigation.moduleBlocks, Navigation.moduleCode], ["home", "blocks", "code"])
        compare([TimelineViewport.maxPixelsPerSecond, TimelineViewport.minimumSpan, TimelineViewport.snapSeconds], [260, 20, 0.1])
        // The lowest zoom puts the board clock's whole run (2^32 − 1 − 20 ms) into 200 px.
        fuzzyCompare(TimelineViewport.minPixelsPerSecond * (4294967295 - 20) / 1000, 200, 1e-9)
        compare([DragState.dragNone, DragState.dragPalette, DragState.dragBlock], ["", "palette", "block"])
        compare(TimelineViewport.pixelsPerSecond, 72)
    }

    function test_navigation() {
        compare(Navigation.currentModule, "home")
        compare(Navigation.blocksSectionActive, false)
        Navigation.showModule("blocks")
        compare(Navigation.blocksSectionActive, true)
        compare(Sketch.codeUpToDate, false)
        Navigation.showModule("code")  // outdated: regenerates in the same call
        compare(Navigation.blocksSectionActive, true)
        compare(Sketch.codeUpToDate, true)
        compare(Sketch.codeValid, true)
        verify(/^\d\d:\d\d:\d\d$/.test(Sketch.codeGeneratedAt))
        verify(Sketch.generatedCode.length > 0)
        // Already on "code": nothing happens, even with an outdated cache.
        MovementPlan.addBlock("axis1", 0)
        compare(Sketch.codeUpToDate, false)
        Navigation.showModule("code")
        compare(Sketch.codeUpToDate, false)
        // An up-to-date cache is kept when the module is opened again.
        Sketch.regenerateCode()
        const text = Sketch.generatedCode
        Navigation.showModule("blocks")
        Navigation.showModule("code")
        compare(Sketch.generatedCode, text)
    }

    function test_cache() {
        MovementPlan.addBlock("axis1", 0)
        MovementPlan.addBlock("axis1", 0)  // overlap: the plan is invalid
        const revision = MovementPlan.revision
        Sketch.regenerateCode()
        compare(Sketch.codeValid, false)
        compare(Sketch.codeUpToDate, true)  // regeneration emits no planChanged
        compare(MovementPlan.revision, revision)
        verify(Sketch.generatedCode.indexOf("NO CODE GENERATED") > 0)
        const text = Sketch.generatedCode
        RobotLibrary.setModelProperty("startDelayMs", 1000)  // a model change outdates the cache
        compare(Sketch.codeUpToDate, false)
        compare(Sketch.generatedCode, text)
        Sketch.clearCode()
        compare([Sketch.generatedCode, Sketch.codeValid, Sketch.codeUpToDate, Sketch.codeGeneratedAt],
                ["", false, false, ""])
        Navigation.showModule("code")
        compare(Sketch.codeUpToDate, true)
    }

    function test_selectionFollowsThePlan() {
        const a = MovementPlan.addBlock("axis1", 0)
        const b = MovementPlan.addBlock("axis2", 0)
        Selection.selectBlock(a)
        MovementPlan.removeBlock(b)
        compare(Selection.selectedBlockId, a)
        MovementPlan.removeBlock(a)
        compare(Selection.selectedBlockId, -1)
        Selection.selectBlock(424242)  // not checked
        compare(Selection.selectedBlockId, 424242)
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
        TimelineViewport.snapEnabled = data.enabled
        fuzzyCompare(TimelineViewport.snap(data.input), data.expected, 1e-9)
    }

    function test_dragProtocol() {
        const order = []
        const watcher = Qt.createQmlObject(`
            import QtQuick
            import TolvekArm
            Connections {
                target: DragState
                property var log
                function onDragKindChanged() {
                    if (DragState.dragging)
                        log.push([DragState.dragKind, DragState.dragJointId, DragState.dragBlockId, DragState.dragX])
                }
            }`, this)
        watcher.log = order
        DragState.beginBlockDrag(7, "axis2", 10, 20)
        DragState.updateDrag(30, 40)
        compare(DragState.dragging, true)
        DragState.finishDrag()
        compare(dropSpy.count, 1)
        compare(seenDuringDrop, ["block", "axis2", 7, 30, 40, true])
        compare([DragState.dragKind, DragState.dragJointId, DragState.dragBlockId, DragState.dragging],
                ["", "", -1, false])
        compare([DragState.dragX, DragState.dragY], [30, 40])  // the last position stays
        DragState.beginPaletteDrag("gripper", 5, 6)
        compare(DragState.dragBlockId, -1)
        DragState.cancelDrag()
        compare(dropSpy.count, 1)  // a cancelled drag delivers nothing
        // The kind is written last: its watchers already see the rest of the new drag.
        compare(watcher.log, [["block", "axis2", 7, 10], ["palette", "gripper", -1, 5]])
        watcher.destroy()
    }

    function test_finishAndCancelWithoutDrag() {
        DragState.finishDrag()
        DragState.cancelDrag()
        compare(dropSpy.count, 0)
        compare(DragState.dragging, false)
    }
}
