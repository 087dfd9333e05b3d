pragma ComponentBehavior: Bound

import QtQuick
import TolvekArm

// The home carousel: one slide per robot (the factory robots, then the user's own) plus a slot for a future project, arrows
// that wrap around and a row of dots. It never advances by itself.
Item {
    id: carousel

    // The slides show the stored robots' values, not the user's hardware edits; they follow the
    // list when a user robot is saved or deleted.
    readonly property var slides: buildSlides()
    readonly property alias currentIndex: list.currentIndex
    readonly property int count: slides.length

    signal robotSelected(string modelId)
    signal openBlocks()
    signal openHardware()

    function buildSlides() {
        const result = []
        for (const model of RobotLibrary.robots) {
            result.push({
                kind: "robot",
                modelId: model.id,
                badge: "ROBOT MODEL",
                title: model.name,
                subtitle: model.description,
                image: model.image,
                joints: model.joints,
                artCaption: model.name + " render",
                accent: "#A78BFA",
                specs: [model.joints.length + " servo channels", model.servoType, model.driver,
                        model.controller]
            })
        }
        result.push({
            kind: "placeholder",
            modelId: "",
            badge: "PROJECT",
            title: "Your next project",
            subtitle: "Space for a saved movement plan, a photo of the build or a 3D preview.",
            image: "",
            joints: [],
            artCaption: "Project preview placeholder",
            accent: "#4FD1C5",
            specs: ["Reserved"]
        })
        return result
    }

    function show(index) {
        if (count > 0)
            list.currentIndex = ((index % count) + count) % count
    }

    function next() { show(list.currentIndex + 1) }
    function previous() { show(list.currentIndex - 1) }

    ListView {
        id: list
        objectName: "slideList"
        // Never narrower than nothing: while the window takes its size, a negative width would
        // have every slide made (and dropped again) before the first frame.
        x: 52
        width: Math.max(0, parent.width - 2 * 52)
        height: Math.max(0, parent.height)
        orientation: ListView.Horizontal
        spacing: Theme.spacing
        clip: true
        model: carousel.slides
        boundsBehavior: Flickable.StopAtBounds
        snapMode: ListView.SnapOneItem
        // The slide in view is always the current one, whether it got there by a flick, an
        // arrow or a dot.
        highlightRangeMode: ListView.StrictlyEnforceRange
        preferredHighlightBegin: 0
        preferredHighlightEnd: width
        highlightMoveDuration: 220
        highlightMoveVelocity: -1
        keyNavigationEnabled: false

        delegate: CarouselSlide {
            required property var modelData
            required property int index

            objectName: "slide_" + index
            width: list.width
            height: list.height
            slideData: modelData
            current: ListView.isCurrentItem
            onPrimaryClicked: {
                if (selected)
                    carousel.openBlocks()
                else
                    carousel.robotSelected(modelData.modelId)
            }
            onSecondaryClicked: carousel.openHardware()
        }
    }

    CarouselArrow {
        objectName: "previousArrow"
        anchors.left: parent.left
        anchors.verticalCenter: list.verticalCenter
        direction: "chevronLeft"
        onActivated: carousel.previous()
    }

    CarouselArrow {
        objectName: "nextArrow"
        anchors.right: parent.right
        anchors.verticalCenter: list.verticalCenter
        direction: "chevronRight"
        onActivated: carousel.next()
    }

    Row {
        id: dots
        objectName: "slideDots"
        anchors.horizontalCenter: parent.horizontalCenter
        // In the 18 px strip under the carousel: the dots' bottom edge is 18 px below its own.
        anchors.bottom: parent.bottom
        anchors.bottomMargin: -18
        spacing: 6

        Repeater {
            model: carousel.count

            Rectangle {
                required property int index
                readonly property bool current: index === list.currentIndex

                objectName: "dot_" + index
                anchors.verticalCenter: parent.verticalCenter
                width: current ? 20 : 7
                height: 7
                radius: 3.5
                color: current ? Theme.accent : Theme.border

                Behavior on width {
                    NumberAnimation { duration: 160; easing.type: Easing.OutCubic }
                }
            }
        }
    }

    // One area over all dots, 5 px wider on every side: a click picks the nearest dot, so the
    // margins of neighbouring dots, which overlap, never hand a click to the farther one.
    MouseArea {
        objectName: "dotsArea"
        x: dots.x - 5
        y: dots.y - 5
        width: dots.width + 10
        height: dots.height + 10
        cursorShape: Qt.PointingHandCursor
        onClicked: mouse => {
            let best = -1
            let bestDistance = Infinity
            for (let i = 0; i < dots.children.length; ++i) {
                const dot = dots.children[i]
                if (!dot.objectName.startsWith("dot_"))
                    continue
                const localX = mouse.x - 5
                const distance = localX < dot.x ? dot.x - localX
                               : localX > dot.x + dot.width ? localX - dot.x - dot.width : 0
                if (distance < bestDistance) {
                    bestDistance = distance
                    best = dot.index
                }
            }
            if (best >= 0)
                carousel.show(best)
        }
    }
}
