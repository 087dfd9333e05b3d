import QtQuick
import TolvekArm

// The preview's current time on the timeline: a thin line across the ruler and every lane with
// a small handle on the ruler. The item stands at the time's x and draws around it. It takes
// no pointer events, so the blocks under it keep all their gestures; the ruler moves it.
Item {
    id: playhead

    property real lineHeight: 0
    // Where the ruler stands, which stays at the top while the lanes scroll up and down.
    property real handleY: 0

    width: 0
    height: lineHeight

    Rectangle {
        objectName: "playheadLine"
        // At 0 s the line and the handle stay inside the lanes' left edge.
        x: Math.max(-1, -playhead.x)
        width: 2
        height: playhead.lineHeight
        color: Theme.textPrimary
        opacity: 0.85
    }

    // A small pointed tab at the top of the ruler.
    Canvas {
        objectName: "playheadHandle"
        x: Math.max(-width / 2, -playhead.x)
        y: playhead.handleY + 1
        width: 12
        height: 15
        antialiasing: true
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = Theme.textPrimary
            ctx.strokeStyle = Theme.surface
            ctx.lineWidth = 1
            ctx.beginPath()
            ctx.moveTo(1, 1.5)
            ctx.lineTo(width - 1, 1.5)
            ctx.lineTo(width - 1, height - 6)
            ctx.lineTo(width / 2, height - 0.5)
            ctx.lineTo(1, height - 6)
            ctx.closePath()
            ctx.fill()
            ctx.stroke()
        }
    }
}
