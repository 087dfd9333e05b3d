import QtQuick
import QtQuick.Controls.Basic
import TolvekArm

// A labelled slider paired with a numeric field. It shows the owner's `value` and reports
// every user change through `moved`; the owner writes the value back. An optional reachable
// band (`limitFrom` … `limitTo`) is tinted on the track, and a value outside it is drawn red.
Item {
    id: root

    property string label: ""
    property string suffix: ""
    property real value: 0
    property real from: 0
    property real to: 180
    property real stepSize: 1
    property int decimals: 0
    property color accent: Theme.accent
    property real limitFrom: NaN
    property real limitTo: NaN
    // What the control sets and how, shown while the pointer rests on the slider or the field;
    // none when empty.
    property string tip: ""
    // The locale whose decimal sign the field reads when its range reaches 1 000 or more.
    property var locale: Qt.locale()
    // Why the last entry sprang back ("not a number", "at most one decimal"); "" otherwise.
    readonly property string entryProblem: note.text

    readonly property bool showLimits: !isNaN(limitFrom) && !isNaN(limitTo)
    readonly property bool outOfRange: showLimits
                                       && (value < limitFrom - 0.000001 || value > limitTo + 0.000001)

    // The text shown in the field for `value`.
    readonly property string displayText: value.toFixed(Math.max(0, Math.min(20, decimals)))

    // The gesture of the handle's drag while it lasts (ProjectDocument.newGesture()), else 0: the
    // owner writes each moved value with it, so that the drag is one undo step.
    property int gesture: 0

    signal moved(real newValue)

    implicitWidth: 240
    implicitHeight: 54

    function ratio(v) {
        return to > from ? (v - from) / (to - from) : 0
    }

    // Text that is not a number this field can store springs back unchanged, and the reason
    // shows under the field.
    function commitField() {
        const reading = NumberEntry.read(field.text, decimals, from, to, false, suffix,
                                         locale.decimalPoint)
        if (!isNaN(reading.value)) {
            note.clear()
            moved(Math.min(Math.max(reading.value, from), to))
        } else {
            note.show(reading.reason)
        }
        showValue()
    }

    function showValue() {
        field.shownText = displayText
        field.text = displayText
    }

    onDisplayTextChanged: {
        // Never overwrite what the user is typing.
        if (!field.activeFocus || field.text === field.shownText)
            showValue()
    }
    Component.onCompleted: showValue()

    AppText {
        id: caption
        objectName: "caption"
        anchors.left: parent.left
        anchors.top: parent.top
        text: root.label
        color: Theme.textSecondary
        font.pixelSize: Theme.fontTiny
        font.bold: true
        font.letterSpacing: 0.5
    }

    AppText {
        objectName: "limitsHint"
        visible: root.showLimits
        anchors.left: caption.right
        anchors.leftMargin: 8
        anchors.baseline: caption.baseline
        text: root.showLimits ? "limits " + root.limitFrom.toFixed(0) + "–" + root.limitTo.toFixed(0)
                                + root.suffix
                              : ""
        color: root.outOfRange ? Theme.danger : Theme.textMuted
        font.pixelSize: Theme.fontTiny
    }

    TextField {
        id: field
        objectName: "field"

        // The text last written by the control, to tell the user's edits from it.
        property string shownText: ""

        x: root.width - width
        y: -4
        width: 76
        height: 26
        leftPadding: 4
        rightPadding: 4
        topPadding: 0
        bottomPadding: 0
        horizontalAlignment: TextInput.AlignHCenter
        verticalAlignment: TextInput.AlignVCenter
        selectByMouse: true
        hoverEnabled: true
        font.family: Theme.monoFamily
        font.pixelSize: Theme.fontBody
        color: root.outOfRange ? Theme.danger : Theme.textPrimary
        selectionColor: Theme.accentDeep
        selectedTextColor: Theme.textPrimary


        background: Rectangle {
            objectName: "fieldBackground"
            implicitWidth: 76
            implicitHeight: 26
            radius: Theme.radiusSmall
            color: Theme.surfaceAlt
            border.width: 1
            border.color: field.activeFocus ? root.accent
                                            : root.outOfRange ? Theme.danger : Theme.border
        }

        Keys.onReturnPressed: root.commitField()
        Keys.onEnterPressed: root.commitField()
        // Escape drops the entry and shows the stored value again.
        Keys.onEscapePressed: root.showValue()
        onTextEdited: note.clear()

        EntryNote {
            id: note
            objectName: "entryNote"
        }
        onActiveFocusChanged: {
            if (activeFocus)
                return
            // Leaving the field commits an edit, as Return does.
            if (text !== shownText)
                root.commitField()
            else
                root.showValue()
        }
    }

    Slider {
        id: slider
        objectName: "slider"

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 22
        padding: 0
        from: root.from
        to: root.to
        stepSize: root.stepSize
        snapMode: Slider.SnapAlways
        hoverEnabled: true

        // A drag of the handle is one gesture: one undo step, however many values it passes
        // through. The owner passes root.gesture with each value it writes.
        onPressedChanged: {
            if (pressed && root.gesture === 0) {
                root.gesture = ProjectDocument.newGesture()
            } else if (!pressed && root.gesture !== 0) {
                ProjectDocument.endGesture(root.gesture)
                root.gesture = 0
            }
        }

        onMoved: {
            root.moved(value)
            // Keyboard moves have no press to wait for: show the owner's value at once.
            if (!pressed)
                value = root.value
        }

        background: Rectangle {
            objectName: "track"
            x: 0
            y: Math.round((slider.height - height) / 2)
            width: slider.width
            height: 5
            radius: 2.5
            color: Theme.surfaceHigh

            Rectangle {
                objectName: "band"
                visible: root.showLimits
                readonly property real lo: Math.min(Math.max(root.ratio(root.limitFrom), 0), 1)
                readonly property real hi: Math.min(Math.max(root.ratio(root.limitTo), 0), 1)
                x: parent.width * lo
                width: Math.max(2, parent.width * (hi - lo))
                height: parent.height
                radius: 2.5
                color: Theme.blend(Theme.surfaceHigh, root.accent, 0.22)
            }

            Rectangle {
                objectName: "fill"
                width: slider.position * parent.width
                height: parent.height
                radius: 2.5
                color: root.outOfRange ? Theme.danger : root.accent
            }
        }

        handle: Rectangle {
            objectName: "handle"
            x: slider.position * (slider.width - width)
            y: Math.round((slider.height - height) / 2)
            width: 14
            height: 14
            radius: 7
            color: slider.pressed ? Theme.surfaceHover : Theme.textPrimary
            border.width: 2
            border.color: root.outOfRange ? Theme.danger : root.accent
        }
    }

    // Not while the user drags the handle or types in the field.
    AppToolTip {
        objectName: "tip"
        visible: root.tip !== "" && ((slider.hovered && !slider.pressed)
                                     || (field.hovered && !field.activeFocus))
        text: root.tip
    }

    // While the handle is pressed the slider keeps its own position; otherwise it shows the
    // owner's value, including whatever clamping or rounding the owner applied. The range is
    // read too, because the slider clamps its value to the range it had at the time.
    Binding {
        target: slider
        property: "value"
        value: {
            slider.from
            slider.to
            return root.value
        }
        when: !slider.pressed
        restoreMode: Binding.RestoreNone
    }
}
