import QtQuick
import TolvekArm

// The titled surface of a workspace panel. Children are placed in the content area, under
// the header when there is a title.
Rectangle {
    id: root

    property string title: ""
    property string subtitle: ""
    property color accent: Theme.accent
    property int contentMargins: Theme.spacing
    // Room kept free at the header's right end for a control laid over it; the subtitle
    // elides before it.
    property int headerRightReserve: 0
    // A subtitle too long for the room beside the title stands under it instead, still inside
    // the header, so that it shows whole; otherwise it elides beside the title.
    property bool subtitleMayStack: false
    default property alias content: contentArea.data

    readonly property bool hasHeader: title !== ""

    color: Theme.surface
    radius: Theme.radius
    border.width: 1
    border.color: Theme.border

    Item {
        id: header
        objectName: "header"
        visible: root.hasHeader
        x: Theme.spacing
        width: Math.max(0, root.width - 2 * Theme.spacing)
        height: 38

        Rectangle {
            id: accentBar
            objectName: "accentBar"
            anchors.verticalCenter: parent.verticalCenter
            width: 3
            height: 15
            radius: 1.5
            color: root.accent
        }

        // The subtitle's room beside the title, and whether it stands under the title instead.
        readonly property real besideRoom: width - root.headerRightReserve - titleText.x
                                           - titleText.width - Theme.spacingSmall
        readonly property bool stacked: root.subtitleMayStack && root.subtitle !== ""
                                        && subtitleText.implicitWidth > besideRoom

        AppText {
            id: titleText
            objectName: "title"
            anchors.left: accentBar.right
            anchors.leftMargin: Theme.spacingSmall
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: header.stacked ? -(subtitleText.height + 1) / 2 : 0
            text: root.title
            color: Theme.textPrimary
            font.pixelSize: Theme.fontSmall
            font.bold: true
            font.letterSpacing: 0.6
        }

        AppText {
            id: subtitleText
            objectName: "subtitle"
            x: header.stacked ? titleText.x : titleText.x + titleText.width + Theme.spacingSmall
            y: header.stacked ? titleText.y + titleText.height + 1 : (header.height - height) / 2
            width: Math.max(0, header.width - root.headerRightReserve - x)
            text: root.subtitle
            color: Theme.textMuted
            font.pixelSize: Theme.fontTiny
            elide: Text.ElideRight
        }
    }

    Item {
        id: contentArea
        objectName: "contentArea"
        x: root.contentMargins
        y: root.hasHeader ? header.height : root.contentMargins
        width: Math.max(0, root.width - 2 * root.contentMargins)
        height: Math.max(0, root.height - y - root.contentMargins)
    }
}
