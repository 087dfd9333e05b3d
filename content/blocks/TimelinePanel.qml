pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import TolvekArm
import Orvane.Common

// One lane per joint of the current model against one shared seconds scale, with the zoom,
// fit, snapping, total time and clear controls above it.
PanelCard {
    id: panel

    readonly property real pps: AppState.pixelsPerSecond
    readonly property real span: Math.max(AppState.minimumSpan, MovementPlan.endTime + 4)
    readonly property real contentW: span * pps
    readonly property int labelWidth: 108
    readonly property int rulerHeight: 28
    readonly property int laneHeight: 48
    readonly property int lanesHeight: rulerHeight + laneHeight * RobotLibrary.joints.length

    // Emitted at every press on the lane area or one of its blocks.
    signal interacted()

    title: "Timeline"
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

    // Spreads the plan plus one second, and at least the minimum span, across the visible lanes.
    function fitToView() {
        const width = laneArea.width
        if (!(width > 0))
            return
        const fitted = width / Math.max(AppState.minimumSpan, MovementPlan.endTime + 1)
        AppState.pixelsPerSecond = Math.max(AppState.minPixelsPerSecond,
                                            Math.min(AppState.maxPixelsPerSecond, fitted))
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
                from: AppState.minPixelsPerSecond
                to: AppState.maxPixelsPerSecond
                stepSize: 0
                focusPolicy: Qt.NoFocus
                onMoved: AppState.pixelsPerSecond = value

                // While the handle is held the slider keeps its own position.
                Binding {
                    target: zoomSlider
                    property: "value"
                    value: AppState.pixelsPerSecond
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
                text: Numbers.whole(panel.pps) + " px/s"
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
                checked: AppState.snapEnabled
                onToggled: AppState.snapEnabled = checked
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
                onClicked: MovementPlan.clear()
            }
        }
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
            interactive: contentHeight > height && !AppState.dragging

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

                Item {
                    width: parent.width
                    height: panel.rulerHeight

                    AppText {
                        anchors.centerIn: parent
                        text: "AXIS"
                        color: Theme.textMuted
                        font.pixelSize: Theme.fontTiny
                        font.bold: true
                        font.letterSpacing: 0.8
                    }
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
                interactive: !AppState.dragging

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

                // A click that no block takes clears the selection.
                MouseArea {
                    objectName: "laneBackgroundArea"
                    width: laneArea.contentWidth
                    height: laneArea.contentHeight
                    onPressed: panel.interacted()
                    onClicked: AppState.clearSelection()
                }

                Column {
                    id: laneColumn
                    objectName: "laneColumn"
                    width: panel.contentW

                    TimelineRuler {
                        id: ruler
                        objectName: "timelineRuler"
                        width: panel.contentW
                        height: panel.rulerHeight
                        pixelsPerSecond: panel.pps
                        span: panel.span
                        onPressedRuler: panel.interacted()
                    }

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
                            span: panel.span
                            majorStep: ruler.majorStep
                            onBlockPressed: panel.interacted()
                        }
                    }
                }

                Rectangle {
                    objectName: "endMarker"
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
                    x: MotionPreview.time * panel.pps
                    lineHeight: laneArea.contentHeight
                }
            }
        }
    }
}
