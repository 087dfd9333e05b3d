import QtQuick
import QtTest
import TolvekArm
import Orvane.Common

// The passive common visuals: PanelCard, SectionHeader, StatusPill, NavIcon, PlaceholderArt
// and DragGhost.
Rectangle {
    id: root
    width: 800
    height: 600
    color: "#000000"

    TestCase {
        id: testCase
        name: "CommonVisuals"
        when: windowShown

        readonly property Component headerComponent: Component { SectionHeader {} }
        readonly property Component pillComponent: Component { StatusPill {} }
        readonly property Component iconComponent: Component { NavIcon {} }
        readonly property Component artComponent: Component { PlaceholderArt {} }
        readonly property Component ghostComponent: Component { DragGhost {} }

        // A card with one child declared inside it, as the panels use it.
        function createCard(props) {
            const card = createTemporaryQmlObject(
                'import QtQuick; import Orvane.Common; '
                + 'PanelCard { width: 300; height: 200; Rectangle { objectName: "child"; anchors.fill: parent } }',
                root)
            verify(card)
            for (const key in props)
                card[key] = props[key]
            return card
        }

        function cleanup() {
            DragState.cancelDrag()
        }

        function create(component, props) {
            verify(component.status === Component.Ready, component.errorString())
            const item = createTemporaryObject(component, root, props)
            verify(item)
            return item
        }

        // Colours compared at 8 bits a channel, alpha included.
        function sameColor(actual, expected, message) {
            const bytes = function (c) {
                c = Qt.color(c)
                return [c.r, c.g, c.b, c.a].map(function (x) { return Math.round(x * 255) })
            }
            compare(bytes(actual), bytes(expected), (message || "") + ": " + actual + " != " + Qt.color(expected))
        }

        // Colours that differ by at most `tolerance` in each 8-bit channel (blending rounds).
        function nearColor(actual, expected, tolerance, message) {
            const a = Qt.color(actual)
            const e = Qt.color(expected)
            const d = Math.max(Math.abs(a.r - e.r), Math.abs(a.g - e.g), Math.abs(a.b - e.b)) * 255
            verify(d <= tolerance, (message || "") + ": " + a + " != " + e)
        }

        // Position of `item`'s top-left corner in `ancestor`'s coordinates.
        function offsetIn(item, ancestor) {
            const p = item.mapToItem(ancestor, 0, 0)
            return [p.x, p.y]
        }

        // ---- PanelCard ----

        function test_panel_with_title() {
            const card = createCard({ title: "TIMELINE", subtitle: "3 blocks", accent: "#35C98E" })
            const child = findChild(card, "child")
            const header = findChild(card, "header")
            verify(header.visible)
            compare([header.x, header.y, header.width, header.height], [14, 0, 272, 38])
            compare(offsetIn(child, card), [14, 38])
            compare([child.width, child.height], [272, 200 - 38 - 14])

            const bar = findChild(card, "accentBar")
            compare([bar.x, bar.width, bar.height, bar.radius], [0, 3, 15, 1.5])
            verify(Math.abs(bar.y + bar.height / 2 - 19) <= 0.5, "vertically centred")
            sameColor(bar.color, "#35C98E", "accent bar")
            const title = findChild(card, "title")
            compare(title.x, 3 + Theme.spacingSmall)
            compare(title.font.bold, true)
            fuzzyCompare(title.font.letterSpacing, 0.6, 0.01)
            compare(title.font.pixelSize, Theme.fontSmall)
            sameColor(title.color, Theme.textPrimary, "title")
            const subtitle = findChild(card, "subtitle")
            compare(subtitle.x, title.x + title.width + Theme.spacingSmall)
            compare(subtitle.x + subtitle.width, header.width, "the subtitle fills the rest")
            compare(subtitle.elide, Text.ElideRight)
            sameColor(subtitle.color, Theme.textMuted, "subtitle")

            sameColor(card.color, Theme.surface, "surface")
            compare(card.radius, Theme.radius)
            compare(card.border.width, 1)
            sameColor(card.border.color, Theme.border, "border")
        }

        function test_panel_without_title() {
            const card = createCard({ subtitle: "ignored", contentMargins: 10 })
            const child = findChild(card, "child")
            verify(!findChild(card, "header").visible)
            compare(offsetIn(child, card), [10, 10])
            compare([child.width, child.height], [280, 180])
            // A title given later brings the header back and moves the content under it.
            card.title = "INSPECTOR"
            verify(findChild(card, "header").visible)
            compare(offsetIn(child, card), [10, 38])
            compare(child.height, 200 - 38 - 10)
        }

        // ---- SectionHeader ----

        function test_section_header_data() {
            return [
                { tag: "without hint", text: "Target angle", hint: "" },
                { tag: "with hint", text: "PWM driver", hint: "Shared by every servo on this arm" }
            ]
        }

        function test_section_header(data) {
            const header = create(headerComponent, { width: 400, text: data.text, hint: data.hint })
            compare(header.height, 28)
            const title = findChild(header, "title")
            const hint = findChild(header, "hint")
            const rule = findChild(header, "rule")
            compare(title.text, data.text.toUpperCase())
            compare(title.x, 0)
            compare(title.y + title.height, 26, "2 pixels above the bottom edge")
            compare(title.font.bold, true)
            fuzzyCompare(title.font.letterSpacing, 1.1, 0.01)
            sameColor(title.color, Theme.textSecondary, "title")
            compare(hint.visible, data.hint !== "")
            const after = data.hint !== "" ? hint.x + hint.width : title.width
            if (data.hint !== "") {
                compare(hint.text, data.hint)
                compare(hint.x, title.width + 8)
                compare(hint.y + hint.baselineOffset, title.y + title.baselineOffset)
                sameColor(hint.color, Theme.textMuted, "hint")
            }
            compare(rule.x, after + Theme.spacing)
            compare(rule.x + rule.width, header.width)
            compare(rule.height, 1)
            verify(Math.abs(rule.y + 0.5 - (title.y + title.height / 2)) <= 0.5, "centred on the title")
            sameColor(rule.color, Theme.border, "rule")
        }

        // ---- StatusPill ----

        function test_status_pill_data() {
            return [
                { tag: "ok", state: "ok", tone: Theme.success, fill: Theme.successSoft },
                { tag: "warning", state: "warning", tone: Theme.warning, fill: Theme.warningSoft },
                { tag: "error", state: "error", tone: Theme.danger, fill: Theme.dangerSoft },
                { tag: "neutral", state: "neutral", tone: Theme.textMuted, fill: Theme.surfaceAlt },
                { tag: "unknown", state: "OK", tone: Theme.textMuted, fill: Theme.surfaceAlt }
            ]
        }

        function test_status_pill(data) {
            const pill = create(pillComponent, { state_: data.state, text: "2 WARNINGS" })
            const label = findChild(pill, "label")
            const dot = findChild(pill, "dot")
            compare(pill.width, label.implicitWidth + 30)
            compare(pill.height, 24)
            compare(pill.radius, 12)
            sameColor(pill.color, data.fill, "fill")
            sameColor(pill.border.color, Theme.fade(data.tone, 0.45), "border")
            compare(pill.border.width, 1)
            compare([dot.x, dot.width, dot.height], [10, 6, 6])
            compare(dot.y + 3, 12)
            sameColor(dot.color, data.tone, "dot")
            compare(label.x, 22)
            compare(label.text, "2 WARNINGS")
            compare(label.font.bold, true)
            compare(label.font.pixelSize, Theme.fontTiny)
            sameColor(label.color, data.tone, "text")
        }

        // ---- NavIcon ----

        // A point on every path of every icon, on the 22 × 22 grid, and a point that no path touches.
        function test_nav_icon_paths_data() {
            return [
                { tag: "home", on: [[7, 6.5], [5.5, 14], [9, 15.75]], off: [[11, 15.75], [11, 8]] },
                { tag: "blocks", on: [[9, 4], [12.5, 11], [11, 19]], off: [[9, 6.25], [3, 13]] },
                { tag: "code", on: [[5.75, 8.5], [16.25, 8.5]], off: [[11, 11], [6.5, 11]] },
                { tag: "robot", on: [[4, 19], [6, 16.5], [9.5, 10], [15.5, 9.5], [4.4, 12], [13, 6.4], [18.25, 9]],
                  off: [[12, 15], [16, 6], [3, 14]] },
                { tag: "trash", on: [[5, 6.5], [11, 4], [11, 19], [9.7, 12.75], [12.3, 12.75]],
                  off: [[11, 12.75], [11, 5.3]] },
                { tag: "chevronLeft", on: [[10.75, 7.75], [10.75, 14.25]], off: [[14, 11], [5, 11]] },
                { tag: "chevronRight", on: [[11.25, 7.75], [11.25, 14.25]], off: [[8, 11], [17, 11]] }
            ]
        }

        function test_nav_icon_paths(data) {
            // Drawn large, so that every path covers whole pixels.
            const icon = create(iconComponent, { name: data.tag, color: "#ff0000", width: 88, height: 88 })
            const s = 4
            waitForRendering(icon)
            const image = grabImage(icon)
            for (const p of data.on)
                verify(image.red(Math.floor(p[0] * s), Math.floor(p[1] * s)) > 200, "ink at " + p)
            for (const p of data.off.concat([[0.5, 0.5], [21.5, 21.5], [21.5, 0.5], [0.5, 21.5]]))
                compare(image.red(Math.floor(p[0] * s), Math.floor(p[1] * s)), 0, "nothing at " + p)
        }

        // The area covered by a red drawing on the black window, in pixels.
        function inkOf(image, width, height) {
            let sum = 0
            for (let y = 0; y < height; ++y) {
                for (let x = 0; x < width; ++x)
                    sum += image.red(x, y)
            }
            return sum / 255
        }

        function test_nav_icon_scales_strokes_with_the_picture_data() {
            return [
                { tag: "home" }, { tag: "blocks" }, { tag: "code" }, { tag: "robot" }, { tag: "trash" },
                { tag: "chevronLeft" }, { tag: "chevronRight" }
            ]
        }

        function test_nav_icon_scales_strokes_with_the_picture(data) {
            // Apart from each other, since a grab takes the window's pixels under the item.
            const normal = create(iconComponent, { name: data.tag, color: "#ff0000" })
            compare([normal.width, normal.height], [22, 22])
            const small = create(iconComponent, { name: data.tag, color: "#ff0000", x: 100, width: 17, height: 17 })
            const large = create(iconComponent, { name: data.tag, color: "#ff0000", x: 200, width: 66, height: 66 })
            waitForRendering(large)
            const ink22 = inkOf(grabImage(normal), 22, 22)
            const ink17 = inkOf(grabImage(small), 17, 17)
            const ink66 = inkOf(grabImage(large), 66, 66)
            verify(ink22 > 10)
            // Lines and strokes both scale: the inked area grows with the square of the size.
            fuzzyCompare(ink66 / ink22, 9, 0.5)
            fuzzyCompare(ink17 / ink22, (17 / 22) * (17 / 22), 0.06)
            // The stroke width is in grid units too.
            const thick = create(iconComponent, { name: data.tag, color: "#ff0000", x: 300, thickness: 3.6 })
            waitForRendering(thick)
            verify(inkOf(grabImage(thick), 22, 22) > 1.5 * ink22)
        }

        function test_nav_icon_wide_box_draws_at_the_left() {
            const square = create(iconComponent, { name: "robot", color: "#ff0000" })
            const wide = create(iconComponent, { name: "robot", color: "#ff0000", x: 100, width: 30, height: 22 })
            waitForRendering(wide)
            const a = grabImage(square)
            const b = grabImage(wide)
            for (let y = 0; y < 22; ++y) {
                for (let x = 0; x < 30; ++x) {
                    if (x < 22)
                        compare(b.pixel(x, y), a.pixel(x, y), "same picture at " + x + "," + y)
                    else
                        compare(b.red(x, y), 0, "nothing right of the picture at " + x + "," + y)
                }
            }
        }

        function test_nav_icon_redraws() {
            const icon = create(iconComponent, { name: "trash", color: "#ff0000" })
            waitForRendering(icon)
            verify(inkOf(grabImage(icon), 22, 22) > 10)
            icon.color = "#00ff00"
            waitForRendering(icon)
            let image = grabImage(icon)
            compare(image.red(11, 19), 0)
            verify(image.green(11, 19) > 200)
            icon.name = "unknown"
            waitForRendering(icon)
            compare(inkOf(grabImage(icon), 22, 22), 0, "an unknown name draws nothing")
            icon.name = "code"
            icon.width = 44
            icon.height = 44
            waitForRendering(icon)
            image = grabImage(icon)
            verify(image.green(Math.floor(5.75 * 2), Math.floor(8.5 * 2)) > 200, "drawn again at the new size")
        }

        // ---- PlaceholderArt ----

        function test_placeholder_caption_data() {
            return [
                { tag: "tall", height: 220, showCaption: true, visible: true },
                { tag: "just over the threshold", height: 111, showCaption: true, visible: true },
                { tag: "100 high", height: 100, showCaption: true, visible: false },
                { tag: "110 high", height: 110, showCaption: true, visible: false },
                { tag: "caption off", height: 220, showCaption: false, visible: false },
                { tag: "narrow", width: 100, height: 220, showCaption: true, visible: true }
            ]
        }

        function test_placeholder_caption(data) {
            const width = data.width || 300
            const art = create(artComponent, { width: width, height: data.height, showCaption: data.showCaption })
            const caption = findChild(art, "caption")
            compare(caption.visible, data.visible)
            if (!data.visible)
                return
            compare(caption.y + caption.height, data.height - 12)
            compare(caption.x + caption.width / 2, width / 2)
            verify(caption.x >= 0 && caption.x + caption.width <= width, "the caption stays inside the frame")
            const first = findChild(art, "captionText")
            const second = findChild(art, "pathText")
            compare(first.text, "Artwork placeholder")
            compare(second.text, "content/images/")
            compare(second.y, first.height + 1)
            compare(first.font.bold, true)
            compare(second.opacity, 0.7)
            sameColor(first.color, Theme.textMuted, "caption")
            sameColor(second.color, Theme.textMuted, "path")
        }

        function test_placeholder_steps_aside_for_a_loaded_image() {
            const art = create(artComponent, { width: 200, height: 150 })
            const placeholder = findChild(art, "placeholder")
            const image = findChild(art, "image")
            verify(!art.hasImage)
            verify(placeholder.visible)

            ignoreWarning(/Cannot open: qrc:\/content\/images\/missing-artwork.png/)
            art.source = "qrc:/content/images/missing-artwork.png"
            tryCompare(image, "status", Image.Error)
            verify(!art.hasImage)
            verify(placeholder.visible, "a source that fails keeps the placeholder")
            verify(!image.visible)

            art.source = "qrc:/content/images/appicon.png"
            tryCompare(art, "hasImage", true)
            verify(!placeholder.visible)
            verify(image.visible)
            compare(image.fillMode, Image.PreserveAspectFit)

            art.source = ""
            verify(!art.hasImage)
            verify(placeholder.visible, "an emptied source brings the placeholder back")
            verify(!image.visible)
        }

        function test_placeholder_drawing() {
            // 400 × 300: the arm's box is 248 × 178.56 at (76, 60.72), on a scale of 1.24.
            const art = create(artComponent, { width: 400, height: 300, accent: "#00ff00" })
            waitForRendering(art)
            const image = grabImage(art)
            const at = function (gx, gy) { return [Math.floor(76 + gx * 1.24), Math.floor(60.72 + gy * 1.24)] }
            // A link in the accent, the base in the muted text colour, a joint marker filled with the surface.
            let p = at(83, 76)
            verify(image.green(p[0], p[1]) > 200 && image.red(p[0], p[1]) < 60, "link at " + p)
            p = at(44, 132)
            sameColor(image.pixel(p[0], p[1]), Theme.textMuted, "base")
            p = at(108, 52)
            sameColor(image.pixel(p[0], p[1]), Theme.surface, "inside a joint marker")
            p = at(108, 46)
            sameColor(image.pixel(p[0], p[1]), Theme.textSecondary, "joint marker ring")
            // The dashed frame on the black window: a dash starts at the corner, a gap follows after
            // 6 pixels.
            sameColor(image.pixel(2, 0), Theme.borderStrong, "dash")
            sameColor(image.pixel(8, 0), "#000000", "gap")
            // Grid lines at x = 22.5 and y = 22.5, at half opacity.
            const faint = Qt.rgba(Theme.border.r / 2, Theme.border.g / 2, Theme.border.b / 2, 1)
            nearColor(image.pixel(22, 150), faint, 2, "vertical grid line")
            nearColor(image.pixel(200, 22), faint, 2, "horizontal grid line")
            sameColor(image.pixel(33, 150), "#000000", "between grid lines")
        }

        // ---- DragGhost ----

        function test_drag_ghost_follows_the_drag_data() {
            return [
                { tag: "palette drag", begin: function () { DragState.beginPaletteDrag("axis1", 100, 100) },
                  text: "Axis-1", accent: RobotLibrary.jointAccent("axis1"), deleting: false },
                { tag: "block drag", begin: function () { DragState.beginBlockDrag(7, "gripper", 100, 100) },
                  text: "Gripper block", accent: RobotLibrary.jointAccent("gripper"), deleting: true },
                { tag: "unknown joint", begin: function () { DragState.beginPaletteDrag("wrist9", 100, 100) },
                  text: "wrist9", accent: "#8B5CF6", deleting: false }
            ]
        }

        function test_drag_ghost_follows_the_drag(data) {
            const ghost = create(ghostComponent, {})
            const label = findChild(ghost, "label")
            data.begin()
            compare(label.text, data.text)
            compare(ghost.deleting, data.deleting)
            sameColor(ghost.accent, data.accent, "accent")
            sameColor(ghost.border.color, data.accent, "border")
            sameColor(findChild(ghost, "accentBar").color, data.accent, "accent bar")
            sameColor(ghost.color, Theme.blend(Theme.surfaceHigh, data.accent, 0.28), "fill")
            compare(ghost.width, label.implicitWidth + 26)
            compare(ghost.height, 28)
            compare(label.x + label.width / 2, ghost.width / 2 + 5)
        }

        function test_drag_ghost_changes_with_the_drag() {
            const ghost = create(ghostComponent, {})
            const label = findChild(ghost, "label")
            DragState.beginPaletteDrag("axis2", 10, 10)
            compare(label.text, "Axis-2")
            DragState.cancelDrag()
            DragState.beginBlockDrag(3, "axis3", 10, 10)
            compare(label.text, "Axis-3 block")
            sameColor(ghost.accent, RobotLibrary.jointAccent("axis3"), "accent")
            const narrow = ghost.width
            DragState.cancelDrag()
            DragState.beginPaletteDrag("axis3", 10, 10)
            verify(ghost.width < narrow, "the chip fits its label")
        }

        function test_drag_ghost_look() {
            const ghost = create(ghostComponent, {})
            DragState.beginPaletteDrag("axis1", 10, 10)
            compare(ghost.radius, Theme.radiusSmall)
            compare(ghost.border.width, 1)
            compare(ghost.opacity, 0.94)
            const bar = findChild(ghost, "accentBar")
            compare([bar.x, bar.width, bar.height, bar.radius], [8, 3, 14, 1.5])
            compare(bar.y + bar.height / 2, 14)
            const label = findChild(ghost, "label")
            compare(label.font.bold, true)
            compare(label.font.pixelSize, Theme.fontSmall)
            sameColor(label.color, Theme.textPrimary, "label")
        }
    }
}
