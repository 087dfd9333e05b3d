import QtQuick
import QtQuick.Controls.Basic
import QtTest
import TolvekArm
import Orvane.Blocks
import Orvane

// The block list, the block inspector, the validation panel and the issue row, driven with
// real pointer, wheel and key events: each panel on its own, and the panels in the real window
// at its default and its smallest size. The plan is set up through MovementPlan; everything the
// user does goes through the panels.
Item {
    id: root
    width: 1500
    height: 1000

    // Something else to click, to take the keyboard focus away from an entry field.
    TextField {
        id: elsewhere
        objectName: "elsewhere"
        x: 1300
        y: 960
        width: 150
        height: 30
    }

    TestCase {
        id: testCase
        name: "BlocksPanels"
        when: windowShown

        readonly property Component issueRowComponent: Component { IssueRow {} }
        readonly property Component validationComponent: Component { ValidationPanel {} }
        readonly property Component workspaceComponent: Component { BlockWorkspace {} }
        readonly property Component inspectorComponent: Component { BlockInspector {} }

        function init() {
            RobotLibrary.resetHardwareToDefaults()
            MovementPlan.clear()
            Selection.clearSelection()
            // The window tests below open the application's window; keys go to this one again.
            root.Window.window.requestActivate()
            tryCompare(root.Window.window, "active", true)
            elsewhere.forceActiveFocus()
            mouseMove(root, root.width - 2, root.height - 2)
        }

        // ---- helpers --------------------------------------------------------------------

        function create(component, props) {
            verify(component.status === Component.Ready, component.errorString())
            const item = createTemporaryObject(component, root, props)
            verify(item)
            return item
        }

        function createWorkspace(height) {
            return create(workspaceComponent, { x: 10, y: 10, width: 900, height: height || 600 })
        }

        function createInspector() {
            return create(inspectorComponent, { x: 930, y: 10, width: 407, height: 940 })
        }

        function createValidation(height) {
            return create(validationComponent, { x: 930, y: 10, width: 407, height: height || 400 })
        }

        function child(item, name) {
            const found = findChild(item, name)
            verify(found, "no item named " + name)
            return found
        }

        function polishPending(item) {
            if (isPolishScheduled(item))
                return true
            const children = item.children
            for (let i = 0; i < children.length; ++i) {
                if (polishPending(children[i]))
                    return true
            }
            return false
        }

        // Lets the lists and positioners lay out what the last change asked for.
        function settle() {
            tryVerify(() => !polishPending(root), 5000, "the layout settles")
        }

        function click(item) {
            settle()
            mouseClick(item)
        }

        // The card of a block, after the list has laid out its delegates.
        function cardOf(workspace, blockId) {
            settle()
            return child(workspace, "card" + blockId)
        }

        // `value` is `target` up to one pixel of the slider, and on the slider's step.
        function compareSliderValue(value, target, step) {
            verify(Math.abs(value - target) <= step + 1e-9, value + " is not about " + target)
            const steps = value / step
            verify(Math.abs(steps - Math.round(steps)) < 1e-6, value + " is not on a step of " + step)
        }

        function sameColor(actual, expected, what) {
            verify(Qt.colorEqual(actual, expected), what + ": " + actual + " is not " + expected)
        }

        // Clicks into a text field, selects its text and types `text` in its place.
        function typeInto(field, text) {
            click(field)
            verify(field.activeFocus, "the field did not take the focus")
            keyClick(Qt.Key_A, Qt.ControlModifier)
            for (const ch of text)
                keyClick(ch)
        }

        // Drags a ParameterSlider's handle to where the slider shows `value`.
        function dragSliderTo(parameterSlider, value) {
            settle()
            const slider = child(parameterSlider, "slider")
            const handle = child(parameterSlider, "handle")
            const ratio = (value - slider.from) / (slider.to - slider.from)
            const targetX = handle.width / 2 + ratio * (slider.width - handle.width)
            const y = slider.height / 2
            mousePress(slider, handle.x + handle.width / 2, y)
            mouseMove(slider, (handle.x + handle.width / 2 + targetX) / 2, y)
            mouseMove(slider, targetX, y)
            mouseRelease(slider, targetX, y)
        }

        function issueRecord(severity, hint, blockIds) {
            return {
                severity: severity,
                code: "test",
                title: "Axis-1: something",
                message: "What went wrong, with the values involved.",
                hint: hint,
                blockIds: blockIds,
                time: -1
            }
        }

        // Two Axis-1 blocks starting together: one overlap error naming both, lower id first.
        function makeOverlap() {
            const first = MovementPlan.addBlock("axis1", 0)
            const second = MovementPlan.addBlock("axis1", 0)
            return [first, second]
        }

        // ---- IssueRow -------------------------------------------------------------------

        function test_issueRow_looks_data() {
            return [
                { tag: "error with hint", severity: "error", hint: "Do this.", compact: false,
                  hintShown: true, tone: Theme.danger, fill: Theme.dangerSoft },
                { tag: "warning with hint", severity: "warning", hint: "Do that.", compact: false,
                  hintShown: true, tone: Theme.warning, fill: Theme.warningSoft },
                { tag: "compact leaves the hint out", severity: "error", hint: "Do this.", compact: true,
                  hintShown: false, tone: Theme.danger, fill: Theme.dangerSoft },
                { tag: "empty hint", severity: "error", hint: "", compact: false,
                  hintShown: false, tone: Theme.danger, fill: Theme.dangerSoft },
                { tag: "other severity looks like a warning", severity: "notice", hint: "", compact: false,
                  hintShown: false, tone: Theme.warning, fill: Theme.warningSoft },
            ]
        }

        function test_issueRow_looks(data) {
            const row = create(issueRowComponent, {
                x: 10, y: 10, width: 300,
                issue: issueRecord(data.severity, data.hint, []),
                compact: data.compact
            })
            const title = child(row, "title")
            const message = child(row, "message")
            const hint = child(row, "hint")
            compare(title.text, "Axis-1: something")
            sameColor(title.color, data.tone, "title")
            compare(message.text, "What went wrong, with the values involved.")
            compare(hint.visible, data.hintShown)
            if (data.hintShown)
                compare(hint.text, "→ " + data.hint)
            sameColor(row.color, data.fill, "fill")
            sameColor(row.border.color, Theme.fade(data.tone, 0.4), "border")
            sameColor(child(row, "stripe").color, data.tone, "stripe")
            compare(row.height, child(row, "textColumn").height + 16)

            settle()
            mouseMove(row, 40, row.height / 2)
            sameColor(row.color, Theme.blend(Theme.surfaceAlt, data.tone, 0.12), "hovered fill")
        }

        function test_issueRow_wraps_long_text() {
            const sentence = "A very long message that cannot fit on one line of a narrow row and has to wrap."
            const issue = issueRecord("error", "", [])
            issue.message = sentence + " " + sentence
            const row = create(issueRowComponent, { x: 10, y: 10, width: 200, issue: issue })
            const message = child(row, "message")
            verify(message.lineCount > 1)
            verify(message.width <= 200 - 14 - 8)
            settle()
            const before = row.height
            row.width = 600
            settle()
            verify(row.height < before, "a wider row is lower")
        }

        function test_issueRow_click_data() {
            return [
                { tag: "names blocks: selects the first", names: true },
                { tag: "names no block: changes nothing", names: false },
            ]
        }

        function test_issueRow_click(data) {
            const ids = makeOverlap()
            Selection.selectBlock(ids[0])
            const row = create(issueRowComponent, {
                x: 10, y: 10, width: 300,
                issue: issueRecord("error", "", data.names ? [ids[1], ids[0]] : [])
            })
            compare(child(row, "mouseArea").cursorShape,
                    data.names ? Qt.PointingHandCursor : Qt.ArrowCursor)
            click(row)
            compare(Selection.selectedBlockId, data.names ? ids[1] : ids[0])
            compare(MovementPlan.blockCount, 2)
        }

        // ---- ValidationPanel ------------------------------------------------------------

        function test_validation_states_data() {
            return [
                { tag: "empty plan", setup: function () {},
                  subtitle: "timeline is empty", accent: Theme.success, clean: true,
                  pill: "NOTHING TO CHECK", pillState: "neutral",
                  summary: "Add blocks to the timeline to start planning." },
                { tag: "empty plan whose start pose breaks a rule",
                  setup: function () { RobotLibrary.setJointProperty("axis2", "homeAngle", 100) },
                  subtitle: "timeline is empty", accent: Theme.danger, clean: false, rows: 1 },
                { tag: "valid plan", setup: function () { MovementPlan.loadExample() },
                  subtitle: "ready to convert", accent: Theme.success, clean: true,
                  pill: "PLAN IS VALID", pillState: "ok",
                  summary: "Servo limits and the 2 mechanical constraint(s) hold across the whole sequence, including simultaneous movements." },
                { tag: "valid plan, one rule disabled",
                  setup: function () {
                      MovementPlan.loadExample()
                      RobotLibrary.setConstraintProperty("axis2-not-above-axis3", "enabled", false)
                  },
                  subtitle: "ready to convert", accent: Theme.success, clean: true,
                  pill: "PLAN IS VALID", pillState: "ok",
                  summary: "Servo limits and the 2 mechanical constraint(s) hold across the whole sequence, including simultaneous movements." },
                { tag: "one error", setup: function () { makeOverlap() },
                  subtitle: "1 error", accent: Theme.danger, clean: false, rows: 1 },
                { tag: "two errors",
                  setup: function () {
                      makeOverlap()
                      MovementPlan.addBlock("gripper", 0)
                      MovementPlan.addBlock("gripper", 0)
                  },
                  subtitle: "2 errors", accent: Theme.danger, clean: false, rows: 2 },
                { tag: "warnings only",
                  setup: function () {
                      MovementPlan.setDuration(MovementPlan.addBlock("axis1", 0), 10)
                      RobotLibrary.setModelProperty("maxDuration", 5)
                  },
                  subtitle: "1 warning", accent: Theme.warning, clean: false, rows: 1 },
                { tag: "one error and two warnings",
                  setup: function () {
                      MovementPlan.setDuration(MovementPlan.addBlock("axis1", 0), 10)
                      MovementPlan.setDuration(MovementPlan.addBlock("axis1", 20), 10)
                      MovementPlan.addBlock("gripper", 0)
                      MovementPlan.addBlock("gripper", 0)
                      RobotLibrary.setModelProperty("maxDuration", 5)
                  },
                  subtitle: "1 error · 2 warnings", accent: Theme.danger, clean: false, rows: 3 },
            ]
        }

        function test_validation_states(data) {
            const panel = createValidation()
            data.setup()
            compare(panel.subtitle, data.subtitle)
            sameColor(panel.accent, data.accent, "accent")
            compare(child(panel, "cleanState").visible, data.clean)
            const list = child(panel, "issueList")
            compare(list.visible, !data.clean)
            if (data.clean) {
                const pill = child(panel, "statusPill")
                compare(pill.text, data.pill)
                compare(pill.state_, data.pillState)
                compare(child(panel, "summary").text, data.summary)
            } else {
                settle()
                compare(list.count, data.rows)
                const issues = MovementPlan.issues
                for (let i = 0; i < data.rows; ++i) {
                    const row = child(list, "issueRow" + i)
                    compare(row.issue.title, issues[i].title)
                    compare(row.compact, false)
                }
            }
        }

        function test_validation_follows_edits() {
            const panel = createValidation()
            const ids = makeOverlap()
            compare(panel.subtitle, "1 error")
            MovementPlan.setStartTime(ids[1], 5)
            compare(panel.subtitle, "ready to convert")
            compare(child(panel, "statusPill").text, "PLAN IS VALID")
            MovementPlan.clear()
            compare(panel.subtitle, "timeline is empty")
            compare(child(panel, "statusPill").text, "NOTHING TO CHECK")
        }

        function test_validation_row_click_selects_first_block() {
            const panel = createValidation()
            const ids = makeOverlap()
            // The start pose breaks the spread rule too: a finding that names no block.
            RobotLibrary.setJointProperty("axis2", "homeAngle", 100)
            Selection.selectBlock(ids[1])
            const list = child(panel, "issueList")
            settle()
            compare(list.count, 2)

            let overlapRow = null
            let poseRow = null
            for (let i = 0; i < list.count; ++i) {
                const row = child(list, "issueRow" + i)
                if (row.issue.blockIds.length > 0)
                    overlapRow = row
                else
                    poseRow = row
            }
            verify(overlapRow && poseRow)
            compare(overlapRow.issue.blockIds, ids)

            click(poseRow)
            compare(Selection.selectedBlockId, ids[1])
            click(overlapRow)
            compare(Selection.selectedBlockId, ids[0])
        }

        function test_validation_scroll_bar_only_when_rows_overflow_data() {
            return [
                { tag: "rows fit", blocks: 2, overflow: false },
                { tag: "rows overflow", blocks: 12, overflow: true },
            ]
        }

        function test_validation_scroll_bar_only_when_rows_overflow(data) {
            const panel = createValidation(240)
            for (let i = 0; i < data.blocks; ++i)
                MovementPlan.addBlock("axis1", 0)
            const list = child(panel, "issueList")
            settle()
            const bar = child(panel, "issueScrollBar")
            compare(bar.policy, data.overflow ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff)
            compare(child(list, "issueRow0").width, list.width - (data.overflow ? 12 : 0))
        }

        // ---- BlockWorkspace -------------------------------------------------------------

        function test_workspace_empty_state_loads_example() {
            const workspace = createWorkspace()
            compare(workspace.subtitle, "0 blocks · plan length 0.00 s")
            const empty = child(workspace, "emptyState")
            verify(empty.visible)
            verify(!child(workspace, "cardList").visible)
            compare(child(workspace, "emptyTitle").text, "No blocks yet")
            compare(child(workspace, "emptyHint").text,
                    "Drag a block from the palette onto a timeline track,\nor click a palette block to append one.")

            const button = child(workspace, "loadExampleButton")
            compare(button.text, "Load example sequence")
            click(button)

            compare(MovementPlan.blockCount, 5)
            verify(!empty.visible)
            verify(child(workspace, "cardList").visible)
            compare(workspace.subtitle, "5 blocks · plan length 11.50 s")
            compare(workspace.orderedIds, [1, 2, 3, 4, 5])
        }

        function test_workspace_subtitle_counts_data() {
            return [
                { tag: "one block", starts: [0], subtitle: "1 block · plan length 0.13 s" },
                { tag: "two blocks", starts: [0, 1], subtitle: "2 blocks · plan length 1.13 s" },
            ]
        }

        function test_workspace_subtitle_counts(data) {
            const workspace = createWorkspace()
            for (const start of data.starts)
                MovementPlan.addBlock("axis1", start)
            compare(workspace.subtitle, data.subtitle)
        }

        // Blocks are made in the given order; `expected` lists them (by that order) as the
        // list must show them.
        function test_workspace_execution_order_data() {
            return [
                { tag: "simultaneous starts list in joint order",
                  blocks: [["gripper", 1], ["axis3", 1], ["axis1", 1]], expected: [2, 1, 0] },
                { tag: "starts within 1e-6 s count as simultaneous",
                  blocks: [["axis3", 2], ["axis1", 2.0000005]], expected: [1, 0] },
                { tag: "starts 0.01 s apart list by time",
                  blocks: [["axis1", 2.01], ["axis3", 2]], expected: [1, 0] },
                { tag: "earlier start first whatever the creation order",
                  blocks: [["axis2", 5], ["axis2", 1], ["axis1", 3]], expected: [1, 2, 0] },
                { tag: "one joint starting together keeps creation order",
                  blocks: [["axis1", 3], ["axis1", 3]], expected: [0, 1] },
            ]
        }

        function test_workspace_execution_order(data) {
            const workspace = createWorkspace()
            const ids = data.blocks.map(b => MovementPlan.addBlock(b[0], b[1]))
            const expected = data.expected.map(i => ids[i])
            compare(workspace.orderedIds, expected)
            // The cards stand in that order from top to bottom.
            for (let i = 1; i < expected.length; ++i)
                verify(cardOf(workspace, expected[i - 1]).y < cardOf(workspace, expected[i]).y,
                       "card of block " + expected[i - 1] + " above block " + expected[i])
        }

        function test_workspace_example_order_and_first_card() {
            const workspace = createWorkspace()
            MovementPlan.loadExample()
            compare(workspace.orderedIds, [1, 2, 3, 4, 5])
            const names = [1, 2, 3, 4, 5].map(id => child(cardOf(workspace, id), "jointName").text)
            compare(names, ["Axis-1", "Axis-2", "Axis-3", "Axis-1", "Gripper"])
        }

        function test_card_readouts_data() {
            return [
                { tag: "example Axis-1", setup: function () { MovementPlan.loadExample(); return 1 },
                  name: "Axis-1", command: "Move to", from: "90°", mark: "↓", markTone: "accent",
                  to: "60°", time: "t 0.00 – 6.00 s", duration: "6.00 s" },
                { tag: "example gripper", setup: function () { MovementPlan.loadExample(); return 5 },
                  name: "Gripper", command: "Grip", from: "90°", mark: "↓", markTone: "accent",
                  to: "0°", time: "t 10.50 – 11.50 s", duration: "1.00 s" },
                { tag: "natural speed", setup: function () { return MovementPlan.addBlock("axis1", 0) },
                  name: "Axis-1", command: "Move to", from: "90°", mark: "↑", markTone: "accent",
                  to: "120°", time: "t 0.00 – 0.13 s", duration: "0.13 s  natural" },
                { tag: "hold",
                  setup: function () {
                      const id = MovementPlan.addBlock("axis1", 0)
                      MovementPlan.setTargetAngle(id, 90.04)
                      return id
                  },
                  name: "Axis-1", command: "Move to", from: "90°", mark: "•", markTone: "muted",
                  to: "90°", time: "t 0.00 – 0.05 s", duration: "0.05 s  natural" },
                { tag: "release command",
                  setup: function () {
                      const id = MovementPlan.addBlock("gripper", 2)
                      MovementPlan.setGripperCommand(id, "release")
                      return id
                  },
                  name: "Gripper", command: "Release", from: "90°", mark: "•", markTone: "muted",
                  to: "90°", time: "t 2.00 – 2.05 s", duration: "0.05 s  natural" },
                // A gripper block goes to its command's angle, whatever angle it stored earlier;
                // the card must not show a target the servo never goes to.
                { tag: "gripper with a stale stored angle",
                  setup: function () {
                      const id = MovementPlan.addBlock("gripper", 0)
                      MovementPlan.setProperty(id, "targetAngle", 45)
                      return id
                  },
                  name: "Gripper", command: "Grip", from: "90°", mark: "↓", markTone: "accent",
                  to: "0°", time: "t 0.00 – 0.38 s", duration: "0.38 s  natural" },
            ]
        }

        function test_card_readouts(data) {
            const workspace = createWorkspace()
            const id = data.setup()
            const card = cardOf(workspace, id)
            compare(child(card, "jointName").text, data.name)
            compare(child(card, "commandText").text, data.command)
            compare(child(card, "startAngle").text, data.from)
            const mark = child(card, "directionMark")
            compare(mark.text, data.mark)
            sameColor(mark.color, data.markTone === "muted" ? Theme.textMuted : card.accent, "mark")
            compare(child(card, "targetAngle").text, data.to)
            compare(child(card, "timeRange").text, data.time)
            compare(child(card, "durationText").text, data.duration)
        }

        function test_card_looks() {
            const workspace = createWorkspace()
            const ids = makeOverlap()
            const valid = MovementPlan.addBlock("axis2", 0)
            const accent = RobotLibrary.jointAccent("axis2")

            const card = cardOf(workspace, valid)
            sameColor(card.color, Theme.surface, "plain fill")
            sameColor(card.border.color, Theme.border, "plain border")
            sameColor(child(card, "stripe").color, accent, "plain stripe")
            sameColor(child(card, "targetAngle").color, Theme.textPrimary, "plain target")

            settle()
            mouseMove(card, 300, 20)
            tryVerify(() => Qt.colorEqual(card.color, Theme.surfaceAlt), 1000, "hovered fill")

            click(card)
            tryVerify(() => Qt.colorEqual(card.color, Theme.blend(Theme.surfaceAlt, accent, 0.16)),
                      1000, "selected fill")
            sameColor(card.border.color, accent, "selected border")

            // Named by an error: red whether selected or not.
            const bad = cardOf(workspace, ids[0])
            click(bad)
            for (const c of [bad, cardOf(workspace, ids[1])]) {
                sameColor(c.border.color, Theme.danger, "invalid border")
                sameColor(child(c, "stripe").color, Theme.danger, "invalid stripe")
                sameColor(child(c, "targetAngle").color, Theme.danger, "invalid target")
            }
            compare(child(bad, "mouseArea").cursorShape, Qt.PointingHandCursor)
        }

        function test_card_click_selects_and_double_click_duplicates() {
            const workspace = createWorkspace()
            MovementPlan.loadExample()

            click(cardOf(workspace, 3))
            compare(Selection.selectedBlockId, 3)

            const card = cardOf(workspace, 4)
            settle()
            mouseDoubleClickSequence(card, 200, 30)
            compare(MovementPlan.blockCount, 6)
            compare(Selection.selectedBlockId, 4, "the copy is not selected")
            const copy = MovementPlan.block(6)
            compare(copy.jointId, "axis1")
            compare(copy.startTime, 10, "the copy starts where the block ends")
            compare(copy.targetAngle, 120)
            compare(workspace.orderedIds, [1, 2, 3, 4, 6, 5])
            verify(cardOf(workspace, 4) === card, "the card survived")
            verify(cardOf(workspace, 6).y > card.y && cardOf(workspace, 6).y < cardOf(workspace, 5).y)
        }

        function test_card_survives_edits_and_moves_of_its_block() {
            const workspace = createWorkspace()
            MovementPlan.loadExample()
            const card = cardOf(workspace, 2)

            MovementPlan.setTargetAngle(2, 90)
            verify(cardOf(workspace, 2) === card)
            compare(child(card, "targetAngle").text, "90°")

            MovementPlan.setStartTime(2, 8)
            compare(workspace.orderedIds, [1, 3, 4, 2, 5])
            verify(cardOf(workspace, 2) === card, "a reorder keeps the card")
            verify(card.y > cardOf(workspace, 4).y)
            compare(child(card, "timeRange").text, "t 8.00 – 18.00 s")

            MovementPlan.removeBlock(3)
            verify(cardOf(workspace, 2) === card, "removing another block keeps the card")
            compare(workspace.orderedIds, [1, 4, 2, 5])
        }

        function test_workspace_scroll_bar_only_when_cards_overflow_data() {
            return [
                { tag: "cards fit", blocks: 2, overflow: false },
                { tag: "cards overflow", blocks: 9, overflow: true },
            ]
        }

        function test_workspace_scroll_bar_only_when_cards_overflow(data) {
            const workspace = createWorkspace(400)
            let id = -1
            for (let i = 0; i < data.blocks; ++i)
                id = MovementPlan.addBlock("axis1", i)
            const list = child(workspace, "cardList")
            settle()
            compare(child(workspace, "cardScrollBar").policy,
                    data.overflow ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff)
            compare(cardOf(workspace, id).width, list.width - (data.overflow ? 12 : 0))
        }

        function test_workspace_selection_elsewhere_brings_card_into_view() {
            const workspace = createWorkspace(300)
            let last = -1
            for (let i = 0; i < 12; ++i)
                last = MovementPlan.addBlock("axis2", i)
            const list = child(workspace, "cardList")
            compare(list.contentY, 0)
            Selection.selectBlock(last)
            const card = cardOf(workspace, last)
            verify(card.y >= list.contentY && card.y + card.height <= list.contentY + list.height,
                   "the selected card is visible")
        }

        // ---- BlockInspector -------------------------------------------------------------

        function test_inspector_empty_state_data() {
            return [
                { tag: "nothing selected", select: function () { return -1 } },
                { tag: "selected block is gone", select: function () { return 999 } },
                { tag: "joint of the block is missing",
                  select: function () {
                      // No edit gives a block a joint the model lacks; a block of a joint that
                      // is not there is the same to the inspector as one that is gone.
                      const id = MovementPlan.addBlock("axis1", 0)
                      MovementPlan.setProperty(id, "jointId", "wrist")
                      MovementPlan.removeBlock(id)
                      return id
                  } },
            ]
        }

        function test_inspector_empty_state(data) {
            const inspector = createInspector()
            Selection.selectBlock(data.select())
            compare(inspector.subtitle, "nothing selected")
            sameColor(inspector.accent, Theme.accent, "accent")
            const prompt = child(inspector, "emptyPrompt")
            verify(prompt.visible)
            compare(prompt.text,
                    "Select a block on the timeline or in the list to edit its target angle, duration and start time.")
            verify(!child(inspector, "editor").visible)
        }

        function test_inspector_axis_block() {
            const inspector = createInspector()
            MovementPlan.loadExample()
            Selection.selectBlock(1)

            compare(inspector.subtitle, "Axis-1 · #1")
            sameColor(inspector.accent, "#A78BFA", "accent")
            verify(!child(inspector, "emptyPrompt").visible)
            verify(child(inspector, "editor").visible)
            verify(!child(inspector, "commandSection").visible)
            verify(!child(inspector, "gripperNote").visible)
            verify(!child(inspector, "problemSection").visible)

            compare(child(inspector, "travelFrom").text, "from 90.0°")
            compare(child(inspector, "travelTo").text, "to 60.0°")
            compare(child(inspector, "travelAmount").text, "(30.0° travel)")

            const angle = child(inspector, "angleSlider")
            compare([angle.label, angle.suffix, angle.from, angle.to, angle.stepSize, angle.decimals],
                    ["ANGLE", "°", 0, 180, 1, 0])
            compare([angle.limitFrom, angle.limitTo, angle.value], [0, 180, 60])
            verify(angle.enabled)
            compare(angle.opacity, 1)

            compare(child(inspector, "durationHeader").hint, "explicit")
            verify(!child(inspector, "naturalCheck").checked)
            const seconds = child(inspector, "secondsSlider")
            compare([seconds.label, seconds.suffix, seconds.from, seconds.to, seconds.stepSize, seconds.decimals],
                    ["SECONDS", " s", 0.05, 60, 0.05, 2])
            compare(seconds.value, 6)
            verify(seconds.enabled)

            compare(child(inspector, "positionHeader").hint, "end at 6.00 s")
            const start = child(inspector, "startSlider")
            compare([start.label, start.suffix, start.from, start.to, start.stepSize, start.decimals],
                    ["START", " s", 0, 21.5, 0.05, 2])
            verify(start.enabled)
        }

        function test_inspector_gripper_commands() {
            const inspector = createInspector()
            MovementPlan.loadExample()
            Selection.selectBlock(5)
            const accent = RobotLibrary.jointAccent("gripper")

            verify(child(inspector, "commandSection").visible)
            verify(child(inspector, "gripperNote").visible)
            const angle = child(inspector, "angleSlider")
            verify(!angle.enabled)
            compare(angle.opacity, 0.5)

            const grip = child(inspector, "commandButton_grip")
            const release = child(inspector, "commandButton_release")
            compare(child(grip, "commandName").text, "Grip")
            compare(child(grip, "commandAngle").text, "0° absolute")
            compare(child(release, "commandName").text, "Release")
            compare(child(release, "commandAngle").text, "90° absolute")
            verify(grip.active && !release.active)
            sameColor(grip.color, Theme.blend(Theme.surfaceAlt, accent, 0.3), "active fill")
            sameColor(grip.border.color, accent, "active border")
            sameColor(release.border.color, Theme.border, "inactive border")

            click(release)
            compare(MovementPlan.block(5).commandId, "release")
            compare(MovementPlan.block(5).targetAngle, 90)
            verify(release.active && !grip.active)
            compare(child(inspector, "travelTo").text, "to 90.0°")
            compare(angle.value, 90)

            click(grip)
            compare(MovementPlan.block(5).commandId, "grip")
        }

        function test_inspector_angle_entry_data() {
            return [
                { tag: "inside the limits", mechMax: 180, typed: "45", stored: 45, outOfRange: false },
                { tag: "beyond the mechanical limits is kept and reported", mechMax: 150, typed: "170",
                  stored: 170, outOfRange: true },
                { tag: "beyond the command range is clamped", mechMax: 180, typed: "200", stored: 180,
                  outOfRange: false },
            ]
        }

        function test_inspector_angle_entry(data) {
            const inspector = createInspector()
            RobotLibrary.setJointProperty("axis1", "mechMax", data.mechMax)
            const id = MovementPlan.addBlock("axis1", 0)
            Selection.selectBlock(id)
            const angle = child(inspector, "angleSlider")
            compare([angle.from, angle.to], [0, 180], "the command range, not the mechanical one")
            compare(angle.limitTo, data.mechMax)

            typeInto(child(angle, "field"), data.typed)
            keyClick(Qt.Key_Return)
            compare(MovementPlan.block(id).targetAngle, data.stored)
            compare(angle.value, data.stored)
            compare(angle.outOfRange, data.outOfRange)
            compare(child(inspector, "travelTo").text, "to " + data.stored.toFixed(1) + "°")

            const problems = child(inspector, "problemSection")
            compare(problems.visible, data.outOfRange)
            if (data.outOfRange) {
                const row = child(problems, "problemRow0")
                compare(row.issue.title, "Axis-1: outside mechanical limits")
                verify(row.compact)
                verify(!child(row, "hint").visible)
            }
        }

        function test_inspector_angle_slider_drag() {
            const inspector = createInspector()
            const id = MovementPlan.addBlock("axis3", 0)
            Selection.selectBlock(id)
            const angle = child(inspector, "angleSlider")
            dragSliderTo(angle, 100)
            const stored = MovementPlan.block(id).targetAngle
            compareSliderValue(stored, 100, 1)
            compare(angle.value, stored)
            compare(child(inspector, "travelTo").text, "to " + stored.toFixed(1) + "°")
        }

        function test_inspector_duration_modes() {
            const inspector = createInspector()
            const id = MovementPlan.addBlock("axis1", 0)
            Selection.selectBlock(id)
            const header = child(inspector, "durationHeader")
            const check = child(inspector, "naturalCheck")
            const seconds = child(inspector, "secondsSlider")

            // Natural speed: the slider shows the natural length and cannot be used.
            compare(header.hint, "natural · 0.13 s")
            verify(check.checked)
            verify(!seconds.enabled)
            compare(seconds.opacity, 0.5)
            compare(child(seconds, "field").text, "0.13")

            // Off: the natural length is frozen as the explicit duration.
            click(check)
            compare(MovementPlan.block(id).naturalDuration, false)
            compare(MovementPlan.block(id).duration, 0.13)
            compare(header.hint, "explicit")
            verify(!check.checked)
            verify(seconds.enabled)
            compare(seconds.opacity, 1)

            typeInto(child(seconds, "field"), "2.5")
            keyClick(Qt.Key_Return)
            compare(MovementPlan.block(id).duration, 2.5)
            compare(child(inspector, "positionHeader").hint, "end at 2.50 s")

            dragSliderTo(seconds, 4)
            compareSliderValue(MovementPlan.block(id).duration, 4, 0.05)

            // On again: the natural length is used again.
            click(check)
            compare(MovementPlan.block(id).naturalDuration, true)
            verify(check.checked)
            compare(header.hint, "natural · 0.13 s")
            verify(!seconds.enabled)
        }

        // The SECONDS slider reaches the model's longest move, as the resize gesture does.
        function test_inspector_seconds_reach_the_longest_move() {
            const inspector = createInspector()
            const id = MovementPlan.addBlock("axis1", 0)
            MovementPlan.setDuration(id, 25)
            Selection.selectBlock(id)
            const seconds = child(inspector, "secondsSlider")
            compare(child(seconds, "field").text, "25.00")
            fuzzyCompare(child(seconds, "slider").position, (25 - 0.05) / (60 - 0.05), 1e-9)
            MovementPlan.setDuration(id, 60)
            compare(child(seconds, "slider").position, 1)
            compare(child(seconds, "field").text, "60.00")
        }

        function test_inspector_start_range_data() {
            return [
                { tag: "plan ends at 4 s", duration: 4, to: 20 },
                { tag: "plan ends at 30 s", duration: 30, to: 40 },
            ]
        }

        function test_inspector_start_range(data) {
            const inspector = createInspector()
            const id = MovementPlan.addBlock("axis1", 0)
            MovementPlan.setDuration(id, data.duration)
            Selection.selectBlock(id)
            compare(child(inspector, "startSlider").to, data.to)
        }

        function test_inspector_start_entry() {
            const inspector = createInspector()
            const id = MovementPlan.addBlock("axis1", 0)
            MovementPlan.setDuration(id, 1)
            Selection.selectBlock(id)
            const start = child(inspector, "startSlider")

            typeInto(child(start, "field"), "3.25")
            keyClick(Qt.Key_Return)
            compare(MovementPlan.block(id).startTime, 3.25, "no snapping in the inspector")
            compare(child(inspector, "positionHeader").hint, "end at 4.25 s")

            dragSliderTo(start, 6)
            compareSliderValue(MovementPlan.block(id).startTime, 6, 0.05)
        }

        function test_inspector_duplicate_and_delete() {
            const inspector = createInspector()
            MovementPlan.loadExample()
            Selection.selectBlock(1)

            click(child(inspector, "duplicateButton"))
            compare(MovementPlan.blockCount, 6)
            compare(Selection.selectedBlockId, 6, "the copy is selected")
            compare(MovementPlan.block(6).startTime, 6)
            compare(inspector.subtitle, "Axis-1 · #6")

            click(child(inspector, "deleteButton"))
            compare(MovementPlan.indexOf(6), -1)
            compare(MovementPlan.blockCount, 5)
            compare(Selection.selectedBlockId, -1)
            compare(inspector.subtitle, "nothing selected")
            verify(child(inspector, "emptyPrompt").visible)
            verify(!child(inspector, "editor").visible)
        }

        function test_inspector_problem_row_selects_first_block() {
            const inspector = createInspector()
            const ids = makeOverlap()
            Selection.selectBlock(ids[1])
            const problems = child(inspector, "problemSection")
            verify(problems.visible)
            const row = child(problems, "problemRow0")
            compare(row.issue.title, "Axis-1: overlapping blocks")
            verify(!child(row, "hint").visible, "compact rows have no hint line")

            click(row)
            compare(Selection.selectedBlockId, ids[0])
            compare(inspector.subtitle, "Axis-1 · #" + ids[0])
        }

        function test_panels_follow_hardware_edits() {
            const workspace = createWorkspace()
            const inspector = createInspector()
            const validation = create(validationComponent, { x: 10, y: 620, width: 407, height: 300 })
            MovementPlan.loadExample()
            Selection.selectBlock(1)
            const card = cardOf(workspace, 1)

            // A tighter mechanical range moves the start angle and makes block 1 illegal.
            RobotLibrary.setJointProperty("axis1", "mechMax", 50)
            compare(child(card, "startAngle").text, "50°")
            verify(card.invalid)
            sameColor(card.border.color, Theme.danger, "invalid border")
            const angle = child(inspector, "angleSlider")
            compare(angle.limitTo, 50)
            verify(angle.outOfRange)
            compare(child(inspector, "travelFrom").text, "from 50.0°")
            verify(child(inspector, "problemSection").visible)
            compare(validation.subtitle, "2 errors")

            RobotLibrary.setJointProperty("axis1", "name", "Base")
            RobotLibrary.setJointProperty("axis1", "accent", "#112233")
            compare(child(card, "jointName").text, "Base")
            sameColor(child(card, "directionMark").color, "#112233", "card accent")
            compare(inspector.subtitle, "Base · #1")
            sameColor(inspector.accent, "#112233", "inspector accent")
        }

        function test_inspector_follows_card_clicks_and_drops_unfinished_entry() {
            const workspace = createWorkspace()
            const inspector = createInspector()
            MovementPlan.loadExample()

            click(cardOf(workspace, 1))
            compare(inspector.subtitle, "Axis-1 · #1")
            const angle = child(inspector, "angleSlider")
            const field = child(angle, "field")
            typeInto(field, "45")

            // Another block is selected while the field still has the focus (nothing here
            // takes it back, as the Blocks module does): the entry is applied to neither block.
            click(cardOf(workspace, 2))
            compare(inspector.subtitle, "Axis-2 · #2")
            compare(field.text, "100")
            click(elsewhere)
            compare(MovementPlan.block(1).targetAngle, 60)
            compare(MovementPlan.block(2).targetAngle, 100)
        }
    }

    // ---- The panels in the application's window ------------------------------------------

    TestCase {
        id: windowCase
        name: "BlocksPanelsWindow"
        when: windowShown

        Component {
            id: appComponent
            App {}
        }

        property var window: null

        readonly property var sizes: [
            { tag: "1480 x 920", w: 1480, h: 920 },
            { tag: "1120 x 700", w: 1120, h: 700 },
        ]

        function init() {
            RobotLibrary.resetHardwareToDefaults()
            MovementPlan.clear()
            DragState.cancelDrag()
            Selection.clearSelection()
            Navigation.showModule("home")
            window = createTemporaryObject(appComponent, windowCase)
            verify(window)
            Navigation.showModule("blocks")
            window.requestActivate()
            tryCompare(window, "active", true)
        }

        // Sizes the window and waits until the module has laid out for it.
        function open(w, h) {
            window.width = w
            window.height = h
            tryCompare(item("blocksModule"), "width", w - 92)
            waitForRendering(window.contentItem)
        }

        // Each size of `sizes` with every case of `cases`, for data functions.
        function bySize(cases) {
            const rows = []
            for (const size of sizes) {
                for (const c of cases) {
                    const row = Object.assign({}, c, { w: size.w, h: size.h })
                    row.tag = size.tag + ": " + c.tag
                    rows.push(row)
                }
            }
            return rows
        }

        function item(name, parent) {
            const found = findChild(parent || window.contentItem, name)
            verify(found, "no item named " + name)
            return found
        }

        function at(target, x, y) { return target.mapToItem(window.contentItem, x, y) }
        function centre(target) { return at(target, target.width / 2, target.height / 2) }
        function clickAt(p) { mouseClick(window.contentItem, p.x, p.y) }
        function hoverAt(p) { mouseMove(window.contentItem, p.x, p.y) }
        function wheelAt(p, dy) { mouseWheel(window.contentItem, p.x, p.y, 0, dy) }

        // The card of a block, once the list has made it.
        function card(id) {
            const workspace = item("blockWorkspace")
            tryVerify(() => findChild(workspace, "card" + id) !== null, 2000, "the card of block " + id)
            return findChild(workspace, "card" + id)
        }
        // Clicks the card of a block, scrolling the list to it first with the wheel.
        function clickCard(id) {
            const target = card(id)
            wheelUntilShown(item("cardList"), target)
            clickAt(centre(target))
            compare(Selection.selectedBlockId, id)
        }

        function inspectorPart(name) { return item(name, item("blockInspector")) }

        // `target` lies wholly inside the visible part of `view` (a Flickable or ListView).
        function shownIn(view, target) {
            const top = target.mapToItem(view, 0, 0).y
            return top >= -0.5 && top + target.height <= view.height + 0.5
        }

        // Turns the mouse wheel over `view` until `target` shows in it.
        function wheelUntilShown(view, target) {
            for (let i = 0; i < 30 && !shownIn(view, target); ++i) {
                const above = target.mapToItem(view, 0, 0).y < 0
                wheelAt(centre(view), above ? 120 : -120)
                wait(30)
            }
            tryVerify(() => shownIn(view, target), 2000, target.objectName + " scrolls into view")
            tryVerify(() => !view.moving, 2000, "the view comes to rest")
        }

        function contrast(a, b) {
            const channel = (c) => c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4)
            const luminance = (c) => 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b)
            const la = luminance(a), lb = luminance(b)
            return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
        }

        // ---- the inspector's room ----------------------------------------------------------

        function test_inspector_room_data() {
            return bySize([
                { tag: "axis block", block: 1 },
                { tag: "gripper block", block: 5 },
            ])
        }

        // At the default size the whole editor shows, axis or gripper block; at the smallest
        // it scrolls with a scroll bar shown, the mouse wheel reaches its end, and a new
        // selection starts at the top again.
        function test_inspector_room(data) {
            open(data.w, data.h)
            MovementPlan.loadExample()
            clickCard(data.block)
            const editor = inspectorPart("editor")
            const bar = inspectorPart("editorScrollBar")
            const last = inspectorPart("deleteButton")
            waitForRendering(window.contentItem)
            const parts = ["angleSlider", "naturalCheck", "secondsSlider", "startSlider",
                           "duplicateButton", "deleteButton"]
            if (data.block === 5)
                parts.push("commandButton_grip", "commandButton_release", "gripperNote")

            if (data.w === 1480) {
                verify(editor.contentHeight <= editor.height,
                       editor.contentHeight + " px of editor in " + editor.height + " px")
                compare(bar.policy, ScrollBar.AlwaysOff)
                for (const name of parts)
                    verify(shownIn(editor, inspectorPart(name)), name + " shows without scrolling")
                return
            }

            verify(editor.contentHeight > editor.height)
            compare(bar.policy, ScrollBar.AlwaysOn)
            verify(bar.visible && bar.size < 1)
            compare(editor.contentY, 0)
            verify(!shownIn(editor, last))
            // The controls keep clear of the bar.
            const body = inspectorPart("editorColumn")
            verify(bar.mapToItem(editor, 0, 0).x >= body.width, "the bar covers no control")
            wheelUntilShown(editor, last)
            verify(editor.contentY > 0)

            // Another block, from the list: the editor starts at its top again.
            const other = data.block === 1 ? 2 : 1
            clickCard(other)
            compare(editor.contentY, 0)
        }

        // ---- the keys after a text entry ----------------------------------------------------

        function test_press_ends_text_entry_data() {
            return bySize([
                { tag: "card", target: "card", selects: "card", key: "delete" },
                { tag: "card, then Ctrl+D", target: "card", selects: "card", key: "duplicate" },
                { tag: "issue row", target: "issueRow", selects: "issue", key: "delete" },
                { tag: "inspector header", target: "inspectorHeader", selects: "same", key: "delete" },
                { tag: "block list header", target: "listHeader", selects: "same", key: "duplicate" },
                { tag: "validation panel header", target: "validationHeader", selects: "same", key: "delete" },
                { tag: "gap between the panels", target: "gap", selects: "same", key: "delete" },
            ])
        }

        // Typing into the inspector's SECONDS field and then pressing anywhere outside it in
        // the panels commits the entry to the block it was typed for, and Delete and Ctrl+D
        // act on the selected block at once.
        function test_press_ends_text_entry(data) {
            open(data.w, data.h)
            MovementPlan.loadExample()
            // Block 6 overlaps block 2 on Axis-2: the validation panel lists a row for it.
            MovementPlan.addBlock("axis2", 0)
            clickCard(1)

            const editor = inspectorPart("editor")
            const field = item("field", inspectorPart("secondsSlider"))
            wheelUntilShown(editor, field)
            clickAt(centre(field))
            verify(field.activeFocus, "the field takes the focus")
            keyClick(Qt.Key_A, Qt.ControlModifier)
            for (const ch of "2.5")
                keyClick(ch)
            compare(MovementPlan.block(1).duration, 6, "nothing committed while typing")

            let expected = 1
            const workspace = item("blockWorkspace")
            const inspector = item("blockInspector")
            const validation = item("validationPanel")
            if (data.target === "card") {
                expected = 3
                const target = card(3)
                wheelUntilShown(item("cardList"), target)
                clickAt(centre(target))
            } else if (data.target === "issueRow") {
                const row = item("issueRow0", validation)
                expected = row.issue.blockIds[0]
                clickAt(centre(row))
            } else if (data.target === "inspectorHeader") {
                clickAt(at(inspector, inspector.width - 30, 19))
            } else if (data.target === "listHeader") {
                clickAt(at(workspace, 60, 19))
            } else if (data.target === "validationHeader") {
                clickAt(at(validation, validation.width - 20, 19))
            } else {
                clickAt(at(inspector, -7, inspector.height / 2))
            }

            compare(MovementPlan.block(1).duration, 2.5, "the entry is committed to its block")
            verify(!field.activeFocus)
            compare(field.text, expected === 1 ? "2.50" : MovementPlan.effectiveDuration(expected).toFixed(2))
            compare(Selection.selectedBlockId, expected)

            const count = MovementPlan.blockCount
            if (data.key === "delete") {
                keyClick(Qt.Key_Delete)
                compare(MovementPlan.indexOf(expected), -1, "Delete removed the selected block")
                compare(MovementPlan.blockCount, count - 1)
            } else {
                keyClick(Qt.Key_D, Qt.ControlModifier)
                compare(MovementPlan.blockCount, count + 1, "Ctrl+D duplicated the selected block")
                const copy = Selection.selectedBlockId
                verify(copy !== expected && copy !== -1)
                compare(MovementPlan.block(copy).jointId, MovementPlan.block(expected).jointId)
            }
        }

        // ---- readability ---------------------------------------------------------------------

        function test_active_gripper_command_contrast_data() {
            return [
                { tag: "the gripper's own accent", accent: "" },
                { tag: "white accent", accent: "#FFFFFF" },
                { tag: "yellow accent", accent: "#FFFF00" },
                { tag: "brand accent", accent: "#8B5CF6" },
                { tag: "black accent", accent: "#000000" },
            ]
        }

        // "0° absolute" on the active command button reads at a contrast of at least 4.5:1,
        // whatever accent the gripper has; the same holds when the other command is chosen.
        function test_active_gripper_command_contrast(data) {
            open(1480, 920)
            if (data.accent !== "")
                RobotLibrary.setJointProperty("gripper", "accent", data.accent)
            MovementPlan.loadExample()
            clickCard(5)
            const grip = inspectorPart("commandButton_grip")
            const release = inspectorPart("commandButton_release")
            verify(grip.active)
            const gripAngle = item("commandAngle", grip)
            compare(gripAngle.text, "0° absolute")
            const gripRatio = contrast(gripAngle.color, grip.color)
            verify(gripRatio >= 4.5, "contrast " + gripRatio.toFixed(2) + ":1")

            clickAt(centre(release))
            verify(release.active && !grip.active)
            const releaseAngle = item("commandAngle", release)
            const releaseRatio = contrast(releaseAngle.color, release.color)
            verify(releaseRatio >= 4.5, "contrast " + releaseRatio.toFixed(2) + ":1")
        }

        function test_validation_rows_fill_the_panel_data() {
            return [
                { tag: "1480 x 920", w: 1480, h: 920, rowsShown: 2 },
                { tag: "1120 x 700", w: 1120, h: 700, rowsShown: 1 },
            ]
        }

        // With many issues the panel shows as many rows as its height holds, and its scroll bar
        // and the mouse wheel reach the rest.
        function test_validation_rows_fill_the_panel(data) {
            open(data.w, data.h)
            // Twelve pairs of overlapping Axis-1 blocks: one error each.
            for (let i = 0; i < 12; ++i) {
                MovementPlan.addBlock("axis1", 2 * i)
                MovementPlan.addBlock("axis1", 2 * i)
            }
            compare(MovementPlan.issues.length, 12)
            const panel = item("validationPanel")
            const list = item("issueList", panel)
            waitForRendering(window.contentItem)
            tryCompare(list, "count", 12)
            // The list takes the panel's whole content area, under the header.
            compare(list.height, panel.height - 38 - 14)

            let shown = 0
            for (let row = findChild(list, "issueRow0"); row && shownIn(list, row);
                 row = findChild(list, "issueRow" + shown))
                ++shown
            verify(shown >= data.rowsShown, shown + " rows show")
            verify(shown < 12)
            const bar = item("issueScrollBar", panel)
            compare(bar.policy, ScrollBar.AlwaysOn)
            verify(bar.visible)
            compare(item("issueRow0", list).width, list.width - 12)

            // The last row: the wheel brings it in, a click selects its first block.
            for (let i = 0; i < 60 && !list.atYEnd; ++i) {
                wheelAt(centre(list), -120)
                wait(20)
            }
            tryVerify(() => list.atYEnd && !list.moving, 3000, "the wheel reaches the end")
            const lastRow = item("issueRow11", list)
            verify(shownIn(list, lastRow))
            clickAt(centre(lastRow))
            compare(Selection.selectedBlockId, lastRow.issue.blockIds[0])
        }

        // ---- tooltips ------------------------------------------------------------------------

        function test_tooltips_data() {
            return [
                { tag: "card", plan: "example", select: 1, target: () => card(3),
                  text: "Axis-3 block #3: click to select, double-click to duplicate\nSelected: Delete removes it, Ctrl+D duplicates it" },
                { tag: "Duplicate", plan: "example", select: 1, target: () => inspectorPart("duplicateButton"),
                  text: "Duplicate this block (Ctrl+D); the copy starts where it ends" },
                { tag: "Delete", plan: "example", select: 1, target: () => inspectorPart("deleteButton"),
                  text: "Delete this block (Delete)" },
                { tag: "gripper command", plan: "example", select: 5,
                  target: () => inspectorPart("commandButton_release"),
                  text: "Command Release: the gripper goes to 90° (absolute)" },
                { tag: "natural speed", plan: "example", select: 1, target: () => inspectorPart("naturalCheck"),
                  text: "Tick to let the servo move at its own top speed instead of the duration below" },
                { tag: "SECONDS slider", plan: "example", select: 1,
                  target: () => item("slider", inspectorPart("secondsSlider")), tipOf: () => inspectorPart("secondsSlider"),
                  text: "Duration in seconds: drag, or type a value and press Return" },
                { tag: "START field", plan: "example", select: 1,
                  target: () => item("field", inspectorPart("startSlider")), tipOf: () => inspectorPart("startSlider"),
                  text: "Start time in seconds: drag, or type a value and press Return" },
                { tag: "issue row", plan: "overlap", select: -1,
                  target: () => item("issueRow0", item("validationPanel")),
                  text: "Click to select Axis-1 block #⟨first⟩, the first block this problem names" },
                { tag: "Preview switch", plan: "example", select: -1, target: () => item("segment_Preview"),
                  text: "Show the arm's pose at the playhead" },
                { tag: "List switch", plan: "example", select: -1, target: () => item("segment_List"),
                  text: "Show the blocks as a list of cards" },
                { tag: "Load example sequence", plan: "empty", select: -1, target: () => item("loadExampleButton"),
                  text: "Fill the empty plan with the example: five blocks that move all four servos" },
            ]
        }

        // Resting the pointer on a button or a gesture target shows what it is and its keys.
        function test_tooltips(data) {
            open(1480, 920)
            let first = -1
            if (data.plan === "example")
                MovementPlan.loadExample()
            else if (data.plan === "overlap")
                first = [0, 0].map(start => MovementPlan.addBlock("axis1", start))[0]
            if (data.select !== -1)
                clickCard(data.select)
            waitForRendering(window.contentItem)
            const target = data.target()
            const owner = data.tipOf ? data.tipOf() : target
            // A tip may be made only when the pointer comes.
            const early = findChild(owner, "tip")
            verify(!early || !early.opened)
            hoverAt(centre(target))
            tryVerify(() => findChild(owner, "tip") !== null, 2000, "the tooltip is there")
            const tip = item("tip", owner)
            tryVerify(() => tip.opened, 2000, "the tooltip opens")
            compare(tip.text, data.text.replace("⟨first⟩", first))
            hoverAt(Qt.point(window.width - 4, window.height - 4))
            tryVerify(() => !tip.visible, 2000, "the tooltip closes when the pointer leaves")
        }
    }
}
