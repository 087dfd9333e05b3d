import QtQuick
import QtTest
import TolvekArm
import Orvane.Common

// A gallery of the common controls in their states, for looking at them; not a test.
// Run it with `tst_qml -input gallery_common.qml`: it holds the window open for a few seconds
// (long enough for a screenshot under Xvfb) and saves a grab to /tmp/gallery_common.png.
Rectangle {
    id: gallery
    width: 1400
    height: 900
    color: Theme.backgroundDeep

    Column {
        x: 20
        y: 20
        spacing: 18

        Row {
            spacing: 12
            AppButton { text: "Secondary" }
            AppButton { text: "Primary"; variant: "primary" }
            AppButton { text: "Ghost"; variant: "ghost" }
            AppButton { text: "Delete"; danger: true }
            AppButton { text: "Clear"; variant: "ghost"; danger: true; width: 60; height: 24 }
            AppButton { text: "Fit"; variant: "ghost"; width: 46; height: 24 }
            AppButton { text: "Disabled"; enabled: false }
            AppButton { text: "Disabled"; variant: "primary"; enabled: false }
            AppButton { text: "Danger"; variant: "primary"; danger: true }
            AppButton { objectName: "hoverButton"; text: "Hovered" }
            AppButton { text: "A rather long label that will be elided"; width: 120 }
        }

        Row {
            spacing: 20
            AppCheckBox { text: "Snap 0.1 s"; checked: true }
            AppCheckBox { text: "Mirrored" }
            AppCheckBox { text: "Natural speed"; checked: true; accent: "#35C98E" }
            AppCheckBox { text: "Disabled"; enabled: false }
            AppCheckBox { objectName: "hoverBox"; text: "Hovered" }
        }

        Row {
            spacing: 22
            NumberField { label: "I2C address"; fieldWidth: 80; hex: true; value: 64; from: 64; to: 127 }
            NumberField { label: "PWM frequency"; fieldWidth: 80; suffix: " Hz"; value: 50; from: 24; to: 400 }
            NumberField { label: "Oscillator"; fieldWidth: 98; suffix: " Hz"; value: 27000000; from: 23000000; to: 31000000 }
            NumberField { label: "Natural speed"; fieldWidth: 92; decimals: 2; suffix: " s/60°"; value: 0.17; to: 5 }
            NumberField { label: "PCA9685 ch."; fieldWidth: 62; value: 3; to: 15; warn: true }
            NumberField { label: "Pulse min"; fieldWidth: 68; suffix: " µs"; value: 500; from: 100; to: 3000 }
            NumberField { objectName: "focusedField"; label: "Focused"; value: 12 }
        }

        Row {
            spacing: 30
            ParameterSlider {
                width: 300; label: "ANGLE"; suffix: "°"; value: 45; from: 0; to: 180
                limitFrom: 10; limitTo: 170
            }
            ParameterSlider {
                width: 300; label: "ANGLE"; suffix: "°"; value: 120; from: 0; to: 180
                limitFrom: 0; limitTo: 90; accent: "#35C98E"
            }
            ParameterSlider {
                width: 300; label: "SECONDS"; suffix: " s"; value: 1.25; from: 0.1; to: 20
                stepSize: 0.05; decimals: 2; accent: "#E9A83A"
            }
            ParameterSlider {
                width: 200; label: "EMPTY RANGE"; value: 5; from: 5; to: 5; limitFrom: 0; limitTo: 10
            }
        }

        Row {
            spacing: 20
            PanelCard {
                width: 320; height: 160; title: "TIMELINE"
                subtitle: "3 blocks · 4.2 s, a subtitle long enough to be elided"
                Rectangle { anchors.fill: parent; color: Theme.surfaceAlt }
            }
            PanelCard {
                width: 220; height: 160; accent: Theme.success
                Rectangle { anchors.fill: parent; color: Theme.surfaceAlt }
            }
            Column {
                width: 380
                spacing: 6
                SectionHeader { width: parent.width; text: "PWM driver"; hint: "Shared by every servo on this arm" }
                SectionHeader { width: parent.width; text: "Target angle" }
                Row {
                    spacing: 8
                    StatusPill { state_: "ok"; text: "VALID" }
                    StatusPill { state_: "warning"; text: "2 WARNINGS" }
                    StatusPill { state_: "error"; text: "BLOCKED" }
                    StatusPill { state_: "neutral"; text: "EMPTY" }
                    StatusPill { state_: "other"; text: "OTHER" }
                }
                DragGhost {}
            }
        }

        Row {
            spacing: 14
            Repeater {
                model: ["home", "blocks", "code", "robot", "trash", "chevronLeft", "chevronRight", "nothing"]
                Column {
                    spacing: 6
                    Rectangle {
                        width: 96; height: 30; color: Theme.surface
                        Row {
                            anchors.centerIn: parent
                            spacing: 8
                            NavIcon { width: 21; height: 21; name: modelData }
                            NavIcon { width: 17; height: 17; name: modelData; color: Theme.accentBright }
                            NavIcon { width: 22; height: 22; name: modelData; color: Theme.textPrimary; thickness: 2.4 }
                        }
                    }
                    Rectangle {
                        width: 96; height: 96; color: Theme.surface
                        NavIcon { anchors.centerIn: parent; width: 88; height: 88; name: modelData; color: Theme.textPrimary }
                    }
                    Text { text: modelData; color: Theme.textMuted; font.pixelSize: 10 }
                }
            }
            Rectangle {
                width: 40; height: 30; color: Theme.surface
                NavIcon { width: 30; height: 22; name: "robot" }
            }
        }
    }

    Row {
        x: 20
        y: 640
        spacing: 14
        PlaceholderArt {
            width: 360; height: 240; accent: "#35C98E"
            caption: "Tolvek-Arm Demo"; path: "content/images/tolvek-arm.png"
        }
        PlaceholderArt { width: 160; height: 100 }
        PlaceholderArt { width: 100; height: 240; source: "missing.png" }
        PlaceholderArt { width: 240; height: 240; source: "qrc:/content/images/appicon.png" }
    }

    TestCase {
        name: "GalleryCommon"
        when: windowShown

        function test_render() {
            DragState.beginBlockDrag(3, "gripper", 10, 10)
            mouseMove(findChild(gallery, "hoverButton"), 10, 10)
            findChild(findChild(gallery, "focusedField"), "field").forceActiveFocus()
            wait(3000)
            grabImage(gallery).save("/tmp/gallery_common.png")
            DragState.cancelDrag()
        }
    }
}
