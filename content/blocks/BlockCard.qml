import QtQuick
import TolvekArm
import Orvane.Common

// One block of the plan as a card: what it commands, where the servo comes from and goes to,
// and when it runs. Every read-out is re-read from the plan after each change, so the card
// lives as long as its block and never shows stale values.
Rectangle {
    id: card

    property int blockId: -1

    // The card's row of the plan's block list: its fields and what the last validation derived
    // for it, notified only when this block changes. The values that depend only on the joint
    // follow the joint id and the model instead, so that an edit of the block's timing does not
    // look its joint up again.
    BlockEntry {
        id: entry
        model: MovementPlan.blocks
        blockId: card.blockId
    }
    readonly property var record: entry.record
    readonly property string jointId: entry.jointId
    readonly property string role: entry.role
    readonly property string commandId: entry.commandId
    readonly property var joint: {
        RobotLibrary.currentModel
        return jointId !== "" ? RobotLibrary.joint(jointId) : undefined
    }
    readonly property color accent: joint ? joint.accent : Theme.accent
    readonly property string jointName: {
        RobotLibrary.currentModel
        return jointId !== "" ? RobotLibrary.jointName(jointId) : ""
    }
    readonly property bool invalid: entry.invalid
    readonly property real effectiveDuration: entry.effectiveDuration
    readonly property real startAngle: entry.startAngle
    // The angle the servo is sent to. For an axis block this is the stored target; a gripper
    // block goes to its command's angle, which the stored value only copies at the time the
    // command was set.
    readonly property real targetAngle: entry.resolvedTarget
    readonly property string direction: entry.direction
    readonly property string commandText: {
        RobotLibrary.currentModel
        if (jointId === "")
            return ""
        if (role !== "gripper")
            return "Move to"
        const command = RobotLibrary.gripperCommand(jointId, commandId)
        return command ? command.name : commandId
    }
    readonly property real startTime: entry.startTime
    readonly property bool natural: entry.naturalDuration
    // Part of the selection (the primary block or another one).
    readonly property bool selected: entry.selected
    readonly property bool hovered: mouseArea.containsMouse

    implicitWidth: 520
    implicitHeight: 64
    radius: Theme.radiusSmall
    color: selected ? Theme.blend(Theme.surfaceAlt, accent, 0.16)
                    : hovered ? Theme.surfaceAlt : Theme.surface
    border.width: 1
    border.color: invalid ? Theme.danger : selected ? accent : Theme.border

    Behavior on color {
        // A select-all or a clear changes hundreds of items at once: shown at once.
        enabled: !MovementPlan.blocks.wideSelectionChange
        ColorAnimation { duration: 90 }
    }

    Rectangle {
        objectName: "stripe"
        x: 1
        y: 1
        width: 4
        height: card.height - 2
        radius: 2
        color: card.invalid ? Theme.danger : card.accent
    }

    Item {
        id: inner
        x: Theme.spacing
        width: Math.max(0, card.width - 2 * Theme.spacing)
        height: card.height

        Column {
            objectName: "nameColumn"
            width: 112
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            AppText {
                objectName: "jointName"
                width: parent.width
                text: card.jointName
                elide: Text.ElideRight
                color: Theme.textPrimary
                font.pixelSize: Theme.fontBody
                font.bold: true
            }

            AppText {
                objectName: "commandText"
                width: parent.width
                text: card.commandText
                elide: Text.ElideRight
                color: Theme.textMuted
                font.pixelSize: Theme.fontTiny
            }
        }

        Row {
            objectName: "travelRow"
            x: 118
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            AppText {
                objectName: "startAngle"
                anchors.verticalCenter: parent.verticalCenter
                text: card.startAngle.toFixed(0) + "°"
                color: Theme.textMuted
                mono: true
                font.pixelSize: Theme.fontSmall
            }

            AppText {
                objectName: "directionMark"
                anchors.verticalCenter: parent.verticalCenter
                text: card.direction === "up" ? "↑" : card.direction === "down" ? "↓" : "•"
                color: card.direction === "hold" ? Theme.textMuted : card.accent
                font.pixelSize: Theme.fontBody
                font.bold: true
            }

            AppText {
                objectName: "targetAngle"
                anchors.verticalCenter: parent.verticalCenter
                text: card.targetAngle.toFixed(0) + "°"
                color: card.invalid ? Theme.danger : Theme.textPrimary
                mono: true
                font.pixelSize: Theme.fontTitle
                font.bold: true
            }
        }

        Column {
            objectName: "timingColumn"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            AppText {
                objectName: "timeRange"
                anchors.right: parent.right
                text: "t " + card.startTime.toFixed(2) + " – "
                      + (card.startTime + card.effectiveDuration).toFixed(2) + " s"
                color: Theme.textSecondary
                mono: true
                font.pixelSize: Theme.fontSmall
            }

            AppText {
                objectName: "durationText"
                anchors.right: parent.right
                text: card.effectiveDuration.toFixed(2) + " s" + (card.natural ? "  natural" : "")
                color: Theme.textMuted
                mono: true
                font.pixelSize: Theme.fontTiny
            }
        }
    }

    MouseArea {
        id: mouseArea
        objectName: "mouseArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        // Ctrl+click adds the block to the selection or takes it out, Shift+click adds it.
        onClicked: (mouse) => {
            if (mouse.modifiers & Qt.ControlModifier)
                Selection.toggleBlockSelection(card.blockId)
            else if (mouse.modifiers & Qt.ShiftModifier)
                Selection.addToSelection(card.blockId)
            else
                Selection.selectBlock(card.blockId)
        }
        // The first click of the pair has already selected this block; the copy stays
        // unselected.
        onDoubleClicked: MovementPlan.duplicateBlock(card.blockId)
    }

    AppToolTip {
        objectName: "tip"
        visible: card.hovered && card.record !== undefined
        text: card.jointName + " block #" + card.blockId
              + ": click to select, double-click to duplicate\n"
              + "Selected: Delete removes it, Ctrl+D duplicates it"
    }
}
