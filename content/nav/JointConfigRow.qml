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
            visible: row.isGripper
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
    }
}
