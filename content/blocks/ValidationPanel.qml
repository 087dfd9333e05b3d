pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import TolvekArm
import Orvane.Common

// The status of the whole plan: a badge and a summary while nothing is wrong, otherwise one
// row per finding of the last validation. The plan re-validates before it notifies, so the
// panel only binds to it.
PanelCard {
    id: panel

    readonly property int blockCount: MovementPlan.blockCount
    readonly property int errorCount: MovementPlan.errorCount
    readonly property int warningCount: MovementPlan.warningCount
    readonly property bool empty: blockCount === 0
    readonly property bool clean: errorCount === 0 && warningCount === 0
    // Every rule of the model counts, enabled or not.
    readonly property int constraintCount: {
        const constraints = RobotLibrary.currentModel.constraints
        return constraints ? constraints.length : 0
    }

    // A press in the panel that does not land in a text field being edited: the owner takes
    // the keyboard focus back, which ends that edit as Return would.
    signal interacted()
    // A finding about the robot model was clicked: the model's dialog should open.
    signal robotModelRequested()

    title: "Plan validation"
    subtitle: {
        if (empty)
            return "timeline is empty"
        if (clean)
            return "ready to convert"
        const parts = []
        if (errorCount > 0)
            parts.push(errorCount + (errorCount === 1 ? " error" : " errors"))
        if (warningCount > 0)
            parts.push(warningCount + (warningCount === 1 ? " warning" : " warnings"))
        return parts.join(" · ")
    }
    accent: errorCount > 0 ? Theme.danger : warningCount > 0 ? Theme.warning : Theme.success

    Column {
        id: cleanState
        objectName: "cleanState"
        visible: panel.clean
        anchors.centerIn: parent
        spacing: 8

        StatusPill {
            objectName: "statusPill"
            anchors.horizontalCenter: parent.horizontalCenter
            state_: panel.empty ? "neutral" : "ok"
            text: panel.empty ? "NOTHING TO CHECK" : "PLAN IS VALID"
        }

        AppText {
            objectName: "summary"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(0, panel.width - 40)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: panel.empty
                  ? "Add blocks to the timeline to start planning."
                  : panel.constraintCount === 0
                    ? "Servo limits hold across the whole sequence, including simultaneous movements."
                    : "Servo limits and the " + panel.constraintCount
                      + " mechanical constraint(s) hold across the whole sequence, including simultaneous movements."
            color: Theme.textMuted
            font.pixelSize: Theme.fontTiny
        }
    }

    ListView {
        id: issueList
        objectName: "issueList"

        readonly property bool overflowing: contentHeight > height

        visible: !panel.clean
        anchors.fill: parent
        clip: true
        spacing: 6
        boundsBehavior: Flickable.StopAtBounds
        // The plan's issues as rows that follow each change: the row of an issue that stays is
        // kept, and a row that goes waits in the view's pool for the next issue that comes.
        model: MovementPlan.issueList
        reuseItems: true

        delegate: IssueRow {
            required issue
            required property int index
            objectName: "issueRow" + index
            width: issueList.width - (issueList.overflowing ? 12 : 0)
            onRobotModelRequested: panel.robotModelRequested()
        }

        ScrollBar.vertical: ScrollBar {
            objectName: "issueScrollBar"
            policy: issueList.overflowing ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }
    }

    PressWatch {
        parent: panel
        anchors.fill: parent
        z: 100
        onPressedOutsideEntry: panel.interacted()
    }
}
