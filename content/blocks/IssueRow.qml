import QtQuick
import TolvekArm
import Orvane.Common

// One finding of the validator: its title, message and (unless compact) hint, tinted by
// severity. A click selects the first block the finding names and reports it (`activated`).
Rectangle {
    id: root

    // After a click has selected the first block; a row that names no block does not emit it.
    signal activated(int blockId)
    // A click on a finding about the robot model's hardware description, which names no block:
    // the owner opens the robot model.
    signal robotModelRequested()

    // The Issue record shown; undefined shows an empty warning-toned row.
    property var issue: undefined
    // Leaves the hint line out.
    property bool compact: false

    readonly property bool isError: !!issue && issue.severity === "error"
    readonly property color tone: isError ? Theme.danger : Theme.warning
    readonly property var blockIds: issue && issue.blockIds ? issue.blockIds : []
    readonly property int firstBlockId: blockIds.length > 0 ? blockIds[0] : -1
    readonly property string hint: issue && issue.hint ? issue.hint : ""
    readonly property bool hovered: mouseArea.containsMouse
    readonly property bool aboutModel: firstBlockId === -1 && !!issue
                                       && MovementPlan.issueConcernsModel(String(issue.code))

    implicitWidth: 280
    implicitHeight: column.height + 2 * Theme.spacingSmall
    radius: Theme.radiusSmall
    color: hovered ? Theme.blend(Theme.surfaceAlt, tone, 0.12)
                   : isError ? Theme.dangerSoft : Theme.warningSoft
    border.width: 1
    border.color: Theme.fade(tone, 0.4)

    Rectangle {
        objectName: "stripe"
        x: 1
        y: 1
        width: 3
        height: Math.max(0, root.height - 2)
        radius: 1.5
        color: root.tone
    }

    Column {
        id: column
        objectName: "textColumn"
        x: Theme.spacing
        width: Math.max(0, root.width - Theme.spacing - Theme.spacingSmall)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3

        AppText {
            objectName: "title"
            width: parent.width
            text: root.issue ? root.issue.title : ""
            color: root.tone
            font.pixelSize: Theme.fontSmall
            font.bold: true
            wrapMode: Text.Wrap
        }

        AppText {
            objectName: "message"
            width: parent.width
            text: root.issue ? root.issue.message : ""
            color: Theme.textSecondary
            font.pixelSize: Theme.fontTiny
            lineHeight: 1.25
            wrapMode: Text.Wrap
        }

        AppText {
            objectName: "hint"
            width: parent.width
            visible: !root.compact && root.hint !== ""
            text: "→ " + root.hint
            color: Theme.textMuted
            font.pixelSize: Theme.fontTiny
            lineHeight: 1.25
            wrapMode: Text.Wrap
        }
    }

    MouseArea {
        id: mouseArea
        objectName: "mouseArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.firstBlockId !== -1 || root.aboutModel ? Qt.PointingHandCursor
                                                                 : Qt.ArrowCursor
        onClicked: {
            if (root.firstBlockId !== -1) {
                Selection.selectBlock(root.firstBlockId)
                root.activated(root.firstBlockId)
            } else if (root.aboutModel) {
                root.robotModelRequested()
            }
        }
    }

    // The tooltip exists only while the pointer is over the row: a problem that comes and goes
    // with every other edit creates no popup each time. The joint of the first block named is
    // followed by the tip alone, so that a row not under the pointer reads neither that block
    // nor the robot model again when they change. The component reads the ids around it,
    // which Qt 6.4's qmllint accepts only under `pragma ComponentBehavior: Bound`; that pragma
    // breaks the views' delegates, which create this document.
    // qmllint disable unqualified
    Loader {
        active: root.hovered
        sourceComponent: Component {
            AppToolTip {
                objectName: "tip"

                readonly property string firstJointName: {
                    RobotLibrary.currentModel
                    return firstBlock.exists ? RobotLibrary.jointName(firstBlock.jointId) : ""
                }

                BlockEntry {
                    id: firstBlock
                    model: MovementPlan.blocks
                    blockId: root.firstBlockId
                }

                visible: root.hovered && !!root.issue
                text: root.firstBlockId !== -1
                      ? "Click to select " + (firstJointName !== "" ? firstJointName + " " : "")
                        + "block #" + root.firstBlockId + ", the first block this problem names"
                      : root.aboutModel ? "Click to open the robot model, where this setting is fixed"
                      : "This problem names no block, so there is nothing to select"
            }
        }
    }
    // qmllint enable unqualified
}
