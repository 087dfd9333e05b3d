pragma Singleton

import QtQml

// Number helpers shared by the views.
QtObject {
    // `value` rounded to a whole number, halves up (toward +infinity), as the logic rounds.
    function whole(value: real): real {
        return Math.floor(value + 0.5)
    }
}
