import QtQuick
import QtQuick.Controls.Basic
import TolvekArm

// A themed check box. The owner binds `checked` to its model value and writes the new state
// back in `onToggled`. It never takes keyboard focus.
CheckBox {
    id: control

    property color accent: Theme.accent
    // A disabled box does not react to the pointer.
    readonly property bool lit: enabled && hovered

    // A label that does not fit the width the owner gives wraps, and the box grows with it.
    implicitHeight: Math.max(24, contentItem.implicitHeight)
    padding: 0
    spacing: 8
    hoverEnabled: true
    focusPolicy: Qt.NoFocus

    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSmall

    indicator: Rectangle {
        objectName: "box"
        x: control.leftPadding
        y: Math.round((control.height - height) / 2)
        width: 16
        height: 16
        radius: 4
        color: control.checked ? control.accent : Theme.surfaceAlt
        border.width: 1
        border.color: control.checked ? control.accent
                                      : control.lit ? Theme.borderStrong : Theme.border

        Canvas {
            objectName: "tick"
            anchors.fill: parent
            antialiasing: true
            // The tick stays drawn; only its visibility changes with the state.
            opacity: control.checked ? 1 : 0
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.strokeStyle = "#ffffff"
                ctx.lineWidth = 2
                ctx.lineCap = "round"
                ctx.lineJoin = "round"
                ctx.beginPath()
                ctx.moveTo(4, 8.5)
                ctx.lineTo(6.8, 11.5)
                ctx.lineTo(12, 5)
                ctx.stroke()
            }
        }
    }

    contentItem: Text {
        objectName: "label"
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        color: control.lit ? Theme.textPrimary : Theme.textSecondary
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
    }
}
