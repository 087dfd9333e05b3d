import QtQuick
import Orvane.Common

// The timeline's tooltip: the app's themed tooltip, shown while `shown` holds and it has a
// text, at (x, y) in its parent's coordinates. It stays up longer, as lane tips are long.
AppToolTip {
    property bool shown: false

    visible: shown && text !== ""
    timeout: 8000
}
