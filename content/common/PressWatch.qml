import QtQuick

// Laid over an area (filling it, above its other children), it sees every press there before
// the item under the pointer does, and lets the press go on to that item. It reports a press
// that does not land in the text field being edited: the owner then takes the keyboard focus
// back, which ends that edit as Return would, before the press reaches its control.
Item {
    id: watch

    signal pressedOutsideEntry()

    // A point handler only watches (a passive grab): unlike a tap handler, it never takes the
    // release from the control that the press goes on to.
    PointHandler {
        onActiveChanged: {
            if (!active)
                return
            const entry = watch.Window.activeFocusItem
            const p = point.scenePosition
            if ((entry instanceof TextInput || entry instanceof TextEdit)
                    && entry.contains(entry.mapFromItem(null, p.x, p.y)))
                return
            watch.pressedOutsideEntry()
        }
    }
}
