import QtQuick

// A vertical scroll bar for a Flickable, drawn from plain Qt Quick items so that a view holding
// one loads no control style: a thin rounded handle at the right edge that shows while the view
// moves or the bar is pressed (or hovered, where the platform uses hover effects) and fades out
// 450 ms after. Dragging the handle scrolls by the same share of the content; a press beside the
// handle brings the handle's middle to the pointer. The wheel goes on to the view below.
// Placed over the view's right edge by its user: 10 px wide, as tall as the view.
Item {
    id: bar

    required property Flickable flickable

    // The part of the content in view and where it starts, both as shares of the content.
    readonly property real size: flickable.visibleArea.heightRatio
    readonly property real position: flickable.visibleArea.yPosition
    readonly property bool pressed: dragArea.pressed
    readonly property bool active: flickable.moving || pressed || dragArea.containsMouse
    readonly property real padding: 2
    readonly property real available: height - 2 * padding
    // The handle never gets shorter than the bar is wide.
    readonly property real minimumSize: height > 0 ? width / height : 0

    // The handle's start and length as shares of the track: with the minimum length, the
    // position is spread over the shorter travel left.
    readonly property real visualPosition: {
        let pos = position
        if (minimumSize > size && size !== 1)
            pos = position / (1 - size) * (1 - minimumSize)
        return Math.max(0, Math.min(pos, Math.max(0, 1 - visualSize)))
    }
    readonly property real visualSize: {
        let pos = position
        if (minimumSize > size && size !== 1)
            pos = position / (1 - size) * (1 - minimumSize)
        return Math.max(0, Math.min(Math.max(size, minimumSize) + Math.min(0, pos), Math.max(0, 1 - pos)))
    }

    implicitWidth: 10

    // The share of the content at the bar's y.
    function positionAt(y) {
        let p = y - padding
        if (minimumSize > size && minimumSize !== 1)
            p = p * (1 - size) / (1 - minimumSize)
        return p / available
    }

    function scrollTo(pos) {
        const clamped = Math.max(0, Math.min(pos, 1 - size))
        flickable.contentY = flickable.originY + clamped * flickable.contentHeight
    }

    Rectangle {
        id: handle
        objectName: "scrollHandle"
        x: bar.padding
        y: bar.padding + bar.visualPosition * bar.available
        width: bar.width - 2 * bar.padding
        height: bar.visualSize * bar.available
        radius: width / 2
        color: bar.pressed ? "#353637" : "#bdbdbd"
        opacity: 0

        states: State {
            name: "active"
            when: bar.active && bar.size < 1
            PropertyChanges { handle.opacity: 0.75 }
        }

        transitions: Transition {
            from: "active"
            SequentialAnimation {
                PauseAnimation { duration: 450 }
                NumberAnimation { target: handle; duration: 200; property: "opacity"; to: 0 }
            }
        }
    }

    MouseArea {
        id: dragArea

        // Where in the handle it was taken, as a share of the content.
        property real offset: 0

        anchors.fill: parent
        // As the platform asks (QStyleHints, typed too loosely for the linter).
        readonly property var hints: Qt.styleHints
        hoverEnabled: hints.useHoverEffects === true
        preventStealing: true
        onPressed: mouse => {
            offset = bar.positionAt(mouse.y) - bar.position
            const length = Math.max(bar.size, bar.minimumSize)
            if (offset < 0 || offset > length)
                offset = length / 2
        }
        onPositionChanged: mouse => {
            if (pressed)
                bar.scrollTo(bar.positionAt(mouse.y) - offset)
        }
        onReleased: mouse => bar.scrollTo(bar.positionAt(mouse.y) - offset)
    }
}
