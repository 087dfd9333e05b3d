import QtQuick
import QtTest
import TolvekArm

// The drawing board's backdrop against the two Canvases it replaces (a grid every 22 px at half
// opacity and a dashed frame, painted the plain way), side by side in one window: every pixel
// the same, for a table of sizes and after a resize.
Rectangle {
    id: root
    width: 1300
    height: 580
    // Neither black nor white, so that the grid's half opacity shows in every channel.
    color: "#203850"


    // The old way: two full-size Canvases.
    Item {
        id: referenceBox
        x: 0
        y: 0
        width: 640
        height: 580

        Item {
            id: reference
            width: 100
            height: 100
            property int paints: 0

            Canvas {
                anchors.fill: parent
                opacity: 0.5
                onWidthChanged: requestPaint()
                onHeightChanged: requestPaint()
                onPainted: reference.paints++
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.strokeStyle = Theme.border
                    ctx.lineWidth = 1
                    ctx.beginPath()
                    for (let x = 22; x < width; x += 22) {
                        ctx.moveTo(x + 0.5, 0)
                        ctx.lineTo(x + 0.5, height)
                    }
                    for (let y = 22; y < height; y += 22) {
                        ctx.moveTo(0, y + 0.5)
                        ctx.lineTo(width, y + 0.5)
                    }
                    ctx.stroke()
                }
            }

            Canvas {
                anchors.fill: parent
                onWidthChanged: requestPaint()
                onHeightChanged: requestPaint()
                onPainted: reference.paints++
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.strokeStyle = Theme.borderStrong
                    ctx.lineWidth = 1
                    ctx.setLineDash([6, 5])
                    ctx.strokeRect(0.5, 0.5, width - 1, height - 1)
                }
            }
        }
    }

    Item {
        id: backdropBox
        x: 650
        y: 0
        width: 640
        height: 580

        BoardBackdrop {
            id: backdrop
            width: 100
            height: 100
            gridColor: Theme.border
            frameColor: Theme.borderStrong
        }
    }

    TestCase {
        name: "BoardBackdrop"
        when: windowShown

        // Sets both to the size and waits until the Canvases have painted it.
        function resize(w, h) {
            const paints = reference.paints
            const changes = (w !== reference.width) + (h !== reference.height)
            reference.width = w
            reference.height = h
            backdrop.width = w
            backdrop.height = h
            // A Canvas paints nothing on an empty image.
            if (changes > 0 && Math.round(w) > 0 && Math.round(h) > 0)
                tryVerify(() => reference.paints >= paints + 2, 2000, "the Canvases painted")
            waitForRendering(root, 500)
        }

        // The first pixel where the two boxes differ, or "" when none does. Drawn with OpenGL, a
        // Canvas stretched over a fractional size may come out one step apart in a channel.
        function firstDifference() {
            const a = grabImage(referenceBox)
            const b = grabImage(backdropBox)
            if (a.width !== b.width || a.height !== b.height)
                return "grabs of " + a.width + "×" + a.height + " and " + b.width + "×" + b.height
            if (a.equals(b))
                return ""
            const tolerance = root.GraphicsInfo.api === GraphicsInfo.Software ? 0 : 1
            for (let y = 0; y < a.height; ++y) {
                for (let x = 0; x < a.width; ++x) {
                    const pa = a.pixel(x, y), pb = b.pixel(x, y)
                    const apart = Math.max(Math.abs(pa.r - pb.r), Math.abs(pa.g - pb.g),
                                           Math.abs(pa.b - pb.b), Math.abs(pa.a - pb.a)) * 255
                    if (apart > tolerance + 0.01)
                        return "pixel (" + x + ", " + y + "): Canvas " + a.pixel(x, y)
                            + ", backdrop " + b.pixel(x, y)
                }
            }
            return tolerance > 0 ? "" : "the images differ"
        }

        function sameAfter(w, h) {
            resize(w, h)
            compare(firstDifference(), "", w + "×" + h)
        }

        function test_sizes_data() {
            return [
                { tag: "small", w: 100, h: 80 },
                { tag: "odd", w: 123, h: 97 },
                { tag: "on the grid", w: 132, h: 88 },
                { tag: "one past the grid", w: 133, h: 89 },
                { tag: "fractional height", w: 300, h: 250.5 },
                { tag: "fractional height below half", w: 300, h: 250.3 },
                { tag: "fractional height above half", w: 301, h: 221.7 },
                { tag: "fractional width", w: 250.5, h: 200 },
                { tag: "fractional both", w: 287.25, h: 263.75 },
                { tag: "the home size", w: 610, h: 520 },
                { tag: "the home size, fractional", w: 609, h: 519.5 },
                { tag: "narrow and tall", w: 9, h: 400 },
                { tag: "wide and flat", w: 400, h: 9 },
                { tag: "below the grid", w: 21, h: 21 },
                { tag: "one grid line each way", w: 23, h: 23 },
                { tag: "tiny", w: 3, h: 2 },
                { tag: "one pixel", w: 1, h: 1 },
                { tag: "zero", w: 0, h: 0 },
                { tag: "zero width", w: 0, h: 50 },
            ]
        }

        function test_sizes(data) {
            sameAfter(data.w, data.h)
        }

        // Resized, it shows the new size the same, and nothing of the old one is left.
        function test_resize_data() {
            return [
                { tag: "grows", from: [200, 150], to: [610, 520] },
                { tag: "shrinks", from: [610, 520], to: [133, 97.5] },
                { tag: "to zero and back", from: [300, 200], to: [0, 0], back: [240, 180] },
            ]
        }

        function test_resize(data) {
            sameAfter(data.from[0], data.from[1])
            sameAfter(data.to[0], data.to[1])
            if (data.back)
                sameAfter(data.back[0], data.back[1])
        }

        // New colours are drawn at once.
        function test_colours() {
            sameAfter(180, 140)
            backdrop.gridColor = "#ff8000"
            backdrop.frameColor = "#40ff40"
            waitForRendering(root, 500)
            verify(firstDifference() !== "", "the colours changed the drawing")
            backdrop.gridColor = Theme.border
            backdrop.frameColor = Theme.borderStrong
            waitForRendering(root, 500)
            compare(firstDifference(), "")
        }
    }
}
