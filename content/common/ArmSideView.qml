import QtQuick
import TolvekArm

// The arm seen from the side, drawn schematically: the foot, the column up to the shoulder, one
// link per pitch joint in model order and the gripper's jaws at the tip, scaled and centred so
// that every pose in `ranges` fits the canvas inside the margins. The motion preview draws the
// pose at the playhead with it, the Home page the robot at its start angles.
//
// How each servo moves comes from its joint record (RobotModels::Joint): the base turn's link
// length is the column's height; each pitch joint's link points at `zeroDirection` + its angle,
// in degrees counter-clockwise from forward (to the right on screen), measured against the ground
// (`pitchFromGround`, a parallel linkage) or against the link before it; the jaws are their
// link length long. Lengths are millimetres, one drawing unit each.
// - The demo's upper arm (Axis-2) points at its angle: 0° forward, 90° up, 180° back.
// - Its forearm (Axis-3) is driven through a parallel linkage from a mirrored servo, so its angle
//   sets the forearm's direction against the ground, 180° less: 180° forward, 90° straight down.
//   The elbow's inner angle is then Axis-3 − Axis-2, which is what the model's two rules bound.
// - The jaws: 0° closed (Grip), 90° fully open (Release); they open in proportion.
VectorDrawing {
    id: drawing

    // The model's joints, in its order.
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
    // Each jaw's angle off the last link's line: 5° closed, 35° fully open.
    function jawSpread(gripper: real): real {
        return 5 + 30 * Math.max(0, Math.min(90, gripper)) / 90
    }

    // Geometry, in drawing units (millimetres), y up from the base's foot.
    readonly property real footHalfWidth: 28
    // Room around the drawing for the joints' rings and the strokes, in drawing units.
    readonly property real rim: 8

    // The servo that turns the base (its link is the column), the pitch joints in model order,
    // and the first gripper with jaws at the tip.
    readonly property var baseJoint: joints.find(joint => joint.motion === "baseTurn")
    readonly property var pitchJoints: joints.filter(joint => joint.motion === "pitch")
    readonly property var gripperJoint: joints.find(joint => joint.role === "gripper"
                                                              && joint.motion === "jaws")
    readonly property real columnHeight: baseJoint ? baseJoint.linkLengthMm : 0
    readonly property real jawLength: gripperJoint ? gripperJoint.linkLengthMm : 0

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
    // each link's end over its arc from the end of the one before, the jaws' tips beyond.
    readonly property var bounds: {
        const shoulder = { left: 0, right: 0, bottom: columnHeight, top: columnHeight }
        let box = union({ left: -footHalfWidth, right: footHalfWidth, bottom: 0, top: 0 }, shoulder)
        let end = shoulder
        let from = 0, to = 0 // the directions the last link may point in
        for (const joint of pitchJoints) {
            const range = rangeOf(joint)
            from = joint.zeroDirection + range.min + (joint.pitchFromGround ? 0 : from)
            to = joint.zeroDirection + range.max + (joint.pitchFromGround ? 0 : to)
            end = sum(end, arcBox(joint.linkLengthMm, from, to))
            box = union(box, end)
        }
        if (gripperJoint) {
            const grip = rangeOf(gripperJoint)
            const spread = Math.max(jawSpread(grip.min), jawSpread(grip.max))
            box = union(box, sum(end, arcBox(jawLength, from - spread, to + spread)))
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

    // The points of the pose now, drawing units: the shoulder, each link's end (`links`; the
    // first is the elbow, the last the wrist) and the jaws' tips.
    function posePoints(): var {
        const rad = degrees => degrees * Math.PI / 180
        let x = 0, y = columnHeight, direction = 0
        const links = []
        for (const joint of pitchJoints) {
            direction = joint.zeroDirection + poseFor(joint).angle
                        + (joint.pitchFromGround ? 0 : direction)
            x = x + joint.linkLengthMm * Math.cos(rad(direction))
            y = y + joint.linkLengthMm * Math.sin(rad(direction))
            links.push(Qt.point(x, y))
        }
        const shoulder = Qt.point(0, columnHeight)
        const wrist = links.length > 0 ? links[links.length - 1] : shoulder
        const points = { shoulder: shoulder, links: links,
                         elbow: links.length > 0 ? links[0] : shoulder, wrist: wrist, jaws: [] }
        if (gripperJoint) {
            const spread = rad(jawSpread(poseFor(gripperJoint).angle))
            const tip = rad(direction)
            for (const side of [1, -1])
                points.jaws.push(Qt.point(wrist.x + jawLength * Math.cos(tip + side * spread),
                                          wrist.y + jawLength * Math.sin(tip + side * spread)))
        }
        return points
    }

    // Built once per frame, however many values changed.
    onAboutToPaint: {
        const s = drawingScale
        if (!(s > 0)) {
            shapes = []
            return
        }
        origin = toCanvas(0, 0)
        scaleX = s
        scaleY = -s
        shapes = armShapes(s)
    }

    // What is drawn at `s` pixels per drawing unit, in drawing units (y up).
    function armShapes(s: real): var {
        // Strokes and rings grow with the drawing, up to twice their size.
        const unit = Math.max(1, Math.min(2, s)) / s
        const shapes = []
        const line = (x1, y1, x2, y2) => ["M", x1, y1, "L", x2, y2]
        // A joint that has not moved yet is drawn faint and dashed: the real servo is wherever
        // it powered up. The dash counts line widths.
        const stroke = (pose, lineWidth, path) => ({
            path: path, stroke: pose.color, width: lineWidth * unit, alpha: pose.moved ? 1 : 0.45,
            dash: pose.moved ? [] : [4 * unit, 4 * unit], cap: "round", join: "round" })

        const p = posePoints()
        shapes.push({ path: line(-footHalfWidth, 0, footHalfWidth, 0), stroke: Theme.textMuted,
                      width: 5 * unit, cap: "round", join: "round" })
        shapes.push(stroke(poseFor(baseJoint), 4, line(0, 0, p.shoulder.x, p.shoulder.y)))
        let from = p.shoulder
        for (let i = 0; i < p.links.length; ++i) {
            shapes.push(stroke(poseFor(pitchJoints[i]), 4,
                               line(from.x, from.y, p.links[i].x, p.links[i].y)))
            from = p.links[i]
        }
        if (gripperJoint) {
            let jaws = []
            for (const jaw of p.jaws)
                jaws = jaws.concat(line(p.wrist.x, p.wrist.y, jaw.x, jaw.y))
            shapes.push(stroke(poseFor(gripperJoint), 4, jaws))
        }
        for (const j of [p.shoulder].concat(p.links)) {
            shapes.push({ path: ["C", j.x, j.y, 6 * unit], fill: Theme.surface,
                          stroke: Theme.textSecondary, width: 3 * unit, cap: "round", join: "round" })
        }
        return shapes
    }

    antialiasing: true
    // Hidden, it does not paint at all; shown again, it paints what it missed.
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onBoundsChanged: requestPaint()
    onJointsChanged: requestPaint()
    onPosesChanged: requestPaint()
    Component.onCompleted: requestPaint()
}
