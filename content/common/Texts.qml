pragma Singleton

import QtQml

// Text helpers shared by the views.
QtObject {
    // `text` that never breaks across lines, such as a name inside a wrapped sentence: its
    // spaces do not break, and a word joiner after each hyphen keeps a line from ending there.
    function unbroken(text: string): string {
        return text.replace(/ /g, "\u00A0").replace(/-/g, "-\u2060")
    }
}
