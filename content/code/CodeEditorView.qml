pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import TolvekArm
import Orvane.Common

// The read-only source view: line numbers, the coloured text and a find bar. The text can be
// selected with the mouse or the keyboard and copied (Ctrl+C); Ctrl+F (given by the module, and
// asked for by `findRequested` while the text has the keyboard) opens the find bar. The text is coloured once whenever it changes, never while scrolling, and
// a new text keeps the line at the top that was there, while the lines above it are unchanged.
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
    readonly property int lineHeight: 17
    readonly property int lineCount: sketch.lineCount
    // The line at the top of the view (from 0).
    readonly property int topLine: Math.max(0, Math.min(lineCount - 1,
                                                        Math.round((flick.contentY - 6) / lineHeight)))
    readonly property bool findOpen: findBar.visible
    readonly property alias sketch: sketch
    readonly property alias selectedText: edit.selectedText

    // Ctrl+F was typed while the text had the keyboard; the owner opens the find bar.
    signal findRequested()

    // Puts the whole text on the system clipboard as plain text, without the colour markup.
    function copyToClipboard() {
        Clipboard.setText(root.text)
    }

    // Scrolls so that `line` (from 0) is at the top, as far as the text reaches.
    function showLineAtTop(line) {
        flick.contentY = Math.max(0, Math.min(line * lineHeight, flick.contentHeight - flick.height))
    }

    // Opens the find bar (or selects its text again) with the selection as the query when it
    // is a single line.
    function openFind() {
        sketch.findOriginLine = root.topLine
        const selection = edit.selectedText
        if (selection !== "" && selection.indexOf("\n") < 0 && selection.indexOf("\u2029") < 0)
            findField.text = selection
        findBar.visible = true
        findField.forceActiveFocus()
        findField.selectAll()
    }

    function closeFind() {
        findBar.visible = false
        findField.text = ""
        edit.forceActiveFocus()
    }

    function findNext() {
        sketch.findNext()
    }

    function findPrevious() {
        sketch.findPrevious()
    }

    function showText() {
        showLineAtTop(sketch.replaceText(root.text, root.topLine))
    }

    onTextChanged: showText()
    Component.onCompleted: showText()

    color: Theme.backgroundDeep
    radius: Theme.radiusSmall
    border.width: 1
    border.color: Theme.border

    SketchDocument {
        id: sketch
        document: edit.textDocument
        numbersDocument: numbers.textDocument
        colors: root.syntaxColors
        lineHeight: root.lineHeight
        matchColor: Theme.fade(Theme.accentBright, 0.38)
        currentMatchColor: Theme.fade(Theme.warning, 0.75)
        findText: findField.text
        // Brings the current match into view, horizontally too.
        onCurrentMatchChanged: {
            if (currentMatchStart < 0)
                return
            const from = edit.positionToRectangle(currentMatchStart)
            const to = edit.positionToRectangle(currentMatchEnd)
            flick.reveal(edit.x + from.x, edit.y + from.y, to.x - from.x, from.height, true)
        }
    }

    // Find: above the text, only while open.
    Rectangle {
        id: findBar
        objectName: "findBar"
        x: 1
        y: 1
        width: Math.max(0, root.width - 2)
        height: visible ? 36 : 0
        visible: false
        color: Theme.surface
        radius: Theme.radiusSmall

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.border
        }

        Row {
            anchors.left: parent.left
            anchors.leftMargin: Theme.spacingSmall
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacingSmall

            TextField {
                id: findField
                objectName: "findField"
                width: 240
                height: 26
                leftPadding: 6
                rightPadding: 6
                topPadding: 0
                bottomPadding: 0
                verticalAlignment: TextInput.AlignVCenter
                selectByMouse: true
                placeholderText: "Find in sketch"
                placeholderTextColor: Theme.textMuted
                font.family: Theme.monoFamily
                font.pixelSize: Theme.fontSmall
                color: Theme.textPrimary
                selectionColor: Theme.accentDeep
                selectedTextColor: Theme.textPrimary

                background: Rectangle {
                    radius: Theme.radiusSmall
                    color: Theme.surfaceAlt
                    border.width: 1
                    border.color: findField.activeFocus
                                  ? (sketch.findStatus === "No matches" ? Theme.danger : Theme.accent)
                                  : Theme.border
                }

                Keys.onPressed: event => {
                    const back = (event.modifiers & Qt.ShiftModifier) !== 0
                    if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                            || event.key === Qt.Key_F3) {
                        if (back)
                            root.findPrevious()
                        else
                            root.findNext()
                        event.accepted = true
                    } else if (event.key === Qt.Key_Escape) {
                        root.closeFind()
                        event.accepted = true
                    }
                }
            }

            AppText {
                objectName: "findStatus"
                width: 84
                anchors.verticalCenter: parent.verticalCenter
                text: sketch.findStatus
                color: sketch.findStatus === "No matches" ? Theme.danger : Theme.textSecondary
                font.pixelSize: Theme.fontTiny
            }

            AppButton {
                objectName: "findPreviousButton"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 30
                height: 26
                variant: "ghost"
                text: "↑"
                tip: "Previous match (Shift+Return, Shift+F3)"
                enabled: sketch.matchCount > 0
                onClicked: root.findPrevious()
            }

            AppButton {
                objectName: "findNextButton"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 30
                height: 26
                variant: "ghost"
                text: "↓"
                tip: "Next match (Return, F3)"
                enabled: sketch.matchCount > 0
                onClicked: root.findNext()
            }
        }

        AppButton {
            objectName: "findCloseButton"
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacingSmall
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 30
            height: 26
            variant: "ghost"
            text: "✕"
            tip: "Close (Escape)"
            onClicked: root.closeFind()
        }
    }

    // The gutter's backdrop stays put; the numbers themselves scroll with the text.
    Rectangle {
        objectName: "gutter"
        x: 1
        y: findBar.y + findBar.height
        width: root.gutterWidth
        height: Math.max(0, root.height - 1 - y)
        radius: Theme.radiusSmall
        color: Theme.surface
    }

    Flickable {
        id: flick
        objectName: "textFlick"

        // Scrolls the least needed to show the rectangle; `centre` puts a far-off one in the
        // middle of the view instead of at its edge.
        function reveal(rx, ry, rw, rh, centre) {
            if (ry < contentY || ry + rh > contentY + height) {
                const target = centre ? ry + rh / 2 - height / 2
                                      : (ry < contentY ? ry : ry + rh - height)
                contentY = Math.max(0, Math.min(target, contentHeight - height))
            }
            if (rx < contentX + edit.x || rx + rw > contentX + width) {
                const target = rx < contentX + edit.x ? rx - edit.x : rx + rw - width + 26
                contentX = Math.max(0, Math.min(target, contentWidth - width))
            }
        }

        x: 1
        y: findBar.y + findBar.height
        width: Math.max(0, root.width - 2)
        height: Math.max(0, root.height - 1 - y)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // Dragging selects text; the wheel and the scroll bars scroll.
        interactive: false
        contentWidth: Math.max(width, edit.x + edit.contentWidth + 26)
        contentHeight: sketch.lineCount * root.lineHeight + 12

        ScrollBar.vertical: ScrollBar {
            objectName: "verticalScrollBar"
            policy: ScrollBar.AsNeeded
        }
        ScrollBar.horizontal: ScrollBar {
            objectName: "horizontalScrollBar"
            policy: ScrollBar.AsNeeded
        }

        // Scrolling by wheel, as the flickable does not take the mouse (dragging selects).
        WheelHandler {
            objectName: "wheel"
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: event => {
                const dy = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 120 * 3 * root.lineHeight
                const dx = event.pixelDelta.x !== 0 ? event.pixelDelta.x : event.angleDelta.x / 120 * 3 * root.lineHeight
                const shifted = (event.modifiers & Qt.ShiftModifier) !== 0
                const vertical = shifted ? 0 : dy
                const horizontal = shifted ? dy : dx
                flick.contentY = Math.max(0, Math.min(flick.contentY - vertical,
                                                      flick.contentHeight - flick.height))
                flick.contentX = Math.max(0, Math.min(flick.contentX - horizontal,
                                                      flick.contentWidth - flick.width))
            }
        }

        TextEdit {
            id: numbers
            objectName: "lineNumbers"
            x: 8
            y: 6
            width: root.gutterWidth - 16
            readOnly: true
            selectByMouse: false
            activeFocusOnPress: false
            textFormat: TextEdit.PlainText
            horizontalAlignment: TextEdit.AlignRight
            color: Theme.textMuted
            font.family: Theme.monoFamily
            font.pixelSize: 12
        }

        TextEdit {
            id: edit
            objectName: "sketchText"
            x: root.gutterWidth + 10
            y: 6
            readOnly: true
            selectByMouse: true
            selectByKeyboard: true
            persistentSelection: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.NoWrap
            color: Theme.textPrimary
            selectionColor: Theme.fade(Theme.accent, 0.45)
            selectedTextColor: Theme.textPrimary
            font.family: Theme.monoFamily
            font.pixelSize: 12
            // Follows the end of a selection dragged past the edge of the view, and the keyboard.
            onCursorRectangleChanged: {
                if (selectedText !== "" || activeFocus)
                    flick.reveal(x + cursorRectangle.x, y + cursorRectangle.y,
                                 cursorRectangle.width, cursorRectangle.height, false)
            }
            // While the text has the keyboard, the window's shortcuts never see a key (the text
            // claims them all for itself), so Ctrl+F is asked for from here.
            Keys.onPressed: event => {
                if (event.key === Qt.Key_F && event.modifiers === Qt.ControlModifier) {
                    root.findRequested()
                    event.accepted = true
                } else if (event.key === Qt.Key_F3) {
                    if (event.modifiers & Qt.ShiftModifier)
                        root.findPrevious()
                    else
                        root.findNext()
                    event.accepted = true
                } else if (event.key === Qt.Key_Escape && root.findOpen) {
                    root.closeFind()
                    event.accepted = true
                }
            }
        }
    }
}
