import QtQuick
import QtQuick.Controls.Basic
import TolvekArm
import Orvane.Common

// The modal robot model dialog: pick the model and edit its hardware description. It keeps no
// copies: every control shows RobotLibrary's current model and commits straight to it, which
// re-validates the plan at once. There is no apply step; "Reset hardware" restores the
// catalogue's definition of the current model, after asking, as one undo step.
Item {
    id: dialog

    property bool opened: false
    // The robot editor's controls are shown: texts, servos added, removed, reordered and
    // renamed, accents, gripper commands and rules.
    property bool editing: false
    // The axes a rule may name.
    readonly property var axes: (robot.joints ?? []).filter(j => j.role === "axis")

    readonly property var robot: RobotLibrary.currentModel
    // The field table's entries: captions, units and decimals.
    readonly property var fields: RobotLibrary.modelFields
    readonly property var ruleFields: RobotLibrary.ruleFields
    readonly property var constraints: robot.constraints ?? []
    // A PWM frequency the model's servos may not take: named, never refused.
    readonly property string pwmFrequencyWarning: {
        RobotLibrary.settingWarnings
        return RobotLibrary.settingWarning("", "pwmFrequencyHz")
    }

    // A frequency the chip cannot make from the oscillator (after the oscillator changed, or
    // from a file): the validator's finding, shown beside the fields.
    readonly property string pwmFrequencyProblem: {
        for (const issue of MovementPlan.issues) {
            if (issue.code === "pwm-frequency-unreachable")
                return issue.message
        }
        return ""
    }

    // The keyboard is the dialog's while it is open, so keys meant for the module underneath
    // (Delete on a selected block, say) do nothing; on close it goes back where it was.
    property Item focusBeforeOpen: null

    function open() {
        if (opened)
            return
        focusBeforeOpen = Window.activeFocusItem
        opened = true
        forceActiveFocus()
    }

    // Closing commits what is being typed, as leaving the field would: the dialog takes the
    // keyboard before it hands it back.
    function close() {
        if (!opened)
            return
        forceActiveFocus()
        opened = false
        const previous = focusBeforeOpen
        focusBeforeOpen = null
        if (previous && previous.visible && previous.enabled)
            previous.forceActiveFocus()
    }

    // The field being typed in, if any (the keyboard is inside it).
    function fieldBeingEdited() {
        for (let item = Window.activeFocusItem; item; item = item.parent) {
            const numberField = item as NumberField
            if (numberField)
                return numberField
        }
        return null
    }

    // "Reset hardware" asks first. The question borrows the keyboard from the field being typed
    // in without committing it: cancelling leaves the typed text to carry on with, resetting
    // drops it, so nothing typed before the reset is stored afterwards.
    property NumberField heldField: null

    // Asks before a user robot is deleted.
    function askDelete(robotId: string, robotName: string) {
        deleteQuestion.robotId = robotId
        deleteQuestion.robotName = robotName
        deleteQuestion.open()
    }

    function askReset() {
        heldField = fieldBeingEdited()
        if (heldField)
            heldField.holdEntry = true
        resetQuestion.open()
    }

    // Removing a servo (or a gripper command) that blocks use asks first; one that none uses
    // goes at once. Either way it is one undo step with its blocks and rules.
    property var pendingRemoval: null

    function askRemoveServo(jointId) {
        const count = RobotLibrary.blocksUsing(jointId)
        if (count === 0) {
            RobotLibrary.removeServo(jointId)
            return
        }
        pendingRemoval = { jointId: jointId, commandId: "", count: count,
                           name: RobotLibrary.jointName(jointId) }
        removeQuestion.open()
    }

    function askRemoveCommand(jointId, commandId, name) {
        const count = RobotLibrary.blocksUsing(jointId, commandId)
        if (count === 0) {
            RobotLibrary.removeGripperCommand(jointId, commandId)
            return
        }
        pendingRemoval = { jointId: jointId, commandId: commandId, count: count, name: name }
        removeQuestion.open()
    }

    function removePending() {
        const removal = pendingRemoval
        pendingRemoval = null
        if (!removal)
            return
        if (removal.commandId === "")
            RobotLibrary.removeServo(removal.jointId)
        else
            RobotLibrary.removeGripperCommand(removal.jointId, removal.commandId)
    }

    // "New robot…" asks which robot of the list to start from (the one shown is offered); the
    // project's robot becomes a copy of it under a new name, to edit at once.
    function startNewRobot() {
        newRobotChooser.open()
    }

    function newRobotFrom(sourceId: string, sourceName: string) {
        newRobotChooser.close()
        if (RobotLibrary.newRobot(sourceId, sourceName + " copy"))
            editing = true
    }

    // The user robot whose name is being typed in its list entry; "" for none.
    property string renamingId: ""
    // What the last rename, duplicate, export or import of the list came to, and whether that
    // is a refusal.
    property string storeMessage: ""
    property bool storeMessageIsProblem: false

    function tellStore(ok: bool, text: string) {
        storeMessageIsProblem = !ok
        storeMessage = ok ? text : text + ": " + RobotLibrary.robotStoreProblem
    }

    function robotIds() {
        const ids = []
        for (const robot of RobotLibrary.robots)
            ids.push(robot.id)
        return ids
    }

    // The robot of the list that is not among `ids`, or null.
    function robotAdded(ids) {
        for (const robot of RobotLibrary.robots) {
            if (!ids.includes(robot.id))
                return robot
        }
        return null
    }

    function robotNamed(robotId: string) {
        for (const robot of RobotLibrary.robots) {
            if (robot.id === robotId)
                return robot.name
        }
        return robotId
    }

    function renameEntry(robotId: string, name: string) {
        const ok = RobotLibrary.renameRobot(robotId, name)
        tellStore(ok, ok ? "Renamed to " + robotNamed(robotId) : "Not renamed")
        if (ok)
            renamingId = ""
    }

    function duplicateEntry(robotId: string) {
        const before = robotIds()
        const ok = RobotLibrary.duplicateRobot(robotId)
        const made = robotAdded(before)
        tellStore(ok, ok ? "Added " + (made ? made.name : "the copy") + " to your robots"
                         : "Not duplicated")
    }

    // Export and import go through the app's file panel; the folder last used is remembered.
    property string exportId: ""
    property string exportName: ""
    property string pendingExportPath: ""

    function chooseExport(robotId: string, robotName: string) {
        exportId = robotId
        exportName = robotName
        exportPanel.title = "Export " + robotName
        exportPanel.open(FileLocations.startFolder("robots", ""), robotId + ".json")
    }

    // Asks first before a file of that name is replaced; Cancel goes back to the panel.
    function exportTo(path: string) {
        if (FileLocations.exists(path)) {
            pendingExportPath = path
            replaceRobotQuestion.open()
            return
        }
        writeExport(path)
    }

    function writeExport(path: string) {
        exportPanel.close()
        const ok = RobotLibrary.exportRobot(exportId, path)
        if (ok)
            FileLocations.rememberFolder("robots", FileLocations.folderOf(path))
        tellStore(ok, ok ? "Exported " + exportName + " to " + path : "Not exported")
    }

    function chooseImport() {
        importPanel.open(FileLocations.startFolder("robots", ""), "")
    }

    // A file that is refused is named with the reader's message and its line.
    function importFrom(path: string) {
        importPanel.close()
        FileLocations.rememberFolder("robots", FileLocations.folderOf(path))
        const before = robotIds()
        const ok = RobotLibrary.importRobot(path)
        const made = robotAdded(before)
        const fileName = path.substring(path.lastIndexOf("/") + 1)
        tellStore(ok, ok ? "Imported " + (made ? made.name : fileName) + " into your robots"
                         : "Not imported " + fileName)
    }

    // A link of a list entry.
    component EntryLink: AppText {
        id: link

        property bool danger: false

        signal clicked()

        color: linkMouse.containsMouse ? (danger ? Theme.danger : Theme.accentBright) : Theme.textMuted
        font.pixelSize: Theme.fontTiny

        MouseArea {
            id: linkMouse
            anchors.fill: parent
            anchors.margins: -4
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: link.clicked()
        }
    }

    function releaseHeldField(discard) {
        const held = heldField
        heldField = null
        if (!held)
            return
        if (discard)
            held.discardEntry()
        held.holdEntry = false
    }

    // A field reached with Tab or Shift+Tab is scrolled into view with its caption.
    readonly property Item keyboardItem: Window.activeFocusItem
    onKeyboardItemChanged: {
        const field = fieldBeingEdited()
        if (field)
            config.reveal(field)
    }

    // Escape closes the dialog like "Done", also while a field is being typed in.
    Keys.onEscapePressed: close()

    // Input stops at once on close; the dialog stays drawn until it has faded out.
    enabled: opened
    visible: opened || opacity > 0
    opacity: opened ? 1 : 0
    Behavior on opacity {
        NumberAnimation { duration: 120 }
    }

    Rectangle {
        id: scrim
        objectName: "scrim"
        anchors.fill: parent
        color: "#000000"
        opacity: 0.55

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onClicked: mouse => {
                if (mouse.button === Qt.LeftButton)
                    dialog.close()
            }
            onWheel: wheel => wheel.accepted = true
        }
    }

    Rectangle {
        id: panel
        objectName: "dialogPanel"
        anchors.centerIn: parent
        width: Math.min(900, dialog.width - 80)
        height: Math.min(660, dialog.height - 60)
        radius: Theme.radiusLarge
        color: Theme.surface
        border.width: 1
        border.color: Theme.borderStrong

        // Clicks on empty parts of the panel stop here and never reach the scrim; one takes the
        // keyboard out of a field, which commits it as Return would.
        MouseArea {
            objectName: "panelBackground"
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onPressed: dialog.forceActiveFocus()
            onWheel: wheel => wheel.accepted = true
        }

        // Header.
        Item {
            id: header
            objectName: "dialogHeader"
            width: parent.width
            height: 62

            Column {
                x: Theme.spacingLarge
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                AppText {
                    objectName: "dialogTitle"
                    text: "Robot model"
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontTitle
                    font.bold: true
                }

                AppText {
                    text: "Hardware description used by the blocks, the validator and the generator"
                    color: Theme.textMuted
                    font.pixelSize: Theme.fontTiny
                }
            }

            LiveSwitch {
                objectName: "dialogLive"
                textWidth: 170
                anchors.right: closeButton.left
                anchors.rightMargin: Theme.spacing
                anchors.verticalCenter: parent.verticalCenter
            }

            AppButton {
                id: closeButton
                objectName: "closeButton"
                anchors.right: parent.right
                anchors.rightMargin: Theme.spacingLarge
                anchors.verticalCenter: parent.verticalCenter
                text: "Close"
                variant: "ghost"
                onClicked: dialog.close()
            }

            Rectangle {
                x: 1
                anchors.bottom: parent.bottom
                width: parent.width - 2
                height: 1
                color: Theme.border
            }
        }

        // Footer.
        Item {
            id: footer
            objectName: "dialogFooter"
            anchors.bottom: parent.bottom
            width: parent.width
            height: 56

            Rectangle {
                x: 1
                width: parent.width - 2
                height: 1
                color: Theme.border
            }

            AppText {
                objectName: "footerText"
                x: Theme.spacingLarge
                anchors.verticalCenter: parent.verticalCenter
                text: MovementPlan.blockCount > 0 ? "Changes revalidate the timeline immediately."
                                                  : "Timeline is empty."
                color: Theme.textMuted
                font.pixelSize: Theme.fontTiny
            }

            Row {
                anchors.right: parent.right
                anchors.rightMargin: Theme.spacingLarge
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                AppButton {
                    objectName: "newRobotButton"
                    text: "New robot…"
                    variant: "ghost"
                    onClicked: dialog.startNewRobot()
                }

                AppButton {
                    objectName: "editRobotButton"
                    text: dialog.editing ? "Stop editing" : "Edit robot"
                    variant: "secondary"
                    onClicked: dialog.editing = !dialog.editing
                }

                AppButton {
                    objectName: "resetButton"
                    text: "Reset hardware"
                    variant: "secondary"
                    // A robot that only the project carries has no kept settings to go back to.
                    enabled: dialog.robotIds().includes(RobotLibrary.currentModelId)
                    onClicked: dialog.askReset()
                }

                AppButton {
                    objectName: "doneButton"
                    text: "Done"
                    variant: "primary"
                    onClicked: dialog.close()
                }
            }
        }

        // Model list.
        Rectangle {
            id: modelList
            objectName: "modelList"
            x: 1
            y: header.height
            width: 232
            height: panel.height - header.height - footer.height
            color: Theme.surfaceAlt

            Rectangle {
                anchors.right: parent.right
                width: 1
                height: parent.height
                color: Theme.border
            }

            // The list scrolls once the user's robots outgrow it.
            Flickable {
                id: listScroll
                objectName: "modelListScroll"
                anchors.fill: parent
                anchors.rightMargin: 1
                contentWidth: width
                contentHeight: listColumn.height + 16
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                flickableDirection: Flickable.VerticalFlick

                // A click on the list's empty space takes the keyboard out of a field, as on the
                // rest of the panel.
                MouseArea {
                    width: listScroll.width
                    height: Math.max(listScroll.height, listScroll.contentHeight)
                    onPressed: dialog.forceActiveFocus()
                }

                Column {
                    id: listColumn
                    x: 8
                    y: 8
                    width: listScroll.width - 16
                    spacing: 4

                    // The factory robots, then the user's own. A factory robot is read-only: it can
                    // be duplicated (a user copy) and exported. A user robot can also be renamed in
                    // place and deleted (after asking).
                    Repeater {
                        model: RobotLibrary.robots

                        Rectangle {
                            id: entry

                            required property var modelData
                            readonly property bool selected: RobotLibrary.currentModelId === modelData.id
                            readonly property bool userRobot: modelData.userRobot === true
                            // qmllint disable unqualified
                            readonly property bool renaming: dialog.renamingId === modelData.id
                            // qmllint enable unqualified

                            objectName: "modelEntry_" + modelData.id
                            width: parent.width
                            height: 80
                            radius: Theme.radiusSmall
                            color: selected ? Theme.accentSoft
                                            : entryMouse.containsMouse ? Theme.surfaceHigh : "transparent"
                            border.width: selected ? 1 : 0
                            border.color: Theme.accent

                            MouseArea {
                                id: entryMouse
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: RobotLibrary.selectModel(entry.modelData.id)
                            }

                            Column {
                                x: 8
                                y: 9
                                width: parent.width - 16
                                spacing: 2
                                visible: !entry.renaming

                                AppText {
                                    objectName: "modelName"
                                    width: parent.width
                                    elide: Text.ElideRight
                                    text: entry.modelData.name
                                    color: entry.selected ? Theme.accentBright : Theme.textPrimary
                                    font.pixelSize: Theme.fontBody
                                    font.bold: true
                                }

                                AppText {
                                    objectName: "modelTagline"
                                    width: parent.width
                                    elide: Text.ElideRight
                                    text: entry.modelData.tagline
                                    color: Theme.textMuted
                                    font.pixelSize: Theme.fontTiny
                                }
                            }

                            // Renaming in place: Return stores the name (an empty one is refused
                            // and named below the list), Escape or leaving the field ends it.
                            Loader {
                                x: 8
                                y: 5
                                active: entry.renaming
                                // qmllint disable unqualified
                                sourceComponent: EditText {
                                    objectName: "renameField_" + entry.modelData.id
                                    label: "Name"
                                    fieldWidth: entry.width - 16
                                    text: entry.modelData.name
                                    Component.onCompleted: edit()
                                    onCommitted: text => dialog.renameEntry(entry.modelData.id, text)
                                    onCanceled: dialog.renamingId = ""
                                    onEditingChanged: if (!editing) dialog.renamingId = ""
                                    // qmllint enable unqualified
                                }
                            }

                            Row {
                                x: 8
                                anchors.bottom: parent.bottom
                                anchors.bottomMargin: 7
                                spacing: 12

                                // qmllint disable unqualified
                                EntryLink {
                                    objectName: "renameRobot_" + entry.modelData.id
                                    visible: entry.userRobot
                                    text: "Rename"
                                    onClicked: dialog.renamingId = entry.modelData.id
                                }

                                EntryLink {
                                    objectName: "duplicateRobot_" + entry.modelData.id
                                    text: "Duplicate"
                                    onClicked: dialog.duplicateEntry(entry.modelData.id)
                                }

                                EntryLink {
                                    objectName: "exportRobot_" + entry.modelData.id
                                    text: "Export…"
                                    onClicked: dialog.chooseExport(entry.modelData.id, entry.modelData.name)
                                }

                                // A project that uses a deleted robot keeps its copy.
                                EntryLink {
                                    objectName: "deleteRobot_" + entry.modelData.id
                                    visible: entry.userRobot
                                    text: "Delete"
                                    danger: true
                                    onClicked: dialog.askDelete(entry.modelData.id, entry.modelData.name)
                                }
                                // qmllint enable unqualified
                            }
                        }
                    }

                    AppButton {
                        objectName: "saveRobotButton"
                        width: parent.width
                        text: RobotLibrary.isUserRobot(RobotLibrary.currentModelId) ? "Save my robot"
                                                                                    : "Save as my robot"
                        tip: "Keep this robot, as it is set up now, in your own robots"
                        onClicked: RobotLibrary.saveCurrentRobot(RobotLibrary.currentModelName)
                    }

                    AppButton {
                        objectName: "importRobotButton"
                        width: parent.width
                        text: "Import robot…"
                        variant: "ghost"
                        tip: "Add a robot file someone shared to your own robots"
                        onClicked: dialog.chooseImport()
                    }

                    // What the last rename, duplicate, export or import came to.
                    AppText {
                        objectName: "robotStoreMessage"
                        width: parent.width
                        visible: text !== ""
                        wrapMode: Text.Wrap
                        text: dialog.storeMessage
                        color: dialog.storeMessageIsProblem ? Theme.danger : Theme.textMuted
                        font.pixelSize: Theme.fontTiny
                    }

                    Repeater {
                        model: RobotLibrary.skippedRobotFiles

                        AppText {
                            required property var modelData
                            objectName: "skippedRobotFile"
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: "Skipped " + modelData.fileName + ": " + modelData.problem
                            color: Theme.warning
                            font.pixelSize: Theme.fontTiny
                        }
                    }

                    Rectangle {
                        objectName: "moreModelsNote"
                        width: parent.width
                        height: 54
                        radius: Theme.radiusSmall
                        color: "transparent"
                        border.width: 1
                        border.color: Theme.border

                        AppText {
                            anchors.fill: parent
                            anchors.margins: 6
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            wrapMode: Text.WordWrap
                            text: "More robot models will\nappear here"
                            color: Theme.textMuted
                            font.pixelSize: Theme.fontTiny
                        }
                    }
                }
            }
        }

        // Configuration.
        Flickable {
            id: config
            objectName: "configArea"
            x: modelList.x + modelList.width
            y: header.height
            width: panel.width - x - 1
            height: modelList.height
            clip: true
            contentWidth: width
            contentHeight: configColumn.height
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds

            // Scrolls the least needed to show `item` (a field and the caption above it), when it
            // is in this area.
            function reveal(item) {
                let inside = false
                for (let p = item; p && !inside; p = p.parent)
                    inside = p === configColumn
                if (!inside)
                    return
                const margin = Theme.spacing
                const box = item.mapToItem(configColumn, 0, 0, item.width, item.height)
                const top = box.y - margin
                const bottom = box.y + box.height + margin
                if (top < contentY)
                    contentY = Math.max(0, top)
                else if (bottom > contentY + height)
                    contentY = Math.max(0, Math.min(bottom - height, contentHeight - height))
            }

            ScrollBar.vertical: ScrollBar {
                objectName: "configScrollBar"
                policy: config.contentHeight > config.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            // Empty space between the controls: a click takes the keyboard out of a field (a
            // flick does not).
            MouseArea {
                objectName: "configBackground"
                width: config.contentWidth
                height: Math.max(config.contentHeight, config.height)
                onClicked: dialog.forceActiveFocus()
            }

            Column {
                id: configColumn
                objectName: "configColumn"

                // Width of texts, flows, headers and rows.
                readonly property real itemWidth: width - 2 * padding

                width: config.width
                padding: Theme.spacingLarge
                spacing: Theme.spacing

                AppText {
                    objectName: "modelDescription"
                    width: configColumn.itemWidth
                    wrapMode: Text.WordWrap
                    text: dialog.robot.description ?? ""
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSmall
                    lineHeight: 1.3
                }

                Flow {
                    objectName: "specChips"
                    width: configColumn.itemWidth
                    spacing: 8

                    Repeater {
                        model: [
                            "Controller: " + (dialog.robot.controller ?? ""),
                            "Driver: " + (dialog.robot.driver ?? ""),
                            "Servos: " + (dialog.robot.servoType ?? ""),
                            "Bus: " + (dialog.robot.bus ?? "")
                        ]

                        Rectangle {
                            required property string modelData

                            width: specText.implicitWidth + 20
                            height: 24
                            radius: Theme.radiusSmall
                            color: Theme.surfaceAlt
                            border.width: 1
                            border.color: Theme.border

                            AppText {
                                id: specText
                                anchors.centerIn: parent
                                text: parent.modelData
                                color: Theme.textSecondary
                                font.pixelSize: Theme.fontTiny
                            }
                        }
                    }
                }

                // The robot's own texts, and the one target the sketch supports.
                Column {
                    objectName: "robotFields"
                    visible: dialog.editing
                    width: configColumn.itemWidth
                    spacing: Theme.spacing

                    Flow {
                        width: parent.width
                        spacing: Theme.spacing

                        EditText {
                            objectName: "robotNameField"
                            label: "Name"
                            fieldWidth: 200
                            text: dialog.robot.name ?? ""
                            onCommitted: t => RobotLibrary.setRobotText("name", t)
                        }

                        EditText {
                            objectName: "robotTaglineField"
                            label: "Tagline"
                            fieldWidth: 240
                            text: dialog.robot.tagline ?? ""
                            onCommitted: t => RobotLibrary.setRobotText("tagline", t)
                        }

                        EditText {
                            objectName: "servoTypeField"
                            label: "Servo type"
                            fieldWidth: 120
                            text: dialog.robot.servoType ?? ""
                            onCommitted: t => RobotLibrary.setRobotText("servoType", t)
                        }

                        EditText {
                            objectName: "robotDescriptionField"
                            label: "Description"
                            fieldWidth: Math.min(560, configColumn.itemWidth)
                            text: dialog.robot.description ?? ""
                            onCommitted: t => RobotLibrary.setRobotText("description", t)
                        }
                    }

                    AppText {
                        objectName: "boardNote"
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: "The board and the expander stay an Arduino Uno with a PCA9685: the one target the sketch supports."
                        color: Theme.textMuted
                        font.pixelSize: Theme.fontTiny
                    }
                }

                SectionHeader {
                    width: configColumn.itemWidth
                    text: "PWM driver"
                    hint: "Shared by every servo on this arm"
                }

                Row {
                    spacing: Theme.spacingLarge

                    NumberField {
                        objectName: "i2cAddressField"
                        label: dialog.fields.i2cAddress.label
                        fieldWidth: 80
                        hex: true
                        from: RobotLibrary.rangeFrom("i2cAddress")
                        to: RobotLibrary.rangeTo("i2cAddress")
                        value: dialog.robot.i2cAddress ?? 0x40
                        onCommitted: v => RobotLibrary.setModelProperty("i2cAddress", Numbers.whole(v))
                    }

                    NumberField {
                        objectName: "pwmFrequencyField"
                        label: dialog.fields.pwmFrequencyHz.label
                        fieldWidth: 80
                        suffix: dialog.fields.pwmFrequencyHz.unit
                        // Only what the chip can make from the oscillator.
                        from: RobotLibrary.pwmFrequencyFrom
                        to: RobotLibrary.pwmFrequencyTo
                        value: dialog.robot.pwmFrequencyHz ?? 0
                        warn: dialog.pwmFrequencyProblem !== "" || dialog.pwmFrequencyWarning !== ""
                        warnColor: dialog.pwmFrequencyProblem !== "" ? Theme.danger : Theme.warning
                        onCommitted: v => RobotLibrary.setModelProperty("pwmFrequencyHz", Numbers.whole(v))
                    }

                    NumberField {
                        objectName: "oscillatorField"
                        label: dialog.fields.oscillatorHz.label
                        fieldWidth: 98
                        suffix: dialog.fields.oscillatorHz.unit
                        from: RobotLibrary.rangeFrom("oscillatorHz")
                        to: RobotLibrary.rangeTo("oscillatorHz")
                        value: dialog.robot.oscillatorHz ?? 0
                        onCommitted: v => RobotLibrary.setModelProperty("oscillatorHz", Numbers.whole(v))
                    }

                    NumberField {
                        objectName: "naturalSpeedField"
                        label: dialog.fields.naturalSecondsPer60Deg.label
                        fieldWidth: 92
                        decimals: dialog.fields.naturalSecondsPer60Deg.decimals
                        suffix: dialog.fields.naturalSecondsPer60Deg.unit
                        from: RobotLibrary.rangeFrom("naturalSecondsPer60Deg")
                        to: RobotLibrary.rangeTo("naturalSecondsPer60Deg")
                        maxDecimals: -1 // shown as stored
                        entryDecimals: -1 // stored as typed
                        value: dialog.robot.naturalSecondsPer60Deg ?? 0
                        onCommitted: v => RobotLibrary.setModelProperty("naturalSecondsPer60Deg", v)
                    }
                }

                AppText {
                    objectName: "pwmFrequencyProblem"
                    width: configColumn.itemWidth
                    visible: text !== ""
                    wrapMode: Text.WordWrap
                    text: dialog.pwmFrequencyProblem !== "" ? "⚠ " + dialog.pwmFrequencyProblem : ""
                    color: Theme.danger
                    font.pixelSize: Theme.fontTiny
                    font.bold: true
                }

                AppText {
                    objectName: "pwmFrequencyWarning"
                    width: configColumn.itemWidth
                    visible: text !== ""
                    wrapMode: Text.WordWrap
                    text: dialog.pwmFrequencyWarning !== "" ? "⚠ " + dialog.pwmFrequencyWarning : ""
                    color: Theme.warning
                    font.pixelSize: Theme.fontTiny
                    font.bold: true
                }

                Item {
                    objectName: "pwmDriverCodeSelector"
                    width: configColumn.itemWidth
                    height: 42

                    AppText {
                        text: dialog.fields.pwmDriverCode.label
                        color: Theme.textMuted
                        font.pixelSize: Theme.fontTiny
                    }

                    Row {
                        anchors.bottom: parent.bottom
                        spacing: 4

                        // On the directive, see the note on the motion profile toggles.
                        // qmllint disable unqualified
                        Repeater {
                            model: [
                                { text: "Adafruit PWM Servo Driver library", code: "adafruit-library" },
                                { text: "Built in (no library to install)", code: "built-in" }
                            ]

                            Rectangle {
                                id: driverToggle

                                required property var modelData
                                readonly property bool active: dialog.robot.pwmDriverCode === modelData.code

                                objectName: "pwmDriverCode_" + modelData.code
                                width: driverLabel.implicitWidth + 2 * Theme.spacing
                                height: 26
                                radius: Theme.radiusSmall
                                color: active ? Theme.accentSoft
                                              : driverMouse.containsMouse ? Theme.surfaceHover : Theme.surfaceAlt
                                border.width: 1
                                border.color: active ? Theme.accent : Theme.border

                                AppText {
                                    id: driverLabel
                                    anchors.centerIn: parent
                                    text: driverToggle.modelData.text
                                    color: driverToggle.active ? Theme.accentBright : Theme.textSecondary
                                    font.pixelSize: Theme.fontSmall
                                    font.bold: driverToggle.active
                                }

                                MouseArea {
                                    id: driverMouse
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: RobotLibrary.setModelProperty("pwmDriverCode",
                                                                             driverToggle.modelData.code)
                                }
                            }
                        }
                        // qmllint enable unqualified
                    }
                }

                AppText {
                    objectName: "pwmDriverCodeNote"
                    width: configColumn.itemWidth
                    wrapMode: Text.WordWrap
                    text: dialog.robot.pwmDriverCode === "built-in"
                          ? "The sketch carries its own small PCA9685 driver and builds with nothing but the Arduino core."
                          : "The sketch includes the Adafruit library: install it and its dependency Adafruit BusIO with the Arduino Library Manager."
                    color: Theme.textMuted
                    font.pixelSize: Theme.fontTiny
                    lineHeight: 1.25
                }

                SectionHeader {
                    width: configColumn.itemWidth
                    text: "Startup and motion"
                    hint: "How the sequence begins and how servos travel"
                }

                Column {
                    width: configColumn.itemWidth
                    spacing: 8

                    AppCheckBox {
                        objectName: "homingCheck"
                        text: dialog.fields.startupHoming.label
                        checked: !!dialog.robot.startupHoming
                        onToggled: RobotLibrary.setModelProperty("startupHoming", checked)
                    }

                    AppText {
                        objectName: "homingExplanation"
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: dialog.robot.startupHoming
                              ? "The arm is moved to the start angles below before the timeline runs. The start delay doubles as the settling time."
                              : "No channel is driven until a servo's first movement, so the arm keeps whatever pose it is already in. The start angles below are still what the planner validates against."
                        color: Theme.textMuted
                        font.pixelSize: Theme.fontTiny
                        lineHeight: 1.25
                    }

                    Row {
                        spacing: Theme.spacingLarge

                        NumberField {
                            objectName: "startDelayField"
                            label: dialog.fields.startDelayMs.label
                            fieldWidth: 80
                            suffix: dialog.fields.startDelayMs.unit
                            from: RobotLibrary.rangeFrom("startDelayMs")
                            to: RobotLibrary.rangeTo("startDelayMs")
                            value: dialog.robot.startDelayMs ?? 0
                            onCommitted: v => RobotLibrary.setModelProperty("startDelayMs", Numbers.whole(v))
                        }

                        NumberField {
                            objectName: "holdRefreshField"
                            label: dialog.fields.holdRefreshMs.label
                            fieldWidth: 80
                            suffix: dialog.fields.holdRefreshMs.unit
                            from: RobotLibrary.rangeFrom("holdRefreshMs")
                            to: RobotLibrary.rangeTo("holdRefreshMs")
                            value: dialog.robot.holdRefreshMs ?? 0
                            onCommitted: v => RobotLibrary.setModelProperty("holdRefreshMs", Numbers.whole(v))
                        }

                        Item {
                            objectName: "motionProfileSelector"
                            width: 190
                            height: 42

                            AppText {
                                text: dialog.fields.motionProfile.label
                                color: Theme.textMuted
                                font.pixelSize: Theme.fontTiny
                            }

                            Row {
                                anchors.bottom: parent.bottom
                                spacing: 4

                                // The delegates of this document read the ids around them. Qt 6.4's
                                // linter accepts that only in a document marked `pragma
                                // ComponentBehavior: Bound`, and the Loader of Qt 6.4 cannot create
                                // the inline components of such a document, which this one has (the
                                // difference fields of a constraint).
                                // qmllint disable unqualified
                                Repeater {
                                    model: [
                                        { text: "Eased", profile: "easeInOut" },
                                        { text: "Linear", profile: "linear" }
                                    ]

                                    Rectangle {
                                        id: toggle

                                        required property var modelData
                                        readonly property bool active: dialog.robot.motionProfile === modelData.profile

                                        objectName: "profile_" + modelData.profile
                                        width: 74
                                        height: 26
                                        radius: Theme.radiusSmall
                                        color: active ? Theme.accentSoft
                                                      : toggleMouse.containsMouse ? Theme.surfaceHover : Theme.surfaceAlt
                                        border.width: 1
                                        border.color: active ? Theme.accent : Theme.border

                                        AppText {
                                            anchors.centerIn: parent
                                            text: toggle.modelData.text
                                            color: toggle.active ? Theme.accentBright : Theme.textSecondary
                                            font.pixelSize: Theme.fontSmall
                                            font.bold: toggle.active
                                        }

                                        MouseArea {
                                            id: toggleMouse
                                            anchors.fill: parent
                                            hoverEnabled: true
                                            cursorShape: Qt.PointingHandCursor
                                            onClicked: RobotLibrary.setModelProperty("motionProfile",
                                                                                     toggle.modelData.profile)
                                        }
                                    }
                                }
                                // qmllint enable unqualified
                            }
                        }
                    }

                    AppCheckBox {
                        objectName: "releaseCheck"
                        text: dialog.fields.releaseAfterSequence.label
                        checked: !!dialog.robot.releaseAfterSequence
                        onToggled: RobotLibrary.setModelProperty("releaseAfterSequence", checked)
                    }

                    AppCheckBox {
                        objectName: "liveSilenceCheck"
                        text: "Cut PWM when Live stops or the link falls silent for 500 ms (else hold the pose)"
                        checked: !!dialog.robot.liveSilenceRelease
                        onToggled: RobotLibrary.setModelProperty("liveSilenceRelease", checked)
                    }
                }

                SectionHeader {
                    width: configColumn.itemWidth
                    text: "Servo channels and calibration"
                    hint: "Each servo is calibrated independently"
                }

                // Counted rather than listed, so an edit refreshes the rows instead of
                // rebuilding them (which would drop the focus of the field being edited).
                // On the directive, see the note on the motion profile toggles.
                // qmllint disable unqualified
                Repeater {
                    objectName: "jointRows"
                    model: RobotLibrary.joints.length

                    JointConfigRow {
                        required property int index

                        objectName: "jointRow_" + (joint.id ?? index)
                        width: configColumn.itemWidth
                        joint: RobotLibrary.joints[index] ?? ({})
                        editing: dialog.editing
                        position: index
                        servoCount: RobotLibrary.joints.length
                        onRemoveRequested: dialog.askRemoveServo(joint.id)
                        onCommandRemoveRequested: (commandId, name) => dialog.askRemoveCommand(joint.id, commandId, name)
                    }
                }
                // qmllint enable unqualified

                Row {
                    objectName: "addServoButtons"
                    visible: dialog.editing
                    spacing: 8

                    AppButton {
                        objectName: "addAxisButton"
                        text: "Add axis"
                        enabled: RobotLibrary.joints.length < RobotLibrary.maxServos
                        onClicked: RobotLibrary.addServo("axis")
                    }

                    AppButton {
                        objectName: "addGripperButton"
                        text: "Add gripper"
                        enabled: RobotLibrary.joints.length < RobotLibrary.maxServos
                        onClicked: RobotLibrary.addServo("gripper")
                    }

                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: RobotLibrary.joints.length + " of " + RobotLibrary.maxServos
                              + " PCA9685 outputs used"
                        color: Theme.textMuted
                        font.pixelSize: Theme.fontTiny
                    }
                }

                SectionHeader {
                    width: configColumn.itemWidth
                    text: "Mechanical constraints"
                    hint: "Re-tune once the real arm is measured"
                }

                // On the directive, see the note on the motion profile toggles.
                // qmllint disable unqualified
                Repeater {
                    objectName: "constraintRows"
                    model: dialog.constraints.length

                    Rectangle {
                        id: constraintRow

                        required property int index
                        readonly property var constraint: dialog.constraints[index] ?? ({})
                        readonly property bool tunable: constraint.type === "angleDifference"
                        // Minimum above maximum (from a file): no pose keeps the rule.
                        readonly property bool bandReversed: tunable
                            && constraint.minDifference > constraint.maxDifference

                        objectName: "constraintRow_" + (constraint.id ?? index)
                        width: configColumn.itemWidth
                        height: (tunable ? 92 : 52) + (dialog.editing ? 40 : 0)
                        radius: Theme.radiusSmall
                        color: Theme.surfaceAlt
                        border.width: 1
                        border.color: Theme.border

                        TextMetrics {
                            id: minCaption
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontTiny
                            text: dialog.ruleFields.minDifference.label
                        }

                        TextMetrics {
                            id: maxCaption
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontTiny
                            text: dialog.ruleFields.maxDifference.label
                        }

                        Column {
                            x: Theme.spacing
                            y: Theme.spacing
                            width: parent.width - 2 * Theme.spacing
                            spacing: 8

                            Row {
                                spacing: Theme.spacing

                                AppCheckBox {
                                    objectName: "constraintCheck"
                                    text: constraintRow.constraint.title ?? ""
                                    checked: !!constraintRow.constraint.enabled
                                    onToggled: RobotLibrary.setConstraintProperty(constraintRow.constraint.id,
                                                                                  "enabled", checked)
                                }

                                AppText {
                                    objectName: "constraintDescription"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: constraintRow.constraint.description ?? ""
                                    color: Theme.textMuted
                                    mono: true
                                    font.pixelSize: Theme.fontTiny
                                }
                            }

                            // The ordering rule only switches on and off: it has no numbers to
                            // show, so these fields are not even made for it.
                            Loader {
                                active: constraintRow.tunable
                                visible: active
                                sourceComponent: Row {
                                    objectName: "differenceFields"
                                    spacing: Theme.spacingLarge
                                    enabled: !!constraintRow.constraint.enabled
                                    opacity: enabled ? 1 : 0.45

                                    NumberField {
                                        objectName: "minDifferenceField"
                                        // The caption is wider than the field: keep it clear
                                        // of the next field's caption.
                                        width: Math.max(fieldWidth, minCaption.advanceWidth)
                                        label: dialog.ruleFields.minDifference.label
                                        fieldWidth: 72
                                        suffix: dialog.ruleFields.minDifference.unit
                                        // Never above the maximum: such a band would hold
                                        // for no pose.
                                        from: RobotLibrary.rangeFrom("minDifference")
                                        to: Math.min(RobotLibrary.rangeTo("minDifference"),
                                                     constraintRow.constraint.maxDifference ?? 180)
                                        warn: constraintRow.bandReversed
                                        maxDecimals: 1 // degrees, to a tenth
                                        entryDecimals: 1
                                        value: constraintRow.constraint.minDifference ?? 0
                                        onCommitted: v => RobotLibrary.setConstraintProperty(
                                                         constraintRow.constraint.id, "minDifference", v)
                                    }

                                    NumberField {
                                        objectName: "maxDifferenceField"
                                        width: Math.max(fieldWidth, maxCaption.advanceWidth)
                                        label: dialog.ruleFields.maxDifference.label
                                        fieldWidth: 72
                                        suffix: dialog.ruleFields.maxDifference.unit
                                        from: Math.max(RobotLibrary.rangeFrom("maxDifference"),
                                                       constraintRow.constraint.minDifference ?? 0)
                                        to: RobotLibrary.rangeTo("maxDifference")
                                        warn: constraintRow.bandReversed
                                        maxDecimals: 1 // degrees, to a tenth
                                        entryDecimals: 1
                                        value: constraintRow.constraint.maxDifference ?? 0
                                        onCommitted: v => RobotLibrary.setConstraintProperty(
                                                         constraintRow.constraint.id, "maxDifference", v)
                                    }
                                }
                            }

                            // The rule's type and its two axes, and its removal.
                            Loader {
                                active: dialog.editing
                                visible: active
                                sourceComponent: Row {
                                    id: ruleEditor
                                    objectName: "ruleEditor"
                                    spacing: 6

                                    readonly property var rule: constraintRow.constraint

                                    function reshape(type, a, b) {
                                        RobotLibrary.editRule(rule.id, type, a, b)
                                    }

                                    AppButton {
                                        objectName: "ruleTypeButton"
                                        implicitWidth: 110
                                        text: ruleEditor.rule.type === "angleDifference" ? "Spread band" : "Order rule"
                                        tip: "Switch between a spread band and an order rule"
                                        onClicked: ruleEditor.reshape(ruleEditor.rule.type === "angleDifference"
                                                                          ? "angleOrder" : "angleDifference",
                                                                      ruleEditor.rule.jointA, ruleEditor.rule.jointB)
                                    }

                                    Repeater {
                                        model: [ "jointA", "jointB" ]

                                        AppButton {
                                            id: jointPick

                                            required property string modelData
                                            required property int index
                                            objectName: "rulePick_" + modelData
                                            implicitWidth: 100
                                            text: (index === 0 ? "A: " : "B: ")
                                                  + RobotLibrary.jointName(constraintRow.constraint[modelData] ?? "")
                                            tip: "Next axis"
                                            // The next axis that keeps the two apart.
                                            onClicked: {
                                                const rule = constraintRow.constraint
                                                const names = dialog.axes.map(j => j.id)
                                                const other = rule[index === 0 ? "jointB" : "jointA"]
                                                let at = names.indexOf(rule[modelData])
                                                for (let step = 0; step < names.length; ++step) {
                                                    at = (at + 1) % names.length
                                                    if (names[at] !== other)
                                                        break
                                                }
                                                RobotLibrary.editRule(rule.id, rule.type,
                                                                      index === 0 ? names[at] : rule.jointA,
                                                                      index === 0 ? rule.jointB : names[at])
                                            }
                                        }
                                    }

                                    AppButton {
                                        objectName: "removeRuleButton"
                                        text: "Remove rule"
                                        danger: true
                                        variant: "ghost"
                                        onClicked: RobotLibrary.removeRule(constraintRow.constraint.id)
                                    }
                                }
                            }
                        }
                    }
                }
                // qmllint enable unqualified

                Row {
                    objectName: "addRuleButtons"
                    visible: dialog.editing
                    spacing: 8

                    AppButton {
                        objectName: "addSpreadButton"
                        text: "Add spread band"
                        enabled: dialog.axes.length >= 2
                        onClicked: RobotLibrary.addRule("angleDifference", dialog.axes[0].id, dialog.axes[1].id)
                    }

                    AppButton {
                        objectName: "addOrderButton"
                        text: "Add order rule"
                        enabled: dialog.axes.length >= 2
                        onClicked: RobotLibrary.addRule("angleOrder", dialog.axes[0].id, dialog.axes[1].id)
                    }
                }

                Item {
                    width: 1
                    height: Theme.spacing
                }
            }
        }
    }

    ConfirmDialog {
        id: removeQuestion
        objectName: "removeQuestion"
        anchors.fill: parent
        readonly property var removal: dialog.pendingRemoval ?? ({})
        title: "Remove " + (removal.name ?? "") + " and "
               + (removal.count === 1 ? "its block?" : "its " + (removal.count ?? 0) + " blocks?")
        text: removal.commandId
              ? "The blocks that use this command go with it. Undo brings them back."
              : "The blocks that move this servo and the rules that name it go with it. Undo brings them back."
        acceptText: "Remove"
        cancelText: "Cancel"
        onAccepted: dialog.removePending()
        onCanceled: dialog.pendingRemoval = null
    }

    ConfirmDialog {
        id: deleteQuestion

        property string robotId: ""
        property string robotName: ""

        objectName: "deleteRobotQuestion"
        anchors.fill: parent
        title: "Delete " + Texts.unbroken(robotName) + " from your robots?"
        text: "Its robot file is deleted. Projects that use this robot keep their copy of it."
        acceptText: "Delete robot"
        cancelText: "Cancel"
        onAccepted: RobotLibrary.deleteRobot(robotId)
    }

    ConfirmDialog {
        id: resetQuestion
        objectName: "resetQuestion"
        anchors.fill: parent
        // The model's name stays on one line.
        title: "Reset every hardware setting of " + Texts.unbroken(RobotLibrary.currentModelName)
               + " to its defaults?"
        text: RobotLibrary.isUserRobot(RobotLibrary.currentModelId)
              ? "The bus, start-up and motion settings, every servo's channel, limits and calibration, and the mechanical rules go back to the values of your saved robot. Undo brings your settings back."
              : "The bus, start-up and motion settings, every servo's channel, limits and calibration, and the mechanical rules go back to the catalogue's values. Undo brings your settings back."
        acceptText: "Reset hardware"
        cancelText: "Cancel"
        onAccepted: {
            dialog.releaseHeldField(true)
            RobotLibrary.resetHardwareToDefaults()
        }
        onCanceled: dialog.releaseHeldField(false)
    }

    // Over the whole window, like the shell's panels.
    FilePanel {
        id: exportPanel
        objectName: "exportRobotPanel"
        parent: dialog.Window.contentItem
        z: 2050
        anchors.fill: parent
        mode: "save"
        nameFilters: ["*.json"]
        filterLabel: "Robot files (*.json)"
        defaultSuffix: "json"
        onAccepted: path => dialog.exportTo(path)
        onFailed: message => dialog.tellStore(false, message)
    }

    FilePanel {
        id: importPanel
        objectName: "importRobotPanel"
        parent: dialog.Window.contentItem
        z: 2050
        anchors.fill: parent
        mode: "open"
        title: "Import robot"
        nameFilters: ["*.json"]
        filterLabel: "Robot files (*.json)"
        onAccepted: path => dialog.importFrom(path)
        onFailed: message => dialog.tellStore(false, message)
    }

    // Over the export panel: Cancel goes back to it, with the name as typed.
    ConfirmDialog {
        id: replaceRobotQuestion
        objectName: "replaceRobotQuestion"
        parent: dialog.Window.contentItem
        z: 2100
        anchors.fill: parent
        title: "Replace " + dialog.pendingExportPath.substring(dialog.pendingExportPath.lastIndexOf("/") + 1) + "?"
        text: "A file of that name is already in " + FileLocations.folderOf(dialog.pendingExportPath)
              + ". Replacing it overwrites what it holds."
        acceptText: "Replace"
        cancelText: "Cancel"
        onAccepted: {
            const path = dialog.pendingExportPath
            dialog.pendingExportPath = ""
            dialog.writeExport(path)
        }
        onCanceled: dialog.pendingExportPath = ""
    }

    // "New robot…": which robot of the list the new one starts from.
    NewRobotChooser {
        id: newRobotChooser
        objectName: "newRobotChooser"
        anchors.fill: parent
        onChosen: (robotId, robotName) => dialog.newRobotFrom(robotId, robotName)
    }
}
