import QtQuick
import TolvekArm

// The generated sketch.
Item {
    id: code
}
