pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import TolvekArm
import Orvane.Common

// One lane per joint of the current model against one shared seconds scale, with the zoom,
// fit, snapping, total time and clear controls above it.
PanelCard {
    id: panel

    readonly property real pps: TimelineViewport.pixelsPerSecond
    readonly property real span: Math.max(TimelineViewport.minimumSpan, MovementPlan.endTime + 4)
    // The lanes, the grid and the ruler always reach across the whole visible width, also for a
    // short or strongly zoomed-out plan.
    readonly property real shownSpan: Math.max(span, laneArea.width / pps)
    readonly property real contentW: shownSpan * pps
    readonly property int labelWidth: 108
    readonly property int rulerHeight: 28
    readonly property int laneHeight: 48
    readonly property int lanesHeight: rulerHeight + laneHeight * RobotLibrary.joints.length

    // Emitted at every press on the lane area or one of its blocks.
    signal interacted()

    title: "Timeline"
    headerRightReserve: timelineLive.width + Theme.spacingSmall
    subtitle: "drag blocks to reposition · drag the right edge to change duration · stack lanes to move together"

    // During playback the lanes scroll along so that the playhead stays in view, a little way
    // in from the edge it moves towards.
    function keepPlayheadInView() {
        const margin = Math.min(48, laneArea.width / 4)
        const x = playhead.x
        let contentX = laneArea.contentX
        if (x > contentX + laneArea.width - margin)
            contentX = x - laneArea.width + margin
        else if (x < contentX + margin)
            contentX = x - margin
        laneArea.contentX = Math.max(0, Math.min(laneArea.contentWidth - laneArea.width, contentX))
    }

    Connections {
        target: MotionPreview
        enabled: MotionPreview.playing
        function onTimeChanged() { panel.keepPlayheadInView() }
    }

    // A press inside the lanes selects on its own; the selection it makes is already in view.
    property bool pressedInLanes: false
    function notePressInLanes() {
        pressedInLanes = true
        pressEnds.restart()
        interacted()
    }
    // Ends the press's hold on revealing after the events of the press have been handled.
    Timer {
        id: pressEnds
        interval: 0
        onTriggered: panel.pressedInLanes = false
    }

    readonly property bool verticalScrollNeeded: verticalScroller.contentHeight > verticalScroller.height

    function scrollTo(contentX: real, contentY: real) {
        laneArea.contentX = Math.max(0, Math.min(laneArea.contentWidth - laneArea.width, contentX))
        verticalScroller.contentY = Math.max(0, Math.min(verticalScroller.contentHeight
                                                         - verticalScroller.height, contentY))
    }

    // Brings the primary block fully into view, horizontally and vertically, when it is not.
    function revealSelection() {
        const id = Selection.selectedBlockId
        const record = MovementPlan.block(id)
        if (!record || pressedInLanes)
            return
        const row = RobotLibrary.jointIndex(record.jointId)
        if (row < 0)
            return
        const margin = 24
        const x1 = record.startTime * pps
        const x2 = x1 + TimelineViewport.blockWidth(id, pps)
        let contentX = laneArea.contentX
        if (x1 < contentX || x2 - x1 + 2 * margin > laneArea.width)
            contentX = x1 - margin
        else if (x2 > contentX + laneArea.width)
            contentX = x2 - laneArea.width + margin
        const y1 = rulerHeight + row * laneHeight
        let contentY = verticalScroller.contentY
        if (y1 < contentY + rulerHeight)
            contentY = y1 - rulerHeight
        else if (y1 + laneHeight > contentY + verticalScroller.height)
            contentY = y1 + laneHeight - verticalScroller.height
        scrollTo(contentX, contentY)
    }

    Connections {
        target: Selection
        function onSelectedBlockIdChanged() { panel.revealSelection() }
    }

    // The band of the lane area: the lanes it spans, the blocks it touches there.
    function selectInBand() {
        const from = laneBackgroundArea.bandStart, to = laneBackgroundArea.bandEnd
        const top = Math.min(from.y, to.y) - rulerHeight, bottom = Math.max(from.y, to.y) - rulerHeight
        const joints = RobotLibrary.joints
        const lanes = []
        for (let row = 0; row < joints.length; ++row) {
            if (bottom >= row * laneHeight && top < (row + 1) * laneHeight)
                lanes.push(joints[row].id)
        }
        const touched = TimelineViewport.blocksInBand(from.x, to.x, lanes, pps)
        const primary = Selection.isSelected(Selection.selectedBlockId) && laneBackgroundArea.baseSelection.length > 0
                ? Selection.selectedBlockId : (touched.length > 0 ? touched[touched.length - 1] : -1)
        Selection.selectBlocks(laneBackgroundArea.baseSelection.concat(touched), primary)
    }

    // The wheel over the lanes: Ctrl zooms around the pointer, Shift always scrolls sideways, and
    // a plain vertical wheel scrolls the lanes up and down only when they need it, else sideways.
    function wheelOnLanes(wheel: var, viewX: real) {
        const dx = wheel.angleDelta.x, dy = wheel.angleDelta.y
        if (wheel.modifiers & Qt.ControlModifier) {
            zoomAround(viewX, dy !== 0 ? dy : dx)
            return
        }
        let across = dx, down = 0
        if ((wheel.modifiers & Qt.ShiftModifier) || !verticalScrollNeeded)
            across += dy
        else
            down = dy
        const step = 60 / 120   // one notch, 120 units, scrolls 60 px
        scrollTo(laneArea.contentX - across * step, verticalScroller.contentY - down * step)
    }

    // One notch of 120 units zooms by a fifth; the time under the pointer stays where it is.
    function zoomAround(viewX: real, delta: real) {
        const time = (laneArea.contentX + viewX) / pps
        TimelineViewport.pixelsPerSecond = Math.max(TimelineViewport.minPixelsPerSecond,
                                            Math.min(TimelineViewport.maxPixelsPerSecond,
                                                     pps * Math.pow(1.2, delta / 120)))
        scrollTo(time * pps - viewX, verticalScroller.contentY)
    }

    // While a block or a chip is dragged within edgeZone px of the lanes' left or right edge
    // (or a little beyond it), the lanes scroll that way, faster nearer the edge.
    readonly property int edgeZone: 40
    readonly property real edgeSpeed: {
        if (!DragState.dragging || laneArea.width <= 0)
            return 0
        const inRegion = laneRegion.mapFromItem(null, DragState.dragX, DragState.dragY)
        if (inRegion.y < 0 || inRegion.y > laneRegion.height)
            return 0
        const x = laneArea.mapFromItem(null, DragState.dragX, DragState.dragY).x
        const maxStep = 16
        if (x < edgeZone && x > -labelWidth - edgeZone)
            return -maxStep * Math.min(1, (edgeZone - x) / edgeZone)
        if (x > laneArea.width - edgeZone && x < laneArea.width + 2 * edgeZone)
            return maxStep * Math.min(1, (x - laneArea.width + edgeZone) / edgeZone)
        return 0
    }

    Timer {
        objectName: "edgeScrollTimer"
        interval: 16
        repeat: true
        running: panel.edgeSpeed !== 0
        onTriggered: panel.scrollTo(laneArea.contentX + panel.edgeSpeed, verticalScroller.contentY)
    }

    // Spreads the plan plus one second, and at least the minimum span, across the visible lanes.
    function fitToView() {
        const width = laneArea.width
        if (!(width > 0))
            return
        const fitted = width / Math.max(TimelineViewport.minimumSpan, MovementPlan.endTime + 1)
        TimelineViewport.pixelsPerSecond = Math.max(TimelineViewport.minPixelsPerSecond,
                                            Math.min(TimelineViewport.maxPixelsPerSecond, fitted))
    }

    // Live, at the right end of the header: the arm follows the playhead.
    LiveSwitch {
        id: timelineLive
        objectName: "timelineLive"
        parent: panel
        x: panel.width - Theme.spacing - width
        y: (38 - height) / 2
        recordShown: true
    }

    Item {
        id: toolbar
        objectName: "timelineToolbar"
        width: parent.width
        height: 32

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacingSmall

            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: "ZOOM"
                color: Theme.textMuted
                font.pixelSize: Theme.fontTiny
                font.bold: true
                font.letterSpacing: 0.8
            }

            Slider {
                id: zoomSlider
                objectName: "zoomSlider"
                anchors.verticalCenter: parent.verticalCenter
                width: 150
                height: 20
                padding: 0
                from: TimelineViewport.minPixelsPerSecond
                to: TimelineViewport.maxPixelsPerSecond
                stepSize: 0
                focusPolicy: Qt.NoFocus
                onMoved: TimelineViewport.pixelsPerSecond = value

                // While the handle is held the slider keeps its own position.
                Binding {
                    target: zoomSlider
                    property: "value"
                    value: TimelineViewport.pixelsPerSecond
                    when: !zoomSlider.pressed
                    restoreMode: Binding.RestoreNone
                }

                background: Rectangle {
                    x: zoomSlider.leftPadding
                    y: zoomSlider.topPadding + (zoomSlider.availableHeight - height) / 2
                    width: zoomSlider.availableWidth
                    height: 4
                    radius: 2
                    color: Theme.surfaceHigh

                    Rectangle {
                        width: zoomSlider.visualPosition * parent.width
                        height: parent.height
                        radius: 2
                        color: Theme.accent
                    }
                }

                HoverHandler { id: zoomHover }
                TimelineTip {
                    objectName: "zoomTip"
                    shown: zoomHover.hovered && !zoomSlider.pressed
                    y: zoomSlider.height + 4
                    text: "Zoom: pixels per second · Ctrl+wheel over the lanes zooms around the pointer"
                }

                handle: Rectangle {
                    x: zoomSlider.leftPadding + zoomSlider.visualPosition * (zoomSlider.availableWidth - width)
                    y: zoomSlider.topPadding + (zoomSlider.availableHeight - height) / 2
                    width: 12
                    height: 12
                    radius: 6
                    color: Theme.textPrimary
                    border.width: 2
                    border.color: Theme.accent
                }
            }

            AppText {
                objectName: "zoomReadout"
                anchors.verticalCenter: parent.verticalCenter
                width: 56
                // Below half a pixel per second, per minute, hour or day, so it never reads 0.
                text: panel.pps >= 0.5 ? Numbers.whole(panel.pps) + " px/s"
                    : panel.pps * 60 >= 0.5 ? Numbers.whole(panel.pps * 60) + " px/min"
                    : panel.pps * 3600 >= 0.5 ? Numbers.whole(panel.pps * 3600) + " px/h"
                    : Numbers.whole(panel.pps * 86400) + " px/d"
                color: Theme.textSecondary
                mono: true
                font.pixelSize: Theme.fontTiny
            }

            AppButton {
                objectName: "fitButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 46
                height: 24
                variant: "ghost"
                text: "Fit"
                tip: "Fit the whole plan into the visible lanes"
                onClicked: panel.fitToView()
            }

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 1
                height: 18
                color: Theme.border
            }

            AppCheckBox {
                objectName: "snapCheckBox"
                anchors.verticalCenter: parent.verticalCenter
                text: "Snap 0.1 s"
                checked: TimelineViewport.snapEnabled
                onToggled: TimelineViewport.snapEnabled = checked

                HoverHandler { id: snapHover }
                TimelineTip {
                    objectName: "snapTip"
                    shown: snapHover.hovered
                    y: parent.height + 4
                    text: "Snap moves, resizes and drops to the 0.1 s grid · arrow keys nudge the selection by 0.1 s, Shift+arrow by 1 s"
                }
            }

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 1
                height: 18
                color: Theme.border
            }

            AppButton {
                objectName: "playButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 60
                height: 24
                variant: "ghost"
                text: MotionPreview.playing ? "Pause" : "Play"
                tip: (MotionPreview.playing ? "Pause" : "Play from the playhead") + "   Space"
                onClicked: {
                    panel.interacted()
                    MotionPreview.togglePlaying()
                }
            }

            AppText {
                objectName: "playheadReadout"
                anchors.verticalCenter: parent.verticalCenter
                width: 56
                text: MotionPreview.time.toFixed(2) + " s"
                color: Theme.textSecondary
                mono: true
                font.pixelSize: Theme.fontTiny
            }
        }

        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacingSmall

            AppButton {
                objectName: "undoButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 56
                height: 24
                variant: "ghost"
                text: "Undo"
                enabled: ProjectDocument.canUndo
                onClicked: ProjectDocument.undo()
                tip: ProjectDocument.undoText !== "" ? ProjectDocument.undoText + "   Ctrl+Z" : ""
            }

            AppButton {
                objectName: "redoButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 56
                height: 24
                variant: "ghost"
                text: "Redo"
                enabled: ProjectDocument.canRedo
                onClicked: ProjectDocument.redo()
                tip: ProjectDocument.redoText !== "" ? ProjectDocument.redoText + "   Ctrl+Shift+Z" : ""
            }

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 1
                height: 18
                color: Theme.border
            }

            StatusPill {
                objectName: "totalPill"
                anchors.verticalCenter: parent.verticalCenter
                text: MovementPlan.endTime.toFixed(2) + " S TOTAL"
                state_: MovementPlan.blockCount === 0 ? "neutral"
                      : MovementPlan.errorCount > 0 ? "error"
                      : MovementPlan.warningCount > 0 ? "warning"
                      : "ok"
            }

            AppButton {
                objectName: "clearButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 60
                height: 24
                variant: "ghost"
                danger: true
                text: "Clear"
                enabled: MovementPlan.blockCount > 0
                tip: "Remove every block from the timeline · Undo brings them back"
                // One block goes at once; more than one only after a question.
                onClicked: {
                    if (MovementPlan.blockCount > 1)
                        clearQuestion.open()
                    else
                        MovementPlan.clear()
                }
            }
        }
    }

    // Over the whole window, like the shell's dialogs.
    ConfirmDialog {
        id: clearQuestion
        objectName: "clearQuestion"
        parent: panel.Window.contentItem
        z: 2100
        anchors.fill: parent
        title: "Remove all " + MovementPlan.blockCount + " blocks from the timeline?"
        text: "Undo brings them back."
        acceptText: "Remove all"
        cancelText: "Cancel"
        onAccepted: MovementPlan.clear()
    }

    // Everything below the toolbar: the label column beside the lane area.
    Item {
        id: laneRegion
        objectName: "laneRegion"
        y: toolbar.height + Theme.spacingSmall
        width: parent.width
        height: Math.max(0, parent.height - y)

        Rectangle {
            objectName: "labelColumn"
            width: panel.labelWidth
            height: parent.height
            radius: Theme.radiusSmall
            color: Theme.surfaceAlt
        }

        // Scrolls labels and lanes together, vertically, when the panel is too low for all
        // lanes; otherwise it stays still.
        Flickable {
            id: verticalScroller
            objectName: "verticalScroller"
            width: parent.width
            height: Math.max(0, parent.height - horizontalBar.height)
            clip: true
            contentWidth: width
            contentHeight: panel.lanesHeight
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height && !DragState.dragging

            ScrollBar.vertical: ScrollBar {
                id: verticalBar
                objectName: "verticalBar"
                policy: verticalScroller.contentHeight > verticalScroller.height
                        ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                contentItem: Rectangle {
                    implicitWidth: 6
                    radius: 3
                    color: verticalBar.pressed ? Theme.textMuted : Theme.borderStrong
                }
            }

            Column {
                objectName: "laneLabels"
                width: panel.labelWidth

                // Room for the header cell, which stays at the top while the lanes scroll.
                Item {
                    width: parent.width
                    height: panel.rulerHeight
                }

                Repeater {
                    model: RobotLibrary.joints

                    Rectangle {
                        id: laneLabel
                        required property var modelData
                        required property int index
                        objectName: "laneLabel_" + modelData.id
                        width: panel.labelWidth
                        height: panel.laneHeight
                        color: index % 2 === 0 ? "transparent" : Theme.fade(Theme.surface, 0.5)

                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 3
                            height: 24
                            radius: 1.5
                            color: laneLabel.modelData.accent
                        }

                        Column {
                            x: 12
                            width: parent.width - 12 - 6
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 1

                            AppText {
                                width: parent.width
                                text: laneLabel.modelData.name
                                color: Theme.textPrimary
                                font.pixelSize: Theme.fontSmall
                                font.bold: true
                                elide: Text.ElideRight
                            }

                            AppText {
                                width: parent.width
                                text: "ch " + laneLabel.modelData.channel
                                color: Theme.textMuted
                                mono: true
                                font.pixelSize: Theme.fontTiny
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }

            Rectangle {
                objectName: "labelHeader"
                y: verticalScroller.contentY
                z: 2
                width: panel.labelWidth
                height: panel.rulerHeight
                radius: Theme.radiusSmall
                color: Theme.surfaceAlt

                AppText {
                    anchors.centerIn: parent
                    text: "AXIS"
                    color: Theme.textMuted
                    font.pixelSize: Theme.fontTiny
                    font.bold: true
                    font.letterSpacing: 0.8
                }
            }

            Flickable {
                id: laneArea
                objectName: "laneArea"
                x: panel.labelWidth + 4
                width: Math.max(0, verticalScroller.width - x)
                height: panel.lanesHeight
                clip: true
                contentWidth: panel.contentW
                contentHeight: panel.lanesHeight
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                // Dragging a block or a chip must never scroll the lanes.
                interactive: !DragState.dragging

                ScrollBar.horizontal: ScrollBar {
                    id: horizontalBar
                    objectName: "horizontalBar"
                    parent: laneRegion
                    x: laneArea.x
                    y: laneRegion.height - height
                    width: laneArea.width
                    policy: ScrollBar.AlwaysOn
                    contentItem: Rectangle {
                        implicitHeight: 6
                        radius: 3
                        color: horizontalBar.pressed ? Theme.textMuted : Theme.borderStrong
                    }
                }

                // Empty lane space: a click clears the selection, a drag draws a band that selects
                // every block it touches (with Ctrl or Shift, in addition to the selection).
                MouseArea {
                    id: laneBackgroundArea
                    objectName: "laneBackgroundArea"
                    width: laneArea.contentWidth
                    height: laneArea.contentHeight
                    preventStealing: true

                    property point bandStart: Qt.point(0, 0)
                    property point bandEnd: Qt.point(0, 0)
                    property bool banding: false
                    property var baseSelection: []

                    onPressed: (mouse) => {
                        panel.notePressInLanes()
                        bandStart = Qt.point(mouse.x, mouse.y)
                        bandEnd = bandStart
                        banding = false
                        baseSelection = (mouse.modifiers & (Qt.ControlModifier | Qt.ShiftModifier))
                                ? Selection.selectedBlockIds.slice() : []
                    }
                    onPositionChanged: (mouse) => {
                        if (!pressed)
                            return
                        bandEnd = Qt.point(mouse.x, mouse.y)
                        if (!banding && Math.abs(mouse.x - bandStart.x) <= 3
                                && Math.abs(mouse.y - bandStart.y) <= 3)
                            return
                        banding = true
                        panel.selectInBand()
                    }
                    onReleased: (mouse) => {
                        const wasBanding = banding
                        banding = false
                        if (!wasBanding && !(mouse.modifiers & (Qt.ControlModifier | Qt.ShiftModifier)))
                            Selection.clearSelection()
                    }
                    onCanceled: banding = false
                }

                Column {
                    id: laneColumn
                    objectName: "laneColumn"
                    y: panel.rulerHeight
                    width: panel.contentW

                    Repeater {
                        model: RobotLibrary.joints

                        TimelineTrack {
                            required property var modelData
                            required property int index
                            objectName: "timelineTrack_" + modelData.id
                            joint: modelData
                            rowIndex: index
                            width: panel.contentW
                            height: panel.laneHeight
                            pixelsPerSecond: panel.pps
                            span: panel.shownSpan
                            majorStep: ruler.majorStep
                            scrollX: laneArea.contentX
                            viewWidth: laneArea.width
                            backgroundPressed: laneBackgroundArea.pressed
                            onBlockPressed: panel.notePressInLanes()
                        }
                    }
                }

                Rectangle {
                    objectName: "selectionBand"
                    visible: laneBackgroundArea.banding
                    z: 2
                    x: Math.min(laneBackgroundArea.bandStart.x, laneBackgroundArea.bandEnd.x)
                    y: Math.min(laneBackgroundArea.bandStart.y, laneBackgroundArea.bandEnd.y)
                    width: Math.abs(laneBackgroundArea.bandEnd.x - laneBackgroundArea.bandStart.x)
                    height: Math.abs(laneBackgroundArea.bandEnd.y - laneBackgroundArea.bandStart.y)
                    color: Theme.fade(Theme.accent, 0.14)
                    border.width: 1
                    border.color: Theme.accentBright
                }

                // The ruler stays at the top of the view while the lanes scroll up and down.
                TimelineRuler {
                    id: ruler
                    objectName: "timelineRuler"
                    y: verticalScroller.contentY
                    z: 3
                    width: panel.contentW
                    height: panel.rulerHeight
                    pixelsPerSecond: panel.pps
                    span: panel.shownSpan
                    viewX: laneArea.contentX
                    viewWidth: laneArea.width
                    onPressedRuler: panel.interacted()
                }

                Rectangle {
                    objectName: "endMarker"
                    z: 4
                    x: MovementPlan.endTime * panel.pps
                    width: 1
                    height: laneArea.contentHeight
                    color: Theme.accentBright
                    opacity: 0.6
                    visible: MovementPlan.blockCount > 0
                }

                Playhead {
                    id: playhead
                    objectName: "playhead"
                    z: 5
                    x: MotionPreview.time * panel.pps
                    handleY: verticalScroller.contentY
                    lineHeight: laneArea.contentHeight
                }
            }
        }

        // The wheel anywhere over the labels and the lanes, blocks, ruler and playhead included,
        // scrolls and zooms the same way; the presses go through to what lies below.
        MouseArea {
            objectName: "laneWheelArea"
            anchors.fill: verticalScroller
            z: 10
            acceptedButtons: Qt.NoButton
            onWheel: (wheel) => panel.wheelOnLanes(wheel, Math.max(0, Math.min(laneArea.width,
                                                                                wheel.x - laneArea.x)))
        }
    }
}
