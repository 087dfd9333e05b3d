import QtQuick
import TolvekArm

// The rail icons as they were first drawn, with a Canvas: the reference NavIcon matches pixel for
// pixel (tst_vectordrawing.qml).
//
// Stroked vector icons drawn on a 22 × 22 grid and scaled uniformly from the top-left corner,
// strokes included. Names: "home", "blocks", "code", "robot", "trash", "chevronLeft",
// "chevronRight"; any other name draws nothing.
Canvas {
    // For the tests: a spy on its paints.
    property var paintSpy
    id: root

    property string name: "home"
    property color color: Theme.textSecondary
    property real thickness: 1.8

    implicitWidth: 22
    implicitHeight: 22
    antialiasing: true

    onNameChanged: requestPaint()
    onColorChanged: requestPaint()
    onThicknessChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    // Each helper strokes one separate path, in grid units.
    function polyline(ctx, points) {
        ctx.beginPath()
        ctx.moveTo(points[0], points[1])
        for (let i = 2; i < points.length; i += 2)
            ctx.lineTo(points[i], points[i + 1])
        ctx.stroke()
    }

    function rectangle(ctx, x, y, w, h, r) {
        ctx.beginPath()
        if (r > 0)
            ctx.roundedRect(x, y, w, h, r, r)
        else
            ctx.rect(x, y, w, h)
        ctx.stroke()
    }

    function circle(ctx, cx, cy, r) {
        ctx.beginPath()
        ctx.arc(cx, cy, r, 0, 2 * Math.PI)
        ctx.stroke()
    }

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.clearRect(0, 0, width, height)
        const s = Math.min(width, height) / 22
        if (!(s > 0))
            return
        ctx.scale(s, s)
        ctx.strokeStyle = root.color
        ctx.lineWidth = root.thickness
        ctx.lineCap = "round"
        ctx.lineJoin = "round"

        switch (root.name) {
        case "home":
            polyline(ctx, [3, 10, 11, 3, 19, 10])
            polyline(ctx, [5.5, 9.5, 5.5, 18.5, 16.5, 18.5, 16.5, 9.5])
            rectangle(ctx, 9, 13, 4, 5.5, 0)
            break
        case "blocks":
            rectangle(ctx, 3, 4, 12, 4.5, 1.5)
            rectangle(ctx, 6, 11, 13, 4.5, 1.5)
            polyline(ctx, [3, 19, 19, 19])
            break
        case "code":
            polyline(ctx, [8, 6, 3.5, 11, 8, 16])
            polyline(ctx, [14, 6, 18.5, 11, 14, 16])
            break
        case "robot":
            polyline(ctx, [3, 19, 9, 19])
            polyline(ctx, [6, 19, 6, 12, 13, 8])
            polyline(ctx, [13, 8, 18, 11])
            circle(ctx, 6, 12, 1.6)
            circle(ctx, 13, 8, 1.6)
            polyline(ctx, [17, 8.5, 19.5, 9.5])
            break
        case "trash":
            polyline(ctx, [4, 6.5, 18, 6.5])
            polyline(ctx, [8.5, 6.5, 8.5, 4, 13.5, 4, 13.5, 6.5])
            polyline(ctx, [6, 6.5, 7, 19, 15, 19, 16, 6.5])
            // The two slats are one path.
            ctx.beginPath()
            ctx.moveTo(9.5, 9.5)
            ctx.lineTo(9.9, 16)
            ctx.moveTo(12.5, 9.5)
            ctx.lineTo(12.1, 16)
            ctx.stroke()
            break
        case "chevronLeft":
            polyline(ctx, [13.5, 4.5, 8, 11, 13.5, 17.5])
            break
        case "chevronRight":
            polyline(ctx, [8.5, 4.5, 14, 11, 8.5, 17.5])
            break
        default:
            break
        }
    }
}
