import QtQuick

// A part of the window that is not shown at start. The shell has it made in the background
// once the window shows its first frame (prepare()); whoever needs it first calls make(), which
// finishes that at once when it has not finished yet. Once made, the part is kept, so its state
// survives.
Loader {
    id: part

    // Emitted once the part is made, in the background or on demand.
    signal made()

    active: false
    asynchronous: true

    // Starts making the part in the background.
    function prepare() {
        active = true
    }

    // The part, made now if it is not there yet.
    function make() {
        if (!item) {
            // A making in progress in the background completes at once.
            asynchronous = false
            active = true
        }
        return item
    }

    onLoaded: made()
}
