import QtQuick
import TolvekArm

// The robot model and hardware dialog, above everything else.
Item {
    id: dialog

    visible: false

    function open() { visible = true }
    function close() { visible = false }
}
