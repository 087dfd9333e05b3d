import QtQuick
import QtTest
import TolvekArm
import Orvane.Common

// A button's tooltip, made when the pointer first rests on the button, driven with real pointer
// moves: it opens after the delay, closes when the pointer leaves, opens again on the next visit
// as the same tooltip, follows a changed text, and never shows for a button without a tip or a
// disabled one.
Item {
    id: root
    width: 600
    height: 300

    TestCase {
        id: testCase
        name: "ButtonTips"
        when: windowShown

        readonly property Component buttonComponent: Component { AppButton {} }

        function init() {
            mouseMove(root, root.width - 1, root.height - 1)
        }

        function create(properties) {
            const button = createTemporaryObject(buttonComponent, root, properties)
            verify(button)
            waitForRendering(root)
            return button
        }

        function hover(button) {
            mouseMove(button, button.width / 2 - 2, button.height / 2)
            mouseMove(button, button.width / 2, button.height / 2)
        }

        function leave() {
            mouseMove(root, root.width - 1, root.height - 1)
        }

        function test_theTipOpensOnHoverAndIsKept() {
            const button = create({ x: 20, y: 20, text: "Fit", tip: "Fit the whole plan" })
            compare(findChild(button, "tip"), null, "no tooltip before the pointer comes")
            hover(button)
            verify(button.hovered)
            const tip = findChild(button, "tip")
            verify(tip, "the tooltip is made on the first hover")
            tryCompare(tip, "opened", true, 2000)
            compare(tip.text, "Fit the whole plan")
            leave()
            verify(!button.hovered)
            tryCompare(tip, "visible", false, 2000)
            // The next visit shows the same tooltip again.
            hover(button)
            tryCompare(tip, "opened", true, 2000)
            compare(findChild(button, "tip"), tip)
            // A new text while it is open shows at once.
            button.tip = "Fit every block"
            compare(tip.text, "Fit every block")
            leave()
            tryCompare(tip, "visible", false, 2000)
        }

        function test_noTipWithoutText_data() {
            return [
                { tag: "no tip", tip: "", enabled: true },
                { tag: "disabled", tip: "Delete this block", enabled: false },
            ]
        }

        function test_noTipWithoutText(data) {
            const button = create({ x: 20, y: 20, text: "Delete", tip: data.tip, enabled: data.enabled })
            hover(button)
            compare(button.hovered, data.enabled)
            wait(600)
            const tip = findChild(button, "tip")
            verify(!(tip && tip.visible), "no tooltip shows")
        }

        // A tip given while the pointer already rests on the button opens.
        function test_aTipGivenWhileHovered() {
            const button = create({ x: 20, y: 20, text: "Save" })
            hover(button)
            verify(button.hovered)
            compare(findChild(button, "tip"), null)
            button.tip = "Save the sketch"
            const tip = findChild(button, "tip")
            verify(tip)
            tryCompare(tip, "opened", true, 2000)
            compare(tip.text, "Save the sketch")
        }

        // The button clicks only when released over it, as a push button does.
        function test_clickNeedsTheReleaseOnTheButton() {
            const button = create({ x: 20, y: 20, text: "Clear" })
            let clicks = 0
            button.clicked.connect(() => ++clicks)
            mousePress(button, 10, 10)
            verify(button.pressed)
            mouseMove(root, root.width - 1, root.height - 1)
            mouseRelease(root, root.width - 1, root.height - 1)
            compare(clicks, 0, "released elsewhere")
            verify(!button.pressed)
            mouseClick(button)
            compare(clicks, 1)
        }
    }
}
