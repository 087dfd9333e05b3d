import QtQuick
import QtQuick.Controls.Basic
import TolvekArm
import Orvane.Common

// A caption over a one-line text field of the robot editor. It stores nothing: Return, Enter
// or leaving the field hands the text to `committed`, and the field then shows whatever `text`
// is bound to (what the library stored, trimmed or the name it kept); Escape puts that back.
Column {
    id: root

    property string label: ""
    property string text: ""
    property real fieldWidth: 160

    signal committed(string text)
    // Escape put the stored text back.
    signal canceled()

    // Whether the keyboard is in the field.
    readonly property bool editing: field.activeFocus

    // Takes the keyboard with the whole text selected, ready to be typed over.
    function edit() {
        field.forceActiveFocus()
        field.selectAll()
    }

    function commit() {
        if (field.text !== root.text)
            root.committed(field.text)
        field.text = Qt.binding(() => root.text)
    }

    spacing: 3

    AppText {
        text: root.label
        color: Theme.textMuted
        font.pixelSize: Theme.fontTiny
    }

    TextField {
        id: field
        objectName: "textInput"
        width: root.fieldWidth
        height: 26
        leftPadding: 6
        rightPadding: 6
        topPadding: 0
        bottomPadding: 0
        verticalAlignment: TextInput.AlignVCenter
        selectByMouse: true
        text: root.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSmall
        color: Theme.textPrimary
        selectionColor: Theme.accentDeep
        selectedTextColor: Theme.textPrimary

        background: Rectangle {
            radius: Theme.radiusSmall
            color: Theme.surface
            border.width: 1
            border.color: field.activeFocus ? Theme.accent : Theme.border
        }

        Keys.onReturnPressed: root.commit()
        Keys.onEnterPressed: root.commit()
        Keys.onEscapePressed: event => {
            field.text = Qt.binding(() => root.text)
            event.accepted = true
            root.canceled()
        }
        onActiveFocusChanged: if (!activeFocus) root.commit()
    }
}
