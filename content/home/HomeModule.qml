import QtQuick
import TolvekArm

// The landing page.
Item {
    id: home

    signal openBlocksRequested()
    signal openRobotSelector()
}
