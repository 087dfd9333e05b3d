import QtQuick
import QtTest
import TolvekArm
import Orvane

// The board is looked at only once the window has shown its first frame: its first look at the
// serial ports would hold that frame back. Live's strip reads the board's state from then on.
TestCase {
    id: testCase
    name: "BoardWatch"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    function test_theBoardIsReadOnceTheFirstFrameIsOut() {
        const window = createTemporaryObject(appComponent, testCase)
        verify(window)
        const shell = findChild(window.contentItem, "mainShell")
        verify(shell)
        shell.makesPartsInBackground = false
        const strip = findChild(window.contentItem, "liveStrip")
        verify(strip)
        // Made, not yet drawn: the strip is hidden and its Live switch is not made.
        compare(shell.watchesBoard, false)
        compare(strip.visible, false)
        compare(findChild(strip, "liveSwitch"), null)
        compare(findChild(strip, "liveBanner").text, "")

        window.requestActivate()
        tryCompare(window, "active", true)
        waitForRendering(window.contentItem)
        tryCompare(shell, "watchesBoard", true)
        // Live is off and nothing was said: the strip stays hidden, with its switch ready.
        verify(findChild(strip, "liveSwitch"))
        compare(findChild(strip, "liveBanner").text, LiveControl.banner)
        compare(strip.visible, LiveControl.banner !== "" || LiveControl.live)
    }
}
