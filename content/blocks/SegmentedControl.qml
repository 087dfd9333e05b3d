pragma ComponentBehavior: Bound

import QtQuick
import TolvekArm
import Orvane.Common

// A small row of mutually exclusive choices, such as the views of a panel. The owner binds
// `current` to its model value and writes the new choice back in `activated`. It never takes
// the keyboard focus.
Rectangle {
    id: control

    property var options: []          // the labels, in order
    property var tips: []             // a tooltip per option, in the same order; none when missing
    property int current: 0
    property int segmentWidth: 58

    signal activated(int index)

    implicitWidth: options.length * segmentWidth + 2
    implicitHeight: 22
    radius: Theme.radiusSmall
    color: Theme.surfaceAlt
    border.width: 1
    border.color: Theme.border

    Row {
        x: 1
        y: 1

        Repeater {
            model: control.options

            Rectangle {
                id: segment
                required property string modelData
                required property int index
                readonly property bool chosen: control.current === index

                objectName: "segment_" + modelData
                width: control.segmentWidth
                height: control.height - 2
                radius: Theme.radiusSmall - 1
                color: chosen ? Theme.blend(Theme.surfaceAlt, Theme.accent, 0.35)
                     : area.containsMouse ? Theme.surfaceHover : "transparent"

                Behavior on color {
                    ColorAnimation { duration: 90 }
                }

                AppText {
                    anchors.centerIn: parent
                    text: segment.modelData
                    color: segment.chosen ? Theme.textPrimary : Theme.textSecondary
                    font.pixelSize: Theme.fontTiny
                    font.bold: segment.chosen
                }

                AppToolTip {
                    objectName: "tip"
                    visible: area.containsMouse && text !== ""
                    text: segment.index < control.tips.length ? control.tips[segment.index] : ""
                }

                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        if (!segment.chosen)
                            control.activated(segment.index)
                    }
                }
            }
        }
    }
}
