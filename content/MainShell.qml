import QtQuick
import TolvekArm
import Orvane.Common
import Orvane.Nav
import Orvane.Home
import Orvane.Blocks
import Orvane.Code

// The whole content of the window: the navigation rail, the module area, and above everything
// the drag proxy, the drag ghost and the dialog layer. The modules are created once and only
// shown or hidden, so their state survives navigation.
Item {
    id: shell

    Rectangle {
        anchors.fill: parent
        color: Theme.backgroundDeep
    }

    // Undo and redo wherever the focus is, except in a text field, which keeps its own.
    function textEntryHasFocus() {
        const item = Window.activeFocusItem
        return item instanceof TextInput || item instanceof TextEdit
    }

    Shortcut {
        sequences: ["Ctrl+Z"]
        context: Qt.ApplicationShortcut
        enabled: !shell.textEntryHasFocus()
        onActivated: ProjectDocument.undo()
    }

    Shortcut {
        sequences: ["Ctrl+Shift+Z", "Ctrl+Y"]
        context: Qt.ApplicationShortcut
        enabled: !shell.textEntryHasFocus()
        onActivated: ProjectDocument.redo()
    }

    Row {
        anchors.fill: parent
        spacing: 0

        NavSidebar {
            id: sidebar
            objectName: "navSidebar"
            width: Theme.sidebarWidth
            height: parent.height
            onRobotModelRequested: robotDialog.open()
        }

        Item {
            id: moduleArea
            objectName: "moduleArea"
            width: parent.width - sidebar.width
            height: parent.height

            HomeModule {
                objectName: "homeModule"
                anchors.fill: parent
                visible: AppState.currentModule === AppState.moduleHome
                onOpenBlocksRequested: AppState.showModule(AppState.moduleBlocks)
                onOpenRobotSelector: robotDialog.open()
            }

            BlocksModule {
                objectName: "blocksModule"
                anchors.fill: parent
                visible: AppState.currentModule === AppState.moduleBlocks
            }

            CodeModule {
                objectName: "codeModule"
                anchors.fill: parent
                visible: AppState.currentModule === AppState.moduleCode
            }
        }
    }

    // Carries every drag to its drop target: sources only report the pointer to AppState.
    Item {
        id: dragProxy
        objectName: "dragProxy"
        z: 1000
        x: AppState.dragX
        y: AppState.dragY
        width: 1
        height: 1
        Drag.hotSpot.x: 0
        Drag.hotSpot.y: 0
        Drag.keys: ["tolvekarm.palette"]
    }

    Connections {
        target: AppState
        // The key must be set before the drag starts: drop areas read it when the drag enters.
        function onDragKindChanged() {
            dragProxy.Drag.keys = AppState.dragKind === AppState.dragBlock ? ["tolvekarm.block"]
                                                                          : ["tolvekarm.palette"]
            dragProxy.Drag.active = AppState.dragging
        }
        function onDropRequested() { dragProxy.Drag.drop() }
    }

    DragGhost {
        objectName: "dragGhost"
        z: 1001
        x: AppState.dragX + 12
        y: AppState.dragY + 12
        visible: AppState.dragging
    }

    RobotModelDialog {
        id: robotDialog
        objectName: "robotDialog"
        z: 2000
        anchors.fill: parent
    }
}
