pragma ComponentBehavior: Bound

import QtQuick

// A strip of the timeline drawn in tiles of 1 024 px, so that a long, strongly zoomed timeline
// never needs one oversized texture. Only the tiles in view, plus half a tile on either side,
// exist: a ring of canvases that scrolling hands on, so that a scroll by one tile repaints
// one tile. A tile is repainted only when its place or size or the strip's `paintKey` change.
Item {
    id: strip

    // The visible part of the strip, in its own coordinates.
    property real viewX: 0
    property real viewWidth: 0
    // What the drawing depends on besides a tile's place and size.
    property var paintKey: []
    // The name of a tile: the prefix and the tile's number from the start of the strip.
    property string tilePrefix: "tile_"
    // Draws the tile (a 2D context) that covers strip x `left` to `left + width`.
    property var draw: function (ctx, left, width, height) {}
    // Without tiles while false.
    property bool active: true

    readonly property int tileWidth: 1024
    readonly property real margin: tileWidth / 2
    readonly property int tileCount: Math.max(1, Math.ceil(width / tileWidth))
    readonly property int firstTile: Math.max(0, Math.min(tileCount - 1,
                                                        Math.floor((viewX - margin) / tileWidth)))
    readonly property int lastTile: Math.max(firstTile, Math.min(tileCount - 1,
                                                 Math.floor((viewX + viewWidth + margin) / tileWidth)))
    // Enough canvases for every tile that can touch the view and its margins.
    readonly property int ringSize: Math.min(tileCount,
                                             Math.ceil((Math.max(0, viewWidth) + 2 * margin) / tileWidth) + 1)

    // Calls draw(x, t) for every tick t = i · step (i from `firstIndex`, t up to `lastTime`) of a
    // scale of `pixelsPerSecond` whose strip x, whole(t · pixelsPerSecond) + 0.5, lies from
    // `from` and before `to`, and at most at `limit`. Counted from the first tick at `from`, so
    // a tile far along a long plan costs no more than the first.
    function ticks(step: real, pixelsPerSecond: real, firstIndex: int, lastTime: real,
                   from: real, to: real, limit: real, draw: var) {
        const stepWidth = step * pixelsPerSecond
        if (!(stepWidth > 0))
            return
        // A tick lies at most 1 px right of t · pixelsPerSecond.
        for (let i = Math.max(firstIndex, Math.floor((from - 1) / stepWidth)); ; ++i) {
            const t = i * step
            const x = Math.floor(t * pixelsPerSecond + 0.5) + 0.5
            if (t > lastTime || x > limit || x >= to)
                break
            if (x >= from)
                draw(x, t)
        }
    }

    Repeater {
        model: strip.active ? strip.ringSize : 0

        Canvas {
            id: tile
            required property int index
            // The tile of the ring's range from the first tile that this canvas draws: the one
            // whose number leaves this canvas's index over when divided by the ring's size.
            readonly property int tileIndex: strip.firstTile
                                             + ((index - strip.firstTile) % strip.ringSize
                                                + strip.ringSize) % strip.ringSize
            objectName: strip.tilePrefix + tileIndex
            visible: tileIndex <= strip.lastTile
            x: tileIndex * strip.tileWidth
            width: Math.max(0, Math.min(strip.tileWidth, strip.width - x))
            height: strip.height

            readonly property var paintKey: [x, width, height, strip.paintKey]
            onPaintKeyChanged: requestPaint()

            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                strip.draw(ctx, x, width, height)
            }
        }
    }
}
