import QtQuick
import QtQuick.Controls.Basic
import TolvekArm

// A themed push button in three weights: "primary", "secondary" (the default) and "ghost".
// It never takes keyboard focus, so clicking it leaves the focus where the user was typing.
Button {
    id: control

    property string variant: "secondary"
    property color accent: Theme.accent
    property bool danger: false
    readonly property color effectiveAccent: danger ? Theme.danger : accent
    // A themed tooltip shown while the pointer rests on the button; none when empty.
    property string tip: ""

    // Any unknown variant draws like "secondary".
    readonly property bool isPrimary: variant === "primary"
    readonly property bool isGhost: variant === "ghost"

    readonly property color fillColor: {
        if (isPrimary) {
            if (!enabled) return Theme.surfaceHigh
            if (pressed) return Theme.accentDeep
            if (hovered) return Theme.accentBright
            return effectiveAccent
        }
        if (isGhost) {
            if (!enabled) return "transparent"
            if (pressed) return hovered ? Theme.surfaceHigh : "transparent"
            if (hovered) return Theme.surfaceHigh
            return "transparent"
        }
        if (!enabled) return "transparent"
        if (pressed) return Theme.surfaceHigh
        if (hovered) return Theme.surfaceHover
        return Theme.surfaceAlt
    }

    readonly property color labelColor: {
        if (!enabled) return Theme.textMuted
        if (isPrimary) return "#ffffff"
        if (danger) return hovered ? Theme.danger : Theme.fade(Theme.danger, 0.85)
        return hovered ? Theme.textPrimary : Theme.textSecondary
    }

    implicitWidth: Math.max(88, contentItem.implicitWidth + 28)
    implicitHeight: 32
    leftPadding: 6
    rightPadding: 6
    topPadding: 0
    bottomPadding: 0
    hoverEnabled: true
    focusPolicy: Qt.NoFocus

    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSmall
    font.bold: isPrimary

    contentItem: Text {
        objectName: "label"
        text: control.text
        font: control.font
        color: control.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        objectName: "background"
        radius: Theme.radiusSmall
        color: control.fillColor
        border.width: control.isPrimary ? 0 : 1
        border.color: control.enabled && control.hovered ? Theme.borderStrong : Theme.border

        Behavior on color {
            ColorAnimation { duration: 90 }
        }
    }

    AppToolTip {
        objectName: "tip"
        visible: control.hovered && control.tip !== ""
        text: control.tip
    }
}
