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
        compare(RobotLibrary.currentModel.constraints[0].description, "50° ≤ |Axis-2 − Axis-3| ≤ 140°")
        RobotLibrary.setConstraintProperty("no-such-rule", "enabled", false)  // no such rule: nothing
        compare(modelSpy.count, 4)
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
    // Every value that enters through the API gets what the dialog's field would give it: clamped
    // into the field's range, or refused with no change and no notification.
    function test_hostileEdits_data() {
        const model = key => () => RobotLibrary.currentModel[key]
        const axis1 = key => () => jointField("axis1", key)
        const grip = () => RobotLibrary.joint("gripper").commands.map(c => c.id + "=" + c.angle)
        const rule = (index, key) => () => RobotLibrary.currentModel.constraints[index][key]
        const setModel = (key, value) => () => RobotLibrary.setModelProperty(key, value)
        const setJoint = (id, key, value) => () => RobotLibrary.setJointProperty(id, key, value)
        const setRule = (id, key, value) => () => RobotLibrary.setConstraintProperty(id, key, value)
        const spread = "axis2-axis3-difference"
        return [
            { tag: "I2C address 0", edit: setModel("i2cAddress", 0), read: model("i2cAddress"), expected: 64 },
            { tag: "I2C address 0x20", edit: setModel("i2cAddress", 0x20), read: model("i2cAddress"), expected: 64 },
            { tag: "I2C address 300", edit: setModel("i2cAddress", 300), read: model("i2cAddress"), expected: 127 },
            { tag: "I2C address as text", edit: setModel("i2cAddress", "0x41"), read: model("i2cAddress"), expected: 64, refused: true },
            { tag: "PWM 0 Hz", edit: setModel("pwmFrequencyHz", 0), read: model("pwmFrequencyHz"), expected: 24 },
            { tag: "PWM -50 Hz", edit: setModel("pwmFrequencyHz", -50), read: model("pwmFrequencyHz"), expected: 24 },
            { tag: "PWM 100000 Hz", edit: setModel("pwmFrequencyHz", 100000), read: model("pwmFrequencyHz"), expected: 400 },
            { tag: "PWM rounded half up", edit: setModel("pwmFrequencyHz", 59.5), read: model("pwmFrequencyHz"), expected: 60 },
            { tag: "PWM NaN", edit: setModel("pwmFrequencyHz", NaN), read: model("pwmFrequencyHz"), expected: 50, refused: true },
            { tag: "oscillator 1 Hz", edit: setModel("oscillatorHz", 1), read: model("oscillatorHz"), expected: 23000000 },
            { tag: "oscillator infinite", edit: setModel("oscillatorHz", Infinity), read: model("oscillatorHz"), expected: 27000000, refused: true },
            { tag: "start delay -1 ms", edit: setModel("startDelayMs", -1), read: model("startDelayMs"), expected: 0 },
            { tag: "start delay 49 days", edit: setModel("startDelayMs", 4.2e9), read: model("startDelayMs"), expected: 60000 },
            { tag: "hold refresh -5 ms", edit: setModel("holdRefreshMs", -5), read: model("holdRefreshMs"), expected: 0 },
            { tag: "natural speed 0", edit: setModel("naturalSecondsPer60Deg", 0), read: model("naturalSecondsPer60Deg"), expected: 0.01 },
            { tag: "natural speed kept unrounded", edit: setModel("naturalSecondsPer60Deg", 0.175), read: model("naturalSecondsPer60Deg"), expected: 0.175 },
            { tag: "natural speed -Infinity", edit: setModel("naturalSecondsPer60Deg", -Infinity), read: model("naturalSecondsPer60Deg"), expected: 0.17, refused: true },
            { tag: "unknown profile", edit: setModel("motionProfile", "bouncy"), read: model("motionProfile"), expected: "easeInOut", refused: true },
            { tag: "homing as text", edit: setModel("startupHoming", "yes"), read: model("startupHoming"), expected: false, refused: true },
            { tag: "longest movement NaN", edit: setModel("maxDuration", NaN), read: model("maxDuration"), expected: 60, refused: true },
            { tag: "shortest movement above the longest", edit: setModel("minDuration", 100), read: model("minDuration"), expected: 0.05, refused: true },
            { tag: "joint list", edit: setModel("joints", []), read: () => RobotLibrary.joints.length, expected: 4, refused: true },
            { tag: "unknown model key", edit: setModel("flux", 1), read: model("flux"), expected: undefined, refused: true },
            { tag: "channel 99", edit: setJoint("axis1", "channel", 99), read: axis1("channel"), expected: 15 },
            { tag: "channel 300", edit: setJoint("axis1", "channel", 300), read: axis1("channel"), expected: 15 },
            { tag: "channel -1", edit: setJoint("axis2", "channel", -1), read: () => jointField("axis2", "channel"), expected: 0 },
            { tag: "channel 2.5", edit: setJoint("axis1", "channel", 2.5), read: axis1("channel"), expected: 3 },
            { tag: "channel NaN", edit: setJoint("axis1", "channel", NaN), read: axis1("channel"), expected: 0, refused: true },
            { tag: "pulse 100000 us", edit: setJoint("axis1", "maxPulseUs", 100000), read: axis1("maxPulseUs"), expected: 3000 },
            { tag: "pulse 0 us", edit: setJoint("axis1", "minPulseUs", 0), read: axis1("minPulseUs"), expected: 100 },
            { tag: "limit NaN", edit: setJoint("axis1", "mechMin", NaN), read: axis1("mechMin"), expected: 0, refused: true },
            { tag: "limit infinite", edit: setJoint("axis1", "mechMax", Infinity), read: axis1("mechMax"), expected: 180, refused: true },
            { tag: "limit below the command range", edit: setJoint("axis1", "mechMin", -20), read: axis1("mechMin"), expected: 0 },
            { tag: "limit above the command range", edit: setJoint("gripper", "mechMax", 200), read: () => jointField("gripper", "mechMax"), expected: 180 },
            { tag: "start angle beyond the limits", edit: setJoint("gripper", "homeAngle", 500), read: () => jointField("gripper", "homeAngle"), expected: 90 },
            { tag: "start angle not a number", edit: setJoint("axis1", "homeAngle", NaN), read: axis1("homeAngle"), expected: 90, refused: true },
            { tag: "mirrored as a number", edit: setJoint("axis1", "inverted", 1), read: axis1("inverted"), expected: false, refused: true },
            { tag: "joint id", edit: setJoint("axis1", "id", "base"), read: () => RobotLibrary.jointIndex("axis1"), expected: 0, refused: true },
            { tag: "command range", edit: setJoint("axis1", "nominalMax", 500), read: axis1("nominalMax"), expected: 180, refused: true },
            { tag: "commands of an axis", edit: setJoint("axis1", "commands", [{ id: "a", name: "A", angle: 1 }]), read: axis1("commands"), expected: undefined, refused: true },
            { tag: "no commands", edit: setJoint("gripper", "commands", []), read: grip, expected: ["grip=0", "release=90"], refused: true },
            { tag: "commands with one id", edit: setJoint("gripper", "commands", [{ id: "g", name: "G", angle: 0 }, { id: "g", name: "H", angle: 9 }]), read: grip, expected: ["grip=0", "release=90"], refused: true },
            { tag: "command angle not a number", edit: setJoint("gripper", "commands", [{ id: "g", name: "G", angle: NaN }]), read: grip, expected: ["grip=0", "release=90"], refused: true },
            { tag: "command angle clamped", edit: setJoint("gripper", "commands", [{ id: "g", name: "G", angle: -40 }, { id: "h", name: "G", angle: 400 }]), read: grip, expected: ["g=0", "h=180"] },
            { tag: "unknown joint", edit: setJoint("wrist", "channel", 5), read: axis1("channel"), expected: 0, refused: true },
            { tag: "rule bound below 0", edit: setRule(spread, "minDifference", -10), read: rule(0, "minDifference"), expected: 0 },
            { tag: "rule bound above 180", edit: setRule(spread, "maxDifference", 500), read: rule(0, "maxDifference"), expected: 180 },
            { tag: "rule bound NaN", edit: setRule(spread, "minDifference", NaN), read: rule(0, "minDifference"), expected: 40, refused: true },
            { tag: "bound of the ordering rule", edit: setRule("axis2-not-above-axis3", "minDifference", 5), read: rule(1, "minDifference"), expected: undefined, refused: true },
            { tag: "rule type", edit: setRule(spread, "type", "angleOrder"), read: rule(0, "type"), expected: "angleDifference", refused: true },
            { tag: "rule enabled as text", edit: setRule(spread, "enabled", "false"), read: rule(0, "enabled"), expected: true, refused: true },
            { tag: "unknown rule", edit: setRule("no-such-rule", "enabled", false), read: rule(0, "enabled"), expected: true, refused: true },
        ]
    }

    function test_hostileEdits(data) {
        data.edit()
        compare(data.read(), data.expected)
        compare(modelSpy.count, data.refused ? 0 : 1)
    }

    function test_rangesForTheDialog() {
        const r = RobotLibrary.ranges
        compare([r.i2cAddress.from, r.i2cAddress.to], [0x40, 0x7F])
        compare([r.pwmFrequencyHz.from, r.pwmFrequencyHz.to], [24, 400])
        compare([r.oscillatorHz.from, r.oscillatorHz.to], [23000000, 31000000])
        compare([r.naturalSecondsPer60Deg.from, r.naturalSecondsPer60Deg.to], [0.01, 5])
        compare([r.startDelayMs.from, r.startDelayMs.to], [0, 60000])
        compare([r.holdRefreshMs.from, r.holdRefreshMs.to], [0, 10000])
        compare([r.channel.from, r.channel.to], [0, 15])
        compare([r.minPulseUs.from, r.maxPulseUs.to], [100, 3000])
        compare([r.minDifference.from, r.maxDifference.to], [0, 180])
        // What the setters clamp to is what the dialog shows as the field's range.
        RobotLibrary.setModelProperty("startDelayMs", r.startDelayMs.to + 1)
        compare(RobotLibrary.currentModel.startDelayMs, r.startDelayMs.to)
    }

    // Risky settings are named, never refused: each stays stored as set, and the warnings follow
    // every change of the model.
    function test_settingWarningsFollowTheModel() {
        compare(RobotLibrary.settingWarnings, [])
        compare(RobotLibrary.settingWarning("", "pwmFrequencyHz"), "")
        RobotLibrary.setModelProperty("pwmFrequencyHz", 200)
        RobotLibrary.setJointProperty("axis3", "maxPulseUs", 2700)
        compare(RobotLibrary.currentModel.pwmFrequencyHz, 200)
        compare(RobotLibrary.joint("axis3").maxPulseUs, 2700)
        const frequency = "MG996R servos accept at most 60 Hz; higher frequencies can overheat them."
        const pulse = "Pulses of 500–2700 µs go beyond the 500–2500 µs most servos accept; the servo can stall against its end stops."
        compare(RobotLibrary.settingWarnings, [
                    { jointId: "", keys: ["pwmFrequencyHz"], text: frequency },
                    { jointId: "axis3", keys: ["maxPulseUs"], text: pulse }])
        compare(RobotLibrary.settingWarning("", "pwmFrequencyHz"), frequency)
        compare(RobotLibrary.settingWarning("axis3", "maxPulseUs"), pulse)
        // Only the field outside the band, only on its own joint.
        compare(RobotLibrary.settingWarning("axis3", "minPulseUs"), "")
        compare(RobotLibrary.settingWarning("axis2", "maxPulseUs"), "")
        compare(RobotLibrary.settingWarning("", "maxPulseUs"), "")
        compare(RobotLibrary.settingWarning("wrist", "maxPulseUs"), "")
        RobotLibrary.resetHardwareToDefaults()
        compare(RobotLibrary.settingWarnings, [])
    }

    function test_pulseReversed() {
        compare(RobotLibrary.pulseReversed("axis1"), false)
        RobotLibrary.setJointProperty("axis1", "minPulseUs", 2500)
        RobotLibrary.setJointProperty("axis1", "maxPulseUs", 500)
        compare([RobotLibrary.joint("axis1").minPulseUs, RobotLibrary.joint("axis1").maxPulseUs], [2500, 500])
        compare(RobotLibrary.pulseReversed("axis1"), true)
        compare(RobotLibrary.pulseReversed("axis2"), false)
        compare(RobotLibrary.pulseReversed("wrist"), false)
    }
}
