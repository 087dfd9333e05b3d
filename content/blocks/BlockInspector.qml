pragma ComponentBehavior: Bound

import QtQuick
import TolvekArm
import Orvane.Common

// The parameter editor of the selected block. Every control writes straight into the plan,
// which clamps, rounds and re-validates; the inspector keeps no values of its own and shows
// what the plan holds afterwards.
PanelCard {
    id: inspector

    readonly property int blockId: AppState.selectedBlockId
    // The plan's query operations have no notification of their own: each value below reads
    // the plan's revision so that it is re-evaluated after every change.
    readonly property var block: {
        MovementPlan.revision
        return blockId === -1 ? undefined : MovementPlan.block(blockId)
    }
    readonly property var joint: {
        MovementPlan.revision
        return block ? RobotLibrary.joint(block.jointId) : undefined
    }
    readonly property bool isGripper: !!joint && joint.role === "gripper"
    readonly property bool has: !!block && !!joint
    readonly property real effectiveDuration: {
        MovementPlan.revision
        return MovementPlan.effectiveDuration(blockId)
    }
    readonly property real startAngle: {
        MovementPlan.revision
        return MovementPlan.startAngleOf(blockId)
    }
    // The angle the servo is sent to: the stored target of an axis block, the command's angle
    // for a gripper block.
    readonly property real targetAngle: {
        MovementPlan.revision
        return MovementPlan.resolvedTarget(blockId)
    }
    readonly property var blockIssues: {
        MovementPlan.revision
        return blockId === -1 ? [] : MovementPlan.issuesForBlock(blockId)
    }
    readonly property color jointAccent: has ? joint.accent : Theme.accent
    readonly property var commands: isGripper && joint.commands ? joint.commands : []
    readonly property real startTime: has ? block.startTime : 0
    readonly property bool natural: has && block.naturalDuration
    readonly property real minDuration: {
        const value = RobotLibrary.currentModel.minDuration
        return value === undefined ? 0 : value
    }

    title: "Block inspector"
    subtitle: has ? joint.name + " · #" + blockId : "nothing selected"
    accent: jointAccent

    // An entry typed for one block and not yet committed is dropped when another block is
    // selected, so that it can never land on the wrong block.
    onBlockIdChanged: {
        angleSlider.showValue()
        secondsSlider.showValue()
        startSlider.showValue()
    }

    AppText {
        objectName: "emptyPrompt"
        visible: !inspector.has
        anchors.centerIn: parent
        width: Math.max(0, parent.width - 20)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "Select a block on the timeline or in the list to edit its target angle, duration and start time."
        color: Theme.textMuted
        font.pixelSize: Theme.fontSmall
    }

    Flickable {
        id: editor
        objectName: "editor"
        visible: inspector.has
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: column.height
        // Keep the view inside the content when the content gets shorter.
        onContentHeightChanged: contentY = Math.max(0, Math.min(contentY, contentHeight - height))

        Column {
            id: column
            objectName: "editorColumn"
            width: editor.width
            spacing: Theme.spacing

            // 1. Gripper command
            Column {
                objectName: "commandSection"
                visible: inspector.isGripper
                width: parent.width
                spacing: 8

                SectionHeader {
                    width: parent.width
                    text: "Command"
                }

                Row {
                    spacing: 8

                    Repeater {
                        // The count only: the buttons survive the plan changes their own
                        // clicks cause.
                        model: inspector.commands.length

                        Rectangle {
                            id: commandButton

                            required property int index
                            readonly property var command: inspector.commands[index]
                            readonly property bool active: !!command && inspector.has
                                                           && inspector.block.commandId === command.id
                            readonly property bool hovered: commandMouse.containsMouse

                            objectName: "commandButton_" + (command ? command.id : index)
                            width: 104
                            height: 46
                            radius: Theme.radiusSmall
                            color: active ? Theme.blend(Theme.surfaceAlt, inspector.jointAccent, 0.3)
                                          : hovered ? Theme.surfaceHover : Theme.surfaceAlt
                            border.width: 1
                            border.color: active ? inspector.jointAccent : Theme.border

                            Column {
                                anchors.centerIn: parent
                                spacing: 1

                                AppText {
                                    objectName: "commandName"
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: commandButton.command ? commandButton.command.name : ""
                                    color: commandButton.active ? Theme.textPrimary : Theme.textSecondary
                                    font.pixelSize: Theme.fontBody
                                    font.bold: commandButton.active
                                }

                                AppText {
                                    objectName: "commandAngle"
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: commandButton.command
                                          ? String(commandButton.command.angle) + "° absolute" : ""
                                    color: Theme.textMuted
                                    mono: true
                                    font.pixelSize: Theme.fontTiny
                                }
                            }

                            MouseArea {
                                id: commandMouse
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: {
                                    if (commandButton.command)
                                        MovementPlan.setGripperCommand(inspector.blockId,
                                                                       commandButton.command.id)
                                }
                            }
                        }
                    }
                }
            }

            // 2. Target angle
            SectionHeader {
                width: parent.width
                text: "Target angle"
                hint: "absolute servo position"
            }

            // 3. Travel summary: the angle is absolute, not relative to where the joint is.
            Rectangle {
                objectName: "travelSummary"
                width: parent.width
                height: 34
                radius: Theme.radiusSmall
                color: Theme.surfaceAlt

                Row {
                    anchors.centerIn: parent
                    spacing: 8

                    AppText {
                        objectName: "travelFrom"
                        anchors.verticalCenter: parent.verticalCenter
                        text: "from " + inspector.startAngle.toFixed(1) + "°"
                        color: Theme.textMuted
                        mono: true
                        font.pixelSize: Theme.fontSmall
                    }

                    AppText {
                        objectName: "travelArrow"
                        anchors.verticalCenter: parent.verticalCenter
                        text: "→"
                        color: inspector.jointAccent
                        font.pixelSize: Theme.fontBody
                        font.bold: true
                    }

                    AppText {
                        objectName: "travelTo"
                        anchors.verticalCenter: parent.verticalCenter
                        text: "to " + inspector.targetAngle.toFixed(1) + "°"
                        color: Theme.textPrimary
                        mono: true
                        font.pixelSize: Theme.fontSmall
                        font.bold: true
                    }

                    AppText {
                        objectName: "travelAmount"
                        anchors.verticalCenter: parent.verticalCenter
                        text: "(" + Math.abs(inspector.targetAngle - inspector.startAngle).toFixed(1)
                              + "° travel)"
                        color: Theme.textMuted
                        mono: true
                        font.pixelSize: Theme.fontTiny
                    }
                }
            }

            // 4. ANGLE: the servo's command range, with the mechanical limits as the band.
            ParameterSlider {
                id: angleSlider
                objectName: "angleSlider"
                width: parent.width
                label: "ANGLE"
                suffix: "°"
                from: inspector.has ? inspector.joint.nominalMin : 0
                to: inspector.has ? inspector.joint.nominalMax : 180
                stepSize: 1
                decimals: 0
                limitFrom: inspector.has ? inspector.joint.mechMin : NaN
                limitTo: inspector.has ? inspector.joint.mechMax : NaN
                value: inspector.targetAngle
                accent: inspector.jointAccent
                enabled: !inspector.isGripper
                opacity: enabled ? 1 : 0.5
                onMoved: (newValue) => MovementPlan.setTargetAngle(inspector.blockId, newValue)
            }

            // 5. Gripper note
            AppText {
                objectName: "gripperNote"
                visible: inspector.isGripper
                width: parent.width
                wrapMode: Text.Wrap
                text: "The gripper angle follows the selected command. Change the mapping in Robot Model → Servo channels."
                color: Theme.textMuted
                font.pixelSize: Theme.fontTiny
            }

            // 6. Duration
            SectionHeader {
                objectName: "durationHeader"
                width: parent.width
                text: "Duration"
                hint: inspector.natural ? "natural · " + inspector.effectiveDuration.toFixed(2) + " s"
                                        : "explicit"
            }

            // 7. Natural speed
            AppCheckBox {
                id: naturalCheck
                objectName: "naturalCheck"
                text: "Natural speed (plain servo.write, full servo speed)"
                accent: inspector.jointAccent
                checked: inspector.natural
                onToggled: {
                    MovementPlan.setNaturalDuration(inspector.blockId, checked)
                    // Show what the plan stored, whatever the click did to the box.
                    checked = Qt.binding(() => inspector.natural)
                }
            }

            // 8. SECONDS: up to the model's longest move, as the resize gesture.
            ParameterSlider {
                id: secondsSlider
                objectName: "secondsSlider"
                width: parent.width
                label: "SECONDS"
                suffix: " s"
                from: inspector.minDuration
                to: RobotLibrary.maxDuration
                stepSize: 0.05
                decimals: 2
                value: inspector.effectiveDuration
                accent: inspector.jointAccent
                enabled: inspector.has && !inspector.natural
                opacity: enabled ? 1 : 0.5
                onMoved: (newValue) => MovementPlan.setDuration(inspector.blockId, newValue)
            }

            // 9. Timeline position
            SectionHeader {
                objectName: "positionHeader"
                width: parent.width
                text: "Timeline position"
                hint: "end at " + (inspector.startTime + inspector.effectiveDuration).toFixed(2) + " s"
            }

            // 10. START: no snapping here; the plan rounds to two decimals.
            ParameterSlider {
                id: startSlider
                objectName: "startSlider"
                width: parent.width
                label: "START"
                suffix: " s"
                from: 0
                to: Math.max(20, MovementPlan.endTime + 10)
                stepSize: 0.05
                decimals: 2
                value: inspector.startTime
                accent: inspector.jointAccent
                onMoved: (newValue) => MovementPlan.setStartTime(inspector.blockId, newValue)
            }

            // 11. Problems with this block
            Column {
                objectName: "problemSection"
                visible: inspector.blockIssues.length > 0
                width: parent.width
                spacing: 6

                SectionHeader {
                    width: parent.width
                    text: "Problems with this block"
                }

                Repeater {
                    objectName: "problemRepeater"
                    model: inspector.blockIssues

                    IssueRow {
                        required property var modelData
                        required property int index
                        objectName: "problemRow" + index
                        width: parent.width
                        compact: true
                        issue: modelData
                    }
                }
            }

            // 12. Actions
            Row {
                spacing: 8

                AppButton {
                    objectName: "duplicateButton"
                    variant: "secondary"
                    text: "Duplicate"
                    onClicked: AppState.selectBlock(MovementPlan.duplicateBlock(inspector.blockId))
                }

                AppButton {
                    objectName: "deleteButton"
                    variant: "secondary"
                    danger: true
                    text: "Delete"
                    onClicked: MovementPlan.removeBlock(inspector.blockId)
                }
            }

            // 13. End spacer
            Item {
                width: 1
                height: 2
            }
        }
    }
}
