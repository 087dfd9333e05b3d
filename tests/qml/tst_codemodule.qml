import QtQuick
import QtTest
import TolvekArm
import Orvane
import OrvaneTest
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
        DragState.cancelDrag()
        Sketch.clearCode()
        Selection.clearSelection()
        Navigation.showModule("home")
        Clipboard.setText("")
    }

    function openApp() {
        window = createTemporaryObject(appComponent, testCase)
        verify(window)
        // The parts the window does not show at start are made now rather than in the background.
        item("mainShell").makeAllParts()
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
        compare(Navigation.currentModule, "code")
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
        compare(Sketch.codeValid, true)
        verify(/^\d\d:\d\d:\d\d$/.test(Sketch.codeGeneratedAt), Sketch.codeGeneratedAt)
        compare(badge(), ["ok", "MATCHES TIMELINE · " + Sketch.codeGeneratedAt])
        compare(buttonLabels(), ["Regenerate", "Copy code", "Clear"])
        verify(part("copyButton").enabled && part("clearButton").enabled)
        compare(part("codeEditor").text, Sketch.generatedCode)
        verify(!part("problemBanner").visible && !part("problemPanel").visible)
        verify(!part("emptyState").visible)

        // An edit outdates the sketch; nothing regenerates while the module stays open.
        const sketch = Sketch.generatedCode
        MovementPlan.setTargetAngle(1, 70)
        compare(badge(), ["warning", "OUTDATED – REGENERATE"])
        compare(part("generateButton").text, "Convert")
        compare(Sketch.generatedCode, sketch)

        // The banner and the problem list follow the live plan, the badge the cached sketch.
        RobotLibrary.setJointProperty("axis1", "mechMax", 100)
        compare(MovementPlan.errorCount, 1)
        verify(part("problemBanner").visible && part("problemPanel").visible)
        compare(badge(), ["warning", "OUTDATED – REGENERATE"])
        compare(Sketch.generatedCode, sketch)

        click(part("generateButton"))
        compare(badge(), ["error", "PLAN REJECTED"])
        verify(Sketch.generatedCode !== sketch)
        compare(part("codeEditor").text, Sketch.generatedCode)
        compare(part("generateButton").text, "Regenerate")
        // A rejection stays a rejection once it is outdated.
        MovementPlan.setTargetAngle(2, 90)
        compare(Sketch.codeUpToDate, false)
        compare(badge(), ["error", "PLAN REJECTED"])

        click(part("clearButton"))
        compare(Sketch.generatedCode, "")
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
        TestClock.setTimeOfDay(9, 41, 7)
        click(part("generateButton"))
        const time = Sketch.codeGeneratedAt, text = Sketch.generatedCode
        compare(time, "09:41:07")
        compare(badge(), ["ok", "MATCHES TIMELINE · 09:41:07"])
        click(item("navBlocks"))
        TestClock.advance(1000)  // a regeneration now would show another second
        click(item("navCode"))
        compare([Sketch.codeGeneratedAt, Sketch.generatedCode], [time, text])
        click(part("generateButton"))
        compare(badge(), ["ok", "MATCHES TIMELINE · 09:41:08"])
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
        compare(Sketch.codeUpToDate, true)
        verify(Sketch.generatedCode !== "")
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
                // A plan with errors has no sketch to copy: the rejection notice stays in the view.
                RobotLibrary.setJointProperty("axis1", "mechMax", 100)
                click(part("generateButton"))
                compare(Sketch.codeValid, false)
                verify(!copy.enabled)
                Clipboard.setText("something else")
                mouseClick(copy)
                compare([copy.text, Clipboard.text()], ["Copy code", "something else"])
                continue
            }
            Clipboard.setText("something else")
            click(copy)
            compare(copy.text, "Copied")
            const copied = Clipboard.text()
            compare(copied, Sketch.generatedCode)
            compare(copied.split("\n").length, part("codeEditor").lineCount)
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
        compare(Navigation.currentModule, "blocks")
        verify(!item("codeModule").visible)

        // Fixed: the banner takes no room; the notice that offers the sketch takes its place
        // until the plan is converted, then the content moves up.
        RobotLibrary.resetHardwareToDefaults()
        compare([banner.visible, banner.height], [false, 0])
        const notice = part("validNotice")
        compare(notice.height, 44)
        compare(content.y, banner.y + 44 + Theme.spacing)
        Sketch.regenerateCode()
        compare([notice.visible, notice.height], [false, 0])
        compare(content.y, banner.y)
    }

    // What a row names, worked out from the plan itself: "⟨joint name⟩ · ⟨start⟩ s".
    function expectedBlockLabel(blockIds) {
        return blockIds.map(id => {
            const block = MovementPlan.block(id)
            return RobotLibrary.jointName(block.jointId) + " · " + block.startTime.toFixed(2) + " s"
        }).join(", ")
    }

    function test_problemListShowsEveryIssue() {
        openApp()
        MovementPlan.loadExample()
        MovementPlan.setStartTime(4, 7.25)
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
        // In the plan's order, warnings included, each with the blocks it is about; the
        // notice itself lists only the error.
        const labels = []
        for (let i = 0; i < list.count; ++i) {
            const entry = list.itemAtIndex(i)
            verify(entry, "row " + i)
            const row = findChild(entry, "issueRow")
            compare(row.issue.title, MovementPlan.issues[i].title)
            compare(row.width, list.width)
            const label = findChild(entry, "issueBlockLabel")
            compare(label.text, expectedBlockLabel(MovementPlan.issues[i].blockIds))
            verify(label.visible && label.y + label.height <= row.y)
            labels.push(label.text)
        }
        verify(labels.indexOf("Axis-1 · 7.25 s") >= 0, labels)
        const errorIssue = MovementPlan.issues.find(issue => issue.severity === "error")
        const warningIssue = MovementPlan.issues.find(issue => issue.severity === "warning")
        verify(Sketch.generatedCode.indexOf(errorIssue.title) >= 0)
        verify(Sketch.generatedCode.indexOf(warningIssue.title) < 0)

        // A later edit renames the rows at once.
        MovementPlan.setStartTime(4, 7.5)
        tryCompare(findChild(list.itemAtIndex(3), "issueBlockLabel"), "text",
                   expectedBlockLabel(MovementPlan.issues[3].blockIds))

        // A click lands in Blocks with the row's first block selected.
        const blockId = MovementPlan.issues[3].blockIds[0]
        click(findChild(list.itemAtIndex(3), "issueRow"))
        compare(Navigation.currentModule, "blocks")
        compare(Selection.selectedBlockId, blockId)
        verify(item("blocksModule").visible && !item("codeModule").visible)
        waitForRendering(item("blocksModule"))
        const shown = findChild(item("blocksModule"), "timelineBlock_" + blockId)
        verify(shown, "the block on the timeline")
        verify(shown.selected)
    }

    // The row's block lies far beyond the lanes' view: the click scrolls the timeline to it.
    function test_problemRowBringsAFarBlockIntoView() {
        openApp()
        MovementPlan.loadExample()
        MovementPlan.setStartTime(4, 200)
        RobotLibrary.setJointProperty("axis1", "mechMax", 100)  // block 4 goes to 120°
        compare(MovementPlan.errorCount, 1)
        click(item("navBlocks"))
        const lanes = findChild(item("blocksModule"), "laneArea")
        verify(lanes)
        compare(lanes.contentX, 0)
        click(item("navCode"))
        const list = part("issueList")
        let row = null
        for (let i = 0; i < list.count; ++i) {
            const candidate = findChild(list.itemAtIndex(i), "issueRow")
            if (candidate.issue.severity === "error")
                row = candidate
        }
        verify(row, "the error's row")
        compare(row.issue.blockIds, [4])
        click(row)
        compare(Navigation.currentModule, "blocks")
        compare(Selection.selectedBlockId, 4)
        const shown = findChild(item("blocksModule"), "timelineBlock_4")
        verify(shown)
        tryVerify(() => {
            const left = shown.mapToItem(lanes, 0, 0).x
            return left >= 0 && left + shown.width <= lanes.width
        }, 3000, "the block lies inside the lanes' view")
        verify(lanes.contentX > 0)
    }

    // A finding about the robot model names no block: a click on it opens the model's dialog,
    // from the Code view's problem list and from the Blocks validation panel alike.
    function test_modelFindingOpensTheRobotModel_data() {
        return [{ tag: "Code view", where: "code" }, { tag: "Blocks", where: "blocks" }]
    }

    function test_modelFindingOpensTheRobotModel(data) {
        openApp()
        MovementPlan.loadExample()
        RobotLibrary.setJointProperty("axis2", "channel", 0)
        const clash = MovementPlan.issues.findIndex(issue => issue.code === "channel-clash")
        verify(clash >= 0)
        let row
        if (data.where === "code") {
            openCode()
            row = findChild(part("issueList").itemAtIndex(clash), "issueRow")
        } else {
            click(item("navBlocks"))
            // The panel's rows follow the plan's issues when it lays itself out, before a frame.
            tryVerify(() => findChild(item("validationPanel"), "issueRow" + clash) !== null)
            row = findChild(item("validationPanel"), "issueRow" + clash)
        }
        verify(row, "the clash's row")
        compare(row.issue.code, "channel-clash")
        const dialog = item("robotDialog")
        verify(!dialog.opened)
        const selected = Selection.selectedBlockId
        click(row)
        tryCompare(dialog, "opened", true)
        compare(Selection.selectedBlockId, selected)
        compare(Navigation.currentModule, data.where)
        dialog.close()
        tryCompare(dialog, "opened", false)
        // A finding about blocks still selects its block and opens nothing.
        RobotLibrary.setJointProperty("axis2", "channel", 1)
        RobotLibrary.setJointProperty("axis1", "mechMax", 100)
        const limit = MovementPlan.issues.findIndex(issue => issue.blockIds.length > 0)
        verify(limit >= 0)
        const limitRow = () => data.where === "code"
                             ? findChild(part("issueList").itemAtIndex(limit), "issueRow")
                             : findChild(item("validationPanel"), "issueRow" + limit)
        tryVerify(() => limitRow() !== null && limitRow().issue.blockIds.length > 0)
        row = limitRow()
        click(row)
        compare(Selection.selectedBlockId, MovementPlan.issues[limit].blockIds[0])
        verify(!dialog.opened)
    }

    function test_hardwareReadoutIsLive() {
        openApp()
        MovementPlan.loadExample()
        openCode()
        const readout = part("hardwareReadout")
        // What it reads; the name's spaces do not break and a word joiner follows its hyphen.
        const shown = () => readout.text.replace(/\u00A0/g, " ").replace(/\u2060/g, "")
        compare(shown(),
                "Tolvek-Arm Demo · PCA9685 (16-channel I2C PWM expander) @ 0x40 · Arduino Uno")
        const sketch = Sketch.generatedCode
        RobotLibrary.setModelProperty("i2cAddress", 0x41)
        compare(shown(),
                "Tolvek-Arm Demo · PCA9685 (16-channel I2C PWM expander) @ 0x41 · Arduino Uno")
        compare(Sketch.generatedCode, sketch)
        compare(badge(), ["warning", "OUTDATED – REGENERATE"])
        click(part("generateButton"))
        verify(Sketch.generatedCode.indexOf("0x41") >= 0)
    }

    function test_copyButtonKeepsTheHeaderInPlace() {
        openApp()
        MovementPlan.loadExample()
        openCode()
        const names = ["saveSketchButton", "statusBadge", "generateButton", "copyButton", "clearButton"]
        const places = () => names.map(name => {
            const it = part(name)
            const p = it.mapToItem(item("codeModule"), 0, 0)
            return [Math.round(p.x), Math.round(it.width)]
        })
        waitForRendering(item("codeModule"))
        const before = places()
        click(part("copyButton"))
        compare(part("copyButton").text, "Copied")
        compare(places(), before)
        tryCompare(part("copyButton"), "text", "Copy code", 5000)
        compare(places(), before)
    }

    // A rejected plan that turns valid while the view is open offers the sketch at once.
    function test_rejectedPlanTurnsValidWhileShown() {
        openApp()
        MovementPlan.loadExample()
        RobotLibrary.setJointProperty("axis1", "mechMax", 100)
        openCode()
        compare(badge(), ["error", "PLAN REJECTED"])
        const notice = part("validNotice")
        verify(!notice.visible)
        RobotLibrary.setJointProperty("axis1", "mechMax", 180)
        compare(MovementPlan.errorCount, 0)
        verify(notice.visible)
        compare(part("validNoticeText").text,
                "The plan is valid now. Convert it to replace this notice with the sketch.")
        // The rejection shown is outdated now: the badge says so.
        compare(badge(), ["warning", "OUTDATED – REGENERATE"])
        verify(!part("problemBanner").visible)
        click(part("validConvertButton"))
        compare(Sketch.codeValid, true)
        compare(badge()[0], "ok")
        verify(!notice.visible)
        // Broken again: the banner, not the notice.
        RobotLibrary.setJointProperty("axis1", "mechMax", 100)
        verify(part("problemBanner").visible && !notice.visible)
    }

    // A dialog or a question over the Code view holds the keyboard: Ctrl+F and F3 leave the find
    // bar alone and the text being typed stays where it was.
    function test_findKeysWaitWhileADialogIsOpen() {
        openApp()
        MovementPlan.loadExample()
        openCode()
        const bar = part("findBar")
        const dialog = item("robotDialog")
        click(item("navRobot"))
        verify(dialog.opened)
        const field = findChild(findChild(dialog, "startDelayField"), "field")
        click(field)
        verify(field.activeFocus)
        keyClick(Qt.Key_F, Qt.ControlModifier)
        keyClick(Qt.Key_F3)
        verify(!bar.visible)
        verify(field.activeFocus)
        keyClick(Qt.Key_Escape)
        verify(!dialog.opened)

        // The question about replacing a saved sketch holds it the same way.
        const question = part("replaceQuestion")
        question.open()
        keyClick(Qt.Key_F, Qt.ControlModifier)
        verify(!bar.visible)
        keyClick(Qt.Key_Escape)
        verify(!question.opened)

        // With nothing over the view, Ctrl+F opens the bar again.
        keyClick(Qt.Key_F, Qt.ControlModifier)
        verify(bar.visible)
        verify(part("findField").activeFocus)
    }

    function test_uploadCardShowsTheFactsAndRemembersItsState() {
        CodeView.uploadCardExpanded = true
        openApp()
        MovementPlan.loadExample()
        openCode()
        const card = part("uploadCard")
        verify(card.visible)
        compare(part("uploadCardTitle").text, "BEFORE YOU UPLOAD")
        const value = key => findChild(part("fact_" + key), "factValue").text
        const detail = key => findChild(part("fact_" + key), "factDetail").text
        compare(value("board"), "Arduino Uno")
        compare(value("library"), "Adafruit PWM Servo Driver Library")
        verify(detail("library").indexOf("Library Manager") >= 0)
        verify(detail("library").indexOf("Adafruit BusIO") >= 0)
        compare(value("serial"), "115200 baud")
        verify(detail("serial").indexOf("Sequence complete - holding final pose.") >= 0)
        compare(value("address"), "0x40")
        compare(value("wiring"), "SDA → A4 · SCL → A5 · VCC → 5 V · GND → GND")
        verify(value("power").indexOf("V+") >= 0)
        verify(detail("power").indexOf("Never from the Uno's 5 V pin") >= 0)
        // What the card says is what the shown sketch does.
        verify(Sketch.generatedCode.indexOf("Serial.begin(115200);") >= 0)
        verify(Sketch.generatedCode.indexOf("F(\"Sequence complete - holding final pose.\")") >= 0)

        // The model changes the facts at once.
        RobotLibrary.setModelProperty("i2cAddress", 0x41)
        RobotLibrary.setModelProperty("releaseAfterSequence", true)
        compare(value("address"), "0x41")
        verify(detail("address").indexOf("A0") >= 0)
        verify(detail("serial").indexOf("Sequence complete - servos released.") >= 0)

        // Closed, it is one row and the sketch gets the room; the choice is saved.
        const editor = part("codeEditor")
        const openHeight = editor.height
        click(part("uploadCardHeader"))
        compare(CodeView.uploadCardExpanded, false)
        compare(card.height, 34)
        verify(!part("uploadFacts").visible)
        compare(part("uploadSummary").text, "Arduino Uno · Adafruit PWM Servo Driver Library · 115200 baud · I2C 0x41")
        verify(editor.height > openHeight)
        compare(editor.y, 34 + Theme.spacingSmall)
        compare(CodeView.savedUploadCardExpanded(), false)
        click(part("uploadCardHeader"))
        compare(CodeView.uploadCardExpanded, true)
        compare(CodeView.savedUploadCardExpanded(), true)
        compare(editor.height, openHeight)
        // A rejection notice is nothing to upload.
        RobotLibrary.setJointProperty("axis1", "mechMax", 100)
        click(part("generateButton"))
        verify(!card.visible)
        compare(editor.y, 0)
    }

    // A plan of 256 blocks made through the plan's own operations: a sketch of over 1 000 lines.
    function makeLargePlan() {
        const joints = ["axis1", "axis2", "axis3", "gripper"]
        for (let i = 0; i < 64; ++i) {
            for (const joint of joints) {
                const id = MovementPlan.addBlock(joint, i * 0.8)
                MovementPlan.setDuration(id, 0.5)
            }
        }
        compare(MovementPlan.blockCount, 256)
        compare(MovementPlan.errorCount, 0)
    }

    function occurrences(text, query) {
        const haystack = text.toLowerCase(), needle = query.toLowerCase()
        let count = 0
        for (let at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.length))
            ++count
        return count
    }

    function typeText(text) {
        for (const c of text)
            keyClick(c)
    }

    function test_findInALargeSketch() {
        openApp()
        makeLargePlan()
        openCode()
        const editor = part("codeEditor")
        verify(editor.lineCount >= 1000, editor.lineCount)
        const sketch = editor.sketch
        const bar = part("findBar")
        const field = part("findField")
        const status = part("findStatus")
        verify(!bar.visible)

        keyClick(Qt.Key_F, Qt.ControlModifier)
        verify(bar.visible)
        verify(field.activeFocus)
        typeText("Servo_Axis1")
        const total = occurrences(Sketch.generatedCode, "servo_axis1")
        verify(total > 60, total)
        compare(sketch.matchCount, total)
        compare(status.text, "1 of " + total)
        const first = sketch.currentMatchStart
        compare(Sketch.generatedCode.substr(first, 11).toLowerCase(), "servo_axis1")
        compare(sketch.formatAt(first).background, sketch.currentMatchColor.toString())
        const second = sketch.matchRanges()[1][0]
        compare(sketch.formatAt(second).background, sketch.matchColor.toString())

        // Return, Shift+Return, F3, Shift+F3 and the buttons walk round, wrapping.
        keyClick(Qt.Key_Return)
        compare(status.text, "2 of " + total)
        compare(sketch.formatAt(second).background, sketch.currentMatchColor.toString())
        compare(sketch.formatAt(first).background, sketch.matchColor.toString())
        keyClick(Qt.Key_Return, Qt.ShiftModifier)
        keyClick(Qt.Key_Return, Qt.ShiftModifier)
        compare(status.text, total + " of " + total)
        // The current match is brought into view.
        const lastLine = sketch.currentMatchLine
        verify(lastLine > 700, lastLine)
        const visibleLines = Math.floor(part("textFlick").height / 17)
        verify(lastLine >= editor.topLine && lastLine < editor.topLine + visibleLines,
               lastLine + " in view from " + editor.topLine)
        keyClick(Qt.Key_F3)
        compare(status.text, "1 of " + total)
        keyClick(Qt.Key_F3, Qt.ShiftModifier)
        compare(status.text, total + " of " + total)
        click(part("findNextButton"))
        compare(status.text, "1 of " + total)
        click(part("findPreviousButton"))
        compare(status.text, total + " of " + total)

        // Typing more narrows at once; nothing found says so.
        field.forceActiveFocus()
        keyClick(Qt.Key_End)
        typeText("zz")
        compare([sketch.matchCount, status.text], [0, "No matches"])
        verify(!part("findNextButton").enabled)
        keyClick(Qt.Key_Backspace)
        keyClick(Qt.Key_Backspace)
        compare(sketch.matchCount, total)

        // Escape closes the bar and takes the highlights away.
        keyClick(Qt.Key_Escape)
        verify(!bar.visible)
        compare([sketch.matchCount, sketch.findText, status.text], [0, "", ""])
        compare(sketch.formatAt(first).background, "")
        compare(sketch.formatAt(second).background, "")
    }

    // Scrolls the view with the wheel until `line` or more is at the top.
    function wheelDownTo(editor, line) {
        const flick = findChild(editor, "textFlick")
        tryVerify(() => {
            if (editor.topLine < line)
                mouseWheel(flick, flick.width / 2, flick.height / 2, 0, -120)
            return editor.topLine >= line
        }, 30000)
    }

    function test_regenerateKeepsTheScrollPosition() {
        openApp()
        MovementPlan.loadExample()
        openCode()
        const editor = part("codeEditor")
        wheelDownTo(editor, 60)
        const top = editor.topLine
        const lineAt = index => Sketch.generatedCode.split("\n")[index]
        const topText = lineAt(top)

        // Only lines below change: the same line stays at the top, also while the text has the
        // keyboard focus.
        const text = findChild(editor, "sketchText")
        mouseClick(text, 20, text.positionToRectangle(editor.sketch.lineStart(top + 5)).y + 8)
        verify(text.activeFocus)
        compare(editor.topLine, top)
        RobotLibrary.setModelProperty("holdRefreshMs", 500)
        click(part("generateButton"))
        verify(Sketch.generatedCode.indexOf("500UL") >= 0)
        compare(editor.topLine, top)
        compare(lineAt(editor.topLine), topText)

        // A block more adds a row to the table in the header above: the view follows the text.
        MovementPlan.addBlock("axis2", 12)
        click(part("generateButton"))
        compare(editor.topLine, top + 1)
        compare(lineAt(editor.topLine), topText)

        // A rejection notice is much shorter: the view stays within it.
        RobotLibrary.setJointProperty("axis1", "mechMax", 100)
        click(part("generateButton"))
        compare(Sketch.codeValid, false)
        verify(editor.topLine < editor.lineCount)
        const flick = findChild(editor, "textFlick")
        verify(flick.contentY <= Math.max(0, flick.contentHeight - flick.height))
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

    function test_sourceViewLinesAndColours() {
        const editor = makeEditor("#include <Wire.h>\nint x;\n")
        const sketch = editor.sketch
        compare(editor.lineCount, 3)  // a closing line feed gives a last, empty line
        const numbers = findChild(editor, "lineNumbers")
        compare(numbers.text, "1\n2\n3")
        const text = findChild(editor, "sketchText")
        compare(text.text, "#include <Wire.h>\nint x;\n")
        compare(text.readOnly, true)
        compare(text.font.family, Theme.monoFamily)
        compare(text.font.pixelSize, 12)
        waitForRendering(text)
        // Each line is 17 px, in the text and in the gutter alike.
        const second = text.positionToRectangle(sketch.lineStart(1))
        const third = text.positionToRectangle(sketch.lineStart(2))
        compare(third.y - second.y, 17)
        compare(text.contentHeight, 3 * 17)
        compare(numbers.positionToRectangle(2).y, second.y)  // "2" sits beside line 2
        // The view's token colours.
        const colorAt = position => sketch.formatAt(position).color
        compare(colorAt(0), "#a78bfa")   // "#include"
        compare(colorAt(8), "#8e8ba6")   // the space
        compare(colorAt(9), "#e9a14b")   // "<Wire.h>"
        compare(colorAt(18), "#7c9cf5")  // "int"
        compare(colorAt(22), "#eceaf6")  // "x"
        compare(colorAt(23), "#8e8ba6")  // ";"
        compare(sketch.formatAt(0).background, "")
    }

    function test_sourceViewWidthAndColouringOnce() {
        const narrow = []
        for (let i = 0; i < 120; ++i)
            narrow.push("int v" + i + " = " + i + ";")
        const wide = "// " + "x".repeat(400)
        const editor = makeEditor(narrow.join("\n") + "\n" + wide)
        const flick = findChild(editor, "textFlick")
        const text = findChild(editor, "sketchText")
        textSpy.clear()
        textSpy.target = editor.sketch
        waitForRendering(flick)
        compare(editor.lineCount, 121)
        // The content is as wide as the widest line, plus the gutter and a margin.
        compare(flick.contentWidth, text.x + text.contentWidth + 26)
        verify(flick.contentWidth > flick.width)

        // The wheel scrolls to the end; the last line is numbered 121; nothing is coloured again.
        tryVerify(() => {
            if (!flick.atYEnd)
                mouseWheel(flick, flick.width / 2, flick.height / 2, 0, -360)
            return flick.atYEnd
        }, 30000)
        verify(editor.topLine > 90, editor.topLine)
        compare(findChild(editor, "lineNumbers").text.split("\n").pop(), "121")
        // Shift and the wheel scroll sideways.
        mouseWheel(flick, flick.width / 2, flick.height / 2, 0, -360, Qt.NoButton, Qt.ShiftModifier)
        tryVerify(() => flick.contentX > 0)
        compare(textSpy.count, 0)

        // A new text is set once and shrinks the content back to the view.
        editor.text = "short"
        compare(textSpy.count, 1)
        compare(editor.lineCount, 1)
        compare(flick.contentWidth, flick.width)
        compare(editor.topLine, 0)
    }

    SignalSpy {
        id: textSpy
        signalName: "textChanged"
    }

    // Drags across lines with the mouse and copies the part with Ctrl+C.
    function test_selectWithTheMouseAndCopyAPart() {
        const editor = makeEditor("first line\nsecond line\nthird line\nfourth")
        const text = findChild(editor, "sketchText")
        waitForRendering(text)
        Clipboard.setText("")
        const from = text.positionToRectangle(editor.sketch.lineStart(1) + 7)  // "line" of line 2
        const to = text.positionToRectangle(editor.sketch.lineStart(2) + 5)    // after "third"
        mousePress(text, from.x + 1, from.y + from.height / 2)
        mouseMove(text, from.x + 20, from.y + from.height / 2 + 8)
        mouseMove(text, to.x + 1, to.y + to.height / 2)
        mouseRelease(text, to.x + 1, to.y + to.height / 2)
        compare(editor.selectedText.replace("\u2029", "\n"), "line\nthird")
        verify(text.activeFocus)
        keyClick(Qt.Key_C, Qt.ControlModifier)
        compare(Clipboard.text(), "line\nthird")
        // Read-only: typing changes nothing.
        keyClick(Qt.Key_X)
        keyClick(Qt.Key_Delete)
        compare(text.text, "first line\nsecond line\nthird line\nfourth")
        // Ctrl+A and Ctrl+C take all of it.
        keyClick(Qt.Key_A, Qt.ControlModifier)
        keyClick(Qt.Key_C, Qt.ControlModifier)
        compare(Clipboard.text(), "first line\nsecond line\nthird line\nfourth")
    }

    // With the text focused, the keyboard moves through it and the view follows.
    function test_keyboardMovesTheView() {
        const lines = []
        for (let i = 1; i <= 200; ++i)
            lines.push("line " + i)
        const editor = makeEditor(lines.join("\n"))
        const text = findChild(editor, "sketchText")
        mouseClick(text, 5, 5)
        verify(text.activeFocus)
        compare(editor.topLine, 0)
        keyClick(Qt.Key_End, Qt.ControlModifier)
        verify(editor.topLine > 170, editor.topLine)
        keyClick(Qt.Key_Home, Qt.ControlModifier | Qt.ShiftModifier)
        compare(editor.topLine, 0)
        compare(editor.selectedText.length, editor.text.length)
    }
}
