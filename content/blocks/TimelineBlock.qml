import QtQuick
import TolvekArm
import Orvane.Common

// One block of the plan on its lane, at its start time and with its length. Its move area
// moves it in time (and, dropped on the trash bin, deletes it); its resize grip changes the
// duration with every pointer move.
Item {
    id: block

    // The block's fields, set by the lane from its row of the plan's block list.
    property int blockId: -1
    property string jointId: ""
    property string role: "axis"
    property real targetAngle: 0
    property string commandId: ""
    property real startTime: 0
    property real storedDuration: 1
    property bool naturalDuration: false
    property bool invalid: false
    // What the last validation derived for the block: its length, and the gap to the next later
    // start on its lane, in seconds.
    property real effectiveDuration: storedDuration
    property real laneGap: Infinity
    // Part of the selection; `primary` is the one block the inspector edits.
    property bool selected: false
    property real pixelsPerSecond: 72

    // The block's joint in the current model (nothing when the model lacks it).
    readonly property var joint: {
        RobotLibrary.joints
        return RobotLibrary.joint(jointId)
    }
    readonly property color accent: joint ? joint.accent : Theme.accent

    // The plan's effective duration. An explicit duration is the stored one; a natural-speed
    // block's length depends on where its joint stands when it starts.
    readonly property real duration: naturalDuration ? effectiveDuration : storedDuration
    readonly property string caption: {
        if (role === "gripper") {
            RobotLibrary.joints   // the command names belong to the current model
            const command = RobotLibrary.gripperCommand(jointId, commandId)
            return command ? command.name : commandId
        }
        return targetAngle.toFixed(0) + "°"
    }

    readonly property bool primary: Selection.selectedBlockId === blockId
    // Carried by the block drag that runs: this block's own, or one of the selection it is
    // part of.
    readonly property bool beingDragged: {
        DragState.dragKind
        DragState.dragBlockIds
        return DragState.isCarried(blockId)
    }
    readonly property bool moving: moveArea.active
    readonly property bool resizing: gripArea.pressed
    // What of this block the pointer is over, as its lane decides it: "", "body" or "grip".
    property string hoverPart: ""
    readonly property bool hovered: hoverPart !== ""
    // Narrower than the compact width: a marker without caption and without resize grip.
    readonly property bool compact: width < TimelineViewport.compactWidth
    readonly property string jointName: {
        RobotLibrary.joints
        return RobotLibrary.jointName(jointId)
    }

    // Emitted at every press that the block takes, before its gesture starts.
    signal pressedBlock()

    // A block removed while it is being dragged (the Delete key during the move) takes its
    // drag with it, so the proxy and the ghost do not linger.
    Component.onDestruction: {
        if (DragState.dragKind === DragState.dragBlock && DragState.dragBlockId === blockId)
            DragState.cancelDrag()
    }

    // Whether a press at `localX` belongs to this block's `part` ("body" or "grip"): where blocks
    // of a lane overlap, the lane's rule decides, and a press that is not ours passes on to the
    // block underneath.
    function owns(localX: real, part: string): bool {
        const hit = TimelineViewport.laneHit(jointId, x + localX, pixelsPerSecond)
        return hit.blockId === blockId && (part === "grip") === hit.grip
    }

    // The selection at a press: Ctrl adds or (at the release, if the block did not move) takes
    // the block out, Shift adds, a plain press selects the block alone unless it is part of a
    // selection that the press may move together (then the release without a move does).
    function selectOnPress(modifiers: int): string {
        if (modifiers & Qt.ControlModifier) {
            if (selected)
                return "toggle"
            Selection.addToSelection(blockId)
            return ""
        }
        if (modifiers & Qt.ShiftModifier) {
            Selection.addToSelection(blockId)
            return ""
        }
        if (selected && Selection.selectionCount > 1) {
            Selection.addToSelection(blockId)
            return "single"
        }
        Selection.selectBlock(blockId)
        return ""
    }

    // The lane's scroll position, so that a move follows the lanes when they scroll under a
    // still pointer.
    property real scrollX: 0

    x: (startTime + (beingDragged ? DragState.dragTimeOffset : 0)) * pixelsPerSecond
    y: 5
    width: TimelineViewport.drawnWidth(duration, laneGap, pixelsPerSecond)
    implicitHeight: 36

    Item {
        id: body
        objectName: "body"
        anchors.fill: parent
        opacity: block.beingDragged ? 0.7 : 1

        Rectangle {
            objectName: "fill"
            anchors.fill: parent
            radius: Theme.radiusSmall
            color: Theme.blend(Theme.surface, block.accent,
                               block.selected ? 0.42 : block.hoverPart === "body" ? 0.3 : 0.22)
            border.width: block.selected || block.invalid ? 2 : 1
            border.color: block.invalid ? Theme.danger
                        : block.primary ? Theme.textPrimary
                        : block.selected ? Theme.textSecondary
                        : block.accent

            Behavior on color {
                // A select-all or a clear changes hundreds of items at once: shown at once.
                enabled: !MovementPlan.blocks.wideSelectionChange
                ColorAnimation { duration: 80 }
            }
        }

        Rectangle {
            objectName: "startEdge"
            x: 1
            y: 1
            width: 3
            height: parent.height - 2
            radius: 1.5
            color: block.invalid ? Theme.danger : block.accent
        }

        AppText {
            id: captionText
            objectName: "caption"
            x: 9
            anchors.verticalCenter: parent.verticalCenter
            visible: block.width > 42
            text: block.caption
            color: Theme.textPrimary
            mono: true
            font.pixelSize: Theme.fontSmall
            font.bold: true
        }

        AppText {
            objectName: "durationText"
            // Clear of the grip's marks.
            anchors.right: gripMarks.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            visible: block.width > captionText.implicitWidth + 86
            text: block.duration.toFixed(2) + "s"
            // On the selected block's stronger fill the muted colour would be too faint to read.
            color: block.selected ? Theme.textPrimary : Theme.textMuted
            mono: true
            font.pixelSize: Theme.fontTiny
        }

        Column {
            id: gripMarks
            objectName: "gripMarks"
            x: parent.width - 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            visible: !block.compact
            opacity: block.hoverPart === "grip" || block.selected ? 1 : 0.35

            Repeater {
                model: 3
                Rectangle {
                    width: 8
                    height: 1
                    color: Theme.textPrimary
                }
            }
        }
    }

    // Moves the block along its lane, together with the rest of the selection it is part of.
    // The move begins once the pointer has travelled more than 3 px horizontally; from then on the
    // block is where the pointer has taken it since the press, threshold included, so a drop
    // lands the full distance away. Every move is also a block drag, so a release over the
    // trash bin deletes the blocks instead. Escape cancels the move.
    MouseArea {
        id: moveArea
        objectName: "moveArea"
        x: 0
        y: 0
        width: Math.max(0, block.width - (block.compact ? 0 : TimelineViewport.gripWidth))
        height: block.height
        hoverEnabled: true
        preventStealing: true
        cursorShape: active ? Qt.ClosedHandCursor : Qt.OpenHandCursor

        property real pressSceneX: 0
        property real anchorX: 0
        property real anchorScrollX: 0
        property real lastSceneX: 0
        property bool active: false
        property bool dragStarted: false
        property bool escaped: false
        // What the release does to the selection when the block did not move.
        property string pendingSelection: ""

        function follow() {
            const desired = Math.max(0, moveArea.anchorX + moveArea.lastSceneX - moveArea.pressSceneX
                                        + block.scrollX - moveArea.anchorScrollX)
            DragState.dragTimeOffset = MovementPlan.clampedOffset(
                        DragState.dragBlockIds, desired / block.pixelsPerSecond - block.startTime)
        }

        onPressed: (mouse) => {
            if (!block.owns(mouse.x, "body")) {
                mouse.accepted = false
                return
            }
            block.pressedBlock()
            pendingSelection = block.selectOnPress(mouse.modifiers)
            pressSceneX = mapToItem(null, mouse.x, mouse.y).x
            // Measured from the press: the threshold only decides that a move began.
            anchorX = block.x
            anchorScrollX = block.scrollX
            active = false
            dragStarted = false
            escaped = false
        }

        onPositionChanged: (mouse) => {
            if (!pressed || escaped)
                return
            const scene = mapToItem(null, mouse.x, mouse.y)
            lastSceneX = scene.x
            if (!active) {
                if (Math.abs(scene.x - pressSceneX) <= 3)
                    return
                active = true
            }
            if (!dragStarted) {
                dragStarted = true
                DragState.beginBlockDrag(block.blockId, block.jointId, scene.x, scene.y)
            } else {
                DragState.updateDrag(scene.x, scene.y)
            }
            follow()
        }

        onDoubleClicked: {
            // Like a card's double-click: the copy is placed after the block, which stays
            // selected.
            MovementPlan.duplicateBlock(block.blockId)
        }

        onReleased: {
            const wasCanceled = escaped
            escaped = false
            if (wasCanceled)
                return
            // The drop may delete this very block, and its item with it: everything needed
            // afterwards is taken first.
            const plan = MovementPlan
            const selection = Selection
            const id = block.blockId
            const newStart = TimelineViewport.snap(block.startTime + DragState.dragTimeOffset)
            const offset = newStart - block.startTime
            // A copy: the property's list is cleared when the drag ends.
            const carried = DragState.dragBlockIds.slice()
            const moved = active
            const clickSelection = pendingSelection
            pendingSelection = ""
            active = false
            dragStarted = false
            DragState.finishDrag()
            if (!moved) {
                // A click without a move changes nothing but the selection.
                if (clickSelection === "toggle")
                    selection.toggleBlockSelection(id)
                else if (clickSelection === "single")
                    selection.selectBlock(id)
                return
            }
            if (plan.indexOf(id) === -1)
                return
            if (carried.length > 1)
                plan.moveBlocks(carried, offset)
            else
                plan.setStartTime(id, newStart)
        }

        onCanceled: {
            const wasDragging = dragStarted
            active = false
            dragStarted = false
            pendingSelection = ""
            if (wasDragging)
                DragState.cancelDrag()
        }

        // The lanes scroll under a held, still pointer near the panel's edge.
        Connections {
            target: block
            enabled: moveArea.active
            function onScrollXChanged() { moveArea.follow() }
        }
    }

    // Escape stops a move (the blocks go back, nothing is moved) or a resize (the block gets
    // back the duration it had at the press); the release that follows does nothing.
    Connections {
        target: DragState
        function onGesturesCanceled() {
            if (moveArea.pressed && !moveArea.escaped) {
                moveArea.escaped = true
                moveArea.active = false
                moveArea.dragStarted = false
                moveArea.pendingSelection = ""
            }
            if (gripArea.pressed && gripArea.gesture !== 0)
                gripArea.restore()
        }
    }

    // Changes the duration: every pointer move commits the snapped length, counted from the
    // length at the press, so the gesture does not depend on where the grip has moved to.
    MouseArea {
        id: gripArea
        objectName: "gripArea"
        anchors.right: parent.right
        width: block.compact ? 0 : TimelineViewport.gripWidth
        visible: !block.compact
        height: block.height
        hoverEnabled: true
        preventStealing: true
        cursorShape: Qt.SizeHorCursor

        property real pressSceneX: 0
        property real pressDuration: 0
        property real pressStoredDuration: 0
        property bool pressNatural: false
        property bool escaped: false
        // The whole resize is one gesture, so one undo step; 0 while none goes on.
        property int gesture: 0

        onPressed: (mouse) => {
            if (!block.owns(x + mouse.x, "grip")) {
                mouse.accepted = false
                return
            }
            block.pressedBlock()
            if (!block.selected)
                Selection.selectBlock(block.blockId)
            else
                Selection.addToSelection(block.blockId)
            pressSceneX = mapToItem(null, mouse.x, mouse.y).x
            pressDuration = block.duration
            pressStoredDuration = block.storedDuration
            pressNatural = block.naturalDuration
            escaped = false
            gesture = ProjectDocument.newGesture()
        }
        onReleased: closeGesture()
        onCanceled: closeGesture()

        function closeGesture() {
            if (gesture === 0)
                return
            ProjectDocument.endGesture(gesture)
            gesture = 0
        }

        // Puts the duration back as it was at the press, inside the gesture, so that the gesture
        // leaves no undo step behind.
        function restore() {
            escaped = true
            if (block.storedDuration !== pressStoredDuration)
                MovementPlan.setProperty(block.blockId, "duration", pressStoredDuration, gesture)
            if (block.naturalDuration !== pressNatural)
                MovementPlan.setProperty(block.blockId, "naturalDuration", pressNatural, gesture)
            closeGesture()
        }

        onPositionChanged: (mouse) => {
            if (!pressed || escaped)
                return
            const sceneX = mapToItem(null, mouse.x, mouse.y).x
            const seconds = pressDuration + (sceneX - pressSceneX) / block.pixelsPerSecond
            MovementPlan.setDuration(block.blockId, TimelineViewport.snap(seconds), gesture)
        }
    }

    // The tooltip exists only while the pointer is over the block. The component reads the ids
    // around it, which Qt 6.4's qmllint accepts only under `pragma ComponentBehavior: Bound`; that
    // pragma breaks the lane's Loader delegates, which create this document.
    // qmllint disable unqualified
    Loader {
        active: block.hovered
        sourceComponent: Component {
            TimelineTip {
                objectName: "blockTip"
                shown: block.hovered && !moveArea.pressed && !gripArea.pressed && !DragState.dragging
                // At the block's visible left end when its start is scrolled out of view.
                atX: block.hoverPart === "grip" ? block.width : Math.max(0, block.scrollX - block.x)
                y: block.height + 4
                text: block.hoverPart === "grip"
                      ? "Resize grip · drag to change the duration of this " + block.jointName + " block"
                      : block.jointName + " block " + block.caption + " · " + block.duration.toFixed(2) + " s\n"
                        + "Drag to move it (the selection moves together) · drop on the trash to remove\n"
                        + "Delete removes · Ctrl+D or double-click duplicates · Ctrl+click or Shift+click adds to the selection"
                        + (block.compact ? "\nZoom in to resize it" : "")
            }
        }
    }
    // qmllint enable unqualified
}
