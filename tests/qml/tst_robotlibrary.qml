import QtQuick
import QtTest
import TolvekArm

TestCase {
    name: "RobotLibrary"

    SignalSpy {
        id: modelSpy
        target: RobotLibrary
        signalName: "currentModelChanged"
    }

    function init() {
        RobotLibrary.resetHardwareToDefaults()
        modelSpy.clear()
    }

    function jointField(jointId, key) {
        return RobotLibrary.joint(jointId)[key]
    }

    function test_demoModel() {
        const m = RobotLibrary.currentModel
        compare(m.id, "tolvek-arm-demo")
        compare(m.name, "Tolvek-Arm Demo")
        compare(m.tagline, "3-axis arm + servo gripper")
        compare(m.controller, "Arduino Uno")
        compare(m.driver, "PCA9685 (16-channel I2C PWM expander)")
        compare(m.servoType, "MG996R")
        compare(m.bus, "I2C (Wire)")
        compare(m.image, "")
        compare([m.i2cAddress, m.pwmFrequencyHz, m.oscillatorHz, m.startDelayMs, m.holdRefreshMs],
                [64, 50, 27000000, 1000, 1000])
        compare([m.startupHoming, m.releaseAfterSequence], [false, false])
        compare([m.naturalSecondsPer60Deg, m.minDuration, m.maxDuration], [0.17, 0.05, 60])
        compare(m.motionProfile, "easeInOut")
        compare(m.joints.map(j => j.id), ["axis1", "axis2", "axis3", "gripper"])
        compare(m.joints.map(j => j.channel), [0, 1, 2, 3])
        compare(m.joints.map(j => j.homeAngle), [90, 60, 120, 90])
        compare(m.joints.map(j => j.inverted), [false, false, true, false])
        compare(m.joints.map(j => j.accent), ["#A78BFA", "#7C9CF5", "#4FD1C5", "#E9A14B"])
        compare(m.joints[3].mechMax, 90)
        compare(m.joints[0].commands, undefined)
        compare(m.joints[3].commands.map(c => c.id + "=" + c.angle), ["grip=0", "release=90"])
        compare(m.constraints.map(c => c.id), ["axis2-axis3-difference", "axis2-not-above-axis3"])
        compare(m.constraints[0].description, "40° ≤ |Axis-2 − Axis-3| ≤ 140°")
        compare(m.constraints[1].minDifference, undefined)
        compare(RobotLibrary.currentModelId, "tolvek-arm-demo")
        compare(RobotLibrary.currentModelName, "Tolvek-Arm Demo")
        compare(RobotLibrary.joints.length, 4)
        compare(RobotLibrary.catalogue.length, 1)
    }

    function test_lookups() {
        compare(RobotLibrary.joint("gripper").name, "Gripper")
        compare(RobotLibrary.joint("Axis-1"), undefined)
        compare(RobotLibrary.jointName("axis2"), "Axis-2")
        compare(RobotLibrary.jointName("wrist"), "wrist")
        compare(RobotLibrary.jointAccent("axis3"), "#4FD1C5")
        compare(RobotLibrary.jointAccent("wrist"), "#8B5CF6")
        compare(RobotLibrary.jointIndex("gripper"), 3)
        compare(RobotLibrary.jointIndex("wrist"), -1)
        compare(RobotLibrary.gripperCommand("gripper", "release").angle, 90)
        compare(RobotLibrary.gripperCommand("gripper", "squeeze").id, "grip")
        compare(RobotLibrary.gripperCommand("axis1", "grip"), undefined)
        compare(RobotLibrary.gripperCommand("wrist", "grip"), undefined)
        compare(RobotLibrary.channelInUse(0, "axis1"), "")
        compare(RobotLibrary.channelInUse(0, "axis2"), "Axis-1")
    }

    function test_jointLimitsStayConsistent_data() {
        return [
            { tag: "mechMin above home", edits: [["axis1", "mechMin", 100]], expected: [100, 180, 100] },
            { tag: "mechMax below home", edits: [["axis1", "mechMax", 50]], expected: [0, 50, 50] },
            { tag: "mechMin above mechMax", edits: [["axis1", "mechMax", 50], ["axis1", "mechMin", 70]],
              expected: [70, 70, 70] },
            { tag: "mechMax below mechMin", edits: [["axis1", "mechMin", 100], ["axis1", "mechMax", 40]],
              expected: [40, 40, 40] },
            { tag: "home clamped", edits: [["gripper", "homeAngle", 150]], expected: [0, 90, 90] }
        ]
    }

    function test_jointLimitsStayConsistent(data) {
        let jointId = ""
        for (const edit of data.edits) {
            RobotLibrary.setJointProperty(edit[0], edit[1], edit[2])
            jointId = edit[0]
        }
        compare(modelSpy.count, data.edits.length)
        compare([jointField(jointId, "mechMin"), jointField(jointId, "mechMax"),
                 jointField(jointId, "homeAngle")], data.expected)
    }

    function test_everyEditNotifiesOnce() {
        RobotLibrary.setModelProperty("startDelayMs", 1000)  // unchanged value still notifies
        compare(modelSpy.count, 1)
        RobotLibrary.setModelProperty("motionProfile", "linear")
        compare(RobotLibrary.currentModel.motionProfile, "linear")
        compare(modelSpy.count, 2)
        RobotLibrary.setJointProperty("axis1", "inverted", true)
        compare(jointField("axis1", "inverted"), true)
        compare(modelSpy.count, 3)
        RobotLibrary.setJointProperty("wrist", "channel", 5)  // no such joint: nothing at all
        compare(modelSpy.count, 3)
        RobotLibrary.setConstraintProperty("axis2-axis3-difference", "minDifference", 50)
        compare(modelSpy.count, 4)
        compare(RobotLibrary.currentModel.constraints[0].minDifference, 50)
        compare(RobotLibrary.currentModel.constraints[0].description, "40° ≤ |Axis-2 − Axis-3| ≤ 140°")
        RobotLibrary.setConstraintProperty("no-such-rule", "enabled", false)  // notifies, unchanged
        compare(modelSpy.count, 5)
        compare(RobotLibrary.currentModel.constraints.map(c => c.enabled), [true, true])
    }

    function test_wholeNumberFieldsFromQml() {
        RobotLibrary.setModelProperty("i2cAddress", 0x41)
        RobotLibrary.setJointProperty("axis1", "channel", 3)
        compare(RobotLibrary.currentModel.i2cAddress, 65)
        compare(RobotLibrary.channelInUse(3, "axis1"), "Gripper")
        compare(RobotLibrary.channelInUse(3, "gripper"), "Axis-1")
        RobotLibrary.setJointProperty("axis1", "minPulseUs", 2600)  // may exceed maxPulseUs
        compare(jointField("axis1", "minPulseUs"), 2600)
    }

    function test_modelIsAValue() {
        const before = RobotLibrary.currentModel
        RobotLibrary.setJointProperty("gripper", "mechMax", 45)
        compare(before.joints[3].mechMax, 90)
        compare(jointField("gripper", "mechMax"), 45)
        compare(RobotLibrary.catalogue[0].joints[3].mechMax, 90)
    }

    function test_selectionAndReset() {
        RobotLibrary.setJointProperty("axis2", "homeAngle", 100)
        modelSpy.clear()
        RobotLibrary.selectModel("tolvek-arm-demo")  // already current: edits stay, no notification
        compare(modelSpy.count, 0)
        compare(jointField("axis2", "homeAngle"), 100)
        RobotLibrary.selectModel("no-such-robot")  // unknown id: a fresh copy of the first model
        compare(modelSpy.count, 1)
        compare(jointField("axis2", "homeAngle"), 60)
        RobotLibrary.setModelProperty("pwmFrequencyHz", 400)
        RobotLibrary.setConstraintProperty("axis2-not-above-axis3", "enabled", false)
        RobotLibrary.resetHardwareToDefaults()
        compare(RobotLibrary.currentModel, RobotLibrary.catalogue[0])
    }
}
