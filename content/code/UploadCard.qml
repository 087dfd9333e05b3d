pragma ComponentBehavior: Bound

import QtQuick
import TolvekArm
import Orvane.Common

// "Before you upload": the board, the library, the serial monitor, the driver's address, the
// wiring and the servos' power, as the model and the generator define them. A click on the
// header opens or closes it; the choice is remembered. Closed it is one row with the key facts.
Rectangle {
    id: root

    readonly property bool expanded: CodeView.uploadCardExpanded

    height: expanded ? facts.y + facts.height + Theme.spacing : headerRow.height
    color: Theme.surface
    radius: Theme.radiusSmall
    border.width: 1
    border.color: Theme.border
    clip: true

    Item {
        id: headerRow
        objectName: "uploadCardHeader"
        width: root.width
        height: 34

        AppText {
            id: chevron
            objectName: "uploadCardChevron"
            x: Theme.spacing
            anchors.verticalCenter: parent.verticalCenter
            text: root.expanded ? "▾" : "▸"
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSmall
        }

        AppText {
            id: title
            objectName: "uploadCardTitle"
            anchors.left: chevron.right
            anchors.leftMargin: Theme.spacingSmall
            anchors.verticalCenter: parent.verticalCenter
            text: "BEFORE YOU UPLOAD"
            color: Theme.textSecondary
            font.pixelSize: Theme.fontTiny
            font.bold: true
            font.letterSpacing: 1.1
        }

        // The key facts, then the power warning in the caution colour. When the row is short,
        // the facts elide first; the warning keeps its words.
        readonly property real summaryRoom: width - Theme.spacing - summary.x

        AppText {
            id: summary
            objectName: "uploadSummary"
            x: title.x + title.width + Theme.spacing
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(implicitWidth, headerRow.summaryRoom - caution.implicitWidth
                                                       - Theme.spacingSmall))
            visible: !root.expanded
            text: CodeView.uploadSummary
            color: Theme.textMuted
            font.pixelSize: Theme.fontTiny
            elide: Text.ElideRight
        }

        AppText {
            id: caution
            objectName: "uploadCaution"
            x: summary.x + summary.width + Theme.spacingSmall
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(implicitWidth, headerRow.width - Theme.spacing - x))
            visible: !root.expanded
            text: "⚠ " + CodeView.uploadCaution
            color: Theme.warning
            font.pixelSize: Theme.fontTiny
            font.bold: true
            elide: Text.ElideRight
        }

        MouseArea {
            objectName: "uploadCardToggle"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: CodeView.uploadCardExpanded = !root.expanded
        }
    }

    Grid {
        id: facts
        objectName: "uploadFacts"
        readonly property real cellWidth: (width - (columns - 1) * columnSpacing) / columns
        x: Theme.spacing
        y: headerRow.height
        width: Math.max(0, root.width - 2 * Theme.spacing)
        visible: root.expanded
        columns: root.width >= 900 ? 3 : 2
        columnSpacing: Theme.spacingLarge
        rowSpacing: Theme.spacingSmall

        Repeater {
            model: CodeView.uploadFacts

            delegate: Column {
                id: fact
                required property var modelData
                // The power rule is the one that can damage the board when ignored.
                readonly property bool caution: modelData.key === "power"
                objectName: "fact_" + modelData.key
                width: facts.cellWidth
                spacing: 1

                AppText {
                    width: parent.width
                    text: fact.modelData.label.toUpperCase()
                    color: fact.caution ? Theme.warning : Theme.textMuted
                    font.pixelSize: Theme.fontTiny - 1
                    font.bold: true
                    font.letterSpacing: 0.8
                    elide: Text.ElideRight
                }

                AppText {
                    objectName: "factValue"
                    width: parent.width
                    text: fact.modelData.value
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontSmall
                    font.bold: true
                    wrapMode: Text.Wrap
                }

                AppText {
                    objectName: "factDetail"
                    width: parent.width
                    text: fact.modelData.detail
                    color: fact.caution ? Theme.warning : Theme.textSecondary
                    font.pixelSize: Theme.fontTiny
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
        }
    }
}
