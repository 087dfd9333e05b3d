pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import TolvekArm
import Orvane.Common

// The read-only source view: one row per line with its number and its coloured rich text, in
// a virtualised list. The text is tokenised once whenever it changes, never while scrolling.
Rectangle {
    id: root

    property string text: ""
    property int gutterWidth: 52
    property var syntaxColors: ({
        comment: "#6E6B85",
        keyword: "#C084FC",
        type: "#7C9CF5",
        number: "#4FD1C5",
        string: "#E9A14B",
        preprocessor: "#A78BFA",
        constant: "#9FB8E8",
        func: "#ECEAF6",
        punctuation: "#8E8BA6",
        text: "#ECEAF6"
    })
    // One rich-text string per line; a new text also forgets the widest line measured so far.
    readonly property var lines: {
        lineList.maxLineWidth = 0
        return SyntaxHighlight.highlightDocument(root.text, root.syntaxColors)
    }

    // Puts the whole text on the system clipboard as plain text, without the colour markup.
    function copyToClipboard() {
        Clipboard.setText(root.text)
    }

    color: Theme.backgroundDeep
    radius: Theme.radiusSmall
    border.width: 1
    border.color: Theme.border

    // The gutter's backdrop stays put; the numbers themselves scroll with their rows.
    Rectangle {
        objectName: "gutter"
        x: 1
        y: 1
        width: root.gutterWidth
        height: Math.max(0, root.height - 2)
        radius: Theme.radiusSmall
        color: Theme.surface
    }

    ListView {
        id: lineList
        objectName: "lineList"

        // The widest line met since the text was set, plus the gutter and a margin; it never
        // shrinks while the text stays the same.
        property real maxLineWidth: 0

        function measure(naturalWidth) {
            const needed = naturalWidth + root.gutterWidth + 26
            if (needed > maxLineWidth)
                maxLineWidth = needed
        }

        x: 1
        y: 1
        width: Math.max(0, root.width - 2)
        height: Math.max(0, root.height - 2)
        topMargin: 6
        bottomMargin: 6
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.AutoFlickIfNeeded
        contentWidth: Math.max(width, maxLineWidth)
        cacheBuffer: 600
        model: root.lines

        ScrollBar.vertical: ScrollBar {
            objectName: "verticalScrollBar"
            policy: ScrollBar.AsNeeded
        }
        ScrollBar.horizontal: ScrollBar {
            objectName: "horizontalScrollBar"
            policy: ScrollBar.AsNeeded
        }

        delegate: Item {
            id: row

            required property int index
            required property string modelData

            width: lineList.contentWidth
            height: 17

            AppText {
                objectName: "lineNumber"
                x: 8
                width: root.gutterWidth - 16
                height: row.height
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                text: row.index + 1
                color: Theme.textMuted
                mono: true
                font.pixelSize: 12
            }

            AppText {
                id: lineText
                objectName: "lineText"
                x: root.gutterWidth + 10
                height: row.height
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.RichText
                text: row.modelData
                color: Theme.textPrimary
                mono: true
                font.pixelSize: 12
                onImplicitWidthChanged: lineList.measure(implicitWidth)
            }

            Component.onCompleted: lineList.measure(lineText.implicitWidth)
        }
    }
}
