import QtQuick
import QtQuick.Controls.Basic
import TolvekArm

// A compact labelled numeric entry. It shows the owner's `value` and reports a parsed,
// clamped entry through `committed`; what is shown afterwards is whatever the owner stored.
// An entry commits on Return or Enter, and on focus loss; text that still reads as shown commits
// nothing. Escape is left to the owner (the robot dialog closes on it, and the focus loss that
// follows commits the entry).
Item {
    id: root

    property string label: ""
    property real value: 0
    property real from: 0
    property real to: 9999
    // The decimals always shown, and the most shown: a value is written with as many as it has
    // between the two (-1: all it has), so what is shown is what is stored.
    property int decimals: 0
    property int maxDecimals: decimals
    // The places the owner stores: an entry with more is refused, since it would be stored as
    // another number. -1: the owner stores any number.
    property int entryDecimals: decimals
    property string suffix: ""
    property bool hex: false
    property int fieldWidth: 72
    property bool warn: false
    property color warnColor: Theme.danger
    // While set, losing the keyboard keeps the typed text as it is, uncommitted: a question asked
    // over the field borrows the keyboard, and the owner decides afterwards (discardEntry()).
    property bool holdEntry: false
    // The locale whose decimal sign a field that reaches 1 000 or more reads.
    property var locale: Qt.locale()
    // Why the last entry sprang back ("not a number", "at most one decimal"); "" otherwise.
    readonly property string entryProblem: note.text

    // The text shown for `value`.
    readonly property string displayText: formatValue(value)

    signal committed(real newValue)

    implicitWidth: fieldWidth
    implicitHeight: 42

    function formatValue(v) {
        if (hex) {
            const n = Math.round(v)
            let digits = Math.abs(n).toString(16).toUpperCase()
            if (digits.length < 2)
                digits = "0" + digits
            return (n < 0 ? "-0x" : "0x") + digits
        }
        const least = Math.max(0, Math.min(20, decimals))
        const most = maxDecimals < 0 ? 17 : Math.max(least, Math.min(20, maxDecimals))
        let places = least
        while (places < most && Number(v.toFixed(places)) !== v)
            ++places
        return v.toFixed(places) + suffix
    }

    // {value, reason}: the number an entry stands for, or NaN and why it is not a number this
    // field can store: such text springs back, and the reason shows under the field.
    function readEntry(text) {
        return NumberEntry.read(text, entryDecimals, from, to, hex, suffix, locale.decimalPoint)
    }

    function commit() {
        // Text that still reads as shown stores nothing, not even the value it shows.
        if (field.text === field.shownText) {
            showValue()
            return
        }
        const reading = readEntry(field.text)
        if (!isNaN(reading.value)) {
            note.clear()
            committed(Math.min(Math.max(reading.value, from), to))
        } else {
            note.show(reading.reason)
        }
        // Whatever happened, show the stored value again.
        showValue()
    }

    // Drops the typed text: the stored value is shown again and nothing is committed.
    function discardEntry() {
        showValue()
    }

    function showValue() {
        field.shownText = displayText
        field.text = displayText
    }

    onDisplayTextChanged: {
        // Never overwrite what the user is typing.
        if ((!field.activeFocus && !holdEntry) || field.text === field.shownText)
            showValue()
    }
    Component.onCompleted: showValue()

    AppText {
        objectName: "caption"
        anchors.left: parent.left
        anchors.top: parent.top
        text: root.label
        color: Theme.textMuted
        font.pixelSize: Theme.fontTiny
    }

    TextField {
        id: field
        objectName: "field"

        // The text last written by the control, to tell the user's edits from it.
        property string shownText: ""

        anchors.left: parent.left
        anchors.bottom: parent.bottom
        width: root.fieldWidth
        height: 26
        leftPadding: 4
        rightPadding: 4
        topPadding: 0
        bottomPadding: 0
        horizontalAlignment: TextInput.AlignHCenter
        verticalAlignment: TextInput.AlignVCenter
        selectByMouse: true
        font.family: Theme.monoFamily
        font.pixelSize: Theme.fontSmall
        color: root.warn ? root.warnColor : Theme.textPrimary
        selectionColor: Theme.accentDeep
        selectedTextColor: Theme.textPrimary

        background: Rectangle {
            objectName: "fieldBackground"
            implicitWidth: root.fieldWidth
            implicitHeight: 26
            radius: Theme.radiusSmall
            color: Theme.surfaceAlt
            border.width: 1
            border.color: field.activeFocus ? Theme.accent : root.warn ? root.warnColor : Theme.border
        }

        Keys.onReturnPressed: root.commit()
        Keys.onEnterPressed: root.commit()
        onTextEdited: note.clear()
        onActiveFocusChanged: {
            if (!activeFocus && !root.holdEntry)
                root.commit()
        }

        EntryNote {
            id: note
            objectName: "entryNote"
        }
    }
}
