pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import TolvekArm
import Orvane.Common

// The parameter editor of the selected block. Every control writes straight into the plan,
// which clamps, rounds and re-validates; the inspector keeps no values of its own and shows
// what the plan holds afterwards.
PanelCard {
    id: inspector

    readonly property int blockId: Selection.selectedBlockId
    // The selected block's row of the plan's block list, notified only when that block changes.
    BlockEntry {
        id: entry
        model: MovementPlan.blocks
        blockId: inspector.blockId
    }
    readonly property var block: entry.record
    readonly property var joint: {
        RobotLibrary.currentModel
        return block ? RobotLibrary.joint(block.jointId) : undefined
    }
    readonly property bool isGripper: !!joint && joint.role === "gripper"
    readonly property bool has: !!block && !!joint
    readonly property real effectiveDuration: entry.effectiveDuration
    readonly property real startAngle: entry.startAngle
    // The angle the servo is sent to: the stored target of an axis block, the command's angle
    // for a gripper block.
    readonly property real targetAngle: entry.resolvedTarget
    readonly property var blockIssues: entry.issues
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

    // A press in the panel that does not land in the text field being edited: the owner takes
    // the keyboard focus back, which ends that edit as Return would.
    signal interacted()

    // An entry typed for one block and not yet committed is dropped when another block is
    // selected, so that it can never land on the wrong block. A new selection starts at the
    // top of the editor.
    onBlockIdChanged: {
        angleSlider.showValue()
        secondsSlider.showValue()
        startSlider.showValue()
        editor.contentY = 0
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

    // The editor scrolls when the panel is too low for it, and then shows its scroll bar; the
    // controls then keep clear of the bar.
    Flickable {
        id: editor
        objectName: "editor"

        readonly property bool scrolls: contentHeight > height

        visible: inspector.has
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: body.height
        // Keep the view inside the content when the content gets shorter.
        onContentHeightChanged: contentY = Math.max(0, Math.min(contentY, contentHeight - height))

        ScrollBar.vertical: ScrollBar {
            objectName: "editorScrollBar"
            policy: editor.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        // Wide enough, the editor lays out in two columns: on the left what the block commands
        // (gripper command, target angle) and its problems, on the right its timing (duration,
        // start) and the actions. Narrower, everything stands in one column in that order:
        // command, target, duration, start, problems, actions.
        Item {
            id: body
            objectName: "editorColumn"

            // The right column holds the natural-speed check box's label in one line; the left
            // one the travel summary of three-digit angles, with the scroll bar shown or not.
            readonly property bool twoColumns: editor.width - 12 >= 600
            readonly property real rightWidth: twoColumns ? 330 : width
            readonly property real leftWidth: twoColumns ? width - Theme.spacing - rightWidth : width
            readonly property real leftBottom: problemSection.visible
                                               ? problemSection.y + problemSection.height
                                               : targetGroup.height
            readonly property real rightBottom: actionsRow.y + actionsRow.height

            width: Math.max(0, editor.width - (editor.scrolls ? 12 : 0))
            // A 2 px spacer ends the editor.
            height: Math.max(leftBottom, rightBottom) + 2

            Column {
                id: targetGroup
                objectName: "targetGroup"
                width: body.leftWidth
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

                                    // On the accent-tinted fill of the active button the muted
                                    // colour is too faint to read; the primary text colour
                                    // stays readable on the tint of any accent.
                                    AppText {
                                        objectName: "commandAngle"
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        text: commandButton.command
                                              ? String(commandButton.command.angle) + "° absolute" : ""
                                        color: commandButton.active ? Theme.textPrimary : Theme.textMuted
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

                                AppToolTip {
                                    objectName: "tip"
                                    visible: commandButton.hovered && !!commandButton.command
                                    text: commandButton.command
                                          ? "Command " + commandButton.command.name + ": the gripper goes to "
                                            + String(commandButton.command.angle) + "° (absolute)"
                                          : ""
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
                    tip: "Target angle in degrees, absolute: drag, or type a value and press Return"
                    onMoved: (newValue) => MovementPlan.setTargetAngle(inspector.blockId, newValue, angleSlider.gesture)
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
            }

            Column {
                id: durationGroup
                objectName: "durationGroup"
                x: body.twoColumns ? body.leftWidth + Theme.spacing : 0
                y: body.twoColumns ? 0 : targetGroup.height + Theme.spacing
                width: body.rightWidth
                spacing: Theme.spacing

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
                    width: Math.min(implicitWidth, parent.width)
                    text: "Natural speed (full servo speed)"
                    accent: inspector.jointAccent
                    checked: inspector.natural
                    onToggled: {
                        MovementPlan.setNaturalDuration(inspector.blockId, checked)
                        // Show what the plan stored, whatever the click did to the box.
                        checked = Qt.binding(() => inspector.natural)
                    }

                    AppToolTip {
                        objectName: "tip"
                        visible: naturalCheck.hovered
                        text: naturalCheck.checked
                              ? "The servo moves at its own top speed; untick to give the move a duration"
                              : "Tick to let the servo move at its own top speed instead of the duration below"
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
                    tip: "Duration in seconds: drag, or type a value and press Return"
                    onMoved: (newValue) => MovementPlan.setDuration(inspector.blockId, newValue, secondsSlider.gesture)
                }
            }

            Column {
                id: positionGroup
                objectName: "positionGroup"
                x: durationGroup.x
                y: durationGroup.y + durationGroup.height + Theme.spacing
                width: body.rightWidth
                spacing: Theme.spacing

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
                    tip: "Start time in seconds: drag, or type a value and press Return"
                    onMoved: (newValue) => MovementPlan.setStartTime(inspector.blockId, newValue, startSlider.gesture)
                }
            }

            // 11. Problems with this block
            Column {
                id: problemSection
                objectName: "problemSection"
                visible: inspector.blockIssues.length > 0
                y: body.twoColumns ? targetGroup.height + Theme.spacing
                                   : positionGroup.y + positionGroup.height + Theme.spacing
                width: body.leftWidth
                spacing: 6

                // The most rows shown so far, up to a few.
                property int rowsKept: 0
                readonly property int issueCount: inspector.blockIssues.length
                onIssueCountChanged: rowsKept = Math.max(rowsKept, Math.min(issueCount, 4))

                SectionHeader {
                    width: parent.width
                    text: "Problems with this block"
                }

                // The rows stay when the block's problems go, hidden, and show the next ones:
                // an edit that makes a problem come and go creates no row each time.
                Repeater {
                    id: problemRepeater
                    objectName: "problemRepeater"
                    model: Math.max(inspector.blockIssues.length, problemSection.rowsKept)

                    IssueRow {
                        required property int index
                        objectName: "problemRow" + index
                        width: parent.width
                        visible: index < inspector.blockIssues.length
                        compact: true
                        issue: visible ? inspector.blockIssues[index] : undefined
                    }
                }
            }

            // 12. Actions
            Row {
                id: actionsRow
                objectName: "actionsRow"
                x: durationGroup.x
                y: body.twoColumns || !problemSection.visible
                   ? positionGroup.y + positionGroup.height + Theme.spacing
                   : problemSection.y + problemSection.height + Theme.spacing
                spacing: 8

                AppButton {
                    objectName: "duplicateButton"
                    variant: "secondary"
                    text: "Duplicate"
                    tip: "Duplicate this block (Ctrl+D); the copy starts where it ends"
                    onClicked: Selection.selectBlock(MovementPlan.duplicateBlock(inspector.blockId))
                }

                AppButton {
                    objectName: "deleteButton"
                    variant: "secondary"
                    danger: true
                    text: "Delete"
                    tip: "Delete this block (Delete)"
                    onClicked: MovementPlan.removeBlock(inspector.blockId)
                }
            }
        }
    }

    PressWatch {
        parent: inspector
        anchors.fill: parent
        z: 100
        onPressedOutsideEntry: inspector.interacted()
    }
}
