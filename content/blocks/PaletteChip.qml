import QtQuick
import TolvekArm
import Orvane.Common

// One joint of the current model as a source of new blocks: a click appends a block for the
// joint, a press that moves 5 px or more becomes a palette drag.
Rectangle {
    id: chip

    property var joint: undefined
    // One line only: the name, and the channel at the right end.
    property bool compact: false
    readonly property string jointId: joint ? joint.id : ""
    readonly property color accent: joint ? joint.accent : Theme.accent
    // A palette drag of this chip's joint is running, wherever the pointer is.
    readonly property bool dragging: DragState.dragKind === DragState.dragPalette
                                     && DragState.dragJointId === jointId
    readonly property bool hovered: mouseArea.containsMouse
    readonly property bool lit: hovered || dragging

    // Emitted when a press ends as a click.
    signal quickAdd()
    // Emitted at every press, before the gesture starts.
    signal interacted()

    implicitWidth: 148
    implicitHeight: 58
    width: 148
    radius: Theme.radius
    color: lit ? Theme.surfaceHover : Theme.surfaceAlt
    border.width: 1
    border.color: lit ? accent : Theme.border

    Behavior on color {
        ColorAnimation { duration: 90 }
    }

    Rectangle {
        objectName: "accentStripe"
        x: 1
        y: 1
        width: 4
        height: parent.height - 2
        radius: 2
        color: chip.accent
    }

    Column {
        objectName: "lines"
        x: Theme.spacing
        width: parent.width - Theme.spacing - Theme.spacingSmall
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        AppText {
            objectName: "nameLine"
            width: parent.width - (chip.compact ? channelText.implicitWidth + 4 : 0)
            text: chip.joint ? chip.joint.name : ""
            color: Theme.textPrimary
            font.pixelSize: chip.compact ? Theme.fontSmall : Theme.fontBody
            font.bold: true
            elide: Text.ElideRight
        }

        AppText {
            objectName: "subtitleLine"
            visible: !chip.compact
            width: parent.width
            text: chip.joint ? chip.joint.subtitle : ""
            color: Theme.textMuted
            font.pixelSize: Theme.fontTiny
            elide: Text.ElideRight
        }

        AppText {
            objectName: "detailLine"
            visible: !chip.compact
            width: parent.width
            text: {
                const j = chip.joint
                if (!j)
                    return ""
                if (j.role === "gripper")
                    return (j.commands || []).map(command => command.name).join(" / ")
                return "ch " + j.channel + " · " + j.mechMin + "–" + j.mechMax + "°"
            }
            color: Theme.fade(chip.accent, 0.85)
            mono: true
            font.pixelSize: Theme.fontTiny
            elide: Text.ElideRight
        }
    }

    AppText {
        id: channelText
        objectName: "channelText"
        visible: chip.compact
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacingSmall
        anchors.verticalCenter: parent.verticalCenter
        text: chip.joint ? "ch " + chip.joint.channel : ""
        color: Theme.fade(chip.accent, 0.85)
        mono: true
        font.pixelSize: Theme.fontTiny
    }

    TimelineTip {
        objectName: "chipTip"
        shown: chip.hovered && !mouseArea.pressed && !DragState.dragging
        y: chip.height + 4
        text: {
            const name = chip.joint ? chip.joint.name : ""
            return name + " block · click to append one after the last " + name + " block\n"
                 + "Drag onto the " + name + " lane to place it there · Escape cancels the drag"
        }
    }

    // Escape during the drag: the release that follows adds nothing.
    Connections {
        target: DragState
        function onGesturesCanceled() {
            if (mouseArea.pressed)
                mouseArea.escaped = true
        }
    }

    MouseArea {
        id: mouseArea
        objectName: "chipMouseArea"
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        cursorShape: chip.dragging ? Qt.ClosedHandCursor : Qt.OpenHandCursor

        // Gesture state, alive during one press only.
        property real pressX: 0
        property real pressY: 0
        property bool moved: false
        property bool escaped: false

        onPressed: (mouse) => {
            chip.interacted()
            pressX = mouse.x
            pressY = mouse.y
            moved = false
            escaped = false
        }

        onPositionChanged: (mouse) => {
            if (!pressed || escaped)
                return
            if (!moved && Math.abs(mouse.x - pressX) < 5 && Math.abs(mouse.y - pressY) < 5)
                return
            const scene = mapToItem(null, mouse.x, mouse.y)
            if (!moved) {
                moved = true
                DragState.beginPaletteDrag(chip.jointId, scene.x, scene.y)
            }
            DragState.updateDrag(scene.x, scene.y)
        }

        onReleased: {
            const wasMoved = moved
            const wasCanceled = escaped
            moved = false
            escaped = false
            if (wasCanceled)
                return
            if (wasMoved)
                DragState.finishDrag()
            else
                chip.quickAdd()
        }

        onCanceled: {
            const wasMoved = moved
            moved = false
            if (wasMoved)
                DragState.cancelDrag()
        }
    }
}
