import QtQuick
import QtTest
import TolvekArm
import Orvane

// The validation panel follows the plan's issues row by row: while a problem comes and goes with
// the edits (a block nudged or dragged onto its neighbour and back), the row of a problem that
// stays is the same item throughout, and the row that goes is made ready for the next problem
// instead of being built again.
TestCase {
    id: testCase
    name: "IssueRowsKept"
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
        TimelineViewport.pixelsPerSecond = 72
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

    function at(target, x, y) { return target.mapToItem(window.contentItem, x, y) }

    // The panel's rows in the list's order, as the view holds them now.
    function shownRows() {
        const list = item("issueList", item("validationPanel"))
        const rows = []
        for (let i = 0; i < list.count; ++i)
            rows.push(item("issueRow" + i, list))
        return rows
    }

    // The row that shows the issue naming exactly these blocks.
    function rowNaming(ids) {
        const found = shownRows().filter(row => JSON.stringify(row.issue.blockIds) === JSON.stringify(ids))
        compare(found.length, 1, "one row names " + JSON.stringify(ids))
        return found[0]
    }

    // The rows show the plan's issues, in its order.
    function compareRowsWithIssues() {
        const issues = MovementPlan.issues
        const rows = shownRows()
        compare(rows.length, issues.length)
        for (let i = 0; i < rows.length; ++i) {
            compare(item("title", rows[i]).text, issues[i].title)
            compare(item("message", rows[i]).text, issues[i].message)
            compare(JSON.stringify(rows[i].issue.blockIds), JSON.stringify(issues[i].blockIds))
        }
    }

    // Two Axis-2 blocks that overlap for good; on Axis-1 a block 1 s long, 0.05 s before the
    // next one, selected from its card.
    function buildPlan() {
        const stayA = MovementPlan.addBlock("axis2", 0)
        MovementPlan.setDuration(stayA, 1)
        const stayB = MovementPlan.addBlock("axis2", 0.5)
        MovementPlan.setDuration(stayB, 1)
        const moved = MovementPlan.addBlock("axis1", 0)
        MovementPlan.setDuration(moved, 1)
        const next = MovementPlan.addBlock("axis1", 1.05)
        MovementPlan.setDuration(next, 1)
        compare(MovementPlan.errorCount, 1)
        waitForRendering(window.contentItem)
        const card = item("card" + moved)
        mouseClick(card, 20, card.height / 2)
        compare(Selection.selectedBlockId, moved)
        return { stayA: stayA, stayB: stayB, moved: moved, next: next }
    }

    function test_rowOfAStayingIssueSurvives_data() {
        return [
            { tag: "arrow keys",
              edit: () => keyClick(Qt.Key_Right), back: () => keyClick(Qt.Key_Left) },
            { tag: "drags of the block", edit: (ids) => dragBlock(ids.moved, 0.3),
              back: (ids) => dragBlock(ids.moved, -0.3) },
        ]
    }

    // Drags the block by its body by `seconds` on the timeline.
    function dragBlock(blockId, seconds) {
        const block = item("timelineBlock_" + blockId)
        const from = at(block, 10, block.height / 2)
        const dx = seconds * TimelineViewport.pixelsPerSecond
        mousePress(window.contentItem, from.x, from.y, Qt.LeftButton)
        for (let step = 1; step <= 4; ++step)
            mouseMove(window.contentItem, from.x + dx * step / 4, from.y, -1, Qt.LeftButton)
        mouseRelease(window.contentItem, from.x + dx, from.y, Qt.LeftButton)
        waitForRendering(window.contentItem)
    }

    function test_rowOfAStayingIssueSurvives(data) {
        const ids = buildPlan()
        compareRowsWithIssues()
        const staying = rowNaming([ids.stayA, ids.stayB])
        const stayingTitle = item("title", staying).text

        data.edit(ids)
        compare(MovementPlan.errorCount, 2)
        waitForRendering(window.contentItem)
        compareRowsWithIssues()
        verify(rowNaming([ids.stayA, ids.stayB]) === staying, "the staying issue's row was rebuilt")
        const coming = rowNaming([ids.moved, ids.next])

        for (let round = 0; round < 3; ++round) {
            data.back(ids)
            compare(MovementPlan.errorCount, 1)
            waitForRendering(window.contentItem)
            compareRowsWithIssues()
            verify(rowNaming([ids.stayA, ids.stayB]) === staying,
                   "the staying issue's row was rebuilt when the other went")
            compare(item("title", staying).text, stayingTitle)

            data.edit(ids)
            compare(MovementPlan.errorCount, 2)
            waitForRendering(window.contentItem)
            compareRowsWithIssues()
            verify(rowNaming([ids.stayA, ids.stayB]) === staying,
                   "the staying issue's row was rebuilt when the other came")
            // The problem that came back shows in the row it had, kept for it.
            verify(rowNaming([ids.moved, ids.next]) === coming, "the coming issue's row was built again")
        }
        // The kept row still works: a click selects the first block it names.
        const row = rowNaming([ids.moved, ids.next])
        mouseClick(row, row.width / 2, row.height / 2)
        compare(Selection.selectedBlockId, ids.moved)
        mouseClick(staying, staying.width / 2, staying.height / 2)
        compare(Selection.selectedBlockId, ids.stayA)
    }

    // The only problem goes and comes: the panel shows its clean state in between, and the row
    // that shows the problem again is the one that showed it before.
    function test_onlyIssueKeepsItsRow() {
        const ids = buildPlan()
        MovementPlan.setStartTime(ids.stayB, 1.2)
        compare(MovementPlan.errorCount, 0)
        waitForRendering(window.contentItem)
        const panel = item("validationPanel")
        verify(item("cleanState", panel).visible)
        keyClick(Qt.Key_Right)
        compare(MovementPlan.errorCount, 1)
        waitForRendering(window.contentItem)
        verify(item("issueList", panel).visible)
        const row = rowNaming([ids.moved, ids.next])
        for (let round = 0; round < 3; ++round) {
            keyClick(Qt.Key_Left)
            compare(MovementPlan.errorCount, 0)
            waitForRendering(window.contentItem)
            verify(item("cleanState", panel).visible)
            verify(!item("issueList", panel).visible)
            compare(panel.subtitle, "ready to convert")
            keyClick(Qt.Key_Right)
            compare(MovementPlan.errorCount, 1)
            waitForRendering(window.contentItem)
            verify(!item("cleanState", panel).visible)
            compareRowsWithIssues()
            verify(rowNaming([ids.moved, ids.next]) === row, "the row was built again")
            compare(panel.subtitle, "1 error")
        }
    }

    // A row that goes while the pointer rests on it takes its tooltip with it; when the problem
    // comes back under the resting pointer, the tip follows the pointer as on any row.
    function test_tipGoesWithItsRow() {
        const ids = buildPlan()
        const first = rowNaming([ids.stayA, ids.stayB])
        MovementPlan.setStartTime(ids.stayB, 1.2)
        waitForRendering(window.contentItem)
        keyClick(Qt.Key_Right)
        compare(MovementPlan.errorCount, 1)
        waitForRendering(window.contentItem)
        const row = rowNaming([ids.moved, ids.next])
        mouseMove(row, row.width / 2, row.height / 2)
        tryVerify(() => findChild(row, "tip") !== null && findChild(row, "tip").opened, 2000)
        keyClick(Qt.Key_Left)
        compare(MovementPlan.errorCount, 0)
        waitForRendering(window.contentItem)
        tryVerify(() => findChild(row, "tip") === null || !findChild(row, "tip").visible, 2000,
                  "the tip of a row gone stays")
        keyClick(Qt.Key_Right)
        compare(MovementPlan.errorCount, 1)
        waitForRendering(window.contentItem)
        // The row kept for the first problem, which went before, shows it now: no row was built.
        const shown = rowNaming([ids.moved, ids.next])
        verify(shown === row || shown === first, "a row was built again")
        mouseMove(shown, shown.width / 2 + 2, shown.height / 2)
        tryVerify(() => findChild(shown, "tip") !== null && findChild(shown, "tip").opened, 2000)
        compare(findChild(shown, "tip").text, "Click to select Axis-1 block #" + ids.moved
                + ", the first block this problem names")
        compare(shown.color, Theme.blend(Theme.surfaceAlt, Theme.danger, 0.12))
        mouseMove(window.contentItem, window.width - 4, window.height - 4)
        tryVerify(() => findChild(shown, "tip") === null, 2000)
        compare(shown.color, Theme.dangerSoft)
    }

    // Scrolled down a long list of problems, an edit that adds one and takes it away again keeps
    // the list where it was and the rows in view as they were.
    function test_scrolledListStaysThroughEdits() {
        // Twelve pairs of overlapping Axis-1 blocks: one error each; and a free Axis-3 block.
        for (let i = 0; i < 12; ++i) {
            MovementPlan.addBlock("axis1", 2 * i)
            MovementPlan.addBlock("axis1", 2 * i)
        }
        const free = MovementPlan.addBlock("axis3", 0)
        MovementPlan.setDuration(free, 1)
        const other = MovementPlan.addBlock("axis3", 1.05)
        MovementPlan.setDuration(other, 1)
        compare(MovementPlan.issues.length, 12)
        const list = item("issueList", item("validationPanel"))
        tryCompare(list, "count", 12)
        const centre = list.mapToItem(window.contentItem, list.width / 2, list.height / 2)
        for (let i = 0; i < 6; ++i) {
            mouseWheel(window.contentItem, centre.x, centre.y, 0, -120)
            wait(20)
        }
        tryVerify(() => !list.moving, 3000)
        const contentY = list.contentY
        verify(contentY > 0, "scrolled")
        // The first row that shows at the list's top edge.
        const topRow = () => {
            for (let y = list.contentY; y < list.contentY + 40; y += 2) {
                const row = list.itemAt(list.width / 2, y)
                if (row)
                    return row
            }
            return null
        }
        const shown = topRow()
        verify(shown)
        const title = item("title", shown).text
        const card = item("card" + free)
        mouseClick(card, 20, card.height / 2)
        compare(Selection.selectedBlockId, free)
        for (let round = 0; round < 3; ++round) {
            keyClick(Qt.Key_Right)
            compare(MovementPlan.issues.length, 13)
            waitForRendering(window.contentItem)
            compare(list.contentY, contentY)
            verify(topRow() === shown)
            compare(item("title", shown).text, title)
            keyClick(Qt.Key_Left)
            compare(MovementPlan.issues.length, 12)
            waitForRendering(window.contentItem)
            compare(list.contentY, contentY)
            verify(topRow() === shown)
            compare(item("title", shown).text, title)
        }
    }
}
