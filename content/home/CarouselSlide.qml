import QtQuick
import TolvekArm
import Orvane.Common

// One slide of the home carousel: artwork on the left; badge, title, text, key-data chips
// and, for a robot, its two buttons on the right.
Rectangle {
    id: slide

    // One slide record of RobotCarousel.buildSlides().
    property var slideData: ({})
    // This is the slide in view.
    property bool current: false

    readonly property bool isRobot: slideData.kind === "robot"
    readonly property bool selected: isRobot && slideData.modelId === RobotLibrary.currentModelId

    signal primaryClicked()
    signal secondaryClicked()

    // A resource path such as ":/content/images/x.png" as an image URL.
    function imageUrl(path) {
        if (!path)
            return ""
        return path.startsWith(":/") ? "qrc" + path : path
    }

    radius: Theme.radiusLarge
    color: Theme.surface
    border.width: 1
    border.color: selected ? Theme.accent : Theme.border

    scale: current ? 1 : 0.94
    opacity: current ? 1 : 0.55
    // A slide takes its look at once while it is being made and shown (the list makes it current
    // only after making it): only a later turn animates. The window's first frame shows the
    // slide whole, not faded and shrunk.
    property bool animates: false
    Timer {
        interval: 0
        running: true
        onTriggered: slide.animates = true
    }
    Behavior on scale {
        enabled: slide.animates
        NumberAnimation { duration: 180; easing.type: Easing.OutCubic }
    }
    Behavior on opacity {
        enabled: slide.animates
        NumberAnimation { duration: 180 }
    }

    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: Theme.spacingLarge

        // A robot without a picture of its own is shown as it is built: the side view of the
        // motion preview, at its start angles.
        readonly property bool drawsRobot: slide.isRobot && !slide.slideData.image

        PlaceholderArt {
            id: art
            objectName: "slideArt"
            visible: !inner.drawsRobot
            width: Math.round((inner.width - Theme.spacingLarge) * 0.52)
            height: inner.height
            source: slide.imageUrl(slide.slideData.image)
            caption: slide.slideData.artCaption ?? ""
            path: ""
            accent: slide.slideData.accent ?? Theme.accent
        }

        DrawingBoard {
            objectName: "robotDrawing"
            visible: inner.drawsRobot
            width: art.width
            height: art.height
            caption: "SIDE VIEW · START POSE"

            ArmSideView {
                objectName: "robotArm"
                anchors.fill: parent
                sideMargin: Theme.spacingLarge
                topMargin: 36
                bottomMargin: Theme.spacingLarge
                joints: slide.slideData.joints ?? []
            }
        }

        Column {
            id: details
            objectName: "slideDetails"
            x: art.width + Theme.spacingLarge
            width: inner.width - x
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacingSmall

            Row {
                spacing: Theme.spacingSmall

                Rectangle {
                    objectName: "slideBadge"
                    anchors.verticalCenter: parent.verticalCenter
                    width: badgeText.implicitWidth + 16
                    height: 20
                    radius: 10
                    color: Theme.accentSoft

                    AppText {
                        id: badgeText
                        objectName: "badgeText"
                        anchors.centerIn: parent
                        text: slide.slideData.badge ?? ""
                        color: Theme.accentBright
                        font.pixelSize: Theme.fontTiny
                        font.bold: true
                        font.letterSpacing: 0.6
                    }
                }

                StatusPill {
                    objectName: "selectedPill"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: slide.selected
                    state_: "ok"
                    text: "SELECTED"
                }
            }

            AppText {
                objectName: "slideTitle"
                width: parent.width
                wrapMode: Text.WordWrap
                text: slide.slideData.title ?? ""
                color: Theme.textPrimary
                font.pixelSize: 24
                font.bold: true
            }

            AppText {
                objectName: "slideSubtitle"
                width: parent.width
                wrapMode: Text.WordWrap
                text: slide.slideData.subtitle ?? ""
                color: Theme.textSecondary
                font.pixelSize: Theme.fontBody
                lineHeight: 1.35
            }

            Item {
                objectName: "chipGap"
                width: 1
                height: Theme.spacingTiny
            }

            Flow {
                objectName: "specChips"
                width: parent.width
                spacing: 6

                Repeater {
                    model: slide.slideData.specs ?? []

                    Rectangle {
                        required property string modelData

                        objectName: "specChip"
                        width: chipText.implicitWidth + 18
                        height: 22
                        radius: Theme.radiusSmall
                        color: Theme.surfaceAlt
                        border.width: 1
                        border.color: Theme.border

                        AppText {
                            id: chipText
                            objectName: "chipText"
                            anchors.centerIn: parent
                            text: parent.modelData
                            color: Theme.textSecondary
                            font.pixelSize: Theme.fontTiny
                        }
                    }
                }
            }

            Item {
                objectName: "buttonGap"
                visible: slide.slideData.kind !== "placeholder"
                width: 1
                height: Theme.spacingSmall
            }

            Row {
                objectName: "slideButtons"
                visible: slide.slideData.kind !== "placeholder"
                spacing: Theme.spacingSmall

                AppButton {
                    objectName: "primaryButton"
                    variant: "primary"
                    text: slide.selected ? "Open in Blocks" : "Select this robot"
                    onClicked: slide.primaryClicked()
                }

                AppButton {
                    objectName: "hardwareButton"
                    text: "Hardware"
                    onClicked: slide.secondaryClicked()
                }
            }
        }
    }
}
