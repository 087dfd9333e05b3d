import QtQuick
import QtQuick.Controls.Basic
import TolvekArm
import Orvane.Common
import Orvane.Blocks

// The generated sketch: the cached text with line numbers and colours, the buttons that
// convert, copy and clear it, and whether it still matches the timeline. The badge and the
// text follow the cache; the banner and the problem list follow the live plan.
Item {
    id: root

    // Empty only before the first generation and after "Clear".
    readonly property bool hasCode: AppState.generatedCode !== ""
    // The live plan has errors, whatever the cached text says.
    readonly property bool blocked: MovementPlan.errorCount > 0
    // The robot model as a plain record (its fields are not known to the type checker).
    readonly property var robot: RobotLibrary.currentModel

    readonly property string hardwareReadout: {
        const model = RobotLibrary.currentModel
        const address = Math.round(Number(model.i2cAddress)).toString(16).toUpperCase()
        return RobotLibrary.currentModelName + " · " + model.driver + " @ 0x" + address + " · "
            + model.controller
    }

    readonly property string badgeState: !hasCode ? "neutral"
                                       : !AppState.codeValid ? "error"
                                       : AppState.codeUpToDate ? "ok"
                                       : "warning"
    readonly property string badgeText: !hasCode ? "NOT GENERATED"
                                      : !AppState.codeValid ? "PLAN REJECTED"
                                      : AppState.codeUpToDate
                                        ? "MATCHES TIMELINE · " + AppState.codeGeneratedAt
                                        : "OUTDATED – REGENERATE"

    // "Copied" stays on the copy button until 1.4 s after the last click.
    Timer {
        id: copyFeedback
        objectName: "copyFeedback"
        interval: 1400
        repeat: false
    }

    // Sizes the buttons for their longer label, so the row does not shift when a label changes.
    TextMetrics {
        id: regenerateMetrics
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSmall
        font.bold: true
        text: "Regenerate"
    }

    Item {
        id: header
        objectName: "header"
        x: Theme.spacing
        y: Theme.spacing
        width: Math.max(0, root.width - 2 * Theme.spacing)
        height: 58

        Column {
            anchors.left: parent.left
            anchors.right: controls.left
            anchors.rightMargin: Theme.spacing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            AppText {
                objectName: "title"
                width: parent.width
                text: "Arduino code"
                color: Theme.textPrimary
                font.pixelSize: Theme.fontTitle
                font.bold: true
                elide: Text.ElideRight
            }

            AppText {
                objectName: "hardwareReadout"
                width: parent.width
                text: root.hardwareReadout
                color: Theme.textMuted
                font.pixelSize: Theme.fontTiny
                elide: Text.ElideRight
            }
        }

        Row {
            id: controls
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacingSmall

            StatusPill {
                objectName: "statusBadge"
                anchors.verticalCenter: parent.verticalCenter
                state_: root.badgeState
                text: root.badgeText
            }

            AppButton {
                objectName: "generateButton"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(implicitWidth, Math.ceil(regenerateMetrics.advanceWidth) + 28)
                variant: "primary"
                text: AppState.codeUpToDate && root.hasCode ? "Regenerate" : "Convert"
                onClicked: AppState.regenerateCode()
            }

            AppButton {
                objectName: "copyButton"
                anchors.verticalCenter: parent.verticalCenter
                variant: "secondary"
                text: copyFeedback.running ? "Copied" : "Copy code"
                enabled: root.hasCode
                onClicked: {
                    editor.copyToClipboard()
                    copyFeedback.restart()
                }
            }

            AppButton {
                objectName: "clearButton"
                anchors.verticalCenter: parent.verticalCenter
                variant: "ghost"
                danger: true
                text: "Clear"
                enabled: root.hasCode
                onClicked: AppState.clearCode()
            }
        }
    }

    // Shown while the plan has errors; it takes no room otherwise.
    Rectangle {
        id: banner
        objectName: "problemBanner"
        x: Theme.spacing
        y: header.y + header.height
        width: Math.max(0, root.width - 2 * Theme.spacing)
        height: root.blocked ? 44 : 0
        visible: root.blocked
        radius: Theme.radiusSmall
        color: Theme.dangerSoft
        border.width: 1
        border.color: Theme.fade(Theme.danger, 0.5)

        AppText {
            id: warningSign
            objectName: "warningSign"
            anchors.left: parent.left
            anchors.leftMargin: Theme.spacing
            anchors.verticalCenter: parent.verticalCenter
            text: "⚠"
            color: Theme.danger
            font.pixelSize: 16
            font.bold: true
        }

        AppText {
            objectName: "bannerText"
            anchors.left: warningSign.right
            anchors.leftMargin: Theme.spacingSmall
            anchors.right: backButton.left
            anchors.rightMargin: Theme.spacing
            anchors.verticalCenter: parent.verticalCenter
            text: MovementPlan.errorCount
                  + (MovementPlan.errorCount === 1 ? " problem" : " problems")
                  + " must be fixed before an executable sketch is generated."
            color: Theme.textPrimary
            font.pixelSize: Theme.fontSmall
            elide: Text.ElideRight
        }

        AppButton {
            id: backButton
            objectName: "backToBlocksButton"
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacing
            anchors.verticalCenter: parent.verticalCenter
            height: 26
            variant: "secondary"
            text: "Back to Blocks"
            onClicked: AppState.showModule(AppState.moduleBlocks)
        }
    }

    Item {
        id: contentArea
        objectName: "contentArea"
        x: Theme.spacing
        y: banner.y + banner.height + (root.blocked ? Theme.spacing : 0)
        width: Math.max(0, root.width - 2 * Theme.spacing)
        height: Math.max(0, root.height - y - Theme.spacing)

        CodeEditorView {
            id: editor
            objectName: "codeEditor"
            visible: root.hasCode
            width: problemPanel.visible ? Math.max(0, parent.width - problemPanel.width - Theme.spacing)
                                        : parent.width
            height: parent.height
            text: AppState.generatedCode
        }

        Rectangle {
            id: problemPanel
            objectName: "problemPanel"
            visible: root.blocked && root.hasCode
            anchors.right: parent.right
            width: 340
            height: parent.height
            color: Theme.surface
            radius: Theme.radiusSmall
            border.width: 1
            border.color: Theme.border

            SectionHeader {
                id: problemHeading
                objectName: "problemHeading"
                x: Theme.spacing
                y: Theme.spacing
                width: Math.max(0, parent.width - 2 * Theme.spacing)
                text: "Blocking problems"
            }

            ListView {
                id: issueList
                objectName: "issueList"
                x: Theme.spacing
                y: problemHeading.y + problemHeading.height + Theme.spacingSmall
                width: Math.max(0, parent.width - 2 * Theme.spacing)
                height: Math.max(0, parent.height - y - Theme.spacing)
                clip: true
                spacing: 6
                boundsBehavior: Flickable.StopAtBounds
                model: MovementPlan.issues

                ScrollBar.vertical: ScrollBar {
                    policy: ScrollBar.AsNeeded
                }

                delegate: IssueRow {
                    required property var modelData
                    width: ListView.view.width
                    issue: modelData
                }
            }
        }

        Rectangle {
            objectName: "emptyState"
            visible: !root.hasCode
            anchors.fill: parent
            color: Theme.surface
            radius: Theme.radiusSmall
            border.width: 1
            border.color: Theme.border

            Column {
                anchors.centerIn: parent
                width: Math.max(0, parent.width - 2 * Theme.spacing)
                spacing: Theme.spacing

                AppText {
                    objectName: "emptyTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "No sketch yet"
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontTitle
                    font.bold: true
                }

                AppText {
                    objectName: "emptyText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "Convert the timeline to generate an Arduino sketch for the\n"
                          + root.robot.servoType + " servos on the " + root.robot.driver + "."
                    color: Theme.textMuted
                    font.pixelSize: Theme.fontSmall
                }

                AppButton {
                    objectName: "convertTimelineButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    variant: "primary"
                    text: "Convert timeline"
                    onClicked: AppState.regenerateCode()
                }
            }
        }
    }
}
