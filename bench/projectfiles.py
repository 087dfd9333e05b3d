"""The demo robot and plans written as project files, for the benchmarks that start the real
program with a project (longplans.py, nudge_cpu.py). The layout is the program's own file format,
version 1."""

ROBOT = {
    "modelId": "tolvek-arm-demo", "i2cAddress": 64, "pwmFrequencyHz": 50, "oscillatorHz": 2.7e7,
    "naturalSecondsPer60Deg": 0.17, "startupHoming": False, "startDelayMs": 1000,
    "holdRefreshMs": 1000, "motionProfile": "easeInOut", "releaseAfterSequence": False,
    "joints": [
        {"id": "axis1", "channel": 0, "mechMin": 0, "mechMax": 180, "homeAngle": 90,
         "minPulseUs": 500, "maxPulseUs": 2500, "inverted": False},
        {"id": "axis2", "channel": 1, "mechMin": 0, "mechMax": 180, "homeAngle": 60,
         "minPulseUs": 500, "maxPulseUs": 2500, "inverted": False},
        {"id": "axis3", "channel": 2, "mechMin": 0, "mechMax": 180, "homeAngle": 120,
         "minPulseUs": 500, "maxPulseUs": 2500, "inverted": True},
        {"id": "gripper", "channel": 3, "mechMin": 0, "mechMax": 90, "homeAngle": 90,
         "minPulseUs": 500, "maxPulseUs": 2500, "inverted": False,
         "commands": [{"id": "grip", "name": "Grip", "angle": 0},
                      {"id": "release", "name": "Release", "angle": 90}]},
    ],
    "constraints": [
        {"id": "axis2-axis3-difference", "enabled": True, "minDifference": 40, "maxDifference": 140},
        {"id": "axis2-not-above-axis3", "enabled": True},
    ],
}


def block(block_id, joint, start, duration, angle=0.0, command=""):
    return {"blockId": block_id, "jointId": joint, "role": "gripper" if command else "axis",
            "targetAngle": angle, "commandId": command, "startTime": start,
            "duration": duration, "naturalDuration": False}


def project(blocks, note, pixels_per_second=72):
    return {"format": "orvane-project", "version": 1, "robot": ROBOT,
            "plan": {"nextBlockId": len(blocks) + 1, "blocks": blocks},
            "note": note,
            "timeline": {"pixelsPerSecond": pixels_per_second, "snap": True}}
