import QtQuick
import TolvekArm
import Orvane.Common

// Deletes the block that is dropped on it. Idle without a block drag, armed during one, hot
// while the block drag is over it; palette drags leave it idle.
Rectangle {
    id: bin

    readonly property bool armed: DragState.dragKind === DragState.dragBlock
    readonly property bool hot: armed && dropArea.containsDrag
    readonly property color tone: hot ? Theme.danger : armed ? Theme.textSecondary : Theme.textMuted

    implicitWidth: 116
    implicitHeight: 106
    radius: Theme.radius
    color: hot ? Theme.dangerSoft : armed ? Theme.surfaceAlt : "transparent"
    border.width: 1
    border.color: hot ? Theme.danger : armed ? Theme.borderStrong : Theme.border

    Behavior on color {
        ColorAnimation { duration: 100 }
    }

    Column {
        anchors.centerIn: parent
        spacing: 4

        NavIcon {
            objectName: "trashIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 22
            height: 22
            name: "trash"
            color: bin.tone
        }

        AppText {
            objectName: "trashLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            text: bin.hot ? "Release" : "Trash"
            color: bin.tone
            font.pixelSize: Theme.fontTiny
            font.bold: bin.hot
        }

        AppText {
            objectName: "trashHint"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "drag blocks here"
            color: Theme.textMuted
            font.pixelSize: Theme.fontTiny
            opacity: bin.armed ? 0 : 0.8
        }
    }

    HoverHandler { id: hover }
    TimelineTip {
        objectName: "trashTip"
        shown: hover.hovered && !DragState.dragging
        atX: bin.width - implicitWidth
        y: bin.height + 4
        text: "Trash · drop dragged blocks here to remove them\nDelete or Backspace removes the selected blocks"
    }

    DropArea {
        id: dropArea
        objectName: "trashDropArea"
        anchors.fill: parent
        keys: ["tolvekarm.block"]

        onDropped: (drop) => {
            // The whole selection that was dragged goes.
            if (DragState.dragBlockId !== -1)
                MovementPlan.removeBlocks(DragState.dragBlockIds)
            drop.accept()
        }
    }
}
