import QtQuick

// Why a disabled control waits, as a tooltip while the pointer rests on it. A disabled control
// gets no hover events itself, so this one watches from an enabled item over it: fill an
// ancestor of `target` with it. It takes no clicks.
Item {
    id: root

    property Item target: null
    // Whether the reason applies now (usually: the target is disabled for it).
    property bool shown: false
    property alias text: tip.text

    readonly property bool pointerOnTarget: {
        if (!shown || target === null || !hover.hovered)
            return false
        const p = target.mapFromItem(root, hover.point.position.x, hover.point.position.y)
        return p.x >= 0 && p.y >= 0 && p.x < target.width && p.y < target.height
    }

    HoverHandler {
        id: hover
    }

    AppToolTip {
        id: tip
        objectName: "tip"
        visible: root.pointerOnTarget && text !== ""
        // Under the target, its right edges lined up, inside the window.
        x: {
            if (!root.pointerOnTarget)
                return 0
            const corner = root.target.mapToItem(root, root.target.width, 0)
            return corner.x - width
        }
        y: {
            if (!root.pointerOnTarget)
                return 0
            return root.target.mapToItem(root, 0, root.target.height).y + 4
        }
    }
}
