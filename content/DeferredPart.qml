import QtQuick

// A part of the window that is not shown at start. The shell has it made in the background
// once the window shows its first frame (prepare()): its document is read and the part is
// incubated a little at a time between frames. Whoever needs it first calls make(), which
// finishes that at once when it has not finished yet. Once made, the part fills this item and is
// kept, so its state survives.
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
    readonly property bool making: item === null && (component !== null || incubator !== null)

    // Emitted once the part is made, in the background or on demand.
    signal made()

    property var component: null
    property var incubator: null

    // Starts making the part in the background.
    function prepare() {
        if (item !== null || component !== null)
            return
        component = Qt.createComponent(document, Component.Asynchronous)
        incubate()
    }

    // The document is read: the part is incubated.
    Connections {
        target: part.component
        function onStatusChanged() { part.incubate() }
    }

    // The part, made now if it is not there yet.
    function make() {
        if (item !== null)
            return item
        if (incubator !== null) {
            incubator.forceCompletion()
            if (incubator !== null && incubator.status === Component.Ready)
                finish(incubator.object)
            return item
        }
        // A document still being read in the background is read now.
        if (component === null || component.status !== Component.Ready)
            component = Qt.createComponent(document)
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return null
        }
        finish(component.createObject(part, initialProperties))
        return item
    }

    function incubate() {
        if (item !== null || incubator !== null || component === null)
            return
        if (component.status === Component.Error)
            console.warn(component.errorString())
        if (component.status !== Component.Ready)
            return
        const incubating = component.incubateObject(part, initialProperties, Qt.Asynchronous)
        if (incubating.status === Component.Ready) {
            finish(incubating.object)
            return
        }
        incubator = incubating
        incubating.onStatusChanged = status => {
            if (status === Component.Ready)
                part.finish(incubating.object)
        }
    }

    function finish(object) {
        if (item !== null || object === null)
            return
        object.anchors.fill = part
        incubator = null
        item = object
        made()
    }
}
