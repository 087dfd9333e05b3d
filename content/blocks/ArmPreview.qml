pragma ComponentBehavior: Bound

import QtQuick
import TolvekArm
import Orvane.Common

// The arm at the playhead, drawn schematically in the style of the Home page's arm art: a side
// view of the base, the upper arm, the forearm and the gripper's jaws, and a top view dial of
// the base rotation, with each joint's angle as text in its accent colour. The angles come
// from MotionPreview; the drawing repaints only when the pose changes, and not at all while it
// is hidden.
//
// Angle conventions of the drawing: the one place that says which angle points where. A
// direction is in degrees, counter-clockwise from "forward" (to the right on screen).
// - The base (the first axis, Axis-1), top view: 0° points right, 90° straight ahead (up on the
//   dial), 180° left; counter-clockwise positive.
// - The upper arm (the second axis, Axis-2), side view: 0° horizontal pointing forward, 90°
//   vertical, 180° horizontal pointing back.
// - The forearm (the third axis, Axis-3), side view: the demo arm drives it through a parallel
//   linkage from a mirrored (inverted) servo, so its angle sets the forearm's direction against
//   the ground: 180° horizontal pointing forward, 90° straight down, 0° horizontal pointing
//   back. The elbow's inner angle is then Axis-3 − Axis-2, which is what the model's two rules
//   bound: the spread band keeps it between 40° and 140°, "Axis-2 below Axis-3" keeps the
//   forearm from folding through the upper arm. At the start angles (60°, 120°) the upper arm
//   rises 60° and the forearm points 60° down, the gripper level with the shoulder.
// - The gripper: 0° closed (Grip), 90° fully open (Release); the jaws open in proportion.
Item {
    id: preview

    // --- the conventions, used by the drawing ----------------------------------------------------
    function baseDirection(axis1: real): real { return axis1 }
    function upperArmDirection(axis2: real): real { return axis2 }
    function forearmDirection(axis3: real): real { return axis3 - 180 }
    // Each jaw's angle off the forearm's line: 5° closed, 35° fully open.
    function jawSpread(gripper: real): real {
        return 5 + 30 * Math.max(0, Math.min(90, gripper)) / 90
    }

    // Side view geometry, in drawing units, y up from the base's foot: the shoulder sits on a
    // column above the base. The box holds every pose the conventions allow (the upper arm in
    // the upper half, the forearm level or lower), so the arm never rescales while it moves.
    readonly property real columnHeight: 32
    readonly property real upperArmLength: 62
    readonly property real forearmLength: 58
    readonly property real jawLength: 24
    readonly property real reach: upperArmLength + forearmLength + jawLength
    readonly property real boxTop: columnHeight + upperArmLength + 22
    readonly property real boxBottom: columnHeight - forearmLength - jawLength - 8
    readonly property real boxWidth: 2 * reach + 16

    // Which joint drives which part: the axes in model order (base, upper arm, forearm) and the
    // first gripper. A model with other joints still lists them in the read-outs.
    readonly property var joints: RobotLibrary.joints
    readonly property var axisJoints: joints.filter(joint => joint.role !== "gripper")
    readonly property var baseJoint: axisJoints.length > 0 ? axisJoints[0] : undefined
    readonly property var shoulderJoint: axisJoints.length > 1 ? axisJoints[1] : undefined
    readonly property var elbowJoint: axisJoints.length > 2 ? axisJoints[2] : undefined
    readonly property var gripperJoint: joints.find(joint => joint.role === "gripper")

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

    function angleText(angle: real): string {
        return isFinite(angle) ? angle.toFixed(1) + "°" : "–"
    }

    onRevisionChanged: {
        if (visible) {
            side.requestPaint()
            dial.requestPaint()
        }
    }

    readonly property int sideWidth: Math.max(0, width - readouts.width - Theme.spacing)

    // --- side view ---------------------------------------------------------------------------
    Item {
        id: sideView
        objectName: "sideView"
        width: preview.sideWidth
        height: preview.height

        Canvas {
            id: grid
            anchors.fill: parent
            opacity: 0.5
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.strokeStyle = Theme.border
                ctx.lineWidth = 1
                ctx.beginPath()
                for (let x = 22; x < width; x += 22) {
                    ctx.moveTo(x + 0.5, 0)
                    ctx.lineTo(x + 0.5, height)
                }
                for (let y = 22; y < height; y += 22) {
                    ctx.moveTo(0, y + 0.5)
                    ctx.lineTo(width, y + 0.5)
                }
                ctx.stroke()
            }
        }

        Canvas {
            id: side
            objectName: "sideCanvas"
            anchors.fill: parent
            antialiasing: true
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.clearRect(0, 0, width, height)
                const boxHeight = preview.boxTop - preview.boxBottom
                const s = Math.min((width - 16) / preview.boxWidth, (height - 40) / boxHeight)
                if (!(s > 0))
                    return
                // Drawing units, y up, the base's foot at the origin.
                ctx.translate(width / 2, (height - boxHeight * s) / 2 + preview.boxTop * s)
                ctx.scale(s, -s)
                ctx.lineCap = "round"
                ctx.lineJoin = "round"

                function line(x1, y1, x2, y2) {
                    ctx.beginPath()
                    ctx.moveTo(x1, y1)
                    ctx.lineTo(x2, y2)
                    ctx.stroke()
                }
                // A joint that has not moved yet is drawn faint and dashed: the real servo is
                // wherever it powered up.
                function stroke(pose, width) {
                    ctx.strokeStyle = pose.color
                    ctx.lineWidth = width
                    ctx.globalAlpha = pose.moved ? 1 : 0.45
                    ctx.setLineDash(pose.moved ? [] : [3, 3])
                }
                function rad(degrees) { return degrees * Math.PI / 180 }

                const base = preview.poseOf(preview.baseJoint)
                const shoulder = preview.poseOf(preview.shoulderJoint)
                const elbow = preview.poseOf(preview.elbowJoint)
                const gripper = preview.poseOf(preview.gripperJoint)

                const sx = 0, sy = preview.columnHeight
                const up = rad(preview.upperArmDirection(shoulder.angle))
                const ex = sx + preview.upperArmLength * Math.cos(up)
                const ey = sy + preview.upperArmLength * Math.sin(up)
                const fore = rad(preview.forearmDirection(elbow.angle))
                const wx = ex + preview.forearmLength * Math.cos(fore)
                const wy = ey + preview.forearmLength * Math.sin(fore)

                ctx.strokeStyle = Theme.textMuted
                ctx.lineWidth = 5
                line(-28, 0, 28, 0)

                stroke(base, 4)
                line(sx, 0, sx, sy)
                stroke(shoulder, 4)
                line(sx, sy, ex, ey)
                stroke(elbow, 4)
                line(ex, ey, wx, wy)
                if (preview.gripperJoint) {
                    stroke(gripper, 4)
                    const spread = rad(preview.jawSpread(gripper.angle))
                    const l = preview.jawLength
                    ctx.beginPath()
                    ctx.moveTo(wx, wy)
                    ctx.lineTo(wx + l * Math.cos(fore + spread), wy + l * Math.sin(fore + spread))
                    ctx.moveTo(wx, wy)
                    ctx.lineTo(wx + l * Math.cos(fore - spread), wy + l * Math.sin(fore - spread))
                    ctx.stroke()
                }

                ctx.globalAlpha = 1
                ctx.setLineDash([])
                ctx.fillStyle = Theme.surface
                ctx.strokeStyle = Theme.textSecondary
                ctx.lineWidth = 3
                for (const j of [[sx, sy], [ex, ey], [wx, wy]]) {
                    ctx.beginPath()
                    ctx.arc(j[0], j[1], 6, 0, 2 * Math.PI)
                    ctx.fill()
                    ctx.stroke()
                }
            }
        }

        Canvas {
            id: frame
            anchors.fill: parent
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.strokeStyle = Theme.borderStrong
                ctx.lineWidth = 1
                ctx.setLineDash([6, 5])
                ctx.strokeRect(0.5, 0.5, width - 1, height - 1)
            }
        }

        AppText {
            objectName: "sideCaption"
            x: Theme.spacingSmall + 2
            y: Theme.spacingSmall
            text: "SIDE VIEW"
            color: Theme.textMuted
            font.pixelSize: Theme.fontTiny
            font.bold: true
            font.letterSpacing: 0.8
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

        // Names the rule broken at the playhead.
        Rectangle {
            objectName: "ruleBanner"
            visible: preview.brokenRule !== ""
            x: Theme.spacingSmall
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Theme.spacingSmall
            width: Math.min(ruleText.implicitWidth + 20, parent.width - 2 * Theme.spacingSmall)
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
        x: preview.width - width
        width: Math.max(190, Math.min(260, Numbers.whole(preview.width * 0.28)))
        spacing: Theme.spacingSmall

        Item {
            width: parent.width
            height: Math.max(0, Math.min(parent.width * 0.72,
                                         preview.height - labels.height - Theme.spacingSmall))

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

        // One line per joint, in the model's order: "Axis-2 72.4°" in the joint's accent, the
        // error colour while it belongs to the broken rule, faint while it has not moved yet.
        Column {
            id: labels
            objectName: "angleLabels"
            width: parent.width
            spacing: 2

            Repeater {
                model: RobotLibrary.joints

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
}
