import QtQuick
import QtTest
import TolvekArm
import Orvane

TestCase {
    name: "App"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    function init() {
        ProjectDocument.newProject()
    }

    function cleanup() {
        RobotLibrary.resetHardwareToDefaults()
    }

    function createApp() {
        const window = createTemporaryObject(appComponent, null)
        verify(window)
        return window
    }

    function test_window() {
        const window = createApp()
        compare(window.title, "Orvane Robot Programmer – Tolvek-Arm Demo – Untitled")
        compare([window.width, window.height], [1480, 920])
        compare([window.minimumWidth, window.minimumHeight], [1120, 700])
        compare(String(window.color), String(Theme.backgroundDeep))
        verify(window.visible)
        const shell = findChild(window.contentItem, "mainShell")
        verify(shell)
        tryVerify(() => shell.width === window.width && shell.height === window.height)
        compare([shell.x, shell.y, window.contentItem.x, window.contentItem.y], [0, 0, 0, 0])
    }

    function test_titleFollowsTheModelName() {
        const window = createApp()
        RobotLibrary.setModelProperty("name", "Bench Arm")
        compare(window.title, "Orvane Robot Programmer – Bench Arm – Untitled •")
        RobotLibrary.selectModel("no-such-robot")
        compare(window.title, "Orvane Robot Programmer – Tolvek-Arm Demo – Untitled •")
    }
}
