import QtQuick
import QtTest
import TolvekArm
import Orvane

// The home page's first frame makes only what it shows: the slide in view, and of it only the
// drawing in view. The other slides follow in idle time once the frame is out, so the first
// click on an arrow finds its slide made; a slide, once made, stays across a visit to another
// module.
TestCase {
    id: testCase
    name: "HomeSlides"
    when: windowShown

    Component {
        id: appComponent
        App {}
    }

    property var window: null

    function init() {
        ProjectDocument.newProject()
        Navigation.showModule("home")
    }

    // The window, made and not yet drawn.
    function openApp() {
        window = createTemporaryObject(appComponent, testCase)
        verify(window)
    }

    function showApp() {
        window.requestActivate()
        tryCompare(window, "active", true)
        waitForRendering(window.contentItem)
    }

    function item(name, parentItem) {
        const found = findChild(parentItem || window.contentItem, name)
        verify(found, name)
        return found
    }

    function click(target) {
        verify(target.visible, target.objectName + " is visible")
        mouseClick(target, target.width / 2, target.height / 2)
    }

    function test_onlyTheSlideInViewIsMadeBeforeTheFirstFrame() {
        openApp()
        const robot = item("slide_0")
        compare(findChild(window.contentItem, "slide_1"), null, "the project slide waits for the first frame")
        // The robot is drawn as it is built: its placeholder art is there, hidden, without a drawing.
        const art = item("slideArt", robot)
        compare(art.visible, false)
        compare(item("placeholderDrawing", art).item, null)
        compare(findChild(art, "grid"), null)

        showApp()
        // Without any input, the project slide is made after the frame, with its drawing.
        tryVerify(() => findChild(window.contentItem, "slide_1") !== null, 5000,
                  "the project slide is made once the first frame is out")
        const project = item("slide_1")
        tryVerify(() => findChild(project, "arm") !== null, 5000, "with its placeholder drawing")
        compare(item("slideTitle", project).text, "Your next project")
        // The robot slide's hidden art is still not drawn.
        compare(findChild(art, "grid"), null)
    }

    function test_theProjectSlideShowsCompleteOnTheFirstClick() {
        openApp()
        showApp()
        // Clicked at once, before any idle time: the slide is there and drawn.
        click(item("nextArrow"))
        const carousel = item("robotCarousel")
        compare(carousel.currentIndex, 1)
        const project = item("slide_1")
        const art = item("slideArt", project)
        verify(art.visible)
        for (const name of ["grid", "arm", "frame", "captionText"])
            verify(item(name, art).visible, name)
        compare(item("captionText", art).text, "Project preview placeholder")
        tryCompare(item("slideList"), "contentX", project.x)
        tryCompare(project, "opacity", 1)
        waitForRendering(window.contentItem)
        // The accent-coloured arm is painted in the art's middle.
        const image = grabImage(window.contentItem)
        const corner = art.mapToItem(window.contentItem, 0, 0)
        let accent = 0
        for (let y = Math.round(art.height * 0.3); y < art.height * 0.7; y += 2) {
            for (let x = Math.round(art.width * 0.3); x < art.width * 0.7; x += 2) {
                const px = corner.x + x, py = corner.y + y
                if (image.green(px, py) > 150 && image.red(px, py) < 120)
                    ++accent
            }
        }
        verify(accent > 20, "arm pixels: " + accent)
    }

    function test_theSlidesSurviveAVisitToBlocks() {
        openApp()
        showApp()
        tryVerify(() => findChild(window.contentItem, "slide_1") !== null, 5000)
        const robot = item("slide_0"), project = item("slide_1")
        click(item("nextArrow"))
        tryCompare(item("slideList"), "contentX", project.x)
        click(item("navBlocks"))
        compare(Navigation.currentModule, "blocks")
        click(item("navHome"))
        compare(Navigation.currentModule, "home")
        compare(item("robotCarousel").currentIndex, 1)
        verify(item("slide_1") === project, "the same project slide")
        verify(item("slide_0") === robot, "the same robot slide")
        click(item("previousArrow"))
        compare(item("robotCarousel").currentIndex, 0)
        verify(item("robotArm", robot).visible)
        compare(findChild(item("slideArt", robot), "grid"), null)
    }
}
