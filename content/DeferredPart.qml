import QtQuick

// A part of the window that is not shown at start. The shell has it made in the background
// once the window shows its first frame (prepare()); whoever needs it first calls make(), which
// finishes that at once when it has not finished yet. Once made, the part is kept, so its state
// survives.
//
// The part is named by its document, not by its type: a type named in the shell would be
// compiled, with every document and Qt module it needs, before the shell is made, and so before
// the first frame. Its document is read only when the part is first made.
Loader {
    id: part

    // The part's document, and the properties it is made with (bindings through Qt.binding).
    property url document
    property var initialProperties: ({})

    // Emitted once the part is made, in the background or on demand.
    signal made()

    asynchronous: true

    // Starts making the part in the background.
    function prepare() {
        if (status === Loader.Null)
            setSource(document, initialProperties)
    }

    // The part, made now if it is not there yet.
    function make() {
        if (!item) {
            // A making in progress in the background is dropped and done again at once: a Loader
            // that finishes it at once would make the part without its initial properties.
            setSource("", {})
            asynchronous = false
            setSource(document, initialProperties)
        }
        return item
    }

    onLoaded: made()
}
