import QtQuick
import QtTest
import TolvekArm
import Orvane

// A window closed while the parts it makes in the background after its first frame (Blocks,
// Code, the questions…) are still being made: the making stops with the window, and nothing of
// it runs on after the window's objects are gone. Closed at every moment of the first half
// second, with the next window up while the last one goes.
TestCase {
    id: testCase
    name: "CloseWhileMaking"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    function test_closedWhileMaking_data() {
        const rows = []
        for (let ms = 0; ms <= 500; ms += 25)
            rows.push({ tag: ms + " ms", ms: ms })
        return rows
    }

    function test_closedWhileMaking(row) {
        const window = createTemporaryObject(appComponent, null)
        verify(window)
        waitForRendering(window.contentItem)
        wait(row.ms)
        const shell = findChild(window.contentItem, "mainShell")
        verify(shell)
        // The next row's window is made while this one is being destroyed.
    }

    function cleanupTestCase() {
        // Whatever was left running of the last window has had its time.
        wait(1000)
    }
}
