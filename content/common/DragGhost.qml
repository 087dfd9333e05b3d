import QtQuick
import TolvekArm

// The chip that follows the pointer during a drag. The shell shows and places it; it reads
// what is dragged from DragState and how to name and colour it from RobotLibrary.
Rectangle {
    id: root

    // Reading currentModelId makes the bindings follow edits of the current model too.
    readonly property string jointName: {
        RobotLibrary.currentModelId
        return RobotLibrary.jointName(DragState.dragJointId)
    }
    readonly property color accent: {
        RobotLibrary.currentModelId
        return RobotLibrary.jointAccent(DragState.dragJointId)
    }
    readonly property bool deleting: DragState.dragKind === DragState.dragBlock
    // How many blocks a block drag carries: the selection moves together.
    readonly property int carried: DragState.dragBlockIds.length

    implicitWidth: label.implicitWidth + 26
    implicitHeight: 28
    radius: Theme.radiusSmall
    color: Theme.blend(Theme.surfaceHigh, accent, 0.28)
    border.width: 1
    border.color: accent
    opacity: 0.94

    Rectangle {
        objectName: "accentBar"
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 3
        height: 14
        radius: 1.5
        color: root.accent
    }

    AppText {
        id: label
        objectName: "label"
        anchors.centerIn: parent
        anchors.horizontalCenterOffset: 5
        text: !root.deleting ? root.jointName
              : root.carried > 1 ? root.carried + " blocks" : root.jointName + " block"
        color: Theme.textPrimary
        font.pixelSize: Theme.fontSmall
        font.bold: true
    }
}
