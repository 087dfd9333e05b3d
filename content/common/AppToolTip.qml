import QtQuick
import QtQuick.Controls.Basic
import TolvekArm

// The themed tooltip: a short text that names what lies under the pointer and its shortcut.
// The owner binds `visible` to its hover state and sets `text`; an empty text shows nothing.
ToolTip {
    id: tip

    delay: 400
    // Longer texts wrap at this width; 0 keeps every line whole.
    property real maximumTextWidth: 0

    width: maximumTextWidth > 0 ? Math.min(implicitWidth, maximumTextWidth + leftPadding + rightPadding)
                                : implicitWidth

    contentItem: Text {
        objectName: "tipText"
        text: tip.text
        color: Theme.textPrimary
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSmall
        lineHeight: 1.15
        wrapMode: tip.maximumTextWidth > 0 ? Text.Wrap : Text.NoWrap
    }

    background: Rectangle {
        radius: Theme.radiusSmall
        color: Theme.surfaceHigh
        border.width: 1
        border.color: Theme.borderStrong
    }
}
