pragma ComponentBehavior: Bound

import QtQuick
import TolvekArm
import Orvane.Common

// The seconds scale above the lanes: labelled major ticks, minor ticks at a fifth of the major
// step, and a baseline, drawn in tiles of which only those in view exist.
// Over the scale, every time window in which the current validation finds a rule broken is
// shaded in the error colour, named by a tooltip. A press puts the preview's playhead where it
// is, and dragging scrubs (on the snapping grid while snapping is on).
Item {
    id: ruler

    property real pixelsPerSecond: 72
    property real span: 20

    // Emitted at every press on the ruler.
    signal pressedRuler()

    // The titles of the rule windows at `x`, one per line; "" outside every window.
    function windowTitlesAt(x: real): string {
        const t = x / pixelsPerSecond
        const titles = []
        for (const found of MotionPreview.ruleWindows) {
            if (t >= found.from && t <= found.to && titles.indexOf(found.title) < 0)
                titles.push(found.title)
        }
        return titles.join("\n")
    }

    function scrubTo(x: real) {
        MotionPreview.time = TimelineViewport.snap(Math.max(0, x) / pixelsPerSecond)
    }

    // The interval between labelled ticks: the first candidate that spans at least 66 px. Past
    // two minutes the steps are minutes, hours and days, down to the zoom that fits a plan as long
    // as the board's clock runs.
    readonly property real majorStep: {
        const candidates = [0.1, 0.25, 0.5, 1, 2, 5, 10, 15, 30, 60, 120,
                            300, 600, 1200, 1800, 3600, 7200, 10800, 21600, 43200,
                            86400, 172800, 432000, 864000, 1728000, 4320000]
        for (const step of candidates) {
            if (step * pixelsPerSecond >= 66)
                return step
        }
        return candidates[candidates.length - 1]
    }

    // A major tick's label: seconds up to two-minute steps ("120s"), then the step's own unit
    // ("10min", "6h", "2d").
    function tickLabel(t: real): string {
        const major = majorStep
        if (major >= 86400)
            return Numbers.whole(t / 86400) + "d"
        if (major >= 3600)
            return Numbers.whole(t / 3600) + "h"
        if (major >= 300)
            return Numbers.whole(t / 60) + "min"
        return t.toFixed(major < 1 ? 2 : 0) + "s"
    }

    // The part of the ruler in view; only that part, plus a margin, is drawn.
    property real viewX: 0
    property real viewWidth: width

    implicitWidth: span * pixelsPerSecond
    implicitHeight: 28

    TimelineTiles {
        id: tiles
        anchors.fill: parent
        viewX: ruler.viewX
        viewWidth: ruler.viewWidth
        tilePrefix: "rulerTile_"
        // The span enters through the ruler's width, which changes only the last tile's width;
        // the other tiles keep their drawing.
        paintKey: [ruler.pixelsPerSecond, ruler.majorStep]

        // Calls draw(x, t) for every tick of the series with step `step` that is drawn on the
        // whole ruler and may touch the tile from `left` to `right` (labels reach `reach` px to
        // the right), x in the tile's coordinates.
        function series(step: real, reach: real, left: real, right: real, draw: var) {
            tiles.ticks(step, ruler.pixelsPerSecond, 0, ruler.span + step, left - reach, right,
                  ruler.width, (x, t) => draw(x - left, t))
        }

        draw: function (ctx, left, width, h) {
            ctx.fillStyle = Theme.surfaceAlt
            ctx.fillRect(0, 0, width, h)
            if (ruler.pixelsPerSecond <= 0)
                return
            const major = ruler.majorStep
            const right = left + width

            ctx.lineWidth = 1
            ctx.strokeStyle = Theme.border
            ctx.beginPath()
            tiles.series(major / 5, 1, left, right, function (x) {
                ctx.moveTo(x, h - 6)
                ctx.lineTo(x, h)
            })
            ctx.stroke()

            ctx.strokeStyle = Theme.borderStrong
            ctx.beginPath()
            tiles.series(major, 1, left, right, function (x) {
                ctx.moveTo(x, h - 12)
                ctx.lineTo(x, h)
            })
            ctx.stroke()

            ctx.fillStyle = Theme.textSecondary
            ctx.font = "10px \"" + Theme.monoFamily + "\""
            ctx.textBaseline = "alphabetic"
            tiles.series(major, 80, left, right, function (x, t) {
                ctx.fillText(ruler.tickLabel(t), x + 4, 13)
            })

            ctx.strokeStyle = Theme.border
            ctx.beginPath()
            ctx.moveTo(0, h - 0.5)
            ctx.lineTo(width, h - 0.5)
            ctx.stroke()
        }
    }

    Repeater {
        objectName: "ruleWindows"
        model: MotionPreview.ruleWindows

        Rectangle {
            required property var modelData
            required property int index
            objectName: "ruleWindow_" + index
            x: modelData.from * ruler.pixelsPerSecond
            width: Math.max(2, (modelData.to - modelData.from) * ruler.pixelsPerSecond)
            height: ruler.height
            color: Theme.fade(Theme.danger, 0.22)

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 3
                color: Theme.danger
            }
        }
    }

    // The playhead's gesture: the scale never flicks the lanes. Playback pauses while the
    // pointer holds the playhead and resumes on release.
    MouseArea {
        id: scrubArea
        objectName: "scrubArea"
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        cursorShape: pressed ? Qt.SizeHorCursor : Qt.PointingHandCursor

        property bool resumePlaying: false

        onPressed: (mouse) => {
            ruler.pressedRuler()
            resumePlaying = MotionPreview.playing
            MotionPreview.playing = false
            ruler.scrubTo(mouse.x)
        }
        onPositionChanged: (mouse) => {
            if (pressed)
                ruler.scrubTo(mouse.x)
        }
        onReleased: finish()
        onCanceled: finish()

        function finish() {
            if (resumePlaying)
                MotionPreview.playing = true
            resumePlaying = false
        }
    }

    TimelineTip {
        objectName: "rulerTip"
        shown: scrubArea.containsMouse && !scrubArea.pressed && ruleTip.titles === ""
        atX: scrubArea.mouseX + 10
        y: ruler.height + 4
        text: "Time ruler · click or drag to move the playhead · Space plays, Home goes back to 0 s"
    }

    TimelineTip {
        id: ruleTip
        objectName: "ruleTip"
        readonly property string titles: scrubArea.containsMouse && !scrubArea.pressed
                                         ? ruler.windowTitlesAt(scrubArea.mouseX) : ""
        shown: titles !== ""
        delay: 300
        atX: scrubArea.mouseX + 10
        y: ruler.height + 4
        text: titles
        background: Rectangle {
            radius: Theme.radiusSmall
            color: Theme.surfaceHigh
            border.width: 1
            border.color: Theme.danger
        }
    }
}
