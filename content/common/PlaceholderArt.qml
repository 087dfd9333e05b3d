import QtQuick
import TolvekArm

// Stands in for artwork that does not exist yet: a faint grid, a schematic three-axis arm, a
// dashed frame and a caption naming where the real asset belongs. Once `source` has loaded,
// the image shows instead; while it loads, when it fails and when `source` is empty again,
// the placeholder shows.
Item {
    id: root

    property string source: ""
    property string caption: "Artwork placeholder"
    property string path: "content/images/"
    property color accent: Theme.accent
    property bool showCaption: true
    readonly property bool hasImage: source !== "" && image.status === Image.Ready


    Image {
        id: image
        objectName: "image"
        anchors.fill: parent
        source: root.source
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        visible: root.hasImage
    }

    Item {
        id: placeholder
        objectName: "placeholder"
        anchors.fill: parent
        visible: !root.hasImage

        // The drawing is made the first time the placeholder shows (at once, so it is complete
        // in that frame) and kept; hidden behind an image or a drawing from the start, it is
        // never made.
        Loader {
            id: drawingLoader
            objectName: "placeholderDrawing"
            anchors.fill: parent
            active: placeholder.visible || drawingLoader.item !== null
            sourceComponent: PlaceholderDrawing {}
            onLoaded: {
                const drawing = drawingLoader.item
                drawing.accent = Qt.binding(() => root.accent)
                drawing.caption = Qt.binding(() => root.caption)
                drawing.path = Qt.binding(() => root.path)
                drawing.showCaption = Qt.binding(() => root.showCaption)
            }
        }
    }

    // The grid, the arm, the frame and the caption, made once the placeholder shows.
    component PlaceholderDrawing: Item {
        id: drawing

        property color accent
        property string caption
        property string path
        property bool showCaption: true

        onWidthChanged: repaint()
        onHeightChanged: repaint()
        onAccentChanged: arm.requestPaint()

        function repaint() {
            grid.requestPaint()
            arm.requestPaint()
            frame.requestPaint()
        }

        Canvas {
            id: grid
            objectName: "grid"
            anchors.fill: parent
            opacity: 0.5
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.clearRect(0, 0, width, height)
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
            id: arm
            objectName: "arm"
            anchors.fill: parent
            antialiasing: true
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.clearRect(0, 0, width, height)
                const boxWidth = Math.min(0.62 * width, 1.15 * height)
                const boxHeight = 0.72 * boxWidth
                const s = Math.min(boxWidth / 200, boxHeight / 144)
                if (!(s > 0))
                    return
                ctx.translate((width - boxWidth) / 2, (height - boxHeight) / 2)
                ctx.scale(s, s)
                ctx.lineCap = "round"
                ctx.lineJoin = "round"

                function line(x1, y1, x2, y2) {
                    ctx.beginPath()
                    ctx.moveTo(x1, y1)
                    ctx.lineTo(x2, y2)
                    ctx.stroke()
                }

                ctx.strokeStyle = Theme.textMuted
                ctx.lineWidth = 5
                line(30, 132, 86, 132)

                ctx.strokeStyle = drawing.accent
                ctx.lineWidth = 4
                line(58, 132, 58, 100)
                line(58, 100, 108, 52)
                line(108, 52, 160, 76)
                ctx.beginPath()
                ctx.moveTo(160, 76)
                ctx.lineTo(176, 66)
                ctx.moveTo(160, 76)
                ctx.lineTo(174, 88)
                ctx.stroke()

                ctx.fillStyle = Theme.surface
                ctx.strokeStyle = Theme.textSecondary
                ctx.lineWidth = 3
                const joints = [[58, 100], [108, 52], [160, 76]]
                for (const j of joints) {
                    ctx.beginPath()
                    ctx.arc(j[0], j[1], 6, 0, 2 * Math.PI)
                    ctx.fill()
                    ctx.stroke()
                }
            }
        }

        Canvas {
            id: frame
            objectName: "frame"
            anchors.fill: parent
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.clearRect(0, 0, width, height)
                ctx.strokeStyle = Theme.borderStrong
                ctx.lineWidth = 1
                ctx.setLineDash([6, 5])
                ctx.strokeRect(0.5, 0.5, width - 1, height - 1)
            }
        }

        Column {
            objectName: "caption"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 12
            spacing: 1
            visible: drawing.showCaption && drawing.height > 110

            // Both lines stay inside a narrow frame.
            AppText {
                objectName: "captionText"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, drawing.width - 2 * Theme.spacingSmall)
                elide: Text.ElideRight
                text: drawing.caption
                color: Theme.textMuted
                font.pixelSize: Theme.fontTiny
                font.bold: true
            }

            AppText {
                objectName: "pathText"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, drawing.width - 2 * Theme.spacingSmall)
                elide: Text.ElideMiddle
                text: drawing.path
                color: Theme.textMuted
                opacity: 0.7
                mono: true
                font.pixelSize: Theme.fontTiny
            }
        }
    }
}
