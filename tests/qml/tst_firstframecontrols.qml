import QtQuick
import QtTest
import TolvekArm
import Orvane
import OrvaneTest

// The first frame (Home, the rail, the shell) is drawn without Qt Quick Controls: neither the
// controls' plugin nor a style is loaded until the parts made after that frame need them.
TestCase {
    id: testCase
    name: "FirstFrameControls"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    function test_noControlsBeforeTheFirstFrame() {
        Navigation.showModule("home")
        verify(!TestFiles.libraryLoaded("qtquickcontrols2basicstyleplugin"), "nothing loaded yet")
        const window = createTemporaryObject(appComponent, null, { visible: false })
        verify(window)
        const loaded = []
        window.frameSwapped.connect(() => {
            if (loaded.length === 0)
                loaded.push([TestFiles.libraryLoaded("qtquickcontrols2plugin"),
                             TestFiles.libraryLoaded("qtquickcontrols2basicstyleplugin"),
                             TestFiles.libraryLoaded("qtquickcontrols2implplugin")])
        })
        window.visible = true
        tryVerify(() => loaded.length === 1, 5000)
        compare(loaded[0], [false, false, false], "controls plugin, Basic style, its impl")
        verify(findChild(window.contentItem, "welcomeNote"))
        verify(findChild(window.contentItem, "recentList"))
    }
}
