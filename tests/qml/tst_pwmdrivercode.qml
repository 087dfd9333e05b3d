import QtQuick
import QtTest
import TolvekArm
import Orvane
import Orvane.Nav

// The PWM driver code: its choice in the robot model dialog, clicked as a user does, the sketch
// and the undo step that follow, what the library refuses, and the "Before you upload" card of
// each choice.
Item {
    id: root
    width: 1120
    height: 700

    SignalSpy {
        id: modelSpy
        target: RobotLibrary
        signalName: "currentModelChanged"
    }

    TestCase {
        id: dialogCase
        name: "PwmDriverCodeDialog"
        when: windowShown

        readonly property Component dialogComponent: Component { RobotModelDialog {} }
        property var dialog: null

        function init() {
            RobotLibrary.resetHardwareToDefaults()
            MovementPlan.clear()
            MovementPlan.loadExample()
            Sketch.clearCode()
            dialog = createTemporaryObject(dialogComponent, root, { width: root.width, height: root.height })
            verify(dialog)
            dialog.open()
            tryCompare(dialog, "opacity", 1)
        }

        function item(name) {
            const found = findChild(dialog, name)
            verify(found, name)
            return found
        }

        function clickItem(target) {
            const area = item("configArea")
            const p = target.mapToItem(area.contentItem, 0, 0)
            area.contentY = Math.max(0, Math.min(p.y - 20, area.contentHeight - area.height))
            mouseClick(target, target.width / 2, target.height / 2)
        }

        function test_theChoiceChangesTheSketch() {
            const library = item("pwmDriverCode_adafruit-library")
            const builtIn = item("pwmDriverCode_built-in")
            compare(RobotLibrary.currentModel.pwmDriverCode, "adafruit-library")
            compare([library.active, builtIn.active], [true, false])
            verify(item("pwmDriverCodeNote").text.indexOf("Library Manager") >= 0)

            Sketch.regenerateCode()
            modelSpy.clear()
            clickItem(builtIn)
            compare(modelSpy.count, 1)
            compare(RobotLibrary.currentModel.pwmDriverCode, "built-in")
            compare([library.active, builtIn.active], [false, true])
            compare(String(builtIn.color), String(Theme.accentSoft))
            verify(item("pwmDriverCodeNote").text.indexOf("nothing but the Arduino core") >= 0)
            compare(Sketch.codeUpToDate, false)
            compare(ProjectDocument.undoText, "Undo: change PWM driver code")
            Sketch.regenerateCode()
            verify(Sketch.generatedCode.indexOf("class Pca9685Driver {") >= 0)
            verify(Sketch.generatedCode.indexOf("pwmDriver.setPrescale(PWM_DRIVER_PRESCALE);") >= 0)
            compare(Sketch.generatedCode.indexOf("Adafruit"), -1)

            ProjectDocument.undo()
            compare(RobotLibrary.currentModel.pwmDriverCode, "adafruit-library")
            compare([library.active, builtIn.active], [true, false])
            clickItem(builtIn)
            clickItem(library)
            compare(RobotLibrary.currentModel.pwmDriverCode, "adafruit-library")
            Sketch.regenerateCode()
            verify(Sketch.generatedCode.indexOf("#include <Adafruit_PWMServoDriver.h>") >= 0)
            compare(Sketch.generatedCode.indexOf("Pca9685Driver"), -1)
        }

        function test_theLibraryRefusesOtherValues_data() {
            return [
                { tag: "unknown text", value: "builtin" },
                { tag: "upper case", value: "BUILT-IN" },
                { tag: "empty", value: "" },
                { tag: "number", value: 1 },
                { tag: "flag", value: true },
                { tag: "nothing", value: undefined }
            ]
        }

        function test_theLibraryRefusesOtherValues(data) {
            RobotLibrary.setModelProperty("pwmDriverCode", "built-in")
            modelSpy.clear()
            RobotLibrary.setModelProperty("pwmDriverCode", data.value)
            compare(modelSpy.count, 0)
            compare(RobotLibrary.currentModel.pwmDriverCode, "built-in")
        }

        function test_resetHardwareGoesBackToTheLibrary() {
            clickItem(item("pwmDriverCode_built-in"))
            RobotLibrary.resetHardwareToDefaults()
            compare(RobotLibrary.currentModel.pwmDriverCode, "adafruit-library")
            verify(item("pwmDriverCode_adafruit-library").active)
        }
    }

    TestCase {
        id: cardCase
        name: "PwmDriverCodeUploadCard"
        when: windowShown
        width: 640
        height: 440
        visible: true

        Component {
            id: appComponent
            App {}
        }

        function test_theCardFollowsTheChoice() {
            RobotLibrary.resetHardwareToDefaults()
            CodeView.uploadCardExpanded = true
            const window = createTemporaryObject(appComponent, cardCase)
            verify(window)
            waitForRendering(window.contentItem)
            MovementPlan.loadExample()
            const nav = name => findChild(window.contentItem, name)
            mouseClick(nav("navBlocks"))
            mouseClick(nav("navCode"))
            compare(Navigation.currentModule, "code")
            const module = findChild(window.contentItem, "codeModule")
            const fact = part => findChild(findChild(module, "fact_library"), part).text

            compare(fact("factValue"), "Adafruit PWM Servo Driver Library")
            verify(fact("factDetail").indexOf("Adafruit BusIO") >= 0)

            RobotLibrary.setModelProperty("pwmDriverCode", "built-in")
            compare(fact("factValue"), "No library to install")
            compare(fact("factDetail"), "The sketch carries its own PCA9685 driver and builds with the Arduino core alone.")
            compare(CodeView.uploadSummary, "Arduino Uno · No library to install · 115200 baud · I2C 0x40")

            RobotLibrary.setModelProperty("pwmDriverCode", "adafruit-library")
            compare(fact("factValue"), "Adafruit PWM Servo Driver Library")
            RobotLibrary.resetHardwareToDefaults()
            MovementPlan.clear()
        }
    }
}
