import QtQuick
import QtTest
import TolvekArm
import Orvane

// The serial ports are read only while the Code view's board row is on screen: a scan opens some
// hundred files, and the app would otherwise pay for it every second of its life. The port list
// here holds one emulated board (ORVANE_EXTRA_PORTS=/dev/null), so a scan is seen as a list of
// one.
TestCase {
    id: testCase
    name: "PortWatch"
    when: windowShown
    width: 1100
    height: 700
    visible: true

    Component {
        id: appComponent
        App {}
    }

    function item(window, name) {
        const found = findChild(window.contentItem, name)
        verify(found, name)
        return found
    }

    function test_portsReadOnlyWhileTheBoardRowIsShown() {
        Navigation.showModule("home")
        const window = createTemporaryObject(appComponent, testCase)
        verify(window)
        waitForRendering(window.contentItem)
        // Home, then Blocks, with every deferred part made: still no scan.
        click(item(window, "navBlocks"))
        wait(1500)
        verify(!BoardConnection.portsWatched)
        compare(BoardConnection.ports.length, 0)

        click(item(window, "navCode"))
        verify(BoardConnection.portsWatched)
        tryVerify(() => BoardConnection.ports.length === 1, 3000)
        compare(BoardConnection.ports[0].path, "/dev/null")

        click(item(window, "navHome"))
        verify(!BoardConnection.portsWatched)
        // The list read last is kept for the next look.
        compare(BoardConnection.ports.length, 1)
        click(item(window, "navBlocks"))
        verify(!BoardConnection.portsWatched)
        click(item(window, "navCode"))
        verify(BoardConnection.portsWatched)
    }

    function click(target) {
        mouseClick(target)
        waitForRendering(target)
    }
}
