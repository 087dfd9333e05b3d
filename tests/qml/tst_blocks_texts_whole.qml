import QtQuick
import QtTest
import TolvekArm
import Orvane

// The "Movement blocks" subtitle and the inspector's natural-speed check box show whole at the
// window's sizes, the minimum included; a subtitle that fits beside the title stays there.
TestCase {
    id: testCase
    name: "BlocksTextsWhole"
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
        Navigation.showModule("home")
    }

    function item(name, parent) {
        const found = findChild(parent || window.contentItem, name)
        verify(found, name)
        return found
    }

    function openBlocks(w, h) {
        window = createTemporaryObject(appComponent, testCase, { width: w, height: h })
        verify(window)
        Navigation.showModule("blocks")
        waitForRendering(window.contentItem)
    }

    // Plans by how much the subtitle has to say.
    function makePlan(kind) {
        if (kind === "example") {
            MovementPlan.loadExample()
        } else if (kind === "11.00 s") {
            MovementPlan.loadExample()
            MovementPlan.setStartTime(MovementPlan.blocks.get(4).blockId, 10)
        } else if (kind === "long") {
            for (let i = 0; i < 120; ++i)
                MovementPlan.setDuration(MovementPlan.addBlock("axis1", 9.5 * i), 9)
        }
    }

    function test_subtitle_data() {
        const rows = []
        for (const size of [[1120, 700], [1280, 800], [1480, 920], [1920, 1080]]) {
            for (const plan of ["empty", "example", "11.00 s", "long"])
                rows.push({ tag: size[0] + " × " + size[1] + ", " + plan, w: size[0], h: size[1], plan: plan })
        }
        return rows
    }

    // The whole subtitle shows inside the header, clear of the title and the view switch.
    function test_subtitle(data) {
        openBlocks(data.w, data.h)
        makePlan(data.plan)
        const workspace = item("blockWorkspace")
        const header = item("header", workspace), title = item("title", workspace)
        const subtitle = item("subtitle", workspace), viewSwitch = item("viewSwitchArea", workspace)
        waitForRendering(window.contentItem)
        verify(subtitle.text.indexOf(" s") === subtitle.text.length - 2, subtitle.text)
        verify(!subtitle.truncated, "the subtitle shows whole: " + subtitle.text)
        compare(subtitle.width >= subtitle.implicitWidth, true)
        const s = subtitle.mapToItem(workspace, 0, 0), t = title.mapToItem(workspace, 0, 0)
        const beside = Math.abs((s.y + subtitle.height / 2) - (t.y + title.height / 2)) < 1
        if (beside)
            verify(s.x >= t.x + title.width, "beside the title, after it")
        else
            verify(s.y >= t.y + title.height, "under the title")
        verify(s.y >= 0 && s.y + subtitle.height <= header.height, "inside the header")
        verify(t.y >= 0 && t.y + title.height <= header.height, "the title inside the header")
        verify(s.x + subtitle.implicitWidth <= viewSwitch.x, "clear of the view switch")
        // Wide enough, it stays beside the title, as before.
        if (subtitle.implicitWidth <= viewSwitch.x - Theme.spacingSmall - (t.x + title.width + Theme.spacingSmall))
            verify(beside, "beside the title when it fits there")
    }

    function test_naturalSpeedCheckBox_data() {
        return [
            { tag: "1120 × 700", w: 1120, h: 700 },
            { tag: "1280 × 800", w: 1280, h: 800 },
            { tag: "1480 × 920", w: 1480, h: 920 },
        ]
    }

    // One line, whole, and telling what the sketch does: the servo runs at its own top speed.
    function test_naturalSpeedCheckBox(data) {
        openBlocks(data.w, data.h)
        MovementPlan.loadExample()
        const block = MovementPlan.blocks.get(0).blockId
        mouseClick(item("timelineBlock_" + block), 20, 20)
        compare(Selection.selectedBlockId, block)
        const check = item("naturalCheck"), label = item("label", check)
        compare(check.text, "Natural speed (full servo speed)")
        compare(label.lineCount, 1)
        verify(!label.truncated)
        verify(check.width >= check.implicitWidth)
        const column = item("durationGroup")
        verify(check.mapToItem(column, check.width, 0).x <= column.width + 0.5)
    }
}
