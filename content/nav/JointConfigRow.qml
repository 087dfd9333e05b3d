pragma ComponentBehavior: Bound

import QtQuick
import TolvekArm
import Orvane.Common

// One servo's block in the hardware dialog: channel, limits, start angle, pulse calibration and
// mounting. It stores nothing: every commit goes to RobotLibrary.setJointProperty, and the
// fields show whatever the library stored, including the values it adjusted in turn.
Rectangle {
    id: row

    // The servo shown: an entry of RobotLibrary.joints.
    property var joint: ({})
    // The robot editor's controls: name and subtitle fields, reordering, removal, the accent
    // and the gripper's commands.
    property bool editing: false
    property int position: 0
    property int servoCount: 1

    // Removal asks the dialog, which asks the user when blocks use the servo or command.
    signal removeRequested()
    signal commandRemoveRequested(string commandId, string name)

    // The name of another joint on the same PCA9685 channel, "" when there is none. Reading
    // currentModel re-checks the pair whenever any joint changes, not just this one.
    readonly property string channelClash: {
        RobotLibrary.currentModel
        if (!joint || joint.id === undefined)
            return ""
        return RobotLibrary.channelInUse(joint.channel, joint.id)
    }

    // Pulse min above pulse max: allowed, and named, since the servo then turns the other way.
    readonly property bool pulseReversed: {
        RobotLibrary.currentModel
        return !!joint && joint.id !== undefined && RobotLibrary.pulseReversed(joint.id)
    }
    // A pulse field beyond the band that servos accept: named beside the fields, never refused.
    readonly property string minPulseWarning: {
        RobotLibrary.settingWarnings
        return !!joint && joint.id !== undefined ? RobotLibrary.settingWarning(joint.id, "minPulseUs") : ""
    }
    readonly property string maxPulseWarning: {
        RobotLibrary.settingWarnings
        return !!joint && joint.id !== undefined ? RobotLibrary.settingWarning(joint.id, "maxPulseUs") : ""
    }
    readonly property string pulseWarning: minPulseWarning !== "" ? minPulseWarning : maxPulseWarning

    readonly property bool isGripper: !!joint && joint.role === "gripper"
    readonly property var commands: isGripper && joint.commands ? joint.commands : []

    // The field table's entries for a joint: captions and units.
    readonly property var fields: RobotLibrary.jointFields

    function store(key, value) { RobotLibrary.setJointProperty(joint.id, key, value) }

    implicitHeight: content.implicitHeight + 2 * Theme.spacing
    height: implicitHeight
    radius: Theme.radiusSmall
    color: Theme.surfaceAlt
    border.width: 1
    border.color: channelClash !== "" ? Theme.danger : Theme.border

    Rectangle {
        objectName: "accentBar"
        x: 1
        y: 1
        width: 3
        height: parent.height - 2
        radius: 1.5
        color: row.joint && row.joint.accent ? row.joint.accent : Theme.accent
    }

    Column {
        id: content
        x: 18
        y: Theme.spacing
        width: Math.max(0, row.width - 18 - Theme.spacing)
        spacing: 8

        Row {
            visible: !row.editing
            spacing: 8

            AppText {
                objectName: "jointName"
                anchors.verticalCenter: parent.verticalCenter
                text: row.joint.name ?? ""
                color: Theme.textPrimary
                font.pixelSize: Theme.fontBody
                font.bold: true
            }

            AppText {
                objectName: "jointSubtitle"
                anchors.verticalCenter: parent.verticalCenter
                text: "· " + (row.joint.subtitle ?? "")
                color: Theme.textMuted
                font.pixelSize: Theme.fontTiny
            }

            AppText {
                objectName: "clashWarning"
                anchors.verticalCenter: parent.verticalCenter
                visible: row.channelClash !== ""
                text: "⚠ channel also used by " + row.channelClash
                color: Theme.danger
                font.pixelSize: Theme.fontTiny
                font.bold: true
            }
        }

        // The editor's header: name, subtitle, order and removal, then the accent.
        Column {
            visible: row.editing
            width: parent.width
            spacing: 8

            Flow {
                width: parent.width
                spacing: Theme.spacing

                EditText {
                    objectName: "servoNameField"
                    label: "Name"
                    fieldWidth: 140
                    text: row.joint.name ?? ""
                    onCommitted: t => RobotLibrary.renameServo(row.joint.id, t, row.joint.subtitle ?? "")
                }

                EditText {
                    objectName: "servoSubtitleField"
                    label: "Subtitle"
                    fieldWidth: 160
                    text: row.joint.subtitle ?? ""
                    onCommitted: t => RobotLibrary.renameServo(row.joint.id, row.joint.name ?? "", t)
                }

                AppButton {
                    objectName: "moveUpButton"
                    implicitWidth: 36
                    y: 14
                    text: "↑"
                    tip: "Move up"
                    enabled: row.position > 0
                    onClicked: RobotLibrary.moveServo(row.joint.id, row.position - 1)
                }

                AppButton {
                    objectName: "moveDownButton"
                    implicitWidth: 36
                    y: 14
                    text: "↓"
                    tip: "Move down"
                    enabled: row.position < row.servoCount - 1
                    onClicked: RobotLibrary.moveServo(row.joint.id, row.position + 1)
                }

                AppButton {
                    objectName: "removeServoButton"
                    y: 14
                    text: "Remove"
                    danger: true
                    variant: "ghost"
                    enabled: row.servoCount > 1
                    onClicked: row.removeRequested()
                }

                AppText {
                    y: 22
                    visible: row.channelClash !== ""
                    text: "⚠ channel also used by " + row.channelClash
                    color: Theme.danger
                    font.pixelSize: Theme.fontTiny
                    font.bold: true
                }
            }

            Row {
                objectName: "accentPicker"
                spacing: 6

                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Accent"
                    color: Theme.textMuted
                    font.pixelSize: Theme.fontTiny
                }

                Repeater {
                    model: RobotLibrary.accentPalette

                    Rectangle {
                        id: swatch

                        required property string modelData
                        readonly property bool chosen: (row.joint.accent ?? "").toUpperCase() === modelData.toUpperCase()

                        objectName: "accentSwatch_" + modelData
                        width: 18
                        height: 18
                        radius: 9
                        color: modelData
                        border.width: chosen ? 2 : 1
                        border.color: chosen ? Theme.textPrimary : Theme.border

                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: RobotLibrary.setServoAccent(row.joint.id, swatch.modelData)
                        }
                    }
                }
            }
        }

        // How an axis moves the arm, for the preview: a choice and, for the base and a pitch
        // joint, the length in millimetres.
        Flow {
            objectName: "motionPicker"
            visible: row.editing && !row.isGripper
            width: parent.width
            spacing: 6

            AppText {
                y: 6
                text: "Moves"
                color: Theme.textMuted
                font.pixelSize: Theme.fontTiny
            }

            Repeater {
                model: [{"key": "baseTurn", "text": "turns the base"},
                        {"key": "pitch", "text": "lifts in the arm's plane"},
                        {"key": "other", "text": "other"}]

                AppButton {
                    required property var modelData

                    objectName: "motion_" + modelData.key
                    variant: row.joint.motion === modelData.key ? "primary" : "ghost"
                    text: modelData.text
                    onClicked: RobotLibrary.setServoMotion(row.joint.id, modelData.key,
                                                           row.joint.linkLengthMm ?? 0)
                }
            }

            NumberField {
                objectName: "linkLengthField"
                visible: row.joint.motion === "baseTurn" || row.joint.motion === "pitch"
                label: row.joint.motion === "baseTurn" ? "Shoulder height" : "Link length"
                fieldWidth: 62
                suffix: " mm"
                from: RobotLibrary.rangeFrom("linkLengthMm")
                to: RobotLibrary.rangeTo("linkLengthMm")
                value: row.joint.linkLengthMm ?? 0
                maxDecimals: 1
                entryDecimals: 1
                onCommitted: v => RobotLibrary.setServoMotion(row.joint.id, row.joint.motion, v)
            }
        }

        Flow {
            objectName: "fieldFlow"
            width: parent.width
            spacing: Theme.spacing

            NumberField {
                objectName: "channelField"
                label: row.fields.channel.label
                fieldWidth: 62
                from: RobotLibrary.rangeFrom("channel")
                to: RobotLibrary.rangeTo("channel")
                value: row.joint.channel ?? 0
                warn: row.channelClash !== ""
                onCommitted: v => row.store("channel", Numbers.whole(v))
            }

            NumberField {
                objectName: "mechMinField"
                label: row.fields.mechMin.label
                fieldWidth: 62
                suffix: row.fields.mechMin.unit
                from: row.joint.nominalMin ?? 0
                to: row.joint.nominalMax ?? 180
                value: row.joint.mechMin ?? 0
                maxDecimals: row.fields.mechMin.decimals // degrees, to a tenth
                entryDecimals: row.fields.mechMin.decimals
                onCommitted: v => row.store("mechMin", v)
            }

            NumberField {
                objectName: "mechMaxField"
                label: row.fields.mechMax.label
                fieldWidth: 62
                suffix: row.fields.mechMax.unit
                from: row.joint.nominalMin ?? 0
                to: row.joint.nominalMax ?? 180
                value: row.joint.mechMax ?? 0
                maxDecimals: row.fields.mechMax.decimals // degrees, to a tenth
                entryDecimals: row.fields.mechMax.decimals
                onCommitted: v => row.store("mechMax", v)
            }

            NumberField {
                objectName: "homeAngleField"
                label: row.fields.homeAngle.label
                fieldWidth: 62
                suffix: row.fields.homeAngle.unit
                from: row.joint.mechMin ?? 0
                to: row.joint.mechMax ?? 180
                value: row.joint.homeAngle ?? 0
                maxDecimals: row.fields.homeAngle.decimals // degrees, to a tenth
                entryDecimals: row.fields.homeAngle.decimals
                onCommitted: v => row.store("homeAngle", v)
            }

            NumberField {
                objectName: "minPulseField"
                label: row.fields.minPulseUs.label
                fieldWidth: 68
                suffix: row.fields.minPulseUs.unit
                from: RobotLibrary.rangeFrom("minPulseUs")
                to: RobotLibrary.rangeTo("minPulseUs")
                value: row.joint.minPulseUs ?? 0
                warn: row.minPulseWarning !== ""
                warnColor: Theme.warning
                onCommitted: v => row.store("minPulseUs", Numbers.whole(v))
            }

            NumberField {
                objectName: "maxPulseField"
                label: row.fields.maxPulseUs.label
                fieldWidth: 68
                suffix: row.fields.maxPulseUs.unit
                from: RobotLibrary.rangeFrom("maxPulseUs")
                to: RobotLibrary.rangeTo("maxPulseUs")
                value: row.joint.maxPulseUs ?? 0
                warn: row.maxPulseWarning !== ""
                warnColor: Theme.warning
                onCommitted: v => row.store("maxPulseUs", Numbers.whole(v))
            }

            Item {
                width: 96
                height: 42

                AppCheckBox {
                    objectName: "mirroredCheck"
                    anchors.left: parent.left
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 2
                    text: row.fields.inverted.label
                    accent: row.joint.accent ?? Theme.accent
                    checked: !!row.joint.inverted
                    onToggled: row.store("inverted", checked)
                }
            }
        }

        // While live: the servo's jog slider, within its limits; the arm follows at its rated
        // speed, and "Record pose" in Blocks takes the angle.
        ParameterSlider {
            objectName: "moveToSlider"
            width: Math.min(parent.width, 420)
            visible: LiveControl.live
            label: "Move to"
            suffix: "°"
            decimals: 1
            stepSize: 0.5
            from: Math.min(row.joint.mechMin ?? 0, row.joint.mechMax ?? 180)
            to: Math.max(row.joint.mechMin ?? 0, row.joint.mechMax ?? 180)
            accent: row.joint.accent ?? Theme.accent
            value: {
                LiveControl.jogRevision
                return row.joint.id !== undefined ? LiveControl.jogAngle(row.joint.id) : 0
            }
            tip: "Jog this servo on the real arm, within its limits"
            onMoved: v => LiveControl.jog(row.joint.id, v)
        }

        AppText {
            objectName: "reversedNote"
            width: parent.width
            visible: row.pulseReversed
            wrapMode: Text.WordWrap
            text: "Reversed: pulse min is above pulse max, so this servo turns the other way."
            color: Theme.textSecondary
            font.pixelSize: Theme.fontTiny
        }

        AppText {
            objectName: "pulseWarning"
            width: parent.width
            visible: text !== ""
            wrapMode: Text.WordWrap
            text: row.pulseWarning !== "" ? "⚠ " + row.pulseWarning : ""
            color: Theme.warning
            font.pixelSize: Theme.fontTiny
            font.bold: true
        }

        Row {
            objectName: "commandChips"
            visible: row.isGripper && !row.editing
            spacing: Theme.spacing

            Repeater {
                model: row.commands

                Rectangle {
                    required property var modelData

                    objectName: "commandChip"
                    width: chipText.implicitWidth + 22
                    height: 22
                    radius: 11
                    color: Theme.surfaceHigh
                    border.width: 1
                    border.color: Theme.border

                    AppText {
                        id: chipText
                        objectName: "chipText"
                        anchors.centerIn: parent
                        text: parent.modelData.name + " → " + parent.modelData.angle + "°"
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontTiny
                    }
                }
            }
        }

        // Each command's angle, within the joint's limits: the blocks that use a command follow.
        Row {
            objectName: "commandAngles"
            visible: row.isGripper
            spacing: Theme.spacing

            // Counted rather than listed, so an edit refreshes the fields instead of rebuilding
            // them (which would drop the keyboard of the field being typed in).
            Repeater {
                model: row.commands.length

                NumberField {
                    id: angleField

                    required property int index
                    readonly property var command: row.commands[index] ?? ({})

                    objectName: "commandAngleField_" + (command.id ?? index)
                    label: (command.name ?? "") + " angle"
                    fieldWidth: 62
                    suffix: "°"
                    maxDecimals: 1 // degrees, to a tenth
                    entryDecimals: 1
                    from: row.joint.mechMin ?? 0
                    to: row.joint.mechMax ?? 180
                    value: command.angle ?? 0
                    onCommitted: v => RobotLibrary.setGripperCommandAngle(row.joint.id, angleField.command.id, v)
                }
            }
        }
    
        // The editor's commands: each renamed or removed (a gripper keeps one), and a new one.
        Flow {
            objectName: "commandEditor"
            visible: row.editing && row.isGripper
            width: parent.width
            spacing: Theme.spacing

            Repeater {
                model: row.commands.length

                Row {
                    id: commandEntry

                    required property int index
                    readonly property var command: row.commands[index] ?? ({})

                    objectName: "commandEntry_" + (command.id ?? index)
                    spacing: 4

                    EditText {
                        objectName: "commandNameField"
                        label: "Command"
                        fieldWidth: 110
                        text: commandEntry.command.name ?? ""
                        onCommitted: t => RobotLibrary.renameGripperCommand(row.joint.id, commandEntry.command.id, t)
                    }

                    AppButton {
                        objectName: "removeCommandButton"
                        y: 14
                        implicitWidth: 30
                        text: "×"
                        tip: "Remove this command"
                        danger: true
                        variant: "ghost"
                        enabled: row.commands.length > 1
                        onClicked: row.commandRemoveRequested(commandEntry.command.id, commandEntry.command.name)
                    }
                }
            }

            AppButton {
                objectName: "addCommandButton"
                y: 14
                text: "Add command"
                onClicked: RobotLibrary.addGripperCommand(row.joint.id)
            }
        }
    }
}
