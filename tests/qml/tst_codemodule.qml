import QtQuick
import QtTest
import TolvekArm
import Orvane
import Orvane.Code

// The Code module in the whole application, driven by real clicks, and the source view alone.
TestCase {
    id: testCase
    name: "CodeModule"
    when: windowShown
    // The test window hosts the source view under test; a test case is hidden by default,
    // and a hidden item receives no input.
    width: 640
    height: 440
    visible: true

    property var window: null

    Component {
        id: appComponent
        App {}
    }

    Component {
        id: editorComponent
        CodeEditorView {}
    }

    function init() {
        RobotLibrary.resetHardwareToDefaults()
        MovementPlan.clear()
        AppState.cancelDrag()
        AppState.clearCode()
        AppState.clearSelection()
        AppState.showModule("home")
        Clipboard.setText("")
    }

    function openApp() {
        window = createTemporaryObject(appComponent, testCase)
        verify(window)
        waitForRendering(window.contentItem)
    }

    function item(name) {
        const found = findChild(window.contentItem, name)
        verify(found, name)
        return found
    }

    function part(name) {
        const found = findChild(item("codeModule"), name)
        verify(found, name)
        return found
    }

    function click(target) {
        verify(target.visible, target.objectName + " is visible")
        mouseClick(target, target.width / 2, target.height / 2)
    }

    // Through the navigation rail, as the user does.
    function openCode() {
        click(item("navBlocks"))
        click(item("navCode"))
        compare(AppState.currentModule, "code")
        verify(item("codeModule").visible)
    }

    function badge() {
        const pill = part("statusBadge")
        return [pill.state_, pill.text]
    }

    function buttonLabels() {
        return [part("generateButton").text, part("copyButton").text, part("clearButton").text]
    }

    function test_badgeFollowsTheCache() {
        openApp()
        MovementPlan.loadExample()
        openCode()  // the first opening generates
        compare(AppState.codeValid, true)
        verify(/^\d\d:\d\d:\d\d$/.test(AppState.codeGeneratedAt), AppState.codeGeneratedAt)
        compare(badge(), ["ok", "MATCHES TIMELINE · " + AppState.codeGeneratedAt])
        compare(buttonLabels(), ["Regenerate", "Copy code", "Clear"])
        verify(part("copyButton").enabled && part("clearButton").enabled)
        compare(part("codeEditor").text, AppState.generatedCode)
        verify(!part("problemBanner").visible && !part("problemPanel").visible)
        verify(!part("emptyState").visible)

        // An edit outdates the sketch; nothing regenerates while the module stays open.
        const sketch = AppState.generatedCode
        MovementPlan.setTargetAngle(1, 70)
        compare(badge(), ["warning", "OUTDATED – REGENERATE"])
        compare(part("generateButton").text, "Convert")
        compare(AppState.generatedCode, sketch)

        // The banner and the problem list follow the live plan, the badge the cached sketch.
        RobotLibrary.setJointProperty("axis1", "mechMax", 100)
        compare(MovementPlan.errorCount, 1)
        verify(part("problemBanner").visible && part("problemPanel").visible)
        compare(badge(), ["warning", "OUTDATED – REGENERATE"])
        compare(AppState.generatedCode, sketch)

        click(part("generateButton"))
        compare(badge(), ["error", "PLAN REJECTED"])
        verify(AppState.generatedCode !== sketch)
        compare(part("codeEditor").text, AppState.generatedCode)
        compare(part("generateButton").text, "Regenerate")
        // A rejection stays a rejection once it is outdated.
        MovementPlan.setTargetAngle(2, 90)
        compare(AppState.codeUpToDate, false)
        compare(badge(), ["error", "PLAN REJECTED"])

        click(part("clearButton"))
        compare(AppState.generatedCode, "")
        compare(badge(), ["neutral", "NOT GENERATED"])
        compare(buttonLabels(), ["Convert", "Copy code", "Clear"])
        verify(!part("copyButton").enabled && !part("clearButton").enabled)
        verify(part("emptyState").visible && !part("codeEditor").visible)
        verify(!part("problemPanel").visible)  // no text: no problem list, the banner stays
        verify(part("problemBanner").visible)

        // Leaving and opening again regenerates; opening with a current cache does not.
        click(item("navBlocks"))
        click(item("navCode"))
        compare(badge(), ["error", "PLAN REJECTED"])
        RobotLibrary.resetHardwareToDefaults()
        click(part("generateButton"))
        const time = AppState.codeGeneratedAt, text = AppState.generatedCode
        compare(badge(), ["ok", "MATCHES TIMELINE · " + time])
        click(item("navBlocks"))
        wait(1100)  // a regeneration now would show another second
        click(item("navCode"))
        compare([AppState.codeGeneratedAt, AppState.generatedCode], [time, text])
    }

    function test_emptyStateConverts() {
        openApp()
        MovementPlan.loadExample()
        openCode()
        click(part("clearButton"))
        compare(part("emptyTitle").text, "No sketch yet")
        compare(part("emptyText").text,
                "Convert the timeline to generate an Arduino sketch for the\n"
                + "MG996R servos on the PCA9685 (16-channel I2C PWM expander).")
        click(part("convertTimelineButton"))
        compare(AppState.codeUpToDate, true)
        verify(AppState.generatedCode !== "")
        verify(!part("emptyState").visible && part("codeEditor").visible)
        compare(badge()[0], "ok")
    }

    function test_copyPutsThePlainText() {
        openApp()
        MovementPlan.loadExample()
        openCode()
        const copy = part("copyButton")
        for (const rejected of [false, true]) {
            if (rejected) {
                RobotLibrary.setJointProperty("axis1", "mechMax", 100)
                click(part("generateButton"))
                compare(AppState.codeValid, false)
            }
            Clipboard.setText("something else")
            click(copy)
            compare(copy.text, "Copied")
            const copied = Clipboard.text()
            compare(copied, AppState.generatedCode)
            compare(copied.split("\n").length, part("codeEditor").lines.length)
            verify(copied.indexOf("°") >= 0, "degree sign")
            verify(copied.indexOf("–") >= 0, "en dash")
            verify(copied.indexOf("<span") < 0 && copied.indexOf("&nbsp;") < 0, "no markup")
            if (!rejected)
                verify(copied.indexOf("→") >= 0, "arrow")
            tryCompare(copy, "text", "Copy code", 5000)
        }
    }

    function test_banner_data() {
        return [
            { tag: "one error", limits: [["axis1", 100]], errors: 1,
              text: "1 problem must be fixed before an executable sketch is generated." },
            { tag: "three errors", limits: [["axis1", 100], ["axis2", 90], ["axis3", 150]],
              errors: 3,
              text: "3 problems must be fixed before an executable sketch is generated." },
        ]
    }

    function test_banner(row) {
        openApp()
        MovementPlan.loadExample()
        for (const [joint, mechMax] of row.limits)
            RobotLibrary.setJointProperty(joint, "mechMax", mechMax)
        compare(MovementPlan.errorCount, row.errors)
        openCode()
        compare(part("bannerText").text, row.text)
        const banner = part("problemBanner")
        compare(banner.height, 44)
        const content = part("contentArea")
        compare(content.y, banner.y + 44 + Theme.spacing)

        click(part("backToBlocksButton"))
        compare(AppState.currentModule, "blocks")
        verify(!item("codeModule").visible)

        // Fixed: the banner takes no room and the content moves up.
        RobotLibrary.resetHardwareToDefaults()
        compare([banner.visible, banner.height], [false, 0])
        compare(content.y, banner.y)
    }

    function test_problemListShowsEveryIssue() {
        openApp()
        MovementPlan.loadExample()
        RobotLibrary.setModelProperty("maxDuration", 5)  // three warnings
        RobotLibrary.setJointProperty("axis1", "mechMax", 100)  // one error
        compare([MovementPlan.errorCount, MovementPlan.warningCount], [1, 3])
        openCode()
        const list = part("issueList")
        const panel = part("problemPanel")
        compare(panel.width, 340)
        const editor = part("codeEditor")
        compare(editor.width, part("contentArea").width - 340 - Theme.spacing)
        compare(list.count, 4)
        // In the plan's order, warnings included; the notice itself lists only the error.
        for (let i = 0; i < list.count; ++i) {
            const row = list.itemAtIndex(i)
            verify(row, "row " + i)
            compare(row.issue.title, MovementPlan.issues[i].title)
            compare(row.width, list.width)
        }
        const errorIssue = MovementPlan.issues.find(issue => issue.severity === "error")
        const warningIssue = MovementPlan.issues.find(issue => issue.severity === "warning")
        verify(AppState.generatedCode.indexOf(errorIssue.title) >= 0)
        verify(AppState.generatedCode.indexOf(warningIssue.title) < 0)

        // A click selects the row's first block; the module stays open.
        const last = list.itemAtIndex(3)
        click(last)
        compare(AppState.selectedBlockId, MovementPlan.issues[3].blockIds[0])
        compare(AppState.currentModule, "code")
    }

    function test_hardwareReadoutIsLive() {
        openApp()
        MovementPlan.loadExample()
        openCode()
        const readout = part("hardwareReadout")
        compare(readout.text,
                "Tolvek-Arm Demo · PCA9685 (16-channel I2C PWM expander) @ 0x40 · Arduino Uno")
        const sketch = AppState.generatedCode
        RobotLibrary.setModelProperty("i2cAddress", 0x41)
        compare(readout.text,
                "Tolvek-Arm Demo · PCA9685 (16-channel I2C PWM expander) @ 0x41 · Arduino Uno")
        compare(AppState.generatedCode, sketch)
        compare(badge(), ["warning", "OUTDATED – REGENERATE"])
        click(part("generateButton"))
        verify(AppState.generatedCode.indexOf("0x41") >= 0)
    }

    // The source view alone.

    Item {
        id: stage
        width: 600
        height: 400
    }

    function makeEditor(text) {
        const editor = createTemporaryObject(editorComponent, stage,
                                             { width: stage.width, height: stage.height, text: text })
        verify(editor)
        return editor
    }

    function test_sourceViewRowsAndColours() {
        const editor = makeEditor("#include <Wire.h>\nint x;\n")
        const list = findChild(editor, "lineList")
        compare(list.count, 3)  // a closing line feed gives a last, empty line
        waitForRendering(list)
        const rows = [0, 1, 2].map(i => list.itemAtIndex(i))
        compare(rows.map(row => findChild(row, "lineNumber").text), ["1", "2", "3"])
        compare(findChild(rows[0], "lineText").text,
                "<span style=\"color:#A78BFA\">#include</span>"
                + "<span style=\"color:#8E8BA6\">&nbsp;</span>"
                + "<span style=\"color:#E9A14B\">&lt;Wire.h&gt;</span>")
        compare(findChild(rows[1], "lineText").text,
                "<span style=\"color:#7C9CF5\">int</span>"
                + "<span style=\"color:#8E8BA6\">&nbsp;</span>"
                + "<span style=\"color:#ECEAF6\">x</span>"
                + "<span style=\"color:#8E8BA6\">;</span>")
        compare(findChild(rows[2], "lineText").text, "")
        compare(findChild(rows[0], "lineText").textFormat, Text.RichText)
        compare(rows[0].height, 17)
        compare(findChild(rows[0], "lineText").font.family, Theme.monoFamily)
    }

    SignalSpy {
        id: linesSpy
        signalName: "linesChanged"
    }

    function test_sourceViewWidthAndTokenisingOnce() {
        const narrow = []
        for (let i = 0; i < 120; ++i)
            narrow.push("int v" + i + " = " + i + ";")
        const wide = "// " + "x".repeat(400)
        const editor = makeEditor(narrow.join("\n") + "\n" + wide)
        const list = findChild(editor, "lineList")
        linesSpy.clear()
        linesSpy.target = editor
        waitForRendering(list)
        compare(list.count, 121)
        // Only rows near the visible part exist; the wide line is far below.
        verify(list.maxLineWidth < 300, list.maxLineWidth)
        compare(list.contentWidth, list.width)

        // Scrolling with the wheel meets the wide line: the content widens, nothing is
        // tokenised again.
        // The wheel flicks with an animation: keep turning it until the end is reached, however
        // slowly the machine runs.
        tryVerify(() => {
            if (!list.atYEnd)
                mouseWheel(list, list.width / 2, list.height / 2, 0, -360)
            return list.atYEnd
        }, 30000)
        const wideRow = list.itemAtIndex(120)
        verify(wideRow)
        const wideText = findChild(wideRow, "lineText")
        const widest = wideText.implicitWidth + 52 + 26
        compare(list.maxLineWidth, widest)
        compare(list.contentWidth, widest)
        compare(wideRow.width, list.contentWidth)
        compare(findChild(wideRow, "lineNumber").text, "121")

        // It never shrinks while the text stays.
        list.positionViewAtBeginning()
        waitForRendering(list)
        compare(list.maxLineWidth, widest)
        compare(linesSpy.count, 0)

        // A new text forgets the width and is tokenised once.
        editor.text = "short"
        compare(linesSpy.count, 1)
        compare(list.count, 1)
        waitForRendering(list)
        verify(list.maxLineWidth < 200, list.maxLineWidth)
        compare(list.contentWidth, list.width)
    }
}
