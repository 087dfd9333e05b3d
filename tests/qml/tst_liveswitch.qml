import QtQuick
import QtTest
import TolvekArm
import Orvane

// The Live switch without a board, with real clicks and keys: off at first with no Stop, a click
// with no port chosen or with a port where nothing is says why Live stays off, the dialog has the
// switch and the silence setting, and R and Escape do nothing while Live is off.
TestCase {
    id: testCase
    name: "LiveSwitch"
    when: windowShown
    width: 1120
    height: 700
    visible: true

    property var window: null

    Component {
        id: appComponent
        App {}
    }

    function init() {
        RobotLibrary.resetHardwareToDefaults()
        MovementPlan.clear()
        MovementPlan.loadExample()
        Navigation.showModule("blocks")
        LiveControl.setLive(false)
        BoardConnection.port = ""
        window = createTemporaryObject(appComponent, testCase)
        verify(window)
        waitForRendering(window.contentItem)
    }

    function item(name, under) {
        const found = findChild(under || window.contentItem, name)
        verify(found, name)
        return found
    }

    function click(target) {
        verify(target.visible, target.objectName + " is visible")
        mouseMove(target, target.width / 2, target.height / 2)
        mouseClick(target, target.width / 2, target.height / 2)
    }

    function test_offWithoutABoard_data() {
        return [
            { tag: "no port chosen", port: "",
              banner: "No port is chosen. Plug in the board and choose its port." },
            { tag: "no board at the port", port: "/nonexistent/ttyLIVE",
              banner: "There is no board at /nonexistent/ttyLIVE." },
        ]
    }

    function test_offWithoutABoard(data) {
        const live = item("timelineLive")
        const liveSwitch = item("liveSwitch", live)
        compare(item("liveStateText", liveSwitch).text, "Live off")
        verify(!item("liveStopButton", live).visible)
        verify(!item("recordPoseButton", live).visible)
        verify(!item("liveUploadButton", live).visible)
        BoardConnection.port = data.port
        click(liveSwitch)
        compare(LiveControl.state, "off")
        compare(LiveControl.banner, data.banner)
        compare(item("liveBanner").text, data.banner)
        verify(item("liveStrip").visible)
        compare(item("liveStateText", liveSwitch).text, "Live off")
        compare(BoardConnection.portOwner, "")
    }

    function test_rAndEscapeDoNothingWhileOff() {
        const count = MovementPlan.blockCount
        const undo = ProjectDocument.undoText
        item("blocksModule").forceActiveFocus()
        keyClick(Qt.Key_R)
        keyClick(Qt.Key_Escape)
        compare(MovementPlan.blockCount, count)
        compare(ProjectDocument.undoText, undo)
    }

    function test_dialogHasTheSwitchAndTheSilenceSetting() {
        click(item("navRobot"))
        const dialog = item("robotDialog")
        tryCompare(dialog, "opacity", 1)
        compare(item("liveStateText", item("dialogLive", dialog)).text, "Live off")
        // No jog slider while off.
        verify(!item("moveToSlider", item("jointRow_axis1", dialog)).visible)
        const check = item("liveSilenceCheck", dialog)
        compare(check.checked, false)
        const area = item("configArea", dialog)
        area.contentY = Math.max(0, Math.min(check.mapToItem(area.contentItem, 0, 0).y - 40,
                                             area.contentHeight - area.height))
        click(check)
        compare(RobotLibrary.currentModel.liveSilenceRelease, true)
        compare(check.checked, true)
        // Escape still closes the dialog while Live is off.
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "opacity", 0)
    }
}
