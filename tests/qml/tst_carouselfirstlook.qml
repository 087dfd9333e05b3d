import QtQuick
import QtTest
import TolvekArm
import Orvane

// The Home carousel's slide in view shows whole in the window's very first frame: not faded and
// shrunk and then growing in, as it did while the list made it current only after making it.
// Turning to another slide still fades and grows it in.
TestCase {
    id: testCase
    name: "CarouselFirstLook"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    function test_theFirstFrameShowsTheSlideWhole() {
        Navigation.showModule("home")
        const window = createTemporaryObject(appComponent, null, { visible: false })
        verify(window)
        const seen = []
        window.frameSwapped.connect(() => {
            const slide = findChild(window.contentItem, "slide_0")
            if (seen.length < 3 && slide)
                seen.push([slide.scale, slide.opacity])
        })
        window.visible = true
        tryVerify(() => seen.length >= 1, 5000)
        compare(seen[0], [1, 1], "the first frame's slide")

        // The next slide, made in the background after the first frame.
        tryVerify(() => findChild(window.contentItem, "slide_1") !== null, 5000)
        const turned = findChild(window.contentItem, "slide_1")
        tryVerify(() => turned.animates)
        compare([turned.scale, turned.opacity], [0.94, 0.55])
        const next = findChild(window.contentItem, "nextArrow")
        verify(next)
        mouseClick(next)
        verify(turned.scale < 1, "the slide turned to grows in: " + turned.scale)
        tryCompare(turned, "scale", 1, 2000)
        tryCompare(turned, "opacity", 1, 2000)
        const left = findChild(window.contentItem, "slide_0")
        tryCompare(left, "opacity", 0.55, 2000)
    }
}
