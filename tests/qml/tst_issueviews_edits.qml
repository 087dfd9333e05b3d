import QtQuick
import QtTest
import TolvekArm
import Orvane

// The views of the plan's issues follow the edits that change the issues, and only those: an
// edit that leaves the issues as they were does not rebuild the Blocks module's issue rows, and
// the Code module's rows are brought up to date when the module is shown, not while it is hidden.
TestCase {
    id: testCase
    name: "IssueViewsEdits"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    SignalSpy {
        id: issuesSpy
        target: MovementPlan
        signalName: "issuesChanged"
    }

    SignalSpy {
        id: codeRowsSpy
        target: CodeView
        signalName: "issueRowsChanged"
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
        findChild(window.contentItem, "mainShell").makeAllParts()
        waitForRendering(window.contentItem)
    }

    function cleanup() {
        TimelineViewport.snapEnabled = true
        Navigation.showModule("home")
    }

    // Two blocks on Axis-1 that do not overlap, and one on Axis-2.
    function buildPlan() {
        const first = MovementPlan.addBlock("axis1", 0)
        MovementPlan.setDuration(first, 1)
        const second = MovementPlan.addBlock("axis1", 2)
        MovementPlan.setDuration(second, 1)
        const other = MovementPlan.addBlock("axis2", 0)
        MovementPlan.setDuration(other, 1)
        compare(MovementPlan.errorCount, 0)
        return { first: first, second: second, other: other }
    }

    function test_issuesNotifiedOnlyWhenTheyChange_data() {
        return [
            { tag: "a move that overlaps nothing", start: 2.5, changes: false },
            { tag: "a move onto the neighbour", start: 0.5, changes: true },
        ]
    }

    function test_issuesNotifiedOnlyWhenTheyChange(data) {
        const ids = buildPlan()
        const before = JSON.stringify(MovementPlan.issues)
        issuesSpy.clear()
        MovementPlan.setStartTime(ids.second, data.start)
        compare(issuesSpy.count, data.changes ? 1 : 0)
        compare(JSON.stringify(MovementPlan.issues) !== before, data.changes)
        // Undone: the issues are back as they were, notified when they had changed.
        ProjectDocument.undo()
        compare(issuesSpy.count, data.changes ? 2 : 0)
        compare(JSON.stringify(MovementPlan.issues), before)
    }

    function test_issueRowsSurviveEditsThatKeepTheIssues() {
        const ids = buildPlan()
        MovementPlan.setStartTime(ids.second, 0.5)
        verify(MovementPlan.errorCount > 0)
        waitForRendering(window.contentItem)
        const panel = findChild(window.contentItem, "validationPanel")
        verify(panel)
        const row = findChild(panel, "issueRow0")
        verify(row)
        const shown = row.issue
        // The Axis-2 block has nothing to do with the overlap.
        MovementPlan.setDuration(ids.other, 1.5)
        MovementPlan.setStartTime(ids.other, 0.2)
        waitForRendering(window.contentItem)
        verify(findChild(panel, "issueRow0") === row, "the row was not rebuilt")
        compare(JSON.stringify(row.issue), JSON.stringify(shown))
        // Moving the overlap away changes the issues, and the rows follow.
        MovementPlan.setStartTime(ids.second, 3)
        waitForRendering(window.contentItem)
        compare(MovementPlan.errorCount, 0)
        verify(!findChild(panel, "issueList").visible)
    }

    function test_codeIssueRowsFollowWhenShown() {
        const ids = buildPlan()
        codeRowsSpy.clear()
        // Edited in Blocks: the Code module's rows wait.
        MovementPlan.setStartTime(ids.second, 0.5)
        verify(MovementPlan.errorCount > 0)
        compare(codeRowsSpy.count, 0)
        MovementPlan.setStartTime(ids.second, 0.75)
        compare(codeRowsSpy.count, 0)
        // Shown: they name the blocks where they stand now.
        Navigation.showModule("code")
        compare(codeRowsSpy.count, 1)
        const rows = CodeView.issueRows
        compare(rows.length, MovementPlan.issues.length)
        const overlap = rows.find(row => row.blockIds.indexOf(ids.second) >= 0)
        verify(overlap)
        verify(overlap.blockLabel.indexOf("Axis-1 · 0.75 s") >= 0, overlap.blockLabel)
        compare(overlap.firstBlockId, overlap.blockIds[0])
        waitForRendering(window.contentItem)
        const label = findChild(findChild(window.contentItem, "codeModule"), "issueBlockLabel")
        verify(label)
        verify(label.visible)
        compare(label.text, rows[0].blockLabel)
        // While shown, each edit reaches the rows at once.
        MovementPlan.setStartTime(ids.second, 3)
        compare(codeRowsSpy.count, 2)
        compare(CodeView.issueRows.length, MovementPlan.issues.length)
        // Back in Blocks with an overlap made there, and the Code module again.
        Navigation.showModule("blocks")
        MovementPlan.setStartTime(ids.second, 0.25)
        compare(codeRowsSpy.count, 2)
        Navigation.showModule("code")
        verify(CodeView.issueRows.some(row => row.blockLabel.indexOf("Axis-1 · 0.25 s") >= 0))
    }
}
