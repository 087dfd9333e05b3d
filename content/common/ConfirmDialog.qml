import QtQuick
import TolvekArm

// A themed modal question over the whole window: a title, a message and up to three answers.
// "accept" is the primary answer (Return), "cancel" leaves everything as it was (Escape), and
// "discard" is the third, destructive one, drawn apart on the left. An answer whose text is empty
// is not offered. With a single answer (a message box), Escape accepts it too.
Item {
    id: dialog

    property string title: ""
    property string text: ""
    property string acceptText: "OK"
    property string discardText: ""
    property string cancelText: ""

    property bool opened: false

    signal accepted()
    signal discarded()
    signal canceled()

    // The keyboard is the dialog's while it is open; on close it goes back where it was.
    property Item focusBeforeOpen: null

    function open() {
        if (opened)
            return
        focusBeforeOpen = Window.activeFocusItem
        opened = true
        forceActiveFocus()
    }

    function close() {
        if (!opened)
            return
        opened = false
        const previous = focusBeforeOpen
        focusBeforeOpen = null
        if (previous && previous.visible && previous.enabled)
            previous.forceActiveFocus()
    }

    // Each answer closes the dialog first, so that what follows may open another one.
    function accept() {
        close()
        accepted()
    }

    function discard() {
        close()
        discarded()
    }

    function cancel() {
        close()
        canceled()
    }

    enabled: opened
    visible: opened || opacity > 0
    opacity: opened ? 1 : 0
    Behavior on opacity {
        NumberAnimation { duration: 120 }
    }

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            dialog.accept()
        } else if (event.key === Qt.Key_Escape) {
            if (dialog.cancelText !== "")
                dialog.cancel()
            else if (dialog.discardText === "")
                dialog.accept()
        }
        // Nothing typed while the question is open reaches the page underneath.
        event.accepted = true
    }

    Rectangle {
        objectName: "scrim"
        anchors.fill: parent
        color: "#000000"
        opacity: 0.55

        // Modal: clicks and the wheel stop here.
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = true
        }
    }

    Rectangle {
        id: panel
        objectName: "dialogPanel"
        anchors.centerIn: parent
        width: Math.min(460, dialog.width - 80)
        height: body.height + footer.height + 3 * Theme.spacingLarge
        radius: Theme.radiusLarge
        color: Theme.surface
        border.width: 1
        border.color: Theme.borderStrong

        Column {
            id: body
            x: Theme.spacingLarge
            y: Theme.spacingLarge
            width: parent.width - 2 * Theme.spacingLarge
            spacing: Theme.spacingSmall

            AppText {
                objectName: "dialogTitle"
                width: parent.width
                wrapMode: Text.Wrap
                text: dialog.title
                color: Theme.textPrimary
                font.pixelSize: Theme.fontTitle
                font.bold: true
            }

            AppText {
                objectName: "dialogText"
                width: parent.width
                visible: text !== ""
                wrapMode: Text.Wrap
                text: dialog.text
                color: Theme.textSecondary
                font.pixelSize: Theme.fontBody
                lineHeight: 1.25
            }
        }

        Item {
            id: footer
            x: Theme.spacingLarge
            y: body.y + body.height + Theme.spacingLarge
            width: parent.width - 2 * Theme.spacingLarge
            height: 32

            AppButton {
                objectName: "discardButton"
                anchors.left: parent.left
                visible: dialog.discardText !== ""
                variant: "secondary"
                danger: true
                text: dialog.discardText
                onClicked: dialog.discard()
            }

            Row {
                anchors.right: parent.right
                spacing: Theme.spacingSmall

                AppButton {
                    objectName: "cancelButton"
                    visible: dialog.cancelText !== ""
                    variant: "secondary"
                    text: dialog.cancelText
                    onClicked: dialog.cancel()
                }

                AppButton {
                    objectName: "acceptButton"
                    variant: "primary"
                    text: dialog.acceptText
                    onClicked: dialog.accept()
                }
            }
        }
    }
}
