import QtQuick

// A modal panel to choose a file to open, a name to save under, or a folder (see
// FilePanelView). The panel is made on first use: when its implementation cannot be loaded (a
// Qt module missing from the installation), open() reports that through `failed` with a text
// for the user, returns false, and nothing else happens, so the work stays as it is.
//
// The owner fills the window with it (above its other content) and closes it once the path
// handed over through `accepted` is dealt with.
Item {
    id: root

    property string mode: "save"
    property string title: ""
    property var nameFilters: []
    property string filterLabel: ""
    property string defaultSuffix: ""
    property string hint: ""
    // The panel's document; tests point it elsewhere to see a failure.
    property url implementation: Qt.resolvedUrl("FilePanelView.qml")

    // The view once made (a FilePanelView).
    property var view: null
    readonly property bool opened: view !== null && view.opened
    // What the panel shows, for tests and the owner: the folder (a plain path) and the name.
    readonly property string folder: view ? view.folder : ""
    readonly property string fileName: view ? view.fileName : ""

    signal accepted(string path)
    signal rejected()
    signal failed(string message)

    // Opens the panel on `folder` (a path or a file URL) with `name` typed in; false when the
    // panel could not be made.
    function open(folder, name) {
        if (!view && !make())
            return false
        view.mode = mode
        view.title = title
        view.nameFilters = nameFilters
        view.filterLabel = filterLabel
        view.defaultSuffix = defaultSuffix
        view.hint = hint
        view.open(folder, name ?? "")
        return true
    }

    function close() {
        if (view)
            view.close()
    }

    function reject() {
        if (view && view.opened)
            view.reject()
    }

    function make() {
        const component = Qt.createComponent(implementation)
        const made = component.status === Component.Ready ? component.createObject(root) : null
        if (!made) {
            const reason = component.status === Component.Error ? component.errorString() : ""
            failed("The “" + title + "” window could not be shown"
                   + (reason.trim() === "" ? "" : " (" + reason.trim().split("\n")[0] + ")")
                   + ". Nothing was saved or opened, and your work is still here.")
            return false
        }
        made.anchors.fill = root
        made.accepted.connect(path => root.accepted(path))
        made.rejected.connect(() => root.rejected())
        view = made
        return true
    }
}
