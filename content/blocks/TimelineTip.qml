import QtQuick
import Orvane.Common

// The timeline's tooltip: the app's themed tooltip, shown while `shown` holds and it has a
// text, at (atX, y) in its parent's coordinates. It stays up longer, as lane tips are long.
AppToolTip {
    id: tip

    property bool shown: false
    // Where the owner wants the tip's left edge, in the parent's coordinates. The tip moves just
    // so far that it stays inside the window: a tip that does not fit would be mirrored within
    // its parent, which for a long lane lands far from the pointer.
    property real atX: 0

    visible: shown && text !== ""
    timeout: 8000

    x: {
        const owner = parent
        if (!owner || !visible)
            return atX
        let root = owner
        while (root.parent)
            root = root.parent
        const sceneX = owner.mapToItem(null, atX, 0).x
        const left = Math.max(0, tip.leftMargin), right = root.width - Math.max(0, tip.rightMargin)
        if (sceneX + implicitWidth > right)
            return atX - Math.min(sceneX + implicitWidth - right, sceneX - left)
        if (sceneX < left)
            return atX + left - sceneX
        return atX
    }
}
