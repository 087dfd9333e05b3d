import QtQuick
import TolvekArm

// The visual programming module.
Item {
    id: blocks
}
