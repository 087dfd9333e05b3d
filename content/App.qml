import QtQuick
import TolvekArm

Window {
    id: window

    width: 1480
    height: 920
    minimumWidth: 1120
    minimumHeight: 700
    visible: true
    // The model, then the project's file, marked while it has unsaved changes.
    title: "Orvane Robot Programmer – " + RobotLibrary.currentModelName + " – "
           + ProjectDocument.fileName + (ProjectDocument.modified ? " •" : "")
    color: Theme.backgroundDeep

    // Unsaved changes are never lost silently: the shell asks first and closes the window
    // itself once the user has answered.
    onClosing: close => {
        if (!shell.mayClose())
            close.accepted = false
    }

    MainShell {
        id: shell
        objectName: "mainShell"
        anchors.fill: parent
    }
}
