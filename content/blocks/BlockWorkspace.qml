pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import TolvekArm
import Orvane.Common

// Every block of the plan as a card, in execution order; with an empty plan, an invitation to
// start and a way to load the example sequence. A switch in the header shows the arm preview
// at the playhead instead.
PanelCard {
    id: workspace

    // "list" or "preview"; the owner keeps the choice and writes back `viewChosen`.
    property string view: "list"
    readonly property var views: ["list", "preview"]

    // The enlarged preview's own window, for tests (a window is not an item).
    readonly property alias previewWindow: previewWindow

    signal viewChosen(string view)
    // A press in the panel that does not land in a text field being edited: the owner takes
    // the keyboard focus back, which ends that edit as Return would.
    signal interacted()

    // The block ids in execution order, notified when the order changes.
    readonly property var orderedIds: MovementPlan.blockOrder

    readonly property int blockCount: MovementPlan.blockCount

    title: "Movement blocks"
    headerRightReserve: viewSwitchArea.width + Theme.spacingSmall
    subtitleMayStack: true
    subtitle: blockCount + (blockCount === 1 ? " block" : " blocks") + " · plan length "
              + MovementPlan.endTime.toFixed(2) + " s"

    // A selection made elsewhere (timeline, palette, issue rows) scrolls its card into view.
    Connections {
        target: Selection
        function onSelectedBlockIdChanged() {
            const index = MovementPlan.cardOrder.indexOf(Selection.selectedBlockId)
            if (index >= 0)
                cardList.positionViewAtIndex(index, ListView.Contain)
        }
    }

    ListView {
        id: cardList
        objectName: "cardList"

        readonly property bool overflowing: contentHeight > height

        visible: workspace.view === "list" && workspace.blockCount > 0
        anchors.fill: parent
        clip: true
        spacing: 6
        boundsBehavior: Flickable.StopAtBounds
        // Changed by moves, insertions and removals only, so that a card survives the edits of
        // its own block, reordering included.
        model: MovementPlan.cardOrder

        delegate: BlockCard {
            required property var model
            blockId: model.blockId
            objectName: "card" + blockId
            width: cardList.width - (cardList.overflowing ? 12 : 0)
        }

        ScrollBar.vertical: ScrollBar {
            objectName: "cardScrollBar"
            policy: cardList.overflowing ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }
    }

    Column {
        objectName: "emptyState"
        visible: workspace.view === "list" && workspace.blockCount === 0
        anchors.centerIn: parent
        spacing: 8

        AppText {
            objectName: "emptyTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "No blocks yet"
            color: Theme.textSecondary
            font.pixelSize: Theme.fontBody
            font.bold: true
        }

        AppText {
            objectName: "emptyHint"
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            text: "Drag a block from the palette onto a timeline track,\nor click a palette block to append one."
            color: Theme.textMuted
            font.pixelSize: Theme.fontSmall
        }

        // The button sits a further 8 px below the text.
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: loadExampleButton.width
            height: loadExampleButton.height + 8

            AppButton {
                id: loadExampleButton
                objectName: "loadExampleButton"
                y: 8
                variant: "secondary"
                text: "Load example sequence"
                tip: RobotLibrary.exampleSummary
                onClicked: MovementPlan.loadExample()
            }
        }
    }

    ArmPreview {
        objectName: "armPreview"
        visible: workspace.view === "preview"
        anchors.fill: parent
        detachable: true
        onDetachRequested: {
            previewWindow.show()
            previewWindow.raise()
            previewWindow.requestActivate()
        }
    }

    // The preview enlarged, in a window of its own beside the main one. Space plays and pauses
    // there too, Home goes back to the start, Escape closes it.
    Window {
        id: previewWindow
        objectName: "previewWindow"
        title: "Arm preview – " + RobotLibrary.currentModelName
        width: 960
        height: 620
        minimumWidth: 480
        minimumHeight: 320
        color: Theme.backgroundDeep
        visible: false

        Item {
            anchors.fill: parent
            focus: true
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Space && !event.isAutoRepeat)
                    MotionPreview.togglePlaying()
                else if (event.key === Qt.Key_Home)
                    MotionPreview.time = 0
                else if (event.key === Qt.Key_Escape)
                    previewWindow.close()
                else
                    return
                event.accepted = true
            }

            ArmPreview {
                objectName: "detachedPreview"
                anchors.fill: parent
                anchors.margins: Theme.spacing
                visible: previewWindow.visible
            }
        }
    }

    // The view switch sits at the right end of the header, over the end of the subtitle's room.
    Rectangle {
        id: viewSwitchArea
        objectName: "viewSwitchArea"
        parent: workspace
        x: workspace.width - Theme.spacing - width
        y: (38 - height) / 2
        width: viewSwitch.width + Theme.spacingSmall
        height: viewSwitch.height
        color: workspace.color

        SegmentedControl {
            id: viewSwitch
            objectName: "viewSwitch"
            anchors.right: parent.right
            // Narrow segments leave the subtitle its room in a narrow panel.
            segmentWidth: 52
            options: ["List", "Preview"]
            tips: ["Show the blocks as a list of cards", "Show the arm's pose at the playhead"]
            current: workspace.views.indexOf(workspace.view)
            onActivated: (index) => workspace.viewChosen(workspace.views[index])
        }
    }

    PressWatch {
        parent: workspace
        anchors.fill: parent
        z: 100
        onPressedOutsideEntry: workspace.interacted()
    }
}
