import QtQuick
import QtTest
import TolvekArm
import Orvane

// The closed "Before you upload" card, in the real window: its one line keeps the warning about
// the servos' power whole at every window size, the other facts eliding first.
TestCase {
    id: testCase
    name: "UploadCardClosed"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    property var window: null

    function init() {
        RobotLibrary.resetHardwareToDefaults()
        MovementPlan.clear()
        Sketch.clearCode()
        Navigation.showModule("home")
        CodeView.uploadCardExpanded = true
        window = createTemporaryObject(appComponent, testCase)
        verify(window)
        MovementPlan.loadExample()
        Navigation.showModule("blocks")
        Navigation.showModule("code")
        waitForRendering(window.contentItem)
    }

    function cleanup() {
        CodeView.uploadCardExpanded = true
    }

    function item(name) {
        const found = findChild(window.contentItem, name)
        verify(found, name)
        return found
    }

    // Every text of the header row lies inside the card, none over another.
    function checkRow() {
        const header = item("uploadCardHeader"), title = item("uploadCardTitle")
        const summary = item("uploadSummary"), caution = item("uploadCaution")
        verify(caution.visible && summary.visible)
        verify(caution.text.indexOf("servos on their own supply, never the Uno's 5 V") >= 0, caution.text)
        compare(caution.width, caution.implicitWidth)
        verify(summary.x >= title.x + title.width)
        verify(caution.x >= summary.x + summary.width)
        verify(caution.x + caution.width <= header.width - Theme.spacing + 0.5)
        return summary
    }

    function test_closedLineKeepsThePowerWarning_data() {
        return [
            { tag: "1480 × 920", w: 1480, h: 920, summaryWhole: true },
            { tag: "1120 × 700", w: 1120, h: 700, summaryWhole: true },
            { tag: "a narrow card", w: 1120, h: 700, cardWidth: 700, summaryWhole: false },
        ]
    }

    function test_closedLineKeepsThePowerWarning(data) {
        window.width = data.w
        window.height = data.h
        waitForRendering(window.contentItem)
        const header = item("uploadCardHeader")
        mouseClick(header, header.width / 2, header.height / 2)
        compare(CodeView.uploadCardExpanded, false)
        if (data.cardWidth)
            item("uploadCard").width = data.cardWidth
        const summary = checkRow()
        compare(summary.text, CodeView.uploadSummary)
        compare(summary.width === summary.implicitWidth, data.summaryWhole)
    }

    // The warning names the model's board, and follows a change of it at once.
    function test_warningFollowsTheBoard() {
        const header = item("uploadCardHeader")
        mouseClick(header, header.width / 2, header.height / 2)
        RobotLibrary.setModelProperty("controller", "Arduino Mega 2560")
        const caution = item("uploadCaution")
        verify(caution.text.indexOf("never the Mega 2560's 5 V") >= 0, caution.text)
        compare(caution.width, caution.implicitWidth)
    }

    // Open, the card shows the full facts and no summary line.
    function test_openCardHasNoSummaryLine() {
        verify(item("uploadFacts").visible)
        verify(!item("uploadSummary").visible)
        verify(!item("uploadCaution").visible)
    }
}
