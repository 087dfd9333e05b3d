import QtQuick
import TolvekArm

// The frame of the window: navigation rail, module area, drag proxy and dialog layer.
Item {
    id: shell
}
