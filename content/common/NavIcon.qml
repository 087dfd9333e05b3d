import QtQuick
import TolvekArm

// Stroked vector icons drawn on a 22 × 22 grid and scaled uniformly from the top-left corner,
// strokes included. Names: "home", "blocks", "code", "robot", "trash", "chevronLeft",
// "chevronRight"; any other name draws nothing.
VectorDrawing {
    id: root

    property string name: "home"
    property color color: Theme.textSecondary
    property real thickness: 1.8

    implicitWidth: 22
    implicitHeight: 22
    antialiasing: true

    readonly property real unit: Math.min(width, height) / 22
    scaleX: unit > 0 ? unit : 0
    scaleY: unit > 0 ? unit : 0

    // Each path is stroked on its own, in grid units.
    function polyline(points: var): var {
        const path = ["M", points[0], points[1]]
        for (let i = 2; i < points.length; i += 2)
            path.push("L", points[i], points[i + 1])
        return path
    }

    function rectangle(x: real, y: real, w: real, h: real, r: real): var {
        return r > 0 ? ["RR", x, y, w, h, r] : ["R", x, y, w, h]
    }

    function circle(cx: real, cy: real, r: real): var {
        return ["C", cx, cy, r]
    }

    function paths(): var {
        switch (root.name) {
        case "home":
            return [polyline([3, 10, 11, 3, 19, 10]),
                    polyline([5.5, 9.5, 5.5, 18.5, 16.5, 18.5, 16.5, 9.5]),
                    rectangle(9, 13, 4, 5.5, 0)]
        case "blocks":
            return [rectangle(3, 4, 12, 4.5, 1.5), rectangle(6, 11, 13, 4.5, 1.5),
                    polyline([3, 19, 19, 19])]
        case "code":
            return [polyline([8, 6, 3.5, 11, 8, 16]), polyline([14, 6, 18.5, 11, 14, 16])]
        case "robot":
            return [polyline([3, 19, 9, 19]), polyline([6, 19, 6, 12, 13, 8]),
                    polyline([13, 8, 18, 11]), circle(6, 12, 1.6), circle(13, 8, 1.6),
                    polyline([17, 8.5, 19.5, 9.5])]
        case "trash":
            return [polyline([4, 6.5, 18, 6.5]), polyline([8.5, 6.5, 8.5, 4, 13.5, 4, 13.5, 6.5]),
                    polyline([6, 6.5, 7, 19, 15, 19, 16, 6.5]),
                    // The two slats are one path.
                    polyline([9.5, 9.5, 9.9, 16]).concat(polyline([12.5, 9.5, 12.1, 16]))]
        case "chevronLeft":
            return [polyline([13.5, 4.5, 8, 11, 13.5, 17.5])]
        case "chevronRight":
            return [polyline([8.5, 4.5, 14, 11, 8.5, 17.5])]
        default:
            return []
        }
    }

    shapes: paths().map(path => ({ path: path, stroke: root.color, width: root.thickness,
                                   cap: "round", join: "round" }))
}
