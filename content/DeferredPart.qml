import QtQuick

// A part of the window that is not shown at start. The shell has it made in the background
// once the window shows its first frame (prepare()): its document is read off the main thread,
// and the part is then made whole in one go when the window is next idle, between frames.
// Whoever needs it first calls make(), which makes it at once when it is not there yet. Once
// made, the part fills this item and is kept, so its state survives.
//
// The making is never spread over several turns of the event loop (Qt's incubation): a window
// closed while a part was half made had the rest of it run on after the window's own objects
// were gone, and crash.
//
// The part is named by its document, not by its type: a type named in the shell would be
// compiled, with every document and Qt module it needs, before the shell is made, and so before
// the first frame. Its document is read only when the part is first made.
Item {
    id: part

    // The part's document, and the properties it is made with (bindings through Qt.binding).
    property url document
    property var initialProperties: ({})

    // The part once made; null before.
    property var item: null
    // The part is being made in the background.
    readonly property bool making: item === null && component !== null

    // Emitted once the part is made, in the background or on demand.
    signal made()

    property var component: null
    // The window is going: nothing more is made. Its timers and the document being read may
    // still report until its objects are deleted, and a part made then has no context to live in.
    property bool gone: false

    Component.onDestruction: {
        gone = true
        idle.stop()
    }

    // Starts making the part in the background.
    function prepare() {
        if (gone || item !== null || component !== null)
            return
        component = Qt.createComponent(document, Component.Asynchronous)
        madeWhenIdle()
    }

    // The document is read: the part is made when the window is next idle.
    Connections {
        target: part.component
        function onStatusChanged() { part.madeWhenIdle() }
    }

    Timer {
        id: idle
        interval: 0
        onTriggered: part.make()
    }

    function madeWhenIdle() {
        if (gone || component === null || item !== null)
            return
        if (component.status === Component.Error)
            console.warn(component.errorString())
        else if (component.status === Component.Ready)
            idle.start()
    }

    // The part, made now if it is not there yet.
    function make() {
        if (item !== null || gone)
            return item
        idle.stop()
        // A document still being read in the background is read now.
        if (component === null || component.status !== Component.Ready)
            component = Qt.createComponent(document)
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return null
        }
        const object = component.createObject(part, initialProperties)
        if (object === null)
            return null
        object.anchors.fill = part
        item = object
        made()
        return item
    }
}
