import QtQuick

// Why a disabled control waits, as a tooltip while the pointer rests on it. A disabled control
// gets no hover events itself, so this one lies over it as a sibling or in an ancestor that
// stays enabled (its parent), following the target's place. It takes no clicks.
Item {
    id: root

    property Item target: null
    // Whether the reason applies now (usually: the target is disabled for it).
    property bool shown: false
    property alias text: tip.text

    // The target's place in the parent; the reads name what moves it.
    readonly property point place: {
        if (target === null || parent === null)
            return Qt.point(0, 0)
        void [target.x, target.y, target.parent ? target.parent.x : 0,
              target.parent ? target.parent.y : 0, parent.width, parent.height]
        return target.mapToItem(parent, 0, 0)
    }

    x: place.x
    y: place.y
    width: target ? target.width : 0
    height: target ? target.height : 0
    visible: shown

    HoverHandler {
        id: hover
    }

    AppToolTip {
        id: tip
        objectName: "tip"
        visible: hover.hovered && root.shown && text !== ""
        // Under the target, right edges lined up.
        x: root.width - width
        y: root.height + 4
    }
}
