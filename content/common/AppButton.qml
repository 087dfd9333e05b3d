import QtQuick
import TolvekArm

// A themed push button in three weights: "primary", "secondary" (the default) and "ghost".
// It never takes keyboard focus, so clicking it leaves the focus where the user was typing.
//
// Drawn from plain Qt Quick items rather than a Qt Quick Controls Button: a window whose first
// frame shows buttons then needs none of the controls' modules, and each button costs less.
// `tip`'s tooltip is made when the pointer first rests on the button.
Item {
    id: control

    property string text: ""
    property string variant: "secondary"
    property color accent: Theme.accent
    property bool danger: false
    readonly property color effectiveAccent: danger ? Theme.danger : accent
    // A themed tooltip shown while the pointer rests on the button; none when empty.
    property string tip: ""

    property font font
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSmall
    font.bold: isPrimary

    // The room around the label, as a control's padding.
    property real leftPadding: 6
    property real rightPadding: 6
    property real topPadding: 0
    property real bottomPadding: 0
    readonly property real implicitContentWidth: label.implicitWidth
    readonly property real implicitContentHeight: label.implicitHeight
    readonly property Item contentItem: label
    readonly property Item background: background

    // The pointer is on the button; the button is held down (also while the pointer leaves it).
    property alias hoverEnabled: mouse.hoverEnabled
    readonly property alias hovered: pointer.hovered
    readonly property bool pressed: mouse.pressed
    readonly property bool down: pressed

    signal clicked()

    // Any unknown variant draws like "secondary".
    readonly property bool isPrimary: variant === "primary"
    readonly property bool isGhost: variant === "ghost"

    readonly property color fillColor: {
        if (isPrimary) {
            if (!enabled) return Theme.surfaceHigh
            if (pressed) return Theme.accentDeep
            if (hovered) return Theme.accentBright
            return effectiveAccent
        }
        if (isGhost) {
            if (!enabled) return "transparent"
            if (pressed) return hovered ? Theme.surfaceHigh : "transparent"
            if (hovered) return Theme.surfaceHigh
            return "transparent"
        }
        if (!enabled) return "transparent"
        if (pressed) return Theme.surfaceHigh
        if (hovered) return Theme.surfaceHover
        return Theme.surfaceAlt
    }

    readonly property color labelColor: {
        if (!enabled) return Theme.textMuted
        if (isPrimary) return "#ffffff"
        if (danger) return hovered ? Theme.danger : Theme.fade(Theme.danger, 0.85)
        return hovered ? Theme.textPrimary : Theme.textSecondary
    }

    implicitWidth: Math.max(88, label.implicitWidth + 28)
    implicitHeight: 32

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: clicked()

    Rectangle {
        id: background
        objectName: "background"
        anchors.fill: parent
        radius: Theme.radiusSmall
        color: control.fillColor
        border.width: control.isPrimary ? 0 : 1
        border.color: control.enabled && control.hovered ? Theme.borderStrong : Theme.border

        Behavior on color {
            ColorAnimation { duration: 90 }
        }
    }

    Text {
        id: label
        objectName: "label"
        x: control.leftPadding
        y: control.topPadding
        width: Math.max(0, control.width - control.leftPadding - control.rightPadding)
        height: Math.max(0, control.height - control.topPadding - control.bottomPadding)
        text: control.text
        font: control.font
        color: control.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: control.clicked()
        onContainsMouseChanged: pointer.update()
        onHoverEnabledChanged: pointer.update()
    }

    // Whether the pointer is on the enabled button; kept by hand: a binding here that reads
    // `enabled` is taken for a loop by the owner's binding of `enabled`.
    QtObject {
        id: pointer

        property bool hovered: false

        function update() {
            hovered = control.enabled && mouse.hoverEnabled && mouse.containsMouse
            if (hovered)
                control.makeTip()
        }
    }

    onEnabledChanged: pointer.update()

    // The tooltip, once made (an AppToolTip).
    property var tipItem: null

    function makeTip() {
        if (tipItem || !hovered || tip === "")
            return
        const component = Qt.createComponent("AppToolTip.qml")
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return
        }
        tipItem = component.createObject(control, {
            objectName: "tip",
            visible: Qt.binding(() => control.hovered && control.tip !== ""),
            text: Qt.binding(() => control.tip)
        })
    }

    onTipChanged: makeTip()
}
