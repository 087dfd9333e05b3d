import QtQuick
import QtQuick.Controls.Basic
import TolvekArm

// Why a typed entry sprang back ("not a number", "at most one decimal"): a small note just under
// the field it is declared in, above whatever lies there. show() puts it up; it goes with the
// next edit (clear()), when the field is hidden, or after a few seconds.
Popup {
    id: note

    property string text: ""

    function show(reason: string) {
        text = reason
        if (reason !== "")
            hideTimer.restart()
    }

    function clear() {
        text = ""
        hideTimer.stop()
    }

    visible: text !== "" && parent !== null && parent.visible
    x: 0
    y: parent ? parent.height + 2 : 0
    padding: 0
    topPadding: 2
    bottomPadding: 2
    leftPadding: 6
    rightPadding: 6
    modal: false
    focus: false
    closePolicy: Popup.NoAutoClose

    Timer {
        id: hideTimer
        interval: 4000
        onTriggered: note.clear()
    }

    contentItem: AppText {
        objectName: "entryNoteText"
        text: note.text
        color: Theme.warning
        font.pixelSize: Theme.fontTiny
        font.bold: true
    }

    background: Rectangle {
        radius: Theme.radiusSmall
        color: Theme.surfaceHigh
        border.width: 1
        border.color: Theme.fade(Theme.warning, 0.6)
    }
}
