import QtQuick
import QtTest
import TolvekArm
import Orvane

// An edit that makes a problem come and go (a block moved onto its neighbour and back) costs
// what it changes, not a set of new items each time: the inspector keeps its problem rows while
// the selected block has no problem, hidden, and shows the next problem in them; an issue row
// makes its tooltip only when the pointer comes over it.
TestCase {
    id: testCase
    name: "ProblemRowsKept"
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
        TimelineViewport.snapEnabled = false
        Navigation.showModule("blocks")
        window = createTemporaryObject(appComponent, testCase)
        verify(window)
        window.requestActivate()
        tryCompare(window, "active", true)
        waitForRendering(window.contentItem)
    }

    function cleanup() {
        TimelineViewport.snapEnabled = true
        Navigation.showModule("home")
    }

    function item(name, parent) {
        const found = findChild(parent || window.contentItem, name)
        verify(found, "no item named " + name)
        return found
    }

    // Two blocks on Axis-1, 1 s long and 1.2 s apart; the first selected from its card.
    function buildPlan() {
        const first = MovementPlan.addBlock("axis1", 0)
        MovementPlan.setDuration(first, 1)
        const second = MovementPlan.addBlock("axis1", 1.2)
        MovementPlan.setDuration(second, 1)
        compare(MovementPlan.errorCount, 0)
        waitForRendering(window.contentItem)
        const card = item("card" + first)
        mouseClick(card, 20, card.height / 2)
        compare(Selection.selectedBlockId, first)
        return { first: first, second: second }
    }

    function test_inspectorKeepsItsProblemRows_data() {
        return [
            { tag: "moved onto the next block", edit: (id) => MovementPlan.setStartTime(id, 0.3),
              back: (id) => MovementPlan.setStartTime(id, 0) },
            { tag: "resized onto the next block", edit: (id) => MovementPlan.setDuration(id, 1.5),
              back: (id) => MovementPlan.setDuration(id, 1) },
        ]
    }

    function test_inspectorKeepsItsProblemRows(data) {
        const ids = buildPlan()
        const inspector = item("blockInspector")
        const problems = item("problemSection", inspector)
        verify(!problems.visible)

        data.edit(ids.first)
        compare(MovementPlan.errorCount, 1)
        verify(problems.visible)
        const row = item("problemRow0", problems)
        verify(row.visible)
        compare(row.issue.blockIds, [ids.first, ids.second])
        const title = row.issue.title

        for (let round = 0; round < 3; ++round) {
            data.back(ids.first)
            compare(MovementPlan.errorCount, 0)
            verify(!problems.visible)
            data.edit(ids.first)
            compare(MovementPlan.errorCount, 1)
            verify(problems.visible)
            verify(findChild(problems, "problemRow0") === row, "the row was not made again")
            verify(row.visible)
            compare(row.issue.title, title)
            compare(row.issue.blockIds, [ids.first, ids.second])
        }
        // A hidden row takes no room: the actions follow the rows shown.
        data.back(ids.first)
        waitForRendering(window.contentItem)
        verify(!row.visible)
        verify(!item("problemSection", inspector).visible)
        // The undo of the last edits shows the problem again in the same row.
        ProjectDocument.undo()
        compare(MovementPlan.errorCount, 1)
        verify(row.visible)
        compare(row.issue.title, title)
    }

    // More problems than rows kept: each shows, and a problem fewer hides its row.
    function test_inspectorRowsFollowTheCount() {
        const ids = buildPlan()
        const problems = item("problemSection", item("blockInspector"))
        // The block onto the next one and beyond its joint's mechanical limit: two problems.
        MovementPlan.setStartTime(ids.first, 0.3)
        MovementPlan.setTargetAngle(ids.first, 120)
        RobotLibrary.setJointProperty("axis1", "mechMax", 100)
        const issues = MovementPlan.issuesForBlock(ids.first)
        verify(issues.length >= 2, issues.length + " problems")
        for (let i = 0; i < issues.length; ++i) {
            const row = item("problemRow" + i, problems)
            verify(row.visible)
            compare(row.issue.title, issues[i].title)
        }
        MovementPlan.setStartTime(ids.first, 0)
        const left = MovementPlan.issuesForBlock(ids.first)
        compare(left.length, issues.length - 1)
        for (let i = 0; i < issues.length; ++i) {
            const row = findChild(problems, "problemRow" + i)
            verify(row)
            compare(row.visible, i < left.length)
            if (i < left.length)
                compare(row.issue.title, left[i].title)
        }
    }

    // The validation panel's row has no tooltip until the pointer rests on it.
    function test_issueRowTipComesWithThePointer() {
        const ids = buildPlan()
        MovementPlan.setStartTime(ids.first, 0.3)
        waitForRendering(window.contentItem)
        const row = item("issueRow0", item("validationPanel"))
        compare(findChild(row, "tip"), null)
        mouseMove(row, row.width / 2, row.height / 2)
        tryVerify(() => findChild(row, "tip") !== null && findChild(row, "tip").opened, 2000)
        compare(findChild(row, "tip").text, "Click to select Axis-1 block #" + ids.first
                + ", the first block this problem names")
        mouseMove(window.contentItem, window.width - 4, window.height - 4)
        tryVerify(() => findChild(row, "tip") === null, 2000)
    }
}
