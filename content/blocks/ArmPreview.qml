pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import TolvekArm
import Orvane.Common

// The arm at the playhead, drawn schematically in the style of the Home page's arm art: a side
// view of the base, the pitch joints' links and the gripper's jaws (ArmSideView, which also
// holds the side view's conventions), a top view dial of the base's turn, each of these joints'
// angle as text in its accent colour, and a labelled dial for every other servo (and every
// gripper without jaws at the tip). The angles come from MotionPreview; the side view is scaled
// to hold every pose of the plan, so it fills its box and keeps its scale while the arm moves.
// The drawing repaints only when the pose changes, and not at all while it is hidden.
//
// The top view's convention: the base points at its joint's zeroDirection + its angle, in
// degrees counter-clockwise from the right; the demo's Axis-1 points right at 0°, straight ahead
// (up on the dial) at 90° and left at 180°.
Item {
    id: preview

    // Offers to show the preview in a window of its own.
    property bool detachable: false
    signal detachRequested()

    function baseDirection(angle: real): real {
        return baseJoint ? baseJoint.zeroDirection + angle : angle
    }

    // Which joint drives which part of the drawing (ArmSideView decides); every other joint gets
    // a dial of its own instead of a read-out line.
    readonly property var joints: RobotLibrary.joints
    readonly property var baseJoint: side.baseJoint
    function drawn(joint: var): bool {
        return joint.motion === "pitch" || (!!baseJoint && joint.id === baseJoint.id)
                || (!!side.gripperJoint && joint.id === side.gripperJoint.id)
    }
    readonly property var drawnJoints: joints.filter(joint => drawn(joint))
    readonly property var dialJoints: joints.filter(joint => !drawn(joint))
    // The height of the drawing and its read-outs: all of it, unless dials take the bottom.
    readonly property real chainHeight: dialJoints.length > 0
                                        ? Math.max(0, height - dialArea.height - Theme.spacingSmall)
                                        : height
    // A robot of dials only has no drawing: the dials take the drawing board's place.
    readonly property bool drawsArm: drawnJoints.length > 0

    // The pose's revision while shown; while hidden the bindings below do not follow the pose.
    readonly property int revision: visible ? MotionPreview.poseRevision : -1
    readonly property string brokenRule: revision < 0 ? "" : MotionPreview.brokenRule

    // How a joint is drawn now: its angle, whether the sketch has commanded it yet, and whether
    // it belongs to the rule broken at the playhead.
    function poseOf(joint: var): var {
        if (!joint)
            return { angle: 0, moved: true, broken: false, color: Theme.textMuted }
        const broken = MotionPreview.inBrokenRule(joint.id)
        return {
            angle: MotionPreview.angleOf(joint.id),
            moved: MotionPreview.hasMoved(joint.id),
            broken: broken,
            color: broken ? Theme.danger : joint.accent
        }
    }

    // Every joint's pose, by id; recomputed with the pose while shown.
    readonly property var poses: {
        if (revision < 0)
            return {}
        const result = {}
        for (const joint of joints)
            result[joint.id] = poseOf(joint)
        return result
    }

    function angleText(angle: real): string {
        return isFinite(angle) ? angle.toFixed(1) + "°" : "–"
    }

    onRevisionChanged: {
        if (visible)
            dial.requestPaint()
    }
    // The dials' pictures follow the pose too.
    signal dialsRepaint()
    onPosesChanged: dialsRepaint()

    readonly property int sideWidth: Math.max(0, width - readouts.width - Theme.spacing)

    // --- side view ---------------------------------------------------------------------------
    DrawingBoard {
        id: sideView
        objectName: "sideView"
        width: preview.drawsArm ? preview.sideWidth : preview.width
        height: preview.drawsArm ? preview.chainHeight : preview.height
        caption: preview.drawsArm ? "SIDE VIEW" : "SERVOS"

        // Clear of the captions above and of the rule banner below.
        ArmSideView {
            id: side
            objectName: "sideCanvas"
            visible: preview.drawsArm
            anchors.fill: parent
            sideMargin: Theme.spacing
            topMargin: 30
            bottomMargin: 40
            joints: preview.joints
            poses: preview.poses
            ranges: MotionPreview.angleRanges
        }

        AppText {
            objectName: "timeText"
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacingSmall + 2
            y: Theme.spacingSmall
            text: preview.revision < 0 ? "" : "t " + MotionPreview.time.toFixed(2) + " s"
            color: Theme.textSecondary
            mono: true
            font.pixelSize: Theme.fontSmall
        }

        AppButton {
            objectName: "detachButton"
            visible: preview.detachable
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacingSmall
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Theme.spacingSmall
            height: 24
            variant: "ghost"
            text: "Enlarge"
            tip: "Show the preview in a window of its own, as large as you like"
            onClicked: preview.detachRequested()
        }

        // Names the rule broken at the playhead.
        Rectangle {
            objectName: "ruleBanner"
            visible: preview.brokenRule !== ""
            x: Theme.spacingSmall
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Theme.spacingSmall
            width: Math.min(ruleText.implicitWidth + 20, parent.width - 2 * Theme.spacingSmall
                            - (preview.detachable ? 90 : 0))
            height: 24
            radius: Theme.radiusSmall
            color: Theme.dangerSoft
            border.width: 1
            border.color: Theme.danger

            AppText {
                id: ruleText
                objectName: "ruleText"
                anchors.verticalCenter: parent.verticalCenter
                x: 10
                width: parent.width - 20
                elide: Text.ElideRight
                text: "⚠ " + preview.brokenRule
                color: Theme.danger
                font.pixelSize: Theme.fontSmall
                font.bold: true
            }
        }
    }

    // --- top view dial and read-outs ---------------------------------------------------------
    Column {
        id: readouts
        objectName: "readouts"
        visible: preview.drawsArm
        x: preview.width - width
        width: Math.max(190, Math.min(260, Numbers.whole(preview.width * 0.28)))
        spacing: Theme.spacingSmall

        Item {
            width: parent.width
            visible: !!preview.baseJoint || preview.dialJoints.length === 0
            height: Math.max(0, Math.min(parent.width * 0.72,
                                         preview.chainHeight - labels.height - Theme.spacingSmall))

            Canvas {
                id: dial
                objectName: "dialCanvas"
                anchors.fill: parent
                antialiasing: true
                onWidthChanged: requestPaint()
                onHeightChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.clearRect(0, 0, width, height)
                    // A half dial: the base turns through the upper half, 0° right to 180° left.
                    const r = Math.min(width / 2 - 28, height - 24)
                    if (!(r > 8))
                        return
                    const cx = width / 2, cy = height - 10
                    function rad(degrees) { return degrees * Math.PI / 180 }
                    function point(degrees, radius) {
                        const a = rad(degrees)
                        return [cx + radius * Math.cos(a), cy - radius * Math.sin(a)]
                    }
                    ctx.lineCap = "round"

                    ctx.fillStyle = Theme.surfaceAlt
                    ctx.strokeStyle = Theme.border
                    ctx.lineWidth = 1
                    ctx.beginPath()
                    ctx.arc(cx, cy, r, Math.PI, 2 * Math.PI)
                    ctx.closePath()
                    ctx.fill()
                    ctx.stroke()

                    const joint = preview.baseJoint
                    const pose = preview.poseOf(joint)
                    if (joint) {
                        // The mechanical range on the rim.
                        const from = preview.baseDirection(joint.mechMin)
                        const to = preview.baseDirection(joint.mechMax)
                        ctx.strokeStyle = Theme.fade(joint.accent, 0.35)
                        ctx.lineWidth = 4
                        ctx.beginPath()
                        ctx.arc(cx, cy, r - 2, -rad(Math.min(from, to)), -rad(Math.max(from, to)), true)
                        ctx.stroke()
                    }

                    ctx.strokeStyle = Theme.textMuted
                    ctx.lineWidth = 1
                    ctx.beginPath()
                    for (let a = 0; a <= 180; a += 30) {
                        const outer = point(a, r)
                        const inner = point(a, r - (a % 90 === 0 ? 10 : 6))
                        ctx.moveTo(outer[0], outer[1])
                        ctx.lineTo(inner[0], inner[1])
                    }
                    ctx.stroke()

                    ctx.fillStyle = Theme.textMuted
                    ctx.font = "10px \"" + Theme.monoFamily + "\""
                    ctx.textAlign = "center"
                    ctx.textBaseline = "middle"
                    for (const a of [0, 90, 180]) {
                        const p = point(a, r + 10)
                        ctx.fillText(a + "°", p[0] + (a === 0 ? 6 : a === 180 ? -6 : 0),
                                     a === 90 ? p[1] : p[1] + 4)
                    }

                    if (joint) {
                        ctx.strokeStyle = pose.color
                        ctx.lineWidth = 4
                        ctx.globalAlpha = pose.moved ? 1 : 0.45
                        ctx.setLineDash(pose.moved ? [] : [3, 3])
                        const tip = point(preview.baseDirection(pose.angle), r * 0.8)
                        ctx.beginPath()
                        ctx.moveTo(cx, cy)
                        ctx.lineTo(tip[0], tip[1])
                        ctx.stroke()
                        ctx.globalAlpha = 1
                        ctx.setLineDash([])
                    }

                    ctx.fillStyle = Theme.surface
                    ctx.strokeStyle = Theme.textSecondary
                    ctx.lineWidth = 3
                    ctx.beginPath()
                    ctx.arc(cx, cy, 6, 0, 2 * Math.PI)
                    ctx.fill()
                    ctx.stroke()
                }
            }

            AppText {
                x: 2
                text: "TOP VIEW"
                color: Theme.textMuted
                font.pixelSize: Theme.fontTiny
                font.bold: true
                font.letterSpacing: 0.8
            }
        }

        // One line per joint of the drawing, in the model's order: "Axis-2 72.4°" in the
        // joint's accent, the error colour while it belongs to the broken rule, faint while it
        // has not moved yet.
        Column {
            id: labels
            objectName: "angleLabels"
            width: parent.width
            spacing: 2

            Repeater {
                model: preview.drawnJoints

                Row {
                    id: label
                    required property var modelData
                    readonly property var pose: {
                        preview.revision
                        return preview.poseOf(modelData)
                    }
                    objectName: "angleLabel_" + modelData.id
                    spacing: Theme.spacingSmall
                    opacity: pose.moved ? 1 : 0.5

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 3
                        height: 14
                        radius: 1.5
                        color: label.pose.color
                    }

                    AppText {
                        objectName: "angleText"
                        text: label.modelData.name + " " + preview.angleText(label.pose.angle)
                        color: label.pose.color
                        mono: true
                        font.pixelSize: Theme.fontSmall
                        font.bold: true
                    }

                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !label.pose.moved
                        text: "not moved yet"
                        color: Theme.textMuted
                        font.pixelSize: Theme.fontTiny
                    }
                }
            }
        }
    }
    // --- the other servos' dials ---------------------------------------------------------------
    // One dial per servo the drawing does not show: its limits on the rim, a needle at its
    // angle, its name and angle below, coloured as the read-outs. They wrap into rows and
    // scroll when there are more than the room holds.
    Flickable {
        id: dialArea
        objectName: "dialArea"
        visible: preview.dialJoints.length > 0
        x: preview.drawsArm ? 0 : Theme.spacingSmall
        y: preview.drawsArm ? preview.height - height : 30
        width: preview.width - 2 * x
        height: preview.drawsArm ? Math.min(dialFlow.implicitHeight,
                                            Math.max(dialRowHeight, Numbers.whole(preview.height * 0.45)))
                                 : Math.min(dialFlow.implicitHeight, Math.max(0, preview.height - 70))
        readonly property int dialRowHeight: 74
        contentWidth: width
        contentHeight: dialFlow.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick

        ScrollBar.vertical: ScrollBar {
            id: dialScrollBar
            objectName: "dialScrollBar"
            policy: dialArea.contentHeight > dialArea.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            contentItem: Rectangle {
                implicitWidth: 4
                radius: 2
                color: dialScrollBar.pressed ? Theme.textMuted : Theme.borderStrong
            }
        }

        Flow {
            id: dialFlow
            width: dialArea.width
            spacing: Theme.spacingSmall

            Repeater {
                model: preview.dialJoints

                Rectangle {
                    id: servoDial
                    required property var modelData
                    readonly property var pose: {
                        preview.revision
                        return preview.poseOf(modelData)
                    }
                    objectName: "servoDial_" + modelData.id
                    width: 74
                    height: dialArea.dialRowHeight
                    radius: Theme.radiusSmall
                    color: Theme.surfaceAlt
                    border.width: 1
                    border.color: Theme.border
                    opacity: pose.moved ? 1 : 0.5

                    Canvas {
                        id: gauge
                        objectName: "dialGauge"
                        x: (parent.width - width) / 2
                        y: 4
                        width: 44
                        height: 38
                        antialiasing: true
                        Connections {
                            target: preview
                            function onDialsRepaint() {
                                if (preview.visible)
                                    gauge.requestPaint()
                            }
                        }
                        onPaint: {
                            const ctx = getContext("2d")
                            ctx.reset()
                            ctx.clearRect(0, 0, width, height)
                            const cx = width / 2, cy = height / 2 + 2, r = 16
                            const joint = servoDial.modelData, pose = servoDial.pose
                            // 0° to the right, counter-clockwise, as the servo's own scale.
                            const at = degrees => -degrees * Math.PI / 180
                            ctx.lineWidth = 1
                            ctx.strokeStyle = Theme.border
                            ctx.beginPath()
                            ctx.arc(cx, cy, r, 0, 2 * Math.PI)
                            ctx.stroke()
                            ctx.strokeStyle = Theme.fade(joint.accent, 0.35)
                            ctx.lineWidth = 3
                            ctx.beginPath()
                            ctx.arc(cx, cy, r - 1.5, at(joint.mechMin), at(joint.mechMax), true)
                            ctx.stroke()
                            ctx.strokeStyle = pose.color
                            ctx.lineWidth = 3
                            ctx.lineCap = "round"
                            ctx.setLineDash(pose.moved ? [] : [2, 2])
                            ctx.beginPath()
                            ctx.moveTo(cx, cy)
                            ctx.lineTo(cx + 0.8 * r * Math.cos(at(pose.angle)),
                                       cy + 0.8 * r * Math.sin(at(pose.angle)))
                            ctx.stroke()
                            ctx.setLineDash([])
                            ctx.fillStyle = Theme.textSecondary
                            ctx.beginPath()
                            ctx.arc(cx, cy, 2.5, 0, 2 * Math.PI)
                            ctx.fill()
                        }
                    }

                    AppText {
                        objectName: "dialName"
                        x: 4
                        y: gauge.y + gauge.height
                        width: parent.width - 8
                        horizontalAlignment: Text.AlignHCenter
                        text: servoDial.modelData.name
                        color: servoDial.pose.color
                        font.pixelSize: Theme.fontTiny
                        font.bold: true
                        elide: Text.ElideRight
                    }

                    AppText {
                        objectName: "dialAngle"
                        x: 4
                        y: gauge.y + gauge.height + 13
                        width: parent.width - 8
                        horizontalAlignment: Text.AlignHCenter
                        text: preview.angleText(servoDial.pose.angle)
                        color: servoDial.pose.color
                        mono: true
                        font.pixelSize: Theme.fontTiny
                    }
                }
            }
        }
    }
}
