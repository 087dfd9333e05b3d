pragma ComponentBehavior: Bound

import QtQuick
import TolvekArm
import Orvane.Common

// One chip per joint of the current model. A click on a chip appends a block after the joint's
// last-ending block; dragging a chip onto the joint's lane places one where it is dropped.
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

    Row {
        id: chipRow
        objectName: "chipRow"
        height: parent.height
        spacing: Theme.spacingSmall

        Repeater {
            model: RobotLibrary.joints

            PaletteChip {
                required property var modelData
                objectName: "paletteChip_" + modelData.id
                joint: modelData
                height: chipRow.height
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
