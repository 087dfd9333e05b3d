pragma ComponentBehavior: Bound

import QtQuick
import TolvekArm

// One joint's lane: background, time grid, the drop target for palette drags of its own joint
// with the landing preview, and the joint's blocks.
Item {
    id: lane

    property var joint: undefined
    property real pixelsPerSecond: 72
    property real span: 20
    property real majorStep: 1
    property int rowIndex: 0

    readonly property string jointId: joint ? joint.id : ""
    readonly property color accent: joint ? joint.accent : Theme.accent
    // A palette drag of this lane's joint is running, wherever the pointer is.
    readonly property bool droppable: DragState.dragKind === DragState.dragPalette
                                      && DragState.dragJointId === jointId
    readonly property bool dragOver: droppable && dropArea.containsDrag
    // The lanes' horizontal scroll position, handed to the blocks for moves under a still pointer,
    // and the visible width: only the grid in view, plus a margin, is drawn.
    property real scrollX: 0
    property real viewWidth: width
    readonly property string jointName: joint ? joint.name : ""
    // The empty lane space is held (a click or a band on its way): no tip over the band.
    property bool backgroundPressed: false

    // What the pointer is over: {blockId, grip} by the plan's lane rule, or nothing while the
    // pointer is off the lane. The hovered block is drawn on top, so what is seen under the
    // pointer is what a press takes.
    // It is asked again when the pointer moves, the scale changes or the lane's blocks change.
    property var hoverHit: null
    function updateHoverHit() {
        const hit = hover.hovered ? TimelineViewport.laneHit(jointId, hoverX, pixelsPerSecond) : null
        // The same hit is no change: the hovered block turning into an item, or back, asks again.
        if (hit === null ? hoverHit !== null
                         : hoverHit === null || hit.blockId !== hoverHit.blockId
                           || hit.grip !== hoverHit.grip)
            hoverHit = hit
    }
    onHoverXChanged: updateHoverHit()
    onPixelsPerSecondChanged: updateHoverHit()
    onJointIdChanged: updateHoverHit()
    Connections {
        target: hover
        function onHoveredChanged() { lane.updateHoverHit() }
    }
    // Any change of a block on the lane may move what is under the pointer; only a hovered
    // lane asks.
    Connections {
        target: laneBlocks
        enabled: hover.hovered
        function onDataChanged() { lane.updateHoverHit() }
        function onRowsInserted() { lane.updateHoverHit() }
        function onRowsRemoved() { lane.updateHoverHit() }
        function onModelReset() { lane.updateHoverHit() }
        function onLayoutChanged() { lane.updateHoverHit() }
    }
    // The pointer's place on the lane. The hover handler hears of pointer moves only; while the
    // wheel scrolls the lanes under a still pointer, the content under it moves by the scrolled
    // distance.
    property real scrollAtHoverMove: 0
    readonly property real hoverX: hover.point.position.x + scrollX - scrollAtHoverMove
    readonly property int hoverBlockId: hoverHit ? hoverHit.blockId : -1

    // Emitted at every press on one of the lane's blocks, before its gesture starts.
    signal blockPressed()

    implicitWidth: span * pixelsPerSecond
    implicitHeight: 48

    Rectangle {
        objectName: "laneBackground"
        anchors.fill: parent
        color: lane.rowIndex % 2 === 0 ? Theme.surface : Theme.surfaceAlt

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.border
        }
    }

    // The grid continues the ruler's ticks, drawn in tiles like the ruler.
    TimelineTiles {
        id: grid
        anchors.fill: parent
        viewX: lane.scrollX
        viewWidth: lane.viewWidth
        tilePrefix: "gridTile_"
        paintKey: [lane.pixelsPerSecond, lane.majorStep]

        function lines(ctx, left, width, height, firstIndex, step) {
            ctx.beginPath()
            grid.ticks(step, lane.pixelsPerSecond, firstIndex, lane.span, left, left + width,
                  lane.width, function (x) {
                      ctx.moveTo(x - left, 0)
                      ctx.lineTo(x - left, height)
                  })
            ctx.stroke()
        }

        draw: function (ctx, left, width, height) {
            ctx.clearRect(0, 0, width, height)
            if (lane.pixelsPerSecond <= 0 || lane.majorStep <= 0)
                return
            ctx.lineWidth = 1
            const minor = lane.majorStep / 5
            ctx.strokeStyle = Theme.fade(Theme.border, 0.45)
            grid.lines(ctx, left, width, height, 1, minor)
            ctx.strokeStyle = Theme.border
            grid.lines(ctx, left, width, height, 0, lane.majorStep)
        }
    }

    Rectangle {
        objectName: "dropHighlight"
        anchors.fill: parent
        visible: lane.droppable
        color: Theme.blend(Theme.surface, lane.accent, lane.dragOver ? 0.2 : 0.08)
        border.width: lane.dragOver ? 1 : 0
        border.color: lane.accent
    }

    Rectangle {
        objectName: "landingPreview"
        visible: lane.dragOver
        x: TimelineViewport.snap(lane.dragContentX / lane.pixelsPerSecond) * lane.pixelsPerSecond
        y: 5
        width: 3
        height: lane.height - 10
        radius: 1.5
        color: lane.accent
    }

    HoverHandler {
        id: hover
        objectName: "laneHover"
        onPointChanged: lane.scrollAtHoverMove = lane.scrollX
    }

    TimelineTip {
        objectName: "laneTip"
        shown: hover.hovered && lane.hoverBlockId === -1 && !DragState.dragging
               && !lane.backgroundPressed
        atX: lane.hoverX + 12
        y: lane.height
        text: lane.jointName + " lane · drop " + lane.jointName + " chips here to add blocks\n"
              + "Drag across empty space to select blocks · click to clear the selection\n"
              + "Wheel scrolls · Ctrl+wheel zooms · Ctrl+A selects all"
    }

    // Where a chip held over the lane would land, in lane coordinates. The drop area hears of
    // pointer moves only; while the lanes scroll under a pointer held still, the content under
    // it moves by the scrolled distance.
    property real scrollAtDragMove: 0
    readonly property real dragContentX: Math.max(0, dropArea.drag.x + scrollX - scrollAtDragMove)

    DropArea {
        id: dropArea
        objectName: "laneDropArea"
        anchors.fill: parent
        keys: ["tolvekarm.palette"]

        onEntered: lane.scrollAtDragMove = lane.scrollX
        onPositionChanged: lane.scrollAtDragMove = lane.scrollX

        onDropped: (drop) => {
            if (DragState.dragJointId !== lane.jointId) {
                drop.accepted = false
                return
            }
            const seconds = TimelineViewport.snap(Math.max(0, drop.x) / lane.pixelsPerSecond)
            const id = MovementPlan.addBlock(lane.jointId, seconds)
            Selection.selectBlock(id)
            drop.accept()
        }
    }

    // The lane's blocks that may be seen: those in view or near it.
    LaneBlockModel {
        id: laneBlocks
        plan: MovementPlan
        jointId: lane.jointId
        pixelsPerSecond: lane.pixelsPerSecond
        viewX: lane.scrollX
        viewWidth: lane.viewWidth
        carried: DragState.dragBlockIds
        carriedOffset: DragState.dragTimeOffset
        // Narrower blocks are painted below; the hovered and the primary block stay items.
        minWidth: 1
        kept: [lane.hoverBlockId, Selection.selectedBlockId]
        onNarrowChanged: ++lane.narrowPaints
    }

    // Blocks too narrow to grab (a long plan zoomed out) drawn by tiles, as their items looked
    // there: the fill between the top and bottom border.
    property int narrowPaints: 0
    TimelineTiles {
        id: narrowTiles
        anchors.fill: parent
        active: laneBlocks.narrowCount > 0
        viewX: lane.scrollX
        viewWidth: lane.viewWidth
        tilePrefix: "narrowTile_"
        paintKey: [lane.pixelsPerSecond, lane.accent, lane.narrowPaints]
        draw: function (ctx, left, width, height) {
            ctx.clearRect(0, 0, width, height)
            const slots = laneBlocks.narrowSlots(left, left + width)
            const top = 5
            const tall = height - 10
            for (let i = 0; i < slots.length; i += 3) {
                const x = slots[i] - left
                const w = slots[i + 1]
                const selected = (slots[i + 2] & 1) !== 0
                const invalid = (slots[i + 2] & 2) !== 0
                const border = selected || invalid ? 2 : 1
                const drawn = Math.max(w, 1)
                // Stacked much closer than a pixel, the items showed as their fill between
                // their borders.
                ctx.fillStyle = Theme.blend(Theme.surface, lane.accent, selected ? 0.42 : 0.3)
                ctx.fillRect(x, top, drawn, tall)
                ctx.fillStyle = invalid ? Theme.danger : selected ? Theme.textSecondary
                                                                  : lane.accent
                ctx.fillRect(x, top, drawn, border)
                ctx.fillRect(x, top + tall - border, drawn, border)
            }
        }
    }

    // The blocks follow those rows of the plan's list model, so an edit of a block updates its
    // item in place (a resize keeps its gesture), and each item reads only the roles of its own
    // row: an edit touches the blocks whose values changed and no other.
    Repeater {
        objectName: "blockRepeater"
        model: laneBlocks

        TimelineBlock {
            id: slot
            required property var model

            objectName: "timelineBlock_" + model.blockId
            blockId: model.blockId
            jointId: model.jointId
            role: model.role
            targetAngle: model.targetAngle
            commandId: model.commandId
            startTime: model.startTime
            storedDuration: model.duration
            naturalDuration: model.naturalDuration
            effectiveDuration: model.effectiveDuration
            laneGap: model.laneGap
            invalid: model.invalid
            selected: model.selected
            pixelsPerSecond: lane.pixelsPerSecond
            scrollX: lane.scrollX
            hoverPart: lane.hoverBlockId !== blockId ? "" : lane.hoverHit.grip ? "grip" : "body"
            // The hovered block on top, then the primary block, the rest of the selection and
            // the blocks being dragged.
            z: lane.hoverBlockId === blockId ? 4 : primary ? 3 : selected ? 2 : beingDragged ? 1 : 0
            y: 5
            height: lane.height - 10
            onPressedBlock: lane.blockPressed()
        }
    }
}
