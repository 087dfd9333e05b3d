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
    property real pixelsPerSecond: 72

    // The block's joint in the current model (nothing when the model lacks it).
    readonly property var joint: {
        RobotLibrary.joints
        return RobotLibrary.joint(jointId)
    }
    readonly property color accent: joint ? joint.accent : Theme.accent

    // The plan's effective duration. An explicit duration is the stored one; a natural-speed
    // block's length depends on where its joint stands when it starts, so it is asked again at
    // every plan change (the query has no notification of its own).
    readonly property real duration: {
        if (!naturalDuration)
            return storedDuration
        MovementPlan.revision
        return MovementPlan.effectiveDuration(blockId)
    }
    readonly property string caption: {
        if (role === "gripper") {
            RobotLibrary.joints   // the command names belong to the current model
            const command = RobotLibrary.gripperCommand(jointId, commandId)
            return command ? command.name : commandId
        }
        return targetAngle.toFixed(0) + "°"
    }

    readonly property bool selected: AppState.selectedBlockId === blockId
    readonly property bool beingDragged: AppState.dragKind === AppState.dragBlock
                                         && AppState.dragBlockId === blockId
    readonly property bool moving: moveArea.active
    readonly property bool resizing: gripArea.pressed

    // Emitted at every press on the block, before its gesture starts.
    signal pressedBlock()

    // A block removed while it is being dragged (the Delete key during the move) takes its
    // drag with it, so the proxy and the ghost do not linger.
    Component.onDestruction: {
        if (AppState.dragKind === AppState.dragBlock && AppState.dragBlockId === blockId)
            AppState.cancelDrag()
        if (gripArea.stepOpen)
            ProjectDocument.endStep()
    }

    x: moving ? moveArea.dragX : startTime * pixelsPerSecond
    y: 5
    width: Math.max(26, duration * pixelsPerSecond)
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
                               block.selected ? 0.42 : moveArea.containsMouse ? 0.3 : 0.22)
            border.width: block.selected || block.invalid ? 2 : 1
            border.color: block.invalid ? Theme.danger
                        : block.selected ? Theme.textPrimary
                        : block.accent

            Behavior on color {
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
            anchors.right: parent.right
            anchors.rightMargin: 9
            anchors.verticalCenter: parent.verticalCenter
            visible: block.width > captionText.implicitWidth + 86
            text: block.duration.toFixed(2) + "s"
            color: Theme.textMuted
            mono: true
            font.pixelSize: Theme.fontTiny
        }

        Column {
            objectName: "gripMarks"
            x: parent.width - 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            opacity: gripArea.containsMouse || block.selected ? 1 : 0.35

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

    // Moves the block along its lane. The block follows the pointer once it has travelled more
    // than 3 px horizontally, counted from there so it does not jump; every move is also a
    // block drag, so a release over the trash bin deletes the block instead.
    MouseArea {
        id: moveArea
        objectName: "moveArea"
        x: 0
        y: 0
        width: Math.max(0, block.width - 8)
        height: block.height
        hoverEnabled: true
        preventStealing: true
        cursorShape: active ? Qt.ClosedHandCursor : Qt.OpenHandCursor

        property real pressSceneX: 0
        property real anchorSceneX: 0
        property real anchorX: 0
        property bool active: false
        property bool dragStarted: false
        property real dragX: 0

        onPressed: (mouse) => {
            block.pressedBlock()
            AppState.selectBlock(block.blockId)
            pressSceneX = mapToItem(null, mouse.x, mouse.y).x
            active = false
            dragStarted = false
        }

        onPositionChanged: (mouse) => {
            if (!pressed)
                return
            const scene = mapToItem(null, mouse.x, mouse.y)
            if (!active) {
                if (Math.abs(scene.x - pressSceneX) <= 3)
                    return
                anchorSceneX = scene.x
                anchorX = block.x
                dragX = anchorX
                active = true
            }
            dragX = Math.max(0, anchorX + scene.x - anchorSceneX)
            if (!dragStarted) {
                dragStarted = true
                AppState.beginBlockDrag(block.blockId, block.jointId, scene.x, scene.y)
            } else {
                AppState.updateDrag(scene.x, scene.y)
            }
        }

        onReleased: {
            // The drop may delete this very block, and its item with it: everything needed
            // afterwards is taken first.
            const plan = MovementPlan
            const id = block.blockId
            const newStart = AppState.snap(block.x / block.pixelsPerSecond)
            const moved = active
            active = false
            dragStarted = false
            AppState.finishDrag()
            // A click without a move changes nothing; snapping applies to a real move only.
            if (moved && plan.indexOf(id) !== -1)
                plan.setStartTime(id, newStart)
        }

        onCanceled: {
            const wasDragging = dragStarted
            active = false
            dragStarted = false
            if (wasDragging)
                AppState.cancelDrag()
        }
    }

    // Changes the duration: every pointer move commits the snapped length, counted from the
    // length at the press, so the gesture does not depend on where the grip has moved to.
    MouseArea {
        id: gripArea
        objectName: "gripArea"
        anchors.right: parent.right
        width: 8
        height: block.height
        hoverEnabled: true
        preventStealing: true
        cursorShape: Qt.SizeHorCursor

        property real pressSceneX: 0
        property real pressDuration: 0
        // The whole resize is one undo step.
        property bool stepOpen: false

        onPressed: (mouse) => {
            block.pressedBlock()
            AppState.selectBlock(block.blockId)
            pressSceneX = mapToItem(null, mouse.x, mouse.y).x
            pressDuration = block.duration
            stepOpen = true
            ProjectDocument.beginStep()
        }
        onReleased: closeStep()
        onCanceled: closeStep()

        function closeStep() {
            if (!stepOpen)
                return
            stepOpen = false
            ProjectDocument.endStep()
        }

        onPositionChanged: (mouse) => {
            if (!pressed)
                return
            const sceneX = mapToItem(null, mouse.x, mouse.y).x
            const seconds = pressDuration + (sceneX - pressSceneX) / block.pixelsPerSecond
            MovementPlan.setDuration(block.blockId, AppState.snap(seconds))
        }
    }
}
