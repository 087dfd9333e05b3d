pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import TolvekArm
import Orvane.Common

// One chip per joint of the current model. A click on a chip appends a block after the joint's
// last-ending block; dragging a chip onto the joint's lane places one where it is dropped. When
// the chips do not fit in one row they shrink to a line each and wrap into two rows, which the
// wheel scrolls when there are more.
PanelCard {
    id: paletteCard

    // Emitted at every press on a chip.
    signal interacted()

    title: "Block palette"
    subtitle: RobotLibrary.currentModelName + " · drag onto a track, or click to append"

    // The end of the joint's last-ending block (not necessarily the last one in the list);
    // neither snapped nor rounded.
    function appendTimeFor(jointId) {
        const blocks = MovementPlan.blocks
        let latest = 0
        for (let row = 0; row < blocks.count; ++row) {
            const block = blocks.get(row)
            if (block.jointId !== jointId)
                continue
            latest = Math.max(latest, block.startTime + MovementPlan.effectiveDuration(block.blockId))
        }
        return latest
    }

    readonly property int chipWidth: 148
    readonly property int compactChipWidth: 118
    readonly property bool compact: {
        const count = RobotLibrary.joints.length
        return count * (chipWidth + Theme.spacingSmall) - Theme.spacingSmall > chipArea.width
    }

    Flickable {
        id: chipArea
        objectName: "chipArea"
        width: parent.width
        height: parent.height
        contentWidth: width
        contentHeight: chipRow.height
        clip: paletteCard.compact
        interactive: paletteCard.compact && contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick

        ScrollBar.vertical: ScrollBar {
            id: chipScrollBar
            objectName: "chipScrollBar"
            policy: chipArea.contentHeight > chipArea.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            contentItem: Rectangle {
                implicitWidth: 4
                radius: 2
                color: chipScrollBar.pressed ? Theme.textMuted : Theme.borderStrong
            }
        }

        Flow {
            id: chipRow
            objectName: "chipRow"
            width: chipArea.width
            spacing: Theme.spacingSmall

            Repeater {
                model: RobotLibrary.joints

                PaletteChip {
                    required property var modelData
                    objectName: "paletteChip_" + modelData.id
                    joint: modelData
                    compact: paletteCard.compact
                    width: compact ? paletteCard.compactChipWidth : paletteCard.chipWidth
                    height: compact ? Math.floor((chipArea.height - chipRow.spacing) / 2)
                                    : chipArea.height
                    onInteracted: paletteCard.interacted()
                    onQuickAdd: {
                        const jointId = modelData.id
                        const id = MovementPlan.addBlock(jointId, paletteCard.appendTimeFor(jointId))
                        Selection.selectBlock(id)
                    }
                }
            }
        }
    }
}
