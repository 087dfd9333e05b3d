import QtQuick
import TolvekArm

// The arm seen from the side, drawn schematically: the base, the upper arm, the forearm and the
// gripper's jaws, scaled and centred so that every pose in `ranges` fits the canvas inside the
// margins. The motion preview draws the pose at the playhead with it, the Home page the robot at
// its start angles.
//
// Angle conventions of the side view: the one place that says which angle points where. A
// direction is in degrees, counter-clockwise from "forward" (to the right on screen).
// - The upper arm (the second axis, Axis-2): 0° horizontal pointing forward, 90° vertical,
//   180° horizontal pointing back.
// - The forearm (the third axis, Axis-3): the demo arm drives it through a parallel linkage
//   from a mirrored (inverted) servo, so its angle sets the forearm's direction against the
//   ground: 180° horizontal pointing forward, 90° straight down, 0° horizontal pointing back.
//   The elbow's inner angle is then Axis-3 − Axis-2, which is what the model's two rules bound:
//   the spread band keeps it between 40° and 140°, "Axis-2 below Axis-3" keeps the forearm from
//   folding through the upper arm. At the start angles (60°, 120°) the upper arm rises 60° and
//   the forearm points 60° down, the gripper level with the shoulder.
// - The gripper: 0° closed (Grip), 90° fully open (Release); the jaws open in proportion.
Canvas {
    id: drawing

    // The model's joints, in its order: the axes drive the base, the upper arm and the forearm
    // in that order, the first gripper the jaws.
    property var joints: []
    // How each joint is drawn now: { jointId: { angle, moved, color } }. A joint without an
    // entry stands at its start angle in its accent colour.
    property var poses: ({})
    // The angles every joint may take while the drawing keeps its scale: { jointId: { min, max } }.
    // A joint without a range stays at its start angle.
    property var ranges: ({})
    property real sideMargin: 16
    property real topMargin: 16
    property real bottomMargin: 16

    // --- the conventions --------------------------------------------------------------------
    function upperArmDirection(axis2: real): real { return axis2 }
    function forearmDirection(axis3: real): real { return axis3 - 180 }
    // Each jaw's angle off the forearm's line: 5° closed, 35° fully open.
    function jawSpread(gripper: real): real {
        return 5 + 30 * Math.max(0, Math.min(90, gripper)) / 90
    }

    // Geometry, in drawing units, y up from the base's foot: the shoulder sits on a column
    // above the base.
    readonly property real columnHeight: 32
    readonly property real upperArmLength: 62
    readonly property real forearmLength: 58
    readonly property real jawLength: 24
    readonly property real footHalfWidth: 28
    // Room around the drawing for the joints' rings and the strokes, in drawing units.
    readonly property real rim: 8

    readonly property var axisJoints: joints.filter(joint => joint.role !== "gripper")
    readonly property var baseJoint: axisJoints.length > 0 ? axisJoints[0] : undefined
    readonly property var shoulderJoint: axisJoints.length > 1 ? axisJoints[1] : undefined
    readonly property var elbowJoint: axisJoints.length > 2 ? axisJoints[2] : undefined
    readonly property var gripperJoint: joints.find(joint => joint.role === "gripper")

    function poseFor(joint: var): var {
        if (!joint)
            return { angle: 0, moved: true, color: Theme.textMuted }
        const pose = poses[joint.id]
        return pose ? pose : { angle: joint.homeAngle, moved: true, color: joint.accent }
    }

    // The range of a joint's angle, as { min, max }.
    function rangeOf(joint: var): var {
        if (!joint)
            return { min: 0, max: 0 }
        const range = ranges[joint.id]
        return range ? range : { min: joint.homeAngle, max: joint.homeAngle }
    }

    // The box of the points `radius` away from the origin in the directions `from` to `to`
    // (degrees, from ≤ to): the ends and every quarter turn in between.
    function arcBox(radius: real, from: real, to: real): var {
        const rad = degrees => degrees * Math.PI / 180
        const xs = [Math.cos(rad(from)), Math.cos(rad(to))]
        const ys = [Math.sin(rad(from)), Math.sin(rad(to))]
        for (let quarter = Math.ceil(from / 90) * 90; quarter <= to; quarter += 90) {
            xs.push(Math.cos(rad(quarter)))
            ys.push(Math.sin(rad(quarter)))
        }
        return { left: radius * Math.min(...xs), right: radius * Math.max(...xs),
                 bottom: radius * Math.min(...ys), top: radius * Math.max(...ys) }
    }

    function sum(a: var, b: var): var {
        return { left: a.left + b.left, right: a.right + b.right,
                 bottom: a.bottom + b.bottom, top: a.top + b.top }
    }

    function union(a: var, b: var): var {
        return { left: Math.min(a.left, b.left), right: Math.max(a.right, b.right),
                 bottom: Math.min(a.bottom, b.bottom), top: Math.max(a.top, b.top) }
    }

    // Every pose within the ranges lies in this box (drawing units): the foot and the column,
    // the elbow's arc, the wrist over the forearm's arc from there, the jaws' tips beyond.
    readonly property var bounds: {
        const shoulder = { left: 0, right: 0, bottom: columnHeight, top: columnHeight }
        let box = union({ left: -footHalfWidth, right: footHalfWidth, bottom: 0, top: 0 }, shoulder)
        const up = rangeOf(shoulderJoint), fore = rangeOf(elbowJoint)
        const elbow = sum(shoulder, arcBox(upperArmLength, upperArmDirection(up.min),
                                           upperArmDirection(up.max)))
        const foreFrom = forearmDirection(fore.min), foreTo = forearmDirection(fore.max)
        const wrist = sum(elbow, arcBox(forearmLength, foreFrom, foreTo))
        box = union(union(box, elbow), wrist)
        if (gripperJoint) {
            const grip = rangeOf(gripperJoint)
            const spread = Math.max(jawSpread(grip.min), jawSpread(grip.max))
            box = union(box, sum(wrist, arcBox(jawLength, foreFrom - spread, foreTo + spread)))
        }
        return { left: box.left - rim, right: box.right + rim,
                 bottom: box.bottom - rim, top: box.top + rim }
    }

    // Pixels per drawing unit.
    readonly property real drawingScale: {
        const w = bounds.right - bounds.left, h = bounds.top - bounds.bottom
        return Math.max(0, Math.min((width - 2 * sideMargin) / w,
                                    (height - topMargin - bottomMargin) / h))
    }

    // Where a point of the drawing lands on the canvas, for tests and overlays.
    function toCanvas(x: real, y: real): point {
        const s = drawingScale
        const cx = sideMargin + (width - 2 * sideMargin - (bounds.right - bounds.left) * s) / 2
        const cy = topMargin + (height - topMargin - bottomMargin - (bounds.top - bounds.bottom) * s) / 2
        return Qt.point(cx + (x - bounds.left) * s, cy + (bounds.top - y) * s)
    }

    // The points of the pose now, drawing units: shoulder, elbow, wrist and the jaws' tips.
    function posePoints(): var {
        const rad = degrees => degrees * Math.PI / 180
        const shoulder = poseFor(shoulderJoint), elbow = poseFor(elbowJoint)
        const sx = 0, sy = columnHeight
        const up = rad(upperArmDirection(shoulder.angle))
        const ex = sx + upperArmLength * Math.cos(up), ey = sy + upperArmLength * Math.sin(up)
        const fore = rad(forearmDirection(elbow.angle))
        const wx = ex + forearmLength * Math.cos(fore), wy = ey + forearmLength * Math.sin(fore)
        const points = { shoulder: Qt.point(sx, sy), elbow: Qt.point(ex, ey), wrist: Qt.point(wx, wy),
                         jaws: [] }
        if (gripperJoint) {
            const spread = rad(jawSpread(poseFor(gripperJoint).angle))
            for (const side of [1, -1])
                points.jaws.push(Qt.point(wx + jawLength * Math.cos(fore + side * spread),
                                          wy + jawLength * Math.sin(fore + side * spread)))
        }
        return points
    }

    // Hidden, it does not paint at all; shown again, it paints what it missed.
    function repaint() {
        if (visible)
            requestPaint()
    }

    antialiasing: true
    onWidthChanged: repaint()
    onHeightChanged: repaint()
    onBoundsChanged: repaint()
    onJointsChanged: repaint()
    onPosesChanged: repaint()
    onVisibleChanged: repaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.clearRect(0, 0, width, height)
        const s = drawingScale
        if (!(s > 0))
            return
        const origin = toCanvas(0, 0)
        ctx.translate(origin.x, origin.y)
        ctx.scale(s, -s)
        ctx.lineCap = "round"
        ctx.lineJoin = "round"
        // Strokes and rings grow with the drawing, up to twice their size.
        const unit = Math.max(1, Math.min(2, s)) / s

        function line(x1, y1, x2, y2) {
            ctx.beginPath()
            ctx.moveTo(x1, y1)
            ctx.lineTo(x2, y2)
            ctx.stroke()
        }
        // A joint that has not moved yet is drawn faint and dashed: the real servo is wherever
        // it powered up.
        function stroke(pose, lineWidth) {
            ctx.strokeStyle = pose.color
            ctx.lineWidth = lineWidth * unit
            ctx.globalAlpha = pose.moved ? 1 : 0.45
            ctx.setLineDash(pose.moved ? [] : [4 * unit, 4 * unit])
        }

        const p = posePoints()
        ctx.strokeStyle = Theme.textMuted
        ctx.lineWidth = 5 * unit
        line(-footHalfWidth, 0, footHalfWidth, 0)

        stroke(poseFor(baseJoint), 4)
        line(0, 0, p.shoulder.x, p.shoulder.y)
        stroke(poseFor(shoulderJoint), 4)
        line(p.shoulder.x, p.shoulder.y, p.elbow.x, p.elbow.y)
        stroke(poseFor(elbowJoint), 4)
        line(p.elbow.x, p.elbow.y, p.wrist.x, p.wrist.y)
        if (gripperJoint) {
            stroke(poseFor(gripperJoint), 4)
            ctx.beginPath()
            for (const jaw of p.jaws) {
                ctx.moveTo(p.wrist.x, p.wrist.y)
                ctx.lineTo(jaw.x, jaw.y)
            }
            ctx.stroke()
        }

        ctx.globalAlpha = 1
        ctx.setLineDash([])
        ctx.fillStyle = Theme.surface
        ctx.strokeStyle = Theme.textSecondary
        ctx.lineWidth = 3 * unit
        for (const j of [p.shoulder, p.elbow, p.wrist]) {
            ctx.beginPath()
            ctx.arc(j.x, j.y, 6 * unit, 0, 2 * Math.PI)
            ctx.fill()
            ctx.stroke()
        }
    }
}
