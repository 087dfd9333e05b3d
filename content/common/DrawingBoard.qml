import QtQuick
import TolvekArm

// The backdrop of a schematic drawing: a faint grid in a dashed frame, with a caption in the top
// left corner. The drawing and anything else go on top as children.
Item {
    id: board

    property string caption: ""

    Canvas {
        objectName: "grid"
        anchors.fill: parent
        opacity: 0.5
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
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
        objectName: "frame"
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = Theme.borderStrong
            ctx.lineWidth = 1
            ctx.setLineDash([6, 5])
            ctx.strokeRect(0.5, 0.5, width - 1, height - 1)
        }
    }

    AppText {
        objectName: "boardCaption"
        x: Theme.spacingSmall + 2
        y: Theme.spacingSmall
        visible: text !== ""
        text: board.caption
        color: Theme.textMuted
        font.pixelSize: Theme.fontTiny
        font.bold: true
        font.letterSpacing: 0.8
    }
}
