import QtQuick
import TolvekArm

Window {
    id: window

    width: 1480
    height: 920
    minimumWidth: 1120
    minimumHeight: 700
    visible: true
    title: "Orvane Robot Programmer – " + RobotLibrary.currentModelName
    color: Theme.backgroundDeep

    MainShell {
        objectName: "mainShell"
        anchors.fill: parent
    }
}
