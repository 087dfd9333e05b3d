import QtQuick
import QtTest
import TolvekArm

TestCase {
    name: "MovementPlan"

    SignalSpy { id: planSpy; target: MovementPlan; signalName: "planChanged" }
    SignalSpy { id: insertSpy; target: MovementPlan.blocks; signalName: "rowsInserted" }
    SignalSpy { id: removeSpy; target: MovementPlan.blocks; signalName: "rowsRemoved" }
    SignalSpy { id: dataSpy; target: MovementPlan.blocks; signalName: "dataChanged" }

    function init() {
        RobotLibrary.resetHardwareToDefaults()
        MovementPlan.clear()
        for (const spy of [planSpy, insertSpy, removeSpy, dataSpy])
            spy.clear()
    }

    function field(blockId, key) {
        return MovementPlan.block(blockId)[key]
    }

    function test_openingTargets() {
        const first = MovementPlan.nextBlockId
        const a1 = MovementPlan.addBlock("axis1", 0)
        compare(a1, first)
        compare(field(a1, "targetAngle"), 120)  // up from 90
        compare(MovementPlan.effectiveDuration(a1), 0.128)
        compare(MovementPlan.directionOf(a1), "up")
        compare(field(a1, "naturalDuration"), true)
        compare(field(a1, "duration"), 1)
        // Up would bring the Axis-2/Axis-3 spread down to 30°, so Axis-2 goes down.
        const a2 = MovementPlan.addBlock("axis2", 0)
        compare(field(a2, "targetAngle"), 30)
        compare(field(MovementPlan.addBlock("axis3", 0), "targetAngle"), 150)
        const g = MovementPlan.addBlock("gripper", 0)
        compare(field(g, "commandId"), "grip")
        compare(field(g, "targetAngle"), 0)
        compare(field(g, "role"), "gripper")
        compare(MovementPlan.effectiveDuration(g), 0.383)
        compare(MovementPlan.directionOf(g), "down")
        // The next Axis-2 block starts from the previous target.
        const next = MovementPlan.addBlock("axis2", 1)
        compare(MovementPlan.startAngleOf(next), 30)
        compare(field(next, "targetAngle"), 60)
        compare(MovementPlan.errorCount, 0)
        // One row insertion and one notification per new block, with its target already chosen.
        compare(insertSpy.count, 5)
        compare(planSpy.count, 5)
    }

    function test_addBlockEdges() {
        const revision = MovementPlan.revision
        const next = MovementPlan.nextBlockId
        compare(MovementPlan.addBlock("wrist", 0), -1)
        compare([MovementPlan.nextBlockId, MovementPlan.revision, planSpy.count], [next, revision, 0])
        const id = MovementPlan.addBlock("axis1", -2)
        compare(field(id, "startTime"), 0)
        compare(MovementPlan.addBlock("axis1", NaN) > 0, true)
    }

    function test_duplicate() {
        const a1 = MovementPlan.addBlock("axis1", 0)
        planSpy.clear()
        const copy = MovementPlan.duplicateBlock(a1)
        compare(copy, a1 + 1)
        compare(field(copy, "startTime"), 0.128)
        compare(field(copy, "targetAngle"), 120)
        compare(MovementPlan.startAngleOf(copy), 120)
        compare(MovementPlan.effectiveDuration(copy), 0.05)
        compare(MovementPlan.directionOf(copy), "hold")
        compare(planSpy.count, 1)
        compare(MovementPlan.duplicateBlock(9999), -1)
        compare(planSpy.count, 1)
    }

    function test_setters_data() {
        return [
            { tag: "angle above the servo range", call: b => MovementPlan.setTargetAngle(b, 200), key: "targetAngle", expected: 180 },
            { tag: "angle rounded", call: b => MovementPlan.setTargetAngle(b, 12.34), key: "targetAngle", expected: 12.3 },
            { tag: "angle below the servo range", call: b => MovementPlan.setTargetAngle(b, -5), key: "targetAngle", expected: 0 },
            { tag: "duration below minimum", call: b => MovementPlan.setDuration(b, 0.01), key: "duration", expected: 0.05 },
            { tag: "duration above maximum", call: b => MovementPlan.setDuration(b, 75), key: "duration", expected: 60 },
            { tag: "duration rounded", call: b => MovementPlan.setDuration(b, 1.234), key: "duration", expected: 1.23 },
            { tag: "start negative", call: b => MovementPlan.setStartTime(b, -3), key: "startTime", expected: 0 },
            { tag: "start rounded", call: b => MovementPlan.setStartTime(b, 2.345), key: "startTime", expected: 2.35 }
        ]
    }

    function test_setters(data) {
        const id = MovementPlan.addBlock("axis1", 0)
        planSpy.clear()
        data.call(id)
        compare(field(id, data.key), data.expected)
        compare(planSpy.count, 1)
        if (data.key === "duration")
            compare(field(id, "naturalDuration"), false)
    }

    function test_naturalDurationToggle() {
        const id = MovementPlan.addBlock("axis1", 0)
        MovementPlan.setNaturalDuration(id, false)
        compare(field(id, "duration"), 0.13)
        compare(field(id, "naturalDuration"), false)
        compare(MovementPlan.effectiveDuration(id), 0.13)
        MovementPlan.setDuration(id, 4)
        MovementPlan.setNaturalDuration(id, true)
        compare(field(id, "duration"), 4)
        compare(MovementPlan.effectiveDuration(id), 0.128)
        planSpy.clear()
        MovementPlan.setNaturalDuration(id, true)  // unchanged flag still notifies
        compare(planSpy.count, 1)
    }

    function test_gripperCommand() {
        const axis = MovementPlan.addBlock("axis1", 0)
        const grip = MovementPlan.addBlock("gripper", 0)
        planSpy.clear()
        MovementPlan.setGripperCommand(axis, "release")
        compare(planSpy.count, 0)
        compare(field(axis, "commandId"), "")
        MovementPlan.setGripperCommand(grip, "release")
        compare([field(grip, "commandId"), field(grip, "targetAngle")], ["release", 90])
        compare(planSpy.count, 1)
        MovementPlan.setGripperCommand(grip, "squeeze")  // unknown: the first command
        compare(field(grip, "commandId"), "grip")
    }

    function test_absentBlocks() {
        const revision = MovementPlan.revision
        MovementPlan.removeBlock(777)
        MovementPlan.setTargetAngle(777, 10)
        MovementPlan.setDuration(777, 1)
        MovementPlan.setNaturalDuration(777, false)
        MovementPlan.setStartTime(777, 1)
        MovementPlan.setGripperCommand(777, "grip")
        MovementPlan.setProperty(777, "startTime", 3)
        compare([MovementPlan.revision, planSpy.count], [revision, 0])
        compare(MovementPlan.indexOf(777), -1)
        compare(MovementPlan.block(777), undefined)
        compare([MovementPlan.resolvedTarget(777), MovementPlan.startAngleOf(777),
                 MovementPlan.effectiveDuration(777)], [0, 0, 0])
        compare(MovementPlan.directionOf(777), "hold")
        compare(MovementPlan.issuesForBlock(777), [])
    }

    function test_validationMarksOnlyErrors() {
        const a1 = MovementPlan.addBlock("axis1", 0)
        MovementPlan.setDuration(a1, 60)
        MovementPlan.setProperty(a1, "duration", 61)  // only a warning
        compare(MovementPlan.warningCount, 1)
        compare(field(a1, "invalid"), false)
        compare(MovementPlan.issuesForBlock(a1).map(i => i.code), ["long-duration"])
        const other = MovementPlan.addBlock("axis1", 0)
        compare(MovementPlan.errorCount, 1)
        compare(MovementPlan.valid, false)
        compare([field(a1, "invalid"), field(other, "invalid")], [true, true])
        compare(MovementPlan.issuesForBlock(other).map(i => i.code), ["same-axis-overlap"])
        MovementPlan.removeBlock(other)
        compare(field(a1, "invalid"), false)
        compare(MovementPlan.valid, true)
    }

    function test_mechLimitIsReportedNotApplied() {
        const a1 = MovementPlan.addBlock("axis1", 0)
        RobotLibrary.setJointProperty("axis1", "mechMax", 100)
        MovementPlan.setTargetAngle(a1, 150)
        compare(field(a1, "targetAngle"), 150)
        compare(MovementPlan.issuesForBlock(a1)[0].code, "angle-out-of-mech-range")
    }

    function test_loadExample() {
        MovementPlan.addBlock("axis3", 4)
        MovementPlan.loadExample()
        const rows = []
        for (let i = 0; i < MovementPlan.blocks.count; ++i) {
            const b = MovementPlan.blocks.get(i)
            rows.push([b.blockId, b.jointId, b.startTime, MovementPlan.resolvedTarget(b.blockId),
                       b.duration, b.naturalDuration].join(" "))
        }
        compare(rows, ["1 axis1 0 60 6 false", "2 axis2 0 100 10 false", "3 axis3 0 160 10 false",
                       "4 axis1 7 120 3 false", "5 gripper 10.5 0 1 false"])
        compare([MovementPlan.errorCount, MovementPlan.warningCount, MovementPlan.endTime], [0, 0, 11.5])
        compare(MovementPlan.blockCount, 5)
        compare(MovementPlan.nextBlockId, 6)
        // Editing the hardware re-validates at once.
        const revision = MovementPlan.revision
        RobotLibrary.setJointProperty("axis2", "mechMax", 90)
        verify(MovementPlan.revision > revision)
        compare(field(2, "invalid"), true)
        compare(MovementPlan.issuesForBlock(2)[0].code, "angle-out-of-mech-range")
    }

    function test_clearKeepsIds() {
        MovementPlan.addBlock("axis1", 0)
        const next = MovementPlan.nextBlockId
        planSpy.clear()
        MovementPlan.clear()
        MovementPlan.clear()  // also on an empty list
        compare(planSpy.count, 2)
        compare(MovementPlan.blockCount, 0)
        compare(MovementPlan.addBlock("axis1", 0), next)
    }

    function test_preciseRowSignals() {
        const id = MovementPlan.addBlock("axis1", 0)
        dataSpy.clear()
        MovementPlan.setStartTime(id, 2)
        compare(dataSpy.count, 1)
        MovementPlan.removeBlock(id)
        compare(removeSpy.count, 1)
    }

    function test_generateCode() {
        MovementPlan.loadExample()
        const revision = MovementPlan.revision
        const good = MovementPlan.generateCode()
        compare(good.ok, true)
        verify(good.code.indexOf("SEQUENCE_DURATION_MS = 11500UL") > 0)
        compare(good.code[good.code.length - 1], "\n")
        MovementPlan.setProperty(4, "duration", 61)  // a warning
        MovementPlan.addBlock("axis1", 0)            // an overlap error
        const bad = MovementPlan.generateCode()
        compare(bad.ok, false)
        verify(bad.code.startsWith("/*\n * NO CODE GENERATED"))
        compare(bad.issues.map(i => i.severity).sort(), ["error", "warning"])
        compare(MovementPlan.revision, revision + 2)
    }

    // What the board cannot run is an error of the plan, so the Blocks workspace, the total-time
    // pill and the Code view agree: the plan is invalid with the issue, and the Code view shows
    // the rejection notice with the same issue.
    function test_boardLimitsAreValidationErrors_data() {
        return [
            { tag: "past the board's clock", code: "beyond-board-clock", blamed: true,
              setup: function () {
                  const id = MovementPlan.addBlock("axis1", 0)
                  MovementPlan.setStartTime(id, 5e6)  // about 58 days
                  return [id]
              } },
            { tag: "start delay and sequence past the clock", code: "beyond-board-clock", blamed: true,
              setup: function () {
                  RobotLibrary.setModelProperty("startDelayMs", 60000)
                  const id = MovementPlan.addBlock("gripper", 0)
                  MovementPlan.setStartTime(id, 4294967295 / 1000 - 30)
                  return [id]
              } },
            { tag: "3400 rows", code: "sketch-too-large", blamed: false,
              setup: function () {
                  for (let i = 0; i < 3400; ++i)
                      MovementPlan.addBlock("gripper", i * 0.5)
                  return []
              } },
        ]
    }

    function test_boardLimitsAreValidationErrors(data) {
        const blamed = data.setup()
        compare(MovementPlan.valid, false)
        const issue = MovementPlan.issues.find(i => i.code === data.code)
        verify(issue !== undefined, data.code)
        compare(issue.severity, "error")
        compare(issue.blockIds, data.blamed ? blamed : [])
        compare(MovementPlan.errorCount, 1)
        const result = MovementPlan.generateCode()
        compare(result.ok, false)
        verify(result.code.startsWith("/*\n * NO CODE GENERATED"))
        verify(result.code.indexOf(" * 1. " + issue.title + "\n *    " + issue.message) > 0)
        compare(result.issues.map(i => i.code), [data.code])
    }

    // No operation stores a number that is not finite, nor changes a block's id: such a call
    // changes nothing and notifies nothing.
    function test_valuesThatCannotBeStoredChangeNothing_data() {
        return [
            { tag: "duration NaN", call: b => MovementPlan.setDuration(b, NaN) },
            { tag: "duration infinite", call: b => MovementPlan.setDuration(b, Infinity) },
            { tag: "duration -Infinity", call: b => MovementPlan.setDuration(b, -Infinity) },
            { tag: "target NaN", call: b => MovementPlan.setTargetAngle(b, NaN) },
            { tag: "target infinite", call: b => MovementPlan.setTargetAngle(b, Infinity) },
            { tag: "start NaN", call: b => MovementPlan.setStartTime(b, NaN) },
            { tag: "start infinite", call: b => MovementPlan.setStartTime(b, Infinity) },
            { tag: "property start infinite", call: b => MovementPlan.setProperty(b, "startTime", Infinity) },
            { tag: "property duration NaN", call: b => MovementPlan.setProperty(b, "duration", NaN) },
            { tag: "property target as text", call: b => MovementPlan.setProperty(b, "targetAngle", "90") },
            { tag: "property target nothing", call: b => MovementPlan.setProperty(b, "targetAngle", undefined) },
            { tag: "property natural as text", call: b => MovementPlan.setProperty(b, "naturalDuration", "false") },
            { tag: "property joint as number", call: b => MovementPlan.setProperty(b, "jointId", 2) },
            { tag: "property block id", call: b => MovementPlan.setProperty(b, "blockId", 99) },
            { tag: "property invalid", call: b => MovementPlan.setProperty(b, "invalid", true) },
            { tag: "property unknown", call: b => MovementPlan.setProperty(b, "speed", 3) },
        ]
    }

    function test_valuesThatCannotBeStoredChangeNothing(data) {
        const id = MovementPlan.addBlock("axis1", 1)
        const before = MovementPlan.block(id)
        const revision = MovementPlan.revision
        planSpy.clear()
        data.call(id)
        compare(MovementPlan.block(id), before)
        compare(MovementPlan.indexOf(99), -1)
        compare([MovementPlan.revision, planSpy.count], [revision, 0])
    }

    function test_startTimesThatAreNotFiniteCountAsZero() {
        compare(field(MovementPlan.addBlock("axis1", NaN), "startTime"), 0)
        compare(field(MovementPlan.addBlock("axis2", Infinity), "startTime"), 0)
    }

    function test_executionOrder() {
        const g = MovementPlan.addBlock("gripper", 0)
        const a3 = MovementPlan.addBlock("axis3", 0)
        const a1 = MovementPlan.addBlock("axis1", 0.0000005)  // simultaneous within 1e-6 s
        const late = MovementPlan.addBlock("axis1", 0.01)
        const early = MovementPlan.addBlock("axis2", 0.005)
        compare(MovementPlan.executionOrder(), [a1, a3, g, early, late])
    }
}
