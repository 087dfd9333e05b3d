import QtQuick
import TolvekArm

// The backdrop of a schematic drawing: a faint grid in a dashed frame, with a caption in the top
// left corner. The drawing and anything else go on top as children.
Item {
    id: board

    property string caption: ""

    BoardBackdrop {
        objectName: "backdrop"
        anchors.fill: parent
        gridColor: Theme.border
        frameColor: Theme.borderStrong
    }

    AppText {
        objectName: "boardCaption"
        x: Theme.spacingSmall + 2
        y: Theme.spacingSmall
        visible: text !== ""
        text: board.caption
        color: Theme.textMuted
        font.pixelSize: Theme.fontTiny
        font.bold: true
        font.letterSpacing: 0.8
    }
}
