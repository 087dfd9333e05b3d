import QtQuick
import TolvekArm
import Orvane.Common

// The visual programming workspace: the palette and the trash bin on top, the block list beside
// the inspector and the validation panel in the middle, the timeline at the bottom. It holds the
// keyboard focus while shown and owns the shortcuts that act on the selected block and on the
// motion preview's playback.
Item {
    id: module

    // The middle row holds three panels side by side, each the row's full height: the block
    // list, the inspector and the validation panel. (Stacked in one column, the inspector kept
    // only a sliver of the row's height.) The validation panel gets 17 % of the width; the
    // inspector as much as lets it lay its controls out in two columns while the block list
    // keeps room for a card's read-outs; the list takes the rest.
    readonly property int listMinWidth: 440
    readonly property int validationWidth: Math.max(250, Numbers.whole(width * 0.17))
    readonly property int inspectorWidth: Math.max(320, Math.min(660, width - 4 * Theme.spacing
                                                                  - validationWidth - listMinWidth))
    readonly property int timelineHeight: Math.max(250, Numbers.whole(height * 0.38))
    readonly property int topRowHeight: 106
    // What the "Movement blocks" panel shows: "list" or "preview". View state: it lives as long
    // as the module, so the choice survives visits to other modules.
    property string blockView: "list"

    // A finding about the robot model was clicked in the validation panel.
    signal robotModelRequested()

    function takeKeyboardFocus() {
        if (visible)
            forceActiveFocus()
    }

    // A text field that has the focus keeps every key to itself, including the ones it does not use.
    function textEntryHasFocus() {
        const item = Window.activeFocusItem
        return item instanceof TextInput || item instanceof TextEdit
    }

    onVisibleChanged: {
        if (visible)
            forceActiveFocus()
        else
            focus = false
    }
    Component.onCompleted: takeKeyboardFocus()

    Keys.onPressed: (event) => {
        event.accepted = false
        if (textEntryHasFocus())
            return
        // The preview's playback: Space plays and pauses (holding it does not flicker between
        // the two), Home takes the playhead back to the start.
        if (event.key === Qt.Key_Space) {
            if (!event.isAutoRepeat)
                MotionPreview.togglePlaying()
            event.accepted = true
            return
        }
        if (event.key === Qt.Key_Home) {
            MotionPreview.time = 0
            event.accepted = true
            return
        }
        // Escape stops a drag or a resize in progress: nothing is created, moved or resized, and
        // the release that follows does nothing.
        if (event.key === Qt.Key_Escape) {
            event.accepted = DragState.dragging
            DragState.cancelGestures()
            return
        }
        const control = event.modifiers & Qt.ControlModifier
        // R records the live arm's jogged pose at the playhead.
        if (event.key === Qt.Key_R && !control && LiveControl.live) {
            if (!event.isAutoRepeat)
                LiveControl.recordPose()
            event.accepted = true
            return
        }
        if (control && event.key === Qt.Key_A) {
            Selection.selectAll()
            event.accepted = true
            return
        }
        if (control && event.key === Qt.Key_V) {
            Selection.paste()
            event.accepted = true
            return
        }
        if (Selection.selectionCount === 0)
            return
        if (event.key === Qt.Key_Delete || event.key === Qt.Key_Backspace) {
            Selection.removeSelection()
            event.accepted = true
        } else if (event.key === Qt.Key_D && control) {
            Selection.duplicateSelection()
            event.accepted = true
        } else if (event.key === Qt.Key_C && control) {
            Selection.copySelection()
            event.accepted = true
        } else if ((event.key === Qt.Key_Left || event.key === Qt.Key_Right) && !control) {
            // Each press, auto-repeats included, is one step of its own.
            const step = (event.modifiers & Qt.ShiftModifier) ? 1 : 0.1
            Selection.nudgeSelection(event.key === Qt.Key_Left ? -step : step)
            event.accepted = true
        }
    }

    // A press on the module's own background (the gaps between the panels, a panel's bare
    // surface that nothing above takes) ends a text entry as well.
    MouseArea {
        objectName: "moduleBackground"
        anchors.fill: parent
        onPressed: (mouse) => {
            module.takeKeyboardFocus()
            mouse.accepted = false
        }
    }

    BlockPalette {
        objectName: "blockPalette"
        x: Theme.spacing
        y: Theme.spacing
        width: trashBin.x - Theme.spacing - x
        height: module.topRowHeight
        onInteracted: module.takeKeyboardFocus()
    }

    TrashBin {
        id: trashBin
        objectName: "trashBin"
        x: module.width - Theme.spacing - width
        y: Theme.spacing
        width: 116
        height: module.topRowHeight
    }

    Item {
        id: middleRow
        objectName: "middleRow"
        x: Theme.spacing
        y: Theme.spacing + module.topRowHeight + Theme.spacing
        width: module.width - 2 * Theme.spacing
        height: Math.max(0, timeline.y - Theme.spacing - y)

        BlockWorkspace {
            objectName: "blockWorkspace"
            width: Math.max(0, inspector.x - Theme.spacing)
            height: parent.height
            view: module.blockView
            onViewChosen: (view) => module.blockView = view
            onInteracted: module.takeKeyboardFocus()
        }

        BlockInspector {
            id: inspector
            objectName: "blockInspector"
            x: validationPanel.x - Theme.spacing - width
            width: module.inspectorWidth
            height: parent.height
            onInteracted: module.takeKeyboardFocus()
        }

        ValidationPanel {
            id: validationPanel
            objectName: "validationPanel"
            x: parent.width - width
            width: module.validationWidth
            height: parent.height
            onInteracted: module.takeKeyboardFocus()
            onRobotModelRequested: module.robotModelRequested()
        }
    }

    TimelinePanel {
        id: timeline
        objectName: "timelinePanel"
        x: Theme.spacing
        y: module.height - Theme.spacing - height
        width: module.width - 2 * Theme.spacing
        height: module.timelineHeight
        onInteracted: module.takeKeyboardFocus()
    }
}
